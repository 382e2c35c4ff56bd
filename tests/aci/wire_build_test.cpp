// Wire construction: arcs, helices, straight edges, polylines, uniting, offsets, covering, wires
// through points and curves, and one wire body of a list of edges.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Wire.h"
#include "aci/impl/aci_caxEntity.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// The modeller is started once for the whole suite. The debug flag outlives a test, and the helix
// test leaves its last level set, so TearDown hands over a null level before the next test runs.
class WireBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void TearDown() override { cax_SetDebugFlag(nullptr); }
};

// The comparison is strict, and a NaN coordinate makes it false, so a broken position fails the
// check instead of slipping through.
bool Near(const SPAposition& a, const SPAposition& b, double tol = 1e-6) { return (a - b).len() < tol; }

// The edges come in the order the kernel lists them. Tests that take element 0 depend on the body
// having at least one edge, which is why they first assert that the body is not null.
std::vector<EDGE*> EdgesOf(BODY* body) {
    ENTITY_LIST l;
    api_get_edges(body, l);
    std::vector<EDGE*> out;
    for (ENTITY* e : l) out.push_back(static_cast<EDGE*>(e));
    return out;
}

int WireCount(BODY* body) {
    ENTITY_LIST l;
    api_get_wires(body, l);
    return l.iteration_count();
}

// A null text becomes an empty string, because a std::string cannot be built from a null pointer.
std::string Error() { return cax_GetErrorString() ? cax_GetErrorString() : ""; }

// Runs the body in a fresh temporary folder (the debug saves go to the current folder).
template <class F>
void InTempFolder(F&& body) {
    const std::filesystem::path old = std::filesystem::current_path();
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wire_build_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // A failed ASSERT inside the lambda returns from the lambda alone, so the old folder is still
    // restored and the temporary one removed.
    body();
    // Leave the folder before deleting it, so that the process does not end up with a current
    // folder that no longer exists.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST_F(WireBuild, ArcsTable) {
    const cax_Vector x{1, 0, 0}, z{0, 0, 1}, minusZ{0, 0, -1};
    // A sweep of -90 degrees about +z must give the same arc as +90 about -z: both start at (2, 0,
    // 0) and run clockwise, seen from +z, to (0, -2, 0).
    BODY* negative = aci_Wire::MakeArcAtOrigin(2.0, x, z, -90.0);
    BODY* flipped = aci_Wire::MakeArcAtOrigin(2.0, x, minusZ, 90.0);
    ASSERT_NE(negative, nullptr);
    ASSERT_NE(flipped, nullptr);
    EDGE* a = EdgesOf(negative)[0];
    EDGE* b = EdgesOf(flipped)[0];
    EXPECT_TRUE(Near(a->start_pos(), SPAposition(2, 0, 0)));
    EXPECT_TRUE(Near(a->end_pos(), SPAposition(0, -2, 0)));
    // The middle is compared as well as the end, because an arc going the long way round (270
    // degrees) would share both end points.
    EXPECT_TRUE(Near(a->mid_pos(), b->mid_pos()));
    EXPECT_TRUE(Near(a->end_pos(), b->end_pos()));

    // Start on the centre: the centre moves by 0.0001 along x and the caller sees it.
    const cax_Point start{1, 1, 1};
    // A separate copy, because the call writes to the centre it is given; start stays unchanged
    // for comparison.
    cax_Point centre = start;
    BODY* tiny = aci_Wire::MakeArcCenteredAtPoint(start, centre, z, 90.0);
    ASSERT_NE(tiny, nullptr);
    EXPECT_DOUBLE_EQ(centre.x, 1.0001);
    EXPECT_DOUBLE_EQ(centre.y, 1.0);
    EDGE* e = EdgesOf(tiny)[0];
    const SPAposition c(centre.x, centre.y, centre.z);
    // The centre is now (1.0001, 1, 1) and the start still (1, 1, 1), so the radius is 0.0001. The
    // middle is measured too, to show that the edge really curves about the moved centre.
    EXPECT_NEAR((e->start_pos() - c).len(), 0.0001, 1e-12);
    EXPECT_NEAR((e->mid_pos() - c).len(), 0.0001, 1e-9);
    EXPECT_TRUE(Near(e->start_pos(), SPAposition(1, 1, 1), 1e-12));
}

