// The conforming Delaunay triangulation of real faces: conformity, classification, Delaunay
// property, mesh output, the caps and explicit-stack walks, and the boundary queries.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_ExactPredicates.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mut_face_bodies.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Split.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

const auto ModelOf = gml_fixtures::PlainModelOf;
const auto Faces = gml_fixtures::FacesOf;


// The first planar face with more than one loop (a face with holes).
gml_FaceGI* HoledFace(const gml_GeometricModel& model) {
    for (gml_FaceGI* f : Faces(model))
        if (f->Type() == 1 && f->LoopCount() > 1) return f;
    return nullptr;
}

gml_FaceGI* FaceOfType(const gml_GeometricModel& model, int type) {
    for (gml_FaceGI* f : Faces(model))
        if (f->Type() == type) return f;
    return nullptr;
}

std::string Reason(const mut_MesException& e) { return e.AsString().c_str(); }

std::unique_ptr<dtr_Triang2D> Triangulated(const gml_FaceGI* face) {
    auto t = std::make_unique<dtr_Triang2D>(face, 40 * std::max(1, face->CoedgeCount()), false);
    EXPECT_TRUE(t->Triangable());
    t->Triangulate();
    return t;
}

bool HasEdge(dtr_DelPoint* p, const dtr_DelPoint* q) {
    dtr_DelEdge* entry = p->GetDelEdge();
    if (entry == nullptr) return false;
    dtr_DelEdge* e = entry;
    int guard = 0;
    do {
        if (e->other_end(p) == q) return true;
        e = e->next_around_pt(p);
    } while (e != entry && ++guard < 100000);
    return false;
}

double ParamArea(const dtr_DelTri* t) {
    const dtr_DelPoint* a = t->GetDPoint(0);
    const dtr_DelPoint* b = t->GetDPoint(1);
    const dtr_DelPoint* c = t->GetDPoint(2);
    return 0.5 * std::fabs((b->x(false) - a->x(false)) * (c->y(false) - a->y(false)) -
                           (c->x(false) - a->x(false)) * (b->y(false) - a->y(false)));
}

// Every list entry sits at its index, once; every piece of every segment is an edge; the domain
// triangles' parametric areas add up to the area of the boundary polygon.
void CheckConforming(dtr_Triang2D& t, const gml_FaceGI* face, double* areaOut = nullptr) {
    const auto& all = t.GetAllTriangles();
    std::set<const dtr_DelTri*> seen;
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i]->GetIndex(), static_cast<int>(i));
        ASSERT_TRUE(seen.insert(all[i]).second);
    }
    dtr_PointGenerator* g = t.GetPointGenerator();
    double polygon = 0.0;
    for (int j = 0; j < g->NumEdgeSegments(); ++j) {
        dtr_SegLink* s = g->EdgeSegment(j);
        for (int k = 0; k + 1 < s->NoPtsOnEdge(); ++k) {
            dtr_DelPoint* p = g->GetDPoint(s->DelPt(k));
            dtr_DelPoint* q = g->GetDPoint(s->DelPt(k + 1));
            ASSERT_TRUE(HasEdge(p, q)) << "piece " << k << " of segment " << j << " missing";
            polygon += p->x(false) * q->y(false) - q->x(false) * p->y(false);
        }
    }
    polygon = std::fabs(polygon) / 2.0;
    double sum = 0.0;
    for (const dtr_DelTri* tri : t.GetDomainTriangles(face)) {
        ASSERT_TRUE(tri->IsDomainTri());
        sum += ParamArea(tri);
    }
    EXPECT_NEAR(sum, polygon, 1e-9 * std::max(1.0, polygon));
    if (areaOut != nullptr) *areaOut = sum;
}

