// Corners, sides, vertex classes, surface kinds, edge turning and mapping fitness of faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceCorners.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "mut/impl/mut_EdgeTurning.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_MesException.h"
#include "mut/impl/mut_MesherServices.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "cax/impl/cax_Enums.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_fixture.h"

namespace CAE_TEST_FILE {

using namespace mut_test;

namespace {

constexpr double kPi = std::numbers::pi;

// Corners run counter-clockwise, as in the other outlines here, which keeps the material to the
// left of each piece. All four angles are 90 degrees.
std::vector<Piece> Rectangle() { return Polygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}}); }
// The arc meets both radii at right angles, so this face has three 90 degree corners and no
// fourth.
std::vector<Piece> QuarterDisc() {
    return {Piece{0, 0, 3, 0}, Arc(3, 0, 0, 3, 0, 0), Piece{0, 3, 0, 0}};
}
// Five right angles and one reflex vertex of 270 degrees at (2, 2).
std::vector<Piece> LShape() { return Polygon({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}); }
// Six right angles, and two reflex vertices of 270 degrees at (4, 3) and (2, 3).
std::vector<Piece> TShape() { return Polygon({{2, 0}, {4, 0}, {4, 3}, {6, 3}, {6, 5}, {0, 5}, {0, 3}, {2, 3}}); }
// Angles 160 (at the origin), 95, 95, 95, 95.
std::vector<Piece> Pentagon() {
    return Polygon({{0, 0}, {4, 0}, {4.348622970991, 3.984778792367}, {0.409391958942, 4.679371503035},
                    {-0.769405205653, 0.280040592947}});
}
// Equal end points make MakeEdge span a full turn, so the loop has one coedge that starts and ends
// at the same vertex.
std::vector<Piece> Disc() { return {Arc(1, 0, 1, 0, 0, 0)}; }
std::vector<Piece> HalfDisc() { return {Piece{-2, 0, 2, 0}, Arc(2, 0, -2, 0, 0, 0)}; }
// A square whose top side is dented in at its middle: 4 corners of 80 degrees and one of 200.
std::vector<Piece> DentedSquare() {
    // Each half of the top falls by 10 degrees over a width of 2, so h is about 0.353. The two top
    // corners shrink to 80 degrees, the bottom two stay at 90 and the dent opens to 200, which
    // adds up to the 540 of a pentagon.
    const double h = 2 * std::tan(10 * kPi / 180);
    return Polygon({{0, 0}, {4, 0}, {4, 4}, {2, 4 - h}, {0, 4}});
}
// The square [0, 10]^2 with its corner at (10, 10) cut by a concave quarter circle of radius 3.
std::vector<Piece> Fillet() {
    // The arc leaves (10, 7) heading in -x and reaches (7, 10) heading in +y, so both of its ends
    // are right angles and the face has five in all.
    return {Piece{0, 0, 10, 0}, Piece{10, 0, 10, 7}, Arc(10, 7, 7, 10, 10, 10, true), Piece{7, 10, 0, 10}, Piece{0, 10, 0, 0}};
}
// The vertex at (2, 0) lies inside the straight bottom side, so its angle is 180 degrees: five
// vertices, but four corners.
std::vector<Piece> SplitSquare() { return Polygon({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}); }

std::vector<gsl_Point> Points(const gml_VertexGI* const* vs, int n) {
    std::vector<gsl_Point> out;
    for (int i = 0; i < n; ++i) out.push_back(At(vs[i]));
    return out;
}


using mes_reason::Reason;

void ExpectSame(const std::vector<gsl_Point>& a, const std::vector<gsl_Point>& b) {
    // A failed assertion leaves this helper only, not the calling test, but it does keep the loop
    // below from reading past the shorter list.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_LT(a[i].GetDistance(b[i]), 1e-6) << "corner " << i;
}

// The loop's vertices at the given positions, in order.
std::vector<gsl_Point> Positions(const PlanarFace& f, const std::vector<int>& at) {
    // The indices are not checked, so they must come from the same loop. AnglePositions walks the
    // last loop from its first coedge just as LoopVertices does, so its results fit.
    const std::vector<const gml_VertexGI*> loop = f.LoopVertices();
    std::vector<gsl_Point> out;
    for (int i : at) out.push_back(At(loop[i]));
    return out;
}

