// The frame of a sphere, cylinder or cone whose parameter cut suits a face's loops, and the
// split of the loops' edges where no frame's cut reaches their vertices.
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

gp_Ax3 turned(const gp_Ax3& a, double u0) {
    const gp_Dir x(gp_Vec(a.XDirection()) * std::cos(u0) + gp_Vec(a.YDirection()) * std::sin(u0));
    gp_Ax3 out(a.Location(), a.Direction(), x);
    if (!a.Direct()) out.YReverse();
    return out;
}

gp_Ax3 frame_along(const gp_Pnt& o, const gp_Dir& z, const gp_Ax3& ref) {
    gp_Ax3 out(o, z);
    if (!ref.Direct()) out.YReverse();
    return out;
}

bool sample_loops(const std::vector<std::vector<TopoDS_Edge>>& loops, std::vector<loop_pts>& out) {
    for (const auto& edges : loops) {
        loop_pts lp;
        for (const TopoDS_Edge& e : edges) {
            double t0 = 0, t1 = 0;
            TopLoc_Location loc;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, loc, t0, t1);
            if (c.IsNull() || BRep_Tool::Degenerated(e)) return false;
            const bool fwd = e.Orientation() != TopAbs_REVERSED;
            lp.vtx.push_back(lp.pts.size());
            for (int i = 0; i < kSamples; ++i) {
                const double a = double(i) / kSamples;
                gp_Pnt p = c->Value(fwd ? t0 + a * (t1 - t0) : t1 - a * (t1 - t0));
                if (!loc.IsIdentity()) p.Transform(loc.Transformation());
                lp.pts.push_back(p);
            }
        }
        out.push_back(std::move(lp));
    }
    return true;
}

bool unwrap(const rev_surface& rs, const gp_Ax3& a, const loop_pts& lp, loop_uv& out) {
    const std::size_t n = lp.pts.size();
    out.u.resize(n);
    out.v.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double u = 0, v = 0;
        rs.uv(a, lp.pts[i], u, v);
        if (rs.kind == rev_surface::sphere && std::fabs(v) > M_PI / 2 - kPoleMargin) return false;   // at a pole
        if (rs.kind == rev_surface::cone && std::fabs(v - rs.apex_v()) < kernel_tol::linear * std::max(1.0, rs.r)) return false;
        if (i > 0) {
            double d = u - out.u[i - 1];
            d -= kTwoPi * std::round(d / kTwoPi);
            if (std::fabs(d) > 0.5 * M_PI) return false;   // too coarse to follow
            u = out.u[i - 1] + d;
        }
        out.u[i] = u;
        out.v[i] = v;
    }
    double d = out.u[0] - out.u[n - 1];
    d -= kTwoPi * std::round(d / kTwoPi);
    const double total = out.u[n - 1] + d - out.u[0];
    out.winding = static_cast<int>(std::lround(total / kTwoPi));
    if (std::fabs(total - out.winding * kTwoPi) > kTurnTol || std::abs(out.winding) > 1) return false;
    out.area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const double uj = j == 0 ? out.u[0] + total : out.u[j];
        out.area += out.u[i] * out.v[j] - uj * out.v[i];
    }
    return true;
}

double wrap(double u) {
    u = std::fmod(u, kTwoPi);
    return u < 0 ? u + kTwoPi : u;
}

// The middle of the widest gap between parameter ranges (wrapped start, width); false when
// there is no gap worth the name.
bool widest_gap(const std::vector<std::pair<double, double>>& spans, double& u0) {
    std::vector<std::pair<double, double>> iv;
    for (const auto& [s, w] : spans) {
        iv.emplace_back(s, s + w);
        if (s + w > kTwoPi) iv.emplace_back(s - kTwoPi, s + w - kTwoPi);
    }
    std::sort(iv.begin(), iv.end());
    double best = -1, at = 0, reach = iv.front().second;
    for (std::size_t i = 1; i <= iv.size(); ++i) {
        const double next = i < iv.size() ? iv[i].first : iv.front().first + kTwoPi;
        if (next - reach > best) {
            best = next - reach;
            at = 0.5 * (next + reach);
        }
        if (i < iv.size()) reach = std::max(reach, iv[i].second);
    }
    if (best < kMinGap) return false;
    u0 = wrap(at);
    return true;
}