// No generator point strictly inside any triangle's circumcircle (exact test).
void CheckDelaunay(dtr_Triang2D& t, const std::vector<dtr_DelPoint*>& extra = {}) {
    std::vector<dtr_DelPoint*> points = extra;
    for (int i = 0; i < t.NumOfDPoints(); ++i) points.push_back(t.GetDPoint(i));
    for (const dtr_DelTri* tri : t.GetAllTriangles()) {
        ASSERT_EQ(dtr_Triang2D::Orient(tri->GetDPoint(0), tri->GetDPoint(1), tri->GetDPoint(2)), 1)
            << "a clockwise or zero-area triangle";
        for (dtr_DelPoint* p : points)
            ASSERT_FALSE(dtr_Triang2D::InCircle(tri->GetDPoint(0), tri->GetDPoint(1), tri->GetDPoint(2), p))
                << "point " << p->GetIndex() << " inside a circumcircle";
    }
}

std::vector<std::array<int, 3>> Corners(const dtr_Triang2D& t) {
    std::vector<std::array<int, 3>> out;
    for (const dtr_DelTri* tri : t.GetAllTriangles())
        out.push_back({tri->GetDPoint(0)->GetIndex(), tri->GetDPoint(1)->GetIndex(), tri->GetDPoint(2)->GetIndex()});
    return out;
}

// The square [0, 10]^2 with n straight edges on each side: every side's points are collinear,
// and the points of a grid-like boundary are cocircular in groups.
std::vector<double> ManySided(int n) {
    std::vector<double> xy;
    const double step = 10.0 / n;
    for (int i = 0; i < n; ++i) xy.insert(xy.end(), {i * step, 0.0});
    for (int i = 0; i < n; ++i) xy.insert(xy.end(), {10.0, i * step});
    for (int i = 0; i < n; ++i) xy.insert(xy.end(), {10.0 - i * step, 10.0});
    for (int i = 0; i < n; ++i) xy.insert(xy.end(), {0.0, 10.0 - i * step});
    return xy;
}

}  // namespace

