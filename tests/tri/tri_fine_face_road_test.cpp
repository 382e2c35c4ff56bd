// Faces meshed off their fine triangulation, remeshed on the surface: the faces the parameter
// plane's road fails on (a cylinder patch whose chords cut across it, a seam face, a cone and a
// sphere through their poles, a spline face, a face of many short edges), each checked for its
// seeds as boundary nodes, its nodes on the surface and inside the face, its triangles turned
// one way along the surface's normal and their angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/touching_loops.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_InterruptedException.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceSurface.h"
#include "tri/impl/tri_FineFaceRoad.h"
#include "tri/impl/tri_FrontFaceRoad.h"
#include "fixtures/stop_after_polls.h"

namespace CAE_TEST_FILE {

namespace {

// Seeds on every edge of the face but its seams and poles, graded (closer towards the coedge's
// end, as a biased density would put them) so that none falls at an equal arc the
// triangulation could have a point at. Each edge gets `fewest` elements or more.
std::vector<std::pair<const gml_CoedgeGI*, std::vector<gsl_Point>>> GradedSeeds(const gml_FaceGI& face, double size,
                                                                                int fewest = 2) {
    std::vector<std::pair<const gml_CoedgeGI*, std::vector<gsl_Point>>> out;
    int count = 0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        const gml_CoedgeGI* c = coedges[i];
        const double length = c->EdgeLength();
        if (!(length > 1e-6) || tri_IsSeam(c, coedges, count)) continue;
        gsl_Point range;
        c->ParameterRange(range);
        const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
        const int n = std::max(fewest, static_cast<int>(std::ceil(length / size)));
        std::vector<gsl_Point> seeds;
        for (int j = 0; j <= n; ++j) {
            const double s = std::pow(static_cast<double>(j) / n, 1.15) * length;
            // The curve's length parameter may run against its parameter.
            double t = c->LengthParam(lo, s);
            if (!(t >= lo - 1e-12 && t <= hi + 1e-12)) t = c->LengthParam(lo, -s);
            EXPECT_TRUE(t >= lo - 1e-9 && t <= hi + 1e-9) << "no parameter at length " << s;
            gsl_Point p;
            c->EvaluatePosition(p, std::clamp(t, lo, hi));
            seeds.push_back(p);
        }
        out.emplace_back(c, std::move(seeds));
    }
    if (coedges) mem_Free(coedges);
    return out;
}

struct Case {
    const char* name;
    std::function<BODY*()> body;
    int type;     // the face's surface type to mesh (the first such face)
    double size;
    double angle;  // the smallest angle the mesh must keep
    double areaShare = 0.02;  // how far the mesh's area may be from the face's, as a share of it
    int fewestSeeds = 2;      // the fewest elements along an edge
};

// Meshes the case's face and checks every promise of the road.
template <class Road>
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const gml_fixtures::PlainFace plain = gml_fixtures::FirstFaceOf(cax_BODY{c.body()}, c.type);
    ASSERT_NE(plain.face, nullptr);
    gml_FaceGI* face = plain.face;
    Road road(face);
    const auto seeds = GradedSeeds(*face, c.size, c.fewestSeeds);
    for (const auto& [coedge, points] : seeds) road.SetSeeds(coedge, points);
    std::string why;
    ASSERT_TRUE(road.Mesh(c.size, why)) << why;
    const auto& nodes = road.Nodes();
    const auto& triangles = road.Triangles();
    ASSERT_FALSE(triangles.empty());

