// Result application: the faces of a result, their loops and their sense.
#include "kernel/occ/occ_result_apply.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <BRepAdaptor_Curve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ElementarySurface.hxx>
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

#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace occ_detail {

namespace {

// A face's outward normal at an interior point, with the point (world of the shape given).
// uv (may be null): the engine's parameters of the sample on the face's surface.
bool face_normal_sample(const TopoDS_Face& f, gp_Pnt& p, gp_Dir& n, double* uv = nullptr) {
    // A plane's normal is one everywhere: its origin will do, and the face's parameter box (a
    // walk over every edge of the face, long on a plate of many holes) is not needed.
    TopLoc_Location loc;
    const Handle(Geom_Surface) hs = BRep_Tool::Surface(f, loc);
    if (!hs.IsNull() && hs->IsKind(STANDARD_TYPE(Geom_Plane))) {
        BRepAdaptor_Surface as(f, Standard_False);
        BRepLProp_SLProps pr(as, 0.0, 0.0, 1, Precision::Confusion());
        if (pr.IsNormalDefined()) {
            p = pr.Value();
            n = pr.Normal();
            if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
            return true;
        }
    }
    // The adaptor restricted to the face holds the face's parameter box (a walk over every
    // edge of the face, which a plate of many holes makes long): its bounds are that box.
    BRepAdaptor_Surface as(f, Standard_True);
    const double u0 = as.FirstUParameter(), u1 = as.LastUParameter();
    const double v0 = as.FirstVParameter(), v1 = as.LastVParameter();
    // A few samples: the middle may be singular (pole).
    const double fr[3] = {0.5, 0.37, 0.61};
    for (double a : fr)
        for (double b : fr) {
            const double u = u0 + a * (u1 - u0), v = v0 + b * (v1 - v0);
            BRepLProp_SLProps pr(as, u, v, 1, Precision::Confusion());
            if (!pr.IsNormalDefined()) continue;
            if (uv) uv[0] = u, uv[1] = v;
            p = pr.Value();
            n = pr.Normal();
            if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
            return true;
        }
    return false;
}

// An edge of a wire as the face uses it, with its first and last vertex in that direction.
struct oriented_edge {
    TopoDS_Edge e;
    TopoDS_Vertex first() const { return TopExp::FirstVertex(e, Standard_True); }
    TopoDS_Vertex last() const { return TopExp::LastVertex(e, Standard_True); }
};

// Splits a wire's edges (in wire order, seams taken out) into closed rings: runs of connected
// edges are joined end to start until each closes.
std::vector<std::vector<TopoDS_Edge>> close_rings(const std::vector<oriented_edge>& in) {
    std::vector<std::vector<oriented_edge>> runs;
    for (const oriented_edge& oe : in) {
        if (runs.empty() || !runs.back().back().last().IsSame(oe.first())) runs.emplace_back();
        runs.back().push_back(oe);
    }
    // The wire's last run may continue into its first.
    if (runs.size() > 1 && runs.back().back().last().IsSame(runs.front().front().first()) &&
        !runs.front().back().last().IsSame(runs.front().front().first())) {
        runs.back().insert(runs.back().end(), runs.front().begin(), runs.front().end());
        runs.erase(runs.begin());
    }
    std::vector<std::vector<TopoDS_Edge>> out;
    std::vector<bool> used(runs.size(), false);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        std::vector<oriented_edge> ring = runs[i];
        while (!ring.back().last().IsSame(ring.front().first())) {
            std::size_t next = runs.size();
            for (std::size_t j = 0; j < runs.size(); ++j)
                if (!used[j] && runs[j].front().first().IsSame(ring.back().last())) {
                    next = j;
                    break;
                }
            if (next == runs.size()) break;   // open: keep as it is
            used[next] = true;
            ring.insert(ring.end(), runs[next].begin(), runs[next].end());
        }
        std::vector<TopoDS_Edge> es;
        for (const oriented_edge& oe : ring) es.push_back(oe.e);
        out.push_back(std::move(es));
    }
    return out;
}

