/*
 * Wraps a kernel body in a geometric model and finds faces, vertices and coedges in it by count or
 * position, so tests need not rely on the kernel's numbering. Both constructors go through Wrap,
 * which sets the model and the default face that the loop lookups use. Lookups that find nothing
 * return null.
 */
#include "mut_face_fixture.h"

#include "aci/impl/aci_Handles.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace mut_test {

PlanarFace::PlanarFace(const std::vector<Piece>& boundary) { Wrap(BoundaryBody(boundary)); }

PlanarFace::PlanarFace(BODY* body) {
    Wrap(body);
}

// Call this once per object, since a second call would lose the first model. A null body still
// gets an empty model, which keeps Model() usable while Face() stays null.
void PlanarFace::Wrap(BODY* body) {
    if (!body) {
        m_Model = new gml_GeometricModel();
        return;
    }
    cax_BODY handle = CaxBody(body);
    m_Model = new gml_GeometricModel(&handle);
    const gml_GeometricModel::CompList& list = m_Model->GetComps(FACE_TYPE);
    if (list.length() > 0) m_Face = dynamic_cast<const gml_FaceGI*>(list[0]);
}

PlanarFace::~PlanarFace() { delete m_Model; }

const gml_FaceGI* PlanarFace::FaceWithLoops(int loops) const {
    const gml_GeometricModel::CompList& list = m_Model->GetComps(FACE_TYPE);
    const gml_FaceGI* found = nullptr;
    // There is no early exit, so a later match replaces an earlier one.
    for (int i = 0; i < list.length(); ++i) {
        auto* f = dynamic_cast<const gml_FaceGI*>(list[i]);
        if (f && f->LoopCount() == loops) found = f;
    }
    return found;
}

const gml_VertexGI* PlanarFace::VertexAt(double x, double y, double z) const {
    const gml_GeometricModel::CompList& list = m_Model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < list.length(); ++i) {
        auto* v = dynamic_cast<const gml_VertexGI*>(list[i]);
        if (v && At(v).GetDistance(gsl_Point(x, y, z)) < 1e-6) return v;
    }
    return nullptr;
}

const gml_CoedgeGI* PlanarFace::CoedgeFrom(double ax, double ay, double bx, double by) const {
    if (!m_Face) return nullptr;
    const gml_CoedgeGI* c = m_Face->LoopFirstCoedge(1);
    // Next() goes round the loop, so the count ends the walk. Direction matters: a coedge from b
    // to a is no match.
    for (int k = 0; c && k < m_Face->LoopCoedgeCount(1); ++k, c = c->Next()) {
        gsl_Point s, e;
        c->StartPoint(s);
        c->EndPoint(e);
        if (s.GetDistance(gsl_Point(ax, ay, 0)) < 1e-6 && e.GetDistance(gsl_Point(bx, by, 0)) < 1e-6) return c;
    }
    return nullptr;
}

std::vector<const gml_VertexGI*> PlanarFace::LoopVertices() const {
    std::vector<const gml_VertexGI*> out;
    if (!m_Face) return out;
    // Loops are numbered from 1, so this is the last one.
    const int loop = m_Face->LoopCount();
    const gml_CoedgeGI* c = m_Face->LoopFirstCoedge(loop);
    for (int k = 0; c && k < m_Face->LoopCoedgeCount(loop); ++k, c = c->Next()) out.push_back(c->StartVertex());
    return out;
}

gsl_Point At(const gml_VertexGI* v) {
    gsl_Point p;
    if (v) v->GetCoords(p);
    return p;
}

}  // namespace mut_test