// Whether the frame a (turned suitably about its axis) lets the cut run clear of the loops;
// fills p.
bool try_frame(const rev_surface& rs, const gp_Ax3& a, const std::vector<loop_pts>& lps, plan& p) {
    std::vector<loop_uv> uv(lps.size());
    for (std::size_t i = 0; i < lps.size(); ++i)
        if (!unwrap(rs, a, lps[i], uv[i])) return false;
    std::vector<int> round;
    for (std::size_t i = 0; i < uv.size(); ++i)
        if (uv[i].winding != 0) round.push_back(static_cast<int>(i));
    if (round.size() > 2) return false;
    // Where the cut may go: through a vertex shared by the loops that go round, else in the
    // widest gap between the other loops' parameter ranges.
    std::vector<std::pair<double, double>> spans;   // wrapped start, width
    for (std::size_t i = 0; i < uv.size(); ++i) {
        if (uv[i].winding != 0) continue;
        const auto [lo, hi] = std::minmax_element(uv[i].u.begin(), uv[i].u.end());
        if (*hi - *lo >= kTwoPi - kMinGap) return false;
        spans.emplace_back(wrap(*lo), *hi - *lo);
    }
    auto clear_of_spans = [&](double u0, double margin) {
        for (const auto& [s, w] : spans) {
            const double d = wrap(u0 - s);
            if (d < w + margin || d > kTwoPi - margin) return false;
        }
        return true;
    };
    double u0 = 0;
    std::vector<std::size_t> seam_vtx(lps.size(), 0);
    if (!round.empty()) {
        bool found = false;
        const loop_uv& r0 = uv[round[0]];
        for (std::size_t k = 0; k < lps[round[0]].vtx.size() && !found; ++k) {
            const double cand = r0.u[lps[round[0]].vtx[k]];
            if (!clear_of_spans(cand, kTurnTol)) continue;
            bool all = true;
            for (int li : round) {
                bool hit = false;
                for (std::size_t m = 0; m < lps[li].vtx.size() && !hit; ++m) {
                    double d = uv[li].u[lps[li].vtx[m]] - cand;
                    d -= kTwoPi * std::round(d / kTwoPi);
                    if (std::fabs(d) < kernel_tol::angle) {
                        hit = true;
                        seam_vtx[li] = m;
                    }
                }
                if (!hit) all = false;
            }
            if (!all) continue;
            // The loops going round meet the cut only at that vertex.
            for (int li : round) {
                const loop_uv& l = uv[li];
                const std::size_t s0 = lps[li].vtx[seam_vtx[li]];
                const std::size_t n = l.u.size();
                const double base = l.u[s0];
                for (std::size_t j = 1; j < n; ++j) {
                    const std::size_t idx = (s0 + j) % n;
                    double uu = l.u[idx] + (idx < s0 ? l.winding * kTwoPi : 0.0) - base;
                    if (l.winding < 0) uu = -uu;
                    if (uu <= kernel_tol::angle || uu >= kTwoPi - kernel_tol::angle) all = false;
                }
            }
            if (all) {
                found = true;
                u0 = cand;
            }
        }
        if (!found) return false;
    } else if (!spans.empty()) {
        if (!widest_gap(spans, u0)) return false;
    }
    p = plan();
    p.ax = turned(a, u0);
    p.seam_vtx = seam_vtx;
    for (const loop_uv& l : uv) p.winding.push_back(l.winding);
    // Which side of the loops going round the face lies on.
    int ccw = 0;
    for (std::size_t i = 0; i < uv.size(); ++i)
        if (uv[i].winding == 0 && uv[i].area > 0) ++ccw;
    const bool poles = rs.kind == rev_surface::sphere;
    if (round.empty()) {
        if (ccw == 1) return true;          // a patch clear of the cut
        if (ccw != 0 || !poles) return false;
        p.south = p.north = true;           // the whole sphere less holes
        return true;
    }
    if (ccw != 0) return false;
    auto v_at = [&](int li) { return uv[li].v[lps[li].vtx[seam_vtx[li]]]; };
    if (round.size() == 2) {
        int lo = round[0], hi = round[1];
        if (v_at(lo) > v_at(hi)) std::swap(lo, hi);
        if (uv[lo].winding < 0 || uv[hi].winding > 0) return false;
        p.lower = lo;
        p.upper = hi;
        return true;
    }
    if (!poles) return false;
    if (uv[round[0]].winding > 0) {
        p.lower = round[0];
        p.north = true;
    } else {
        p.upper = round[0];
        p.south = true;
    }
    return true;
}

