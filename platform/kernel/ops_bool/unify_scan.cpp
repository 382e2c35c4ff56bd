// The look for what a same-domain unification could join (see unify_scan.h).
#include "kernel/ops_bool/unify_scan.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pnt2d.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp.hxx>
#include <gp_Vec.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BoundedSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

namespace ops_occ {
namespace {

// Far looser than what the unification itself accepts, so that nothing it would join is missed.
constexpr double kAngTol = 1e-6;
constexpr double kLinTol = 1e-3;
// Two edges that meet at a kink of less than this still count as running on smoothly.
constexpr double kSmoothAngle = 1e-3;

double lin_tol(double t1, double t2) { return std::max(kLinTol, 10.0 * (t1 + t2)); }

bool parallel(const gp_Dir& a, const gp_Dir& b) { return a.IsParallel(b, kAngTol); }

Handle(Geom_Surface) basis(Handle(Geom_Surface) s) {
    while (!s.IsNull() && s->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
        s = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)->BasisSurface();
    return s;
}

Handle(Geom_Curve) basis(Handle(Geom_Curve) c) {
    while (!c.IsNull() && c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
    return c;
}

// The plane a surface lies in, when it is flat (a plane, or a spline or swept surface that is);
// false for a surface that is not.
bool flat(const Handle(Geom_Surface)& s, const TopLoc_Location& l, double tol, gp_Pln& pln) {
    if (s->IsKind(STANDARD_TYPE(Geom_Plane))) {
        pln = Handle(Geom_Plane)::DownCast(s)->Pln().Transformed(l.Transformation());
        return true;
    }
    if (s->IsKind(STANDARD_TYPE(Geom_ElementarySurface))) return false;
    GeomLib_IsPlanarSurface planar(s, tol);
    if (!planar.IsPlanar()) return false;
    pln = planar.Plan().Transformed(l.Transformation());
    return true;
}

// Whether a cylinder or swept surface may be a cylinder: a revolved line along the axis, an
// extruded circle (the only swept surfaces the unification takes for cylinders).
bool may_be_cylinder(const Handle(Geom_Surface)& s) {
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return true;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)))
        return basis(Handle(Geom_SurfaceOfRevolution)::DownCast(s)->BasisCurve())->IsKind(STANDARD_TYPE(Geom_Line));
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)))
        return basis(Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s)->BasisCurve())->IsKind(STANDARD_TYPE(Geom_Circle));
    return false;
}

// Two surfaces on other supports, one of them at least not elementary: the unification joins
// them as two planes (splines and swept surfaces that are flat among them) or as two cylinders
// (swept ones among them), else not at all.
bool other_surfaces_possible(const Handle(Geom_Surface)& s1, const TopLoc_Location& l1, const Handle(Geom_Surface)& s2,
                             const TopLoc_Location& l2, double tol) {
    // Offset and other surfaces: assume they may join.
    auto known = [](const Handle(Geom_Surface)& s) {
        return s->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) || s->IsKind(STANDARD_TYPE(Geom_BoundedSurface)) ||
               s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)) || s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion));
    };
    if (!known(s1) || !known(s2)) return true;
    gp_Pln a, b;
    const bool f1 = flat(s1, l1, tol, a), f2 = flat(s2, l2, tol, b);
    if (f1 && f2) return parallel(a.Axis().Direction(), b.Axis().Direction()) && a.Distance(b.Location()) <= tol;
    if (f1 || f2) return false;
    return may_be_cylinder(s1) && may_be_cylinder(s2);
}