    // Every seed is one boundary node, exactly at it, and no node stands at two seeds.
    std::map<int, int> seedsAt;
    int seedCount = 0;
    for (const auto& [coedge, points] : seeds)
        for (const gsl_Point& s : points) {
            std::size_t best = 0;
            for (std::size_t n = 1; n < nodes.size(); ++n)
                if (nodes[n].GetDistance(s) < nodes[best].GetDistance(s)) best = n;
            EXPECT_LT(nodes[best].GetDistance(s), 1e-12 * (1.0 + c.size)) << "a seed without its node";
            EXPECT_TRUE(road.OnBoundary()[best]);
            seedsAt[static_cast<int>(best)] += 1;
            ++seedCount;
        }
    // A vertex ends two coedges: its seed is listed twice, at one node.
    std::set<std::pair<long, long>> distinct;
    for (const auto& [coedge, points] : seeds)
        for (const gsl_Point& s : points) distinct.emplace(std::lround(s.X() * 1e6) * 1000003 + std::lround(s.Y() * 1e6), std::lround(s.Z() * 1e6));
    EXPECT_EQ(seedsAt.size(), distinct.size()) << seedCount << " seeds listed";
    // The boundary sides are the seeds' sides and no others.
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k) ++uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
    for (const auto& [side, count] : uses) {
        EXPECT_LE(count, 2);
        if (count == 1) {
            EXPECT_TRUE(seedsAt.count(side.first) && seedsAt.count(side.second)) << "a boundary side off the seeds";
        }
    }

    // On the surface and inside the face; turned one way, along the surface's normal.
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        gsl_Point foot;
        face->ProjectOntoSurf(nodes[n], foot);
        EXPECT_LT(foot.GetDistance(nodes[n]), 1e-6 * c.size) << "node " << n << " off the surface";
        if (!road.OnBoundary()[n]) {
            EXPECT_NE(face->PointContainment(&nodes[n]), 1) << "node " << n << " outside the face";
        }
    }
    // The parameters handed out with the nodes (a spline face's, the feet the road kept) are
    // the nodes' own: the surface's point at them is the node.
    const auto& params = road.Params();
    if (c.type == 5) {
        EXPECT_FALSE(params.empty()) << "a spline face's nodes without parameters";
    }
    if (!params.empty()) {
        ASSERT_EQ(params.size(), nodes.size());
        int known = 0, inside = 0;
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            inside += road.OnBoundary()[n] ? 0 : 1;
            if (!std::isfinite(params[n][0])) continue;
            if (!road.OnBoundary()[n]) ++known;
            gsl_Point at;
            face->EvaluatePositionAtUV(at, params[n][0], params[n][1]);
            EXPECT_LT(at.GetDistance(nodes[n]), 1e-6 * c.size) << "node " << n << " away from its parameters";
        }
        EXPECT_EQ(known, inside) << "inside nodes without parameters";
    }
    int against = 0;
    double smallest = 180.0, area = 0.0;
    for (const auto& t : triangles) {
        const gsl_Point &a = nodes[t[0]], &b = nodes[t[1]], &p = nodes[t[2]];
        const gsl_Vector n = gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()).Cross(gsl_Vector(p.X() - a.X(), p.Y() - a.Y(), p.Z() - a.Z()));
        area += 0.5 * n.Length();
        smallest = std::min(smallest, tri_SmallestAngle(a, b, p));
        const gsl_Point mid((a.X() + b.X() + p.X()) / 3, (a.Y() + b.Y() + p.Y()) / 3, (a.Z() + b.Z() + p.Z()) / 3);
        gsl_Vector f;
        if (face->EvaluateNormal(f, mid) && road.NormalSign() * n.Dot(f) <= 0.0) ++against;
    }
    EXPECT_EQ(against, 0);
    EXPECT_GE(smallest, c.angle);
    EXPECT_NEAR(smallest, road.SmallestAngle(), 1e-9);
    EXPECT_NEAR(area, face->GetArea(1e-6), c.areaShare * face->GetArea(1e-6));
}

// A face whose one side is forty short straight edges, each a tenth of the size.
BODY* ShortEdges() {
    std::vector<std::pair<double, double>> corners = {{0, 0}, {4, 0}};
    for (int i = 0; i <= 40; ++i) corners.emplace_back(4.0 - 0.1 * i, 3.0 + (i % 2 ? 0.05 : 0.0));
    return mut_test::BoundaryBody(mut_test::Polygon(corners));
}

