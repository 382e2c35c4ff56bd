// Wire and loop queries: closed wires, wire self-intersection, loop types.
#include "kernel/query/query_api.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_Curve.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_occ.h"

using namespace query_occ;

namespace {
std::vector<WIRE*> wires_of(ENTITY* e) {
    std::vector<WIRE*> out;
    if (is_WIRE(e)) {
        out.push_back(static_cast<WIRE*>(e));
    } else if (is_BODY(e)) {
        ENTITY_LIST l;
        api_get_wires(e, l);
        for (ENTITY* w : l) out.push_back(static_cast<WIRE*>(w));
    } else {
        sys_error(kernel_err::WRONG_TYPE, e);
    }
    return out;
}

std::vector<COEDGE*> wire_chain(WIRE* w) { return coedge_chain(w->coedge()); }
}  // namespace

outcome api_closed_wire(ENTITY* wire_or_body, logical& closed, AcisOptions*) {
    API_NOP_BEGIN
        check_live(wire_or_body);
        std::vector<WIRE*> ws = wires_of(wire_or_body);
        if (ws.empty()) sys_error(kernel_err::WRONG_TYPE, wire_or_body);
        bool all = true;
        for (WIRE* w : ws) {
            std::vector<COEDGE*> cs = wire_chain(w);
            if (cs.empty()) {
                all = false;
                continue;
            }
            // A lone coedge points at itself at an open end as well as round a ring: only its
            // vertices tell.
            const bool ring = cs.size() > 1 && cs.back()->next() == cs.front();
            const bool meets = cs.front()->start() && cs.front()->start() == cs.back()->end();
            const bool touches = cs.front()->start() && cs.back()->end() &&
                                 same_point(cs.front()->start_pos(), cs.back()->end_pos());
            if (!(ring || meets || touches)) all = false;
        }
        closed = all;
    API_NOP_END
    return result;
}

namespace {
// True when two edges meet anywhere but at the shared point (null: they share none).
bool edges_meet(const TopoDS_Edge& a, const TopoDS_Edge& b, const gp_Pnt* shared, double tol) {
    double fa, la, fb, lb;
    Handle(Geom_Curve) ca = BRep_Tool::Curve(a, fa, la);
    Handle(Geom_Curve) cb = BRep_Tool::Curve(b, fb, lb);
    if (ca.IsNull() || cb.IsNull()) return false;
    auto away = [&](const gp_Pnt& p) { return !shared || p.Distance(*shared) > 10.0 * tol; };
    ShapeAnalysis_Curve sac;
    // On the edge itself, not on the rest of its curve: the projection may land beyond the
    // edge's range on an unbounded curve (a line), where two collinear edges apart would seem to
    // meet.
    auto on = [&](const Handle(Geom_Curve)& c, double f, double l, const gp_Pnt& p) {
        gp_Pnt proj;
        double par;
        if (sac.Project(c, p, tol, proj, par, f, l) > tol) return false;
        if (c->IsPeriodic()) return true;
        return c->Value(std::clamp(par, std::min(f, l), std::max(f, l))).Distance(p) <= tol;
    };
    // Ends of one lying on the other (touching ends, T-junctions).
    for (const gp_Pnt& p : {cb->Value(fb), cb->Value(lb)})
        if (away(p) && on(ca, fa, la, p)) return true;
    for (const gp_Pnt& p : {ca->Value(fa), ca->Value(la)})
        if (away(p) && on(cb, fb, lb, p)) return true;
    GeomAPI_ExtremaCurveCurve ex(ca, cb, fa, la, fb, lb);
    if (ex.Extrema().IsDone() && ex.Extrema().IsParallel()) {
        // Parallel: they meet only by overlapping.
        for (int k = 1; k < 16; ++k) {
            const gp_Pnt p = cb->Value(fb + (lb - fb) * k / 16.0);
            if (away(p) && on(ca, fa, la, p)) return true;
        }
        return false;
    }
    for (int i = 1; i <= ex.NbExtrema(); ++i) {
        gp_Pnt p1, p2;
        ex.Points(i, p1, p2);
        if (p1.Distance(p2) <= tol && away(p1)) return true;
    }
    return false;
}
}  // namespace

outcome api_check_wire_self_inters(ENTITY* wire_or_body, AcisOptions*) {
    API_NOP_BEGIN
        check_live(wire_or_body);
        occ_body_converter conv;
        for (WIRE* w : wires_of(wire_or_body)) {
            std::vector<COEDGE*> cs = wire_chain(w);
            std::vector<TopoDS_Edge> es;
            for (COEDGE* c : cs)
                es.push_back(c->edge() && c->edge()->geometry() ? conv.to_edge(c->edge(), true) : TopoDS_Edge());
            const std::size_t n = cs.size();
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j) {
                    if (es[i].IsNull() || es[j].IsNull() || es[i].IsSame(es[j])) continue;
                    // The points the two coedges share as chain neighbours.
                    std::vector<gp_Pnt> shared;
                    if (cs[i]->end() && cs[i]->end() == cs[j]->start()) shared.push_back(occ_pnt(cs[i]->end_pos()));
                    if (cs[j]->end() && cs[j]->end() == cs[i]->start()) shared.push_back(occ_pnt(cs[j]->end_pos()));
                    bool meet = false;
                    ops_occ::guarded([&] {
                        if (shared.empty()) meet = edges_meet(es[i], es[j], nullptr, SPAresabs);
                        else if (shared.size() == 1) meet = edges_meet(es[i], es[j], &shared[0], SPAresabs);
                        else {
                            // Two edges closing a ring share both ends: only overlaps count.
                            meet = edges_meet(es[i], es[j], &shared[0], SPAresabs) &&
                                   edges_meet(es[i], es[j], &shared[1], SPAresabs);
                        }
                        return 0;
                    }, kernel_err::API_FAILED, cs[i]->edge());
                    if (meet) sys_error(kernel_err::EDGE_SELF_INTERSECT, cs[i]->edge(), cs[j]->edge());
                }
        }
    API_NOP_END
    return result;
}