TEST(DtrTriang2D, PlanarFacesWithHolesConform) {
    struct Case {
        const char* name;
        cax_BODY body;
    };
    const std::vector<Case> cases = {
        {"plate with a hole", dtr_fixtures::HoledPlate(1)},
        {"square with four holes", dtr_fixtures::HoledPlate(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(c.body);
        ASSERT_TRUE(model);
        gml_FaceGI* face = HoledFace(*model);
        ASSERT_NE(face, nullptr);
        auto t = Triangulated(face);
        CheckConforming(*t, face);
        CheckDelaunay(*t);
    }
}

TEST(DtrTriang2D, StraightEdgedFacesCoverTheirOwnArea) {
    struct Case {
        const char* name;
        std::vector<double> xy;
        double area;
    };
    const std::vector<Case> cases = {
        {"L-shape", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, 3.0},
        // The smallest the kernel builds: a face a millionth across is below its resolution.
        {"ten-thousandth", {0, 0, 1e-4, 0, 1e-4, 1e-4, 0, 1e-4}, 1e-8},
        {"square of 40 collinear edges a side", ManySided(40), 100.0},
        {"million", {0, 0, 1e6, 0, 1e6, 1e6, 0, 1e6}, 1e12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(dtr_fixtures::PolygonSheet(c.xy));
        ASSERT_TRUE(model);
        gml_FaceGI* face = FaceOfType(*model, 1);
        ASSERT_NE(face, nullptr);
        auto t = Triangulated(face);
        double area = 0.0;
        CheckConforming(*t, face, &area);
        EXPECT_NEAR(area, c.area, 1e-9 * c.area);
        CheckDelaunay(*t);
    }
}

TEST(DtrTriang2D, RandomPointsInsertedThroughTheKernelStayDelaunay) {
    auto model = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 10, 0, 10}));
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOfType(*model, 1);
    auto t = Triangulated(face);
    const dtr_DelPoint* ref = t->GetDPoint(3);
    std::vector<std::unique_ptr<dtr_DelPoint>> owned;
    std::vector<dtr_DelPoint*> extra;
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> coord(0.5, 9.5);
    std::uniform_int_distribution<int> grid(1, 9);
    for (int i = 0; i < 300; ++i) {
        // Half random, half on an integer grid (collinear and cocircular in groups); duplicates
        // of the grid are refused without change.
        const double u = i % 2 ? coord(gen) : grid(gen);
        const double v = i % 2 ? coord(gen) : grid(gen);
        auto p = std::make_unique<dtr_DelPoint>(u, v, 0.0, gsl_Point(u, v, 0), 100000 + i, dtr_DPInternal, nullptr);
        p->SetOriginTranslate(ref->GetOriginTranslateU(), ref->GetOriginTranslateV());
        p->SetStretch(1.0);
        p->ScaleStretch(ref->GetStretchU(), ref->GetStretchV());
        const std::size_t before = t->GetAllTriangles().size();
        if (t->InsertPoint(p.get(), nullptr)) {
            EXPECT_EQ(t->GetAllTriangles().size(), before + 2);
            extra.push_back(p.get());
        } else {
            EXPECT_EQ(t->GetAllTriangles().size(), before);
        }
        owned.push_back(std::move(p));
    }
    EXPECT_GT(extra.size(), 200u);

    // The mid-point of an edge (exact in virtual coordinates) is accepted; the zero-area
    // triangle it first makes is flipped away (CheckDelaunay asserts every triangle is
    // strictly counter-clockwise).
    int onEdge = 0;
    for (std::size_t i = 0; i < extra.size() && onEdge < 5; ++i) {
        dtr_DelEdge* e = extra[i]->GetDelEdge();
        dtr_DelPoint* q = e->other_end(extra[i]);
        if (q->BdyElementType() != dtr_DPInternal || e->AdjTri(0) == nullptr || e->AdjTri(1) == nullptr) continue;
        const double u = (extra[i]->x(false) + q->x(false)) / 2;
        const double v = (extra[i]->y(false) + q->y(false)) / 2;
        auto p = std::make_unique<dtr_DelPoint>(u, v, 0.0, gsl_Point(u, v, 0), 200000 + static_cast<int>(i),
                                                dtr_DPInternal, nullptr);
        p->SetOriginTranslate(ref->GetOriginTranslateU(), ref->GetOriginTranslateV());
        p->SetStretch(1.0);
        p->ScaleStretch(ref->GetStretchU(), ref->GetStretchV());
        if (dtr_Triang2D::Orient(extra[i], q, p.get()) != 2) continue;  // rounding moved it off
        ASSERT_TRUE(t->InsertPoint(p.get(), nullptr));
        EXPECT_FALSE(HasEdge(extra[i], q));
        extra.push_back(p.get());
        owned.push_back(std::move(p));
        ++onEdge;
    }
    EXPECT_GT(onEdge, 0);
    const auto& all = t->GetAllTriangles();
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i]->GetIndex(), static_cast<int>(i));
    CheckDelaunay(*t, extra);

    // A walk that would leave the super triangle changes nothing.
    dtr_DelPoint far(1e9, 1e9, 0.0, gsl_Point(), 999999, dtr_DPInternal, nullptr);
    const auto corners = Corners(*t);
    EXPECT_FALSE(t->InsertPoint(&far, nullptr));
    EXPECT_EQ(Corners(*t), corners);
    t.reset();  // the triangulation goes before the points its edges reach
}

TEST(DtrTriang2D, APointOnTheCircumcircleIsNotInside) {
    const double x0 = 1048576.5;
    dtr_DelPoint a(x0 + 5, 0, 0, gsl_Point(), 0, dtr_DPInternal, nullptr);
    dtr_DelPoint b(x0, 5, 0, gsl_Point(), 1, dtr_DPInternal, nullptr);
    dtr_DelPoint c(x0 - 5, 0, 0, gsl_Point(), 2, dtr_DPInternal, nullptr);
    dtr_DelPoint on(x0 + 3, 4, 0, gsl_Point(), 3, dtr_DPInternal, nullptr);
    dtr_DelPoint in(x0 + 3, 3.999999, 0, gsl_Point(), 4, dtr_DPInternal, nullptr);
    EXPECT_FALSE(dtr_Triang2D::InCircle(&a, &b, &c, &on));
    EXPECT_TRUE(dtr_Triang2D::InCircle(&a, &b, &c, &in));
    EXPECT_EQ(dtr_Triang2D::Orient(&a, &c, &b), 0);
    EXPECT_EQ(dtr_Triang2D::Orient(&c, &a, &b), 1);
    dtr_DelPoint mid(x0, 0, 0, gsl_Point(), 5, dtr_DPInternal, nullptr);
    EXPECT_EQ(dtr_Triang2D::Orient(&a, &c, &mid), 2);
}

