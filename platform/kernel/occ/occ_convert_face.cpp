// Faces of the entity model as Open CASCADE faces: planar faces and bands between two circles
// built exactly, every other face through the periodic-face builder or the repair path.
#include "kernel/occ/occ_convert_detail.h"
#include "kernel/occ/occ_periodic_face.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <BRepAdaptor_Curve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

using namespace occ_detail;

namespace {

// A planar face with the given wires (edges oriented about the plane's normal); null when an
// edge leaves the plane by more than its tolerance (a tolerant edge: the repair path sets its
// p-curve and tolerance).
TopoDS_Face plane_face(const Handle(Geom_Surface)& s, const std::vector<std::vector<TopoDS_Edge>>& loops) {
    const gp_Pln pln = Handle(Geom_Plane)::DownCast(s)->Pln();
    for (const auto& edges : loops)
        for (const TopoDS_Edge& e : edges) {
            double t0 = 0, t1 = 0;
            TopLoc_Location loc;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, loc, t0, t1);
            if (c.IsNull() || !loc.IsIdentity() || BRep_Tool::Degenerated(e)) return TopoDS_Face();
            const double tol = std::max(BRep_Tool::Tolerance(e), Precision::Confusion());
            for (double a : {0.0, 0.3, 0.5, 0.7, 1.0})
                if (pln.Distance(c->Value(t0 + a * (t1 - t0))) > tol) return TopoDS_Face();
        }
    const Handle(Geom_Surface)& pl = s;
    BRep_Builder bb;
    TopoDS_Face tf;
    bb.MakeFace(tf, pl, Precision::Confusion());
    for (const auto& edges : loops) {
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (const TopoDS_Edge& te : edges) bb.Add(w, te);
        w.Closed(BRep_Tool::IsClosed(w));
        bb.Add(tf, w);
    }
    // Stored p-curves: the algorithms would otherwise project the edges again at every look-up.
    for (const auto& edges : loops)
        for (const TopoDS_Edge& te : edges) BRepLib::BuildPCurveForEdgeOnPlane(te, tf);
    return tf;
}

// Whether the p-curve on the surface follows the edge's curve within tol (a few samples).
bool pcurve_follows(const Handle(Geom_Surface)& s, const Handle(Geom2d_Curve)& pc, const Handle(Geom_Curve)& c, double t0,
                    double t1, double tol) {
    for (double a : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double t = t0 + a * (t1 - t0);
        const gp_Pnt2d uv = pc->Value(t);
        if (s->Value(uv.X(), uv.Y()).Distance(c->Value(t)) > tol) return false;
    }
    return true;
}

