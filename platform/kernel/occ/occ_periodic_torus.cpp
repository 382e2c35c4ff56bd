// Exact faces on tori (see occ_periodic_face.h).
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

namespace {

// An interpolated p-curve is refined until it follows its edge within the engine's confusion;
// one that stays further than kFitAccept from it is refused, and a p-curve of an edge whose
// distance to the edge exceeds kMaxPcurveTol is not used.
constexpr double kFitAccept = 1e-5;
constexpr double kMaxPcurveTol = 1e-4;
// The end of the bisection for where an edge crosses a cut (parameter of the edge's curve).
constexpr double kBisectEnd = 1e-16;
// How far inside a loop's range (in the torus's parameters) a cut must stay to be clear of it.
constexpr double kClearMargin = 1e-7;

// ---------------------------------------------------------------------------------------------
// Tori: both parameters are periodic and there are no poles. Instead of turning the frame, the
// face's parameter window [u0, u0 + 2 pi] x [v0, v0 + 2 pi] is chosen, the p-curves moved by
// whole turns into it; its cuts are exact circles (an iso-line of either kind is one). A face
// is a patch (one outer loop, clear of both cuts), the whole torus less holes (both seams,
// meeting at one vertex), or a band between two loops going round one way (one seam across the
// band from one loop to the other; the other cut runs outside the face).

// A loop in the torus's parameters, unwrapped from its first sample.
struct torus_loop {
    std::vector<double> p[2];
    int wind[2] = {0, 0};
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    double area = 0;
};

bool torus_unwrap(const gp_Torus& t, const loop_pts& lp, torus_loop& out) {
    const std::size_t n = lp.pts.size();
    if (n < 3) return false;
    for (int d = 0; d < 2; ++d) out.p[d].resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double uv[2] = {0, 0};
        ElSLib::Parameters(t, lp.pts[i], uv[0], uv[1]);
        for (int d = 0; d < 2; ++d) {
            if (i > 0) {
                double dd = uv[d] - out.p[d][i - 1];
                dd -= kTwoPi * std::round(dd / kTwoPi);
                if (std::fabs(dd) > 0.5 * M_PI) return false;
                uv[d] = out.p[d][i - 1] + dd;
            }
            out.p[d][i] = uv[d];
        }
    }
    double total[2];
    for (int d = 0; d < 2; ++d) {
        double dd = out.p[d][0] - out.p[d][n - 1];
        dd -= kTwoPi * std::round(dd / kTwoPi);
        total[d] = out.p[d][n - 1] + dd - out.p[d][0];
        out.wind[d] = static_cast<int>(std::lround(total[d] / kTwoPi));
        if (std::fabs(total[d] - out.wind[d] * kTwoPi) > kTurnTol || std::abs(out.wind[d]) > 1) return false;
        const auto [lo, hi] = std::minmax_element(out.p[d].begin(), out.p[d].end());
        out.lo[d] = *lo;
        out.hi[d] = *hi;
    }
    if (out.wind[0] != 0 && out.wind[1] != 0) return false;
    out.area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const double uj = j == 0 ? out.p[0][0] + total[0] : out.p[0][j];
        const double vj = j == 0 ? out.p[1][0] + total[1] : out.p[1][j];
        out.area += out.p[0][i] * vj - uj * out.p[1][i];
    }
    return true;
}

