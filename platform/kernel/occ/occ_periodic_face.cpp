// Faces on spheres, cylinders and cones with exact seams (see occ_periodic_face.h).
#include "kernel/occ/occ_periodic_face.h"
#include "kernel/occ/occ_periodic_detail.h"

#include <algorithm>
#include <cmath>

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Torus.hxx>
#include <GeomProjLib.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <Precision.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>

namespace occ_periodic {

// The p-curve of an edge on the face's surface, moved by whole turns so that its start (in the
// loop's direction) is at u_start: an exact line for iso-lines; for other curves (approx) a
// close approximation.
bool pcurve_of(const TopoDS_Edge& e, const Handle(Geom_Surface)& s, double u_start, Handle(Geom2d_Curve)& pc,
               double& tol, gp_Pnt2d& end, bool approx) {
    double t0 = 0, t1 = 0;
    Handle(Geom_Curve) c;
    bool line = false;
    // Other curves only when asked for, approximated closely: the shape-fixing projection can
    // stray millimetres from a circle on a sphere, which shows in volumes.
    auto close_fit = [&](const Handle(Geom_Curve)& cc, double a, double b, Handle(Geom2d_Curve)& out) {
        // Without approx this declines, project_edge fails and so does pcurve_of, so the exact
        // passes accept a face only when the p-curve of each loop edge is a line.
        if (!approx) return false;
        double t_app = Precision::Confusion();
        out = GeomProjLib::Curve2d(cc, a, b, s, t_app);
        return !out.IsNull();
    };
    // after_failure is false here: when the projection itself fails, close_fit is not tried and
    // the edge is refused.
    if (!project_edge(e, s, false, close_fit, c, t0, t1, pc, tol, line)) return false;
    const bool fwd = e.Orientation() != TopAbs_REVERSED;
    // A reversed edge is walked from t1 back to t0, so its start in the loop is the p-curve's
    // point at t1.
    const gp_Pnt2d a = pc->Value(fwd ? t0 : t1);
    // The projection may land in any turn. With u_start = 2 pi and a curve starting at u = 0, k is
    // 1 and the curve moves up one turn; one starting at u = 0.5 leaves a remainder of 0.5, far
    // above kStartMatch, and is refused.
    const double k = std::round((u_start - a.X()) / kTwoPi);
    if (std::fabs(a.X() + k * kTwoPi - u_start) > kStartMatch) return false;
    if (k != 0) pc = Handle(Geom2d_Curve)::DownCast(pc->Translated(gp_Vec2d(k * kTwoPi, 0)));
    // The end is read after the shift, because build takes its u as the start of the next edge.
    end = pc->Value(fwd ? t1 : t0);
    // The curve must follow the edge (a few samples).
    for (double f : {0.0, 0.3, 0.5, 0.7, 1.0}) {
        const double t = t0 + f * (t1 - t0);
        const gp_Pnt2d q = pc->Value(t);
        if (s->Value(q.X(), q.Y()).Distance(c->Value(t)) > std::max(10 * tol, kernel_tol::linear)) return false;
    }
    return true;
}

// Lays the p-curves of each loop end to end in the parameter plane, then joins the loops going
// round, or the poles, by a seam into one outer wire; the remaining loops become wires of their
// own. The result is not checked for validity here, so callers must run their own check before
// using it.
TopoDS_Face build(const rev_surface& rs, const plan& p, const std::vector<std::vector<TopoDS_Edge>>& loops,
                  const std::vector<loop_pts>& lps, bool approx) {
    const Handle(Geom_Surface) s = rs.make(p.ax);
    BRep_Builder bb;
    TopoDS_Face tf;
    bb.MakeFace(tf, s, Precision::Confusion());
    // Grows to the largest edge tolerance met below; the seam and the pole vertices take it, so
    // they are no tighter than the edges they join.
    double max_tol = Precision::Confusion();
    // Each loop from its start: loops going round from their vertex on the cut (u = 0 running
    // up, u = 2 pi running down), the others where their samples put them in (0, 2 pi).
    std::vector<std::vector<TopoDS_Edge>> ordered(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const std::size_t first = p.winding[i] != 0 ? p.seam_vtx[i] : 0;
        const std::size_t n = loops[i].size();
        double u = 0;
        if (p.winding[i] > 0) u = 0;
        else if (p.winding[i] < 0) u = kTwoPi;
        else {
            double v = 0;
            rs.uv(p.ax, lps[i].pts[lps[i].vtx[first]], u, v);
            u = wrap(u);
            // The loop's samples decide the turn it lies in: unwrap from the first vertex.
            loop_uv l;
            if (!unwrap(rs, p.ax, lps[i], l)) return TopoDS_Face();
            const auto [lo, hi] = std::minmax_element(l.u.begin(), l.u.end());
            // u was wrapped into one turn while l.u may run in another. The shift carries the
            // samples' extent over to the turn of u, so the two tests below can tell whether the
            // loop sticks out past 0 or 2 pi.
            const double shift = u - l.u[0];
            if (*lo + shift < 0) u += kTwoPi;
            else if (*hi + shift > kTwoPi) u -= kTwoPi;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const TopoDS_Edge& e = loops[i][(first + k) % n];
            Handle(Geom2d_Curve) pc;
            double tol = 0;
            gp_Pnt2d end;
            if (!pcurve_of(e, s, u, pc, tol, end, approx)) return TopoDS_Face();
            // The edge tolerance is never lowered, and is raised where the p-curve strays further
            // from the 3-D curve than the edge allows.
            const double etol = std::max(BRep_Tool::Tolerance(e), tol);
            // The p-curve is stored in the data shared by all uses of the edge, so the copies in
            // loops, ordered and the wires carry it too.
            bb.UpdateEdge(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), pc, tf, etol);
            max_tol = std::max(max_tol, etol);
            // Each edge starts where the last one ended: two half-turn edges with positive winding
            // take u through 0, pi and 2 pi.
            u = end.X();
            ordered[i].push_back(e);
        }
        // -1 marks a loop that does not go round, which has no end to check. A loop going round
        // must close on the opposite side of the cut, otherwise the seam would not meet it.
        const double u_end = p.winding[i] > 0 ? kTwoPi : p.winding[i] < 0 ? 0.0 : -1.0;
        if (u_end >= 0 && std::fabs(u - u_end) > kTurnTol) return TopoDS_Face();
    }
    // Seam from the lower end (a loop's vertex or the south pole) to the upper one; pole edges.
    const bool seam = p.lower >= 0 || p.upper >= 0 || p.south || p.north;
    TopoDS_Wire outer;
    bb.MakeWire(outer);
    if (seam) {
        auto vertex_at = [&](int li) {
            // A loop going round was ordered from its vertex on the cut, so the start of its first
            // edge, taken with the edge's orientation, is the seam's end.
            const TopoDS_Edge& e = ordered[li].front();
            return TopExp::FirstVertex(e, Standard_True);
        };
        auto pole = [&](double v) {
            TopoDS_Vertex pv;
            bb.MakeVertex(pv, s->Value(0.0, v), max_tol);
            return pv;
        };
        auto v_of = [&](const TopoDS_Vertex& vx) {
            double u = 0, v = 0;
            rs.uv(p.ax, BRep_Tool::Pnt(vx), u, v);
            return v;
        };
        TopoDS_Vertex va = p.lower >= 0 ? vertex_at(p.lower) : pole(-M_PI / 2);
        TopoDS_Vertex vb = p.upper >= 0 ? vertex_at(p.upper) : pole(M_PI / 2);
        const double a = p.lower >= 0 ? v_of(va) : -M_PI / 2;
        const double b = p.upper >= 0 ? v_of(vb) : M_PI / 2;
        // The seam runs upwards in v, so a lower end that is not clearly below the upper one gives
        // no face.
        if (b - a < kernel_tol::angle) return TopoDS_Face();
        // The range [a, b] serves both the seam's 3-D curve and its p-curves, which needs the iso
        // curve's parameter to be the surface's v. The three samples confirm that.
        Handle(Geom_Curve) iso = s->UIso(0.0);
        for (double f : {0.0, 0.5, 1.0}) {
            const double v = a + f * (b - a);
            if (iso->Value(v).Distance(s->Value(0.0, v)) > kernel_tol::angle * std::max(1.0, rs.r)) return TopoDS_Face();
        }
        TopoDS_Edge se;
        bb.MakeEdge(se, iso, max_tol);
        bb.Add(se, va.Oriented(TopAbs_FORWARD));
        bb.Add(se, vb.Oriented(TopAbs_REVERSED));
        bb.Range(se, a, b);
        // The first p-curve belongs to the forward use of the seam, the second to the reversed
        // use. The wire goes up at u = 2 pi and down at u = 0, so swapping them would turn the
        // boundary inside out.
        Handle(Geom2d_Line) right = new Geom2d_Line(gp_Pnt2d(kTwoPi, 0), gp_Dir2d(0, 1));
        Handle(Geom2d_Line) left = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(0, 1));
        bb.UpdateEdge(se, right, left, tf, max_tol);
        bb.Range(se, tf, a, b);
        // A pole edge has no 3-D curve, just a line across the full turn with the same vertex at
        // both ends. The top one runs from u = 2 pi to 0 and the bottom one from 0 to 2 pi,
        // continuing the wire's direction.
        auto degenerate = [&](const TopoDS_Vertex& pv, bool top) {
            TopoDS_Edge de;
            bb.MakeEdge(de);
            Handle(Geom2d_Line) l = top ? new Geom2d_Line(gp_Pnt2d(kTwoPi, M_PI / 2), gp_Dir2d(-1, 0))
                                        : new Geom2d_Line(gp_Pnt2d(0, -M_PI / 2), gp_Dir2d(1, 0));
            bb.UpdateEdge(de, l, tf, max_tol);
            bb.Degenerated(de, Standard_True);
            bb.Add(de, pv.Oriented(TopAbs_FORWARD));
            bb.Add(de, pv.Oriented(TopAbs_REVERSED));
            bb.Range(de, 0.0, kTwoPi);
            return de;
        };
        // The wire goes round the parameter rectangle: lower side with u rising, seam up, upper
        // side with u falling, seam down. The order of the Add calls follows that path.
        if (p.lower >= 0)
            for (const TopoDS_Edge& e : ordered[p.lower]) bb.Add(outer, e);
        else
            bb.Add(outer, degenerate(va, false));
        bb.Add(outer, se.Oriented(TopAbs_FORWARD));
        if (p.upper >= 0)
            for (const TopoDS_Edge& e : ordered[p.upper]) bb.Add(outer, e);
        else
            bb.Add(outer, degenerate(vb, true));
        bb.Add(outer, se.Oriented(TopAbs_REVERSED));
        outer.Closed(Standard_True);
        bb.Add(tf, outer);
    }
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        // The lower and upper loops are already in the outer wire. An absent one is -1, which
        // matches no index.
        if (static_cast<int>(i) == p.lower || static_cast<int>(i) == p.upper) continue;
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (const TopoDS_Edge& e : ordered[i]) bb.Add(w, e);
        w.Closed(Standard_True);
        bb.Add(tf, w);
    }
    return tf;
}

}  // namespace occ_periodic