// Whether two faces' surfaces may be one.
bool same_surface_possible(const TopoDS_Face& f1, const TopoDS_Face& f2) {
    TopLoc_Location l1, l2;
    const Handle(Geom_Surface) r1 = BRep_Tool::Surface(f1, l1);
    const Handle(Geom_Surface) r2 = BRep_Tool::Surface(f2, l2);
    if (r1.IsNull() || r2.IsNull()) return true;
    if (r1 == r2) return true;
    const Handle(Geom_Surface) s1 = basis(r1), s2 = basis(r2);
    if (s1 == s2) return true;
    const double tol = lin_tol(BRep_Tool::Tolerance(f1), BRep_Tool::Tolerance(f2));
    const bool e1 = s1->IsKind(STANDARD_TYPE(Geom_ElementarySurface)), e2 = s2->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
    if (!e1 || !e2) return other_surfaces_possible(s1, l1, s2, l2, tol);
    // Two elementary surfaces are one only when they coincide, which surfaces of two different
    // kinds never do (but a torus about no hole, which is a sphere).
    const GeomAbs_SurfaceType k1 = GeomAdaptor_Surface(s1).GetType(), k2 = GeomAdaptor_Surface(s2).GetType();
    if (k1 != k2) {
        const bool ball1 = k1 == GeomAbs_Sphere || k1 == GeomAbs_Torus, ball2 = k2 == GeomAbs_Sphere || k2 == GeomAbs_Torus;
        return ball1 && ball2;
    }
    const gp_Trsf t1 = l1.Transformation(), t2 = l2.Transformation();
    switch (k1) {
        case GeomAbs_Plane: {
            const gp_Pln a = Handle(Geom_Plane)::DownCast(s1)->Pln().Transformed(t1);
            const gp_Pln b = Handle(Geom_Plane)::DownCast(s2)->Pln().Transformed(t2);
            return parallel(a.Axis().Direction(), b.Axis().Direction()) && a.Distance(b.Location()) <= tol;
        }
        case GeomAbs_Cylinder: {
            const gp_Cylinder a = Handle(Geom_CylindricalSurface)::DownCast(s1)->Cylinder().Transformed(t1);
            const gp_Cylinder b = Handle(Geom_CylindricalSurface)::DownCast(s2)->Cylinder().Transformed(t2);
            return std::fabs(a.Radius() - b.Radius()) <= tol && parallel(a.Axis().Direction(), b.Axis().Direction()) &&
                   gp_Lin(a.Axis()).Distance(b.Location()) <= tol;
        }
        case GeomAbs_Sphere: {
            const gp_Sphere a = Handle(Geom_SphericalSurface)::DownCast(s1)->Sphere().Transformed(t1);
            const gp_Sphere b = Handle(Geom_SphericalSurface)::DownCast(s2)->Sphere().Transformed(t2);
            return std::fabs(a.Radius() - b.Radius()) <= tol && a.Location().Distance(b.Location()) <= tol;
        }
        case GeomAbs_Torus: {
            const gp_Torus a = Handle(Geom_ToroidalSurface)::DownCast(s1)->Torus().Transformed(t1);
            const gp_Torus b = Handle(Geom_ToroidalSurface)::DownCast(s2)->Torus().Transformed(t2);
            return std::fabs(a.MajorRadius() - b.MajorRadius()) <= tol && std::fabs(a.MinorRadius() - b.MinorRadius()) <= tol &&
                   a.Location().Distance(b.Location()) <= tol && parallel(a.Axis().Direction(), b.Axis().Direction());
        }
        case GeomAbs_Cone: {
            const gp_Cone a = Handle(Geom_ConicalSurface)::DownCast(s1)->Cone().Transformed(t1);
            const gp_Cone b = Handle(Geom_ConicalSurface)::DownCast(s2)->Cone().Transformed(t2);
            return a.Apex().Distance(b.Apex()) <= tol && parallel(a.Axis().Direction(), b.Axis().Direction()) &&
                   std::fabs(std::fabs(a.SemiAngle()) - std::fabs(b.SemiAngle())) <= kAngTol;
        }
        default:
            return true;
    }
}

// Whether two edges run on from one into the other at their common vertex without a kink
// (true where that cannot be told).
bool smooth_at_common_vertex(const TopoDS_Edge& e1, const TopoDS_Edge& e2) {
    TopoDS_Vertex v;
    if (!TopExp::CommonVertex(e1, e2, v)) return true;
    // The tangent leaving the vertex along the edge, whichever way the edge runs.
    auto leaving = [&](const TopoDS_Edge& e, gp_Vec& d) {
        const bool at_first = TopExp::FirstVertex(e).IsSame(v), at_last = TopExp::LastVertex(e).IsSame(v);
        if (at_first == at_last) return false;   // a closed edge, or neither end
        BRepAdaptor_Curve c(e);
        gp_Pnt p;
        c.D1(at_first ? c.FirstParameter() : c.LastParameter(), p, d);
        if (!at_first) d.Reverse();
        return d.Magnitude() > gp::Resolution();
    };
    gp_Vec d1, d2;
    if (!leaving(e1, d1) || !leaving(e2, d2)) return true;
    // The two leave the vertex in opposite directions where one runs on into the other.
    return d1.Angle(-d2) <= kSmoothAngle;
}

