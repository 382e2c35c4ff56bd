// The shape queries behind the automatic choice of entities to soften, on the shared
// virtual-topology bodies: short edges, small faces, sides and aspect ratio, blend data,
// curvature sense, corner angles, loop seams, scratch edges and loop neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/cow/cow_List.h"
#include "app/omu/omu_Varray.h"
#include "fixtures/vtp_auto_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_ShapeQueries.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using Comps = omu_ObjVarray<gml_GeometricComponent>;
using vtp_fixtures::CoedgeFromTo;
using vtp_fixtures::FaceContaining;
using vtp_fixtures::VertexAt;

constexpr double kPi = 3.14159265358979323846;
// A point on the radius-0.5 fillet between the block's top and front faces, half way round.
const gsl_Point kOnFillet(5, 0.5 - 0.5 * std::sqrt(0.5), 9.5 + 0.5 * std::sqrt(0.5));

struct Sides {
    gml_CoedgeList* chains[4] = {nullptr, nullptr, nullptr, nullptr};
    double ratio = 0;
    int count = 0;
    bool closed = false, longPair = false;
    bool ok = false;
    explicit Sides(const gml_FaceGI* face) { ok = gml_GetAspectRatio(face, ratio, count, chains, closed, longPair); }
    ~Sides() {
        for (gml_CoedgeList* c : chains) delete c;
    }
    double Length(int i) const { return chains[i] ? chains[i]->Length() : -1; }
};

TEST(GmlShapeQueries, FilletFaceIsAFourSidedSliverAndASmallBlend) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    const gml_FaceGI* fillet = FaceContaining(*model, kOnFillet);
    ASSERT_TRUE(fillet);

    const Sides sides(fillet);
    ASSERT_TRUE(sides.ok);
    EXPECT_EQ(sides.count, 4);
    EXPECT_FALSE(sides.closed);
    EXPECT_NEAR(sides.ratio, 10.0 / (0.25 * kPi), 0.05) << "10 over a quarter arc of radius 0.5";
    // The long pair holds the two 10-long tangent edges.
    const int longA = sides.longPair ? 0 : 1;
    EXPECT_NEAR(sides.Length(longA), 10.0, 1e-6);
    EXPECT_NEAR(sides.Length(longA + 2), 10.0, 1e-6);
    EXPECT_NEAR(sides.Length(1 - longA), 0.25 * kPi, 1e-3);

    double radius = 0, angle = 0;
    ASSERT_TRUE(gml_GetBlendData(fillet, kOnFillet, true, radius, angle));
    EXPECT_NEAR(radius, 0.5, 1e-6);
    EXPECT_NEAR(angle, kPi / 2, 1e-3);

    // A planar face is no blend, nor a square one of aspect ratio 1.
    const gml_FaceGI* side = FaceContaining(*model, gsl_Point(10, 5, 5));
    ASSERT_TRUE(side);
    EXPECT_FALSE(gml_GetBlendData(side, gsl_Point(10, 5, 5), true, radius, angle));
    const Sides square(FaceContaining(*model, gsl_Point(5, 10, 5)));
    ASSERT_TRUE(square.ok);
    EXPECT_EQ(square.count, 4);
    EXPECT_NEAR(square.ratio, 1.0, 1e-9);
}

TEST(GmlShapeQueries, CurvatureSenseNeedsTwoCurvedFaces) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    const gml_FaceGI* fillet = FaceContaining(*model, kOnFillet);
    ASSERT_TRUE(fillet);
    // The tangent edge between the fillet and the flat top face: the top face does not bend.
    const gml_CoedgeGI* tangent = CoedgeFromTo(*model, gsl_Point(0, 0.5, 10), gsl_Point(10, 0.5, 10));
    if (!tangent) tangent = CoedgeFromTo(*model, gsl_Point(10, 0.5, 10), gsl_Point(0, 0.5, 10));
    ASSERT_TRUE(tangent);
    bool same = true;
    EXPECT_FALSE(gml_SameCurvatureSense(tangent, tangent->NextOnEdge(), same));
    EXPECT_FALSE(same);
    // The fillet against itself bends the same way on both sides.
    const gml_CoedgeGI* onFillet = tangent->GetFacePtr() == fillet ? tangent : tangent->NextOnEdge();
    ASSERT_TRUE(gml_SameCurvatureSense(onFillet, onFillet, same));
    EXPECT_TRUE(same);
}

