// Faces on spheres, cylinders and cones with exact seams (see occ_periodic_face.h).
#include "kernel/occ/occ_periodic_face.h"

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

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr int kSamples = 24;   // per edge, for choosing the frame

// The kinds of surface handled, with their frame.
struct rev_surface {
    enum kind_t { sphere, cylinder, cone } kind = sphere;
    gp_Ax3 ax;
    double r = 0, angle = 0;

    Handle(Geom_Surface) make(const gp_Ax3& a) const {
        switch (kind) {
        case sphere: return new Geom_SphericalSurface(a, r);
        case cylinder: return new Geom_CylindricalSurface(a, r);
        default: return new Geom_ConicalSurface(a, angle, r);
        }
    }
    void uv(const gp_Ax3& a, const gp_Pnt& p, double& u, double& v) const {
        switch (kind) {
        case sphere: ElSLib::SphereParameters(a, r, p, u, v); break;
        case cylinder: ElSLib::CylinderParameters(a, r, p, u, v); break;
        default: ElSLib::ConeParameters(a, r, angle, p, u, v); break;
        }
    }
    // The v of the apex of a cone (where its loops may not go).
    double apex_v() const { return -r / std::sin(angle); }
};

// The frame a with its x axis turned by u0 about its axis (handedness kept).
gp_Ax3 turned(const gp_Ax3& a, double u0) {
    const gp_Dir x(gp_Vec(a.XDirection()) * std::cos(u0) + gp_Vec(a.YDirection()) * std::sin(u0));
    gp_Ax3 out(a.Location(), a.Direction(), x);
    if (!a.Direct()) out.YReverse();
    return out;
}

// A frame with axis z (x any direction across it), handed like ref.
gp_Ax3 frame_along(const gp_Pnt& o, const gp_Dir& z, const gp_Ax3& ref) {
    gp_Ax3 out(o, z);
    if (!ref.Direct()) out.YReverse();
    return out;
}

// Points of the loops in 3-D, each loop from its first vertex on, with the index of the sample
// at each vertex.
struct loop_pts {
    std::vector<gp_Pnt> pts;
    std::vector<std::size_t> vtx;   // sample index of each edge's first vertex
};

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

// A loop seen in one frame: its samples' unwrapped parameters, how often it goes round the
// axis, and its signed area in the parameter plane.
struct loop_uv {
    std::vector<double> u, v;
    int winding = 0;
    double area = 0;
};

bool unwrap(const rev_surface& rs, const gp_Ax3& a, const loop_pts& lp, loop_uv& out) {
    const std::size_t n = lp.pts.size();
    out.u.resize(n);
    out.v.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double u = 0, v = 0;
        rs.uv(a, lp.pts[i], u, v);
        if (rs.kind == rev_surface::sphere && std::fabs(v) > M_PI / 2 - 1e-3) return false;   // at a pole
        if (rs.kind == rev_surface::cone && std::fabs(v - rs.apex_v()) < 1e-6 * std::max(1.0, rs.r)) return false;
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
    if (std::fabs(total - out.winding * kTwoPi) > 1e-6 || std::abs(out.winding) > 1) return false;
    out.area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const double uj = j == 0 ? out.u[0] + total : out.u[j];
        out.area += out.u[i] * out.v[j] - uj * out.v[i];
    }
    return true;
}

