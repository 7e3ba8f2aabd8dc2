// One libFuzzer program per target: the target's name is given when built.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fuzz_targets.h"

namespace {
const FuzzTarget* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The target's files go to a folder of this run's own, in memory when it can.
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base)
        base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string folder = std::string(base) + "/quor-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0)
        std::abort();
    static std::string made = folder;
    std::atexit([] { std::filesystem::remove_all(made); });
    g_target = fuzzTarget(QUOR_FUZZ_TARGET);
    if (!g_target)
        std::abort();
    fuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_target->run(data, size);
    return 0;
}
