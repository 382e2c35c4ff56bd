// Lofts through square sections: the checks before any kernel work, solid and sheet results,
// failures that leave the model as it was, guide paths, previews, the default end tangents and
// the debug files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Loft.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/skin_options.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

// Each test starts from the same global state because TearDown clears the debug level and the
// forced kernel warning even after a failed ASSERT. A new test that sets another global option has
// to reset it here too, or it leaks into the tests that follow.
class Loft : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void TearDown() override {
        cax_SetDebugFlag(nullptr);
        find_option("skin_raise_warning")->set(0);
    }
};

// The tests expect 1 here after successful and failed lofts alike, so a loft that changes this
// option for its own work must put it back on every way out.
int ValidityCheck() { return find_option("ct_validity_check")->count(); }

// The points come by value so that closing can append the first one again: four corners become
// five positions. A kernel failure gives null rather than an exception.
BODY* Wire(std::vector<SPAposition> pts, bool closed) {
    if (closed) pts.push_back(pts.front());
    BODY* wire = nullptr;
    return api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok() ? wire : nullptr;
}

// The coedges of a size x size square wire at height z (the wire body stays in the model).
ENTITY_LIST Square(double z, double size = 10, double x0 = 0) {
    BODY* w = Wire({{x0, 0, z}, {x0 + size, 0, z}, {x0 + size, size, z}, {x0, size, z}}, true);
    ENTITY_LIST coedges;
    api_get_coedges(w, coedges);
    return coedges;
}

// The record keeps pointers to the caller's vector storage and result variable, so both must
// outlive the loft call and the vector must not grow in between. Fields not set here keep the
// record's own defaults.
aci_LoftRecord Record(std::vector<ENTITY_LIST>& sections, BODY** result, bool solid) {
    aci_LoftRecord r;
    r.count = static_cast<int>(sections.size());
    r.sections = sections.data();
    r.result = result;
    r.solid = solid;
    return r;
}

TEST_F(Loft, SectionLoftChecksComeBeforeAnyKernelWork) {
    struct Case {
        int startKind, endKind, sections;
        bool branched;
        const char* message;   // null: accepted
    };
    // Kinds 0 and 3 are refused together in either order, while 1 with 2 passes, so the check is
    // about the pairing and not about the two kinds being equal.
    const Case cases[] = {
        {0, 3, 2, false, "Inconsistent tangent definitions"},
        {3, 0, 2, false, "Inconsistent tangent definitions"},
        {1, 2, 2, false, nullptr},
        {0, 0, 1, false, "At least two sections must be defined"},
        {0, 0, 2, true, "Branched section found.\nEdges do not form a simply connected chain"},
    };
    for (const Case& c : cases) {
        std::vector<ENTITY_LIST> sections;
        // Sections lie at z = 0, 10 and so on. They are built before the leak count starts, so
        // their wires do not show up as entities left by the loft.
        for (int i = 0; i < c.sections; ++i) sections.push_back(Square(10.0 * i));
        // The second square spans x from 20 to 22 and y from 0 to 2 in the plane of the first
        // section, whose list then holds two loops that do not touch and cannot be chained.
        if (c.branched)
            for (ENTITY* e : Square(0, 2, 20)) sections[0].add(e);
        BODY* body = nullptr;
        aci_LoftRecord r = Record(sections, &body, true);
        r.startKind = c.startKind;
        r.endKind = c.endKind;
        r.startAngle = r.endAngle = 0;
        r.startMagnitude = r.endMagnitude = 10;
        bool ok = true;
        // Failing cases run inside the counter, which must report 0 entities left over. The
        // accepted case runs outside it, since a successful loft rightly leaves its body in the
        // model.
        const int left = c.message ? kernel_fixtures::created_and_left([&] { ok = aci_NewLoft(r); }) : 0;
        if (!c.message) ok = aci_NewLoft(r);
        if (c.message) {
            EXPECT_FALSE(ok) << c.message;
            EXPECT_STREQ(aci_GetErrorText(), c.message);
            EXPECT_EQ(body, nullptr);
            EXPECT_EQ(left, 0) << c.message;
        } else {
            EXPECT_TRUE(ok) << aci_GetErrorText();
            EXPECT_NE(body, nullptr);
            if (body) api_del_entity(body);
        }
    }
}

