// The README's example of a host program (examples/library_use: its CMake project and source):
// it is the program the build compiles, and it starts the library, reads a part, meshes it with
// the one call and stops with the mesh's counts.
#include <gtest/gtest.h>

#include "main_job/command_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>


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
    return CommandOutput(program.string() + " " + args + " 2>/dev/null");
}

// The file as the README shows it: indented four spaces, from its first include (or its first
// line, for the CMake project) on.
std::string Indented(const fs::path& file, bool fromIncludes) {
    std::istringstream source(ReadAll(file));
    std::string block;
    bool in = !fromIncludes;
    for (std::string line; std::getline(source, line);) {
        if (line.rfind("#include", 0) == 0 || line.rfind("int main", 0) == 0) in = true;
        if (in) block += (line.empty() ? "" : "    " + line) + "\n";
    }
    return block;
}

TEST(LibraryUse, TheReadmeShowsTheProjectTheBuildCompiles) {
    const std::string readme = ReadAll(kTop / "README.md");
    for (const auto& [file, fromIncludes] : {std::pair{"CMakeLists.txt", false}, std::pair{"library_use.cpp", true}}) {
        const std::string block = Indented(kTop / "examples" / "library_use" / file, fromIncludes);
        ASSERT_FALSE(block.empty()) << file;
        EXPECT_NE(readme.find(block), std::string::npos)
            << "README.md does not show examples/library_use/" << file << "; it should read:\n" << block;
    }
}

// The number before `word` in the example's line ("..., 8191 tetrahedra, ...").
int CountBefore(const std::string& text, const std::string& word) {
    const auto at = text.find(" " + word);
    if (at == std::string::npos) return -1;
    const auto start = text.rfind(' ', at - 1);
    return std::atoi(text.c_str() + start + 1);
}

TEST(LibraryUse, MeshesThePartWithTheOneCall) {
    const std::string part = (kTop / "examples" / "parts" / "s11o_cube_cyl.stp").string();
    const auto [out, status] = RunExample(part + " 2");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("s11o_cube_cyl.stp: 8 faces, "), std::string::npos) << out;
    EXPECT_GT(CountBefore(out, "triangles"), 0) << out;
    EXPECT_GT(CountBefore(out, "tetrahedra"), 0) << out;
    // A finer size gives more tetrahedra in the same part.
    const auto [fine, fineStatus] = RunExample(part + " 1");
    EXPECT_EQ(fineStatus, 0) << fine;
    EXPECT_GT(CountBefore(fine, "tetrahedra"), CountBefore(out, "tetrahedra")) << out << fine;
}

// The host's one call and the command line run the same job: with the same options they make the
// same mesh. The smallest size is one the two once took apart (the command line alone handed it
// to the surface); here it changes the mesh, so a host that dropped it would differ.
TEST(LibraryUse, TheHostAndTheCommandLineMakeTheSameMesh) {
    const std::string part = (kTop / "examples" / "parts" / "s12o_cube_rounded_1.stp").string();
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "part_mesh";
    const fs::path out = fs::temp_directory_path() / "cae_library_use_same_mesh";
    struct Case {
        const char *size, *smallest;
    } cases[] = {{"0", "0"}, {"0", "1.2"}, {"1.5", "1.2"}};
    std::vector<std::pair<int, int>> meshes;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("size ") + c.size + ", smallest " + c.smallest);
        const auto [host, hostStatus] = RunExample(part + " " + c.size + " " + c.smallest);
        ASSERT_EQ(hostStatus, 0) << host;
        std::string args = " --out " + out.string();
        if (std::string(c.size) != "0") args += std::string(" --size ") + c.size;
        if (std::string(c.smallest) != "0") args += std::string(" --min-size ") + c.smallest;
        const auto [cli, cliStatus] = CommandOutput(program.string() + " " + part + args + " 2>/dev/null");
        ASSERT_EQ(cliStatus, 0) << cli;
        const auto line = cli.find("\nmesh: ");
        ASSERT_NE(line, std::string::npos) << cli;
        const std::string mesh = cli.substr(line, cli.find('\n', line + 1) - line);
        EXPECT_EQ(CountBefore(host, "triangles"), CountBefore(mesh, "triangles")) << host << mesh;
        EXPECT_EQ(CountBefore(host, "tetrahedra"), CountBefore(mesh, "tetrahedra")) << host << mesh;
        meshes.push_back({CountBefore(host, "triangles"), CountBefore(host, "tetrahedra")});
    }
    EXPECT_NE(meshes[0], meshes[1]) << "the smallest size changed nothing: the case shows no difference";
    std::error_code ec;
    fs::remove_all(out, ec);
}

TEST(LibraryUse, AMissingFileEndsWithStatusOneAndNoPartWithTwo) {
    const auto [out, status] = RunExample("/nonexistent/part.step");
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_EQ(RunExample("").second, 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
