#include "kernel/ops_build/skin_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <ShapeFix_Shell.hxx>
#include <ShapeFix_Solid.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/geom/tolerances.h"
#include "kernel/kernel_base.h"
#include "kernel/ops_build/build_api.h"

namespace skin_fit {
namespace {

constexpr int kSamplesPerEdge = 96;     // arc-length table of a section edge
constexpr int kPointsPerColumn = 33;    // across the loft, per interval between key points
constexpr int kPointsPerSpan = 17;      // along the loft, per step between sections

[[noreturn]] void fail() { sys_error(build_err::SKIN_FAILED); }

// A section as a chain of curves with an arc-length table; positions are arc lengths from the
// wire's start, in the wire's own direction. A view runs it from a shifted start (closed chains)
// and possibly the other way round.
struct chain {
    std::vector<Handle(Geom_Curve)> curves;
    std::vector<double> t0, t1;            // parameters at the start and end of each edge, in chain order
    std::vector<double> s;                 // samples: arc position
    std::vector<int> edge;                 // samples: edge
    std::vector<double> t;                 // samples: parameter
    std::vector<double> vertex;            // arc position of each edge's start
    double length = 0.0;
    bool closed = false;

    explicit chain(const TopoDS_Wire& w) {
        for (BRepTools_WireExplorer ex(w); ex.More(); ex.Next()) {
            const TopoDS_Edge& e = ex.Current();
            double f = 0, l = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
            if (c.IsNull()) continue;   // degenerate edge: nothing to run along
            const bool rev = e.Orientation() == TopAbs_REVERSED;
            curves.push_back(c);
            t0.push_back(rev ? l : f);
            t1.push_back(rev ? f : l);
        }
        if (curves.empty()) fail();
        gp_Pnt prev;
        for (std::size_t k = 0; k < curves.size(); ++k) {
            vertex.push_back(length);
            for (int i = (k == 0 ? 0 : 1); i <= kSamplesPerEdge; ++i) {
                const double tt = t0[k] + (t1[k] - t0[k]) * i / kSamplesPerEdge;
                const gp_Pnt p = curves[k]->Value(tt);
                if (!s.empty()) length += p.Distance(prev);
                prev = p;
                s.push_back(length);
                edge.push_back(static_cast<int>(k));
                t.push_back(tt);
            }
            // The next edge's first sample is this edge's last: keep both parameters apart by
            // letting the next edge start from its own parameter.
            if (k + 1 < curves.size()) {
                s.push_back(length);
                edge.push_back(static_cast<int>(k + 1));
                t.push_back(t0[k + 1]);
                prev = curves[k + 1]->Value(t0[k + 1]);
            }
        }
        TopoDS_Vertex a, b;
        TopExp::Vertices(w, a, b);
        closed = !a.IsNull() && a.IsSame(b);
        if (length <= kernel_tol::linear) fail();
    }

    // The sample interval holding arc position x (0 <= x <= length).
    std::size_t interval(double x) const {
        std::size_t i = static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), x) - s.begin());
        if (i == 0) i = 1;
        if (i >= s.size()) i = s.size() - 1;
        return i;
    }
    gp_Pnt at(double x, int* on_edge = nullptr) const {
        x = std::clamp(x, 0.0, length);
        std::size_t i = interval(x);
        if (edge[i] != edge[i - 1]) ++i;   // a joint: take the next edge's interval
        if (i >= s.size()) i = s.size() - 1;
        const double span = s[i] - s[i - 1];
        const double f = span > 0.0 ? (x - s[i - 1]) / span : 0.0;
        const int k = edge[i];
        if (on_edge) *on_edge = k;
        return curves[static_cast<std::size_t>(k)]->Value(t[i - 1] + f * (t[i] - t[i - 1]));
    }
    // Arc position of the chain point nearest p, and its distance.
    double locate(const gp_Pnt& p, double& distance) const {
        distance = 1e300;
        double best = 0.0;
        for (std::size_t k = 0; k < curves.size(); ++k) {
            const double lo = std::min(t0[k], t1[k]), hi = std::max(t0[k], t1[k]);
            GeomAPI_ProjectPointOnCurve pr(p, curves[k], lo, hi);
            double tt = t0[k];
            double d = curves[k]->Value(t0[k]).Distance(p);
            if (curves[k]->Value(t1[k]).Distance(p) < d) {
                tt = t1[k];
                d = curves[k]->Value(t1[k]).Distance(p);
            }
            if (pr.NbPoints() > 0 && pr.LowerDistance() < d) {
                d = pr.LowerDistance();
                tt = pr.LowerDistanceParameter();
            }
            if (d >= distance) continue;
            distance = d;
            // Arc position by the table of this edge.
            for (std::size_t i = 1; i < s.size(); ++i) {
                if (edge[i] != static_cast<int>(k) || edge[i - 1] != static_cast<int>(k)) continue;
                const double a = t[i - 1], b = t[i];
                if ((tt - a) * (tt - b) <= 0.0 && a != b) {
                    best = s[i - 1] + (tt - a) / (b - a) * (s[i] - s[i - 1]);
                    break;
                }
            }
        }
        return best;
    }
};