// The forward edge ef (curve c on [t0, t1]) in two pieces at t, with a new vertex there.
bool split_edge_at(const TopoDS_Edge& ef, const Handle(Geom_Curve)& c, double t0, double t1, double t,
                   occ_edge_split& out) {
    BRep_Builder bb;
    const double tol = BRep_Tool::Tolerance(ef);
    TopoDS_Vertex w, v1, v2;
    bb.MakeVertex(w, c->Value(t), tol);
    TopExp::Vertices(ef, v1, v2);
    if (v1.IsNull() || v2.IsNull()) return false;
    auto piece = [&](const TopoDS_Vertex& va, const TopoDS_Vertex& vb, double ta, double tb) {
        TopoDS_Edge pe;
        bb.MakeEdge(pe, c, tol);
        bb.Add(pe, va.Oriented(TopAbs_FORWARD));
        bb.Add(pe, vb.Oriented(TopAbs_REVERSED));
        bb.Range(pe, ta, tb);
        return pe;
    };
    out = occ_edge_split{ef, {piece(v1, w, t0, t), piece(w, v2, t, t1)}};
    return true;
}

// The loops with the edges of the loops going round the axis split where the frame's cut, put
// in the widest gap between the other loops (or through a vertex when there are none), crosses
// them (when no vertex is there already).
// Returns false when the frame does not suit; splits gets each split edge (forward) with its
// pieces in its own direction.
bool split_at_cut(const rev_surface& rs, const gp_Ax3& a, std::vector<std::vector<TopoDS_Edge>>& loops,
                  const std::vector<loop_pts>& lps, std::vector<occ_edge_split>& splits) {
    std::vector<loop_uv> uv(lps.size());
    for (std::size_t i = 0; i < lps.size(); ++i)
        if (!unwrap(rs, a, lps[i], uv[i])) return false;
    std::vector<std::pair<double, double>> spans;
    std::size_t round = 0;
    for (const loop_uv& l : uv) {
        if (l.winding != 0) {
            ++round;
            continue;
        }
        const auto [lo, hi] = std::minmax_element(l.u.begin(), l.u.end());
        if (*hi - *lo >= kTwoPi - kMinGap) return false;
        spans.emplace_back(wrap(*lo), *hi - *lo);
    }
    if (round == 0 || round > 2) return false;
    double u0 = 0;
    if (spans.empty()) {
        // Nothing else in the way: the cut runs through a vertex of the first loop going round.
        for (std::size_t i = 0; i < uv.size(); ++i)
            if (uv[i].winding != 0) {
                u0 = wrap(uv[i].u[lps[i].vtx.front()]);
                break;
            }
    } else if (!widest_gap(spans, u0)) {
        return false;
    }
    std::vector<occ_edge_split> made;
    for (std::size_t li = 0; li < loops.size(); ++li) {
        const loop_uv& l = uv[li];
        if (l.winding == 0) continue;
        const std::size_t n = l.u.size();
        // The sample interval where the loop crosses u0 (unwrapped u passes u0 + 2 pi k).
        auto off = [&](double u) {
            double d = u - u0;
            return d - kTwoPi * std::floor(d / kTwoPi);   // in [0, 2 pi)
        };
        std::size_t at = n;
        for (std::size_t j = 0; j < n && at == n; ++j) {
            const double ua = l.u[j];
            const double ub = j + 1 < n ? l.u[j + 1] : l.u[0] + l.winding * kTwoPi;
            const double k = std::floor((std::min(ua, ub) - u0) / kTwoPi);
            const double cut = u0 + (k + 1) * kTwoPi;
            if ((ua < cut) != (ub < cut) || std::fabs(ua - cut) < kernel_tol::rounding) at = j;
        }
        if (at == n) return false;
        // Already a vertex on the cut?
        bool on_vertex = false;
        for (std::size_t vi : lps[li].vtx) {
            const double d = off(l.u[vi]);
            if (d < kernel_tol::angle || d > kTwoPi - kernel_tol::angle) on_vertex = true;
        }
        if (on_vertex) continue;
        // The edge holding the interval and the crossing's parameter on it.
        std::size_t ei = 0;
        while (ei + 1 < lps[li].vtx.size() && lps[li].vtx[ei + 1] <= at) ++ei;
        const TopoDS_Edge e = loops[li][ei];
        const TopoDS_Edge ef = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
        double t0 = 0, t1 = 0;
        TopLoc_Location loc;
        Handle(Geom_Curve) c = BRep_Tool::Curve(ef, loc, t0, t1);
        if (c.IsNull()) return false;
        if (!loc.IsIdentity()) c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
        const bool fwd = e.Orientation() != TopAbs_REVERSED;
        auto t_of = [&](double f) { return fwd ? t0 + f * (t1 - t0) : t1 - f * (t1 - t0); };
        // Signed offset from the cut, continuous near the crossing.
        auto g = [&](double f) {
            double u = 0, v = 0;
            rs.uv(a, c->Value(t_of(f)), u, v);
            double d = u - u0;
            return d - kTwoPi * std::round(d / kTwoPi);
        };
        const std::size_t k0 = at - lps[li].vtx[ei];
        double fa = double(k0) / kSamples, fb = double(k0 + 1) / kSamples;
        double ga = g(fa), gb = g(fb);
        if ((ga < 0) == (gb < 0) && std::fabs(ga) > kernel_tol::rounding) return false;
        for (int it = 0; it < 200 && fb - fa > kernel_tol::converged; ++it) {
            const double fm = 0.5 * (fa + fb), gm = g(fm);
            if ((gm < 0) == (ga < 0)) {
                fa = fm;
                ga = gm;
            } else {
                fb = fm;
            }
        }
        const double t = t_of(0.5 * (fa + fb));
        if (t - std::min(t0, t1) < kernel_tol::angle || std::max(t0, t1) - t < kernel_tol::angle) return false;
        occ_edge_split sp;
        if (!split_edge_at(ef, c, std::min(t0, t1), std::max(t0, t1), t, sp)) return false;
        const TopoDS_Edge p1 = sp.pieces[0], p2 = sp.pieces[1];
        made.push_back(sp);
        // In the loop, the piece after the cut comes where the edge was; the loop then starts
        // at the new vertex when its edges are read from there.
        std::vector<TopoDS_Edge> nl;
        for (std::size_t k = 0; k < loops[li].size(); ++k) {
            if (k != ei) {
                nl.push_back(loops[li][k]);
                continue;
            }
            if (fwd) {
                nl.push_back(p1);
                nl.push_back(p2);
            } else {
                nl.push_back(TopoDS::Edge(p2.Reversed()));
                nl.push_back(TopoDS::Edge(p1.Reversed()));
            }
        }
        loops[li] = std::move(nl);
    }
    if (made.empty()) return false;
    splits = std::move(made);
    return true;
}

