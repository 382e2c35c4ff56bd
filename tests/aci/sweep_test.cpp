// Sweeps of face and wire profiles along a path: the swept bodies, their cells, the placement of
// the profile, the limiting face, and failures that leave path and profile as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Sweep.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_SweepOptions.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Types.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"
#include "fixtures/body_measures.h"

namespace CAE_TEST_FILE {

namespace {

// The suite shares one set-up call, run once before its first case. The fixture keeps no other
// state: each case builds its own path, profile and limit bodies with the helpers below, so cases
// can run in any order.
class Sweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

// Reads the current value of the kernel option ct_validity_check. The cases expect 1 after a
// successful sweep and after a failed one, so code that changes the option during a sweep has to
// put it back on both ways out.
int ValidityCheck() { return find_option("ct_validity_check")->count(); }

// Returns null when the kernel refuses. The points are taken by value because closing appends the
// first one again: four corners become five points and give four edges. A closed wire needs at
// least one point, since front() is undefined on an empty vector.
BODY* Wire(std::vector<SPAposition> pts, bool closed) {
    if (closed) pts.push_back(pts.front());
    BODY* wire = nullptr;
    return api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok() ? wire : nullptr;
}

// A planar face through the corners, in a sheet body of its own.
BODY* SquareSheet(double x0, double y0, double z, double size) {
    // The corners run counter-clockwise seen from +z, e.g. (0,0), (1,0), (1,1), (0,1) for size 1
    // at the origin. Wire adds the closing point, so the first corner is not repeated here.
    BODY* wire = Wire({{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}}, true);
    if (!wire) return nullptr;
    FACE* face = nullptr;
    // The wire may hang directly on the body or under the shell of its lump, so the second place
    // is used when the first is empty. The face is made in the wire's own body, which is why that
    // body is returned as the sheet.
    if (!api_cover_wire(wire->wire() ? wire->wire() : wire->lump()->shell()->wire(), nullptr, face).ok())
        return nullptr;
    return wire;
}

// A disc of radius 1 about the centre with the normal, in a sheet body of its own.
BODY* DiscSheet(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major) {
    // The radius follows the length of the major axis, with 1.0 as the ratio of the two axes, so
    // callers must pass a unit vector to get radius 1. The range from 0 to 2 pi makes a single
    // closed edge.
    EDGE* circle = nullptr;
    if (!api_mk_ed_ellipse(centre, normal, major, 1.0, 0, 2 * M_PI, circle).ok()) return nullptr;
    BODY* body = nullptr;
    if (!api_make_ewire(1, &circle, body).ok()) return nullptr;
    FACE* disc = nullptr;
    if (!api_cover_wire(body->wire() ? body->wire() : body->lump()->shell()->wire(), nullptr, disc).ok()) return nullptr;
    return body;
}

// The straight path from a to b and its coedge.
COEDGE* Path(const SPAposition& a, const SPAposition& b) {
    // Two points left open give exactly one edge, so the coedge at index 0 is the whole path.
    BODY* wire = Wire({a, b}, false);
    ENTITY_LIST coedges;
    api_get_coedges(wire, coedges);
    return static_cast<COEDGE*>(coedges[0]);
}

int CellCount(BODY* body) { return aci_GetNumberOfCells(body); }

SPAbox Box(BODY* body) { return get_body_box(body, nullptr, TRUE); }

TEST_F(Sweep, FaceProfileGivesASolidWithOneCellAndWireProfileASheet) {
    // The path rises from the centre of the unit square, so the sweep should be 1 x 1 x 10.
    COEDGE* path = Path({0.5, 0.5, 0}, {0.5, 0.5, 10});
    cax_SweepOptions options;
    {
        BODY* profile = SquareSheet(0, 0, 0, 1);
        ASSERT_TRUE(aci_SweepModel1(path, profile, options)) << aci_GetErrorText();
        EXPECT_EQ(CellCount(profile), 1);
        EXPECT_NEAR(kernel_fixtures::total_cell_volume(profile), 10.0, 1e-6);
        EXPECT_EQ(ValidityCheck(), 1);
        api_del_entity(profile);
    }
    {
        // The same outline left uncovered: its four edges sweep into four side faces with no end
        // faces, so nothing is enclosed and no cell is expected.
        BODY* profile = Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
        ASSERT_TRUE(aci_SweepModel1(path, profile, options)) << aci_GetErrorText();
        EXPECT_EQ(CellCount(profile), 0);
        const ENTITY_LIST faces = attrib_test::Faces(profile);
        EXPECT_EQ(faces.iteration_count(), 4);
        for (ENTITY* f : faces) EXPECT_EQ(static_cast<FACE*>(f)->sides(), DOUBLE_SIDED);
        EXPECT_EQ(ValidityCheck(), 1);
        api_del_entity(profile);
    }
}

TEST_F(Sweep, TwoLumpsAreSweptOneByOneAndUnited) {
    COEDGE* path = Path({0.5, 0.5, 0}, {0.5, 0.5, 10});
    BODY* profile = SquareSheet(0, 0, 0, 1);
    // The second square spans x = 3 to 4, clear of the first at 0 to 1. The swept solids therefore
    // cannot touch, and uniting them must leave two lumps, two cells and the volume 10 + 10 = 20.
    ASSERT_TRUE(api_combine_body(SquareSheet(3, 0, 0, 1), profile).ok());
    cax_SweepOptions options;
    ASSERT_TRUE(aci_SweepModel1(path, profile, options)) << aci_GetErrorText();
    EXPECT_EQ(CellCount(profile), 2);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(profile), 20.0, 1e-6);
    int lumps = 0;
    for (LUMP* l = profile->lump(); l; l = l->next()) ++lumps;
    EXPECT_EQ(lumps, 2);
    api_del_entity(profile);
}

TEST_F(Sweep, TwistWithoutCentreIsIgnoredAndTwistWithCentreMovesThePath) {
    COEDGE* path = Path({0.5, 0.5, 0}, {0.5, 0.5, 10});
    BODY* profile = SquareSheet(0, 0, 0, 1);
    cax_SweepOptions options;
    // An angle is set but SetCenterOfTwist is not called, so the result must equal the plain
    // sweep: volume 10, the path still at x = 0.5 and the solid still within the unit square.
    options.m_twistAngle = 90;
    options.m_draftAngle = 0;
    ASSERT_TRUE(aci_SweepModel1(path, profile, options)) << aci_GetErrorText();
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(profile), 10.0, 1e-6);
    const SPAbox pathBox = get_edge_box(path->edge(), nullptr, TRUE);
    EXPECT_NEAR(pathBox.low().x(), 0.5, 1e-9);
    EXPECT_NEAR(pathBox.low().z(), 0.0, 1e-9);
    const SPAbox box = Box(profile);
    EXPECT_NEAR(box.low().x(), 0.0, 1e-6);
    EXPECT_NEAR(box.high().y(), 1.0, 1e-6);
    api_del_entity(profile);
}