// The direction in which an edge leaves one of its vertices (zero when it cannot be told: no
// curve, or the edge closes on the vertex).
SPAvector leaving(EDGE* e, VERTEX* v) {
    if (!e || !v || !e->geometry() || e->closed()) return SPAvector(0, 0, 0);
    SPAposition foot;
    SPAunit_vector t;
    e->geometry()->equation().point_perp(v->position(), foot, t);
    SPAvector d = t;
    if (e->sense() == REVERSED) d = -d;
    return v == e->start() ? d : -d;
}

// Of the loop's coedges that end at v, the one after which a chain leaving v along `along`
// runs into the face: the face's corner at v (left of the loop about the face normal) that
// holds the chain's direction. The first one when the corners cannot be told apart.
COEDGE* corner_at(FACE* face, LOOP* loop, VERTEX* v, EDGE* along) {
    std::vector<COEDGE*> ins;
    for (COEDGE* c : coedge_chain(loop->start()))
        if (c->end() == v && c->next()) ins.push_back(c);
    if (ins.size() <= 1 || !face->geometry()) return ins.empty() ? nullptr : ins.front();
    SPAvector n = face->geometry()->equation().point_normal(v->position());
    if (face->sense() == REVERSED) n = -n;
    const SPAvector d = leaving(along, v);
    auto turn = [&](const SPAvector& from, const SPAvector& x) {
        const double a = std::atan2((from * x) % n, from % x);
        return a < 0.0 ? a + 2.0 * M_PI : a;
    };
    for (COEDGE* c : ins) {
        const SPAvector out = leaving(c->next()->edge(), v);
        const SPAvector back = leaving(c->edge(), v);
        if (out.len() == 0.0 || back.len() == 0.0 || d.len() == 0.0) continue;
        if (turn(out, d) < turn(out, back)) return c;
    }
    return ins.front();
}

}  // namespace