TEST_F(Loft, SolidAndSheetLoftsOfTwoSquares) {
    for (bool solid : {true, false}) {
        std::vector<ENTITY_LIST> sections{Square(0), Square(10)};
        BODY* body = nullptr;
        ASSERT_TRUE(aci_NewLoft(Record(sections, &body, solid))) << aci_GetErrorText();
        ASSERT_NE(body, nullptr);
        if (solid) {
            EXPECT_EQ(aci_GetNumberOfCells(body), 1);
            // Two 10 x 10 squares 10 apart enclose a cube, hence 10 * 10 * 10 = 1000. The sheet
            // result has the same sides but encloses no cell, so it is judged by its faces
            // instead.
            EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), 1000.0, 1e-6);
        } else {
            EXPECT_EQ(aci_GetNumberOfCells(body), 0);
            // One face for each side of the square gives 4. The check is a lower bound, so a side
            // split into several faces still passes.
            EXPECT_GE(attrib_test::Faces(body).iteration_count(), 4);
        }
        EXPECT_EQ(ValidityCheck(), 1);
        api_del_entity(body);
    }
}

TEST_F(Loft, KernelGapWarningFailsASolidLoftAndLeavesNothing) {
    // These two squares loft without trouble in the test above, so the failure has to come from
    // this option, which makes the kernel raise the gap warning.
    find_option("skin_raise_warning")->set(build_err::SKIN_GAPS);
    std::vector<ENTITY_LIST> sections{Square(0), Square(10)};
    // A non-null start value proves that a failing loft writes null to the result. Starting from
    // null, the later check would pass even if the loft never touched it. The pointer must not be
    // dereferenced.
    BODY* body = reinterpret_cast<BODY*>(1);
    bool ok = true;
    const int left = kernel_fixtures::created_and_left([&] { ok = aci_NewLoft(Record(sections, &body, true)); });
    EXPECT_FALSE(ok);
    EXPECT_STREQ(aci_GetErrorText(), "Lofted body will have gaps at vertices");
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(ValidityCheck(), 1);
    // A sheet loft does not look at the warnings.
    find_option("skin_raise_warning")->set(0);
}

TEST_F(Loft, GuidePathsPreviewAndBranches) {
    // Three collinear edges from the first section's corner to the second's become one guide.
    std::vector<EDGE*> pieces(3);
    // The pieces are 3, 4 and 3 long and share end points at z = 3 and z = 7, so together they
    // cover the full height of 10 between the sections.
    ASSERT_TRUE(api_mk_ed_line({0, 0, 0}, {0, 0, 3}, pieces[0]).ok());
    ASSERT_TRUE(api_mk_ed_line({0, 0, 3}, {0, 0, 7}, pieces[1]).ok());
    ASSERT_TRUE(api_mk_ed_line({0, 0, 7}, {0, 0, 10}, pieces[2]).ok());
    BODY* pathWire = nullptr;
    ASSERT_TRUE(api_make_ewire(3, pieces.data(), pathWire).ok());
    ENTITY_LIST path;
    api_get_coedges(pathWire, path);
    ASSERT_EQ(path.iteration_count(), 3);
    {
        std::vector<ENTITY_LIST> sections{Square(0), Square(10)};
        BODY* body = nullptr;
        // The guide coincides with the straight edge the loft would have at that corner anyway, so
        // the volume stays 1000 and a guide that bent the shape would show up as a difference.
        EXPECT_TRUE(aci_NewLoftUsingEntities(2, sections.data(), &body, true, 1, &path, false, false))
            << aci_GetErrorText();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(aci_GetNumberOfCells(body), 1);
        EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), 1000.0, 1e-3);
        api_del_entity(body);
    }
    {
        std::vector<ENTITY_LIST> sections{Square(0), Square(10)};
        BODY* body = nullptr;
        // The last argument asks for the preview and overrides the solid flag, which is still
        // true: the body then has edges but no faces and no cells.
        EXPECT_TRUE(aci_NewLoftUsingEntities(2, sections.data(), &body, true, 1, &path, false, true))
            << aci_GetErrorText();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(attrib_test::Faces(body).iteration_count(), 0);
        EXPECT_GT(attrib_test::Edges(body).iteration_count(), 0);
        EXPECT_EQ(aci_GetNumberOfCells(body), 0);
        api_del_entity(body);
    }
    {
        // A branch: a fourth edge leaving the middle of the path.
        EDGE* spur = nullptr;
        // The spur starts at (0, 0, 3), where the first two pieces meet. Three edges then share
        // that point, which no simple chain allows.
        ASSERT_TRUE(api_mk_ed_line({0, 0, 3}, {5, 0, 3}, spur).ok());
        BODY* spurWire = nullptr;
        ASSERT_TRUE(api_make_ewire(1, &spur, spurWire).ok());
        ENTITY_LIST branched;
        for (ENTITY* c : path) branched.add(c);
        ENTITY_LIST spurCoedges;
        api_get_coedges(spurWire, spurCoedges);
        // The spur's coedge comes from a wire of its own, so the branch exists through coinciding
        // positions and not through a shared vertex.
        branched.add(spurCoedges[0]);
        std::vector<ENTITY_LIST> sections{Square(0), Square(10)};
        BODY* body = nullptr;
        EXPECT_FALSE(aci_NewLoftUsingEntities(2, sections.data(), &body, true, 1, &branched, false, false));
        EXPECT_STREQ(aci_GetErrorText(),
                     "Path is branched.\nPath must be formed of edges which make a simple connected chain");
        EXPECT_EQ(body, nullptr);
        EXPECT_EQ(ValidityCheck(), 1);
        api_del_entity(spurWire);
    }
    // All three blocks use this wire's coedges, so it can be deleted only here. The earlier lofts
    // must therefore leave their guide intact.
    api_del_entity(pathWire);
}