TEST_F(WireBuild, HelixTurnsAndDebugSave) {
    const cax_Point origin{0, 0, 0};
    const cax_Vector x{1, 0, 0}, z{0, 0, 1};
    // Two turns at 10 per turn climb 720 / 360 * 10 = 20. Both signs climb the same way and end at
    // (3, 0, 20), so the end points cannot tell a right-handed helix from a left-handed one; the
    // point evaluated below does.
    for (double angle : {720.0, -720.0}) {
        SCOPED_TRACE(angle);
        BODY* helix = aci_Wire::MakeHelixAtOrigin(3.0, origin, x, z, angle, 10.0);
        ASSERT_NE(helix, nullptr);
        EDGE* e = EdgesOf(helix)[0];
        EXPECT_TRUE(Near(e->start_pos(), SPAposition(3, 0, 0), 1e-6));
        EXPECT_TRUE(Near(e->end_pos(), SPAposition(3, 0, 20), 1e-6));
        // Any point of the helix: its turn follows its height (one turn per 10), counter-clockwise
        // about +z when right-handed.
        cax_Point q{};
        double t = 0.0;
        aci_Edge::EvalPoint(e, 0.125, &q, &t);
        // The expected x and y are worked out from the height of the point itself. At z = 2.5, for
        // example, the turn is pi / 2 and the point should be (0, 3, 2.5) for the positive angle
        // and (0, -3, 2.5) for the negative one.
        const double turn = 2.0 * M_PI * q.z / 10.0;
        const double hand = angle > 0 ? 1.0 : -1.0;
        EXPECT_NEAR(q.x, 3.0 * std::cos(turn), 1e-3);
        EXPECT_NEAR(q.y, 3.0 * hand * std::sin(turn), 1e-3);
        // Near y = 0 both hands give almost the same point, so the check above would prove nothing
        // there. This makes sure the sample lies well off that axis.
        EXPECT_GT(std::fabs(q.y), 1.0);
    }
    InTempFolder([&] {
        for (const char* level : {"cax_GENERAL_DEBUG", "cax_SPECIFIC_DEBUG", "cax_DETAILED_DEBUG"}) {
            SCOPED_TRACE(level);
            // A file left by the previous level would make the existence check below true for the
            // wrong reason. Removing a file that is not there is no error.
            std::filesystem::remove("helix.sat");
            cax_SetDebugFlag(level);
            ASSERT_NE(aci_Wire::MakeHelixAtOrigin(3.0, origin, x, z, 360.0, 10.0), nullptr);
            // The file must exist exactly when the level just set reads back as 2, so the test
            // does not fix which of the three names stands for that number.
            EXPECT_EQ(std::filesystem::exists("helix.sat"), cax_GetDebugFlag() == 2);
        }
    });
}

TEST_F(WireBuild, StraightParameterRunsFromThePoint) {
    const cax_Point p{1, 2, 3};
    const cax_Vector v{3, 4, 0};
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        EDGE* e = nullptr;
        ASSERT_TRUE(aci_Wire::MakeStraight(p, v, reverse, e));
        // Q is p + v, and v = (3, 4, 0) has length 5. Forward, the parameter runs from 0 at P to 5
        // at Q; reversed, from -5 at Q to 0 at P. Parameter 0 therefore stays at the given point
        // and the parameter measures length in both cases.
        const SPAposition P(1, 2, 3), Q(4, 6, 3);
        EXPECT_TRUE(Near(e->start_pos(), reverse ? Q : P));
        EXPECT_TRUE(Near(e->end_pos(), reverse ? P : Q));
        EXPECT_NEAR(e->start_param(), reverse ? -5.0 : 0.0, 1e-9);
        EXPECT_NEAR(e->end_param(), reverse ? 0.0 : 5.0, 1e-9);
    }
}

