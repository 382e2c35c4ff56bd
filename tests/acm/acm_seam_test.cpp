// Seam queries and the seam split search: seam crossing, seam loops and external loops on
// cylinders, planes and spheres, edges that wrap a period, edge intersections, the slice
// attributes the search reads, the choice of runs of accepted positions, and the split search
// on faces that get no line.
#include <gtest/gtest.h>

#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Edge.h"
#include "acm/impl/acm_Face.h"
#include "acm_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/attrib.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.141592653589793;

// The suite starts the library once before its first test, so the tests share one session. Each
// test builds its own geometry and works on that alone.
class AcmSeam : public ::testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
};

// Follows the loop chain from the face's first loop, so the result keeps the chain's order and is
// empty for a face without loops.
std::vector<LOOP*> Loops(FACE* f) {
    std::vector<LOOP*> out;
    for (LOOP* l = f->loop(); l; l = l->next()) out.push_back(l);
    return out;
}

// Makes a free-standing straight edge that belongs to no body. A failed call is only recorded by
// EXPECT_TRUE, so the test goes on with whatever pointer it got.
EDGE* Line(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return e;
}

}  // namespace

TEST_F(AcmSeam, FullCylinderFace) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    const std::vector<LOOP*> loops = Loops(side);
    // The side face has no seam edge joining its ends: its boundary is two separate circles, one
    // loop each. The loop checks below depend on this.
    ASSERT_EQ(loops.size(), 2u);

    // The cone parameters: u along the generator, v round the axis (periodic).
    bool seam = true;
    // The return value tells whether the query worked and the flag carries the answer. The flag
    // starts as true, so the expected false must really be written. Direction 1 stands for u and
    // direction 0 for v.
    EXPECT_TRUE(acm_Face::SeamInFace(side, 1, &seam));
    EXPECT_FALSE(seam) << "not periodic in u";
    EXPECT_TRUE(acm_Face::SeamInFace(side, 0, &seam));
    EXPECT_TRUE(seam);
    int out = -1;
    cax_FACE handle{side};
    // The C entry point reports success as 0 and the answer as an int, so the expected values are
    // 0 and then 1. The start value -1 shows that the output was written.
    EXPECT_EQ(cax_Face_SeamInFace_CONST(&handle, 0, &out), 0);
    EXPECT_EQ(out, 1);

    LOOP* a = nullptr;
    LOOP* b = nullptr;
    aci_InQueryBracket([&](outcome&) { acm_Face::FindSeamLoops(side, &a, &b); });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Which circle comes back first is not fixed, so either pairing passes.
    EXPECT_TRUE((a == loops[0] && b == loops[1]) || (a == loops[1] && b == loops[0]));
    // Neither circle encloses the other on the side face, so both have to count as external.
    for (LOOP* l : loops) {
        bool on = false;
        EXPECT_TRUE(acm_Face::CoedgeOnExternalLoop(l->start(), &on));
        EXPECT_TRUE(on);
    }

    // The circles wrap the period; a half circle or a generator line does not; the direction
    // that is not periodic never wraps.
    ENTITY_LIST circle;
    circle.add(loops[0]->start()->edge());
    bool wraps = false;
    EXPECT_TRUE(acm_Face::EdgesWrapPeriod(circle, side, 0, &wraps));
    EXPECT_TRUE(wraps);
    EXPECT_TRUE(acm_Face::EdgesWrapPeriod(circle, side, 1, &wraps));
    EXPECT_FALSE(wraps);
    EDGE* half = nullptr;
    // With ratio 1.0 the ellipse is a circle of radius 2, and the range 0 to pi covers half of the
    // 2 pi period.
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.0, kPi, half).ok());
    ENTITY_LIST halfList;
    halfList.add(half);
    EXPECT_TRUE(acm_Face::EdgesWrapPeriod(halfList, side, 0, &wraps));
    EXPECT_FALSE(wraps);
    EDGE* generator = Line(SPAposition(2, 0, 0), SPAposition(2, 0, 5));
    ENTITY_LIST lineList;
    lineList.add(generator);
    EXPECT_TRUE(acm_Face::EdgesWrapPeriod(lineList, side, 0, &wraps));
    EXPECT_FALSE(wraps);
    // A zero-length edge beside the circle adds nothing and breaks nothing.
    EDGE* point = nullptr;
    // The edge has one vertex at both ends and no curve, so the period test cannot rely on every
    // edge in the list having geometry. New entities are created inside a modify bracket.
    aci_InModifyBracket([&](outcome&) {
        VERTEX* v = new VERTEX(new APOINT(SPAposition(2, 0, 0)));
        point = new EDGE(v, v, nullptr);
    });
    circle.add(point);
    EXPECT_TRUE(acm_Face::EdgesWrapPeriod(circle, side, 0, &wraps));
    EXPECT_TRUE(wraps);

    // The planar caps: the kernel's external loop.
    FACE* cap = kernel_fixtures::first_face_of_type(cyl, PLANE_TYPE);
    bool on = false;
    EXPECT_TRUE(acm_Face::CoedgeOnExternalLoop(cap->loop()->start(), &on));
    EXPECT_TRUE(on);
    // The half circle, the generator and the point edge are not part of the cylinder, so each
    // needs its own delete. The circle's edge is the cylinder's and is not listed.
    for (ENTITY* e : {static_cast<ENTITY*>(cyl), static_cast<ENTITY*>(half), static_cast<ENTITY*>(generator),
                      static_cast<ENTITY*>(point)})
        api_del_entity(e);
}