// Finds the loop positions whose material angle is within half a degree of the given one. The
// angle is taken at the start vertex of each coedge, so position k is the start of the k-th
// coedge. The face must not be null.
std::vector<int> AnglePositions(const PlanarFace& f, double degrees) {
    std::vector<int> out;
    const gml_CoedgeGI* c = f.Face()->LoopFirstCoedge(f.Face()->LoopCount());
    for (int k = 0; k < f.Face()->LoopCoedgeCount(f.Face()->LoopCount()); ++k, c = c->Next()) {
        const double d = mut_GetMaterialAngle(*c->StartVertex(), *c, *f.Face()) * 180 / kPi;
        if (std::fabs(d - degrees) < 0.5) out.push_back(k);
    }
    return out;
}

}  // namespace

// The wanted number is not a plain upper limit: the L returns five corners when asked for four,
// and the T returns three of its six right angles when asked for six. Change an expected count
// only together with the rule in the service.
TEST(MutFaceCorners, CornersForMappedMeshing) {
    struct Case {
        const char* name;
        std::vector<Piece> boundary;
        int wanted;
        double tolerance;
        bool quadOnly;
        int expected;        // corners returned
        double angle;        // the angle of the corners returned (-1: check the count only)
    } cases[] = {
        {"rectangle", Rectangle(), 4, 30, false, 4, 90},
        {"quarter disc", QuarterDisc(), 4, 30, false, 3, 90},
        {"L", LShape(), 4, 30, false, 5, 90},
        {"T wanting 4", TShape(), 4, 30, false, 4, 90},
        {"T wanting 6", TShape(), 6, 30, false, 3, 90},
        {"T wanting 0", TShape(), 0, 30, false, 0, -1},
        {"pentagon, four wanted", Pentagon(), 4, 10, true, 4, 95},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlanarFace f(k.boundary);
        ASSERT_NE(f.Face(), nullptr);
        // No case expects -1, so a count that the call leaves unset fails the comparison below.
        int count = -1;
        const gml_VertexGI** corners = mut_GetFaceMapCorners(f.Face(), count, k.wanted, k.tolerance, k.quadOnly);
        EXPECT_EQ(count, k.expected);
        if (k.angle > 0) {
            // The corners are the loop's vertices of that angle, the first ones in loop order.
            std::vector<int> at = AnglePositions(f, k.angle);
            // Keeps the first positions when more vertices share the angle, as for the T with its
            // six right angles. A list that is too short would be filled up with position 0 and
            // then fail the comparison.
            at.resize(k.expected);
            ExpectSame(Points(corners, count), Positions(f, at));
        } else {
            EXPECT_EQ(corners, nullptr);
        }
        // The caller owns the returned array and frees it with the mesher's allocator; the
        // vertices in it still belong to the model.
        mem_Free(corners);
    }
}

TEST(MutFaceCorners, TiesGoToTheEarlierVertex) {
    PlanarFace f(TShape());
    int count = 0;
    const gml_VertexGI** corners = mut_GetFaceMapCorners(f.Face(), count, 1, 30, false);
    // This has to stop the test on a wrong count, because the next line reads corners[0].
    ASSERT_EQ(count, 1);
    // All six right angles of the T tie for the one corner wanted, and the first in loop order has
    // to win.
    EXPECT_LT(At(corners[0]).GetDistance(Positions(f, {AnglePositions(f, 90).front()})[0]), 1e-6);
    mem_Free(corners);
}

TEST(MutFaceCorners, FourFaceCornersToppedUpBySmallestAngle) {
    struct Case {
        const char* name;
        std::vector<Piece> boundary;
        double tolerance;
        std::vector<int> expected;   // positions in the loop
    } cases[] = {
        // Five corners: the first four in loop order.
        {"L", LShape(), 30, {}},
        // Nothing below 90 degrees: the four of smallest angle.
        {"pentagon", Pentagon(), 90, {}},
        // Two corners below 85 degrees, topped up with the two 90-degree ones.
        {"dented square", DentedSquare(), 95, {}},
    };
    // Taken by non-const reference, because the expected positions are filled in below.
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlanarFace f(k.boundary);
        // Expected positions are worked out from measured angles rather than written down, as the
        // outline alone does not tell which vertex the kernel starts the loop with.
        if (k.expected.empty()) {
            const std::string name = k.name;
            if (name == "dented square") {
                // Every vertex but the dent, whose angle is 200 degrees.
                const int dent = AnglePositions(f, 200).at(0);
                for (int i = 0; i < 5; ++i)
                    if (i != dent) k.expected.push_back(i);
            } else {
                k.expected = AnglePositions(f, name == "L" ? 90 : 95);
                // Drops the fifth right angle of the L; the pentagon has just four angles of 95
                // degrees, so its list is unchanged.
                k.expected.resize(4);
            }
        }
        const gml_VertexGI** corners = nullptr;
        // The limit is 180 minus the tolerance. For the dented square, 180 - 95 = 85 lets in the
        // two 80 degree corners but not the 90 degree ones, which must come in through the topping
        // up.
        ASSERT_TRUE(gml_GetFourFaceCorners(f.Face(), corners, k.tolerance));
        ExpectSame(Points(corners, 4), Positions(f, k.expected));
        mem_Free(corners);
    }
    // Three vertices can't supply four corners, so the call has to fail and leave the pointer
    // null.
    PlanarFace triangle(Polygon({{0, 0}, {1, 0}, {0, 1}}));
    const gml_VertexGI** none = nullptr;
    EXPECT_FALSE(gml_GetFourFaceCorners(triangle.Face(), none, 30));
    EXPECT_EQ(none, nullptr);
}