// The p-curve of an edge on the torus moved by whole turns (both ways) so that its start in the
// loop's direction is at st; its end in end.
// A p-curve of the curve c on [t0, t1] on the torus s, interpolated through points of the
// curve (unwrapped across the parameter cuts), refined until it follows the curve within 1e-7
// between the points. (The general projection can loop without end on closed curves that go
// round the tube.)
bool interpolated_pcurve(const Handle(Geom_Surface)& s, const Handle(Geom_Curve)& c, double t0, double t1,
                         Handle(Geom2d_Curve)& pc) {
    const gp_Torus tor = Handle(Geom_ToroidalSurface)::DownCast(s)->Torus();
    for (int n = 64; n <= 4096; n *= 2) {
        Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, n + 1);
        Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, n + 1);
        double pu = 0, pv = 0;
        for (int i = 0; i <= n; ++i) {
            const double t = t0 + (t1 - t0) * i / n;
            double u = 0, v = 0;
            ElSLib::Parameters(tor, c->Value(t), u, v);
            if (i > 0) {
                u = pu + std::remainder(u - pu, kTwoPi);
                v = pv + std::remainder(v - pv, kTwoPi);
            }
            pts->SetValue(i + 1, gp_Pnt2d(u, v));
            prm->SetValue(i + 1, t);
            pu = u;
            pv = v;
        }
        Handle(Geom2d_Curve) cand;
        try {
            Geom2dAPI_Interpolate ip(pts, prm, Standard_False, kernel_tol::rounding);
            ip.Perform();
            if (!ip.IsDone()) return false;
            cand = ip.Curve().get();
        } catch (const Standard_Failure&) {
            return false;
        }
        double dev = 0;
        for (int i = 0; i < n; ++i) {
            const double t = t0 + (t1 - t0) * (i + 0.5) / n;
            const gp_Pnt2d q = cand->Value(t);
            dev = std::max(dev, s->Value(q.X(), q.Y()).Distance(c->Value(t)));
        }
        if (dev < kernel_tol::occ_confusion || n == 4096) {
            pc = cand;
            return dev < kFitAccept;
        }
    }
    return false;
}

bool torus_pcurve(const TopoDS_Edge& e, const Handle(Geom_Surface)& s, const gp_Pnt2d& st, Handle(Geom2d_Curve)& pc,
                  double& tol, gp_Pnt2d& end) {
    double t0 = 0, t1 = 0;
    Handle(Geom_Curve) c;
    bool line = false;
    auto fit = [&](const Handle(Geom_Curve)& cc, double a, double b, Handle(Geom2d_Curve)& out) {
        return interpolated_pcurve(s, cc, a, b, out);
    };
    if (!project_edge(e, s, true, fit, c, t0, t1, pc, tol, line)) return false;
    if (tol > kMaxPcurveTol) return false;
    const bool fwd = e.Orientation() != TopAbs_REVERSED;
    const gp_Pnt2d a = pc->Value(fwd ? t0 : t1);
    const double ku = std::round((st.X() - a.X()) / kTwoPi), kv = std::round((st.Y() - a.Y()) / kTwoPi);
    if (std::fabs(a.X() + ku * kTwoPi - st.X()) > kStartMatch || std::fabs(a.Y() + kv * kTwoPi - st.Y()) > kStartMatch) return false;
    if (ku != 0 || kv != 0) pc = Handle(Geom2d_Curve)::DownCast(pc->Translated(gp_Vec2d(ku * kTwoPi, kv * kTwoPi)));
    end = pc->Value(fwd ? t1 : t0);
    return true;
}

// Splits the loop's edge that crosses the iso-line where parameter d is c0 (mod 2 pi), unless
// a vertex lies on it; the loop then starts at the vertex on the line. False when the loop does
// not cross it exactly once.
bool torus_cut_loop(const gp_Torus& tor, int d, double c0, std::vector<TopoDS_Edge>& loop,
                    std::vector<occ_edge_split>& made) {
    auto off = [&](const gp_Pnt& p) {
        double uv[2];
        ElSLib::Parameters(tor, p, uv[0], uv[1]);
        const double x = uv[d] - c0;
        return x - kTwoPi * std::round(x / kTwoPi);
    };
    // A vertex on the line.
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(loop[k], Standard_True));
        if (std::fabs(off(p)) < kernel_tol::angle) {
            std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(k), loop.end());
            return true;
        }
    }
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const TopoDS_Edge ef = TopoDS::Edge(loop[k].Oriented(TopAbs_FORWARD));
        double t0 = 0, t1 = 0;
        TopLoc_Location loc;
        Handle(Geom_Curve) c = BRep_Tool::Curve(ef, loc, t0, t1);
        if (c.IsNull() || !loc.IsIdentity()) return false;
        double fa = -1;
        double ga = off(c->Value(t0));
        for (int i = 1; i <= kSamples && fa < 0; ++i) {
            const double f = double(i) / kSamples, g = off(c->Value(t0 + f * (t1 - t0)));
            if ((ga < 0) != (g < 0) && std::fabs(g - ga) < M_PI) fa = double(i - 1) / kSamples;
            else ga = g;
        }
        if (fa < 0) continue;
        double fb = fa + 1.0 / kSamples;
        for (int it = 0; it < 200 && fb - fa > kBisectEnd; ++it) {
            const double fm = 0.5 * (fa + fb), gm = off(c->Value(t0 + fm * (t1 - t0)));
            if ((gm < 0) == (ga < 0)) {
                fa = fm;
                ga = gm;
            } else {
                fb = fm;
            }
        }
        const double t = t0 + 0.5 * (fa + fb) * (t1 - t0);
        if (t - t0 < kernel_tol::angle || t1 - t < kernel_tol::angle) return false;
        occ_edge_split sp;
        if (!split_edge_at(ef, c, t0, t1, t, sp)) return false;
        const TopoDS_Edge p1 = sp.pieces[0], p2 = sp.pieces[1];
        made.push_back(sp);
        const bool fwd = loop[k].Orientation() != TopAbs_REVERSED;
        // The loop from the new vertex on.
        std::vector<TopoDS_Edge> nl;
        nl.push_back(fwd ? p2 : TopoDS::Edge(p1.Reversed()));
        for (std::size_t j = 1; j < loop.size(); ++j) nl.push_back(loop[(k + j) % loop.size()]);
        nl.push_back(fwd ? p1 : TopoDS::Edge(p2.Reversed()));
        loop = std::move(nl);
        return true;
    }
    return false;
}