TEST_F(AcmSeam, HoleOfAPlateIsNotExternal) {
    BODY* plate = kernel_fixtures::make_plate_with_hole();
    ASSERT_NE(plate, nullptr);
    ENTITY_LIST faces;
    api_get_faces(plate, faces);
    int holes = 0, outers = 0;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        // Only planar faces with exactly two loops count, which leaves the plate's top and bottom.
        // Each gives one outer loop and one hole, hence two of each in total.
        if (f->geometry()->identity() != PLANE_TYPE || Loops(f).size() != 2) continue;
        for (LOOP* l : Loops(f)) {
            bool on = false;
            EXPECT_TRUE(acm_Face::CoedgeOnExternalLoop(l->start(), &on));
            (on ? outers : holes)++;
        }
    }
    EXPECT_EQ(holes, 2);
    EXPECT_EQ(outers, 2);
    api_del_entity(plate);
}

TEST_F(AcmSeam, FacesWithoutSplitLines) {
    // A full sphere touches both singular borders: no seam loops, count 0.
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(3.0, ball).ok());
    FACE* sf = kernel_fixtures::first_face_of_type(ball, SPHERE_TYPE);
    // The pointers start at a non-null dummy that is never dereferenced, so a null afterwards
    // proves that the call cleared them.
    LOOP* a = reinterpret_cast<LOOP*>(0x1);
    LOOP* b = reinterpret_cast<LOOP*>(0x1);
    aci_InQueryBracket([&](outcome&) { acm_Face::FindSeamLoops(sf, &a, &b); });
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    acm_Face::SplitLine l1 = nullptr, l2 = nullptr;
    int count = -1;
    // Finding no line is not a failure: the search returns true and reports a count of 0.
    EXPECT_TRUE(acm_Face::FindBestSeamSplits(sf, get_face_box(sf), &l1, &l2, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(l1, nullptr);

    // A torus whose major radius exceeds its minor radius gets no slicing face.
    FACE* tf = nullptr;
    // A full torus about the z axis with major radius 5 and minor radius 1. The start point (6, 0,
    // 0) lies on its outer equator, since 5 + 1 = 6.
    ASSERT_TRUE(api_make_trface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 5.0, 1.0, SPAposition(6, 0, 0), -kPi,
                                kPi, 0, 2 * kPi, tf)
                    .ok());
    BODY* ring = nullptr;
    ASSERT_TRUE(api_mk_by_faces(nullptr, 1, &tf, ring).ok());
    EXPECT_EQ(acm_Face::MakeTorusSlicingFace(tf, kPi / 2, 0.52359), nullptr);
    count = -1;
    acm_Face::FindBestSeamSplits(tf, get_face_box(tf), &l1, &l2, &count);
    EXPECT_EQ(count, 0);

    // A spline periodic both ways gets no split line.
    Handle(Geom_BSplineSurface) bs = GeomConvert::SurfaceToBSplineSurface(
        new Geom_ToroidalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 5.0, 1.0));
    // The conversion may or may not return a periodic form, so each direction is made periodic
    // only where it is not already.
    if (!bs->IsUPeriodic()) bs->SetUPeriodic();
    if (!bs->IsVPeriodic()) bs->SetVPeriodic();
    bs3_surface b3 = bs3_surface_from_occ(bs);
    aci_InModifyBracket([&](outcome&) {
        spline sp(b3);
        // The face and its body stay and only the surface under the face changes, to a spline of
        // the same torus, so the search now meets another surface type.
        tf->set_geometry(make_surface(sp));
    });
    bs3_surface_delete(b3);
    count = -1;
    EXPECT_TRUE(acm_Face::FindBestSeamSplits(tf, get_face_box(tf), &l1, &l2, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(l1, nullptr);
    api_del_entity(ball);
    api_del_entity(ring);
}

// There are twelve positions, 30 degrees apart, with position i at i * pi / 6 + pi / 2. In the
// first case central 5 gives 240 degrees and outer 3 gives 180 degrees.
TEST_F(AcmSeam, RunsOfAcceptedPositions) {
    struct Case {
        std::vector<int> accepted;
        bool twoLoops;
        std::vector<std::pair<int, int>> runs;
        int central, outer;
    };
    // Runs do not join across the end of the array: 0 and 11 are neighbours on the circle yet stay
    // two runs. Run length alone does not decide the central position either: with 1, 2 and 8
    // accepted it is 8, from the shorter run.
    const Case cases[] = {
        {{3, 4, 5, 6, 7}, true, {{3, 3}, {4, 7}}, 5, 3},
        {{0, 11}, true, {{0, 0}, {11, 11}}, 0, 11},   // outer equals central: the farthest accepted
        {{0, 11}, false, {{0, 0}, {11, 11}}, 0, 0},
        {{5}, true, {{5, 5}}, 5, 5},                  // one position: it is also the farthest
        {{1, 2, 8}, true, {{1, 2}, {8, 8}}, 8, 1},
        {{}, true, {}, -1, -1},
    };
    for (const Case& c : cases) {
        bool accepted[12] = {};
        for (int i : c.accepted) accepted[i] = true;
        const acm_Face::SeamRuns r = acm_Face::ChooseSeamRuns(accepted, c.twoLoops);
        ASSERT_EQ(r.count, static_cast<int>(c.runs.size()));
        for (int k = 0; k < r.count; ++k) {
            EXPECT_EQ(r.runs[k][0], c.runs[k].first);
            EXPECT_EQ(r.runs[k][1], c.runs[k].second);
        }
        // With nothing accepted only the zero count is checked. The -1 values in that case are
        // never compared.
        if (c.runs.empty()) continue;
        EXPECT_EQ(r.central, c.central);
        EXPECT_DOUBLE_EQ(r.e, c.central * kPi / 6 + kPi / 2);
        if (c.twoLoops) {
            EXPECT_EQ(r.outer, c.outer);
            EXPECT_DOUBLE_EQ(r.f, c.outer * kPi / 6 + kPi / 2);
        }
    }
}

TEST_F(AcmSeam, EdgeIntersections) {
    // A failed ASSERT inside the lambda leaves only the lambda, so the remaining edge pairs are
    // then skipped.
    aci_InQueryBracket([&](outcome&) {
        bool clean = false;
        int count = -1;
        std::vector<SPAposition> pts;
        // Edges meeting at their ends: the one shared point.
        EDGE* a = Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0));
        EDGE* b = Line(SPAposition(1, 0, 0), SPAposition(1, 1, 0));
        EXPECT_TRUE(acm_Edge::IntersectEdges(a, b, &clean, &count, pts));
        ASSERT_EQ(count, 1);
        EXPECT_NEAR((pts[0] - SPAposition(1, 0, 0)).len(), 0.0, 1e-12);
        EXPECT_TRUE(clean);
        // Crossing lines.
        EDGE* c = Line(SPAposition(0.5, -1, 0), SPAposition(0.5, 1, 0));
        EXPECT_TRUE(acm_Edge::IntersectEdges(a, c, &clean, &count, pts));
        ASSERT_EQ(count, 1);
        EXPECT_NEAR((pts[0] - SPAposition(0.5, 0, 0)).len(), 0.0, 1e-9);
        EXPECT_TRUE(clean);
        // Overlapping lines: the overlap's ends, not clean.
        EDGE* d = Line(SPAposition(0.25, 0, 0), SPAposition(2, 0, 0));
        // Edge a runs from x = 0 to 1 and d from 0.25 to 2, so they share the stretch from 0.25 to
        // 1. Only the clean flag is checked here, not the return value or the points.
        acm_Edge::IntersectEdges(a, d, &clean, &count, pts);
        EXPECT_FALSE(clean);
        // Disjoint lines: nothing.
        EDGE* e = Line(SPAposition(0, 5, 0), SPAposition(1, 5, 0));
        // Here a false return goes with a count of 0, which also shows that the count from the
        // earlier pairs does not linger.
        EXPECT_FALSE(acm_Edge::IntersectEdges(a, e, &clean, &count, pts));
        EXPECT_EQ(count, 0);
    });
}