TEST(MutFaceSides, SidesAndFourSidedness) {
    PlanarFace disc(Disc());
    gml_CoedgeList** sides = nullptr;
    // The single closed coedge has no corner to start from, yet it must still come back as one
    // side.
    ASSERT_EQ(mut_GetFaceSides(disc.Face(), &sides, 30, 10), 1);
    EXPECT_EQ(sides[0]->Size(), 1);
    mut_DeleteSides(sides, 1);

    PlanarFace l(LShape());
    const int n = mut_GetFaceSides(l.Face(), &sides, 30, 10);
    EXPECT_EQ(n, 5);   // the reflex vertex does not start a side
    int coedges = 0;
    for (int i = 0; i < n; ++i) coedges += sides[i]->Size();
    // Six coedges on five sides: the two that meet at the reflex vertex share a side, and no
    // coedge is lost or counted twice.
    EXPECT_EQ(coedges, 6);
    // The count passed here must be the one the sides were returned with.
    mut_DeleteSides(sides, n);

    PlanarFace dented(DentedSquare());
    // The dent measures 200 degrees. A reflex tolerance of 10 puts the limit at 190, so the dent
    // counts as reflex and the face is refused; a tolerance of 30 moves the limit to 210, and the
    // dent becomes a point inside the top side.
    EXPECT_FALSE(mut_FaceFourSided(*dented.Face(), 30, 10));
    EXPECT_TRUE(mut_FaceFourSided(*dented.Face(), 30, 30));
    EXPECT_EQ(mut_GetFaceSides(dented.Face(), &sides, 30, 30), 4);
    mut_DeleteSides(sides, 4);
}

TEST(MutFaceSides, VertexStatusByMaterialAngle) {
    PlanarFace l(LShape());
    const gml_CoedgeGI* convex = l.CoedgeFrom(0, 0, 4, 0);
    // The status is asked for at a coedge's start vertex, so the reflex vertex (2, 2) is reached
    // through the coedge that leaves it.
    const gml_CoedgeGI* reflex = l.CoedgeFrom(2, 2, 2, 4);
    ASSERT_TRUE(convex && reflex);
    // 90 degrees: a corner below 180 - tolerance, a side up to 180 + reflex tolerance.
    EXPECT_EQ(mut_VertexStatus(*convex->StartVertex(), *convex, *l.Face(), 30, 10), MUT_CORNER);
    // With a tolerance of 90 the corner limit is exactly 90 degrees, and an angle equal to the
    // limit is no longer a corner.
    EXPECT_EQ(mut_VertexStatus(*convex->StartVertex(), *convex, *l.Face(), 90, 10), MUT_SIDE);
    EXPECT_EQ(mut_VertexStatus(*reflex->StartVertex(), *reflex, *l.Face(), 30, 10), MUT_REFLEX);
    // 180 + 90 = 270 equals the angle itself, so the upper limit of a side is inclusive.
    EXPECT_EQ(mut_VertexStatus(*reflex->StartVertex(), *reflex, *l.Face(), 30, 90), MUT_SIDE);
    // Material angles are in radians, while the tolerances above are in degrees.
    EXPECT_NEAR(mut_GetMaterialAngle(*reflex->StartVertex(), *reflex, *l.Face()), 1.5 * kPi, 1e-6);
}

