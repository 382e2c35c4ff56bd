// The main job keeps an earlier result until the new one is whole: a rerun killed at any moment
// leaves a model database that opens with every root (the earlier one or the new one), a run on
// a file it cannot read leaves the earlier one as it was, and a STEP file without a volume is
// refused, saying what it holds, before anything is written.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "app/nex/nex_Exception.h"
#include "cae/impl/CAE_Module.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

const fs::path kPart = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path() / "examples" / "parts" /
                       "s11o_cube_cyl.stp";

// Starts the job on the part into the folder, its output to `log`.
pid_t Start(const fs::path& part, const fs::path& out, const fs::path& log) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "part_mesh";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execl(program.c_str(), program.c_str(), part.c_str(), "--out", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The roots of the database when it opens and its part reads; empty when it does not.
std::vector<std::string> WholeRoots(const fs::path& database) {
    try {
        auto mdb = bas_Mdb::Open(database.string());
        std::unique_ptr<gml_GeometricModel> part(mdb->LoadRoot<gml_GeometricModel>("part"));
        if (!part) return {};
        return mdb->RootNames();
    } catch (const nex_Exception&) {
        return {};
    }
}

class ResultKept : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(components); }
    static void TearDownTestSuite() { CAE_Module_finalize(components); }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cae_result_kept_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A complete run into the folder: its database's roots.
    std::vector<std::string> EarlierResult() {
        const int status = Wait(Start(kPart, dir, dir / "first.log"));
        EXPECT_EQ(status, 0) << Text(dir / "first.log");
        return WholeRoots(dir / "s11o_cube_cyl.mdb");
    }
    static int components;
    fs::path dir;
};

int ResultKept::components = 0;

TEST_F(ResultKept, ARerunKilledAtAnyMomentLeavesAWholeDatabase) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> roots = EarlierResult();
    const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_GE(roots.size(), 5u) << "the first run's database";
    const fs::path database = dir / "s11o_cube_cyl.mdb";
    // Moments up to a little past a whole run, so that some reruns end and put theirs in place.
    std::mt19937 random(126);
    std::uniform_real_distribution<double> moment(0.0, 1.1 * run);
    int finished = 0;
    for (int trial = 0; trial < 32; ++trial) {
        const double at = moment(random);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", killed after " << at << " s of " << run);
        const pid_t pid = Start(kPart, dir, dir / "rerun.log");
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        kill(pid, SIGKILL);
        finished += Wait(pid) == 0 ? 1 : 0;
        EXPECT_EQ(WholeRoots(database), roots) << Text(dir / "rerun.log");
    }
    // The killed runs were killed part-way, and the last run after them puts its own in place.
    EXPECT_LT(finished, 32);
    EXPECT_EQ(Wait(Start(kPart, dir, dir / "last.log")), 0) << Text(dir / "last.log");
    EXPECT_EQ(WholeRoots(database), roots);
    EXPECT_FALSE(fs::exists(dir / "s11o_cube_cyl.mdb.new"));
}

// A file the job cannot use ends the run before its database is touched: the earlier one stays
// byte for byte, and the run says so.
TEST_F(ResultKept, AnUnusableFileLeavesTheEarlierDatabase) {
    const std::vector<std::string> roots = EarlierResult();
    ASSERT_FALSE(roots.empty());
    const std::string before = Text(dir / "s11o_cube_cyl.mdb");
    // Written under the earlier part's name: the database at stake is the earlier one.
    const fs::path parts = dir / "parts";
    fs::create_directories(parts);
    std::ofstream(parts / "s11o_cube_cyl.stp") << "ISO-10303-21;\nHEADER;\nthis is not a STEP file\n";
    const int status = Wait(Start(parts / "s11o_cube_cyl.stp", dir, dir / "bad.log"));
    EXPECT_EQ(status, 1);
    EXPECT_NE(Text(dir / "bad.log").find("the earlier model database"), std::string::npos) << Text(dir / "bad.log");
    EXPECT_EQ(Text(dir / "s11o_cube_cyl.mdb"), before);
    EXPECT_EQ(WholeRoots(dir / "s11o_cube_cyl.mdb"), roots);
}

