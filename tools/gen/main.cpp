// quor-gen: writes every picture, font, sound, music and map file of the
// game under data/. Usage: quor-gen ROOT [--gallery DIR] [--threads N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "gen.h"

namespace gen {
// Reads the options into gen::out, calls the add functions to queue the work, and runs the queue
// in runTasks. The root and the gallery folder must be set before that, as the worker threads read
// them. The sheets and previews come last, on the main thread, once all tasks have finished.
void addHeroPictures();
void writeSheets();
void writePreviews();
void addUiPictures();
}  // namespace gen

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quor-gen ROOT [--gallery DIR] [--threads N] [--only PREFIX]\n");
        return 2;
    }
    gen::out.root = argv[1];
    int threads = int(std::thread::hardware_concurrency());
    std::string only;
    for (int i = 2; i < argc; i++) {
        if (!std::strcmp(argv[i], "--gallery") && i + 1 < argc) gen::out.gallery = argv[++i];
        else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) threads = std::atoi(argv[++i]);
    }
    auto t0 = std::chrono::steady_clock::now();
    gen::addBoardPictures();
    gen::addHeroPictures();
    gen::addUiPictures();
    gen::addGamePictures();
    gen::addWorldPictures();
    gen::addFonts();
    gen::addSounds();
    gen::addMusic();
    gen::addLevels();
    gen::addIcon();
    // runTasks raises 0 or less to one thread, so an unknown core count or a --threads value that
    // isn't a number still works.
    gen::runTasks(std::min(threads, 8));
    gen::writeSheets();
    gen::writePreviews();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("quor-gen: content written in %.1f s\n", s);
    return 0;
}