// The face of a cylinder or cone between two full circles about its axis (each the only edge of
// its loop, oriented about the surface normal), with an exact seam: the generator line through
// the circles' vertices, its p-curves at u0 and u0 + 2 pi. Null when the face is not of that
// kind (then the general repair path builds it).
TopoDS_Face band_face(const Handle(Geom_Surface)& s, const TopoDS_Edge& ea, const TopoDS_Edge& eb, std::size_t n_edges) {
    if (n_edges != 2) return TopoDS_Face();
    Handle(Geom_CylindricalSurface) cyl = Handle(Geom_CylindricalSurface)::DownCast(s);
    Handle(Geom_ConicalSurface) cone = Handle(Geom_ConicalSurface)::DownCast(s);
    if (cyl.IsNull() && cone.IsNull()) return TopoDS_Face();
    auto uv_of = [&](const gp_Pnt& p, double& u, double& v) {
        if (!cyl.IsNull()) ElSLib::Parameters(cyl->Cylinder(), p, u, v);
        else ElSLib::Parameters(cone->Cone(), p, u, v);
    };
    struct ring {
        TopoDS_Edge e;
        TopoDS_Vertex vx;
        Handle(Geom_Curve) c;
        double t0 = 0, t1 = 0, u = 0, v = 0;
    };
    ring r[2];
    const TopoDS_Edge in[2] = {ea, eb};
    for (int i = 0; i < 2; ++i) {
        r[i].e = in[i];
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(in[i], v1, v2);
        if (v1.IsNull() || !v1.IsSame(v2) || BRep_Tool::Degenerated(in[i])) return TopoDS_Face();
        TopLoc_Location loc;
        r[i].c = BRep_Tool::Curve(in[i], loc, r[i].t0, r[i].t1);
        if (r[i].c.IsNull() || !loc.IsIdentity() || std::fabs(r[i].t1 - r[i].t0 - 2 * M_PI) > kernel_tol::angle) return TopoDS_Face();
        if (!Handle(Geom_Circle)::DownCast(r[i].c)) return TopoDS_Face();
        r[i].vx = v1;
        uv_of(BRep_Tool::Pnt(v1), r[i].u, r[i].v);
    }
    // Lower circle first; the vertices must lie on one generator.
    if (r[0].v > r[1].v) std::swap(r[0], r[1]);
    double du = std::fmod(std::fabs(r[1].u - r[0].u), 2 * M_PI);
    if (std::min(du, 2 * M_PI - du) > kernel_tol::angle) return TopoDS_Face();
    const double len = r[1].v - r[0].v;
    if (len <= Precision::Confusion()) return TopoDS_Face();
    const double u0 = r[0].u;
    const double tol = std::max({BRep_Tool::Tolerance(r[0].e), BRep_Tool::Tolerance(r[1].e), Precision::Confusion()});

    BRep_Builder bb;
    TopoDS_Face tf;
    bb.MakeFace(tf, s, Precision::Confusion());
    // Circles: v constant, u running with the circle's angle one way or the other. On a face
    // oriented about the normal the lower circle runs towards +u, the upper one towards -u.
    for (int i = 0; i < 2; ++i) {
        gp_Pnt p;
        gp_Vec dc, du_s, dv_s;
        r[i].c->D1(r[i].t0, p, dc);
        s->D1(u0, r[i].v, p, du_s, dv_s);
        const double k = dc.Dot(du_s) >= 0 ? 1.0 : -1.0;
        const double dir = r[i].e.Orientation() == TopAbs_REVERSED ? -k : k;
        if ((i == 0) != (dir > 0)) return TopoDS_Face();
        const double ustart = k > 0 ? u0 : u0 + 2 * M_PI;
        Handle(Geom2d_Line) pc = new Geom2d_Line(gp_Pnt2d(ustart - k * r[i].t0, r[i].v), gp_Dir2d(k, 0));
        if (!pcurve_follows(s, pc, r[i].c, r[i].t0, r[i].t1, 10 * tol)) return TopoDS_Face();
        bb.UpdateEdge(r[i].e, pc, tf, BRep_Tool::Tolerance(r[i].e));
    }
    // The seam, from the lower vertex up: forward on the u0 + 2 pi side, reversed on the u0 side.
    const gp_Pnt pa = BRep_Tool::Pnt(r[0].vx), pb = BRep_Tool::Pnt(r[1].vx);
    if (pa.Distance(pb) <= Precision::Confusion()) return TopoDS_Face();
    Handle(Geom_Line) ln = new Geom_Line(pa, gp_Dir(gp_Vec(pa, pb)));
    const double t1 = pa.Distance(pb);
    Handle(Geom2d_Line) right = new Geom2d_Line(gp_Pnt2d(u0 + 2 * M_PI, r[0].v), gp_Dir2d(0, 1));
    Handle(Geom2d_Line) left = new Geom2d_Line(gp_Pnt2d(u0, r[0].v), gp_Dir2d(0, 1));
    if (std::fabs(t1 - len) > 10 * tol || !pcurve_follows(s, left, ln, 0.0, t1, 10 * tol)) return TopoDS_Face();
    TopoDS_Edge seam;
    bb.MakeEdge(seam, ln, tol);
    bb.Add(seam, r[0].vx.Oriented(TopAbs_FORWARD));
    bb.Add(seam, r[1].vx.Oriented(TopAbs_REVERSED));
    bb.Range(seam, 0.0, t1);
    bb.UpdateEdge(seam, right, left, tf, tol);
    bb.Range(seam, tf, 0.0, t1);
    TopoDS_Wire w;
    bb.MakeWire(w);
    bb.Add(w, r[0].e);
    bb.Add(w, seam.Oriented(TopAbs_FORWARD));
    bb.Add(w, r[1].e);
    bb.Add(w, seam.Oriented(TopAbs_REVERSED));
    w.Closed(Standard_True);
    bb.Add(tf, w);
    return tf;
}

}  // namespace