void result_apply::build_face(FACE* ent, const TopoDS_Face& f) {
    note_former_coedges(ent);
    note_former_coedges(coedge_origin_);
    // Surface and sense: our face normal must agree with the oriented face's.
    TopLoc_Location loc;
    Handle(Geom_Surface) hs = BRep_Tool::Surface(f, loc);
    if (hs.IsNull()) occ_fail(ent);
    if (!loc.IsIdentity()) hs = Handle(Geom_Surface)::DownCast(hs->Transformed(loc.Transformation()));
    // The face's parameter box bounds only a surface unbounded in a direction; planes, cones,
    // spheres and tori need none, and the box is a walk over every loop of the face.
    double uv[4] = {0, 0, 0, 0};
    const bool elementary = !Handle(Geom_ElementarySurface)::DownCast(hs).IsNull();
    if (!elementary) BRepTools::UVBounds(f, uv[0], uv[1], uv[2], uv[3]);
    std::unique_ptr<surface> s(make_surface_from_occ(hs, elementary ? nullptr : uv));
    gp_Pnt p;
    gp_Dir n;
    bool reversed = (f.Orientation() == TopAbs_REVERSED) != (s->impl().nsign < 0);
    double at[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    if (face_normal_sample(f, p, n, at)) {
        // The sample's own parameters, where known, start the foot: the sample lies on the
        // surface, so it is its own foot and the search over the whole surface (a grid on a
        // spline, lost with this surface when the face takes its copy) is not needed.
        const SPApar_pos guess = s->impl().from_occ(at[0], at[1]);
        const SPAunit_vector sn = s->point_normal(spa_pos(p), std::isnan(at[0]) ? nullptr : &guess);
        if (!sn.is_zero()) reversed = (sn % spa_dir(n)) < 0.0;
    }
    ent->set_geometry(make_surface(*s));
    ent->set_sense(reversed ? REVERSED : FORWARD);
    // Loops: the outer wire first.
    std::vector<TopoDS_Wire> wires;
    TopoDS_Wire outer = BRepTools::OuterWire(f);
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopoDS_Iterator it(f); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_WIRE && !it.Value().IsSame(outer)) wires.push_back(TopoDS::Wire(it.Value()));
    // Seam edges (one edge on both sides of a periodic surface's parameter cut) and degenerate
    // edges exist only for Open CASCADE: our faces do without them, so the loops are rebuilt
    // from the remaining edges, which may close up into several loops (a cylinder's band is one
    // wire with its seam there, two circles here).
    LOOP* first = nullptr;
    LOOP* prev = nullptr;
    // The face's loops so far, by their edges: a loop the result holds as it was (same edges,
    // same senses, in the same order) is kept with its coedges instead of being made again (a
    // plate's face with many holes changes by one loop per cut).
    std::unordered_map<EDGE*, COEDGE*> old_at;
    for (LOOP* l = ent->loop(); l; l = l->next())
        for (COEDGE* c : coedge_chain(l->start()))
            if (c->edge()) old_at.emplace(c->edge(), c);
    std::unordered_map<EDGE*, COEDGE*> former_at = old_at;
    for (FACE* source : {ent, coedge_origin_}) {
        auto known = source ? former_coedges_.find(source) : former_coedges_.end();
        if (known != former_coedges_.end()) former_at.insert(known->second.begin(), known->second.end());
    }
    std::unordered_set<LOOP*> reused;
    auto same_loop = [&](const std::vector<std::pair<EDGE*, REVBIT>>& ring) -> LOOP* {
        auto it = old_at.find(ring.front().first);
        if (it == old_at.end()) return nullptr;
        COEDGE* c = it->second;
        LOOP* l = c->loop();
        if (!l || reused.count(l)) return nullptr;
        for (std::size_t i = 0; i < ring.size(); ++i, c = c->next()) {
            if (!c || c->edge() != ring[i].first || c->sense() != ring[i].second) return nullptr;
            if (i > 0 && c == it->second) return nullptr;
        }
        if (c != it->second) return nullptr;   // the old loop is longer
        return l;
    };
    auto take_loop = [&](LOOP* l) {
        reused.insert(l);
        live_.insert(l);
        for (COEDGE* c : coedge_chain(l->start())) live_.insert(c);
        if (prev) {
            if (prev->next() != l) prev->set_next(l);
        } else
            first = l;
        prev = l;
    };
    // A wire that is one of the face's loops as it was (every edge an edge of that loop, used
    // the same way, as many as the loop has): taken from its edges alone, without walking the
    // wire in order on the face. Seams and degenerate edges take the walk below.
    auto unchanged_loop = [&](const TopoDS_Wire& w) -> LOOP* {
        LOOP* l = nullptr;
        std::size_t n = 0;
        for (TopoDS_Iterator it(w); it.More(); it.Next(), ++n) {
            if (it.Value().ShapeType() != TopAbs_EDGE) return nullptr;
            const TopoDS_Edge& e = TopoDS::Edge(it.Value());
            const TopAbs_Orientation o = e.Orientation();
            if ((o != TopAbs_FORWARD && o != TopAbs_REVERSED) || BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e, f))
                return nullptr;
            EDGE* ed = edge_for(e);
            auto at = old_at.find(ed);
            if (at == old_at.end()) return nullptr;
            const REVBIT sense = ((o == TopAbs_FORWARD) != edge_flip_[key_of(e)]) ? FORWARD : REVERSED;
            if (at->second->sense() != sense || (l && at->second->loop() != l)) return nullptr;
            l = at->second->loop();
        }
        if (!l || reused.count(l) || coedge_chain(l->start()).size() != n) return nullptr;
        return l;
    };
    for (const TopoDS_Wire& w : wires) {
        if (LOOP* l = unchanged_loop(w)) {
            take_loop(l);
            continue;
        }
        std::vector<oriented_edge> kept;
        // A seam is used twice by the face; an edge on the cut that bounds the face only once
        // (a cut along the seam's iso-line) is a real boundary.
        std::unordered_map<const void*, int> uses;
        // The walk takes the edges that bound the face; an INTERNAL one (a slit) it passes by.
        auto bounds = [](const TopoDS_Shape& e) {
            return e.ShapeType() == TopAbs_EDGE &&
                   (e.Orientation() == TopAbs_FORWARD || e.Orientation() == TopAbs_REVERSED);
        };
        int in_wire = 0;
        for (TopoDS_Iterator it(w); it.More(); it.Next()) {
            ++uses[key_of(it.Value())];
            if (bounds(it.Value())) ++in_wire;
        }
        auto keep = [&](const TopoDS_Edge& e) {
            if (BRep_Tool::Degenerated(e) || (uses[key_of(e)] > 1 && BRep_Tool::IsClosed(e, f))) return;
            kept.push_back(oriented_edge{e});
        };
        int walked = 0;
        for (BRepTools_WireExplorer we(w, f); we.More(); we.Next(), ++walked) keep(we.Current());
        // The walk on the face follows the p-curves: where they do not meet (a seam read with
        // both its p-curves on one side of the cut) it stops short and would leave edges out,
        // and the shell open. The rings are then tied by the edges' vertices, in wire order.
        if (walked != in_wire) {
            kept.clear();
            for (TopoDS_Iterator it(w); it.More(); it.Next())
                if (bounds(it.Value())) keep(TopoDS::Edge(it.Value()));
        }
        for (const std::vector<TopoDS_Edge>& ring : close_rings(kept)) {
            std::vector<std::pair<EDGE*, REVBIT>> uses;
            for (const TopoDS_Edge& e : ring) {
                EDGE* ed = edge_for(e);
                const bool flip = edge_flip_[key_of(e)];
                const bool occ_fwd = e.Orientation() == TopAbs_FORWARD;
                uses.emplace_back(ed, (occ_fwd != flip) ? FORWARD : REVERSED);
            }
            if (uses.empty()) continue;
            if (LOOP* l = same_loop(uses)) {
                take_loop(l);
                continue;
            }
            std::vector<COEDGE*> cs;
            for (const auto& [ed, sense] : uses) {
                COEDGE* c = new COEDGE(nullptr, sense);
                c->set_edge(ed);
                cs.push_back(c);
                live_.insert(c);
                // A coedge made again on an edge that came through hears its former self's
                // attributes (the coedges of a face split by a Boolean keep their marks).
                auto former = former_at.find(ed);
                if (former != former_at.end() && former->second->sense() == sense &&
                    coedges_handed_.insert(former->second).second) {
                    inherit_attribs(former->second, c, false);
                }
            }
            for (std::size_t i = 0; i < cs.size(); ++i) {
                cs[i]->set_next(cs[(i + 1) % cs.size()]);
                cs[(i + 1) % cs.size()]->set_previous(cs[i]);
            }
            LOOP* l = new LOOP(cs.front());
            for (COEDGE* c : cs) c->set_loop(l);
            l->set_face(ent);
            live_.insert(l);
            if (prev) prev->set_next(l);
            else first = l;
            prev = l;
        }
    }
    if (prev && prev->next()) prev->set_next(nullptr);
    ent->set_loop(first);
    if (slits_) join_loops_along_internal_edges(ent, f);
}

