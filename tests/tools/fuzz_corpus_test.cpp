// The regression corpus of the fuzzed readers: every input kept under
// tests/fuzz/corpus/<target>/ (crashes and hangs found once, and inputs of
// faults mended by hand) runs through its target again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/temp_dir.h"
#include "fuzz_targets.h"

TEST(FuzzCorpus, EveryKeptInputRunsThroughItsTarget)
{
    namespace fs = std::filesystem;
    const fs::path corpus = fs::path(QUOR_SOURCE_DIR) / "tests/fuzz/corpus";
    fuzzSetUp();
    int inputs = 0;
    for (int i = 0; i < g_fuzzTargetCount; ++i) {
        const FuzzTarget& t = g_fuzzTargets[i];
        fs::path folder = corpus / t.name;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            TempDir dir;
            ASSERT_TRUE(dir.ok());
            SCOPED_TRACE(e.path().string());
            t.run(bytes.data(), bytes.size());
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}