struct view {
    const chain* c = nullptr;
    bool reversed = false;
    double offset = 0.0;   // closed chains: where the view starts

    double raw(double x) const {
        const double L = c->length;
        double r = reversed ? L - x : x;
        if (c->closed) {
            r = std::fmod(r + offset, L);
            if (r < 0.0) r += L;
        }
        return r;
    }
    double from_raw(double r) const {
        const double L = c->length;
        if (c->closed) {
            r = std::fmod(r - offset, L);
            if (r < 0.0) r += L;
        }
        return reversed ? (c->closed ? std::fmod(L - r, L) : L - r) : r;
    }
    gp_Pnt at(double x, int* on_edge = nullptr) const {
        // The closing point of a closed view is its start.
        if (c->closed && x >= c->length) x = 0.0;
        return c->at(raw(x), on_edge);
    }
};

gp_Pnt centre(const chain& c) {
    gp_XYZ sum(0, 0, 0);
    const int n = 64;
    for (int i = 0; i < n; ++i) sum += c.at(c.length * i / n).XYZ();
    return gp_Pnt(sum / n);
}

// Newell normal of the chain's sample polygon (zero for a straight open chain).
gp_Vec plane_normal(const chain& c) {
    const int n = 64;
    gp_Vec nrm(0, 0, 0);
    std::vector<gp_Pnt> p;
    for (int i = 0; i < n; ++i) p.push_back(c.at(c.length * i / (c.closed ? n : n - 1)));
    for (int i = 0; i < n; ++i) {
        const gp_Pnt& a = p[static_cast<std::size_t>(i)];
        const gp_Pnt& b = p[static_cast<std::size_t>((i + 1) % n)];
        nrm += gp_Vec((a.Y() - b.Y()) * (a.Z() + b.Z()), (a.Z() - b.Z()) * (a.X() + b.X()),
                      (a.X() - b.X()) * (a.Y() + b.Y()));
    }
    return nrm;
}

// Interpolation through points at the given parameters, with tangents where flagged. The same
// parameters and flags give the same knots, which the tensor-product fit below relies on.
Handle(Geom_BSplineCurve) interpolate(const std::vector<gp_Pnt>& pts, const std::vector<double>& params,
                                      const std::vector<gp_Vec>* tangents = nullptr,
                                      const std::vector<bool>* flags = nullptr) {
    const int n = static_cast<int>(pts.size());
    Handle(TColgp_HArray1OfPnt) P = new TColgp_HArray1OfPnt(1, n);
    Handle(TColStd_HArray1OfReal) T = new TColStd_HArray1OfReal(1, n);
    for (int i = 0; i < n; ++i) {
        P->SetValue(i + 1, pts[static_cast<std::size_t>(i)]);
        T->SetValue(i + 1, params[static_cast<std::size_t>(i)]);
    }
    GeomAPI_Interpolate ip(P, T, Standard_False, 1e-12);
    if (tangents && flags && std::find(flags->begin(), flags->end(), true) != flags->end()) {
        TColgp_Array1OfVec V(1, n);
        Handle(TColStd_HArray1OfBoolean) F = new TColStd_HArray1OfBoolean(1, n);
        for (int i = 0; i < n; ++i) {
            V.SetValue(i + 1, (*tangents)[static_cast<std::size_t>(i)]);
            F->SetValue(i + 1, (*flags)[static_cast<std::size_t>(i)] ? Standard_True : Standard_False);
        }
        ip.Load(V, F, Standard_False);
    }
    ip.Perform();
    if (!ip.IsDone()) fail();
    return ip.Curve();
}

