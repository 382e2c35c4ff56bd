// A point plainly inside a face (see face_point.h).
#include "kernel/query/face_point.h"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <Extrema_ExtPC.hxx>
#include <Extrema_ExtPS.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt2d.hxx>

namespace query_occ {

namespace {

// The parameters of the point's foot on an elementary surface, in closed form (the nearest of
// the feet the engine's projection finds for a point on the surface). False for other surfaces.
bool elementary_foot(const BRepAdaptor_Surface& s, const gp_Pnt& p, double& u, double& v) {
    switch (s.GetType()) {
        case GeomAbs_Plane: ElSLib::Parameters(s.Plane(), p, u, v); return true;
        case GeomAbs_Cylinder: ElSLib::Parameters(s.Cylinder(), p, u, v); return true;
        case GeomAbs_Cone: ElSLib::Parameters(s.Cone(), p, u, v); return true;
        case GeomAbs_Sphere: ElSLib::Parameters(s.Sphere(), p, u, v); return true;
        case GeomAbs_Torus: ElSLib::Parameters(s.Torus(), p, u, v); return true;
        default: return false;
    }
}

// The parameters of the point's foot on any other surface: the nearest of the feet the engine's
// projection finds within the face's bounds, found as the face classifier finds them (so the
// classifier in the parameter plane sees what it sees from the point). One search, where the
// full way runs three (the distance, its classification and the classification again).
bool searched_foot(const BRepAdaptor_Surface& s, const gp_Pnt& p, double tol, double u0, double u1, double v0,
                   double v1, double& u, double& v) {
    Extrema_ExtPS ext;
    ext.Initialize(s, u0, u1, v0, v1, tol, tol);
    ext.Perform(p);
    if (!ext.IsDone() || ext.NbExt() < 1) return false;
    int best = 1;
    for (int i = 2; i <= ext.NbExt(); ++i)
        if (ext.SquareDistance(i) < ext.SquareDistance(best)) best = i;
    ext.Point(best).Parameter(u, v);
    return true;
}

// A periodic parameter brought into the face's bounds as the engine's projection brings it
// (into [lo, lo + period)); false when it falls outside [lo, hi].
bool into_bounds(double& t, bool periodic, double period, double lo, double hi) {
    if (periodic) t = ElCLib::InPeriod(t, lo, lo + period);
    return t >= lo && t <= hi;
}

// Whether the point lies farther than gap from the edge (its curve over its range, and its ends).
// False too where the engine cannot tell.
bool far_from_edge(const TopoDS_Edge& e, const gp_Pnt& p, double gap) {
    if (BRep_Tool::Degenerated(e)) return true;   // a pole or an apex: its vertex is measured
    const BRepAdaptor_Curve c(e);
    const double t0 = c.FirstParameter(), t1 = c.LastParameter();
    const double gapSq = gap * gap;
    if (c.Value(t0).SquareDistance(p) <= gapSq || c.Value(t1).SquareDistance(p) <= gapSq) return false;
    if (c.GetType() == GeomAbs_Line) {
        // The nearest point of the segment in closed form (the engine's search on a line
        // answers nothing where the foot falls beyond the ends).
        const gp_Lin l = c.Line();
        const double t = std::min(std::max(ElCLib::Parameter(l, p), std::min(t0, t1)), std::max(t0, t1));
        return ElCLib::Value(t, l).SquareDistance(p) > gapSq;
    }
    if (c.GetType() == GeomAbs_Circle) {
        // Far from the whole circle is far from the arc; the engine's search has no answer for a
        // point on the axis (every point of the circle is nearest).
        const gp_Circ circ = c.Circle();
        const gp_Vec op(circ.Location(), p);
        const double h = op.Dot(gp_Vec(circ.Axis().Direction()));
        const double rho = std::sqrt(std::max(0.0, op.SquareMagnitude() - h * h));
        const double dr = rho - circ.Radius();
        if (dr * dr + h * h > gapSq) return true;
    }
    Extrema_ExtPC ext(p, c, t0, t1);
    if (!ext.IsDone()) return false;
    for (int i = 1; i <= ext.NbExt(); ++i)
        if (ext.SquareDistance(i) <= gapSq) return false;
    return true;
}

}  // namespace

bool plainly_inside_face(const TopoDS_Face& f, const gp_Pnt& p, double tol, face_foot& out) {
    if (f.IsNull()) return false;
    try {
        const BRepAdaptor_Surface s(f, Standard_False);
        double u = 0.0, v = 0.0;
        double u0, u1, v0, v1;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        if (!elementary_foot(s, p, u, v) && !searched_foot(s, p, tol, u0, u1, v0, v1, u, v)) return false;
        if (!into_bounds(u, s.IsUPeriodic(), s.IsUPeriodic() ? s.UPeriod() : 0.0, u0, u1)) return false;
        if (!into_bounds(v, s.IsVPeriodic(), s.IsVPeriodic() ? s.VPeriod() : 0.0, v0, v1)) return false;
        const gp_Pnt foot = s.Value(u, v);
        const double d = foot.Distance(p);
        if (!(d <= tol)) return false;
        // Well clear of the boundary first (cheap beside the classifier), then inside.
        const double gap = 2.0 * tol;
        for (TopExp_Explorer ex(f, TopAbs_VERTEX); ex.More(); ex.Next())
            if (BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).Distance(p) <= gap) return false;
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
            if (!far_from_edge(TopoDS::Edge(ex.Current()), p, gap)) return false;
        BRepClass_FaceClassifier fc(f, gp_Pnt2d(u, v), tol);
        if (fc.State() != TopAbs_IN) return false;
        out.d = d;
        out.foot = foot;
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

}  // namespace query_occ
