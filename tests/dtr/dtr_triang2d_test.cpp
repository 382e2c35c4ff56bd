// The conforming Delaunay triangulation of planar faces: conformity to the boundary, the Delaunay
// property, the same triangulation twice, the domain list and mesh output, encroached pieces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "dtr_triang2d_checks.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeData.h"

namespace CAE_TEST_FILE {

using namespace dtr_checks;

namespace {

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
