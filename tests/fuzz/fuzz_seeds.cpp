// fuzz_seeds DATA OUT: copies the shipped content that seeds each fuzz target
// into OUT/<target>/, packed maps unpacked for the map target.
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/file.h"
#include "fuzz_targets.h"

namespace fs = std::filesystem;

// Walks the whole DATA tree once for each target and copies the files that match the target's
// seeds pattern.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds DATA OUT\n");
        return 2;
    }
    for (int i = 0; i < g_fuzzTargetCount; ++i) {
        const FuzzTarget& t = g_fuzzTargets[i];
        // The pattern is an extension with an optional folder before it: "menu/.ini" splits into
        // "/menu/" and ".ini", while ".tga" leaves the folder empty. The slash in front keeps
        // "menu/" from matching a folder such as "submenu/".
        std::string seeds = t.seeds;
        size_t slash = seeds.rfind('/');
        std::string folder = slash == std::string::npos ? "" : "/" + seeds.substr(0, slash + 1);
        std::string extension = slash == std::string::npos ? seeds : seeds.substr(slash + 1);
        fs::path out = fs::path(argv[2]) / t.name;
        fs::create_directories(out);
        int count = 0;
        for (const auto& e : fs::recursive_directory_iterator(argv[1])) {
            std::string path = e.path().string();
            if (!e.is_regular_file() || e.path().extension() != extension ||
                (!folder.empty() && path.find(folder) == std::string::npos))
                continue;
            // Numbered names keep files of the same name from different folders apart.
            fs::path target = out / (std::to_string(count++) + extension);
            // The map target reads the plain map that a packed file holds.
            if (std::string(t.name) == "map") {
                uint8_t* plain = nullptr;
                int32_t n = fileReadAll(path.c_str(), &plain);
                if (FILE* f = std::fopen(target.c_str(), "wb")) {
                    std::fwrite(plain, 1, size_t(n), f);
                    std::fclose(f);
                }
                // fileReadAll hands over an array that is freed here.
                delete[] plain;
            } else {
                // Overwriting lets the program run again into the same OUT, where the numbering
                // restarts at 0.
                fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
            }
        }
        std::printf("%s: %d seeds\n", t.name, count);
    }
    return 0;
}