// The bicubic surface through the grid (rows across the loft, columns along it) at the given
// parameters: every row is interpolated along the loft, then the rows' poles across it.
Handle(Geom_BSplineSurface) grid_surface(const std::vector<std::vector<gp_Pnt>>& grid, const std::vector<double>& u,
                                         const std::vector<double>& v) {
    std::vector<Handle(Geom_BSplineCurve)> rows;
    for (const auto& row : grid) rows.push_back(interpolate(row, v));
    const int nr = rows.front()->NbPoles();
    std::vector<Handle(Geom_BSplineCurve)> across;
    for (int r = 1; r <= nr; ++r) {
        std::vector<gp_Pnt> poles;
        for (const auto& c : rows) poles.push_back(c->Pole(r));
        across.push_back(interpolate(poles, u));
    }
    const Handle(Geom_BSplineCurve)& a0 = across.front();
    const Handle(Geom_BSplineCurve)& r0 = rows.front();
    TColgp_Array2OfPnt poles(1, a0->NbPoles(), 1, nr);
    for (int r = 1; r <= nr; ++r)
        for (int p = 1; p <= a0->NbPoles(); ++p) poles.SetValue(p, r, across[static_cast<std::size_t>(r - 1)]->Pole(p));
    return new Geom_BSplineSurface(poles, a0->Knots(), r0->Knots(), a0->Multiplicities(), r0->Multiplicities(),
                                   a0->Degree(), r0->Degree());
}

struct special {
    int id;          // mapping curves first, then guides
    double where;    // arc position on the view
};

}  // namespace

