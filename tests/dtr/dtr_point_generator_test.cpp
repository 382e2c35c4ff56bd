// The boundary point generator on real faces: pieces per coedge, shared vertex points, seams,
// grading, overlap and range errors, and the triangulability check of curved faces.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr_test_util.h"
#include "fixtures/mut_face_fixture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"

namespace {

using mut_test::PlanarFace;
using mut_test::Polygon;

// Interior points of a segment: those between its two vertex points.
int Pieces(const dtr_SegLink* s) { return s->NoPtsOnEdge() - 1; }

// The segment of the face's coedge from a to b.
dtr_SegLink* SegmentFrom(dtr_PointGenerator& g, const PlanarFace& f, double ax, double ay, double bx, double by) {
    return g.EdgeSegment(f.CoedgeFrom(ax, ay, bx, by));
}

TEST(DtrPointGenerator, PlanarPiecesPerCoedge) {
    // Each straight coedge: its pieces (without grading points), by its length against the mean.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        double ax, ay, bx, by;   // the coedge looked at
        int pieces;              // equal parameter steps
        int grading;             // grading points added
    };
    const std::vector<Case> cases = {
        {"square side", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0, 10, 0, 5, 2},
        // Lengths 40, 1, 10, 10, 10, 10, 1: mean 11.7, so 40 is over three times the mean.
        {"long coedge", {{0, 0}, {40, 0}, {40, 1}, {30, 1}, {20, 1}, {10, 1}, {0, 1}}, 0, 0, 40, 0, 10, 2},
        {"short coedge", {{0, 0}, {40, 0}, {40, 1}, {30, 1}, {20, 1}, {10, 1}, {0, 1}}, 40, 0, 40, 1, 5, 2},
        // Below 0.0001: three pieces and, below 0.1, no grading.
        {"tiny coedge", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.00005}}, 0, 0.00005, 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanarFace face(Polygon(c.corners));
        ASSERT_NE(face.Face(), nullptr);
        dtr_PointGenerator g(face.Face(), 100);
        ASSERT_TRUE(g.Triangable());
        EXPECT_FALSE(g.NeedsSeamSplitting() || g.HasSingularity() || g.TooDistorted());
        EXPECT_EQ(g.NumEdgeSegments(), static_cast<int>(c.corners.size()));
        const dtr_SegLink* s = SegmentFrom(g, face, c.ax, c.ay, c.bx, c.by);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Pieces(s), c.pieces + c.grading);
        // No shift, origin or stretch on a planar face.
        for (int i = 3; i < g.NumOfDPoints(); ++i) {
            const dtr_DelPoint* p = g.GetDPoint(i);
            EXPECT_EQ(p->GetIndex(), i);
            EXPECT_EQ(p->x(true), p->x(false));
            EXPECT_EQ(p->y(true), p->y(false));
        }
    }
}