TEST_F(WireBuild, LinearFromPoints) {
    // Four points: two separate segments tagged with their index.
    double four[12] = {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 6, 0};
    // The 12 counts doubles, not points. The four points are taken in pairs, giving
    // (0,0,0)-(1,0,0) and (0,5,0)-(0,6,0), which do not touch and so form two wires.
    BODY* body = aci_Wire::MakeLinearFromPoints(cax_PointArray{12, four}, false);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(WireCount(body), 2);
    ENTITY_LIST coedges;
    api_get_coedges(body, coedges);
    ASSERT_EQ(coedges.iteration_count(), 2);
    std::vector<std::string> tags;
    for (ENTITY* c : coedges) {
        cax_ENTITY h = Cax(c);
        const char* text = nullptr;
        EXPECT_EQ(cax_Entity_GetStringAttribute(&h, "WPJ_ATTRIB_LWIRE_NUM", &text), 0);
        tags.push_back(text ? text : "");
        // The test does not assume an order of coedges: the start point tells which segment this
        // is. The second one starts at y = 5 and must carry "1", the first at y = 0 and must carry
        // "0".
        const SPAposition s = static_cast<COEDGE*>(c)->edge()->start_pos();
        EXPECT_EQ(tags.back(), s.y() > 1 ? "1" : "0");
    }
    // United: one body without tags; an odd last point is left out.
    double five[15] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 7, 7, 7};
    // The first four points give two segments that meet at (1, 0, 0); the fifth, (7, 7, 7), has no
    // partner, so two edges remain.
    BODY* united = aci_Wire::MakeLinearFromPoints(cax_PointArray{15, five}, true);
    ASSERT_NE(united, nullptr);
    EXPECT_EQ(EdgesOf(united).size(), 2u);
    // Two coincident points: a segment 0.0001 long along x.
    double same[6] = {2, 2, 2, 2, 2, 2};
    BODY* tiny = aci_Wire::MakeLinearFromPoints(cax_PointArray{6, same}, false);
    ASSERT_NE(tiny, nullptr);
    EDGE* e = EdgesOf(tiny)[0];
    // Adding the vector to the origin turns it into a position, which is what Near compares.
    EXPECT_TRUE(Near(e->end_pos() - e->start_pos() + SPAposition(0, 0, 0), SPAposition(0.0001, 0, 0), 1e-12));
    // A segment the kernel refuses fails the whole polyline.
    double bad[12] = {0, 0, 0, 1, 0, 0, NAN, 0, 0, 1, 1, 0};
    // The first segment is valid and the second starts at a NaN, so a null result shows that no
    // partial polyline is handed back. The error text is emptied first so that what is read
    // afterwards comes from this call.
    cax_SetError("");
    EXPECT_EQ(aci_Wire::MakeLinearFromPoints(cax_PointArray{12, bad}, false), nullptr);
    EXPECT_EQ(Error(), "failed to create polygonal wire");
}