// The middle of the widest gap between the loops' ranges of parameter d, or the fallback when
// no loop is given; false when there is no gap.
bool torus_gap(const std::vector<torus_loop>& tl, const std::vector<int>& which, int d, double fallback, double& c0) {
    std::vector<std::pair<double, double>> spans;
    for (int i : which) {
        if (tl[i].hi[d] - tl[i].lo[d] >= kTwoPi - kMinGap) return false;
        spans.emplace_back(wrap(tl[i].lo[d]), tl[i].hi[d] - tl[i].lo[d]);
    }
    if (spans.empty()) {
        c0 = fallback;
        return true;
    }
    return widest_gap(spans, c0);
}

// Whether c0 (mod 2 pi) lies clear of the loop's range of parameter d.
bool clear_of(const torus_loop& l, int d, double c0) {
    const double x = wrap(c0 - l.lo[d]);
    return x > l.hi[d] - l.lo[d] + kClearMargin && x < kTwoPi - kClearMargin;
}

}  // namespace

TopoDS_Face torus_face(const Handle(Geom_ToroidalSurface)& ts, const std::vector<std::vector<TopoDS_Edge>>& loops_in,
                       std::vector<occ_edge_split>* splits) {
    const gp_Torus tor = ts->Torus();
    std::vector<std::vector<TopoDS_Edge>> loops = loops_in;
    std::vector<loop_pts> lps;
    if (!sample_loops(loops, lps)) return TopoDS_Face();
    std::vector<torus_loop> tl(lps.size());
    for (std::size_t i = 0; i < lps.size(); ++i)
        if (!torus_unwrap(tor, lps[i], tl[i])) return TopoDS_Face();
    std::vector<int> round, holes;
    int dim = -1;   // the direction the loops going round take
    for (std::size_t i = 0; i < tl.size(); ++i) {
        const int d = tl[i].wind[0] != 0 ? 0 : tl[i].wind[1] != 0 ? 1 : -1;
        if (d < 0) {
            holes.push_back(static_cast<int>(i));
            continue;
        }
        if (dim >= 0 && d != dim) return TopoDS_Face();
        dim = d;
        round.push_back(static_cast<int>(i));
    }
    if (!round.empty() && round.size() != 2) return TopoDS_Face();
    double c0[2] = {0, 0};   // the window's corner
    std::vector<occ_edge_split> made;
    int lower = -1, upper = -1;
    bool both_seams = false;
    if (round.empty()) {
        int ccw = 0;
        for (int i : holes)
            if (tl[i].area > 0) ++ccw;
        if (ccw > 1) return TopoDS_Face();
        both_seams = ccw == 0;
        for (int d = 0; d < 2; ++d)
            if (!torus_gap(tl, holes, d, 0.0, c0[d])) return TopoDS_Face();
    } else {
        const int b = 1 - dim;
        // The loop below the face (in b) runs towards +u (going round in u) or -v (in v).
        const int want_lower = dim == 0 ? 1 : -1;
        for (int i : round) (tl[i].wind[dim] == want_lower ? lower : upper) = i;
        if (lower < 0 || upper < 0) return TopoDS_Face();
        // The cut across the band runs outside the face: between the upper loop and the lower
        // one a turn on.
        const torus_loop &lo = tl[lower], &up = tl[upper];
        const double shift = kTwoPi * std::ceil((lo.hi[b] - up.lo[b]) / kTwoPi);
        const double gap_lo = up.hi[b] + shift, gap_hi = lo.lo[b] + kTwoPi;
        if (gap_hi - gap_lo < kMinGap) return TopoDS_Face();
        c0[b] = wrap(0.5 * (gap_lo + gap_hi));
        for (int i : holes)
            if (!clear_of(tl[i], b, c0[b])) return TopoDS_Face();
        // The seam: through a vertex of both loops clear of the holes, else one of either,
        // else the widest gap between the holes (the loops are split where it meets them).
        auto vertex_vals = [&](int li) {
            std::vector<double> out;
            for (std::size_t k : lps[li].vtx) out.push_back(wrap(tl[li].p[dim][k]));
            return out;
        };
        const std::vector<double> vl = vertex_vals(lower), vu = vertex_vals(upper);
        auto ok = [&](double c) {
            for (int i : holes)
                if (!clear_of(tl[i], dim, c)) return false;
            return true;
        };
        bool found = false;
        for (double a : vl)
            for (double u : vu) {
                const double dd = std::fabs(a - u);
                if (!found && std::min(dd, kTwoPi - dd) < kernel_tol::angle && ok(a)) {
                    c0[dim] = a;
                    found = true;
                }
            }
        if (!splits) {
            if (!found) return TopoDS_Face();
        } else {
            for (const auto* vs : {&vl, &vu})
                for (double a : *vs)
                    if (!found && ok(a)) {
                        c0[dim] = a;
                        found = true;
                    }
            if (!found && !torus_gap(tl, holes, dim, vl.front(), c0[dim])) return TopoDS_Face();
        }
        for (int li : round)
            if (!torus_cut_loop(tor, dim, c0[dim], loops[li], made)) return TopoDS_Face();
        if (!splits && !made.empty()) return TopoDS_Face();
        lps.clear();
        if (!sample_loops(loops, lps)) return TopoDS_Face();
        for (std::size_t i = 0; i < lps.size(); ++i)
            if (!torus_unwrap(tor, lps[i], tl[i])) return TopoDS_Face();
    }

    // Where each loop starts in the window: going round, at the seam's side it leaves from;
    // otherwise moved by whole turns to lie inside.
    BRep_Builder bb;
    TopoDS_Face tf;
    bb.MakeFace(tf, ts, Precision::Confusion());
    double max_tol = Precision::Confusion();
    std::vector<gp_Pnt2d> start(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        double st[2];
        for (int d = 0; d < 2; ++d) {
            if (tl[i].wind[d] != 0) {
                st[d] = c0[d] + (tl[i].wind[d] > 0 ? 0.0 : kTwoPi);
                continue;
            }
            const double k = std::ceil((c0[d] - tl[i].lo[d]) / kTwoPi);
            st[d] = tl[i].p[d][0] + k * kTwoPi;
            if (tl[i].hi[d] + k * kTwoPi > c0[d] + kTwoPi) return TopoDS_Face();
        }
        start[i] = gp_Pnt2d(st[0], st[1]);
        gp_Pnt2d at = start[i];
        for (const TopoDS_Edge& e : loops[i]) {
            Handle(Geom2d_Curve) pc;
            double tol = 0;
            gp_Pnt2d end;
            if (!torus_pcurve(e, ts, at, pc, tol, end)) return TopoDS_Face();
            const double etol = std::max(BRep_Tool::Tolerance(e), tol);
            bb.UpdateEdge(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), pc, tf, etol);
            max_tol = std::max(max_tol, etol);
            at = end;
        }
        const gp_Pnt2d want(start[i].X() + tl[i].wind[0] * kTwoPi, start[i].Y() + tl[i].wind[1] * kTwoPi);
        if (at.Distance(want) > kernel_tol::linear) return TopoDS_Face();
    }
    // An iso-line edge between two points of the window (parameter d fixed at c, the other one
    // running from a to b), with its p-curves at c + 2 pi (forward) and c or the other way.
    auto iso_edge = [&](int d, double c, const TopoDS_Vertex& va, const TopoDS_Vertex& vb, double a, double b,
                        bool fwd_at_far_side) {
        Handle(Geom_Curve) iso = d == 0 ? ts->UIso(c) : ts->VIso(c);
        const double t0 = wrap(a), t1 = t0 + (b - a);
        for (double f : {0.0, 0.3, 0.5, 1.0}) {
            const double x = a + f * (b - a);
            const gp_Pnt ps = d == 0 ? ts->Value(c, x) : ts->Value(x, c);
            if (iso->Value(t0 + f * (b - a)).Distance(ps) > kernel_tol::angle * std::max(1.0, tor.MajorRadius())) return TopoDS_Edge();
        }
        TopoDS_Edge se;
        bb.MakeEdge(se, iso, max_tol);
        bb.Add(se, va.Oriented(TopAbs_FORWARD));
        bb.Add(se, vb.Oriented(TopAbs_REVERSED));
        bb.Range(se, t0, t1);
        const gp_Dir2d dir = d == 0 ? gp_Dir2d(0, 1) : gp_Dir2d(1, 0);
        auto at = [&](double cc) {
            return d == 0 ? gp_Pnt2d(cc, a - t0) : gp_Pnt2d(a - t0, cc);
        };
        Handle(Geom2d_Line) far = new Geom2d_Line(at(c + kTwoPi), dir);
        Handle(Geom2d_Line) near = new Geom2d_Line(at(c), dir);
        if (fwd_at_far_side) bb.UpdateEdge(se, far, near, tf, max_tol);
        else bb.UpdateEdge(se, near, far, tf, max_tol);
        bb.Range(se, tf, t0, t1);
        return se;
    };
    TopoDS_Wire outer;
    bool has_outer = false;
    bb.MakeWire(outer);
    if (both_seams) {
        TopoDS_Vertex v;
        bb.MakeVertex(v, ts->Value(c0[0], c0[1]), max_tol);
        const TopoDS_Edge us = iso_edge(0, c0[0], v, v, c0[1], c0[1] + kTwoPi, true);
        const TopoDS_Edge vs = iso_edge(1, c0[1], v, v, c0[0], c0[0] + kTwoPi, false);
        if (us.IsNull() || vs.IsNull()) return TopoDS_Face();
        bb.Add(outer, vs.Oriented(TopAbs_FORWARD));
        bb.Add(outer, us.Oriented(TopAbs_FORWARD));
        bb.Add(outer, vs.Oriented(TopAbs_REVERSED));
        bb.Add(outer, us.Oriented(TopAbs_REVERSED));
        has_outer = true;
    } else if (lower >= 0) {
        const int b = 1 - dim;
        const TopoDS_Vertex va = TopExp::FirstVertex(loops[lower].front(), Standard_True);
        const TopoDS_Vertex vb = TopExp::FirstVertex(loops[upper].front(), Standard_True);
        const double a = dim == 0 ? start[lower].Y() : start[lower].X();
        const double bb_ = dim == 0 ? start[upper].Y() : start[upper].X();
        if (bb_ - a < kernel_tol::angle || bb_ - a > kTwoPi) return TopoDS_Face();
        (void)b;
        const TopoDS_Edge se = iso_edge(dim, c0[dim], va, vb, a, bb_, dim == 0);
        if (se.IsNull()) return TopoDS_Face();
        if (dim == 0) {
            for (const TopoDS_Edge& e : loops[lower]) bb.Add(outer, e);
            bb.Add(outer, se.Oriented(TopAbs_FORWARD));
            for (const TopoDS_Edge& e : loops[upper]) bb.Add(outer, e);
            bb.Add(outer, se.Oriented(TopAbs_REVERSED));
        } else {
            bb.Add(outer, se.Oriented(TopAbs_FORWARD));
            for (const TopoDS_Edge& e : loops[upper]) bb.Add(outer, e);
            bb.Add(outer, se.Oriented(TopAbs_REVERSED));
            for (const TopoDS_Edge& e : loops[lower]) bb.Add(outer, e);
        }
        has_outer = true;
    }
    if (has_outer) {
        outer.Closed(Standard_True);
        bb.Add(tf, outer);
    }
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (static_cast<int>(i) == lower || static_cast<int>(i) == upper) continue;
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (const TopoDS_Edge& e : loops[i]) bb.Add(w, e);
        w.Closed(Standard_True);
        bb.Add(tf, w);
    }
    if (!BRepCheck_Analyzer(tf, Standard_True).IsValid()) return TopoDS_Face();
    if (splits) *splits = std::move(made);
    return tf;
}

}  // namespace occ_periodic