TEST(MutGeoServices, PlaneAngleOfThreePoints) {
    const gsl_Point p1(1, 0, 0), p2(0, 0, 0), p3(0, 1, 0);
    EXPECT_NEAR(mut_GetAngle(p1, p2, p3, false), kPi / 2, 1e-12);
    // The flag asks for the angle the other way round, 360 - 90 = 270 degrees. For three points in
    // line both ways give 180.
    EXPECT_NEAR(mut_GetAngle(p1, p2, p3, true), 1.5 * kPi, 1e-12);
    EXPECT_NEAR(mut_GetAngle(p1, p2, gsl_Point(-1, 0, 0), true), kPi, 1e-12);
}

TEST(MutGeoServices, ExplicitSurfaceTypes) {
    // Indexed by the kind number of SurfaceFace. The results don't follow that numbering: kind 0
    // gives 1, kind 1 gives 0 and the third torus, kind 6, gives 7. Kinds 7 and 8, the sphere and
    // the plane, are the two that throw.
    const int expected[] = {1, 0, 2, 3, 4, 5, 7, -1, -1, 8};   // -1: throws
    for (int which = 0; which < 10; ++which) {
        SCOPED_TRACE(which);
        PlanarFace f(SurfaceFace(which));
        ASSERT_NE(f.Face(), nullptr);
        if (expected[which] < 0)
            EXPECT_EQ(Reason([&] { mut_GetExplicitSurfType(f.Face()); }),
                      "mut_GeoServices*** these surface types cannot be more explicit");
        else
            EXPECT_EQ(mut_GetExplicitSurfType(f.Face()), expected[which]);
    }
}

TEST(MutGeoServices, BiValentChains) {
    gml_CoedgeList empty;
    // An empty list and a list of one coedge have no joint between coedges to test, so both count
    // as a combined line.
    EXPECT_TRUE(mut_BiValentCombinedLine(&empty));
    PlanarFace rect(Rectangle());
    const gml_CoedgeGI* c = rect.Face()->LoopFirstCoedge(1);
    gml_CoedgeList one(*c);
    EXPECT_TRUE(mut_BiValentCombinedLine(&one));
    gml_CoedgeList chain;
    chain.Append(*c);
    chain.Append(*c->Next());
    EXPECT_TRUE(mut_BiValentCombinedLine(&chain));   // the sheet's vertices join two edges

    PlanarFace block(Block());
    const gml_FaceGI* face = block.Face();
    ASSERT_NE(face, nullptr);
    const gml_CoedgeGI* b = face->LoopFirstCoedge(1);
    // Confirms the setup: three edges meet at the block's vertex, so a chain across it is not
    // bivalent and the check below must give false.
    EXPECT_EQ(b->EndVertex()->CountCircuits(), 3);
    gml_CoedgeList corner;
    corner.Append(*b);
    corner.Append(*b->Next());
    EXPECT_FALSE(mut_BiValentCombinedLine(&corner));
}

TEST(MutEdgeTurning, TurningOfPlanarEdges) {
    PlanarFace rect(Rectangle());
    const gml_CoedgeGI* straight = rect.Face()->LoopFirstCoedge(1);
    // Set to the opposite of the expected answer, so the check on `concave` shows that the call
    // wrote it.
    bool concave = true, reliable = false;
    EXPECT_EQ(mut_GetEdgeSubtendAng(*straight, *rect.Face(), false, concave, reliable), 0.0);
    EXPECT_FALSE(concave);

    PlanarFace disc(Disc());
    const gml_CoedgeGI* circle = disc.Face()->LoopFirstCoedge(1);
    // Subtended angles are in degrees. This short form leaves out the two flags.
    EXPECT_NEAR(mut_GetEdgeSubtendAng(*circle, *disc.Face(), false), 360.0, 1e-6);

    PlanarFace half(HalfDisc());
    const gml_CoedgeGI* arc = half.CoedgeFrom(2, 0, -2, 0);
    ASSERT_NE(arc, nullptr);
    // The arc bulges away from the material, so it is convex although it turns 180 degrees.
    EXPECT_NEAR(mut_GetEdgeSubtendAng(*arc, *half.Face(), false, concave), 180.0, 1e-6);
    EXPECT_FALSE(concave);

    PlanarFace fillet(Fillet());
    const gml_CoedgeGI* cut = fillet.CoedgeFrom(10, 7, 7, 10);
    ASSERT_NE(cut, nullptr);
    // The clockwise cut curves into the face: the same measure of turning, but reported as
    // concave.
    EXPECT_NEAR(mut_GetEdgeSubtendAng(*cut, *fillet.Face(), false, concave), 90.0, 1e-6);
    EXPECT_TRUE(concave);
    // The cut turns 90 degrees, which is over a limit of 60 and under one of 120.
    EXPECT_FALSE(mut_FaceGeometryAcceptable(*fillet.Face(), 60, false));
    EXPECT_TRUE(mut_FaceGeometryAcceptable(*fillet.Face(), 120, false));
    const gml_CoedgeGI* failing = nullptr;
    EXPECT_FALSE(mut_FaceGeometryAcceptable(*fillet.Face(), &failing, 60, false));
    EXPECT_EQ(failing, cut);
    // `failing` still points to the cut from the call before, so the null below shows that success
    // clears it.
    EXPECT_TRUE(mut_FaceGeometryAcceptable(*fillet.Face(), &failing, 120, false));
    EXPECT_EQ(failing, nullptr);
}