TEST_F(WireBuild, UniteOffsetCoverAndSections) {
    // Uniting into nothing hands back the wire.
    double seg[6] = {0, 0, 0, 1, 0, 0};
    BODY* w = aci_Wire::MakeLinearFromPoints(cax_PointArray{6, seg}, true);
    BODY* acc = nullptr;
    bool flag = false;
    EXPECT_TRUE(aci_Wire::UniteWires(w, acc, flag));
    // The accumulator is now the very body passed in, not a copy, so w and acc must not be treated
    // as two bodies.
    EXPECT_EQ(acc, w);
    EXPECT_TRUE(flag);
    double seg2[6] = {0, 3, 0, 1, 3, 0};
    EXPECT_TRUE(aci_Wire::UniteWires(aci_Wire::MakeLinearFromPoints(cax_PointArray{6, seg2}, true), acc, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(WireCount(acc), 2);

    // An offset by 0.1234567 is an offset by 0.123457 ("%f").
    const double square[15] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, 0};
    BODY* sq = nullptr;
    std::vector<SPAposition> pts;
    // The fifth point repeats the first, which closes the square; its side is 2.
    for (int i = 0; i < 5; ++i) pts.emplace_back(square[3 * i], square[3 * i + 1], square[3 * i + 2]);
    ASSERT_TRUE(api_make_wire(nullptr, 5, pts.data(), sq).ok());
    BODY* off = nullptr;
    ASSERT_TRUE(aci_Wire::MakeOffsetCurve(sq, 0.1234567, cax_Vector{0, 0, 1}, true, off));
    ASSERT_NE(off, nullptr);
    double gap = 0.0;
    for (EDGE* e : EdgesOf(off))
        if (e->geometry()->equation().type() == straight_type) {
            const SPAposition m = e->mid_pos();
            // The distance to the nearest of the lines x = 0, x = 2, y = 0 and y = 2 is the
            // offset, whichever side it went to. For an edge below the square with its middle at
            // (1, -0.123457) the four distances are 1, 1, 0.123457 and 2.123457. Edges that are
            // not straight are skipped, as their middles do not measure this.
            gap = std::min({std::fabs(m.x()), std::fabs(m.x() - 2), std::fabs(m.y()), std::fabs(m.y() - 2)});
            break;
        }
    // The tolerance must stay well below 3e-7, the difference between 0.123457 and 0.1234567, or
    // the rounding would go unnoticed.
    EXPECT_NEAR(gap, 0.123457, 1e-9);

    // A branched section cannot be covered.
    ENTITY_LIST tee;
    EDGE* e1 = nullptr;
    EDGE* e2 = nullptr;
    EDGE* e3 = nullptr;
    api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), e1);
    api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(2, 0, 0), e2);
    // The third edge also starts at (1, 0, 0), so three edges meet there and the wire branches.
    api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(1, 1, 0), e3);
    tee.add(e1);
    tee.add(e2);
    tee.add(e3);
    BODY* branched = nullptr;
    ASSERT_TRUE(api_unite_edges(tee, branched).ok());
    cax_SetError("");
    EXPECT_FALSE(aci_Wire::CoverWires(branched));
    EXPECT_EQ(Error(), "cannot use branched section");
    // A closed square covers into a sheet.
    EXPECT_TRUE(aci_Wire::CoverWires(sq));

    // A self-intersecting section: the given edges go all the same.
    EDGE* given[4] = {nullptr, nullptr, nullptr, nullptr};
    // In this order the first edge, (0,0)-(2,2), and the third, (2,0)-(0,2), cross at (1, 1).
    const double eight[12] = {0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        api_mk_ed_line(SPAposition(eight[3 * i], eight[3 * i + 1], 0), SPAposition(eight[3 * j], eight[3 * j + 1], 0),
                       given[i]);
    }
    // The call empties the slots of given, so the pointers are copied beforehand to ask later
    // whether the edges were deleted.
    std::vector<EDGE*> kept(given, given + 4);
    // A marker address that is not dereferenced: finding it unchanged after the failure shows that
    // the output was not written.
    BODY* out = reinterpret_cast<BODY*>(0x1);
    cax_SetError("");
    EXPECT_FALSE(aci_Wire::MakeFromEdgesAndPoints(nullptr, true, 4, 4, eight, false, true, given, out));
    EXPECT_EQ(Error(), "section self-intersects");
    EXPECT_EQ(out, reinterpret_cast<BODY*>(0x1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(given[i], nullptr);
        EXPECT_TRUE(kept[static_cast<std::size_t>(i)]->is_deleted());
    }
    // The same points as a square pass.
    const double ring[12] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
    // No edges are supplied here, just the four corners. Four edges come out although the first
    // point is not repeated, so the closing edge from (0, 2, 0) back to the origin is added by the
    // call.
    EXPECT_TRUE(aci_Wire::MakeFromEdgesAndPoints(nullptr, true, 0, 4, ring, false, true, nullptr, out));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(EdgesOf(out).size(), 4u);
}

