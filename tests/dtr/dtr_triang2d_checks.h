#pragma once
// Checks of the conforming triangulation suites: the faces of a fixture's model by kind, a face
// triangulated, and whether the triangulation conforms to its boundary and stays Delaunay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/gml_plain_model.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"

namespace dtr_checks {

inline const auto ModelOf = gml_fixtures::PlainModelOf;
inline const auto Faces = gml_fixtures::FacesOf;

// The first planar face with more than one loop (a face with holes).
inline gml_FaceGI* HoledFace(const gml_GeometricModel& model) {
    for (gml_FaceGI* f : Faces(model))
        if (f->Type() == 1 && f->LoopCount() > 1) return f;
    return nullptr;
}

inline gml_FaceGI* FaceOfType(const gml_GeometricModel& model, int type) {
    for (gml_FaceGI* f : Faces(model))
        if (f->Type() == type) return f;
    return nullptr;
}

inline std::string Reason(const mut_MesException& e) { return e.AsString().c_str(); }

inline std::unique_ptr<dtr_Triang2D> Triangulated(const gml_FaceGI* face) {
    auto t = std::make_unique<dtr_Triang2D>(face, 40 * std::max(1, face->CoedgeCount()), false);
    EXPECT_TRUE(t->Triangable());
    t->Triangulate();
    return t;
}

inline bool HasEdge(dtr_DelPoint* p, const dtr_DelPoint* q) {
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

inline double ParamArea(const dtr_DelTri* t) {
    const dtr_DelPoint* a = t->GetDPoint(0);
    const dtr_DelPoint* b = t->GetDPoint(1);
    const dtr_DelPoint* c = t->GetDPoint(2);
    return 0.5 * std::fabs((b->x(false) - a->x(false)) * (c->y(false) - a->y(false)) -
                           (c->x(false) - a->x(false)) * (b->y(false) - a->y(false)));
}

// Every list entry sits at its index, once; every piece of every segment is an edge; the domain
// triangles' parametric areas add up to the area of the boundary polygon.
inline void CheckConforming(dtr_Triang2D& t, const gml_FaceGI* face, double* areaOut = nullptr) {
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
inline void CheckDelaunay(dtr_Triang2D& t, const std::vector<dtr_DelPoint*>& extra = {}) {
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

}  // namespace dtr_checks
