// Quor: the program entry.
#include "app/shell.h"
#include "screens/main_menu.h"

int main(int argc, char** argv)
{
    // The loading screen opens the main menu by name.
    screensRegister();
    return shellMain(argc, argv);
}