// The faces the parameter plane's road fails on, with the smallest angle each road must keep.
struct RoadCase {
    Case face;
    double frontAngle;  // the advancing front's
};
const RoadCase* Cases(std::size_t& count) {
    static const RoadCase cases[] = {
        // A half cylinder of radius 2 at an element size near its radius: chords across it.
        {{"cylinder patch, coarse", [] { return mut_test::SurfaceFace(0); }, 2, 1.6, 20.0}, 15.0},
        {{"cylinder patch", [] { return mut_test::SurfaceFace(0); }, 2, 0.3, 22.0}, 15.0},
        {{"seam face of a cylinder", [] { return mut_test::Frustum(1.0); }, 2, 0.25, 25.0}, 15.0},
        {{"cone through its apex", [] { return mut_test::Frustum(0.0); }, 2, 0.25, 15.0}, 15.0},
        {{"sphere through its pole", [] { return mut_test::SpherePatch(-M_PI / 2, 0.6, M_PI); }, 3, 0.3, 15.0}, 15.0},
        {{"torus patch", [] { return mut_test::SurfaceFace(4); }, 4, 0.3, 25.0}, 15.0},
        {{"spline surface", [] { return mut_test::SurfaceFace(9); }, 5, 0.3, 25.0}, 15.0},
        // The zigzag's seeds a fifth of the size apart next to the inside's size: the triangles
        // that grade between them keep less.
        {{"many short edges", ShortEdges, 1, 0.5, 8.0}, 8.0},
    };
    count = std::size(cases);
    return cases;
}

}  // namespace

TEST(TriFineFaceRoad, MeshesTheFacesTheParameterPlaneFailsOn) {
    std::size_t count = 0;
    const RoadCase* cases = Cases(count);
    for (std::size_t i = 0; i < count; ++i) Check<tri_FineFaceRoad>(cases[i].face);
}

// The same faces from their boundary nodes by the advancing front.
TEST(TriFrontFaceRoad, MeshesTheFacesTheParameterPlaneFailsOn) {
    std::size_t count = 0;
    const RoadCase* cases = Cases(count);
    for (std::size_t i = 0; i < count; ++i) {
        Case c = cases[i].face;
        c.angle = cases[i].frontAngle;
        Check<tri_FrontFaceRoad>(c);
    }
    // An end disc of the cylinder with three seeds round: points beside a chord's middle lie
    // inside the disc on both sides, and tell nothing of the loop's side. The three chords cut
    // off three fifths of the disc.
    Check<tri_FrontFaceRoad>({"disc of three seeds round", [] { return mut_test::Frustum(1.0); }, 1, 2.1, 20.0, 0.62});
    // A plane strip far narrower than its seeds are apart, its ends seeded at their corners only
    // (a sliver an import leaves between two faces): the points beside its boundary lie outside
    // it on both sides, and the loop's side is told by its turn in the plane.
    Check<tri_FrontFaceRoad>({"sliver of a plane",
                              [] { return mut_test::BoundaryBody(mut_test::Polygon({{0, 0}, {10, 0}, {10, 0.05}, {0, 0.05}})); },
                              1, 2.0, 0.0, 0.02, 1});
}