TEST_F(Loft, TangentLawLoftOptionsAndBody) {
    for (bool mapping : {false, true}) {
        const skin_options o = aci_TangentLoftSkinOptions(mapping, true);
        // The no-twist option is the opposite of the mapping flag: mapping curves may twist the
        // loft on purpose, so the option is on when there are none. The options checked below are
        // the same in both rounds.
        EXPECT_EQ(o.get_no_twist() != FALSE, !mapping);
        EXPECT_FALSE(o.get_arc_length());
        EXPECT_TRUE(o.get_align());
        EXPECT_TRUE(o.get_simplify());
        EXPECT_FALSE(o.get_perpendicular());
        EXPECT_FALSE(o.get_closed());
    }
    BODY* first = Wire({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    BODY* second = Wire({{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}}, true);
    ENTITY* sections[] = {first, second};
    // The first section leaves straight up and the second gets a zero vector. The loft must accept
    // that and still give the straight cube of volume 1000.
    const cax_Vector directions[] = {{0, 0, 1}, {0, 0, 0}};
    const double magnitudes[] = {1, 1};
    BODY* body = nullptr;
    ASSERT_TRUE(aci_Loft(sections, 2, directions, magnitudes, nullptr, 0, &body, true)) << aci_GetErrorText();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(aci_GetNumberOfCells(body), 1);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), 1000.0, 1e-3);
    EXPECT_EQ(ValidityCheck(), 1);
    api_del_entity(body);
    api_del_entity(first);
    api_del_entity(second);
}

// The directions and magnitudes shape the tangent-law loft: squares 10 apart leaving along
// (1, 0, 1) and arriving along (-1, 0, 1), with the factors the loft derives (magnitude times the
// sections' distance), bow out by 10 / (4 sqrt 2) in x halfway, every slice still a 10 x 10
// square; a mapping curve from a corner to the next one twists the ruled loft a quarter turn
// (volume 1000 * 2/3).
TEST_F(Loft, TangentLawLoftFollowsTheDirectionsAndTheMapping) {
    BODY* first = Wire({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    BODY* second = Wire({{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}}, true);
    ENTITY* sections[] = {first, second};
    const cax_Vector bent[] = {{1, 0, 1}, {-1, 0, 1}};
    const double magnitudes[] = {1, 1};
    BODY* body = nullptr;
    ASSERT_TRUE(aci_Loft(sections, 2, bent, magnitudes, nullptr, 0, &body, true)) << aci_GetErrorText();
    // Each tangent has length 1 * 10 and an x part of 10 / sqrt 2, positive at the start and
    // negative at the end. Halfway, the cubic Hermite weights are 1/8 and -1/8, so both parts add
    // up: 2 * (10 / sqrt 2) / 8 = 1.768, which puts the largest x near 11.768.
    EXPECT_NEAR(get_body_box(body, nullptr, TRUE).high().x(), 10.0 + 10.0 / (4 * std::sqrt(2.0)), 2e-3);
    // Sliding the slices sideways does not change their area, so the volume is still 100 * 10.
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), 1000.0, 1e-3);
    api_del_entity(body);

    // Two points as x, y, z triples: corner (0, 0, 0) of the first section goes to (10, 0, 10) on
    // the second, the neighbour of the corner straight above it.
    const double mapping[] = {0, 0, 0, 10, 0, 10};
    const double* curves[] = {mapping};
    body = nullptr;
    ASSERT_TRUE(aci_Loft(sections, 2, nullptr, magnitudes, curves, 1, &body, true)) << aci_GetErrorText();
    // At height fraction t the slice is a square of area 100 * ((1 - t)^2 + t^2), which is 50
    // halfway. Averaged over t this gives 2/3 of the cube.
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), 1000.0 * 2.0 / 3.0, 1e-3);
    api_del_entity(body);
    api_del_entity(first);
    api_del_entity(second);
}