// Whether two edges' curves may be one.
bool same_curve_possible(const TopoDS_Edge& e1, const TopoDS_Edge& e2) {
    TopLoc_Location l1, l2;
    double f = 0, l = 0;
    const Handle(Geom_Curve) r1 = BRep_Tool::Curve(e1, l1, f, l);
    const Handle(Geom_Curve) r2 = BRep_Tool::Curve(e2, l2, f, l);
    if (r1.IsNull() || r2.IsNull()) return true;
    const Handle(Geom_Curve) c1 = basis(r1), c2 = basis(r2);
    if (c1 == c2) return true;
    const double tol = lin_tol(BRep_Tool::Tolerance(e1), BRep_Tool::Tolerance(e2));
    // The unification joins curves of one kind only, but for splines, and only where they run on
    // smoothly (within far more than its angle).
    const GeomAbs_CurveType k1 = GeomAdaptor_Curve(c1).GetType(), k2 = GeomAdaptor_Curve(c2).GetType();
    auto spline = [](GeomAbs_CurveType k) { return k == GeomAbs_BSplineCurve || k == GeomAbs_BezierCurve; };
    if (k1 != k2 && !(spline(k1) && spline(k2))) return false;
    if (!smooth_at_common_vertex(e1, e2)) return false;
    const gp_Trsf t1 = l1.Transformation(), t2 = l2.Transformation();
    if (k1 == GeomAbs_Line) {
        const gp_Lin a = Handle(Geom_Line)::DownCast(c1)->Lin().Transformed(t1);
        const gp_Lin b = Handle(Geom_Line)::DownCast(c2)->Lin().Transformed(t2);
        return parallel(a.Direction(), b.Direction()) && a.Distance(b.Location()) <= tol;
    }
    if (k1 == GeomAbs_Circle) {
        const gp_Circ a = Handle(Geom_Circle)::DownCast(c1)->Circ().Transformed(t1);
        const gp_Circ b = Handle(Geom_Circle)::DownCast(c2)->Circ().Transformed(t2);
        return std::fabs(a.Radius() - b.Radius()) <= tol && a.Location().Distance(b.Location()) <= tol &&
               parallel(a.Axis().Direction(), b.Axis().Direction());
    }
    return true;
}

// The distinct shapes of a list (a seam comes twice).
std::vector<TopoDS_Shape> distinct(const TopTools_ListOfShape& l) {
    std::vector<TopoDS_Shape> out;
    for (TopTools_ListOfShape::Iterator it(l); it.More(); it.Next()) {
        const TopoDS_Shape& s = it.Value();
        if (std::none_of(out.begin(), out.end(), [&](const TopoDS_Shape& o) { return o.IsSame(s); })) out.push_back(s);
    }
    return out;
}

// The normal of a face at the middle of one of its edges, outward by the face's orientation;
// false where it cannot be had.
bool normal_at_edge_middle(const TopoDS_Face& f, const TopoDS_Edge& e, gp_Dir& n) {
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, f, first, last);
    if (c.IsNull()) return false;
    BRep_Tool::Range(e, first, last);
    const gp_Pnt2d uv = c->Value(0.5 * (first + last));
    TopLoc_Location l;
    const Handle(Geom_Surface) s = BRep_Tool::Surface(f, l);
    gp_Pnt p;
    gp_Vec du, dv;
    s->D1(uv.X(), uv.Y(), p, du, dv);
    gp_Vec v = du.Crossed(dv);
    if (v.Magnitude() < Precision::Confusion()) return false;
    if (f.Orientation() == TopAbs_REVERSED) v.Reverse();
    n = gp_Dir(v.Transformed(l.Transformation()));
    return true;
}

// Whether the faces on the two sides of an edge may become one: the unification joins faces of
// one shell only, across an edge no third face uses, where their normals agree.
bool pair_may_join(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2) {
    // The surfaces first: most pairs (a plane and the cylinder of a hole in it) are told apart
    // by their kinds alone, without the normals' evaluation.
    if (!same_surface_possible(f1, f2)) return false;
    gp_Dir n1, n2;
    return !(normal_at_edge_middle(f1, e, n1) && normal_at_edge_middle(f2, e, n2) && n1.Angle(n2) > kAngTol);
}

