// The README's example of a host program (examples/library_use.cpp): it is the program the build
// compiles, and it starts the library, reads a part, seeds it and stops with the part's counts.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output and exit status of the example with the arguments (standard error dropped).
std::pair<std::string, int> RunExample(const std::string& args) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "library_use";
    FILE* p = popen((program.string() + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return {"", -1};
    std::string out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(LibraryUse, TheReadmeShowsTheProgramTheBuildCompiles) {
    const std::string readme = ReadAll(kTop / "README.md");
    std::istringstream source(ReadAll(kTop / "examples" / "library_use.cpp"));
    std::string block;
    bool inMain = false;
    for (std::string line; std::getline(source, line);) {
        if (line.rfind("#include", 0) == 0 || line.rfind("int main", 0) == 0) inMain = true;
        if (inMain) block += (line.empty() ? "" : "    " + line) + "\n";
    }
    ASSERT_FALSE(block.empty());
    EXPECT_NE(readme.find(block), std::string::npos)
        << "README.md does not show examples/library_use.cpp from its includes on; it should read:\n"
        << block;
}

TEST(LibraryUse, CountsThePartsFacesEdgesAndSeeds) {
    const auto [out, status] = RunExample((kTop / "examples" / "parts" / "s11o_cube_cyl.stp").string() + " 2");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("s11o_cube_cyl.stp: 8 faces, 14 edges, "), std::string::npos) << out;
    // A finer size gives more elements along the same edges.
    const auto [fine, fineStatus] = RunExample((kTop / "examples" / "parts" / "s11o_cube_cyl.stp").string() + " 1");
    EXPECT_EQ(fineStatus, 0);
    auto elements = [](const std::string& text) {
        const auto at = text.rfind(", ");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 2);
    };
    EXPECT_GT(elements(fine), elements(out)) << out << fine;
}

TEST(LibraryUse, AMissingFileEndsWithStatusOne) {
    const auto [out, status] = RunExample("/nonexistent/part.step");
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(out.empty()) << out;
}

}  // namespace

}  // namespace CAE_TEST_FILE
