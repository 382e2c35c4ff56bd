/*
 * Builds a geometric model over a body and sorts its components into typed lists once, at
 * construction; the lookups then scan those lists linearly. The guard saves an entity's back
 * pointers and writes them back on destruction.
 */
#include "coedge_fixture.h"

#include "aci/impl/aci_caxBackPointer.h"
#include "app/gsl/gsl_Point.h"

namespace coedge_test {

namespace {
template <class T>
std::vector<T*> Kind(const gml_GeometricModel& model, gml_CompType kind) {
    std::vector<T*> out;
    const gml_GeometricModel::CompList& list = model.GetComps(kind);
    // A component that is not a T is entered as null and keeps its place.
    for (int i = 0; i < list.length(); ++i) out.push_back(dynamic_cast<T*>(list[i]));
    return out;
}
}  // namespace

// Construct the guard before the test object: locals are destroyed in reverse order, so the
// restore then runs last.
BackPointerGuard::BackPointerGuard(cax_ENTITY entity) : m_Entity(entity) {
    cax_BackPointer_Get(&m_Entity, &m_Current);
    cax_BackPointer_GetOriginal(&m_Entity, &m_Original);
}

BackPointerGuard::~BackPointerGuard() { cax_BackPointer_Change(&m_Entity, m_Current, m_Original, 0); }

Components::Components(BODY* body) : m_Body(body) {
    if (!body) {
        m_Model = new gml_GeometricModel();
        return;
    }
    cax_BODY handle = CaxBody(body);
    m_Model = new gml_GeometricModel(&handle);
    m_Vertices = Kind<gml_VertexGI>(*m_Model, VERTEX_TYPE);
    m_Coedges = Kind<gml_CoedgeGI>(*m_Model, COEDGE_TYPE);
    m_Faces = Kind<gml_FaceGI>(*m_Model, FACE_TYPE);
    m_Cells = Kind<gml_CellGI>(*m_Model, CELL_TYPE);
}

Components::~Components() { delete m_Model; }

gml_CoedgeGI* Components::CoedgeBetween(const gsl_Point& a, const gsl_Point& b) const {
    for (gml_CoedgeGI* c : m_Coedges) {
        gsl_Point s, t;
        c->StartPoint(s);
        c->EndPoint(t);
        // Partner coedges on one edge have the same end points; the first in list order is
        // returned, whichever way it runs.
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

}  // namespace coedge_test