// Candidate frames for a sphere: its own, the loops' axes, frames whose cut meridian runs
// through a vertex of one loop and one of another, and a spread of fixed directions.
std::vector<gp_Ax3> sphere_frames(const gp_Ax3& own, const std::vector<loop_pts>& lps) {
    std::vector<gp_Ax3> out{own};
    const gp_Pnt o = own.Location();
    auto add_dir = [&](const gp_Vec& z) {
        if (z.Magnitude() < kernel_tol::angle) return;
        out.push_back(frame_along(o, gp_Dir(z), own));
        out.push_back(frame_along(o, gp_Dir(-z), own));
    };
    for (const loop_pts& lp : lps) {
        const std::size_t n = lp.pts.size();
        if (n >= 3) add_dir(gp_Vec(lp.pts[0], lp.pts[n / 3]).Crossed(gp_Vec(lp.pts[0], lp.pts[2 * n / 3])));
        gp_XYZ mid(0, 0, 0);
        for (const gp_Pnt& p : lp.pts) mid += p.XYZ() - o.XYZ();
        add_dir(gp_Vec(mid));
    }
    for (std::size_t i = 0; i < lps.size(); ++i)
        for (std::size_t j = 0; j < lps.size(); ++j) {
            if (i == j) continue;
            for (std::size_t vi : lps[i].vtx)
                for (std::size_t vj : lps[j].vtx) {
                    gp_Vec a(o, lps[i].pts[vi]), b(o, lps[j].pts[vj]);
                    if (a.Magnitude() < kernel_tol::rounding || b.Magnitude() < kernel_tol::rounding) continue;
                    a.Normalize();
                    b.Normalize();
                    gp_Vec nrm = a.Crossed(b);
                    if (nrm.Magnitude() < kernel_tol::angle) continue;
                    nrm.Normalize();
                    const gp_Vec t = nrm.Crossed(a);   // from a towards b along their great circle
                    const double d = a.Angle(b);
                    // The pole beyond a, away from b, with its antipode beyond b.
                    for (int k = 1; k < 8; ++k) {
                        const double th = (M_PI - d) * k / 8.0;
                        gp_Vec z = a * std::cos(th) - t * std::sin(th);
                        out.push_back(frame_along(o, gp_Dir(z), own));
                    }
                }
        }
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x || y || z) out.push_back(frame_along(o, gp_Dir(x + 0.13 * y, y + 0.07 * z, z + 0.05 * x), own));
    return out;
}

}  // namespace occ_periodic