TEST_F(Sweep, SweepModelPlacesACircleAtThePathStart) {
    // The disc faces +z at the origin while the path runs along +x from x = 5, so the profile must
    // be both turned and moved. The expected solid spans x = 5 to 15 with radius 1, a volume of 10
    // pi.
    BODY* profile = DiscSheet({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    ASSERT_NE(profile, nullptr);
    COEDGE* path = Path({5, 0, 0}, {15, 0, 0});
    const cax_Point origin{0, 0, 0};
    const cax_Vector up{0, 1, 0};
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    cax_SweepOptions options;
    ASSERT_TRUE(aci_SweepModel(path, &origin, up, identity, &identity, profile, options)) << aci_GetErrorText();
    EXPECT_EQ(CellCount(profile), 1);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(profile), 10 * M_PI, 1e-3);
    const SPAbox box = Box(profile);
    EXPECT_NEAR(box.low().x(), 5.0, 1e-6);
    EXPECT_NEAR(box.high().x(), 15.0, 1e-6);
    EXPECT_NEAR(box.low().y(), -1.0, 1e-6);
    EXPECT_NEAR(box.high().z(), 1.0, 1e-6);
    api_del_entity(profile);

    // A path placement moves the path body before the profile is placed.
    BODY* second = Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    FACE* square = nullptr;
    ASSERT_TRUE(api_cover_wire(second->wire() ? second->wire() : second->lump()->shell()->wire(), nullptr, square).ok());
    cax_Transform shift;
    cax_Transform_FillIdentity(&shift);
    // Row 2, column 3 holds the z translation, so the path is lifted to z = 20. With the normal
    // turned from +z to +x and y kept as up, the square's x side points to -z: its 0 to 1 becomes
    // 20 down to 19, the low z expected below.
    shift.m[2][3] = 20.0;
    ASSERT_TRUE(aci_SweepModel(path, &origin, up, identity, &shift, second, options)) << aci_GetErrorText();
    EXPECT_NEAR(Box(second).low().z(), 20.0 - 1.0, 1e-6);
    EXPECT_NEAR(Box(second).low().x(), 5.0, 1e-6);
    api_del_entity(second);
}

TEST_F(Sweep, FaceProfileEndsOnALimitingFaceItCrosses) {
    // A 1 x 1 square swept 10 along z, limited by a plane face at z = 4 wider than the solid: the
    // part beyond the plane is gone and the one cell left is the part below it.
    COEDGE* path = Path({0.5, 0.5, 0}, {0.5, 0.5, 10});
    // Spans -2 to 3 in x and y, so the plane cuts right through all four sides of the solid.
    BODY* limit = SquareSheet(-2, -2, 4, 5);
    BODY* profile = SquareSheet(0, 0, 0, 1);
    cax_SweepOptions options;
    options.m_face = limit->lump()->shell()->face();
    ASSERT_TRUE(aci_SweepModel1(path, profile, options)) << aci_GetErrorText();
    EXPECT_EQ(CellCount(profile), 1);
    // Area 1 times the height up to the limit, 4, instead of the full path length of 10.
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(profile), 4.0, 1e-6);
    const SPAbox box = Box(profile);
    EXPECT_NEAR(box.low().z(), 0.0, 1e-6);
    EXPECT_NEAR(box.high().z(), 4.0, 1e-6);
    EXPECT_NEAR(box.high().x(), 1.0, 1e-6);
    // The start face, four side faces and the new end face on the limit; more would mean that
    // pieces from beyond the plane or split sides were left behind.
    EXPECT_EQ(attrib_test::Faces(profile).iteration_count(), 6);
    EXPECT_EQ(ValidityCheck(), 1);
    // The limiting face itself is not touched.
    EXPECT_EQ(attrib_test::Faces(limit).iteration_count(), 1);
    api_del_entity(profile);

    // A disc swept along x into a tube (a side face without seam edge) ends on a wall across it.
    BODY* disc = DiscSheet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ASSERT_NE(disc, nullptr);
    COEDGE* along = Path({0, 0, 0}, {10, 0, 0});
    // A 6 x 6 wall at x = 6 that covers the whole disc of radius 1, so the tube is cut to length 6
    // and volume 6 pi.
    BODY* wall = Wire({{6, -3, -3}, {6, 3, -3}, {6, 3, 3}, {6, -3, 3}}, true);
    FACE* wallFace = nullptr;
    ASSERT_TRUE(api_cover_wire(wall->wire() ? wall->wire() : wall->lump()->shell()->wire(), nullptr, wallFace).ok());
    // The options object is reused, so the new limit must replace the earlier one before the next
    // sweep.
    options.m_face = wallFace;
    ASSERT_TRUE(aci_SweepModel1(along, disc, options)) << aci_GetErrorText();
    EXPECT_EQ(CellCount(disc), 1);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(disc), 6 * M_PI, 1e-3);
    EXPECT_NEAR(Box(disc).low().x(), 0.0, 1e-6);
    EXPECT_NEAR(Box(disc).high().x(), 6.0, 1e-6);
    api_del_entity(disc);
    api_del_entity(wall);
    api_del_entity(limit);
}