TEST(DtrTriang2D, CocircularBoundaryOfADiskIsDelaunay) {
    auto model = ModelOf(dtr_fixtures::HoledPlate(1));
    ASSERT_TRUE(model);
    // The cylindrical hole's wall is not planar; the holed face's inner loop is a circle.
    gml_FaceGI* face = HoledFace(*model);
    auto t = Triangulated(face);
    CheckDelaunay(*t);
    // On the closed circle, the edge from its vertex point to the last point of its chain is a
    // boundary edge.
    dtr_PointGenerator* g = t->GetPointGenerator();
    int closed = 0;
    for (int j = 0; j < g->NumEdgeSegments(); ++j) {
        dtr_SegLink* s = g->EdgeSegment(j);
        const gml_CoedgeGI* k = s->GetCoedge();
        if (k->StartVertex() != k->EndVertex()) continue;
        ++closed;
        const int n = s->NoPtsOnEdge();
        ASSERT_GE(n, 3);
        EXPECT_TRUE(t->IsDelEdgeOnBndr(g->GetDPoint(s->DelPt(0)), g->GetDPoint(s->DelPt(n - 2))));
        EXPECT_TRUE(t->IsDelEdgeOnBndr(g->GetDPoint(s->DelPt(n - 2)), g->GetDPoint(s->DelPt(0))));
        EXPECT_FALSE(t->IsDelEdgeOnBndr(g->GetDPoint(s->DelPt(1)), g->GetDPoint(s->DelPt(n - 2))));
    }
    EXPECT_EQ(closed, 1);
}

TEST(DtrTriang2D, SameFaceGivesTheSameTriangulation) {
    auto model = ModelOf(dtr_fixtures::HoledPlate(2));
    ASSERT_TRUE(model);
    gml_FaceGI* face = HoledFace(*model);
    auto a = Triangulated(face);
    auto b = Triangulated(face);
    EXPECT_EQ(Corners(*a), Corners(*b));
}

TEST(DtrTriang2D, DomainListAndMeshOutput) {
    auto model = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}));
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOfType(*model, 1);
    auto t = Triangulated(face);
    const auto& first = t->GetDomainTriangles(face);
    const std::vector<dtr_DelTri*> copy = first;
    ASSERT_FALSE(copy.empty());
    auto other = ModelOf(dtr_fixtures::HoledPlate(1));
    const auto& second = t->GetDomainTriangles(HoledFace(*other));
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second, copy);
    EXPECT_EQ(t->NumOfTriangles(), static_cast<int>(copy.size()));

    std::unique_ptr<msh_Mesh2D> mesh(t->MakeMesh2D(1));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(static_cast<int>(mesh->GetNumNodes()), t->NumOfDPoints() - 3);
    const bme_ElementData& elements = mesh->GetElementData();
    ASSERT_EQ(elements.GetNumClasses(), 1u);
    const bme_ElementClass* cls = elements.GetClass(0);
    EXPECT_EQ(std::string(cls->GetElemType().c_str()), "S3R");
    ASSERT_EQ(cls->GetNumElems(), copy.size());
    for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
        const int* row = cls->GetElemConnectivity(e);
        for (int k = 0; k < 3; ++k) {
            const dtr_DelPoint* p = t->GetDPoint(row[k] + 3);
            float x = -1, y = -1, z = -1;
            ASSERT_TRUE(mesh->MshNodeData()->GetNodalCoord(static_cast<unsigned>(row[k]), x, y, z));
            EXPECT_FLOAT_EQ(x, static_cast<float>(p->x(false)));
            EXPECT_FLOAT_EQ(y, static_cast<float>(p->y(false)));
            EXPECT_EQ(z, 0.0f);
        }
    }
}

