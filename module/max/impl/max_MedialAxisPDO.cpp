/*
 * Draws a medial axis through a renderer, with one polyline per edge and one marker per node. Both
 * take their positions from triangle circumcentres mapped onto a face, so a line passes through
 * the same kind of point that the markers stand on. Draw sets a colour before each pass and draws
 * the nodes after the edges.
 */
#include "max/impl/max_MedialAxisPDO.h"

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Marker.h"
#include "app/g3d/g3d_Point.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_FaceGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace {

constexpr int kPolyline = 3;
constexpr int kEndPrimitive = 0;
constexpr int kMarkerSize = 9;

// The face's point at the triangle's (u, v) circumcentre.
g3d_Point PointOf(const dtr_DelTri* t, const gml_FaceGI* face) {
    // The const is cast away because asking for the centre may fill the triangle's cache, even
    // while drawing a const axis.
    const gsl_Point& uv = const_cast<dtr_DelTri*>(t)->CCentre(face);
    gsl_Point p;
    face->EvaluatePositionAtUV(p, uv.X(), uv.Y());
    return g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()), 1.0f);
}

const gml_FaceGI* FaceOf(const max_MedialAxis& axis) {
    // The triangulation's parent face is preferred; the axis's own face serves only when there is
    // no triangulation.
    return axis.DDT() != nullptr ? axis.DDT()->GetParentFace() : &axis.Face();
}

}  // namespace

void max_MedialAxisPDO::Draw(gdr_Renderer& renderer) const {
    renderer.SetColor(g3d_Color(0.33f, 0.33f, 0.1f, 1.0f));
    DrawMAEdges(renderer);
    renderer.SetColor(g3d_Color(0.8f, 0.8f, 0.4f, 1.0f));
    DrawMANodes(renderer);
}

void max_MedialAxisPDO::DrawMAEdges(gdr_Renderer& renderer) const {
    const gml_FaceGI* face = FaceOf(m_Axis);
    for (const max_MedialAxisEdge* e : m_Axis.MAEdges()) {
        renderer.BeginPrimitive(kPolyline);
        for (int i = 0; i < e->NumTriangles(); ++i) renderer.AddVertex(PointOf(e->GetTriangle(i), face));
        renderer.EndPrimitive(kEndPrimitive);
    }
}

void max_MedialAxisPDO::DrawMANodes(gdr_Renderer& renderer) const {
    const gml_FaceGI* face = FaceOf(m_Axis);
    renderer.SetMarkerScale(2.0f);
    // One marker serves the whole loop, so its kind carries over: a J node followed by an E node
    // draws both with kind 4.
    g3d_Marker marker;
    for (const max_MedialAxisNode* n : m_Axis.MANodes()) {
        switch (n->Triangle()->type()) {
        case dtr_I_TYPE: marker.SetKind(5); break;
        case dtr_J_TYPE: marker.SetKind(4); break;
        case dtr_C_TYPE: marker.SetKind(8); break;
        case dtr_T_TYPE: marker.SetKind(10); break;
        default: break;  // the kind of the marker before
        }
        renderer.DrawMarker(marker, PointOf(n->Triangle(), face), kMarkerSize);
    }
}
