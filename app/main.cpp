// Quor: the program entry.
#include "app/shell.h"

int main(int argc, char** argv) { return shellMain(argc, argv); }