using namespace occ_periodic;

// Tries the frames in three passes: exact line p-curves, then approximated ones, then loops with
// split edges; the first face that passes the check is returned, otherwise a null one. For
// spheres, cylinders and cones, splits is written only when the third pass succeeds. A torus goes
// to torus_face instead.
TopoDS_Face occ_exact_periodic_face(const Handle(Geom_Surface)& s, const std::vector<std::vector<TopoDS_Edge>>& loops,
                                    std::vector<occ_edge_split>* splits) {
    rev_surface rs;
    if (auto sp = Handle(Geom_SphericalSurface)::DownCast(s)) {
        rs.kind = rev_surface::sphere;
        rs.ax = sp->Position();
        rs.r = sp->Radius();
    } else if (auto cy = Handle(Geom_CylindricalSurface)::DownCast(s)) {
        rs.kind = rev_surface::cylinder;
        rs.ax = cy->Position();
        rs.r = cy->Radius();
    } else if (auto co = Handle(Geom_ConicalSurface)::DownCast(s)) {
        rs.kind = rev_surface::cone;
        rs.ax = co->Position();
        rs.r = co->RefRadius();
        rs.angle = co->SemiAngle();
    } else if (auto to = Handle(Geom_ToroidalSurface)::DownCast(s)) {
        try {
            return torus_face(to, loops, splits);
        } catch (const Standard_Failure&) {
            return TopoDS_Face();
        }
    } else {
        return TopoDS_Face();
    }
    try {
        std::vector<loop_pts> lps;
        if (!sample_loops(loops, lps)) return TopoDS_Face();
        // A cylinder or cone has its axis fixed by the surface, so one frame is all there is; a
        // sphere can take its poles anywhere, which gives more candidates.
        std::vector<gp_Ax3> frames =
            rs.kind == rev_surface::sphere ? sphere_frames(rs.ax, lps) : std::vector<gp_Ax3>{rs.ax};
        // With no loops there is nothing for a cut to avoid, so the sphere's own frame is enough.
        if (lps.empty() && rs.kind == rev_surface::sphere) frames.resize(1);
        for (const gp_Ax3& a : frames) {
            plan p;
            if (!try_frame(rs, a, lps, p)) continue;
            TopoDS_Face f = build(rs, p, loops, lps);
            if (f.IsNull()) continue;
            if (BRepCheck_Analyzer(f, Standard_True).IsValid()) return f;
        }
        // Edges that are no iso-line in any frame: close approximations of their p-curves.
        for (const gp_Ax3& a : frames) {
            plan p;
            if (!try_frame(rs, a, lps, p)) continue;
            TopoDS_Face f = build(rs, p, loops, lps, true);
            if (f.IsNull()) continue;
            if (BRepCheck_Analyzer(f, Standard_True).IsValid()) return f;
        }
        // No frame lets the cut reach the loops' vertices clear of the other loops: split the
        // edges of the loops going round where a cut clear of the others crosses them.
        if (splits && !lps.empty()) {
            for (const gp_Ax3& a : frames) {
                // Each frame cuts a fresh copy, so pieces made for a frame that fails do not reach
                // the next one.
                std::vector<std::vector<TopoDS_Edge>> cut_loops = loops;
                std::vector<occ_edge_split> made;
                if (!split_at_cut(rs, a, cut_loops, lps, made)) continue;
                // Splitting adds vertices and shifts edge indices, so lps no longer fits; the plan
                // must come from samples of the cut loops, where the cut now has a vertex to pass
                // through.
                std::vector<loop_pts> cut_lps;
                if (!sample_loops(cut_loops, cut_lps)) continue;
                plan p;
                if (!try_frame(rs, a, cut_lps, p)) continue;
                TopoDS_Face f = build(rs, p, cut_loops, cut_lps, true);
                if (f.IsNull()) continue;
                if (BRepCheck_Analyzer(f, Standard_True).IsValid()) {
                    *splits = std::move(made);
                    return f;
                }
            }
        }
    } catch (const Standard_Failure&) {
    }
    return TopoDS_Face();
}