// The choice made for one frame.
struct plan {
    gp_Ax3 ax;                  // the frame, its cut at u = 0
    std::vector<int> winding;   // per loop
    std::vector<std::size_t> seam_vtx;   // winding loops: the edge that starts at the cut
    int lower = -1, upper = -1;          // winding loops: the one below and the one above the face
    bool south = false, north = false;   // poles inside the face
};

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
    if (best < 1e-3) return false;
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
        if (*hi - *lo >= kTwoPi - 1e-3) return false;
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
            if (!clear_of_spans(cand, 1e-6)) continue;
            bool all = true;
            for (int li : round) {
                bool hit = false;
                for (std::size_t m = 0; m < lps[li].vtx.size() && !hit; ++m) {
                    double d = uv[li].u[lps[li].vtx[m]] - cand;
                    d -= kTwoPi * std::round(d / kTwoPi);
                    if (std::fabs(d) < 1e-9) {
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
                    if (uu <= 1e-9 || uu >= kTwoPi - 1e-9) all = false;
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
        if (*hi - *lo >= kTwoPi - 1e-3) return false;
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
            if ((ua < cut) != (ub < cut) || std::fabs(ua - cut) < 1e-12) at = j;
        }
        if (at == n) return false;
        // Already a vertex on the cut?
        bool on_vertex = false;
        for (std::size_t vi : lps[li].vtx) {
            const double d = off(l.u[vi]);
            if (d < 1e-9 || d > kTwoPi - 1e-9) on_vertex = true;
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
        if ((ga < 0) == (gb < 0) && std::fabs(ga) > 1e-12) return false;
        for (int it = 0; it < 200 && fb - fa > 1e-15; ++it) {
            const double fm = 0.5 * (fa + fb), gm = g(fm);
            if ((gm < 0) == (ga < 0)) {
                fa = fm;
                ga = gm;
            } else {
                fb = fm;
            }
        }
        const double t = t_of(0.5 * (fa + fb));
        if (t - std::min(t0, t1) < 1e-9 || std::max(t0, t1) - t < 1e-9) return false;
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
        if (z.Magnitude() < 1e-9) return;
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
                    if (a.Magnitude() < 1e-12 || b.Magnitude() < 1e-12) continue;
                    a.Normalize();
                    b.Normalize();
                    gp_Vec nrm = a.Crossed(b);
                    if (nrm.Magnitude() < 1e-9) continue;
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

// The curve of an edge (placed) on [t0, t1] and its p-curve on s: an exact line for iso-lines
// (line set), otherwise what approx(c, t0, t1, pc) gives, also when the projection fails and
// after_failure is set; tol: the largest distance between the two (with a margin).
template <class APPROX>
bool project_edge(const TopoDS_Edge& e, const Handle(Geom_Surface)& s, bool after_failure, APPROX&& approx,
                  Handle(Geom_Curve)& c, double& t0, double& t1, Handle(Geom2d_Curve)& pc, double& tol, bool& line) {
    TopLoc_Location loc;
    c = BRep_Tool::Curve(e, loc, t0, t1);
    if (c.IsNull()) return false;
    if (!loc.IsIdentity()) c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
    tol = Precision::Confusion();
    ShapeConstruct_ProjectCurveOnSurface proj;
    proj.Init(s, Precision::Confusion());
    bool done = false;
    try {
        done = proj.Perform(c, t0, t1, pc) && !pc.IsNull();
    } catch (const Standard_Failure&) {   // it fails on some closed curves round a torus's tube
    }
    if (!done && !after_failure) return false;
    line = done && !Handle(Geom2d_Line)::DownCast(pc).IsNull();
    if (!line && !approx(c, t0, t1, pc)) return false;
    const int n_chk = line ? 16 : 256;
    for (int i = 0; i <= n_chk; ++i) {
        const double t = t0 + i * (t1 - t0) / n_chk;
        const gp_Pnt2d q = pc->Value(t);
        tol = std::max(tol, 1.01 * s->Value(q.X(), q.Y()).Distance(c->Value(t)));
    }
    return true;
}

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
        if (!approx) return false;
        double t_app = Precision::Confusion();
        out = GeomProjLib::Curve2d(cc, a, b, s, t_app);
        return !out.IsNull();
    };
    if (!project_edge(e, s, false, close_fit, c, t0, t1, pc, tol, line)) return false;
    const bool fwd = e.Orientation() != TopAbs_REVERSED;
    const gp_Pnt2d a = pc->Value(fwd ? t0 : t1);
    const double k = std::round((u_start - a.X()) / kTwoPi);
    if (std::fabs(a.X() + k * kTwoPi - u_start) > 1e-5) return false;
    if (k != 0) pc = Handle(Geom2d_Curve)::DownCast(pc->Translated(gp_Vec2d(k * kTwoPi, 0)));
    end = pc->Value(fwd ? t1 : t0);
    // The curve must follow the edge (a few samples).
    for (double f : {0.0, 0.3, 0.5, 0.7, 1.0}) {
        const double t = t0 + f * (t1 - t0);
        const gp_Pnt2d q = pc->Value(t);
        if (s->Value(q.X(), q.Y()).Distance(c->Value(t)) > std::max(10 * tol, 1e-6)) return false;
    }
    return true;
}

TopoDS_Face build(const rev_surface& rs, const plan& p, const std::vector<std::vector<TopoDS_Edge>>& loops,
                  const std::vector<loop_pts>& lps, bool approx = false) {
    const Handle(Geom_Surface) s = rs.make(p.ax);
    BRep_Builder bb;
    TopoDS_Face tf;
    bb.MakeFace(tf, s, Precision::Confusion());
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
            const double etol = std::max(BRep_Tool::Tolerance(e), tol);
            bb.UpdateEdge(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), pc, tf, etol);
            max_tol = std::max(max_tol, etol);
            u = end.X();
            ordered[i].push_back(e);
        }
        const double u_end = p.winding[i] > 0 ? kTwoPi : p.winding[i] < 0 ? 0.0 : -1.0;
        if (u_end >= 0 && std::fabs(u - u_end) > 1e-6) return TopoDS_Face();
    }
    // Seam from the lower end (a loop's vertex or the south pole) to the upper one; pole edges.
    const bool seam = p.lower >= 0 || p.upper >= 0 || p.south || p.north;
    TopoDS_Wire outer;
    bb.MakeWire(outer);
    if (seam) {
        auto vertex_at = [&](int li) {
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
        if (b - a < 1e-9) return TopoDS_Face();
        Handle(Geom_Curve) iso = s->UIso(0.0);
        for (double f : {0.0, 0.5, 1.0}) {
            const double v = a + f * (b - a);
            if (iso->Value(v).Distance(s->Value(0.0, v)) > 1e-9 * std::max(1.0, rs.r)) return TopoDS_Face();
        }
        TopoDS_Edge se;
        bb.MakeEdge(se, iso, max_tol);
        bb.Add(se, va.Oriented(TopAbs_FORWARD));
        bb.Add(se, vb.Oriented(TopAbs_REVERSED));
        bb.Range(se, a, b);
        Handle(Geom2d_Line) right = new Geom2d_Line(gp_Pnt2d(kTwoPi, 0), gp_Dir2d(0, 1));
        Handle(Geom2d_Line) left = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(0, 1));
        bb.UpdateEdge(se, right, left, tf, max_tol);
        bb.Range(se, tf, a, b);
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
        if (static_cast<int>(i) == p.lower || static_cast<int>(i) == p.upper) continue;
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (const TopoDS_Edge& e : ordered[i]) bb.Add(w, e);
        w.Closed(Standard_True);
        bb.Add(tf, w);
    }
    return tf;
}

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
        if (std::fabs(total[d] - out.wind[d] * kTwoPi) > 1e-6 || std::abs(out.wind[d]) > 1) return false;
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
            Geom2dAPI_Interpolate ip(pts, prm, Standard_False, 1e-12);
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
        if (dev < 1e-7 || n == 4096) {
            pc = cand;
            return dev < 1e-5;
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
    if (tol > 1e-4) return false;
    const bool fwd = e.Orientation() != TopAbs_REVERSED;
    const gp_Pnt2d a = pc->Value(fwd ? t0 : t1);
    const double ku = std::round((st.X() - a.X()) / kTwoPi), kv = std::round((st.Y() - a.Y()) / kTwoPi);
    if (std::fabs(a.X() + ku * kTwoPi - st.X()) > 1e-5 || std::fabs(a.Y() + kv * kTwoPi - st.Y()) > 1e-5) return false;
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
        if (std::fabs(off(p)) < 1e-9) {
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
        for (int it = 0; it < 200 && fb - fa > 1e-16; ++it) {
            const double fm = 0.5 * (fa + fb), gm = off(c->Value(t0 + fm * (t1 - t0)));
            if ((gm < 0) == (ga < 0)) {
                fa = fm;
                ga = gm;
            } else {
                fb = fm;
            }
        }
        const double t = t0 + 0.5 * (fa + fb) * (t1 - t0);
        if (t - t0 < 1e-9 || t1 - t < 1e-9) return false;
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
        if (tl[i].hi[d] - tl[i].lo[d] >= kTwoPi - 1e-3) return false;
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
    return x > l.hi[d] - l.lo[d] + 1e-7 && x < kTwoPi - 1e-7;
}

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
        if (gap_hi - gap_lo < 1e-3) return TopoDS_Face();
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
                if (!found && std::min(dd, kTwoPi - dd) < 1e-9 && ok(a)) {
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
        if (at.Distance(want) > 1e-6) return TopoDS_Face();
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
            if (iso->Value(t0 + f * (b - a)).Distance(ps) > 1e-9 * std::max(1.0, tor.MajorRadius())) return TopoDS_Edge();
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
        if (bb_ - a < 1e-9 || bb_ - a > kTwoPi) return TopoDS_Face();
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

}  // namespace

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
        std::vector<gp_Ax3> frames =
            rs.kind == rev_surface::sphere ? sphere_frames(rs.ax, lps) : std::vector<gp_Ax3>{rs.ax};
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
                std::vector<std::vector<TopoDS_Edge>> cut_loops = loops;
                std::vector<occ_edge_split> made;
                if (!split_at_cut(rs, a, cut_loops, lps, made)) continue;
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