TEST(MutMappability, FitnessForMapping) {
    PlanarFace rect(Rectangle());
    // The reference case: four straight sides and four right angles pass both fitness checks, and
    // the face has four sides.
    EXPECT_TRUE(mut_GeomAppropAsMappable(rect.Face(), false));
    EXPECT_TRUE(mut_FaceAppropAsMappable(rect.Face(), false));
    gml_CoedgeList** sides = nullptr;
    EXPECT_EQ(mut_GetFaceSides(rect.Face(), &sides, 30, 10), 4);
    mut_DeleteSides(sides, 4);

    PlanarFace thin(Polygon({{0, 0}, {1, 0}, {0, std::sqrt(11.25)}}));   // sides 1 : 3.35 : 3.5
    EXPECT_FALSE(mut_GeomAppropAsMappable(thin.Face(), false));
    // The sides are all 2 long, since the square root of 1 + 3 is 2. A triangle is therefore not
    // refused as such; the thin one above differs in its side lengths.
    PlanarFace even(Polygon({{0, 0}, {2, 0}, {1, std::sqrt(3.0)}}));
    EXPECT_TRUE(mut_GeomAppropAsMappable(even.Face(), false));

    // Bottom and top bulge outwards by 50 degrees each.
    const double r = 2 / std::sin(25 * kPi / 180), h = r * std::cos(25 * kPi / 180);
    // Half the chord is 2 and half the arc is 25 degrees, so r is about 4.73 and h about 4.29.
    // With the centres at y = 4.29 and y = -0.29, the counter-clockwise arcs pass below the bottom
    // and above the top.
    PlanarFace bulging({Arc(0, 0, 4, 0, 2, h), Piece{4, 0, 4, 4}, Arc(4, 4, 0, 4, 2, 4 - h), Piece{0, 4, 0, 0}});
    ASSERT_NE(bulging.Face(), nullptr);
    EXPECT_FALSE(mut_GeomAppropAsMappable(bulging.Face(), false));
    // One bulge alone is within the pair's allowance.
    PlanarFace oneBulge({Arc(0, 0, 4, 0, 2, h), Piece{4, 0, 4, 4}, Piece{4, 4, 0, 4}, Piece{0, 4, 0, 0}});
    EXPECT_TRUE(mut_GeomAppropAsMappable(oneBulge.Face(), false));

    PlanarFace plate(PlateWithHole());
    const gml_FaceGI* holed = plate.FaceWithLoops(2);
    ASSERT_NE(holed, nullptr);
    const gml_VertexGI** corners = nullptr;
    // A face with two loops can't be mapped as a quad, so the call returns false and hands out no
    // corners.
    EXPECT_FALSE(mut_QuadMappable(*holed, &corners, false, true, false, 30, 10, 90, false));
    EXPECT_EQ(corners, nullptr);
    EXPECT_FALSE(mut_FaceAppropAsMappable(holed, false));
    EXPECT_TRUE(mut_QuadMappable(*rect.Face(), &corners, true, true, true, 30, 10, 90, false));
    ASSERT_NE(corners, nullptr);
    // A successful call hands over a new array, so it is freed before the pointer is used for the
    // next one.
    mem_Free(corners);

    // The fillet: by vertex class its five right angles are one corner too many; by the face's
    // first four corners it is mappable with limit 120, and not with 60 when the geometry is
    // checked (the cut turns 90 degrees away from the material).
    PlanarFace fillet(Fillet());
    EXPECT_FALSE(mut_QuadMappable(*fillet.Face(), &corners, false, true, false, 30, 10, 120, false));
    EXPECT_TRUE(mut_QuadMappable(*fillet.Face(), &corners, true, false, false, 30, 10, 120, false));
    ASSERT_NE(corners, nullptr);
    mem_Free(corners);
    // Only the limit differs from the accepted call above: 60 instead of 120, against a cut that
    // turns 90.
    EXPECT_FALSE(mut_QuadMappable(*fillet.Face(), &corners, true, false, false, 30, 10, 60, false));
}