TEST(DtrPointGenerator, VertexPointsAreSharedAndOrderedFirst) {
    PlanarFace face(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    dtr_PointGenerator g(face.Face(), 100);
    ASSERT_TRUE(g.Triangable());
    // 3 super points, 4 vertices, 4 x 4 interior points and 2 grading points per side.
    EXPECT_EQ(g.NumOfDPoints(), 3 + 4 + 16 + 8);
    int relations = 0;
    const dtr_PointVxRel* rels = g.GetPtVxRels(relations);
    ASSERT_EQ(relations, 4);
    std::set<int> vertexPoints;
    for (int i = 0; i < relations; ++i) {
        vertexPoints.insert(rels[i].point);
        EXPECT_EQ(g.GetDPoint(rels[i].point)->BdyElementType(), dtr_DPOnVertex);
        EXPECT_EQ(g.GetDPoint(rels[i].point)->BdyElementOwner(), rels[i].vertex);
    }
    EXPECT_EQ(vertexPoints, (std::set<int>{3, 4, 5, 6}));   // class 1 comes first
    // Each coedge's segment ends at the point where the next coedge's segment starts.
    const gml_CoedgeGI* c = face.Face()->LoopFirstCoedge(1);
    for (int k = 0; k < 4; ++k, c = c->Next()) {
        const dtr_SegLink* s = g.EdgeSegment(c);
        const dtr_SegLink* next = g.EdgeSegment(c->Next());
        ASSERT_TRUE(s && next);
        EXPECT_EQ(s->DelPt(s->NoPtsOnEdge() - 1), next->DelPt(0));
        // Interior points are edge points of the coedge, in the order of its parameter.
        for (int j = 1; j + 1 < s->NoPtsOnEdge(); ++j) {
            const dtr_DelPoint* p = g.GetDPoint(s->DelPt(j));
            EXPECT_EQ(p->BdyElementType(), dtr_DPOnEdge);
            EXPECT_EQ(p->BdyElementOwner(), c);
            if (j > 1) {
                EXPECT_GT(p->GetCoedgeParam(), g.GetDPoint(s->DelPt(j - 1))->GetCoedgeParam());
            }
        }
    }
    g.GeneratePoints();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.GetDPoint(i)->BdyElementType(), dtr_DPSuperVertex);
    // The super triangle encloses every boundary point.
    auto side = [&](int a, int b, const dtr_DelPoint* p) {
        const dtr_DelPoint* A = g.GetDPoint(a);
        const dtr_DelPoint* B = g.GetDPoint(b);
        return (B->x(true) - A->x(true)) * (p->y(true) - A->y(true)) - (B->y(true) - A->y(true)) * (p->x(true) - A->x(true));
    };
    for (int i = 3; i < g.NumOfDPoints(); ++i) {
        const dtr_DelPoint* p = g.GetDPoint(i);
        EXPECT_GT(side(0, 1, p), 0.0);
        EXPECT_GT(side(1, 2, p), 0.0);
        EXPECT_GT(side(2, 0, p), 0.0);
    }
}

TEST(DtrPointGenerator, ClosedCircleSegment) {
    PlanarFace face({mut_test::Arc(2, 0, 2, 0, 0, 0)});
    ASSERT_NE(face.Face(), nullptr);
    dtr_PointGenerator g(face.Face(), 100);
    ASSERT_TRUE(g.Triangable());
    ASSERT_EQ(g.NumEdgeSegments(), 1);
    const dtr_SegLink* s = g.EdgeSegment(0);
    // 10 pieces and two grading points; the segment starts and ends with the vertex's point.
    EXPECT_EQ(Pieces(s), 12);
    EXPECT_EQ(s->DelPt(0), s->DelPt(s->NoPtsOnEdge() - 1));
    EXPECT_EQ(g.NumOfDPoints(), 3 + 1 + 9 + 2);
}

TEST(DtrPointGenerator, GradingNextToAMuchShorterCoedge) {
    // The bottom coedge (length 10) is followed by one of length 0.0005: 20000 times shorter.
    PlanarFace face(Polygon({{0, 0}, {10, 0}, {10, 0.0005}, {10, 10}, {0, 10}}));
    ASSERT_NE(face.Face(), nullptr);
    dtr_PointGenerator g(face.Face(), 100);
    ASSERT_TRUE(g.Triangable());
    const dtr_SegLink* s = SegmentFrom(g, face, 0, 0, 10, 0);
    ASSERT_NE(s, nullptr);
    // The vertex points carry the parameter of the coedge that made them: measure from the range.
    gsl_Point range;
    face.CoedgeFrom(0, 0, 10, 0)->ParameterRange(range);
    const double t0 = range.X();
    const double tGrade = g.GetDPoint(s->DelPt(1))->GetCoedgeParam();
    const double tFirst = g.GetDPoint(s->DelPt(2))->GetCoedgeParam();
    EXPECT_NEAR((tGrade - t0) / (tFirst - t0), 0.001, 1e-9);
    // The end side (previous coedge of length 10) gets the usual tenth.
    const int n = s->NoPtsOnEdge();
    const double t1 = range.Y();
    const double tEndGrade = g.GetDPoint(s->DelPt(n - 2))->GetCoedgeParam();
    const double tLast = g.GetDPoint(s->DelPt(n - 3))->GetCoedgeParam();
    EXPECT_NEAR((t1 - tEndGrade) / (t1 - tLast), 0.1, 1e-9);
    // The ratio is the shortest coedge against the face's box.
    EXPECT_NEAR(g.ShortestEdgeRatio(), 0.0005 / std::sqrt(200.0), 1e-6);
}

