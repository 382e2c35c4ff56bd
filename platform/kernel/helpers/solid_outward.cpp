// Whether the solids of a shape are surely bounded the right way round (see solid_outward.h).
//
// The argument: the shape's bounding box (the engine's own, from the curves and surfaces, not a
// triangulation) holds every face; a plane face lying at the box's top along an axis, within the
// tolerances, has nothing of the solid above it, so the points just outside it (on the side its
// outward normal points to) are joined to infinity without crossing a face. Those points are
// outside the material by the face's orientation, and so is infinity. The bound is trusted only
// on the surfaces and curves whose boxes the engine bounds from their definition (elementary
// ones, Bezier and B-spline poles); any other kind, or a face internal or external, leaves the
// answer to the engine.
#include "kernel/helpers/solid_outward.h"

#include <algorithm>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace ops_occ {

namespace {

Handle(Geom_Surface) basis_of(Handle(Geom_Surface) s) {
    for (Handle(Geom_RectangularTrimmedSurface) t; !(t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)).IsNull();)
        s = t->BasisSurface();
    return s;
}

Handle(Geom_Curve) basis_of(Handle(Geom_Curve) c) {
    for (Handle(Geom_TrimmedCurve) t; !(t = Handle(Geom_TrimmedCurve)::DownCast(c)).IsNull();) c = t->BasisCurve();
    return c;
}

bool box_from_definition(const Handle(Geom_Surface)& s) {
    return s->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) || s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) ||
           s->IsKind(STANDARD_TYPE(Geom_BezierSurface));
}

bool box_from_definition(const Handle(Geom_Curve)& c) {
    return c->IsKind(STANDARD_TYPE(Geom_Line)) || c->IsKind(STANDARD_TYPE(Geom_Circle)) ||
           c->IsKind(STANDARD_TYPE(Geom_Ellipse)) || c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) ||
           c->IsKind(STANDARD_TYPE(Geom_BezierCurve));
}

// The box of a plane face is that of its edges' curves: each must be of a kind bounded from its
// definition (a degenerate edge adds nothing).
bool plane_edges_bounded(const TopoDS_Face& f, double& tol) {
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(e)) continue;
        double first = 0, last = 0;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
        if (c.IsNull() || !box_from_definition(basis_of(c))) return false;
        tol = std::max(tol, BRep_Tool::Tolerance(e));
    }
    return true;
}

// The outward normal of a plane face as the solid holds it.
gp_Vec outward_normal(const TopoDS_Face& f) {
    TopLoc_Location loc;
    const Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
    gp_Pnt p;
    gp_Vec du, dv;
    s->D1(0.0, 0.0, p, du, dv);
    if (!loc.IsIdentity()) {
        du.Transform(loc.Transformation());
        dv.Transform(loc.Transformation());
    }
    gp_Vec n = du.Crossed(dv);
    if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
    return n;
}

bool solid_surely_outward(const TopoDS_Shape& solid) {
    double tol = 0.0;
    std::vector<TopoDS_Face> planes;
    for (TopExp_Explorer ex(solid, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& f = TopoDS::Face(ex.Current());
        if (f.Orientation() != TopAbs_FORWARD && f.Orientation() != TopAbs_REVERSED) return false;
        TopLoc_Location loc;
        const Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
        if (s.IsNull()) return false;
        const Handle(Geom_Surface) b = basis_of(s);
        if (!box_from_definition(b)) return false;
        tol = std::max(tol, BRep_Tool::Tolerance(f));
        if (b->IsKind(STANDARD_TYPE(Geom_Plane))) {
            if (!plane_edges_bounded(f, tol)) return false;
            planes.push_back(f);
        }
    }
    if (planes.empty()) return false;
    for (TopExp_Explorer ex(solid, TopAbs_EDGE); ex.More(); ex.Next())
        tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
    for (TopExp_Explorer ex(solid, TopAbs_VERTEX); ex.More(); ex.Next())
        tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Vertex(ex.Current())));
    Bnd_Box box;
    BRepBndLib::Add(solid, box, Standard_False);
    if (box.IsVoid() || box.IsWhole() || box.IsOpen()) return false;
    double lo[3], hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const double eps = 2.0 * tol + Precision::Confusion();
    for (const TopoDS_Face& f : planes) {
        gp_Vec n = outward_normal(f);
        if (n.Magnitude() <= gp::Resolution()) continue;
        n.Normalize();
        const double along[3] = {n.X(), n.Y(), n.Z()};
        int axis = -1;
        for (int k = 0; k < 3; ++k)
            if (std::abs(along[k]) >= 0.9) axis = k;
        if (axis < 0) continue;
        Bnd_Box fb;
        BRepBndLib::Add(f, fb, Standard_False);
        if (fb.IsVoid() || fb.IsOpen()) continue;
        double flo[3], fhi[3];
        fb.Get(flo[0], flo[1], flo[2], fhi[0], fhi[1], fhi[2]);
        // The whole face at the top of the solid along its outward normal.
        if (along[axis] > 0 ? flo[axis] >= hi[axis] - eps : fhi[axis] <= lo[axis] + eps) return true;
    }
    return false;
}

}  // namespace

bool solids_surely_outward(const TopoDS_Shape& s) {
    if (s.IsNull()) return true;
    try {
        for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next())
            if (!solid_surely_outward(ex.Current())) return false;
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

}  // namespace ops_occ
