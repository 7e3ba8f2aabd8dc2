// One libFuzzer program per target: the target's name is given when built.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz_targets.h"

namespace {
const FuzzTarget* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The target's files go to a folder of this run's own.
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/quor-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0)
        std::abort();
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