TEST(DtrTriang2D, AFaceThatCannotBeTriangulatedAnswersItsFlags) {
    auto model = ModelOf(dtr_fixtures::Sphere());
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOfType(*model, 3);
    ASSERT_NE(face, nullptr);
    dtr_Triang2D t(face, 40 * face->CoedgeCount() + 40, false);
    ASSERT_FALSE(t.Triangable());
    EXPECT_TRUE(t.FaceHasSingularity() || t.NeedsSeamSplitting() || t.TooDistorted());
    EXPECT_EQ(t.GetPointGenerator(), nullptr);
    try {
        t.Triangulate();
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(Reason(e), "dtr_Triang2D*** FACE CANNOT BE TRIANGULATED");
    }
}

TEST(DtrTriang2D, RealFacesEndTriangulatedOrWithTheirError) {
    const std::vector<cax_BODY> bodies = {dtr_fixtures::Cone(true), dtr_fixtures::Cone(false),
                                          dtr_fixtures::TorusPatch(), dtr_fixtures::Sphere(),
                                          dtr_fixtures::HoledPlate(1)};
    int triangulated = 0;
    for (const cax_BODY& body : bodies) {
        auto model = ModelOf(body);
        ASSERT_TRUE(model);
        for (gml_FaceGI* face : Faces(*model)) {
            SCOPED_TRACE(face->Type());
            dtr_Triang2D t(face, 40 * std::max(1, face->CoedgeCount()), false);
            if (!t.Triangable()) continue;
            try {
                t.Triangulate();
            } catch (const mut_MesException& e) {
                const std::string r = Reason(e);
                EXPECT_TRUE(r.rfind("dtr_", 0) == 0) << r;
                continue;
            }
            ++triangulated;
            const auto& all = t.GetAllTriangles();
            for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i]->GetIndex(), static_cast<int>(i));
            EXPECT_GT(t.GetDomainTriangles(face).size(), 0u);
        }
    }
    EXPECT_GT(triangulated, 5);
}

TEST(DtrTriang2D, AddedPointsAreCapped) {
    auto model = ModelOf(dtr_fixtures::HoledPlate(1));
    ASSERT_TRUE(model);
    gml_FaceGI* face = HoledFace(*model);
    dtr_Triang2D t(face, 40 * face->CoedgeCount(), false);
    ASSERT_TRUE(t.Triangable());
    t.SetAddedPointCap(0);
    try {
        t.Triangulate();
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(Reason(e), "dtr_Triang2D*** FACE CANNOT BE TRIANGULATED");
    }

    // A corner of half a degree ends triangulated or with that error, never endlessly.
    const double a = 0.5 * M_PI / 180.0;
    auto sliver = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10 * std::cos(a), 10 * std::sin(a)}));
    ASSERT_TRUE(sliver);
    gml_FaceGI* thin = FaceOfType(*sliver, 1);
    dtr_Triang2D s(thin, 40 * thin->CoedgeCount(), false);
    if (s.Triangable()) {
        try {
            s.Triangulate();
            CheckConforming(s, thin);
        } catch (const mut_MesException& e) {
            EXPECT_EQ(Reason(e), "dtr_Triang2D*** FACE CANNOT BE TRIANGULATED");
        }
    }
}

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
struct WarningSink : cmdC_WIPSink {
    std::vector<std::string> warnings;
    void Post(const cmdC_WIPEvent& event) override {
        if (event.kind == cmdC_WIPEvent::kWarning) warnings.push_back(event.text.c_str());
    }
};
}  // namespace

