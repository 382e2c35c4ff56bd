// The triangulation's boundary: the split parameter of a missing piece, the boundary queries and
// T chains (walked on a small stack too), and the shared triangulation after kernel splits.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "dtr_triang2d_checks.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Split.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

using namespace dtr_checks;

TEST(DtrTriang2D, MissingPieceSplitParameter) {
    struct Case {
        double tA, tB, o, u, expected;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.0, 1.0, 0.5},    // circles reach nothing: the mid-point
        {0.0, 1.0, 0.7, 0.4, 0.5},    // overlap around the mid-point
        {0.0, 1.0, 0.9, 0.6, 0.6},    // overlap above the mid-point: its low end
        {0.0, 1.0, 0.3, 0.1, 0.3},    // overlap below the mid-point: its high end
        {0.0, 1.0, 0.3, 0.8, 0.3},    // gap over the mid-point: the nearer reach (o)
        {0.0, 1.0, 0.1, 0.6, 0.6},    // gap over the mid-point: the nearer reach (u)
        {0.0, 1.0, 0.6, 0.8, 0.5},    // gap above the mid-point: the mid-point
        {0.0, 1.0, 1.5, -0.5, 0.5},   // reaches beyond the ends are clamped
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(dtr_Triang2D::ChooseSplitParam(c.tA, c.tB, c.o, c.u), c.expected)
            << c.o << " " << c.u;
}

TEST(DtrTriang2D, BoundaryQueries) {
    auto model = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}));
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOfType(*model, 1);
    auto t = Triangulated(face);
    dtr_PointGenerator* g = t->GetPointGenerator();
    // Two vertex points are never a boundary edge; consecutive points of a segment are.
    std::vector<dtr_DelPoint*> vertices;
    for (int i = 3; i < t->NumOfDPoints(); ++i)
        if (t->GetDPoint(i)->BdyElementType() == dtr_DPOnVertex) vertices.push_back(t->GetDPoint(i));
    ASSERT_EQ(vertices.size(), 6u);
    for (dtr_DelPoint* a : vertices)
        for (dtr_DelPoint* b : vertices) EXPECT_FALSE(t->IsDelEdgeOnBndr(a, b));
    dtr_SegLink* s = g->EdgeSegment(0);
    ASSERT_GE(s->NoPtsOnEdge(), 3);
    EXPECT_TRUE(t->IsDelEdgeOnBndr(g->GetDPoint(s->DelPt(0)), g->GetDPoint(s->DelPt(1))));
    EXPECT_TRUE(t->IsDelEdgeOnBndr(g->GetDPoint(s->DelPt(2)), g->GetDPoint(s->DelPt(1))));
    EXPECT_FALSE(t->IsDelEdgeOnBndr(g->GetDPoint(s->DelPt(0)), g->GetDPoint(s->DelPt(2))));

    // Chains: every domain triangle typed T; the collection starts with the start triangle and
    // never passes its capacity.
    const auto& domain = t->GetDomainTriangles(face);
    ASSERT_GT(domain.size(), 4u);
    const std::size_t n = t->GetAllTriangles().size();
    for (dtr_DelTri* tri : domain) tri->SetType(dtr_T_TYPE);
    // Indices are domain-list positions now; marks are indexed by them.
    std::vector<char> marks(n, 0);
    std::vector<dtr_DelTri*> out(3, nullptr);
    int count = 0;
    t->GetNgbrFiniteContacts(domain[1], reinterpret_cast<bool*>(marks.data()), out.data(), 3, count);
    EXPECT_EQ(out[0], domain[1]);
    EXPECT_EQ(count, 3);
    t->SetDTVisited(false);
    EXPECT_TRUE(t->IsAllTType());
    // No eligible neighbour: null.
    t->SetDTVisited(true);
    domain[0]->SetVisited(false);
    EXPECT_EQ(t->GetEndOfTChain(domain[0]), nullptr);
    t->SetDTVisited(false);

    // An edge whose ends lie on no boundary element cannot be tested.
    dtr_DelPoint a(0.2, 0.2, 0.0, gsl_Point(), 1000, dtr_DPInternal, nullptr);
    dtr_DelPoint b(0.4, 0.2, 0.0, gsl_Point(), 1001, dtr_DPInternal, nullptr);
    dtr_DelPoint c(0.3, 0.4, 0.0, gsl_Point(), 1002, dtr_DPInternal, nullptr);
    dtr_DelPoint d(0.3, 0.0, 0.0, gsl_Point(), 1003, dtr_DPInternal, nullptr);
    auto* ab = new dtr_DelEdge(&a, &b);
    dtr_DelTri up(&a, &b, &c, ab, ab, ab, 0);
    dtr_DelTri down(&b, &a, &d, ab, ab, ab, 1);
    up.SetType(dtr_INSIDE_TYPE);
    down.SetType(dtr_INSIDE_TYPE);
    ab->attach_adj_tri(&up);
    ab->attach_adj_tri(&down);
    try {
        t->IsDelEdgeOnIntGeomEdge(ab);
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(Reason(e), "dtr_Triang2D: failed to test type of delaunay edge");
    }
    delete ab;
}