TEST(DtrPointGenerator, AddedPointsAndErrors) {
    PlanarFace face(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    dtr_PointGenerator g(face.Face(), 100);
    g.GeneratePoints();
    const int count = g.NumOfDPoints();
    EXPECT_EQ(MesReason([&] { g.GetDPoint(count); }), "dtr_PointGenerator: Index out of range");
    EXPECT_EQ(MesReason([&] { g.GetDPoint(-1); }), "dtr_PointGenerator: Index out of range");

    dtr_SegLink* s = SegmentFrom(g, face, 0, 0, 10, 0);
    ASSERT_NE(s, nullptr);
    const dtr_DelPoint* existing = g.GetDPoint(s->DelPt(3));
    const gml_CoedgeGI* bottom = face.CoedgeFrom(0, 0, 10, 0);
    const int before = s->NoPtsOnEdge();
    EXPECT_EQ(MesReason([&] {
                  g.AddPointOnSegment(existing->x(false), existing->y(false), existing->GetCoedgeParam(),
                                      existing->GetPosition3D(), dtr_DPOnEdge, bottom, s, false);
              }),
              "dtr_PointGenerator*** Points are overlapping in parameter space");
    EXPECT_EQ(g.NumOfDPoints(), count);   // nothing taken over
    EXPECT_EQ(s->NoPtsOnEdge(), before);

    // A point between slots 3 and 4 goes after slot 3 and gets the next index.
    const double t = 0.5 * (existing->GetCoedgeParam() + g.GetDPoint(s->DelPt(4))->GetCoedgeParam());
    gsl_Point at;
    bottom->EvaluatePosition(at, t);
    gsl_Point uv;
    face.Face()->EvaluateParameters(uv, at);
    s->AppendFaceSideTri(7);
    dtr_DelPoint* added = g.AddPointOnSegment(uv.X(), uv.Y(), t, at, dtr_DPOnEdge, bottom, s, true);
    EXPECT_EQ(added->GetIndex(), count);
    EXPECT_EQ(s->DelPt(4), count);
    EXPECT_EQ(s->NoPtsOnEdge(), before + 1);
    EXPECT_FALSE(s->HasFaceSideTris());   // a change of points empties the triangle lists
    EXPECT_EQ(g.GetDPoint(count), added);
}

TEST(DtrPointGenerator, SegLinkSlots) {
    dtr_SegLink s;
    EXPECT_EQ(MesReason([&] { s.DelPt(0); }), "dtr_SegLink*** array bound exceeded");
    for (int i = 0; i < 25; ++i) s.AddDelPt(100 + i);   // grows past its first 10 slots
    EXPECT_EQ(s.NoPtsOnEdge(), 25);
    EXPECT_EQ(s.DelPt(24), 124);
    s.AddDelPtAfterIndex(7, 0);
    EXPECT_EQ(s.DelPt(0), 100);
    EXPECT_EQ(s.DelPt(1), 7);
    EXPECT_EQ(s.DelPt(2), 101);
    EXPECT_EQ(MesReason([&] { s.AddDelPtAfterIndex(8, s.NoPtsOnEdge() - 1); }), "dtr_SegLink*** array bound exceeded");
    s.SetRecoveryDone(true);
    s.ReplaceContents(new int[10]{1, 2, -1, -1, -1, -1, -1, -1, -1, -1}, 2, 10);
    EXPECT_FALSE(s.RecoveryDone());
    EXPECT_EQ(s.NoPtsOnEdge(), 2);
}

TEST(DtrPointGenerator, SeamEdgeIsDiscretisedOnce) {
    PlanarFace face(mut_test::SeamedCylinder());
    ASSERT_NE(face.Face(), nullptr);
    dtr_PointGenerator g(face.Face(), 100);
    // A full cylinder has no free band between the sides of its seam: it must be split first.
    EXPECT_FALSE(g.Triangable());
    EXPECT_TRUE(g.NeedsSeamSplitting());
    EXPECT_EQ(g.NumEdgeSegments(), 3);   // bottom, top, and the seam once
    const dtr_SegLink* seam = nullptr;
    const gml_CoedgeGI* c = face.Face()->LoopFirstCoedge(1);
    std::vector<const gml_CoedgeGI*> seamCoedges;
    for (int k = 0; k < 4; ++k, c = c->Next())
        if (c->Type() == 1) seamCoedges.push_back(c);
    ASSERT_EQ(seamCoedges.size(), 2u);
    seam = g.EdgeSegment(seamCoedges[0]);
    EXPECT_NE(seam, nullptr);
    EXPECT_EQ(g.EdgeSegment(seamCoedges[1]), seam);
    EXPECT_EQ(g.EdgeSegmentIndex(seamCoedges[1]), g.EdgeSegmentIndex(seamCoedges[0]));
}

TEST(DtrPointGenerator, CurvedFaces) {
    struct Case {
        const char* name;
        BODY* body;
        bool triangable, distorted;
    };
    const std::vector<Case> cases = {
        // Half a cylinder: the surface reports a v seam, but the chain walk sees no jump.
        {"half cylinder", mut_test::SurfaceFace(0), true, false},
        {"half cone", mut_test::SurfaceFace(1), true, false},
        {"torus patch", mut_test::SurfaceFace(4), true, false},
        {"sphere band", mut_test::SpherePatch(-1.0, 1.0, M_PI / 2), true, false},
        // Up to 1.5 rad of latitude: within 5 % of the pole.
        {"sphere near pole", mut_test::SpherePatch(-0.5, 1.5, M_PI / 2), false, true},
        {"spline", mut_test::SurfaceFace(9), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanarFace face(c.body);
        ASSERT_NE(face.Face(), nullptr);
        dtr_PointGenerator g(face.Face(), 100);
        EXPECT_EQ(g.Triangable(), c.triangable);
        EXPECT_EQ(g.TooDistorted(), c.distorted);
        if (std::string(c.name) == "half cylinder") {
            // The v seam was dropped: no point is shifted apart from the others (the face stays
            // closed in v, whose cut lies past every point, so all move together).
            for (int i = 3; i < g.NumOfDPoints(); ++i)
                EXPECT_EQ(g.GetDPoint(i)->GetVirtualTranslateV(), g.GetDPoint(3)->GetVirtualTranslateV());
        }
        if (!c.triangable) {
            EXPECT_EQ(MesReason([&] { g.GeneratePoints(); }), "dtr_PointGenerator*** FACE CANNOT BE TRIANGULATED");
            continue;
        }
        g.GeneratePoints();
        // Every boundary point is stretched (positive factors) and the virtual box is centred.
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (int i = 3; i < g.NumOfDPoints(); ++i) {
            const dtr_DelPoint* p = g.GetDPoint(i);
            EXPECT_GT(p->GetStretchU(), 0.0);
            EXPECT_GT(p->GetStretchV(), 0.0);
            minX = std::min(minX, p->x(false) + p->GetVirtualTranslateU() - p->GetOriginTranslateU());
            maxX = std::max(maxX, p->x(false) + p->GetVirtualTranslateU() - p->GetOriginTranslateU());
            minY = std::min(minY, p->y(false) + p->GetVirtualTranslateV() - p->GetOriginTranslateV());
            maxY = std::max(maxY, p->y(false) + p->GetVirtualTranslateV() - p->GetOriginTranslateV());
        }
        EXPECT_NEAR(minX + maxX, 0.0, 1e-7);
        EXPECT_NEAR(minY + maxY, 0.0, 1e-7);
        // Points at one 3-D place share their (u, v) (no double point at a vertex).
        for (int i = 3; i < g.NumOfDPoints(); ++i)
            for (int j = i + 1; j < g.NumOfDPoints(); ++j)
                EXPECT_GT(g.GetDPoint(i)->GetPosition3D().GetDistance(g.GetDPoint(j)->GetPosition3D()), 1e-9);
    }
}

TEST(DtrPointGenerator, FaceWithoutCoedges) {
    // A whole torus has no loops: no coedge lengths, no mean, nothing to discretise.
    PlanarFace face(mut_test::FullTorus());
    ASSERT_NE(face.Face(), nullptr);
    ASSERT_EQ(face.Face()->LoopCount(), 0);
    dtr_PointGenerator g(face.Face(), 100);
    ASSERT_TRUE(g.Triangable());
    g.GeneratePoints();
    EXPECT_EQ(g.NumOfDPoints(), 3);
    EXPECT_EQ(g.NumEdgeSegments(), 0);
    EXPECT_EQ(g.ShortestEdgeRatio(), 1.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(g.GetDPoint(i)->x(true)));
        EXPECT_TRUE(std::isfinite(g.GetDPoint(i)->y(true)));
    }
    EXPECT_NE(g.GetDPoint(0)->x(true), g.GetDPoint(1)->x(true));
}

TEST(DtrPointGenerator, ConeStretchGrowsWithTheRadius) {
    PlanarFace face(mut_test::SurfaceFace(1));
    dtr_PointGenerator g(face.Face(), 100);
    ASSERT_TRUE(g.Triangable());
    EXPECT_FALSE(g.TooDistorted());
    // On a circular cone the v stretch is linear in u: a + (u - umin) s.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    face.Face()->SurfParamRange(u0, u1, v0, v1);
    const dtr_DelPoint* a = nullptr;
    const dtr_DelPoint* b = nullptr;
    for (int i = 3; i < g.NumOfDPoints(); ++i) {
        const dtr_DelPoint* p = g.GetDPoint(i);
        if (!a || p->x(false) < a->x(false)) a = p;
        if (!b || p->x(false) > b->x(false)) b = p;
    }
    ASSERT_LT(a->x(false), b->x(false));
    EXPECT_EQ(a->GetStretchU(), b->GetStretchU());
    EXPECT_NE(a->GetStretchV(), b->GetStretchV());
}

}  // namespace