TEST(GmlShapeQueries, CornersLoopsAndNeighboursOfTheBlock) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    ASSERT_TRUE(model);
    const gml_VertexGI* corner = VertexAt(*model, gsl_Point(0, 0, 10));
    const gml_CoedgeGI* edge = CoedgeFromTo(*model, gsl_Point(0, 0, 10), gsl_Point(10, 0, 10));
    if (!edge) edge = CoedgeFromTo(*model, gsl_Point(10, 0, 10), gsl_Point(0, 0, 10));
    ASSERT_TRUE(corner && edge);
    double angle = 0;
    ASSERT_TRUE(gml_GetCornerAngle(corner, edge, edge->GetFacePtr(), angle));
    EXPECT_NEAR(angle, kPi / 2, 1e-9);
    EXPECT_FALSE(gml_GetCornerAngle(VertexAt(*model, gsl_Point(10, 10, 0)), edge, edge->GetFacePtr(), angle))
        << "a vertex off the coedge";

    EXPECT_FALSE(gml_IsScratch(edge)) << "a block edge has two faces";

    bool ok = false;
    EXPECT_TRUE(gml_VerifyFaceTopologyOneLoop(edge->GetFacePtr(), 4, false, ok));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(gml_VerifyFaceTopologyOneLoop(edge->GetFacePtr(), 5, false, ok));

    const gml_VertexGI* start = edge->StartVertex();
    EXPECT_EQ(gml_GetOtherEndVertex(edge, start), edge->EndVertex());
    EXPECT_EQ(gml_GetOtherEndVertex(edge, edge->EndVertex()), start);
    EXPECT_EQ(gml_GetNextPrevCoedge(edge, edge->EndVertex()), edge->Next());
    EXPECT_EQ(gml_GetNextPrevCoedge(edge, start), edge->Previous());
}

TEST(GmlShapeQueries, ShortEdgesAndSmallFaces) {
    vtp_fixtures::Start();
    // The plate's bottom and top run as edges of 2, 3 and 5; its sides and imprinted lines are 4.
    auto plate = vtp_fixtures::ImprintedPlate();
    ASSERT_TRUE(plate);
    Comps shortEdges;
    gml_GetShortEdges(*plate, 2.5, shortEdges);
    ASSERT_EQ(shortEdges.length(), 2) << "one coedge per edge of length 2";
    for (int i = 0; i < shortEdges.length(); ++i)
        EXPECT_NEAR(static_cast<gml_CoedgeGI*>(shortEdges.at(i))->EdgeLength(), 2.0, 1e-9);
    Comps none;
    gml_GetShortEdges(*plate, 2.0, none);
    EXPECT_EQ(none.length(), 0) << "below the length only";
    // Limited to the right-hand face [5, 10] x [0, 4]: no edge below 4.5 but its 4-long sides.
    Comps scope, scoped;
    scope.append(FaceContaining(*plate, gsl_Point(7, 2, 0)));
    gml_GetShortEdges(scope, 4.5, scoped);
    EXPECT_EQ(scoped.length(), 2);

    auto square = vtp_fixtures::BlockTopSquare(true);
    ASSERT_TRUE(square);
    cow_List<gml_InstanceGC> small;
    gml_GetSmallFaces(*square, 7, 1.0, small);
    ASSERT_EQ(small.Size(), 1);
    EXPECT_EQ(small[0].Component(), FaceContaining(*square, gsl_Point(5, 5, 10)));
    EXPECT_EQ(small[0].InstanceId(), 7u);
    cow_List<gml_InstanceGC> exact;
    gml_GetSmallFaces(*square, 7, 0.25, exact);
    EXPECT_EQ(exact.Size(), 0) << "the square's area 0.25 is not below 0.25 less the tolerance";
}

TEST(GmlShapeQueries, ThinStripAndTriangleSides) {
    vtp_fixtures::Start();
    // A 10 x 0.4 strip inside a sheet, and a triangle split off the sheet's corner.
    auto model = vtp_fixtures::ModelOf(vtp_auto_bodies::ImprintedSheet(
        {gsl_Point(0, 0, 0), gsl_Point(20, 0, 0), gsl_Point(20, 10, 0), gsl_Point(0, 10, 0)},
        {{gsl_Point(5, 5, 0), gsl_Point(15, 5, 0), gsl_Point(15, 5.4, 0), gsl_Point(5, 5.4, 0)}},
        {{gsl_Point(17, -1, 0), gsl_Point(21, 3, 0)}}));
    ASSERT_TRUE(model);
    const Sides strip(FaceContaining(*model, gsl_Point(10, 5.2, 0)));
    ASSERT_TRUE(strip.ok);
    EXPECT_EQ(strip.count, 4);
    EXPECT_NEAR(strip.ratio, 25.0, 1e-6);
    const Sides triangle(FaceContaining(*model, gsl_Point(19.5, 0.5, 0)));
    ASSERT_TRUE(triangle.ok);
    EXPECT_EQ(triangle.count, 3);
    EXPECT_FALSE(triangle.longPair);
    // Legs 2 and 2, hypotenuse 2 sqrt 2: longest squared over twice the area 2.
    EXPECT_NEAR(triangle.ratio, 8.0 / 4.0, 0.05);
    // The sheet with the strip's hole has two loops on a plane: no sides.
    const Sides holed(FaceContaining(*model, gsl_Point(2, 2, 0)));
    EXPECT_FALSE(holed.ok);
    EXPECT_EQ(holed.count, 0);
    for (gml_CoedgeList* c : holed.chains) EXPECT_EQ(c, nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