TEST(MutQuadCorners, SplitSideStaysOneSide) {
    PlanarFace f(SplitSquare());
    const gml_VertexGI** corners = nullptr;
    ASSERT_TRUE(mut_GetQuadVertices(*f.Face(), &corners));
    const std::vector<gsl_Point> got = Points(corners, 4);
    mem_Free(corners);
    // The joint at (2, 0) must not be picked as a corner, although it is a vertex of the loop.
    for (const gsl_Point& p : got) EXPECT_GT(p.GetDistance(gsl_Point(2, 0, 0)), 1e-6);
    gml_CoedgeList** sides = nullptr;
    ASSERT_TRUE(mut_GetQuadSides(*f.Face(), &sides));
    int two = 0;
    // The comparison adds 1 for each side with two coedges. Only the bottom, split at (2, 0),
    // should count.
    for (int i = 0; i < 4; ++i) two += sides[i]->Size() == 2;
    EXPECT_EQ(two, 1);
    mut_DeleteSides(sides, 4);

    PlanarFace l(LShape());   // six corners: no quad corners, no sides
    // Any non-null value will do here. It is never followed; it shows that the failing call sets
    // the pointer to null itself.
    sides = reinterpret_cast<gml_CoedgeList**>(&l);
    EXPECT_FALSE(mut_GetQuadSides(*l.Face(), &sides));
    EXPECT_EQ(sides, nullptr);
}