TopoDS_Face occ_converter_state::face(FACE* f) {
    TopoDS_Shape s = find(f);
    if (!s.IsNull()) return TopoDS::Face(s);
    if (!f->geometry()) occ_fail(f);
    if (use_cached(f)) return TopoDS::Face(find(f));
    built.push_back(f);
    const surface& sf = f->geometry()->equation();
    const geom_surface_impl& si = sf.impl();
    const bool rev = (si.nsign < 0) != (f->sense() == REVERSED);
    BRep_Builder bb;
    std::vector<std::vector<TopoDS_Edge>> loops;
    bool point_loop = false;
    for (LOOP* l = f->loop(); l; l = l->next()) {
        std::vector<TopoDS_Edge> edges;
        for (COEDGE* c : coedge_chain(l->start())) {
            EDGE* e = c->edge();
            if (!e || !e->geometry()) {   // point loop (apex, pole)
                point_loop = true;
                continue;
            }
            TopoDS_Edge te = edge(e);
            const bool along = (c->sense() == REVERSED) == edge_flip[e];
            // Wires of the TShape run about the surface handle's normal.
            edges.push_back(TopoDS::Edge(te.Oriented((along != rev) ? TopAbs_FORWARD : TopAbs_REVERSED)));
        }
        if (edges.empty()) continue;
        if (rev) std::reverse(edges.begin(), edges.end());
        loops.push_back(std::move(edges));
    }
    // Faces Open CASCADE takes as they are: planes bounded by loops (p-curves on planes are
    // computed when asked for) and bands of cylinders and cones between two circles, which get
    // an exact seam (a line with its two p-curves).
    TopoDS_Face fast;
    if (!point_loop && !loops.empty()) {
        if (Handle(Geom_Plane)::DownCast(si.h)) fast = plane_face(si.h, loops);
        else if (loops.size() == 2) fast = band_face(si.h, loops[0][0], loops[1][0], loops[0].size() + loops[1].size());
    }
    // Other faces on spheres, cylinders and cones: a frame whose cut runs through vertices gives
    // them exact seams without splitting an edge.
    if (fast.IsNull() && !point_loop) {
        std::vector<occ_edge_split> splits;
        fast = occ_exact_periodic_face(si.h, loops, &splits);
        // Edges the face holds in pieces (where its seam meets them): the other faces take the
        // pieces in their place when the shell is put together. An edge some other face split
        // already cannot be split again: that face goes the repair path instead.
        for (const occ_edge_split& sp : splits)
            if (ctx->IsRecorded(sp.edge)) fast.Nullify();
        if (!fast.IsNull() && !splits.empty()) {
            repaired = true;
            for (const occ_edge_split& sp : splits) {
                TopoDS_Wire w;
                bb.MakeWire(w);
                for (const TopoDS_Edge& pe : sp.pieces) bb.Add(w, pe);
                ctx->Replace(sp.edge, w);
            }
        }
    }
    if (!fast.IsNull()) {
        face_rev[f] = rev;
        TopoDS_Face out = TopoDS::Face(fast.Oriented(rev ? TopAbs_REVERSED : TopAbs_FORWARD));
        record(f, out);
        return out;
    }
    TopoDS_Face tf;
    bb.MakeFace(tf, si.h, Precision::Confusion());
    for (const auto& edges : loops) {
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (const TopoDS_Edge& te : edges) bb.Add(w, te);
        bb.Add(tf, w);
    }
    // P-curves, missing seams and natural bounds (faces on periodic surfaces without seam edges).
    TopoDS_Face fixed = tf;
    try {
        ShapeFix_Face fix(tf);
        fix.SetContext(ctx);
        repaired = true;
        ++fixed_faces;
        fix.SetPrecision(Precision::Confusion());
        fix.FixOrientationMode() = 0;
        fix.Perform();
        fixed = fix.Face();
        // Edges the fix replaced must stay the single shared sub-shape of their entity.
        remap();
    } catch (const Standard_Failure&) {
        occ_fail(f);
    }
    if (fixed.IsNull()) occ_fail(f);
    face_rev[f] = rev;
    TopoDS_Face out = TopoDS::Face(fixed.Oriented(rev ? TopAbs_REVERSED : TopAbs_FORWARD));
    record(f, out);
    return out;
}