namespace {
struct StackRun {
    dtr_Triang2D* t;
    dtr_DelTri* start;
    dtr_DelTri* end = nullptr;
    int collected = 0;
    bool failed = false;
};

void* RunOnSmallStack(void* arg) {
    auto* run = static_cast<StackRun*>(arg);
    try {
        run->end = run->t->GetEndOfTChain(run->start);
        run->t->SetDTVisited(false);
        const std::size_t n = run->t->GetAllTriangles().size();
        std::vector<char> marks(n, 0);
        marks[static_cast<std::size_t>(run->start->GetIndex())] = 1;  // the caller's start
        std::vector<dtr_DelTri*> out(n, nullptr);
        run->t->GetNgbrFiniteContacts(run->start, reinterpret_cast<bool*>(marks.data()), out.data(),
                                      static_cast<int>(n), run->collected);
    } catch (...) {
        run->failed = true;
    }
    return nullptr;
}
}  // namespace

// A chain of tens of thousands of T triangles walked in a thread with a 64 KB stack.
TEST(DtrTriang2D, ChainWalksRunOnExplicitStacks) {
    std::vector<double> xy;
    const int n = 2000;  // a long thin strip: its triangles form one long chain
    for (int i = 0; i <= n; ++i) xy.insert(xy.end(), {static_cast<double>(i), 0.0});
    for (int i = n; i >= 0; --i) xy.insert(xy.end(), {static_cast<double>(i), 1.0});
    auto model = ModelOf(dtr_fixtures::PolygonSheet(xy));
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOfType(*model, 1);
    auto t = Triangulated(face);
    const auto& domain = t->GetDomainTriangles(face);
    ASSERT_GT(domain.size(), 4000u);
    for (dtr_DelTri* tri : domain) tri->SetType(dtr_T_TYPE);
    t->SetDTVisited(false);
    StackRun run{t.get(), domain[domain.size() / 2]};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, RunOnSmallStack, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.end, nullptr);  // every domain triangle is T: no end
    EXPECT_EQ(run.collected, static_cast<int>(domain.size()));

    // One triangle at the far end of the strip is not T: the chain's end is its T neighbour.
    dtr_DelTri* last = nullptr;
    for (dtr_DelTri* tri : domain)
        if (last == nullptr || tri->GetDPoint(0)->x(false) > last->GetDPoint(0)->x(false)) last = tri;
    last->SetType(dtr_INSIDE_TYPE);
    t->SetDTVisited(false);
    dtr_DelTri* end = t->GetEndOfTChain(domain[domain.size() / 2]);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->type(), dtr_T_TYPE);
    bool touches = false;
    for (int k = 0; k < 3; ++k) touches = touches || end->GetNgbrTri(k) == last;
    EXPECT_TRUE(touches);
}

namespace {

// The face's coedge whose interior holds p, or null.
const gml_CoedgeGI* CoedgeThrough(const gml_FaceGI* face, const gsl_Point& p) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    const gml_CoedgeGI* found = nullptr;
    for (int i = 0; i < n && !found; ++i) {
        gsl_Point on, range;
        const double t = coedges[i]->EvaluateParameter(p);
        coedges[i]->EvaluatePosition(on, t);
        coedges[i]->ParameterRange(range);
        const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
        if (std::hypot(on.X() - p.X(), on.Y() - p.Y(), on.Z() - p.Z()) < 1e-9 && t > lo + 1e-9 && t < hi - 1e-9)
            found = coedges[i];
    }
    mem_Free(coedges);
    return found;
}

