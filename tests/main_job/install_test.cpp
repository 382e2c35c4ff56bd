// The installed library as a host finds it: `cmake --install` of this build into a fresh prefix,
// then the README's host project (examples/library_use, a CMake project over find_package(cae))
// configured, built and run there on a part, a host built through pkg-config with a linker
// that drops every library it calls nothing of by name, and the Python module imported there.
#include <gtest/gtest.h>

#include "main_job/command_output.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

struct Outcome {
    std::string out;
    int status = -1;
};

// The command's standard output and error, and its exit status.
Outcome Shell(const std::string& command) {
    const auto [out, status] = CommandOutput(command + " 2>&1");
    return {out, status};
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class InstalledLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("cae_install_" + std::to_string(getpid()));
        fs::remove_all(root_);
        const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
        install_ = Shell("cmake --install " + Quote(build) + " --prefix " + Quote(root_ / "prefix"));
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    static fs::path root_;
    static Outcome install_;
};

fs::path InstalledLibrary::root_;
Outcome InstalledLibrary::install_;

TEST_F(InstalledLibrary, InstallsTheLibrariesHeadersAndPackageFiles) {
    ASSERT_EQ(install_.status, 0) << install_.out;
    const fs::path prefix = root_ / "prefix";
    for (const char* file : {"lib/libcae.so", "lib/libcae_kernel.so", "lib/cmake/cae/caeConfig.cmake",
                             "lib/cmake/cae/caeConfigVersion.cmake", "lib/pkgconfig/cae.pc",
                             "include/cae/pmj/pmj_MeshJob.h", "include/cae/cae/impl/CAE_Module.h",
                             "include/cae/kernel/host/host_body.h", "include/cae/NCollection_AliasedArray.hxx"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
}

TEST_F(InstalledLibrary, TheReadmeProjectBuildsThereAndMeshesAPart) {
    ASSERT_EQ(install_.status, 0) << install_.out;
    const fs::path project = root_ / "library_use";
    fs::copy(kTop / "examples" / "library_use", project, fs::copy_options::recursive);
    const Outcome configure = Shell("cmake -S " + Quote(project) + " -B " + Quote(project / "build") + " -G Ninja" +
                                " -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=" + Quote(root_ / "prefix"));
    ASSERT_EQ(configure.status, 0) << configure.out;
    const Outcome build = Shell("cmake --build " + Quote(project / "build"));
    ASSERT_EQ(build.status, 0) << build.out;
    const fs::path part = kTop / "examples" / "parts" / "s11o_cube_cyl.stp";
    const Outcome mesh = Shell(Quote(project / "build" / "library_use") + " " + Quote(part) + " 2");
    EXPECT_EQ(mesh.status, 0) << mesh.out;
    EXPECT_NE(mesh.out.find("s11o_cube_cyl.stp: 8 faces, "), std::string::npos) << mesh.out;
    EXPECT_NE(mesh.out.find(" tetrahedra, smallest scaled Jacobian 0."), std::string::npos) << mesh.out;
    const Outcome missing = Shell(Quote(project / "build" / "library_use") + " /nonexistent/part.step");
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("cannot read /nonexistent/part.step"), std::string::npos) << missing.out;
}

// A host that calls only the start and stop by name: linked with --as-needed, it would load no
// layer above the start's own, and every class of those layers would be unknown to a model
// read back, but for the anchor the header puts in each of its files. Built once more with the
// anchor left out, the same host misses modules, which shows what the check checks.
TEST_F(InstalledLibrary, AHostLinkedAsNeededStartsEveryModule) {
    ASSERT_EQ(install_.status, 0) << install_.out;
    const fs::path source = root_ / "host.cpp";
    std::ofstream(source) << "#include <cstdio>\n#include \"cae/impl/CAE_Module.h\"\n"
                             "int main() {\n  int n = 0;\n  CAE_Module_initialize(n);\n"
                             "  std::printf(\"absent %d\\n\", CAE_Module_AbsentCount());\n"
                             "  CAE_Module_finalize(n);\n  return 0;\n}\n";
    const std::string pc = "PKG_CONFIG_PATH=" + Quote(root_ / "prefix" / "lib" / "pkgconfig");
    auto host = [&](const std::string& extra, const fs::path& program) {
        const Outcome built = Shell("g++ " + extra + " -Wl,--as-needed " + Quote(source) + " -o " + Quote(program) +
                                " $(" + pc + " pkg-config --cflags --libs cae)");
        if (built.status != 0) return built;
        return Shell(Quote(program));
    };
    const Outcome whole = host("", root_ / "host");
    EXPECT_EQ(whole.status, 0) << whole.out;
    EXPECT_NE(whole.out.find("absent 0\n"), std::string::npos) << whole.out;
    const Outcome cut = host("-DCAE_IN_TREE", root_ / "host_cut");
    EXPECT_EQ(cut.status, 0) << cut.out;
    EXPECT_EQ(cut.out.find("absent 0\n"), std::string::npos) << cut.out;
}

// The Python module installs beside the library, under the prefix's site-packages, and imports
// from there with the prefix's own libraries (not the build tree's).
TEST_F(InstalledLibrary, ThePythonModuleImportsFromThePrefix) {
    ASSERT_EQ(install_.status, 0) << install_.out;
    const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
    std::ifstream interpreter(build / "python" / "interpreter");
    std::string python;
    if (!std::getline(interpreter, python) || python.empty()) GTEST_SKIP() << "the build made no Python module";
    fs::path site;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "prefix" / "lib"))
        if (entry.path().filename().string().rfind("cae.cpython", 0) == 0) site = entry.path().parent_path();
    ASSERT_FALSE(site.empty()) << "no module under " << (root_ / "prefix" / "lib");
    EXPECT_EQ(site.filename(), "site-packages");
    const fs::path part = kTop / "examples" / "parts" / "s11o_cube_cyl.stp";
    const std::string script =
        "import cae\n"
        "p = cae.read_step('" + part.string() + "')\n"
        "print('faces', len(p.faces))\n"
        "print('module', cae.__file__)\n"
        "print('libraries', *sorted({l.split()[-1] for l in open('/proc/self/maps') if 'libcae' in l}))\n";
    const fs::path file = root_ / "use.py";
    std::ofstream(file) << script;
    const Outcome run = Shell("cd / && PYTHONPATH=" + Quote(site) + " " + Quote(python) + " " + Quote(file));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("faces 8\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("module " + site.string() + "/cae.cpython"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find((root_ / "prefix" / "lib" / "libcae.so").string()), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(build.string() + "/libcae"), std::string::npos) << run.out;
}

}  // namespace

}  // namespace CAE_TEST_FILE