// Open CASCADE leaves an edge that joins two loops of a face without dividing it INTERNAL in the
// face; here the INTERNAL edges that link loops of the face become slits. They may form a tree
// rather than a chain: a cut that ends on the middle of an earlier slit splits it there, and
// the vertex then has three INTERNAL edges. The edges are taken one at a time from a loop: an
// edge to another loop joins the two (the loop met first in the face takes the other's coedges,
// running out along the edge and back), an edge to a vertex on no loop yet runs out from the
// loop and back, and the vertex is on the loop from then on. Only edges that lie between loops
// are taken: branches that end inside the face and groups of edges that meet fewer than two
// loops stay out, as before.
void result_apply::join_loops_along_internal_edges(FACE* ent, const TopoDS_Face& f) {
    struct inner_edge {
        TopoDS_Edge e;
        const void* v[2];
    };
    std::vector<inner_edge> inner;
    std::unordered_set<const void*> seen_edges;
    for (TopoDS_Iterator wi(f); wi.More(); wi.Next()) {
        if (wi.Value().ShapeType() != TopAbs_WIRE) continue;
        for (TopoDS_Iterator ei(wi.Value()); ei.More(); ei.Next()) {
            if (ei.Value().ShapeType() != TopAbs_EDGE || ei.Value().Orientation() != TopAbs_INTERNAL) continue;
            const TopoDS_Edge& te = TopoDS::Edge(ei.Value());
            TopoDS_Vertex v0, v1;
            TopExp::Vertices(te, v0, v1);
            if (BRep_Tool::Degenerated(te) || v0.IsNull() || v1.IsNull() || v0.IsSame(v1)) continue;
            if (seen_edges.insert(key_of(te)).second) inner.push_back({te, {key_of(v0), key_of(v1)}});
        }
    }
    if (inner.empty()) return;
    auto link = [](COEDGE* a, COEDGE* b) {
        a->set_next(b);
        b->set_previous(a);
    };
    std::unordered_map<VERTEX*, LOOP*> loop_at;
    std::vector<LOOP*> order;
    auto map_loops = [&] {
        loop_at.clear();
        order.clear();
        for (LOOP* l = ent->loop(); l; l = l->next()) {
            order.push_back(l);
            for (COEDGE* c : coedge_chain(l->start()))
                if (c->start()) loop_at.emplace(c->start(), l);
        }
    };
    // The loop a vertex of the result lies on (null: none of this face's).
    auto loop_of = [&](const void* k) -> LOOP* {
        auto b = built_.find(k);
        if (b == built_.end()) return nullptr;
        auto l = loop_at.find(static_cast<VERTEX*>(b->second));
        return l == loop_at.end() ? nullptr : l->second;
    };
    map_loops();
    std::vector<bool> done(inner.size(), false);
    // Branches that end inside the face stay out: edges with an end on no loop and no other edge,
    // pruned until none is left.
    std::unordered_map<const void*, int> degree;
    for (const inner_edge& ie : inner)
        for (const void* k : ie.v) ++degree[k];
    for (bool pruned = true; pruned;) {
        pruned = false;
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (done[i]) continue;
            for (const void* k : inner[i].v)
                if (degree[k] == 1 && !loop_of(k)) {
                    done[i] = true;
                    for (const void* j : inner[i].v) --degree[j];
                    pruned = true;
                    break;
                }
        }
    }
    // Groups of connected edges (through their vertices) and the loops each meets; a group that
    // meets fewer than two loops would divide the face or lead nowhere.
    std::unordered_map<const void*, const void*> root;
    auto find = [&](const void* k) {
        for (auto it = root.find(k); it != root.end() && it->second != k; it = root.find(k)) k = it->second;
        return k;
    };
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (!done[i]) root[find(inner[i].v[0])] = find(inner[i].v[1]);
    std::unordered_map<const void*, std::unordered_set<LOOP*>> met;
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (!done[i])
            for (const void* k : inner[i].v)
                if (LOOP* l = loop_of(k)) met[find(k)].insert(l);
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (!done[i] && met[find(inner[i].v[0])].size() < 2) done[i] = true;
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < inner.size() && !joined; ++i) {
            if (done[i]) continue;
            for (int end = 0; end < 2 && !joined; ++end) {
                LOOP* a = loop_of(inner[i].v[end]);
                if (!a) continue;
                const void* far = inner[i].v[1 - end];
                LOOP* b = loop_of(far);
                if (b == a) continue;   // it would divide the face
                EDGE* ed = edge_for(inner[i].e);
                VERTEX* va = static_cast<VERTEX*>(built_.at(inner[i].v[end]));
                const REVBIT sense = ed->start() == va ? FORWARD : REVERSED;
                COEDGE* a_in = corner_at(ent, a, va, ed);
                COEDGE* b_in = b ? corner_at(ent, b, static_cast<VERTEX*>(built_.at(far)), ed) : nullptr;
                if (!a_in || (b && !b_in)) continue;
                COEDGE* a_out = a_in->next();
                COEDGE* there = new COEDGE(nullptr, sense);
                COEDGE* back = new COEDGE(nullptr, sense == FORWARD ? REVERSED : FORWARD);
                there->set_edge(ed);
                back->set_edge(ed);
                std::vector<COEDGE*> ring = {there, back};
                LOOP* keep = a;
                if (b) {
                    for (LOOP* l : {a, b}) {
                        const std::vector<COEDGE*> old_ring = coedge_chain(l->start());
                        ring.insert(ring.end(), old_ring.begin(), old_ring.end());
                    }
                    COEDGE* b_out = b_in->next();
                    link(there, b_out);
                    link(b_in, back);
                    // The loop met first in the face stays (the periphery stays first).
                    const bool a_first =
                        std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
                    keep = a_first ? a : b;
                    LOOP* gone = a_first ? b : a;
                    if (ent->loop() == gone) ent->set_loop(gone->next());
                    else
                        for (LOOP* l = ent->loop(); l; l = l->next())
                            if (l->next() == gone) {
                                l->set_next(gone->next());
                                break;
                            }
                    live_.erase(gone);
                    if (!own(gone)) gone->ENTITY::lose();
                } else {
                    link(there, back);
                }
                link(a_in, there);
                link(back, a_out);
                for (COEDGE* c : ring) {
                    c->set_loop(keep);
                    live_.insert(c);
                }
                done[i] = true;
                joined = true;
            }
        }
        if (joined) map_loops();
    }
}

