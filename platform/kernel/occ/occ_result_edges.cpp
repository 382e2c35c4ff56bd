// Result application: the edges and vertices of a result, and the edge geometry read back from
// Open CASCADE edges.
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_result_apply.h"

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

#include "kernel/api_bracket.h"
#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

using namespace occ_detail;

bool occ_edge_geometry(const TopoDS_Edge& edge, CURVE*& out, REVBIT& sense, SPAinterval& range) {
    TopoDS_Edge ef = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(ef, v1, v2);
    double f = 0, l = 0;
    TopLoc_Location loc;
    Handle(Geom_Curve) hc = BRep_Tool::Curve(ef, loc, f, l);
    if (hc.IsNull() || BRep_Tool::Degenerated(ef)) return false;
    if (!loc.IsIdentity()) hc = Handle(Geom_Curve)::DownCast(hc->Transformed(loc.Transformation()));
    // An unbounded curve other than a line (an offset of one ...) is bounded by the edge.
    if ((Precision::IsInfinite(hc->FirstParameter()) || Precision::IsInfinite(hc->LastParameter())) &&
        !Handle(Geom_Line)::DownCast(hc))
        hc = new Geom_TrimmedCurve(hc, f, l);
    std::unique_ptr<curve> c(make_curve_from_occ(hc));
    const SPAposition pf = spa_pos(hc->Value(f)), pl = spa_pos(hc->Value(l));
    double t0 = c->param(pf), t1 = c->param(pl);
    gp_Pnt pm;
    gp_Vec dm;
    hc->D1(0.5 * (f + l), pm, dm);
    const double tm = c->param(spa_pos(pm));
    const bool along = (c->eval_deriv(tm) % spa_vec(dm)) >= 0.0;
    const bool closed = !v1.IsNull() && v1.IsSame(v2);
    // A closed curve that is not periodic (an intersection curve round a tube) starts and ends
    // at one point, which the look-up by point cannot tell apart: its ends come from the
    // engine's parameters instead.
    if (!c->periodic() && closed && std::fabs(t1 - t0) <= kernel_tol::angle * std::max(1.0, std::fabs(t0))) {
        const double a0 = c->impl().from_occ(f), a1 = c->impl().from_occ(l);
        // A floor of 1e-9 (absolute) for an edge the engine gave no tolerance.
        const double tol = std::max(1e-9, 10 * BRep_Tool::Tolerance(ef));
        if ((c->eval_position(a0) - pf).len() < tol && (c->eval_position(a1) - pl).len() < tol) {
            t0 = a0;
            t1 = a1;
        }
    }
    // One vertex at both ends of an edge on a periodic curve makes a whole turn only when the
    // engine's range is one: an arc shorter than the tolerance, whose two ends the reader
    // merged into one vertex, keeps its own short span.
    const bool short_closed = closed && c->periodic() && hc->IsPeriodic() && std::fabs(l - f) < 0.5 * hc->Period();
    if (short_closed) {
        t1 = t0 + (c->impl().from_occ(l) - c->impl().from_occ(f));
    } else if (c->periodic()) {
        const double per = c->param_period();
        const double tol = kernel_tol::angle * std::max(1.0, per);
        if (along) {
            if (closed) t1 = t0 + per;
            while (t1 <= t0 + tol) t1 += per;
            while (t1 > t0 + per + tol) t1 -= per;
        } else {
            if (closed) t1 = t0 - per;
            while (t1 >= t0 - tol) t1 -= per;
            while (t1 < t0 - per - tol) t1 += per;
        }
    }
    out = make_curve(*c);
    sense = along ? FORWARD : REVERSED;
    range = along ? SPAinterval(t0, t1) : SPAinterval(-t0, -t1);
    return true;
}

EDGE* occ_make_edge(const TopoDS_Edge& edge) {
    TopoDS_Edge ef = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(ef, v1, v2);
    CURVE* c = nullptr;
    REVBIT sense = FORWARD;
    SPAinterval r;
    if (v1.IsNull() || v2.IsNull() || !occ_edge_geometry(ef, c, sense, r)) sys_error(kernel_err::NOT_SUPPORTED);
    VERTEX* a = new VERTEX(new APOINT(spa_pos(BRep_Tool::Pnt(v1))));
    VERTEX* b = v1.IsSame(v2) ? a : new VERTEX(new APOINT(spa_pos(BRep_Tool::Pnt(v2))));
    EDGE* e = new EDGE(a, b, c, sense);
    e->set_param_range(&r);
    return e;
}