// A failure on a face whose shortest coedge is below 0.00001 of its size warns about short edges
// before the exception reaches the caller; a face without short edges does not.
TEST(DtrTriang2D, FailureOnAFaceWithShortEdgesWarns) {
    struct Case {
        const char* name;
        std::vector<double> xy;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"short edge", {0, 0, 1000, 0, 1000, 1000, 0.005, 1000, 0, 1000}, true},
        {"L-shape", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(dtr_fixtures::PolygonSheet(c.xy));
        ASSERT_TRUE(model);
        gml_FaceGI* face = FaceOfType(*model, 1);
        dtr_Triang2D t(face, 40 * face->CoedgeCount(), false);
        ASSERT_TRUE(t.Triangable());
        t.SetAddedPointCap(0);  // no point may be added: any refinement fails
        WarningSink sink;
        cmdC_WIP::Get().SetSink(&sink);
        bool threw = false;
        try {
            t.Triangulate();
        } catch (const mut_MesException&) {
            threw = true;
        }
        cmdC_WIP::Get().SetSink(nullptr);
        if (c.warns) {
            ASSERT_TRUE(threw);
        }
        if (!threw) continue;  // nothing to refine on this face
        const bool warned = !sink.warnings.empty() &&
                            sink.warnings[0].find("presence of short edges") != std::string::npos;
        EXPECT_EQ(warned, c.warns);
    }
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

// A long piece whose chosen side triangle has its circumcentre beyond the piece is divided into
// three parts of equal parameter length: on a flat triangle every triangle over the long side is
// obtuse, its centre far outside, so each long piece of that side gets points at its thirds. The
// apex facing the long side adds its foot there.
TEST(DtrTriang2D, EncroachedPiecesAreDividedInThree) {
    for (const double apex : {5.0, 3.0}) {
        SCOPED_TRACE(apex);
        auto model = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, apex, 0.3}));
        ASSERT_TRUE(model);
        gml_FaceGI* face = FaceOfType(*model, 1);
        ASSERT_NE(face, nullptr);
        dtr_Triang2D t(face, 400, false);
        ASSERT_TRUE(t.Triangable());
        dtr_PointGenerator* g = t.GetPointGenerator();
        dtr_SegLink* bottom = nullptr;
        for (int j = 0; j < g->NumEdgeSegments() && !bottom; ++j) {
            gsl_Point a, b;
            g->EdgeSegment(j)->GetCoedge()->StartPoint(a);
            g->EdgeSegment(j)->GetCoedge()->EndPoint(b);
            if (std::fabs(a.Y()) + std::fabs(b.Y()) < 1e-12) bottom = g->EdgeSegment(j);
        }
        ASSERT_NE(bottom, nullptr);
        auto xs = [&] {
            std::vector<double> out;
            for (int k = 0; k < bottom->NoPtsOnEdge(); ++k)
                out.push_back(g->GetDPoint(bottom->DelPt(k))->GetPosition3D().X());
            return out;
        };
        const std::vector<double> initial = xs();
        t.Triangulate();
        const std::vector<double> final = xs();
        ASSERT_GT(final.size(), initial.size());
        auto present = [&](double x) {
            for (double f : final)
                if (std::fabs(f - x) < 1e-9) return true;
            return false;
        };
        int thirds = 0, long_ = 0;
        for (std::size_t k = 0; k + 1 < initial.size(); ++k) {
            const double a = initial[k], b = initial[k + 1];
            if (std::fabs(b - a) < 1.0) continue;
            ++long_;
            if (present(a + (b - a) / 3) && present(a + 2 * (b - a) / 3)) ++thirds;
        }
        EXPECT_GT(long_, 2);
        EXPECT_EQ(thirds, long_);
        EXPECT_TRUE(present(apex));
        CheckConforming(t, face);
    }
}

}  // namespace CAE_TEST_FILE