TEST_F(AcmSeam, SliceCoedgesRecordTheirFaceAndBoundary) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    // A plane sheet through the axis, larger than the cylinder.
    FACE* disk = nullptr;
    // The disk of radius 10 lies in the plane y = 0, centred at half height, so it reaches well
    // past the 4 by 5 section of the cylinder.
    ASSERT_TRUE(api_make_planar_disk(SPAposition(0, 0, 2.5), SPAunit_vector(0, 1, 0), 10.0, disk).ok());
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_mk_by_faces(nullptr, 1, &disk, sheet).ok());
    BODY* graph = nullptr;
    ASSERT_TRUE(api_slice(sheet, cyl, graph).ok());
    ASSERT_NE(graph, nullptr);
    ENTITY_LIST coedges;
    api_get_coedges(graph, coedges);
    ASSERT_GT(coedges.iteration_count(), 0);
    int onSide = 0;
    for (ENTITY* e : coedges) {
        ATTRIB* a = find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE);
        ASSERT_NE(a, nullptr) << "every slice coedge records where it came from";
        // A coedge can carry several of these attributes, one after another, so the whole chain is
        // walked and records for other faces are passed over.
        for (; a; a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE)) {
            const auto* ic = static_cast<const ATTRIB_INTCOED*>(a);
            if (ic->face() != side) continue;
            ++onSide;
            ASSERT_NE(ic->meets(), nullptr);
            EXPECT_TRUE(is_COEDGE(ic->meets()));
            // The recorded boundary must be a coedge of the side face itself. That lets a slice
            // end be matched to one of the face's loops.
            EXPECT_EQ(static_cast<COEDGE*>(ic->meets())->loop()->face(), side);
        }
    }
    EXPECT_EQ(onSide, 4) << "two generator lines, two ends each";

    LOOP* a = nullptr;
    LOOP* b = nullptr;
    aci_InQueryBracket([&](outcome&) { acm_Face::FindSeamLoops(side, &a, &b); });
    // The two generators end on both circles, so the slice passes only when both loops are given.
    // With the second loop null, the ends on that circle count as stray.
    EXPECT_TRUE(acm_Face::IsSliceAcceptable(graph, side, a, b));
    EXPECT_FALSE(acm_Face::IsSliceAcceptable(graph, side, a, nullptr)) << "ends on another loop are stray";
    api_del_entity(graph);
    api_del_entity(sheet);
    api_del_entity(cyl);
}