namespace occ_detail {

namespace {

// Whether two edges on one curve run the same way (compared where the first one's middle is).
bool same_direction(const TopoDS_Edge& a, const TopoDS_Edge& b) {
    BRepAdaptor_Curve ca(TopoDS::Edge(a.Oriented(TopAbs_FORWARD)));
    gp_Pnt p;
    gp_Vec ta, tb;
    ca.D1(0.5 * (ca.FirstParameter() + ca.LastParameter()), p, ta);
    double t0 = 0, t1 = 0;
    TopLoc_Location loc;
    Handle(Geom_Curve) gb = BRep_Tool::Curve(TopoDS::Edge(b.Oriented(TopAbs_FORWARD)), loc, t0, t1);
    if (gb.IsNull()) return true;
    GeomAPI_ProjectPointOnCurve proj(loc.IsIdentity() ? p : p.Transformed(loc.Transformation().Inverted()), gb);
    if (proj.NbPoints() == 0) return true;
    gp_Pnt q;
    gb->D1(proj.LowerDistanceParameter(), q, tb);
    if (!loc.IsIdentity()) tb.Transform(loc.Transformation());
    return ta.Dot(tb) >= 0;
}

}  // namespace

ENTITY* result_apply::resolve(const TopoDS_Shape& s) {
    const void* k = key_of(s);
    auto it = fates_.find(k);
    if (it != fates_.end()) return it->second.ent;
    fate fa;
    // Unchanged TShape.
    if (ENTITY* orig = conv_.entity_of(s)) {
        if (own(orig) && !used_.count(orig)) {
            fa.ent = orig;
            fa.origin = orig;
            fa.kept = true;
            used_.insert(orig);
            ++rep_.kept;
            fates_[k] = fa;
            return fa.ent;
        }
        fa.origin = orig;
    }
    const std::vector<ENTITY*>* origs = nullptr;
    auto oi = origins_of_.find(k);
    if (oi != origins_of_.end()) origs = &oi->second;
    if (origs && !origs->empty()) {
        for (ENTITY* o : *origs)
            if (own(o) && !used_.count(o)) {
                fa.ent = o;
                fa.origin = o;
                fa.rebuilt = true;
                used_.insert(o);
                ++rep_.modified;
                break;
            }
        if (!fa.origin) fa.origin = origs->front();
        // Further originals of the same image merge into the one that carries it.
        if (fa.ent)
            for (ENTITY* o : *origs)
                if (o != fa.ent && own(o)) merges_.emplace_back(fa.ent, o);
    }
    fates_[k] = fa;   // ent null: made by the caller
    return fa.ent;
}

VERTEX* result_apply::vertex_for(const TopoDS_Vertex& v) {
    const void* k = key_of(v);
    auto b = built_.find(k);
    if (b != built_.end()) return static_cast<VERTEX*>(b->second);
    shapes_[k] = v;
    ENTITY* e = resolve(v);
    fate& fa = fates_[k];
    const SPAposition p = spa_pos(BRep_Tool::Pnt(v));
    VERTEX* out = nullptr;
    if (e && fa.kept) {
        out = static_cast<VERTEX*>(e);
    } else if (e) {
        out = static_cast<VERTEX*>(e);
        if (out->geometry()) out->geometry()->set_coords(p);
        else out->set_geometry(new APOINT(p));
    } else {
        out = new VERTEX(new APOINT(p));
        ++rep_.created;
        fa.ent = out;
        inherit_attribs(fa.origin, out);
    }
    built_[k] = out;
    live_.insert(out);
    return out;
}

void result_apply::build_edge(EDGE* ent, const TopoDS_Edge& e) {
    TopoDS_Edge ef = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(ef, v1, v2);
    if (v1.IsNull() || v2.IsNull()) occ_fail(ent);
    VERTEX* a = vertex_for(v1);
    VERTEX* b = vertex_for(v2);
    CURVE* ce = nullptr;
    REVBIT sense = FORWARD;
    SPAinterval r;
    if (!occ_edge_geometry(ef, ce, sense, r)) occ_fail(ent);
    ent->set_geometry(ce);
    ent->set_start(a);
    ent->set_end(b);
    ent->set_sense(sense);
    ent->set_param_range(&r);
    edge_flip_[key_of(e)] = false;
}

EDGE* result_apply::edge_for(const TopoDS_Edge& e) {
    const void* k = key_of(e);
    auto b = built_.find(k);
    if (b != built_.end()) return static_cast<EDGE*>(b->second);
    ENTITY* en = resolve(e);
    fate& fa = fates_[k];
    EDGE* out = nullptr;
    if (en && fa.kept) {
        out = static_cast<EDGE*>(en);
        auto fl = conv_.state().edge_flip.find(out);
        edge_flip_[k] = fl != conv_.state().edge_flip.end() && fl->second;
        built_[k] = out;
        live_.insert(out);
        live_.insert(out->start());
        live_.insert(out->end());
        shapes_[k] = conv_.shape_of(out);
        for (VERTEX* v : {out->start(), out->end()}) {
            const TopoDS_Shape vs = conv_.shape_of(v);
            built_[key_of(vs)] = v;
            shapes_[key_of(vs)] = vs;
        }
        return out;
    }
    auto wh = whole_.find(k);
    if (en && fa.rebuilt && wh != whole_.end() && wh->second == en) {
        // An edge of ours the conversion split and the operation joined again: it stays as it
        // was (geometry, vertices, attributes); only the shape that stands for it is new.
        out = static_cast<EDGE*>(en);
        fa.kept = true;
        fa.rebuilt = false;
        --rep_.modified;
        ++rep_.kept;
        auto fl = conv_.state().edge_flip.find(out);
        bool flip = fl != conv_.state().edge_flip.end() && fl->second;
        if (!same_direction(e, TopoDS::Edge(conv_.shape_of(out)))) flip = !flip;
        edge_flip_[k] = flip;
        built_[k] = out;
        // The new shape stands for the edge from now on when it ends at the edge's vertices;
        // a circle closed elsewhere keeps its own shape (the faces holding the new one are
        // then converted afresh next time).
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
        const bool own_vertices = v1.IsSame(conv_.shape_of(out->start())) || v1.IsSame(conv_.shape_of(out->end()));
        shapes_[k] = own_vertices ? e.Oriented(TopAbs_FORWARD) : conv_.shape_of(out).Oriented(TopAbs_FORWARD);
        if (!own_vertices) {
            edge_flip_[key_of(conv_.shape_of(out))] = fl != conv_.state().edge_flip.end() && fl->second;
        }
        live_.insert(out);
        for (VERTEX* v : {out->start(), out->end()}) {
            const TopoDS_Shape vs = conv_.shape_of(v);
            live_.insert(v);
            built_[key_of(vs)] = v;
            shapes_[key_of(vs)] = vs;
        }
        return out;
    }
    if (en) {
        out = static_cast<EDGE*>(en);
        out->set_coedge(nullptr);
    } else {
        out = new EDGE();
        ++rep_.created;
        fa.ent = out;
    }
    built_[k] = out;
    shapes_[k] = e.Oriented(TopAbs_FORWARD);
    live_.insert(out);
    build_edge(out, e);
    if (!en) inherit_attribs(fa.origin, out);
    return out;
}

// The engine widens the tolerance of an edge or vertex it could build only within a gap (an
// intersection curve that misses a face, or ends off its vertex), and its own check accepts the
// shape within that tolerance. The entity then becomes a tolerant one carrying it (a tolerant one
// raises its own), so that our check accepts what the engine built. A tolerance at or below the
// resolution leaves the entity exact. Only what the operation touched is looked at: the edges
// and vertices it made or changed, and the vertices of those edges (an unchanged vertex where a
// new edge ends may have been widened in place). An untouched edge or vertex keeps what it was:
// its shape's tolerance may only be the one the conversion gave it to cover a gap of its own,
// which stays a fault of the body. Runs when the new structure is linked (the replacements take
// over coedges, vertex lists and attributes) and before the shapes are stored, so that the
// tolerant entities keep the engine's shapes. Entities are visited in the body's order, which
// keeps the replacements the same from one run to the next.
void result_apply::carry_tolerances() {
    std::unordered_map<const ENTITY*, double> engine_tol;
    auto take = [&](const ENTITY* ent, double t) {
        double& got = engine_tol[ent];
        got = std::max(got, t);
    };
    for (const auto& [k, ent] : built_) {
        auto f = fates_.find(k);
        if (f == fates_.end() || f->second.kept || !is_EDGE(ent)) continue;
        auto s = shapes_.find(k);
        if (s == shapes_.end() || s->second.IsNull() || s->second.ShapeType() != TopAbs_EDGE) continue;
        const TopoDS_Edge& e = TopoDS::Edge(s->second);
        take(ent, BRep_Tool::Tolerance(e));
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(e, v1, v2);
        const EDGE* ed = static_cast<const EDGE*>(ent);
        for (const TopoDS_Vertex& v : {v1, v2}) {
            if (v.IsNull()) continue;
            auto b = built_.find(key_of(v));
            if (b != built_.end() && (b->second == ed->start() || b->second == ed->end()))
                take(b->second, BRep_Tool::Tolerance(v));
        }
    }
    for (const auto& [k, ent] : built_) {
        auto f = fates_.find(k);
        if (f == fates_.end() || f->second.kept || !is_VERTEX(ent)) continue;
        auto s = shapes_.find(k);
        if (s != shapes_.end() && !s->second.IsNull() && s->second.ShapeType() == TopAbs_VERTEX)
            take(ent, BRep_Tool::Tolerance(TopoDS::Vertex(s->second)));
    }
    auto wanted = [&](ENTITY* e, double own) {
        auto it = engine_tol.find(e);
        if (it == engine_tol.end() || !live_.count(e) || e->is_deleted()) return 0.0;
        return it->second > SPAresabs && it->second > own ? it->second : 0.0;
    };
    // Mostly the engine widened nothing beyond the resolution: then the body's edges and
    // vertices need no walk.
    bool any = false;
    for (const auto& [ent, t] : engine_tol) {
        if (t <= SPAresabs) continue;
        ENTITY* e = const_cast<ENTITY*>(ent);
        const double own = is_EDGE(e) ? static_cast<EDGE*>(e)->get_tolerance()
                                      : is_VERTEX(e) ? static_cast<VERTEX*>(e)->get_tolerance() : t;
        if (wanted(e, own) > 0.0) {
            any = true;
            break;
        }
    }
    if (!any) return;
    std::unordered_map<ENTITY*, ENTITY*> replaced;
    ENTITY_LIST edges;
    check_outcome(api_get_edges(body_, edges));
    for (ENTITY* x : edges) {
        EDGE* e = static_cast<EDGE*>(x);
        const double t = wanted(e, e->get_tolerance());
        if (t <= 0.0) continue;
        if (is_TEDGE(e)) {
            static_cast<TEDGE*>(e)->set_tolerance(t);
            continue;
        }
        TEDGE* te = nullptr;
        check_outcome(api_replace_edge_with_tedge(e, te, t));
        // The vertices list the tolerant edge in place of the old one.
        if (te->start()) te->start()->add_edge(te);
        if (te->end()) te->end()->add_edge(te);
        replaced[e] = te;
    }
    ENTITY_LIST vertices;
    check_outcome(api_get_vertices(body_, vertices));
    for (ENTITY* x : vertices) {
        VERTEX* v = static_cast<VERTEX*>(x);
        const double t = wanted(v, v->get_tolerance());
        if (t <= 0.0) continue;
        if (is_TVERTEX(v)) {
            static_cast<TVERTEX*>(v)->set_tolerance(t);
            continue;
        }
        TVERTEX* tv = nullptr;
        check_outcome(api_replace_vertex_with_tvertex(v, tv, t));
        replaced[v] = tv;
    }
    if (replaced.empty()) return;
    for (auto& [k, ent] : built_) {
        auto r = replaced.find(ent);
        if (r != replaced.end()) ent = r->second;
    }
    for (const auto& [old, made] : replaced) {
        live_.erase(old);
        live_.insert(made);
    }
}

}  // namespace occ_detail