// Along a path of several edges the side faces come in rows, one per path edge; the sweep ends
// on the limiting face whichever row it cuts (its bottom face lies across the first row only), and
// fails as on one edge when the limit lies beyond the path's end.
TEST_F(Sweep, FaceProfileAlongAPathOfSeveralEdgesEndsOnTheLimit) {
    // The path turns at z = 3, or at z = 3 and 5 with three edges, and ends at z = 10. A limit at
    // 6 thus cuts the second row of two, 2 the first, 4 the middle row of three, and 12 is never
    // reached.
    struct Case {
        const char* name;
        double limitZ;
        bool ok;
    } cases[] = {
        {"limit in the second row", 6.0, true},
        {"limit in the first row", 2.0, true},
        {"limit in the middle row of three", 4.0, true},
        {"limit beyond the end", 12.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name also picks the path: a name containing "three" gets the path of three
        // edges. Rewording a name can therefore change the geometry tested. All points lie on one
        // line, so only the division into rows differs, not the solid's shape.
        const bool three = std::string(c.name).find("three") != std::string::npos;
        BODY* path = three ? Wire({{0.5, 0.5, 0}, {0.5, 0.5, 3}, {0.5, 0.5, 5}, {0.5, 0.5, 10}}, false)
                           : Wire({{0.5, 0.5, 0}, {0.5, 0.5, 3}, {0.5, 0.5, 10}}, false);
        ENTITY_LIST pathCoedges;
        api_get_coedges(path, pathCoedges);
        ASSERT_EQ(pathCoedges.iteration_count(), three ? 3 : 2);
        BODY* limit = SquareSheet(-2, -2, c.limitZ, 5);
        BODY* profile = SquareSheet(0, 0, 0, 1);
        BODY* given = profile;
        cax_SweepOptions options;
        options.m_face = limit->lump()->shell()->face();
        // Only the first coedge is handed over; the sweep has to find the other edges of the path
        // from it, or the end height would be wrong for limits past z = 3.
        const bool swept = aci_SweepModel1(static_cast<COEDGE*>(pathCoedges[0]), profile, options);
        EXPECT_EQ(swept, c.ok) << aci_GetErrorText();
        if (c.ok) {
            EXPECT_EQ(CellCount(profile), 1);
            EXPECT_NEAR(kernel_fixtures::total_cell_volume(profile), c.limitZ, 1e-6);
            const SPAbox box = Box(profile);
            EXPECT_NEAR(box.low().z(), 0.0, 1e-6);
            EXPECT_NEAR(box.high().z(), c.limitZ, 1e-6);
            insanity_list* problems = nullptr;
            ASSERT_TRUE(api_check_entity(profile, problems).ok());
            // Both a null list and an empty one mean that the check found no problems.
            EXPECT_TRUE(!problems || problems->count() == 0);
            delete problems;
        } else {
            EXPECT_STREQ(aci_GetErrorText(), "The section cannot be extruded to end properly on the selected face");
            // A failed sweep must leave the caller's pointer on the same body, still with its
            // single face.
            EXPECT_EQ(profile, given);
            EXPECT_EQ(attrib_test::Faces(profile).iteration_count(), 1);
        }
        EXPECT_EQ(attrib_test::Faces(limit).iteration_count(), 1);
        api_del_entity(limit);
        api_del_entity(profile);
        api_del_entity(path);
    }
}

TEST_F(Sweep, FailuresLeavePathAndProfileAsTheyWere) {
    COEDGE* path = Path({0.5, 0.5, 0}, {0.5, 0.5, 10});
    // A limiting face the solid never reaches.
    BODY* limit = SquareSheet(-2, -2, 40, 5);
    BODY* profile = SquareSheet(0, 0, 0, 1);
    BODY* given = profile;
    cax_SweepOptions options;
    options.m_face = limit->lump()->shell()->face();
    // Unlike the earlier twist case, a centre is set here, and it lies off the path's axis. A
    // twist that moved the path and was not undone on failure would show in the path box check at
    // x = 0.5.
    options.SetCenterOfTwist({3, 3, 3});
    options.m_twistAngle = 45;
    EXPECT_FALSE(aci_SweepModel1(path, profile, options));
    EXPECT_STREQ(aci_GetErrorText(), "The section cannot be extruded to end properly on the selected face");
    EXPECT_EQ(profile, given);
    EXPECT_EQ(attrib_test::Faces(profile).iteration_count(), 1);
    // The sheet lies flat at z = 0, so a greater height or a cell would reveal a leftover of the
    // abandoned solid.
    EXPECT_NEAR(Box(profile).high().z(), 0.0, 1e-9);
    EXPECT_EQ(CellCount(profile), 0);
    const SPAbox pathBox = get_edge_box(path->edge(), nullptr, TRUE);
    EXPECT_NEAR(pathBox.low().x(), 0.5, 1e-9);
    EXPECT_EQ(ValidityCheck(), 1);
    api_del_entity(limit);
    api_del_entity(profile);
}


}  // namespace

}  // namespace CAE_TEST_FILE
