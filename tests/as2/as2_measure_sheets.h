#pragma once
// The sheets of the subdivider's measure suites: a planar sheet with its subdivider, the strip
// whose cuts are known, and a square sheet with a circular arc for a side.

#include <cmath>
#include <memory>
#include <vector>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_plane_face.h"
#include "as2_test_support.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "max/impl/max_MedialAxis.h"

namespace as2_measures {

class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() {
        if (!m_FaceMATable) m_FaceMATable = new as2_FaceMATable(100);
    }
};

// A planar sheet with its subdivider.
struct Sheet {
    explicit Sheet(cax_BODY body) : model(gml_fixtures::PlainModelOf(body)) {
        if (model) face = As2PlaneFace(*model);
    }
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    max_MedialAxis* Axis() { return sub.GetMedialAxis(face); }
    // The coedge that starts at the corner (x, y).
    const gml_CoedgeGI* CoedgeFrom(double x, double y) const { return As2CoedgeFrom(face, x, y); }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

// A strip 40 x 4: triangles far from its corners whose cuts are made unusable through the
// edges' cached measures, so that which triangles give a cut is known.
struct Strip : Sheet {
    Strip() : Sheet(std::vector<double>{0, 0, 40, 0, 40, 4, 0, 4}) {}
    double CentroidX(const dtr_DelTri* t) const {
        double x = 0;
        for (int i = 0; i < 3; ++i) x += t->GetDPoint(i)->GetPosition3D().X() / 3.0;
        return x;
    }
    bool SharesEdge(const dtr_DelTri* a, const std::vector<const dtr_DelTri*>& others) const {
        for (const dtr_DelTri* b : others)
            if (a == b || const_cast<dtr_DelTri*>(a)->CommonEdge(b)) return true;
        return false;
    }
    // The first domain triangle with its centroid in [lo, hi] that shares no edge with `taken`.
    const dtr_DelTri* Pick(double lo, double hi, std::vector<const dtr_DelTri*>& taken) {
        for (const dtr_DelTri* t : Axis()->GetDomainTriangles()) {
            const double x = CentroidX(t);
            if (x < lo || x > hi || SharesEdge(t, taken)) continue;
            taken.push_back(t);
            return t;
        }
        return nullptr;
    }
    // Every inner edge of the triangle measures `value` (BSQM, no penalty).
    void Measure(const dtr_DelTri* t, double value) {
        for (int i = 0; i < 3; ++i) {
            dtr_DelEdge* e = t->GetDelEdge(i);
            if (Axis()->DDT()->IsDelEdgeOnBndr(e->origin(), e->dest())) continue;
            e->SetSplitQualityFlag(true);
            e->SetSQM(value);
            e->SetPenalty(0.0);
        }
    }
    void Unusable(const dtr_DelTri* t) { Measure(t, 60000.0); }
    std::unique_ptr<as2_SplitDataForm> Best(const dtr_DelTri* t, double bound) {
        as2_SplitDataForm* r = nullptr;
        sub.BestSplitInTriangle(face, t, bound, r);
        return std::unique_ptr<as2_SplitDataForm>(r);
    }
};

// A square sheet 10 x 10 whose bottom is a circular arc of 90 degrees bulging out of the face
// (convex) or into it (concave), and whose top with `convexTop` is an arc of 60 degrees bulging
// out.
inline Sheet ArcSheet(bool convexBottom, bool convexTop = false) {
    mut_test::Start();
    std::vector<mut_test::Piece> loop;
    loop.push_back(convexBottom ? mut_test::Arc(0, 0, 10, 0, 5, 5) : mut_test::Arc(0, 0, 10, 0, 5, -5, true));
    loop.push_back({10, 0, 10, 10});
    if (convexTop)
        loop.push_back(mut_test::Arc(10, 10, 0, 10, 5, 10 - 10 * std::cos(M_PI / 6)));
    else
        loop.push_back({10, 10, 0, 10});
    loop.push_back({0, 10, 0, 0});
    return Sheet(cax_BODY{mut_test::BoundaryBody(loop)});
}

}  // namespace as2_measures