#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_Split.h"
#include "gml/impl/gml_ToolGeometry.h"

namespace CAE_TEST_FILE {

namespace {

// The model's coedge of the face from a to b (z = 0), or null.
const gml_CoedgeGI* LiveCoedge(const gml_GeometricModel& model, double ax, double ay, double bx, double by) {
    const auto& all = model.GetComps(COEDGE_TYPE);
    for (int i = 0; i < all.length(); ++i) {
        const auto* c = static_cast<const gml_CoedgeGI*>(all[i]);
        gsl_Point a, b;
        c->StartPoint(a);
        c->EndPoint(b);
        if (std::fabs(a.X() - ax) + std::fabs(a.Y() - ay) + std::fabs(b.X() - bx) + std::fabs(b.Y() - by) < 1e-9)
            return c;
    }
    return nullptr;
}

// The x (or y) coordinates of a segment's points, in order.
std::vector<double> Coords(dtr_PointGenerator& g, const dtr_SegLink* s, bool x) {
    std::vector<double> out;
    for (int k = 0; k < s->NoPtsOnEdge(); ++k) {
        const gsl_Point& p = g.GetDPoint(s->DelPt(k))->GetPosition3D();
        out.push_back(x ? p.X() : p.Y());
    }
    return out;
}

void ExpectCoords(const std::vector<double>& got, const std::vector<double>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << "point " << i;
}

// The square [0, 10]^2 cut through the kernel along x = 7, with the points where the cut meets
// the bottom and top coedges placed on their segments first (as the subdivider logs them). The
// model regenerates every coedge object on the split; the segments are bound again by their
// points.
TEST(DtrPointGeneratorSplit, SquareCutInTwo) {
    PlanarFace face(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_NE(face.Face(), nullptr);
    gml_GeometricModel& model = face.Model();
    model.ResetOriginalGCs();
    const gml_FaceGI* square = face.Face();
    dtr_PointGenerator g(square, 100);
    ASSERT_TRUE(g.Triangable());
    g.GeneratePoints();
    dtr_SegLink* bottom = SegmentFrom(g, face, 0, 0, 10, 0);
    dtr_SegLink* top = SegmentFrom(g, face, 10, 10, 0, 10);
    dtr_SegLink* right = SegmentFrom(g, face, 10, 0, 10, 10);
    ASSERT_TRUE(bottom && top && right);
    ExpectCoords(Coords(g, bottom, true), {0, 0.2, 2, 4, 6, 8, 9.8, 10});   // graded ends
    const std::vector<int> rightPoints = [&] {
        std::vector<int> p;
        for (int k = 0; k < right->NoPtsOnEdge(); ++k) p.push_back(right->DelPt(k));
        return p;
    }();
    int cut[2];
    for (int side = 0; side < 2; ++side) {
        const gml_CoedgeGI* c = side == 0 ? face.CoedgeFrom(0, 0, 10, 0) : face.CoedgeFrom(10, 10, 0, 10);
        const gsl_Point at(7, side == 0 ? 0 : 10, 0);
        cut[side] = g.AddPointOnSegment(7, at.Y(), c->EvaluateParameter(at), at, dtr_DPOnEdge, c,
                                        side == 0 ? bottom : top, false)
                        ->GetIndex();
    }
    const int before = g.NumOfDPoints();
    const int segmentsBefore = g.NumEdgeSegments();

    std::unique_ptr<gml_ToolGeometry> tool(
        gml_Construct::ShellSplitBetweenPoints(&model, square, gsl_Point(7, 0, 0), gsl_Point(7, 10, 0)));
    ASSERT_TRUE(tool && tool->OK());
    gml_FaceGI* faces[] = {const_cast<gml_FaceGI*>(square)};
    ASSERT_TRUE(gml_Split::Face({tool.get()}, nullptr, faces, 1, nullptr, false, false));
    ASSERT_EQ(model.GetComps(FACE_TYPE).length(), 2);
    g.UpdateAfterSplit(model.GetFace(1));
    EXPECT_NO_THROW(g.CheckSegmentsAlive());

    // The bottom coedge was cut in two: the piece that inherited its identity keeps the trimmed
    // segment (the same segment): the old points from the cut on (7, 8, 9.8, 10), graded at its
    // end (9.98) and, still below 6 points, filled at the quarters between its second and
    // second-to-last points (8 and 9.98).
    const gml_CoedgeGI* keeper = LiveCoedge(model, 7, 0, 10, 0);
    const gml_CoedgeGI* other = LiveCoedge(model, 0, 0, 7, 0);
    ASSERT_TRUE(keeper && other);
    EXPECT_EQ(g.EdgeSegment(keeper), bottom);
    EXPECT_EQ(bottom->GetCoedge(), keeper);
    EXPECT_EQ(bottom->DelPt(0), cut[0]);
    ExpectCoords(Coords(g, bottom, true), {7, 8, 8.495, 8.99, 9.485, 9.8, 9.98, 10});
    // The other piece: a new segment of the remaining old points (the same points), the point at
    // the cut now the vertex point of the new vertex.
    dtr_SegLink* rest = g.EdgeSegment(other);
    ASSERT_NE(rest, nullptr);
    ASSERT_NE(rest, bottom);
    ExpectCoords(Coords(g, rest, true), {0, 0.2, 2, 4, 6, 7});
    EXPECT_EQ(rest->DelPt(rest->NoPtsOnEdge() - 1), cut[0]);
    EXPECT_LT(rest->DelPt(1), before);
    const dtr_DelPoint* atCut = g.GetDPoint(cut[0]);
    EXPECT_EQ(atCut->BdyElementType(), dtr_DPOnVertex);
    EXPECT_EQ(atCut->BdyElementOwner(), static_cast<const void*>(other->EndVertex()));
    EXPECT_EQ(g.VertexPoint(keeper->StartVertex()), cut[0]);
    EXPECT_EQ(g.GetDPoint(rest->DelPt(1))->BdyElementOwner(), static_cast<const void*>(other));
    EXPECT_EQ(g.GetDPoint(bottom->DelPt(1))->BdyElementOwner(), static_cast<const void*>(keeper));

    // The cut itself is new: discretised from scratch between the points of its end vertices.
    const gml_CoedgeGI* line = LiveCoedge(model, 7, 10, 7, 0);
    ASSERT_NE(line, nullptr);
    dtr_SegLink* split = g.EdgeSegment(line);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(g.EdgeSegment(LiveCoedge(model, 7, 0, 7, 10)), split);   // its partner finds it too
    EXPECT_EQ(split->DelPt(0), cut[1]);
    EXPECT_EQ(split->DelPt(split->NoPtsOnEdge() - 1), cut[0]);
    for (int k = 1; k + 1 < split->NoPtsOnEdge(); ++k) EXPECT_GE(split->DelPt(k), before);
    EXPECT_GE(split->NoPtsOnEdge(), 6);

    // A coedge the split did not touch keeps its segment and points, bound to its new object.
    EXPECT_EQ(right->GetCoedge(), LiveCoedge(model, 10, 0, 10, 10));
    for (int k = 0; k < right->NoPtsOnEdge(); ++k) EXPECT_EQ(right->DelPt(k), rightPoints[static_cast<std::size_t>(k)]);
    EXPECT_EQ(g.NumEdgeSegments(), segmentsBefore + 3);   // the two rests and the cut

    // Every edge point names a live coedge whose segment holds it.
    for (int j = 0; j < g.NumEdgeSegments(); ++j) {
        dtr_SegLink* s = g.EdgeSegment(j);
        for (int k = 1; k + 1 < s->NoPtsOnEdge(); ++k) {
            const dtr_DelPoint* p = g.GetDPoint(s->DelPt(k));
            ASSERT_EQ(p->BdyElementType(), dtr_DPOnEdge);
            EXPECT_EQ(g.EdgeSegment(static_cast<const gml_CoedgeGI*>(p->BdyElementOwner())), s);
        }
    }
}

// Splits that leave a segment without a coedge to stand for. With ancestry, the cut meets a
// coedge between its points (nothing was logged there): the piece that inherited the coedge gets
// the segment, whose trim cannot find the piece's ends. Without ancestry the pieces are not known
// and the segments of the other piece cannot be found at all: the update refuses before anything
// changes. A face of another model is refused too.
TEST(DtrPointGeneratorSplit, SegmentsThatCannotBeFoundAgain) {
    struct Case {
        const char* name;
        bool ancestry;
        bool otherFace;
        const char* error;
    };
    const Case cases[] = {
        {"cut between points", true, false, "dtr_SegLink*** array bound exceeded"},
        {"no ancestry", false, false, "dtr_PointGenerator*** DATA CORRUPTION DETECTED"},
        {"face of another model", true, true, "dtr_PointGenerator*** DATA CORRUPTION DETECTED"},
    };
    PlanarFace stranger(Polygon({{0, 0}, {1, 0}, {1, 1}}));
    ASSERT_NE(stranger.Face(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanarFace face(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
        ASSERT_NE(face.Face(), nullptr);
        gml_GeometricModel& model = face.Model();
        if (c.ancestry) model.ResetOriginalGCs();
        const gml_FaceGI* square = face.Face();
        dtr_PointGenerator g(square, 100);
        ASSERT_TRUE(g.Triangable());
        g.GeneratePoints();
        std::vector<std::vector<int>> contents;
        for (int j = 0; j < g.NumEdgeSegments(); ++j) {
            contents.emplace_back();
            for (int k = 0; k < g.EdgeSegment(j)->NoPtsOnEdge(); ++k) contents.back().push_back(g.EdgeSegment(j)->DelPt(k));
        }
        const int before = g.NumOfDPoints();
        std::unique_ptr<gml_ToolGeometry> tool(
            gml_Construct::ShellSplitBetweenPoints(&model, square, gsl_Point(5, 0, 0), gsl_Point(5, 10, 0)));
        ASSERT_TRUE(tool && tool->OK());
        gml_FaceGI* faces[] = {const_cast<gml_FaceGI*>(square)};
        ASSERT_TRUE(gml_Split::Face({tool.get()}, nullptr, faces, 1, nullptr, false, false));
        EXPECT_EQ(MesReason([&] { g.UpdateAfterSplit(c.otherFace ? stranger.Face() : square); }), c.error);
        if (std::string(c.error) != "dtr_PointGenerator*** DATA CORRUPTION DETECTED") continue;
        EXPECT_EQ(g.NumOfDPoints(), before);
        ASSERT_EQ(g.NumEdgeSegments(), static_cast<int>(contents.size()));
        for (int j = 0; j < g.NumEdgeSegments(); ++j) {
            ASSERT_EQ(g.EdgeSegment(j)->NoPtsOnEdge(), static_cast<int>(contents[static_cast<std::size_t>(j)].size()));
            for (int k = 0; k < g.EdgeSegment(j)->NoPtsOnEdge(); ++k)
                EXPECT_EQ(g.EdgeSegment(j)->DelPt(k), contents[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)]);
        }
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