TEST_F(Loft, DefaultEndTangents) {
    ENTITY_LIST bottom = Square(0);
    ENTITY_LIST top = Square(10);
    // Four different start values show which outputs were written. With start kind 0 the call
    // succeeds, yet the end magnitude stays 10 although the end kind is 3.
    double sa = 7, sm = 8, ea = 9, em = 10;
    EXPECT_TRUE(aci_ComputeLoftDefaultTangent(bottom, top, 0, &sa, &sm, 3, &ea, &em));
    EXPECT_EQ(sa, 7);
    EXPECT_EQ(em, 10);

    struct Case {
        int kind;
        double angle, magnitude;
        double wantAngle, wantMagnitude;
    };
    // Kinds 1 and 2 replace the angle by pi/2 or 0 and the magnitude by the distance of 10 between
    // the sections. Kind 3 keeps the angle and scales the magnitude: 25 gives 10 and 50 gives 20.
    const Case cases[] = {
        {1, 0.3, 5, 1.5707963267948966, 10},
        {2, 0.3, 5, 0.0, 10},
        {3, 0.3, 50, 0.3, 20},
        {3, 0.3, 25, 0.3, 10},
    };
    for (const Case& c : cases) {
        double a1 = c.angle, m1 = c.magnitude, a2 = c.angle, m2 = c.magnitude;
        ASSERT_TRUE(aci_ComputeLoftDefaultTangent(bottom, top, c.kind, &a1, &m1, c.kind, &a2, &m2))
            << aci_GetErrorText();
        EXPECT_DOUBLE_EQ(a1, c.wantAngle);
        EXPECT_DOUBLE_EQ(a2, c.wantAngle);
        EXPECT_NEAR(m1, c.wantMagnitude, 1e-9);
        EXPECT_NEAR(m2, c.wantMagnitude, 1e-9);
    }

    // A bent end section.
    BODY* bent = Wire({{0, 0, 10}, {10, 0, 10}, {10, 10, 13}, {0, 10, 10}}, true);
    ENTITY_LIST bentCoedges;
    api_get_coedges(bent, bentCoedges);
    double a = 0, m = 0, b = 0, n = 0;
    EXPECT_FALSE(aci_ComputeLoftDefaultTangent(bottom, bentCoedges, 1, &a, &m, 1, &b, &n));
    EXPECT_STREQ(aci_GetErrorText(), "Loft with non-planar end sections may not define end conditions");
    EXPECT_EQ(m, 0);

    // Coincident end sections: the making of the section wires refuses sections that touch,
    // before their distance is measured.
    ENTITY_LIST again = Square(0);
    EXPECT_FALSE(aci_ComputeLoftDefaultTangent(bottom, again, 1, &a, &m, 1, &b, &n));
    EXPECT_STREQ(aci_GetErrorText(), "Loft sections intersect");
    EXPECT_EQ(m, 0);
}

TEST_F(Loft, DebugFilesAndJournals) {
    // The debug files land in the current folder, so each case runs inside a folder named after
    // the process id and the test returns to this one afterwards.
    const fs::path home = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("loft_debug_" + std::to_string(getpid()));
    struct Case {
        const char* keyword;   // null: level 0
        bool guided;
        std::vector<const char*> present, absent;
    };
    // The guided cases expect the path journal and the others the tangent journal, both at the
    // detailed level alone. The general level writes just the loft body.
    const Case cases[] = {
        {"cax_DETAILED_DEBUG", false, {"LOFT_TANGENT.jrl", "wire-0.sat", "wire-1.sat", "loft.sat"}, {"LOFT_PATH.jrl"}},
        {"cax_DETAILED_DEBUG", true, {"LOFT_PATH.jrl", "loft.sat"}, {"wire-0.sat", "LOFT_TANGENT.jrl"}},
        {"cax_GENERAL_DEBUG", false, {"loft.sat"}, {"wire-0.sat", "LOFT_TANGENT.jrl"}},
        {nullptr, false, {}, {"loft.sat", "wire-0.sat", "LOFT_TANGENT.jrl"}},
    };
    for (const Case& c : cases) {
        // Emptying the folder before each case keeps a file from the previous case from satisfying
        // this one or from breaking its list of absent files.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        cax_SetDebugFlag(c.keyword);
        std::vector<ENTITY_LIST> sections{Square(0), Square(10)};
        BODY* body = nullptr;
        // The guided entry point gets zero guides and a null list, which it must accept.
        const bool ok = c.guided ? aci_NewLoftUsingEntities(2, sections.data(), &body, true, 0, nullptr, false, false)
                                 : aci_NewLoft(Record(sections, &body, true));
        // The debug level and folder are restored before the checks, which use full paths and so
        // do not depend on the current folder.
        cax_SetDebugFlag(nullptr);
        fs::current_path(home);
        EXPECT_TRUE(ok) << aci_GetErrorText();
        for (const char* f : c.present) EXPECT_TRUE(fs::exists(dir / f)) << f;
        for (const char* f : c.absent) EXPECT_FALSE(fs::exists(dir / f)) << f;
        if (!c.keyword) {
            EXPECT_TRUE(fs::is_empty(dir));
        }
        if (body) api_del_entity(body);
    }
    fs::remove_all(dir);
}

}  // namespace

}  // namespace CAE_TEST_FILE