TEST_F(WireBuild, WireBodyOfEdges) {
    EDGE* e1 = nullptr;
    EDGE* e2 = nullptr;
    api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), e1);
    api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(1, 1, 0), e2);
    BODY* box = kernel_fixtures::make_cuboid();
    ENTITY_LIST withFace;
    // The valid edge comes before the face. That it still has no coedge after the refusal shows
    // that it was not built into a wire, and it can be used again in the list below.
    withFace.add(e1);
    withFace.add(box->lump()->shell()->first_face());
    BODY* body = reinterpret_cast<BODY*>(0x1);
    EXPECT_FALSE(aci_Wire::MakeWireBody(withFace, body));
    EXPECT_EQ(body, reinterpret_cast<BODY*>(0x1));
    EXPECT_EQ(e1->coedge(), nullptr);

    ENTITY_LIST edges;
    edges.add(e1);
    edges.add(e2);
    ASSERT_TRUE(aci_Wire::MakeWireBody(edges, body));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(EdgesOf(body).size(), 2u);

    // An edge of a solid is taken as a copy: the solid stays whole.
    ENTITY_LIST boxEdges;
    api_get_edges(box, boxEdges);
    ENTITY_LIST one;
    one.add(boxEdges[0]);
    BODY* copy = nullptr;
    ASSERT_TRUE(aci_Wire::MakeWireBody(one, copy));
    EXPECT_EQ(EdgesOf(copy).size(), 1u);
    EXPECT_NE(EdgesOf(copy)[0], boxEdges[0]);
    // An edge of a cuboid borders two faces and has one coedge for each. Still counting 2 shows
    // that the solid's edge was neither detached nor joined to the new wire.
    EXPECT_EQ(static_cast<EDGE*>(boxEdges[0])->count_coedges(), 2);
}

TEST_F(WireBuild, CoedgeCopiesAndTests) {
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST coedges;
    api_get_coedges(box, coedges);
    COEDGE* c = static_cast<COEDGE*>(coedges[0]);
    BODY* wire = aci_Wire::MakeFromCoedge(c);
    ASSERT_NE(wire, nullptr);
    EDGE* e = EdgesOf(wire)[0];
    EXPECT_NE(e, c->edge());
    // The copy is compared with the edge's own ends, not the coedge's, which are swapped when the
    // coedge runs against its edge.
    EXPECT_TRUE(Near(e->start_pos(), c->edge()->start_pos()));
    EXPECT_TRUE(Near(e->end_pos(), c->edge()->end_pos()));
    EXPECT_TRUE(aci_Wire::IsOpen(e));
    EXPECT_FALSE(aci_Wire::SelfIntersects(wire));

    const SPAposition s = c->edge()->start_pos(), t = c->edge()->end_pos();
    const SPAposition m = s + 0.5 * (t - s);
    // The edges of this cuboid are 2 long and m is the middle of one, so the piece from s to m
    // measures 1. A second point off the edge, (9, 9, 9), gives null instead of a trimmed or
    // extended wire.
    BODY* half = aci_Wire::MakeFromCoedgeBetweenPoints(c, cax_Point{s.x(), s.y(), s.z()}, cax_Point{m.x(), m.y(), m.z()});
    ASSERT_NE(half, nullptr);
    EXPECT_NEAR(EdgesOf(half)[0]->length(), 1.0, 1e-9);
    EXPECT_EQ(aci_Wire::MakeFromCoedgeBetweenPoints(c, cax_Point{s.x(), s.y(), s.z()}, cax_Point{9, 9, 9}), nullptr);

    // No count can be -1, so an output left unwritten would fail the comparisons.
    int faces = -1, ces = -1, vertices = -1;
    EXPECT_TRUE(aci_Wire::CountTopology(box, &faces, &ces, &vertices));
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(vertices, 8);
}

}  // namespace

}  // namespace CAE_TEST_FILE