// A plane face whose round hole touches its outline at a vertex, each half of the hole's circle
// stopping a hair short of it (as exports leave a lead's hole in the base it stands in): the
// half that leaves that vertex in the face's loop starts where its curve's range ends, and the
// vertex reads a period away, nearer the other end. The half's boundary points ran back to front
// between its ends, and the front closed over part of the hole (called meshed), or could not
// close: each chain runs along its coedge, and the front covers the face once.
TEST(TriFrontFaceRoad, MeshesAFaceWhoseHoleTouchesItsOutlineAtATolerantVertex) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{touching_loops::touching_hole_sheet(1e-4)});
    ASSERT_NE(model, nullptr);
    gml_FaceGI* face = gml_fixtures::FacesOf(*model).front();
    {
        std::vector<gsl_Point> points;
        std::vector<std::vector<int>> chains;
        std::string why;
        ASSERT_TRUE(tri_FaceBoundaryPoints(face, 0.3, 0.1, tri_SeedMap{}, points, chains, why)) << why;
        int count = 0;
        gml_CoedgeGI** coedges = face->Coedges(count);
        ASSERT_EQ(chains.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            gsl_Point range;
            coedges[i]->ParameterRange(range);
            const double way = range.Y() > range.X() ? 1.0 : -1.0;
            const std::vector<int>& chain = chains[static_cast<std::size_t>(i)];
            // The points between the ends, whose parameters are the curve's own.
            for (std::size_t k = 1; k + 2 < chain.size(); ++k)
                EXPECT_GT(way * (coedges[i]->EvaluateParameter(points[chain[k + 1]]) -
                                 coedges[i]->EvaluateParameter(points[chain[k]])),
                          0.0)
                    << "coedge " << i << " point " << k;
        }
        mem_Free(coedges);
    }
    EXPECT_NEAR(face->GetArea(1e-6), 16.0 - M_PI, 1e-3);
    for (double size : {2.0, 1.0, 0.5})
        for (bool seeded : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (seeded ? ", seeded" : ""));
            tri_FrontFaceRoad road(face);
            if (seeded)
                for (const auto& [coedge, points] : GradedSeeds(*face, size)) road.SetSeeds(coedge, points);
            std::string why;
            ASSERT_TRUE(road.Mesh(size, why)) << why;
            const auto& nodes = road.Nodes();
            std::map<std::pair<int, int>, int> uses;
            double area = 0.0;
            for (const auto& t : road.Triangles()) {
                for (int k = 0; k < 3; ++k) ++uses[std::minmax(t[k], t[(k + 1) % 3])];
                area += 0.5 * gsl_Vector(nodes[t[0]], nodes[t[1]]).Cross(gsl_Vector(nodes[t[0]], nodes[t[2]])).Length();
            }
            for (const auto& [side, n] : uses) {
                EXPECT_LE(n, 2);
                if (n == 1) {
                    EXPECT_TRUE(road.OnBoundary()[side.first] && road.OnBoundary()[side.second])
                        << "an open side inside";
                }
            }
            // Once over the square less the polygon of the hole's nodes round its circle: a
            // triangle over the hole counts twice where it overlaps the others.
            std::vector<std::pair<double, gsl_Point>> round;
            for (const gsl_Point& p : nodes)
                if (std::fabs(std::hypot(p.X() - 1.0, p.Y() - 2.0) - 1.0) < 1e-6)
                    round.emplace_back(std::atan2(p.Y() - 2.0, p.X() - 1.0), p);
            std::sort(round.begin(), round.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            double hole = 0.0;
            for (std::size_t k = 0; k < round.size(); ++k) {
                const gsl_Point &p = round[k].second, &q = round[(k + 1) % round.size()].second;
                hole += 0.5 * (p.X() * q.Y() - q.X() * p.Y());
            }
            EXPECT_GE(round.size(), 4u);
            EXPECT_NEAR(area, 16.0 - hole, 1e-9) << "the hole's polygon " << hole;
        }
}

// The loops of chains that meet at a point of a hole touching the outline (0 to 3 round the
// outline, through the touching point 9; the hole 9, 5, 6 and back, in two halves): each chain
// runs in its own sense, so the loops take them so, joined or not, whichever of the chains
// listed first. A half of the hole taken back walked the hole against the face.
TEST(TriFaceLoops, TakeChainsInTheirOwnSenseWhereSeveralMeet) {
    const std::vector<int> outline1{0, 1, 9}, outline2{9, 2, 3, 0}, hole1{9, 5, 6}, hole2{6, 7, 9};
    const std::vector<std::vector<std::vector<int>>> orders = {
        {outline1, outline2, hole1, hole2}, {outline1, hole2, hole1, outline2}, {hole2, outline1, hole1, outline2}};
    for (const auto& chains : orders) {
        const auto loops = tri_FaceLoops(chains);
        ASSERT_FALSE(loops.empty());
        std::set<std::pair<int, int>> sides, inChains;
        for (const auto& loop : loops)
            for (std::size_t k = 0; k < loop.size(); ++k) sides.emplace(loop[k], loop[(k + 1) % loop.size()]);
        for (const auto& chain : chains)
            for (std::size_t k = 0; k + 1 < chain.size(); ++k) inChains.emplace(chain[k], chain[k + 1]);
        EXPECT_EQ(sides, inChains);
    }
}