// The head and tail of a STEP file around its data (millimetres).
std::string Step(const std::string& representation, const std::string& data) {
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
           "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
           "#1 = APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,#2);\n"
           "#2 = APPLICATION_CONTEXT('core data for automotive mechanical design processes');\n"
           "#3 = SHAPE_DEFINITION_REPRESENTATION(#4,#10);\n#4 = PRODUCT_DEFINITION_SHAPE('','',#5);\n"
           "#5 = PRODUCT_DEFINITION('design','',#6,#9);\n#6 = PRODUCT_DEFINITION_FORMATION('','',#7);\n"
           "#7 = PRODUCT('p','p','',(#8));\n#8 = PRODUCT_CONTEXT('',#2,'mechanical');\n"
           "#9 = PRODUCT_DEFINITION_CONTEXT('part definition',#2,'design');\n"
           "#10 = " + representation + "('',(#11,#15),#40);\n"
           "#11 = AXIS2_PLACEMENT_3D('',#12,#13,#14);\n#12 = CARTESIAN_POINT('',(0.,0.,0.));\n"
           "#13 = DIRECTION('',(0.,0.,1.));\n#14 = DIRECTION('',(1.,0.,0.));\n" + data +
           "#40 = ( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#44)) "
           "GLOBAL_UNIT_ASSIGNED_CONTEXT((#41,#42,#43)) REPRESENTATION_CONTEXT('c','3D') );\n"
           "#41 = ( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );\n"
           "#42 = ( NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.) );\n"
           "#43 = ( NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT() );\n"
           "#44 = UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),#41,'distance_accuracy_value','c');\n"
           "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A circle of radius 10 about the origin, and the disc it bounds.
const char* kCircle = "#21 = EDGE_CURVE('',#22,#22,#24,.T.);\n#22 = VERTEX_POINT('',#23);\n"
                      "#23 = CARTESIAN_POINT('',(10.,0.,0.));\n#24 = CIRCLE('',#11,10.);\n";

// A file of one face and no volume is a sheet: meshed as shells, its database written.
TEST_F(ResultKept, AStepFileOfOneFaceMeshesAsASheet) {
    const fs::path out = dir / "one_face";
    fs::create_directories(out);
    const fs::path part = dir / "one_face.step";
    std::ofstream(part) << Step("MANIFOLD_SURFACE_SHAPE_REPRESENTATION",
                                std::string("#15 = SHELL_BASED_SURFACE_MODEL('',(#16));\n#16 = OPEN_SHELL('',(#17));\n"
                                            "#17 = ADVANCED_FACE('',(#18),#30,.T.);\n#18 = FACE_OUTER_BOUND('',#19,.T.);\n"
                                            "#19 = EDGE_LOOP('',(#20));\n#20 = ORIENTED_EDGE('',*,*,#21,.T.);\n") +
                                    kCircle + "#30 = PLANE('',#11);\n");
    EXPECT_EQ(Wait(Start(part, out, dir / "log.txt")), 0) << Text(dir / "log.txt");
    EXPECT_NE(Text(dir / "log.txt").find("sheet: the part is a sheet"), std::string::npos) << Text(dir / "log.txt");
    EXPECT_TRUE(fs::exists(out / "one_face.mdb"));
}

TEST_F(ResultKept, AStepFileOfCurvesIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::string step;
        const char* holds;
    } cases[] = {
        {"curves",
         Step("GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION",
              "#15 = GEOMETRIC_CURVE_SET('',(#24,#25));\n#24 = CIRCLE('',#11,10.);\n"
              "#25 = CIRCLE('',#11,5.);\n"),
         "holds no solid and no closed shell (it holds only 2 curves)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / c.name;
        fs::create_directories(out);
        const fs::path part = dir / (std::string(c.name) + ".step");
        std::ofstream(part) << c.step;
        const int status = Wait(Start(part, out, dir / "log.txt"));
        EXPECT_EQ(status, 1);
        EXPECT_NE(Text(dir / "log.txt").find(c.holds), std::string::npos) << Text(dir / "log.txt");
        EXPECT_TRUE(fs::is_empty(out)) << "written before the refusal";
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