TopoDS_Shape build(const request& req) {
    const std::size_t n = req.sections.size();
    if (n < 2) fail();
    std::vector<chain> chains;
    for (const TopoDS_Wire& w : req.sections) chains.emplace_back(w);
    for (const chain& c : chains)
        if (c.closed != req.closed) fail();
    std::vector<view> views(n);
    for (std::size_t k = 0; k < n; ++k) views[k].c = &chains[k];

    // One direction for every section.
    std::vector<gp_Vec> normals;
    for (const chain& c : chains) normals.push_back(plane_normal(c));
    if (req.align)
        for (std::size_t k = 1; k < n; ++k) {
            if (req.closed) {
                const double dot = normals[k].Dot(normals[k - 1]) * (views[k - 1].reversed ? -1.0 : 1.0);
                views[k].reversed = dot < 0.0;
            } else {
                const gp_Pnt a0 = views[k - 1].at(0.0), a1 = views[k - 1].at(chains[k - 1].length);
                const gp_Pnt b0 = chains[k].at(0.0), b1 = chains[k].at(chains[k].length);
                views[k].reversed = a0.Distance(b1) + a1.Distance(b0) < a0.Distance(b0) + a1.Distance(b1);
            }
        }

    // The points the mapping curves and guides give on each section.
    const double size = [&] {
        double l = 0.0;
        for (const chain& c : chains) l = std::max(l, c.length);
        return l;
    }();
    const double touch = std::max(1e-4 * size, 10.0 * kernel_tol::linear);
    std::vector<std::vector<double>> raw_special(n);   // raw arc positions, by special id
    std::vector<std::vector<double>> guide_param(req.guides.size());   // guide parameter at section k
    for (const auto& m : req.mapping) {
        if (m.size() != n) fail();
        for (std::size_t k = 0; k < n; ++k) {
            double d = 0;
            raw_special[k].push_back(chains[k].locate(m[k], d));
            if (d > touch) fail();
        }
    }
    std::vector<BRepAdaptor_CompCurve> guide_curves;
    for (std::size_t g = 0; g < req.guides.size(); ++g) {
        guide_curves.emplace_back(req.guides[g]);
        for (std::size_t k = 0; k < n; ++k) {
            BRepExtrema_DistShapeShape ext(req.guides[g], req.sections[k]);
            if (!ext.IsDone() || ext.NbSolution() < 1 || ext.Value() > touch) fail();
            const gp_Pnt on_section = ext.PointOnShape2(1);
            double d = 0;
            raw_special[k].push_back(chains[k].locate(on_section, d));
            // The guide's own parameter there.
            const gp_Pnt on_guide = ext.PointOnShape1(1);
            const BRepAdaptor_CompCurve& gc = guide_curves.back();
            double best = gc.FirstParameter(), bd = 1e300;
            const int steps = 400;
            for (int i = 0; i <= steps; ++i) {
                const double tt = gc.FirstParameter() + (gc.LastParameter() - gc.FirstParameter()) * i / steps;
                const double dd = gc.Value(tt).Distance(on_guide);
                if (dd < bd) bd = dd, best = tt;
            }
            // Refine by bisection on the distance along the neighbouring steps.
            double lo = std::max(gc.FirstParameter(), best - (gc.LastParameter() - gc.FirstParameter()) / steps);
            double hi = std::min(gc.LastParameter(), best + (gc.LastParameter() - gc.FirstParameter()) / steps);
            for (int it = 0; it < 60; ++it) {
                const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                if (gc.Value(m1).Distance(on_guide) < gc.Value(m2).Distance(on_guide)) hi = m2;
                else lo = m1;
            }
            guide_param[g].push_back(0.5 * (lo + hi));
        }
        // The guide runs from the first section to the last.
        const std::vector<double>& gp = guide_param[g];
        for (std::size_t k = 1; k < n; ++k)
            if ((gp[k] - gp[k - 1]) * (gp.back() - gp.front()) <= 0.0) fail();
    }
    const std::size_t n_special = req.mapping.size() + req.guides.size();

    // Key points: the specials, else the vertices.
    std::vector<std::vector<double>> keys(n);
    std::vector<std::vector<int>> key_ids(n);   // special id at each key (-1: a vertex or an end)
    if (n_special > 0) {
        std::vector<int> order;
        for (std::size_t k = 0; k < n; ++k) {
            view& vw = views[k];
            // A closed view starts at the first special (either way round: raw(0) is the offset).
            if (req.closed) vw.offset = raw_special[k][0];
            std::vector<special> sp;
            for (std::size_t i = 0; i < n_special; ++i)
                sp.push_back({static_cast<int>(i), vw.from_raw(raw_special[k][i])});
            if (req.closed) sp[0].where = 0.0;
            std::stable_sort(sp.begin(), sp.end(), [](const special& a, const special& b) { return a.where < b.where; });
            std::vector<int> ids;
            for (const special& x : sp) ids.push_back(x.id);
            if (k == 0) order = ids;
            else if (ids != order) fail();   // the curves cross between the sections
            const double L = chains[k].length;
            const double near = std::max(touch, 1e-6 * L);
            int start_id = -1, end_id = -1;
            if (!req.closed) {
                keys[k].push_back(0.0);
                key_ids[k].push_back(-1);
            }
            for (const special& x : sp) {
                // At an end of an open section: that end is the special's key.
                if (!req.closed && x.where < near) {
                    start_id = x.id;
                    continue;
                }
                if (!req.closed && x.where > L - near) {
                    end_id = x.id;
                    continue;
                }
                if (!keys[k].empty() && x.where - keys[k].back() < near) fail();   // two on one point
                keys[k].push_back(x.where);
                key_ids[k].push_back(x.id);
            }
            if (!req.closed) {
                key_ids[k][0] = start_id;
                keys[k].push_back(L);
                key_ids[k].push_back(end_id);
            }
        }
        // An end special on one section only would shift the keys.
        for (std::size_t k = 1; k < n; ++k)
            if (keys[k].size() != keys[0].size()) fail();
        // The sections' corners stay corners: when every section has as many vertices, lying
        // alike between the specials, the vertices are keys too (a face never spans a corner).
        bool same = true;
        for (const chain& c : chains) same = same && c.vertex.size() == chains[0].vertex.size();
        std::vector<std::vector<double>> merged(n);
        std::vector<std::vector<int>> merged_ids(n);
        for (std::size_t k = 0; k < n && same; ++k) {
            const double L = chains[k].length;
            const double near = std::max(touch, 1e-6 * L);
            std::vector<std::pair<double, int>> all;
            for (std::size_t i = 0; i < keys[k].size(); ++i) all.push_back({keys[k][i], key_ids[k][i]});
            for (double r : chains[k].vertex) {
                double x = views[k].from_raw(r);
                if (!req.closed && (x < near || x > L - near)) continue;
                bool taken = false;
                for (const auto& a : all) taken = taken || std::fabs(a.first - x) < near || std::fabs(a.first - x) > L - near;
                if (!taken) all.push_back({x, -2});
            }
            std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& a : all) {
                merged[k].push_back(a.first);
                merged_ids[k].push_back(a.second);
            }
            if (merged_ids[k] != merged_ids[0]) same = false;
        }
        if (same) {
            keys = merged;
            for (auto& ids : merged_ids)
                for (int& id : ids) id = std::max(id, -1);
            key_ids = merged_ids;
        }
    } else {
        bool same = true;
        for (const chain& c : chains) same = same && c.vertex.size() == chains[0].vertex.size();
        for (std::size_t k = 0; k < n; ++k) {
            const chain& c = chains[k];
            view& vw = views[k];
            std::vector<double> raw_keys = same ? c.vertex : std::vector<double>{0.0};
            if (req.closed) {
                // The start that twists least against the section before.
                double best = 1e300;
                const gp_Pnt here = centre(c);
                std::vector<double> starts = raw_keys;
                if (!same) starts = {0.0, c.length / 4, c.length / 2, 3 * c.length / 4};
                double chosen = 0.0;
                if (k > 0) {
                    const gp_Pnt there = centre(chains[k - 1]);
                    for (double st : starts) {
                        vw.offset = st;
                        double twist = 0.0;
                        for (int i = 0; i < 16; ++i) {
                            const gp_Vec a(there, views[k - 1].at(chains[k - 1].length * i / 16));
                            const gp_Vec b(here, vw.at(c.length * i / 16));
                            twist += (a - b).SquareMagnitude();
                        }
                        if (twist < best) best = twist, chosen = vw.offset;
                    }
                }
                vw.offset = chosen;
            }
            for (double r : raw_keys) keys[k].push_back(vw.from_raw(r));
            std::sort(keys[k].begin(), keys[k].end());
            if (req.closed && !keys[k].empty()) keys[k][0] = 0.0;
            if (!req.closed) keys[k].push_back(c.length);
            key_ids[k].assign(keys[k].size(), -1);
        }
    }
    // A closed section cut at one point only is cut in two as well: a face never meets itself.
    if (req.closed && keys[0].size() == 1)
        for (std::size_t k = 0; k < n; ++k) {
            keys[k].push_back(chains[k].length / 2);
            key_ids[k].push_back(-1);
        }
    const std::size_t columns = req.closed ? keys[0].size() : keys[0].size() - 1;

    // Where each guide sits: its key index.
    std::vector<int> guide_key(req.guides.size(), -1);
    for (std::size_t j = 0; j < key_ids[0].size(); ++j) {
        const int id = key_ids[0][j];
        if (id >= static_cast<int>(req.mapping.size())) guide_key[static_cast<std::size_t>(id) - req.mapping.size()] = static_cast<int>(j);
    }

    // Parameters along the loft: section k at k.
    std::vector<double> v_sections(n), v_grid;
    for (std::size_t k = 0; k < n; ++k) v_sections[k] = static_cast<double>(k);
    for (std::size_t k = 0; k + 1 < n; ++k)
        for (int i = 0; i < kPointsPerSpan - 1; ++i) v_grid.push_back(k + static_cast<double>(i) / (kPointsPerSpan - 1));
    v_grid.push_back(static_cast<double>(n - 1));

    std::vector<gp_Pnt> centres;
    std::vector<gp_Vec> units;
    for (std::size_t k = 0; k < n; ++k) {
        centres.push_back(centre(chains[k]));
        gp_Vec u = normals[k];
        units.push_back(u.Magnitude() > 0.0 ? u.Normalized() : gp_Vec(0, 0, 0));
    }

    // The column curve along the loft at a point of the common parameter (column j, fraction f).
    auto column_curve = [&](std::size_t j, double f) {
        std::vector<gp_Pnt> pts;
        std::vector<gp_Vec> tans;
        std::vector<bool> flags;
        for (std::size_t k = 0; k < n; ++k) {
            const double a = keys[k][j];
            const double b = j + 1 < keys[k].size() ? keys[k][j + 1] : chains[k].length;
            int on_edge = 0;
            const gp_Pnt p = views[k].at(a + f * (b - a), &on_edge);
            pts.push_back(p);
            gp_Vec radial(centres[k], p);
            if (units[k].Magnitude() > 0.0) radial -= units[k] * radial.Dot(units[k]);
            if (radial.Magnitude() > 1e-12) radial.Normalize();
            const bool given = k < req.tangents.size() && req.tangents[k];
            tans.push_back(given ? req.tangents[k](p, radial, on_edge) : gp_Vec(0, 0, 0));
            flags.push_back(given && tans.back().Magnitude() > 0.0);
        }
        return interpolate(pts, v_sections, &tans, &flags);
    };

    // Guide deviations along the loft, sampled on the grid.
    std::vector<std::vector<gp_Vec>> deviation(req.guides.size());
    for (std::size_t g = 0; g < req.guides.size(); ++g) {
        const int j = guide_key[g];
        if (j < 0) fail();
        Handle(Geom_BSplineCurve) base = column_curve(static_cast<std::size_t>(j), 0.0);
        const std::vector<double>& gp = guide_param[g];
        for (double v : v_grid) {
            std::size_t k = std::min(static_cast<std::size_t>(v), n - 2);
            const double f = v - static_cast<double>(k);
            const double tg = gp[k] + f * (gp[k + 1] - gp[k]);
            deviation[g].push_back(gp_Vec(base->Value(v), guide_curves[g].Value(tg)));
        }
    }
    // Weight of guide g at key coordinate x (column j plus fraction).
    auto weight = [&](std::size_t g, double x) -> double {
        const std::size_t ng = req.guides.size();
        if (ng == 1) return 1.0;
        std::vector<std::pair<double, std::size_t>> at;
        for (std::size_t h = 0; h < ng; ++h) at.push_back({static_cast<double>(guide_key[h]), h});
        std::sort(at.begin(), at.end());
        const double period = static_cast<double>(columns);
        for (std::size_t i = 0; i < at.size(); ++i) {
            const bool last = i + 1 == at.size();
            if (last && !req.closed) break;
            const double a = at[i].first;
            const double b = last ? at[0].first + period : at[i + 1].first;
            double y = x;
            if (req.closed && y < a) y += period;
            if (y >= a && y <= b) {
                const double wb = (y - a) / (b - a);
                if (at[i].second == g) return 1.0 - wb;
                if ((last ? at[0].second : at[i + 1].second) == g) return wb;
                return 0.0;
            }
        }
        // Open sections beyond the outer guides follow the nearest one.
        const bool before = x < at.front().first;
        return (before ? at.front().second : at.back().second) == g ? 1.0 : 0.0;
    };

    // One face per column.
    BRepBuilderAPI_Sewing sew(10.0 * kernel_tol::linear);
    std::vector<Handle(Geom_BSplineSurface)> patches;
    std::vector<double> u_grid;
    for (int i = 0; i < kPointsPerColumn; ++i) u_grid.push_back(static_cast<double>(i) / (kPointsPerColumn - 1));
    for (std::size_t j = 0; j < columns; ++j) {
        std::vector<std::vector<gp_Pnt>> grid;
        for (double f : u_grid) {
            Handle(Geom_BSplineCurve) c = column_curve(j, f);
            std::vector<gp_Pnt> row;
            for (std::size_t l = 0; l < v_grid.size(); ++l) {
                gp_Pnt p = c->Value(v_grid[l]);
                for (std::size_t g = 0; g < req.guides.size(); ++g) {
                    const double w = weight(g, static_cast<double>(j) + f);
                    if (w != 0.0) p.Translate(deviation[g][l] * w);
                }
                row.push_back(p);
            }
            grid.push_back(row);
        }
        Handle(Geom_BSplineSurface) s = grid_surface(grid, u_grid, v_grid);
        patches.push_back(s);
        BRepBuilderAPI_MakeFace mf(s, kernel_tol::linear);
        if (!mf.IsDone()) fail();
        sew.Add(mf.Face());
    }
    if (req.solid && req.closed) {
        for (double v : {v_grid.front(), v_grid.back()}) {
            BRepBuilderAPI_MakeWire mw;
            for (const Handle(Geom_BSplineSurface)& s : patches) mw.Add(BRepBuilderAPI_MakeEdge(s->VIso(v)).Edge());
            if (!mw.IsDone()) fail();
            BRepBuilderAPI_MakeFace cap(mw.Wire(), Standard_True);
            if (!cap.IsDone()) sys_error(build_err::SKIN_FAILED);
            sew.Add(cap.Face());
        }
    }
    sew.Perform();
    TopoDS_Shape sewn = sew.SewedShape();
    if (sewn.IsNull()) fail();
    if (!(req.solid && req.closed)) return sewn;
    TopoDS_Shell shell;
    for (TopExp_Explorer ex(sewn, TopAbs_SHELL); ex.More(); ex.Next()) {
        if (!shell.IsNull()) fail();
        shell = TopoDS::Shell(ex.Current());
    }
    if (shell.IsNull()) fail();
    ShapeFix_Solid fix;
    TopoDS_Solid solid = TopoDS::Solid(fix.SolidFromShell(shell));
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props);
    if (!(props.Mass() > 0.0)) fail();
    return solid;
}

}  // namespace skin_fit
