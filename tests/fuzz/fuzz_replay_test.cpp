// Corpus replay of the fuzz targets: every file under corpus/<target>/ (the seeds and every input
// that once failed) runs through its target; a crash, hang or leak fails the suite (the
// sanitizer build checks the latter). A reader that refuses bytes builds nothing; one that
// accepts them builds what its target deletes again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "kernel/bulletin.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

fs::path CorpusRoot() { return fs::path(CAE_TEST_SOURCE_DIR) / "corpus"; }

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Feed(const cae_fuzz::Target& t, const std::string& bytes) {
    return t.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

class FuzzReplay : public ::testing::TestWithParam<cae_fuzz::Target> {
protected:
    void SetUp() override { cae_fuzz::start(); }
};

// The current writers' output is accepted: a target that refuses everything finds nothing.
TEST_P(FuzzReplay, FreshSeedIsAccepted) {
    const std::string seed = cae_fuzz::make_seed(GetParam().name);
    ASSERT_FALSE(seed.empty());
    // What the seed's writer deleted counts no more.
    cae_fuzz::clear_kernel_history();
    const std::size_t live = kernel_live_entity_count();
    EXPECT_TRUE(Feed(GetParam(), seed));
    EXPECT_EQ(kernel_live_entity_count(), live) << "the target left entities behind";
}

TEST_P(FuzzReplay, CorpusRunsWithoutCrashOrLeftovers) {
    const fs::path dir = CorpusRoot() / GetParam().name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_FALSE(files.empty()) << "no seeds in " << dir;
    int accepted = 0;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        cae_fuzz::clear_kernel_history();
        const std::size_t live = kernel_live_entity_count();
        accepted += Feed(GetParam(), ReadAll(f)) ? 1 : 0;
        EXPECT_EQ(kernel_live_entity_count(), live) << "the target left entities behind";
    }
    // Seeds are named seed-*: they are valid inputs and must stay accepted.
    int seeds = 0;
    for (const fs::path& f : files) seeds += f.filename().string().rfind("seed-", 0) == 0 ? 1 : 0;
    EXPECT_GE(accepted, seeds);
}

// Damage of the fresh seed at every 97th byte: refused or read, never a crash.
TEST_P(FuzzReplay, ByteFlipsOfTheSeedFailCleanly) {
    const std::string seed = cae_fuzz::make_seed(GetParam().name);
    cae_fuzz::clear_kernel_history();
    const std::size_t live = kernel_live_entity_count();
    for (std::size_t p = 1; p < seed.size(); p += 97) {
        std::string d = seed;
        d[p] = static_cast<char>(d[p] ^ 0x5a);
        Feed(GetParam(), d);
        Feed(GetParam(), seed.substr(0, p));
    }
    EXPECT_EQ(kernel_live_entity_count(), live);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(cae_fuzz::kTargets),
                         [](const ::testing::TestParamInfo<cae_fuzz::Target>& i) { return std::string(i.param.name); });

// Writes the fresh seeds into the corpus (run by hand after a writer changes:
// CAE_FUZZ_WRITE_SEEDS=1 test_fuzz --gtest_filter=FuzzSeeds.*).
TEST(FuzzSeeds, WriteWhenAsked) {
    if (!std::getenv("CAE_FUZZ_WRITE_SEEDS")) GTEST_SKIP() << "set CAE_FUZZ_WRITE_SEEDS to write the seeds";
    cae_fuzz::start();
    for (const cae_fuzz::Target& t : cae_fuzz::kTargets) {
        const fs::path dir = CorpusRoot() / t.name;
        fs::create_directories(dir);
        std::ofstream(dir / "seed-1", std::ios::binary) << cae_fuzz::make_seed(t.name);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
