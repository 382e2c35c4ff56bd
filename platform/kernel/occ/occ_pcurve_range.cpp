// Reading an edge's curve on a face at the edge's 3-D parameters (see occ_pcurve_range.h).
#include "kernel/occ/occ_pcurve_range.h"

#include <BRepBuilderAPI_ModifyShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

occ_pcurve_map occ_pcurve_map_of(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    occ_pcurve_map m;
    BRep_Tool::Range(edge, m.a, m.b);
    BRep_Tool::Range(edge, face, m.c, m.d);
    // Equal ranges, bit for bit, keep the identity: only edges whose ranges differ read
    // otherwise than the plain 3-D parameter.
    m.identity = (m.a == m.c && m.b == m.d) || m.b == m.a || m.d == m.c;
    return m;
}

void occ_keep_pcurve_ranges(const TopoDS_Shape& source, BRepBuilderAPI_ModifyShape& op) {
    BRep_Builder bb;
    for (TopExp_Explorer fx(source, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face& face = TopoDS::Face(fx.Current());
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
            if (BRep_Tool::SameRange(edge) || BRep_Tool::Degenerated(edge)) continue;
            const occ_pcurve_map was = occ_pcurve_map_of(edge, face);
            if (was.identity) continue;
            const TopoDS_Shape fi = op.ModifiedShape(face), ei = op.ModifiedShape(edge);
            if (fi.ShapeType() != TopAbs_FACE || ei.ShapeType() != TopAbs_EDGE) continue;
            const TopoDS_Face f2 = TopoDS::Face(fi);
            const TopoDS_Edge e2 = TopoDS::Edge(ei.Oriented(edge.Orientation()));
            const occ_pcurve_map now = occ_pcurve_map_of(e2, f2);
            if (now.a != was.a || now.b != was.b || !now.identity) continue;
            // Only a face curve the operation kept as it was, and not one it moved onto the
            // 3-D range itself, takes the old range back.
            double c0, c1, i0, i1;
            const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, c0, c1);
            const Handle(Geom2d_Curve) pi = BRep_Tool::CurveOnSurface(e2, f2, i0, i1);
            if (pc.IsNull() || pi.IsNull()) continue;
            bool kept = true;
            for (const double w : {0.0, 0.5, 1.0}) {
                const double s = was.c + w * (was.d - was.c);
                kept = kept && pc->Value(s).Distance(pi->Value(s)) <= Precision::PConfusion();
            }
            if (!kept) continue;
            bb.Range(e2, f2, was.c, was.d);
            bb.SameRange(e2, Standard_False);
        }
    }
}