TEST(MutQuadCorners, SidesOnOneCurve) {
    // Two half circles about the same centre: two coedges and two vertices, but one curve, so they
    // must be joined into one side.
    PlanarFace disc({Arc(1, 0, -1, 0, 0, 0), Arc(-1, 0, 1, 0, 0, 0)});
    ASSERT_NE(disc.Face(), nullptr);
    int count = 0;
    gml_CoedgeList** sides = mut_GetFaceSidesSameCurve(disc.Face(), count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(sides[0]->Size(), 2);
    mut_DeleteSides(sides, count);

    PlanarFace rect(Rectangle());
    sides = mut_GetFaceSidesSameCurve(rect.Face(), count);
    // Four different lines, so nothing is joined.
    EXPECT_EQ(count, 4);
    mut_DeleteSides(sides, count);
}

TEST(MutQuadCorners, ExceptionTexts) {
    PlanarFace triangle(Polygon({{0, 0}, {1, 0}, {0, 1}}));
    // This service fills an array the caller provides, unlike mut_GetQuadVertices, so there is
    // nothing to free.
    const gml_VertexGI* corners[4] = {};
    EXPECT_EQ(Reason([&] { mut_GetMPSQuadVertices(*triangle.Face(), corners); }),
              "mut_MesherServices: Face with less then 4 vertices was unacceptably found");
    // A pentagon not made by subdivision has no coedge the subdivision left at a corner.
    PlanarFace pentagon(Pentagon());
    EXPECT_EQ(Reason([&] { mut_GetMPSQuadVertices(*pentagon.Face(), corners); }),
              "mut_MesherServices: Face without a subdivision corner was unacceptably found");
    PlanarFace rect(Rectangle());
    // With exactly four vertices no subdivision corner is needed: the rectangle derives from
    // nothing and all four entries are still filled.
    mut_GetMPSQuadVertices(*rect.Face(), corners);
    for (const gml_VertexGI* v : corners) EXPECT_NE(v, nullptr);

    PlanarFace plate(PlateWithHole());
    const gml_FaceGI* holed = plate.FaceWithLoops(2);
    ASSERT_NE(holed, nullptr);
    int count = 0;
    // The one-loop service refuses a face with two loops, and the two-loop service refuses a face
    // with one, both with the same text.
    EXPECT_EQ(Reason([&] { mut_GetFaceSidesSameCurve(holed, count); }), "mut_MesherServices: face is multi-connected");
    EXPECT_EQ(Reason([&] { mut_GetFaceSidesSameCurveTwoLoops(rect.Face()); }),
              "mut_MesherServices: face is multi-connected");
    gml_CoedgeList** loops = mut_GetFaceSidesSameCurveTwoLoops(holed);
    // One list per loop, in loop order, each with all the coedges of its loop.
    EXPECT_EQ(loops[0]->Size(), holed->LoopCoedgeCount(1));
    EXPECT_EQ(loops[1]->Size(), holed->LoopCoedgeCount(2));
    mut_DeleteSides(loops, 2);
}

TEST(MutEdgeTurning, SplinesOnAPlane) {
    // A cubic through points of a half circle below the x axis, closed by the diameter: it turns
    // about 180 degrees, towards the material.
    std::vector<std::pair<double, double>> through;
    // The points are 15 degrees apart; i = 6 gives (0, -2), the lowest one. The two end points are
    // left out, as the piece adds them itself.
    for (int i = 1; i < 12; ++i) through.emplace_back(-2 * std::cos(i * kPi / 12), -2 * std::sin(i * kPi / 12));
    Piece curved{-2, 0, 2, 0};
    curved.through = through;
    PlanarFace bowl({curved, Piece{2, 0, -2, 0}});
    ASSERT_NE(bowl.Face(), nullptr);
    const gml_CoedgeGI* curve = bowl.CoedgeFrom(-2, 0, 2, 0);
    ASSERT_NE(curve, nullptr);
    // Makes sure the edge is a spline; a true arc would not exercise the spline measurement.
    ASSERT_EQ(curve->Type(), 3);
    bool concave = true, reliable = false;
    // The interpolated cubic only comes close to the half circle, hence the wide margin of 5
    // degrees.
    EXPECT_NEAR(mut_GetEdgeSubtendAng(*curve, *bowl.Face(), false, concave, reliable), 180.0, 5.0);
    EXPECT_FALSE(concave);
    EXPECT_TRUE(reliable);
}

TEST(MutEdgeTurning, TooWavyASplineIsReported) {
    // A polyline spline of 300 teeth along the bottom of a rectangle.
    std::vector<std::pair<double, double>> teeth;
    // Odd points lie at y = -0.1 and even ones at 0, spaced 0.05 apart. The last is at x = 29.95,
    // one step before the end of the piece at x = 30.
    for (int i = 1; i < 600; ++i) teeth.emplace_back(i * 0.05, i % 2 ? -0.1 : 0.0);
    Piece bottom{0, 0, 30, 0};
    bottom.through = teeth;
    // Degree 1 keeps the teeth sharp; a cubic through the same points would round them.
    bottom.polyline = true;
    PlanarFace wavy({bottom, Piece{30, 0, 30, 5}, Piece{30, 5, 0, 5}, Piece{0, 5, 0, 0}});
    ASSERT_NE(wavy.Face(), nullptr);
    const gml_CoedgeGI* curve = wavy.CoedgeFrom(0, 0, 30, 0);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->Type(), 3);
    const std::string warning =
        "*** Warning: Curve is too wavy.\n*** Cannot compute subtended angle\n*** Mesh of low quality may be generated\n";
    // The warning must appear at level 2 and stay silent at level 1, while the measured result has
    // to pass the same checks at both.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        typ_DebugFlags::SetDebugFlags(801, level);
        std::ostringstream out;
        auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
        bool concave = false, reliable = true;
        const double angle = mut_GetEdgeSubtendAng(*curve, *wavy.Face(), false, concave, reliable);
        // The old buffer goes back before `out` ends with this pass; otherwise the global debug
        // stream would be left writing to a destroyed buffer.
        pnt_debugPrint.rdbuf(old);
        // The flag is shared by the whole process, so it is reset for later tests.
        typ_DebugFlags::SetDebugFlags(801, 0);
        EXPECT_EQ(out.str().find(warning) != std::string::npos, level >= 2) << out.str();
        // The turns at the teeth add up instead of cancelling out, so the sum passes a full
        // circle.
        EXPECT_GT(angle, 360.0);
        // Straight pieces have no curvature: they count as convex, never concave.
        EXPECT_FALSE(concave);
        EXPECT_TRUE(reliable);
    }
}