// Whether every edge (with a curve) of a face entity is mapped to an edge of the shape.
bool result_apply::edges_inside(FACE* ent, const TopoDS_Face& f) const {
    std::unordered_set<const void*> here;
    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) here.insert(key_of(x.Current()));
    for (LOOP* l = ent->loop(); l; l = l->next())
        for (COEDGE* c : coedge_chain(l->start())) {
            EDGE* e = c->edge();
            if (!e || !e->geometry()) continue;
            if (!here.count(key_of(conv_.shape_of(e)))) return false;
        }
    return true;
}

FACE* result_apply::face_for(const TopoDS_Face& f_in) {
    // An internal face (INTERNAL in its solid) is read as its forward use.
    const bool inner = f_in.Orientation() == TopAbs_INTERNAL || f_in.Orientation() == TopAbs_EXTERNAL;
    const TopoDS_Face f = inner ? TopoDS::Face(f_in.Oriented(TopAbs_FORWARD)) : f_in;
    const void* k = key_of(f);
    auto b = built_.find(k);
    if (b != built_.end()) return static_cast<FACE*>(b->second);
    ENTITY* en = resolve(f);
    fate& fa = fates_[k];
    FACE* out = nullptr;
    if (en && fa.kept && !edges_inside(static_cast<FACE*>(en), f)) {
        // The face came through, but an edge of ours is not one of its edges (the conversion
        // split it where it crosses a periodic surface's seam): the face is read again from the
        // shape, so that each of its edges is the one entity its neighbours use as well.
        fa.kept = false;
        fa.rebuilt = true;
        --rep_.kept;
        ++rep_.modified;
    }
    if (en && fa.kept) {
        out = static_cast<FACE*>(en);
        // The TShape came through; its use may have turned round.
        TopoDS_Shape orig = conv_.shape_of(out);
        built_[k] = out;
        shapes_[k] = f;
        live_.insert(out);
        if (!inner && !orig.IsNull() && orig.Orientation() != f.Orientation()) {
            note_former_coedges(out);
            topo_edit::reverse_face_entity(out, true);
        }
        for (LOOP* l = out->loop(); l; l = l->next()) {
            live_.insert(l);
            for (COEDGE* c : coedge_chain(l->start())) {
                live_.insert(c);
                if (EDGE* e = c->edge()) {
                    TopoDS_Shape es = conv_.shape_of(e);
                    if (!es.IsNull()) {
                        fates_[key_of(es)] = fate{e, e, true, false};
                        used_.insert(e);
                        edge_for(TopoDS::Edge(es));
                    } else {
                        // A point edge (no curve): it stays with the face.
                        live_.insert(e);
                        if (e->start()) live_.insert(e->start());
                        if (e->end()) live_.insert(e->end());
                    }
                }
            }
        }
        return out;
    }
    if (en) {
        out = static_cast<FACE*>(en);
    } else {
        out = new FACE();
        ++rep_.created;
        fa.ent = out;
        // A piece of one of the body's faces has its sides (a sheet's face is double-sided);
        // the faces of a solid's boundary are set over again with their shell.
        if (fa.origin && is_FACE(fa.origin) && own(fa.origin)) {
            const FACE* from = static_cast<const FACE*>(fa.origin);
            out->set_sides(from->sides());
            out->set_cont(from->cont());
        }
    }
    built_[k] = out;
    shapes_[k] = f;
    live_.insert(out);
    coedge_origin_ = fa.origin && is_FACE(fa.origin) ? static_cast<FACE*>(fa.origin) : nullptr;
    build_face(out, f);
    coedge_origin_ = nullptr;
    if (!en) inherit_attribs(fa.origin, out);
    rep_.built_faces.push_back(out);
    return out;
}

}  // namespace occ_detail