// A loft's side whose one span across its sections overshoots them until its section loops turn
// inside out (its fine triangulation folds with it, and the road then names the surface as the
// cause): its normals reverse between neighbouring parameters. Sound faces, among them a spline
// turned about its axis with a cusp at each end and a sphere through its pole, have none.
TEST(TriFaceSurface, FindsWhereASurfaceTurnsInsideOut) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::InsideOutLoftSide()});
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(tri_TurnsInsideOut(*gml_fixtures::FacesOf(*model).front(), 64));
    for (const std::function<BODY*()>& sound : std::vector<std::function<BODY*()>>{
             mut_test::SplineCusps, mut_test::SplineSpindle, [] { return mut_test::SpherePatch(-M_PI / 2, 0.6, M_PI); },
             [] { return mut_test::SurfaceFace(9); }}) {
        auto other = gml_fixtures::PlainModelOf(cax_BODY{sound()});
        ASSERT_NE(other, nullptr);
        for (gml_FaceGI* f : gml_fixtures::FacesOf(*other)) EXPECT_FALSE(tri_TurnsInsideOut(*f, 64));
    }
}

// The sphere patch of radius 2 (its bend 1/2 everywhere) as a face whose curvature at one of its
// boundary points evaluates to `bend`, as a spline patch's does where its parameterisation
// collapses at a corner (a corner blend of three rounds reads 3e14 there).
class CornerBentFace : public gml_FaceGI {
public:
    CornerBentFace(gml_FaceGI& face, const gsl_Point& corner, double bend)
        : gml_FaceGI(*face.Model(), face.CaxRepresentation()), m_Corner(corner), m_Bend(bend) {}
    using gml_FaceGI::EvalPrincipalCurvature;
    void EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2) const override {
        gml_FaceGI::EvalPrincipalCurvature(point, k1, k2);
        if (point.GetDistance(m_Corner) < 1e-9) k1 = m_Bend;
    }

private:
    gsl_Point m_Corner;
    double m_Bend;
};