TEST(MutQuadCorners, CornersOfSubdivisionQuads) {
    // A quadrilateral as mid-point subdivision leaves it at the corner (0, 0) of a side with a
    // straight joint at (1, 0): its boundary pieces and their vertices derive from the source
    // face; the radial edges (2, 0) - (2, 2) - (0, 2) and the centre (2, 2) are new.
    PlanarFace source(Rectangle());
    PlanarFace quad(Polygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}));
    ASSERT_TRUE(source.Face() && quad.Face());
    // Links a component of the quad to the one it derives from. The casts are needed because the
    // fixture hands out const pointers.
    auto derive = [&](const gml_GeometricComponent* c, const gml_GeometricComponent* from) {
        const_cast<gml_GeometricComponent*>(c)->SetOriginalGC(const_cast<gml_GeometricComponent*>(from), false);
    };
    const gml_VertexGI* s0 = source.VertexAt(0, 0);
    const gml_VertexGI* s1 = source.VertexAt(4, 0);
    const gml_VertexGI* s2 = source.VertexAt(4, 2);
    ASSERT_TRUE(s0 && s1 && s2);
    // All three boundary coedges name the same source coedge. The two radial edges get no link,
    // which is what sets them apart from the boundary.
    derive(quad.CoedgeFrom(0, 0, 1, 0), source.Face()->LoopFirstCoedge(1));
    derive(quad.CoedgeFrom(1, 0, 2, 0), source.Face()->LoopFirstCoedge(1));
    derive(quad.CoedgeFrom(0, 2, 0, 0), source.Face()->LoopFirstCoedge(1));
    derive(quad.VertexAt(0, 0), s0);
    // The joint derives from the source vertex (4, 0), which the last part of this test uses as
    // the mapped corner.
    derive(quad.VertexAt(1, 0), s1);
    derive(quad.VertexAt(2, 0), s2);
    derive(quad.VertexAt(0, 2), s2);

    const gml_VertexGI* got[4] = {};
    mut_GetMPSQuadVertices(*quad.Face(), got);
    // From the side's mid-point, the centre, the next mid-point and the sharpest vertex after.
    ExpectSame(Points(got, 4), {gsl_Point(2, 0, 0), gsl_Point(2, 2, 0), gsl_Point(0, 2, 0), gsl_Point(0, 0, 0)});
    gml_CoedgeList** sides = mut_GetMPSQuadSides(*quad.Face());
    // The sizes are copied first because the lists are gone after the next line.
    const int sizes[4] = {sides[0]->Size(), sides[1]->Size(), sides[2]->Size(), sides[3]->Size()};
    mut_DeleteSides(sides, 4);
    // Five coedges in all: the side from (0, 0) to (2, 0) has two, split at the joint, and the
    // other three have one each.
    EXPECT_EQ(sizes[0] + sizes[1] + sizes[2] + sizes[3], 5);
    EXPECT_EQ(std::max({sizes[0], sizes[1], sizes[2], sizes[3]}), 2);   // the joint's side

    // With a map-region control on the source face, the fourth corner is the vertex derived from
    // one of its corners, here the joint.
    derive(quad.Face(), source.Face());
    // The control lists a single corner, s1. Of the quad's vertices only the joint derives from
    // it.
    ENTITY* mapped[1] = {s1->CaxRepresentation().entity};
    cax_ENTITY_LIST list{mapped, 1};
    int ids[1] = {3};
    cax_IntArray featureIds{1, ids};
    cax_ENTITY face = source.Face()->CaxRepresentation();
    cax_MapRegionPropFirstCreation(&face, &featureIds, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MAPRGN, 0, &list);
    ASSERT_TRUE(gml_GcHasAMapRegionProp(source.Face()));
    mut_GetMPSQuadVertices(*quad.Face(), got);
    // The fourth corner moves from (0, 0) to the joint at (1, 0), although the joint's angle is
    // 180 degrees: the control outranks the sharpest angle.
    EXPECT_LT(At(got[3]).GetDistance(gsl_Point(1, 0, 0)), 1e-6);
}

TEST(MutEdgeTurning, IsoCurvesOfCurvedFaces) {
    // Circles on a torus patch run straight in its parameter space, also those over half its
    // period (joined the short way, not across the seam); circles on a sphere count 0.
    for (int which : {4, 7}) {
        SCOPED_TRACE(which);
        PlanarFace f(SurfaceFace(which));
        ASSERT_NE(f.Face(), nullptr);
        const gml_FaceGI& face = *f.Face();
        int measured = 0;
        // Loops are numbered from 1, and the coedge count ends each walk because Next() goes round
        // the loop.
        for (int loop = 1; loop <= face.LoopCount(); ++loop) {
            const gml_CoedgeGI* c = face.LoopFirstCoedge(loop);
            for (int k = 0; c && k < face.LoopCoedgeCount(loop); ++k, c = c->Next()) {
                bool concave = false, reliable = false;
                const double angle = mut_GetEdgeSubtendAng(*c, face, false, concave, reliable);
                EXPECT_LT(angle, 5.0) << "coedge " << k << " of kind " << c->Type();
                EXPECT_TRUE(reliable);
                ++measured;
            }
        }
        // Without this, a face whose loops yielded no coedges would pass with nothing measured.
        EXPECT_GE(measured, 3);
    }
}

}  // namespace CAE_TEST_FILE