namespace {
// How far the loop's own coedges wind round the face's surface in u and in v (in periods):
// sampled positions of each curve-bearing coedge, inverted on the surface and unwrapped.
void loop_winding(LOOP* loop, const surface& s, double& wu, double& wv) {
    const double pu = s.param_period_u(), pv = s.param_period_v();
    double du = 0.0, dv = 0.0;
    bool first = true;
    SPApar_pos last;
    COEDGE* c = loop->start();
    for (int guard = 0; c && guard < 100000; ++guard) {
        const EDGE* e = c->edge();
        if (e && e->geometry()) {
            const curve& crv = e->geometry()->equation();
            SPAinterval r = e->param_range();
            // Edge parameters in the coedge's direction; curve parameters are negated on an edge
            // reversed on its curve.
            double a = r.start_pt(), b = r.end_pt();
            if (c->sense() == REVERSED) std::swap(a, b);
            const double sign = e->sense() == REVERSED ? -1.0 : 1.0;
            constexpr int n = 16;
            for (int i = 0; i <= n; ++i) {
                const double t = sign * (a + (b - a) * i / n);
                const SPApar_pos uv = s.param(crv.eval_position(t), first ? nullptr : &last);
                if (!first) {
                    double eu = uv.u - last.u, ev = uv.v - last.v;
                    if (pu > 0.0) eu -= pu * std::round(eu / pu);
                    if (pv > 0.0) ev -= pv * std::round(ev / pv);
                    du += eu;
                    dv += ev;
                }
                last = uv;
                first = false;
            }
        }
        c = c->next();
        if (c == loop->start()) break;
    }
    wu = pu > 0.0 ? std::fabs(du) / pu : 0.0;
    wv = pv > 0.0 ? std::fabs(dv) / pv : 0.0;
}

// The kind of a separation loop of the face (see loop_type).
loop_type separation_kind(LOOP* loop, FACE* face) {
    if (!face->geometry()) return loop_separation;
    const surface& s = face->geometry()->equation();
    const bool pu = s.periodic_u(), pv = s.periodic_v();
    if (pu && !pv) return loop_u_separation;
    if (pv && !pu) return loop_v_separation;
    if (!pu) return loop_separation;
    double wu = 0.0, wv = 0.0;
    loop_winding(loop, s, wu, wv);
    const bool round_u = wu > 0.5, round_v = wv > 0.5;
    if (round_u && round_v) return loop_uv_separation;
    if (round_v) return loop_v_separation;
    return loop_u_separation;
}
}  // namespace

outcome api_loop_type(LOOP* loop, loop_type& type, AcisOptions*) {
    API_NOP_BEGIN
        check_live(loop);
        FACE* face = loop->face();
        if (!face || !loop->start()) sys_error(kernel_err::BAD_TOPOLOGY, loop);
        occ_body_converter conv;
        TopoDS_Face f = conv.to_face(face, false);
        // The wire that holds the loop's first real edge.
        TopoDS_Shape edge_shape;
        for (COEDGE* c = loop->start(); c;) {
            if (c->edge() && c->edge()->geometry()) {
                edge_shape = conv.shape_of(c->edge());
                break;
            }
            c = c->next();
            if (c == loop->start()) break;
        }
        loop_type t = loop_unknown;
        if (edge_shape.IsNull()) {
            t = loop_separation;   // a point loop (apex, pole)
        } else {
            ops_occ::guarded([&] {
                TopoDS_Wire outer = BRepTools::OuterWire(f);
                for (TopExp_Explorer wx(f, TopAbs_WIRE); wx.More(); wx.Next()) {
                    bool holds = false, seam = false;
                    for (TopExp_Explorer ex(wx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
                        if (ex.Current().IsSame(edge_shape)) holds = true;
                        if (BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), f) && !conv.entity_of(ex.Current()))
                            seam = true;
                    }
                    if (!holds) continue;
                    if (seam) t = separation_kind(loop, face);
                    else t = wx.Current().IsSame(outer) ? loop_periphery : loop_hole;
                    break;
                }
                return 0;
            }, kernel_err::API_FAILED, loop);
        }
        // The engine's face finds no wire of the loop when the face's separation loops carry
        // their vertices at different angles (no one seam runs through all of them): a loop that
        // goes round a period of the surface is a separation loop all the same.
        if (t == loop_unknown && !edge_shape.IsNull() && face->geometry()) {
            const surface& s = face->geometry()->equation();
            if (s.periodic_u() || s.periodic_v()) {
                double wu = 0.0, wv = 0.0;
                loop_winding(loop, s, wu, wv);
                if (wu > 0.5 || wv > 0.5) t = separation_kind(loop, face);
            }
        }
        type = t;
    API_NOP_END
    return result;
}

outcome api_loop_external(LOOP* loop, logical& external, AcisOptions* ao) {
    loop_type t = loop_unknown;
    outcome r = api_loop_type(loop, t, ao);
    if (r.ok()) external = (t == loop_periphery || t >= loop_separation);
    return r;
}