bool faces_may_unify(const TopoDS_Shape& s, const TopTools_IndexedDataMapOfShapeListOfShape* edge_faces) {
    // The shell of each face, by its TShape; a face of two shells (between two solids) counts as
    // in any shell.
    const void* const kAnyShell = &kAngTol;
    std::unordered_map<const void*, const void*> shell_of;
    for (TopExp_Explorer sh(s, TopAbs_SHELL); sh.More(); sh.Next())
        for (TopExp_Explorer f(sh.Current(), TopAbs_FACE); f.More(); f.Next()) {
            auto [it, fresh] = shell_of.emplace(f.Current().TShape().get(), sh.Current().TShape().get());
            if (!fresh && it->second != sh.Current().TShape().get()) it->second = kAnyShell;
        }
    auto same_shell = [&](const TopoDS_Shape& a, const TopoDS_Shape& b) {
        const auto ia = shell_of.find(a.TShape().get()), ib = shell_of.find(b.TShape().get());
        if (ia == shell_of.end() || ib == shell_of.end()) return ia == ib;   // both outside shells
        return ia->second == kAnyShell || ib->second == kAnyShell || ia->second == ib->second;
    };
    TopTools_IndexedDataMapOfShapeListOfShape made;
    if (!edge_faces) TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, made);
    const TopTools_IndexedDataMapOfShapeListOfShape& ef = edge_faces ? *edge_faces : made;
    for (int i = 1; i <= ef.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(ef.FindKey(i));
        if (BRep_Tool::Degenerated(e)) continue;
        const TopTools_ListOfShape& uses = ef.FindFromIndex(i);
        const std::vector<TopoDS_Shape> fs = distinct(uses);
        // An edge used twice by one face other than its seam: an internal edge to take out.
        if (fs.size() == 1 && uses.Extent() > 1 && !BRep_Tool::IsClosed(e, TopoDS::Face(fs.front()))) return true;
        if (fs.size() == 2 && same_shell(fs[0], fs[1]) && pair_may_join(e, TopoDS::Face(fs[0]), TopoDS::Face(fs[1])))
            return true;
    }
    return false;
}

bool edges_may_unify(const TopoDS_Shape& s, const TopTools_MapOfShape& kept) {
    TopTools_IndexedDataMapOfShapeListOfShape ve;
    TopExp::MapShapesAndAncestors(s, TopAbs_VERTEX, TopAbs_EDGE, ve);
    for (int i = 1; i <= ve.Extent(); ++i) {
        if (kept.Contains(ve.FindKey(i))) continue;
        std::vector<TopoDS_Shape> es = distinct(ve.FindFromIndex(i));
        es.erase(std::remove_if(es.begin(), es.end(), [](const TopoDS_Shape& e) { return BRep_Tool::Degenerated(TopoDS::Edge(e)); }),
                 es.end());
        if (es.size() == 2 && same_curve_possible(TopoDS::Edge(es[0]), TopoDS::Edge(es[1]))) return true;
    }
    return false;
}

}  // namespace

namespace {
// The frame of a face's periodic elementary surface, placed (false for other surfaces).
bool periodic_frame(const TopoDS_Face& f, gp_Ax3& frame) {
    TopLoc_Location l;
    const Handle(Geom_Surface) s = basis(BRep_Tool::Surface(f, l));
    if (s.IsNull() || !s->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) || s->IsKind(STANDARD_TYPE(Geom_Plane)))
        return false;
    frame = Handle(Geom_ElementarySurface)::DownCast(s)->Position().Transformed(l.Transformation());
    return true;
}
}  // namespace

TopTools_MapOfShape edges_between_turned_frames(const TopoDS_Shape& s) {
    TopTools_MapOfShape out;
    TopTools_IndexedDataMapOfShapeListOfShape ef;
    TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, ef);
    for (int i = 1; i <= ef.Extent(); ++i) {
        const std::vector<TopoDS_Shape> fs = distinct(ef.FindFromIndex(i));
        if (fs.size() != 2) continue;
        const TopoDS_Face& f1 = TopoDS::Face(fs[0]);
        const TopoDS_Face& f2 = TopoDS::Face(fs[1]);
        gp_Ax3 a, b;
        if (!periodic_frame(f1, a) || !periodic_frame(f2, b) || !same_surface_possible(f1, f2)) continue;
        const bool same_frame = a.Direct() == b.Direct() && a.Direction().Angle(b.Direction()) <= kAngTol &&
                                a.XDirection().Angle(b.XDirection()) <= kAngTol;
        if (!same_frame) out.Add(ef.FindKey(i));
    }
    return out;
}

bool faces_may_join_across(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2) {
    return pair_may_join(e, f1, f2);
}

bool may_unify(const TopoDS_Shape& s, bool edges, bool faces, const TopTools_MapOfShape& kept,
               const TopTools_IndexedDataMapOfShapeListOfShape* edge_faces) {
    if (s.IsNull()) return false;
    return (faces && faces_may_unify(s, edge_faces)) || (edges && edges_may_unify(s, kept));
}

}  // namespace ops_occ