namespace CAE_TEST_FILE {

// A hole's wall split in halves along its seam: each half touches the surface's seam from one
// side, and the kernel gives a point on the seam line its parameter at either end of the period
// (at a hole centred at z = 60, a rounding below the end). The boundary points took the start;
// a point added later on the seam edge must stand with them in the virtual plane, or the
// recovery splits the piece between them without end ("Points are overlapping in parameter
// space", as on one half of the second case before).
namespace {

// The block's hole wall split along its seam, and the model holding the halves.
std::unique_ptr<gml_GeometricModel> SplitWall(double w, double t, double r, double z) {
    auto model = ModelOf(dtr_fixtures::HoledBlock(w, t, r, z));
    if (!model) return nullptr;
    gml_FaceGI* wall = FaceOfType(*model, 2);
    if (!wall || wall->LoopCount() != 2 || !gml_Split::PeriodicFace(wall, false)) return nullptr;
    return model;
}

}  // namespace

TEST(DtrTriang2D, HalvesOfAWallSplitAlongItsSeamAreTriangulated) {
    struct Case {
        double w, t, r, z;   // block width, hole length (the block's thickness), radius, height
    };
    const Case cases[] = {{60, 70, 15, 60}, {20, 40, 2, 60}, {40, 10, 15, 60}, {20, 40, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + " long, radius " + std::to_string(c.r) + " at " + std::to_string(c.z));
        auto model = SplitWall(c.w, c.t, c.r, c.z);
        ASSERT_TRUE(model);
        int halves = 0;
        for (gml_FaceGI* face : Faces(*model)) {
            if (face->Type() != 2) continue;
            ++halves;
            dtr_Triang2D t(face, 40 * std::max(1, face->CoedgeCount()), false);
            ASSERT_TRUE(t.Triangable());
            try {
                t.Triangulate();
            } catch (const mut_MesException& e) {
                ADD_FAILURE() << "half " << halves << ": " << Reason(e);
                continue;
            }
            // The domain triangles cover the half's unrolled rectangle (the stretch keeps a
            // cylinder's lengths): its length times half the circle.
            double area = 0.0;
            for (const dtr_DelTri* tri : t.GetDomainTriangles(face)) {
                const dtr_DelPoint *a = tri->GetDPoint(0), *b = tri->GetDPoint(1), *p = tri->GetDPoint(2);
                area += 0.5 * std::fabs((b->x(true) - a->x(true)) * (p->y(true) - a->y(true)) -
                                        (p->x(true) - a->x(true)) * (b->y(true) - a->y(true)));
            }
            EXPECT_NEAR(area, M_PI * c.r * c.t, 1e-6 * M_PI * c.r * c.t) << "half " << halves;
        }
        EXPECT_EQ(halves, 2);
    }
}

// The same on the point generator alone: on each half, a point added on the seam edge with its
// parameter just below the period's end lands on the edge's line in the virtual plane.
TEST(DtrPointGenerator, APointAtTheSeamsOtherEndStandsWithItsEdge) {
    auto model = SplitWall(20, 40, 2, 0);
    ASSERT_TRUE(model);
    int checked = 0;
    for (gml_FaceGI* face : Faces(*model)) {
        if (face->Type() != 2) continue;
        dtr_PointGenerator g(face, 100);
        ASSERT_TRUE(g.Triangable());
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        face->SurfParamRange(umin, umax, vmin, vmax);
        // The straight segment on the seam: its points at the start of the v period.
        for (int j = 0; j < g.NumEdgeSegments(); ++j) {
            dtr_SegLink* s = g.EdgeSegment(j);
            if (s->GetCoedge()->Type() != 1 || s->NoPtsOnEdge() < 4) continue;
            const dtr_DelPoint* first = g.GetDPoint(s->DelPt(1));
            const dtr_DelPoint* next = g.GetDPoint(s->DelPt(2));
            if (std::fabs(first->y(false) - vmin) > 1e-9) continue;
            const double t = 0.5 * (first->GetCoedgeParam() + next->GetCoedgeParam());
            gsl_Point at, uv;
            s->GetCoedge()->EvaluatePosition(at, t);
            face->EvaluateParameters(uv, at);
            const dtr_DelPoint* added = g.AddPointOnSegment(uv.X(), vmax - 1e-12, t, at, dtr_DPOnEdge, s->GetCoedge(), s, true);
            EXPECT_NEAR(added->y(true), first->y(true), 1e-6) << "segment " << j;
            EXPECT_NEAR(added->x(true), 0.5 * (first->x(true) + next->x(true)), 1e-6) << "segment " << j;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);   // the seam edge of each half
}

}  // namespace CAE_TEST_FILE