// The faceting size held to the sag at the boundary's bend: a bend at one point a thousand times
// and more both what the surface keeps a quarter of the way to its neighbours and one over the
// size is the parameterisation's, and the size and the point's normal go by what it keeps beside
// it (the 3e14 faceted the corner patch at 2e-7, 7e13 triangles, and its normal there pointed
// across the face's own beside it); a bend under that (a round far tighter than its
// neighbourhood, 400 against 1/2) is taken as it is, as a sound face's is.
TEST(TriFineFaceRoad, AFacesBendAtACollapsedCornerIsWhatLastsBesideIt) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::SurfaceFace(7)});
    ASSERT_NE(model, nullptr);
    gml_FaceGI* sphere = gml_fixtures::FacesOf(*model).front();
    std::vector<gsl_Point> points;
    std::vector<std::vector<int>> chains;
    std::string why;
    ASSERT_TRUE(tri_FaceBoundaryPoints(sphere, 0.5, 0.1, tri_SeedMap{}, points, chains, why)) << why;
    const int corner = chains.front().front();
    const double size = 0.5, sag = 0.1, sound = tri_InsideSize(sphere, points, size, sag);
    EXPECT_NEAR(sound, tri_SagLimitedSize(0.5, size, sag), 1e-6);
    struct Case {
        const char* name;
        double bend;  // at the corner; 0 keeps the surface's
        bool collapsed;
    };
    const Case cases[] = {{"sound", 0.0, false}, {"collapsed", 3e14, true}, {"a round tighter than beside it", 400.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model's face gets its back pointer again once the wrapper is gone.
        cax_ENTITY entity = sphere->CaxRepresentation();
        void *current = nullptr, *original = nullptr;
        cax_BackPointer_Get(&entity, &current);
        cax_BackPointer_GetOriginal(&entity, &original);
        {
            const CornerBentFace face(*sphere, points[static_cast<std::size_t>(corner)], c.bend > 0.0 ? c.bend : 0.5);
            std::vector<int> collapsed;
            const double along = tri_InsideSizeAlongChains(&face, points, chains, size, sag, 0.0, &collapsed);
            const double plain = tri_InsideSize(&face, points, size, sag);
            EXPECT_EQ(collapsed, c.collapsed ? std::vector<int>{corner} : std::vector<int>{});
            EXPECT_NEAR(along, c.collapsed ? sound : plain, 1e-6 * sound);
            if (c.collapsed) {
                EXPECT_LT(plain, 1e-6);
            }
            // The smallest size still bounds it from below.
            EXPECT_NEAR(tri_InsideSizeAlongChains(&face, points, chains, size, sag, 0.4), std::max(0.4, along), 1e-9);
        }
        cax_BackPointer_Change(&entity, current, original, 0);
    }
}

// The loft's side that turns inside out at the job's element size (10.5, smallest 1.05): its fine
// triangulation strays in under 3 % of its triangles (about 3000 of 104 000 here, 1214 of 71 657
// in the job), too few for a fold, and the job's remeshing of it spent some ten seconds to leave
// 553 stray. The surface is named as the cause from the start.
TEST(TriFineFaceRoad, NamesASurfaceThatTurnsInsideOutHoweverFewOfItsFacetsStray) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::InsideOutLoftSide()});
    ASSERT_NE(model, nullptr);
    gml_FaceGI* face = gml_fixtures::FacesOf(*model).front();
    const double size = 10.5;
    tri_FineFaceRoad road(face, 0.3);
    road.SetSmallestSize(0.1 * size);
    for (const auto& [coedge, points] : GradedSeeds(*face, size)) road.SetSeeds(coedge, points);
    std::string why;
    EXPECT_FALSE(road.Mesh(size, why));
    EXPECT_NE(why.find("its surface turns inside out"), std::string::npos) << why;
}

// A size of nothing is refused with the reason.
TEST(TriFineFaceRoad, RefusesWithTheReason) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::SurfaceFace(0)});
    ASSERT_NE(model, nullptr);
    tri_FineFaceRoad road(gml_fixtures::FacesOf(*model).front());
    std::string why;
    EXPECT_FALSE(road.Mesh(0.0, why));
    EXPECT_NE(why.find("size"), std::string::npos) << why;
    EXPECT_TRUE(road.Triangles().empty());
}

// The front asks the kernel to classify points beside each loop and the surface for feet at every
// step, seconds on a large spline face: an interrupt ends it at its next poll, as the user's
// interrupt (not a face the road failed), however few polls in it comes.
TEST(TriFrontFaceRoad, AnInterruptEndsTheFront) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{touching_loops::touching_hole_sheet(1e-4)});
    ASSERT_NE(model, nullptr);
    gml_FaceGI* face = gml_fixtures::FacesOf(*model).front();
    using StopAfter = wip_fixtures::StopAfterPolls;
    for (int polls : {0, 1, 3}) {
        SCOPED_TRACE(polls);
        StopAfter stop(polls);
        cmdC_WIP::Get().SetSink(&stop);
        tri_FrontFaceRoad road(face);
        std::string why;
        EXPECT_THROW(road.Mesh(0.5, why), uti_InterruptedException);
        cmdC_WIP::Get().SetSink(nullptr);
    }
}

}  // namespace CAE_TEST_FILE
