#include "coedge_fixture.h"

#include <cstddef>

#include "app/gsl/gsl_Point.h"

namespace gml_test {

namespace {
// The objects only keep their model's address; these tests ask nothing of the model.
alignas(std::max_align_t) unsigned char g_ModelStandIn[64];
}  // namespace

Components::Components(BODY* body) {
    for (ENTITY* e : gml_test::Vertices(body)) m_Vertices.push_back(new gml_VertexGI(Model(), CaxEntity(e)));
    for (ENTITY* e : gml_test::Coedges(body)) m_Coedges.push_back(new gml_CoedgeGI(Model(), CaxEntity(e)));
    for (ENTITY* e : gml_test::Faces(body)) m_Faces.push_back(new gml_FaceGI(Model(), CaxEntity(e)));
    for (ENTITY* e : gml_test::Cells(body)) m_Cells.push_back(new gml_CellGI(Model(), CaxEntity(e)));
}

Components::~Components() {
    for (auto* c : m_Coedges) delete c;
    for (auto* f : m_Faces) delete f;
    for (auto* v : m_Vertices) delete v;
    for (auto* c : m_Cells) delete c;
}

gml_GeometricModel& Components::Model() { return *reinterpret_cast<gml_GeometricModel*>(g_ModelStandIn); }

gml_CoedgeGI* Components::CoedgeBetween(const gsl_Point& a, const gsl_Point& b) const {
    for (gml_CoedgeGI* c : m_Coedges) {
        gsl_Point s, t;
        c->StartPoint(s);
        c->EndPoint(t);
        if ((s.GetDistance(a) < 1e-6 && t.GetDistance(b) < 1e-6) || (s.GetDistance(b) < 1e-6 && t.GetDistance(a) < 1e-6))
            return c;
    }
    return nullptr;
}

gml_VertexGI* Components::VertexAt(const gsl_Point& p) const {
    for (gml_VertexGI* v : m_Vertices) {
        gsl_Point q;
        v->GetCoords(q);
        if (q.GetDistance(p) < 1e-6) return v;
    }
    return nullptr;
}

}  // namespace gml_test