// The parametric area inside the piece's own boundary: its coedges' segments, each walked along
// the coedge, joined by chords.
double SegmentPolygonArea(dtr_Triang2D& t, const gml_FaceGI* piece) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(piece, n);
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* k = coedges[i];
        dtr_SegLink* s = t.EdgeSegment(k);
        EXPECT_NE(s, nullptr);
        if (s == nullptr) continue;
        const gml_CoedgeGI* c = s->GetCoedge();
        const bool along = c == k || (c->StartVertex() == k->StartVertex() && c->EndVertex() == k->EndVertex());
        std::vector<const dtr_DelPoint*> points;
        for (int j = 0; j < s->NoPtsOnEdge(); ++j) points.push_back(t.GetDPoint(s->DelPt(j)));
        if (!along) std::reverse(points.begin(), points.end());
        for (std::size_t j = 0; j + 1 < points.size(); ++j)
            twice += points[j]->x(false) * points[j + 1]->y(false) - points[j + 1]->x(false) * points[j]->y(false);
    }
    mem_Free(coedges);
    return std::fabs(twice) / 2.0;
}

}  // namespace

// The shared triangulation goes on after kernel splits of its face: the points where a cut meets
// the boundary are logged before the split, the model regenerates its coedge objects on the
// split, and UpdateAfterSplit binds the segments again, trims them, discretises the cut and
// recovers the boundary. After each split every piece's domain triangles cover exactly that
// piece; the second cut splits one piece of the first (the other piece's coedges are regenerated
// too and found through the split's pieces).
TEST(DtrTriang2D, SharedTriangulationGoesOnAfterASplit) {
    // A cut runs from a to b; `through` lists the points where it crosses the boundary between
    // them (the hole).
    struct Cut {
        double ax, ay, bx, by;
        std::vector<std::pair<double, double>> through;
    };
    struct Case {
        const char* name;
        cax_BODY body;
        bool holed;   // the face of interest is the plate's face with a hole
        std::vector<Cut> cuts;
        double area;   // the face's area (0: not checked, curved coedges have chords)
    };
    const double pi = std::acos(-1.0);
    const double hy = std::sqrt(2.25 - 0.09);
    const std::vector<Case> cases = {
        {"square sheet", dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 10, 0, 10}), false,
         {{7, 0, 7, 10, {}}, {3, 0, 3, 10, {}}}, 100.0},
        {"plate with a hole, the second cut across the hole", dtr_fixtures::HoledPlate(1), true,
         {{-25, -50, -25, 50, {}}, {0.3, -50, 0.3, 50, {{0.3, -hy}, {0.3, hy}}}}, 0.0},
        // The second cut is a chord of the arc piece that the first cut made without ancestry:
        // it must not take the arc's points.
        {"half disc, the second cut a chord of an arc piece",
         cax_BODY{mut_test::BoundaryBody({{-5, 0, 5, 0}, mut_test::Arc(5, 0, -5, 0, 0, 0)})}, false,
         {{0, 0, 0, 5, {}}, {5 * std::cos(2 * pi / 3), 5 * std::sin(2 * pi / 3), 5 * std::cos(8 * pi / 9),
                             5 * std::sin(8 * pi / 9), {}}},
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(c.body);
        ASSERT_TRUE(model);
        gml_FaceGI* face = c.holed ? HoledFace(*model) : FaceOfType(*model, 1);
        ASSERT_NE(face, nullptr);
        model->ResetOriginalGCs();
        dtr_Triang2D t(face, 40 * face->CoedgeCount(), true);
        ASSERT_TRUE(t.Triangable());
        t.Triangulate();
        double z = 0.0;
        {
            gsl_Point a;
            int n = 0;
            const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
            ASSERT_GT(n, 0);
            coedges[0]->StartPoint(a);
            mem_Free(coedges);
            z = a.Z();
        }
        std::vector<const gml_FaceGI*> pieces = {face};
        std::size_t cuts = 0;
        for (const Cut& cut : c.cuts) {
            SCOPED_TRACE(cut.ax);
            const gsl_Point ends[2] = {gsl_Point(cut.ax, cut.ay, z), gsl_Point(cut.bx, cut.by, z)};
            std::vector<gsl_Point> points(ends, ends + 2);
            for (const auto& [x, y] : cut.through) points.emplace_back(x, y, z);
            // The piece the cut crosses, and the coedges it meets there.
            const gml_FaceGI* crossed = nullptr;
            std::vector<const gml_CoedgeGI*> met;
            for (const gml_FaceGI* piece : pieces) {
                met.clear();
                for (const gsl_Point& p : points)
                    if (const gml_CoedgeGI* k = CoedgeThrough(piece, p)) met.push_back(k);
                if (met.size() == points.size()) {
                    crossed = piece;
                    break;
                }
            }
            ASSERT_NE(crossed, nullptr);
            const int before = t.NumOfDPoints();
            for (std::size_t i = 0; i < points.size(); ++i) t.LogNonDelaunaySplitPt(points[i], met[i]);
            std::unique_ptr<gml_ToolGeometry> tool(
                gml_Construct::ShellSplitBetweenPoints(model.get(), crossed, ends[0], ends[1]));
            ASSERT_TRUE(tool && tool->OK());
            gml_FaceGI* faces[] = {const_cast<gml_FaceGI*>(crossed)};
            const int facesBefore = model->GetComps(FACE_TYPE).length();
            ASSERT_TRUE(gml_Split::Face({tool.get()}, nullptr, faces, 1, nullptr, false, false));
            ASSERT_EQ(model->GetComps(FACE_TYPE).length(), facesBefore + 1);
            // The split face lives on as one of the pieces.
            t.UpdateAfterSplit(crossed);
            // The logged points and the cut's own.
            EXPECT_GT(t.NumOfDPoints(), before + static_cast<int>(points.size()));

            int count = 0;
            gml_GeometricComponent** raw = nullptr;
            gml_GetSplitGCs(crossed, &count, &raw);
            pieces.clear();
            for (int i = 0; i < count; ++i) pieces.push_back(static_cast<const gml_FaceGI*>(raw[i]));
            mem_Free(raw);
            ASSERT_EQ(pieces.size(), ++cuts + 1);   // every piece of the face, split or not this time

            for (const dtr_DelTri* tri : t.GetAllTriangles()) ASSERT_NE(tri->StoredType(), dtr_UNKNOWN_TYPE);
            int domainCount = 0;
            for (const dtr_DelTri* tri : t.GetAllTriangles()) domainCount += tri->IsDomainTri() ? 1 : 0;
            std::set<const dtr_DelTri*> covered;
            double total = 0.0, whole = 0.0;
            for (const gml_FaceGI* piece : pieces) {
                const std::vector<dtr_DelTri*> domain = t.GetDomainTriangles(piece);
                ASSERT_FALSE(domain.empty());
                double area = 0.0;
                for (const dtr_DelTri* tri : domain) {
                    EXPECT_TRUE(covered.insert(tri).second) << "a triangle in two pieces";
                    area += ParamArea(tri);
                }
                const double expected = SegmentPolygonArea(t, piece);
                EXPECT_NEAR(area, expected, 1e-9 * std::max(1.0, expected));
                total += area;
                whole += expected;
            }
            EXPECT_EQ(static_cast<int>(covered.size()), domainCount);
            EXPECT_NEAR(total, whole, 1e-9 * whole);
            if (c.area > 0.0) {
                EXPECT_NEAR(whole, c.area, 1e-9 * c.area);
            }
            // Every piece of every segment is an edge of the triangulation, which stays Delaunay.
            dtr_PointGenerator* g = t.GetPointGenerator();
            for (int j = 0; j < g->NumEdgeSegments(); ++j) {
                dtr_SegLink* s = g->EdgeSegment(j);
                for (int k = 0; k + 1 < s->NoPtsOnEdge(); ++k)
                    ASSERT_TRUE(HasEdge(g->GetDPoint(s->DelPt(k)), g->GetDPoint(s->DelPt(k + 1))))
                        << "piece " << k << " of segment " << j << " missing";
            }
            CheckDelaunay(t);
        }
    }
}

}  // namespace CAE_TEST_FILE