TEST_F(AcmSeam, CylinderSplitSearch) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    acm_Face::SplitLine l1 = nullptr, l2 = nullptr;
    int count = -1;
    EXPECT_TRUE(acm_Face::FindBestSeamSplits(side, get_face_box(side), &l1, &l2, &count));
    EXPECT_EQ(count, 2);
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l2, nullptr);
    ASSERT_NE(l1[0], nullptr);
    ASSERT_NE(l2[0], nullptr);
    // Only x and y are compared, so the check holds even if the two lines start on opposite
    // circles. On radius 2 a distance of 0.5 is an angle of about 14 degrees.
    EXPECT_GT(std::hypot(l1[0]->x - l2[0]->x, l1[0]->y - l2[0]->y), 0.5) << "two lines at different angles";
    for (acm_Face::SplitLine l : {l1, l2}) {
        if (!l) continue;
        ASSERT_NE(l[0], nullptr);
        ASSERT_NE(l[1], nullptr);
        // Each line is a generator from one circle to the other.
        EXPECT_NEAR(std::hypot(l[0]->x, l[0]->y), 2.0, 1e-6);
        EXPECT_NEAR(std::hypot(l[1]->x, l[1]->y), 2.0, 1e-6);
        // The absolute value allows a line to run either way. The full height of 5 shows that it
        // reaches from one circle to the other.
        EXPECT_NEAR(std::fabs(l[1]->z - l[0]->z), 5.0, 1e-6);
        // The caller owns each line the search returns and releases it with FreeSplitLine.
        acm_Face::FreeSplitLine(l);
    }
    // The search leaves the body where it was.
    EXPECT_TRUE(!cyl->transform() || cyl->transform()->transform().identity());
    api_del_entity(cyl);
}

}  // namespace CAE_TEST_FILE
