// Booleans and body combination through Open CASCADE (see bool_api.h).
#include "kernel/ops_bool/bool_api.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>

#include "kernel/api_bracket.h"
#include "kernel/journal.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_attribs.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/options.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/ops_bool/unify_scan.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"

namespace {


bool has_wires(BODY* b) {
    if (b->wire()) return true;
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            if (s->wire()) return true;
    return false;
}

bool is_wire_body(BODY* b) { return !topo_edit::body_faces(b).size() && has_wires(b); }

bool is_empty_body(BODY* b) { return topo_edit::body_faces(b).empty() && !has_wires(b); }

template <class OP>
void check_bop(OP& op) {
    if (op.HasErrors() || !op.IsDone()) sys_error(kernel_err::API_FAILED);
}

// The body-level and shell-level wires of a body.
std::vector<WIRE*> all_wires(BODY* b) {
    std::vector<WIRE*> out;
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (WIRE* w = s->wire(); w; w = w->next()) out.push_back(w);
    for (WIRE* w = b->wire(); w; w = w->next()) out.push_back(w);
    return out;
}

// Unlinks a wire from its owner's list.
void unhook_wire(WIRE* w) {
    ENTITY* o = w->owner();
    WIRE* head = nullptr;
    if (is_BODY(o)) head = static_cast<BODY*>(o)->wire();
    else if (is_SHELL(o)) head = static_cast<SHELL*>(o)->wire();
    if (head == w) {
        if (is_BODY(o)) static_cast<BODY*>(o)->set_wire(w->next());
        else if (is_SHELL(o)) static_cast<SHELL*>(o)->set_wire(w->next());
    } else {
        for (WIRE* p = head; p; p = p->next())
            if (p->next() == w) {
                p->set_next(w->next());
                break;
            }
    }
    w->set_next(nullptr);
}

// Joins the wires of the blank (and of the tool, already moved in) into chains: the first wires
// of the blank are reused for the chains that hold their edges.
void rechain_wires(BODY* blank) {
    std::vector<WIRE*> old = all_wires(blank);
    if (old.empty()) return;
    std::vector<EDGE*> edges;
    std::unordered_map<EDGE*, WIRE*> wire_of;
    std::vector<std::vector<COEDGE*>> old_coedges;
    for (WIRE* w : old) {
        old_coedges.push_back(wire_coedges(w));
        for (COEDGE* c : old_coedges.back())
            if (c->edge() && !wire_of.count(c->edge())) {
                wire_of[c->edge()] = w;
                edges.push_back(c->edge());
            }
    }
    ENTITY* home = old.front()->owner();
    std::vector<WIRE*> fresh = topo_edit::chain_edges(edges, SPAresabs);
    // Old coedges go (the edges stay with the new coedges).
    for (auto& cs : old_coedges)
        for (COEDGE* c : cs) c->lose();
    std::unordered_set<WIRE*> reused;
    for (WIRE* w : old) unhook_wire(w);
    std::vector<WIRE*> result;
    for (WIRE* nw : fresh) {
        // The earliest old wire (the blank's come first) that gave the chain an edge.
        WIRE* keep = nullptr;
        std::size_t best = old.size();
        for (COEDGE* c : wire_coedges(nw)) {
            WIRE* o = wire_of[c->edge()];
            if (!o || reused.count(o)) continue;
            const auto at = static_cast<std::size_t>(std::find(old.begin(), old.end(), o) - old.begin());
            if (at < best) {
                best = at;
                keep = o;
            }
        }
        if (keep) {
            reused.insert(keep);
            keep->set_coedge(nw->coedge());
            for (COEDGE* c : wire_coedges(nw)) c->set_wire(keep);
            nw->set_coedge(nullptr);
            nw->lose();
            result.push_back(keep);
        } else {
            result.push_back(nw);
        }
    }
    for (WIRE* w : old)
        if (!reused.count(w)) {
            w->set_coedge(nullptr);
            w->lose();
        }
    for (WIRE* w : result) {
        if (is_SHELL(home)) {
            SHELL* s = static_cast<SHELL*>(home);
            w->set_shell(s);
            w->set_next(s->wire());
            s->set_wire(w);
        } else {
            w->set_next(nullptr);
            topo_edit::add_wire(blank, w);
        }
    }
}

void unite_wires_in(BODY* tool, BODY* blank) {
    topo_edit::move_contents(tool, blank);
    check_outcome(api_del_entity(tool));
    rechain_wires(blank);
}

// The lump a face belongs to.
LUMP* lump_of(FACE* f) {
    SHELL* s = f->shell();
    if (!s && f->subshell()) s = f->subshell()->shell();
    return s ? s->lump() : nullptr;
}

// Moves the faces out of their shells to the end of the target shell's face list (last: its
// last face so far, or null).
void append_faces_to_shell(const std::vector<FACE*>& faces, SHELL* target, FACE*& last) {
    for (FACE* f : faces) {
        topo_edit::unhook_face(f);
        f->set_shell(target);
        if (last) last->set_next(f);
        else target->set_face(f);
        last = f;
    }
}

// After a cell decomposition the faces shared by two cells come as twin faces (one per side,
// same edges). Each twin pair becomes one internal face (double-sided, both sides inside) and the
// cells it joined become one lump.
void merge_cells_across_twins(BODY* body) {
    std::map<std::vector<EDGE*>, std::vector<FACE*>> by_edges;
    std::vector<std::vector<EDGE*>> order;
    for (FACE* f : topo_edit::body_faces(body)) {
        std::vector<EDGE*> es = topo_edit::face_edges(f);
        std::sort(es.begin(), es.end());
        if (es.empty()) continue;
        auto& v = by_edges[es];
        if (v.empty()) order.push_back(es);
        v.push_back(f);
    }
    std::unordered_map<LUMP*, LUMP*> parent;
    std::function<LUMP*(LUMP*)> find = [&](LUMP* l) {
        auto it = parent.find(l);
        if (it == parent.end() || it->second == l) return l;
        LUMP* r = find(it->second);
        parent[l] = r;
        return r;
    };
    bool any = false;
    auto join = [&](FACE* keep, FACE* gone) {
        if (!keep->geometry() || !gone->geometry() || keep->sides() != SINGLE_SIDED) return;
        LUMP* la = find(lump_of(keep));
        LUMP* lb = find(lump_of(gone));
        if (la && lb && la != lb) parent[lb] = la;
        topo_edit::remove_face(gone);
        keep->set_sides(DOUBLE_SIDED);
        keep->set_cont(BOTH_INSIDE);
        any = true;
    };
    for (auto& key : order) {
        auto& fs = by_edges[key];
        // The face that carries attributes (its cells' faces among them) stays.
        if (fs.size() == 2 && !fs[0]->attrib() && fs[1]->attrib()) std::swap(fs[0], fs[1]);
        if (fs.size() == 2) join(fs[0], fs[1]);
    }
    // Faces without edges (a whole sphere or torus: a ball inside a block) pair up by their
    // surface, the two from different lumps.
    std::vector<FACE*> closed;
    for (FACE* f : topo_edit::body_faces(body))
        if (topo_edit::face_edges(f).empty() && f->geometry() && f->sides() == SINGLE_SIDED) closed.push_back(f);
    for (std::size_t i = 0; i < closed.size(); ++i)
        for (std::size_t j = i + 1; closed[i] && j < closed.size(); ++j) {
            if (!closed[j] || lump_of(closed[i]) == lump_of(closed[j])) continue;
            if (!(closed[i]->geometry()->equation() == closed[j]->geometry()->equation())) continue;
            join(closed[i], closed[j]);
            closed[j] = nullptr;
            closed[i] = nullptr;
        }
    if (!any) return;
    // Every lump's faces move into the first shell of its group's root lump.
    std::vector<LUMP*> lumps;
    for (LUMP* l = body->lump(); l; l = l->next()) lumps.push_back(l);
    for (LUMP* l : lumps) {
        LUMP* root = find(l);
        SHELL* target = root->shell();
        FACE* last = target->face();
        while (last && last->next()) last = last->next();
        for (SHELL* s = l->shell(); s; s = s->next()) {
            std::vector<FACE*> fs;
            bool only_internal = true;
            for (FACE* f = s->first_face(); f; f = f->next_face()) {
                fs.push_back(f);
                if (f->sides() != DOUBLE_SIDED || f->cont() != BOTH_INSIDE) only_internal = false;
            }
            // The root's own shells stay, but for a shell that only held what is now an
            // internal face (the cavity of a ball that fills it).
            if (s == target || (root == l && !only_internal)) continue;
            append_faces_to_shell(fs, target, last);
        }
        if (root != l) ct_move_cells(l, root);
    }
    topo_edit::drop_empty_containers(body);
}

// Whether a face of the body has material on both sides.
bool has_internal_faces(BODY* b) {
    for (FACE* f : topo_edit::body_faces(b))
        if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) return true;
    return false;
}

// The faces of a lump, shell by shell.
std::vector<FACE*> lump_faces_of(LUMP* l) {
    std::vector<FACE*> out;
    for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) out.push_back(f);
    return out;
}

// The body's lumps, which of them are open (some curve-bearing edge bounds only one of their
// faces), and the lumps about each such edge.
struct LumpEdgeUses {
    std::vector<LUMP*> lumps;
    std::vector<bool> open;
    std::unordered_map<EDGE*, std::vector<std::size_t>> lumps_at;
};

LumpEdgeUses lump_edge_uses(BODY* body) {
    LumpEdgeUses out;
    for (LUMP* l = body->lump(); l; l = l->next()) out.lumps.push_back(l);
    out.open.assign(out.lumps.size(), false);
    for (std::size_t i = 0; i < out.lumps.size(); ++i) {
        std::unordered_map<EDGE*, int> uses;
        for (FACE* f : lump_faces_of(out.lumps[i]))
            for (COEDGE* c : topo_edit::face_coedges(f))
                if (c->edge() && c->edge()->geometry()) ++uses[c->edge()];
        for (auto& [e, n] : uses) {
            if (n == 1) out.open[i] = true;
            out.lumps_at[e].push_back(i);
        }
    }
    return out;
}

// The parts of a sheet outside every solid of a non-regularised union come back as lumps of
// their own (open: some edge bounds only one of their faces). A sheet lump that meets exactly
// one lump of material along an edge becomes a shell of that lump with double-sided faces
// outside the material: the sheet hangs from the solid, as one lump with it.
void embed_sheets_in_solids(BODY* body) {
    LumpEdgeUses uses = lump_edge_uses(body);
    if (uses.lumps.size() < 2) return;
    auto& [lumps, open, lumps_at] = uses;
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        if (!open[i]) continue;
        std::set<std::size_t> solids;
        for (FACE* f : lump_faces_of(lumps[i]))
            for (EDGE* e : topo_edit::face_edges(f))
                for (std::size_t j : lumps_at[e])
                    if (j != i && !open[j]) solids.insert(j);
        if (solids.size() != 1) continue;
        LUMP* host = lumps[*solids.begin()];
        SHELL* last = host->shell();
        while (last->next()) last = last->next();
        std::vector<SHELL*> moving;
        for (SHELL* s = lumps[i]->shell(); s; s = s->next()) moving.push_back(s);
        for (SHELL* s : moving) {
            for (FACE* f = s->first_face(); f; f = f->next_face()) {
                if (f->sides() != DOUBLE_SIDED) f->set_sides(DOUBLE_SIDED);
                if (f->cont() != BOTH_OUTSIDE) f->set_cont(BOTH_OUTSIDE);
            }
            s->set_next(nullptr);
            s->set_lump(host);
            last->set_next(s);
            last = s;
        }
        lumps[i]->set_shell(nullptr);
    }
    topo_edit::drop_empty_containers(body);
}

// Open lumps (sheets, open shells) left after embed_sheets_in_solids that share an edge are one
// connected piece: the faces of each such group move into the first shell of its first lump,
// keeping their sides and containment.
void join_open_lumps_sharing_edges(BODY* body) {
    LumpEdgeUses uses = lump_edge_uses(body);
    if (uses.lumps.size() < 2) return;
    auto& [lumps, open, lumps_at] = uses;
    std::vector<std::size_t> parent(lumps.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    std::function<std::size_t(std::size_t)> find = [&](std::size_t i) {
        return parent[i] == i ? i : parent[i] = find(parent[i]);
    };
    bool any = false;
    for (auto& [e, at] : lumps_at)
        for (std::size_t k = 1; k < at.size(); ++k) {
            const std::size_t a = find(at[0]), b = find(at[k]);
            if (a == b || !open[at[0]] || !open[at[k]]) continue;
            parent[std::max(a, b)] = std::min(a, b);
            any = true;
        }
    if (!any) return;
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        const std::size_t root = find(i);
        if (root == i) continue;
        SHELL* target = lumps[root]->shell();
        if (!target) continue;
        FACE* last = target->face();
        while (last && last->next()) last = last->next();
        for (SHELL* s = lumps[i]->shell(); s; s = s->next()) {
            std::vector<FACE*> fs;
            for (FACE* f = s->first_face(); f; f = f->next_face()) fs.push_back(f);
            append_faces_to_shell(fs, target, last);
        }
    }
    topo_edit::drop_empty_containers(body);
}

// Whether the kernel's "merge" option is on (the default).
bool merge_on() {
    option_header* o = find_option("merge");
    return !o || o->on();
}

// Joins the two edges at every vertex that only they use, when they lie on one curve and run
// the same way (the pieces of a circle a periodic surface's parameter cut had split, edges the
// engine left split at a point where nothing else meets).
void merge_edges_at_two_edge_vertices(BODY* body) {
    // The first two edges at each vertex and how many distinct ones there are (three stands
    // for more), from one walk over the body's edges.
    struct at_vertex {
        EDGE* e[2] = {nullptr, nullptr};
        int n = 0;
    };
    const std::vector<EDGE*> edges = topo_edit::body_edges(body);
    std::unordered_map<VERTEX*, at_vertex> at;
    at.reserve(2 * edges.size());
    std::vector<VERTEX*> order;
    for (EDGE* e : edges)
        for (VERTEX* v : {e->start(), e->end()}) {
            if (!v) continue;
            auto [it, fresh] = at.try_emplace(v);
            if (fresh) order.push_back(v);
            at_vertex& av = it->second;
            if (av.n >= 3 || av.e[0] == e || av.e[1] == e) continue;
            if (av.n < 2) av.e[av.n] = e;
            ++av.n;
        }
    for (VERTEX* v : order) {
        const at_vertex& av = at[v];
        if (av.n != 2 || v->is_deleted()) continue;
        EDGE* a = av.e[0];
        EDGE* b = av.e[1];
        if (a->is_deleted() || b->is_deleted() || !a->geometry() || !b->geometry()) continue;
        if (a->end() != v) std::swap(a, b);
        if (a->end() != v || b->start() != v || a->start() == v || b->end() == v || a->sense() != b->sense()) continue;
        if (a->geometry() != b->geometry() && !a->geometry()->equation().same_curve(b->geometry()->equation())) continue;
        if (!api_merge_edges(a, b).ok()) continue;
        // b is gone: its far vertex now ends a.
        if (VERTEX* far = a->end()) {
            at_vertex& fe = at[far];
            for (EDGE*& x : fe.e)
                if (x == b) x = a;
        }
    }
}

// Joins two faces on one surface that meet along an edge the Boolean's unification left between
// them (a torus's band the engine split where the torus's parameter cut ran, and cannot join
// across it). The edge goes; its two coedges' loops become one loop of the survivor (a loop that
// was that edge alone just goes), which takes the other face's remaining loops; the gone face's
// attributes hear merge.
void merge_faces_across_edges(BODY* body) {
    for (EDGE* e : topo_edit::body_edges(body)) {
        if (e->is_deleted() || !e->geometry()) continue;
        COEDGE* c1 = e->coedge();
        COEDGE* c2 = c1 ? c1->partner() : nullptr;
        if (!c2 || c2 == c1 || c2->partner() != c1) continue;
        LOOP* l1 = c1->loop();
        LOOP* l2 = c2->loop();
        FACE* f1 = l1 ? l1->face() : nullptr;
        FACE* f2 = l2 ? l2->face() : nullptr;
        if (!f1 || !f2 || f1 == f2 || f1->shell() != f2->shell() || !f1->shell() || f1->subshell() || f2->subshell())
            continue;
        if (!f1->geometry() || !f2->geometry() || f1->sides() != f2->sides() || f1->cont() != f2->cont()) continue;
        const bool alone1 = c1->next() == c1, alone2 = c2->next() == c2;
        if ((alone1 || alone2) && e->start() != e->end()) continue;
        const surface& s1 = f1->geometry()->equation();
        const surface& s2 = f2->geometry()->equation();
        if (!s1.same_surface(s2)) continue;
        // The faces' outward normals agree where they meet.
        const SPAposition p = e->start()->position();
        SPAvector n1 = s1.point_normal(p), n2 = s2.point_normal(p);
        if (f1->sense() == REVERSED) n1 = -n1;
        if (f2->sense() == REVERSED) n2 = -n2;
        if ((n1 % n2) <= 0.0) continue;
        // The loops round e become one (in l1); a loop of e alone drops out.
        LOOP* joined = nullptr;
        auto unlink = [](COEDGE* c, LOOP* l) {
            COEDGE* pv = c->previous();
            COEDGE* nx = c->next();
            pv->set_next(nx);
            nx->set_previous(pv);
            if (l->start() == c) l->set_start(nx);
        };
        if (alone1 && alone2) {
            joined = nullptr;
        } else if (alone1) {
            unlink(c2, l2);
            joined = l2;
        } else if (alone2) {
            unlink(c1, l1);
            joined = l1;
        } else {
            COEDGE *a = c1->previous(), *b = c1->next(), *pq = c2->previous(), *q = c2->next();
            a->set_next(q);
            q->set_previous(a);
            pq->set_next(b);
            b->set_previous(pq);
            l1->set_start(b);
            for (COEDGE* c = b;;) {
                if (c->loop() != l1) c->set_loop(l1);
                c = c->next();
                if (c == b) break;
            }
            joined = l1;
        }
        // e's coedges make a loop of their own, which goes with f2.
        LOOP* drop = joined == l1 ? l2 : l1;
        c1->set_next(c2);
        c1->set_previous(c2);
        c2->set_next(c1);
        c2->set_previous(c1);
        c1->set_loop(drop);
        c2->set_loop(drop);
        drop->set_start(c1);
        // Both loops were e alone: the second one, now empty, goes too.
        LOOP* empty = alone1 && alone2 ? l2 : nullptr;
        std::vector<LOOP*> keep;
        for (LOOP* l = f1->loop(); l; l = l->next())
            if (l != drop && l != empty) keep.push_back(l);
        for (LOOP* l = f2->loop(); l; l = l->next())
            if (l != drop && l != l1 && l != empty) keep.push_back(l);
        if (joined == l2 && std::find(keep.begin(), keep.end(), l2) == keep.end()) keep.push_back(l2);
        for (std::size_t i = 0; i < keep.size(); ++i) {
            if (keep[i]->face() != f1) keep[i]->set_face(f1);
            LOOP* nx = i + 1 < keep.size() ? keep[i + 1] : nullptr;
            if (keep[i]->next() != nx) keep[i]->set_next(nx);
        }
        f1->set_loop(keep.empty() ? nullptr : keep.front());
        if (drop->face() != f2) drop->set_face(f2);
        drop->set_next(empty);
        if (empty) {
            empty->set_start(nullptr);
            empty->set_next(nullptr);
            if (empty->face() != f2) empty->set_face(f2);
        }
        f2->set_loop(drop);
        merge_attrib(f1, f2, TRUE);
        topo_edit::remove_face(f2);
    }
}

// A wire body of the section edges of a shape (null when there is none).
// One edge of a slice graph and the section edge it was made from.
struct slice_piece {
    EDGE* edge;
    TopoDS_Edge section_edge;
};

BODY* wire_body_of_edges(const TopoDS_Shape& edges, std::vector<slice_piece>* pieces = nullptr) {
    std::vector<EDGE*> es;
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer ex(edges, TopAbs_EDGE); ex.More(); ex.Next()) {
        if (seen.Contains(ex.Current())) continue;
        seen.Add(ex.Current());
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(e)) continue;
        es.push_back(occ_make_edge(e));
        if (pieces) pieces->push_back({es.back(), e});
    }
    if (es.empty()) return nullptr;
    BODY* b = new BODY();
    for (WIRE* w : topo_edit::chain_edges(es, std::max(SPAresabs, 1e-7))) {
        w->set_next(nullptr);
        topo_edit::add_wire(b, w);
    }
    return b;
}

// The coedge of the face's loops on the edge of the face nearest to the point (within the
// resolution, or the edge's own tolerance when larger); null when the point lies off the
// face's boundary.
COEDGE* boundary_coedge_at(occ_body_converter& conv, FACE* face, const TopoDS_Face& f, const gp_Pnt& p) {
    const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p);
    COEDGE* best = nullptr;
    double best_d = 0.0;
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& fe = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(fe)) continue;
        BRepExtrema_DistShapeShape ds(v, fe);
        if (!ds.IsDone()) continue;
        const double d = ds.Value();
        if (d > std::max(10.0 * SPAresabs, BRep_Tool::Tolerance(fe))) continue;
        EDGE* edge = dynamic_cast<EDGE*>(conv.entity_of(fe));
        if (!edge || (best && d >= best_d)) continue;
        std::vector<COEDGE*> ring;
        edge->coedges(ring);
        for (COEDGE* c : ring)
            if (c->loop() && c->loop()->face() == face) {
                best = c;
                best_d = d;
                break;
            }
    }
    return best;
}

// The first face of the shape on which the middle of the edge lies (null shape when none).
TopoDS_Shape face_holding(const TopoDS_Shape& shape, const TopoDS_Edge& edge) {
    double t0 = 0.0, t1 = 0.0;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, t0, t1);
    if (c.IsNull()) return TopoDS_Shape();
    const TopoDS_Vertex mid = BRepBuilderAPI_MakeVertex(c->Value(0.5 * (t0 + t1)));
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        BRepExtrema_DistShapeShape ds(mid, ex.Current());
        if (ds.IsDone() && ds.Value() <= std::max(10.0 * SPAresabs, BRep_Tool::Tolerance(edge))) return ex.Current();
    }
    return TopoDS_Shape();
}

// Records on the slice coedge of the piece the face of the blank it lies in and the face
// entities it came from: for a piece that runs along the face's boundary, the coedge of the
// face it runs along (one record, flag 2); otherwise, for its start and its end (flag 0 and 1),
// the coedge of the face's loops the end lies on, or the face itself for an end inside the face.
void record_slice_ends(occ_body_converter& conv, const slice_piece& piece, FACE* face, const TopoDS_Face& f) {
    COEDGE* c = piece.edge->coedge();
    if (!c) return;
    double t0 = 0.0, t1 = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(piece.section_edge, t0, t1);
    if (!curve.IsNull())
        if (COEDGE* along = boundary_coedge_at(conv, face, f, curve->Value(0.5 * (t0 + t1)))) {
            (new ATTRIB_INTCOED(c))->set_intersection(face, along, 2);
            return;
        }
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(piece.section_edge, v0, v1, Standard_True);
    const TopoDS_Vertex ends[2] = {c->sense() == FORWARD ? v0 : v1, c->sense() == FORWARD ? v1 : v0};
    for (int k = 0; k < 2; ++k) {
        if (ends[k].IsNull()) continue;
        COEDGE* meets = boundary_coedge_at(conv, face, f, BRep_Tool::Pnt(ends[k]));
        auto* a = new ATTRIB_INTCOED(c);
        a->set_intersection(face, meets ? static_cast<ENTITY*>(meets) : face, k);
    }
}

// Splits the faces of `body` (converted as `shape` by conv) along the given edges.
void imprint_edges(occ_body_converter& conv, BODY* body, const TopoDS_Shape& shape, const TopoDS_Shape& edges) {
    BRepAlgoAPI_Splitter sp;
    TopTools_ListOfShape args, tools;
    args.Append(shape);
    tools.Append(edges);
    sp.SetArguments(args);
    sp.SetTools(tools);
    ops_occ::guarded([&] { sp.Build(); });
    check_bop(sp);
    occ_result_builder rb(conv);
    rb.apply(body, sp.Shape(), sp.History());
}

// The general fuse gives the common part of two solids once per argument: keep one of each
// set of solids made of the same faces.
TopoDS_Shape distinct_solids(const TopoDS_Shape& gf) {
    std::set<std::vector<const void*>> seen;
    TopoDS_Compound out;
    BRep_Builder bb;
    bb.MakeCompound(out);
    bool dup = false;
    for (TopExp_Explorer sx(gf, TopAbs_SOLID); sx.More(); sx.Next()) {
        std::vector<const void*> key;
        for (TopExp_Explorer fx(sx.Current(), TopAbs_FACE); fx.More(); fx.Next()) key.push_back(fx.Current().TShape().get());
        std::sort(key.begin(), key.end());
        key.erase(std::unique(key.begin(), key.end()), key.end());
        if (!seen.insert(key).second) {
            dup = true;
            continue;
        }
        bb.Add(out, sx.Current());
    }
    // Faces outside the solids (sheets) stay, except those that are also faces of a solid.
    TopTools_IndexedMapOfShape solid_faces;
    for (TopExp_Explorer sx(out, TopAbs_FACE); sx.More(); sx.Next()) solid_faces.Add(sx.Current());
    TopTools_IndexedMapOfShape loose;
    for (TopExp_Explorer fx(gf, TopAbs_FACE, TopAbs_SOLID); fx.More(); fx.Next()) {
        if (solid_faces.Contains(fx.Current())) {
            dup = true;
            continue;
        }
        loose.Add(fx.Current());
    }
    if (loose.Extent() > 0) {
        TopoDS_Shell sh;
        bb.MakeShell(sh);
        for (int i = 1; i <= loose.Extent(); ++i) bb.Add(sh, loose(i));
        bb.Add(out, sh);
    }
    return dup ? TopoDS_Shape(out) : gf;
}

// Open CASCADE's fuse drops the internal faces of its arguments (the partitions of a celled
// body): they split the fused result again, its solids then share them as twin faces. The
// history goes on through the split.
void split_by_internal_faces(TopoDS_Shape& res, Handle(BRepTools_History)& hist, const TopoDS_Shape& a,
                             const TopoDS_Shape& b) {
    TopTools_ListOfShape tools;
    for (const TopoDS_Shape* s : {&a, &b})
        for (TopExp_Explorer ex(*s, TopAbs_FACE); ex.More(); ex.Next())
            if (ex.Current().Orientation() == TopAbs_INTERNAL) tools.Append(ex.Current());
    if (tools.IsEmpty()) return;
    BRepAlgoAPI_Splitter sp;
    TopTools_ListOfShape args;
    args.Append(res);
    sp.SetArguments(args);
    sp.SetTools(tools);
    ops_occ::guarded([&] { sp.Build(); });
    check_bop(sp);
    res = sp.Shape();
    if (hist.IsNull()) hist = sp.History();
    else hist->Merge(sp.History());
}

TopoDS_Shape section_of(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Section sec(a, b, Standard_False);
    ops_occ::guarded([&] { sec.Build(); });
    check_bop(sec);
    return sec.Shape();
}

// The Boolean proper, inside the caller's bracket.
BODY* do_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep) {
    check_live(tool);
    check_live(blank);
    if (tool == blank) sys_error(kernel_err::BAD_ARGUMENT, tool);
    if (type < UNION || type > SPLIT) sys_error(kernel_err::BAD_OPTION);
    const bool keep_blank = keep == NDBOOL_KEEP_BLANK || keep == NDBOOL_KEEP_BOTH;
    const bool keep_tool = keep == NDBOOL_KEEP_TOOL || keep == NDBOOL_KEEP_BOTH;
    BODY* target = blank;
    if (keep_blank) {
        ENTITY* copy = nullptr;
        check_outcome(api_copy_entity(blank, copy));
        target = static_cast<BODY*>(copy);
    }
    BODY* src_tool = tool;
    if (keep_tool) {
        ENTITY* copy = nullptr;
        check_outcome(api_copy_entity(tool, copy));
        src_tool = static_cast<BODY*>(copy);
    }
    const bool union_like = type == UNION || type == NONREG_UNION;
    // Wire bodies: only unions, as wires.
    if (is_wire_body(src_tool) || is_wire_body(target)) {
        if (!union_like || !(is_wire_body(src_tool) || is_empty_body(src_tool)) ||
            !(is_wire_body(target) || is_empty_body(target)))
            sys_error(kernel_err::NOT_SUPPORTED, tool);
        unite_wires_in(src_tool, target);
        return target;
    }
    // Empty operands: a union takes the other's contents, an intersection with nothing is
    // nothing, a subtraction or split by nothing leaves the blank.
    if (is_empty_body(src_tool) || is_empty_body(target)) {
        const bool tool_empty = is_empty_body(src_tool);
        if (union_like && !tool_empty) topo_edit::move_contents(src_tool, target);
        if (tool_empty && (type == INTERSECTION || type == NONREG_INTERSECTION)) {
            for (LUMP* l = target->lump(); l;) {
                LUMP* n = l->next();
                l->lose();
                l = n;
            }
            target->set_lump(nullptr);
        }
        check_outcome(api_del_entity(src_tool));
        return target;
    }

    // A regular Boolean gives back the internal faces of its operands as faces shared by two
    // solids: those join again below.
    const bool had_internal = has_internal_faces(target) || has_internal_faces(src_tool);
    occ_body_converter conv;
    const TopoDS_Shape a = conv.to_shape(target);
    const TopoDS_Shape b = conv.to_shape(src_tool);
    TopoDS_Shape res;
    Handle(BRepTools_History) hist;
    // The Boolean or splitter set up with the blank as argument and the tool as tool, built and
    // checked.
    auto build = [&](auto& op) {
        TopTools_ListOfShape args, tools;
        args.Append(a);
        tools.Append(b);
        op.SetArguments(args);
        op.SetTools(tools);
        ops_occ::guarded([&] { op.Build(); });
        check_bop(op);
    };
    auto run_bool = [&](BRepAlgoAPI_BooleanOperation& op) {
        build(op);
        // Faces on one surface meeting along an edge become one face, edges on one curve
        // through a vertex of two edges one edge; the history follows.
        // (Nothing to join is the common case: then the unification, a walk over the whole
        // result, is left out.)
        // The unification can fail where the engine's own result is sound (the halves of a
        // torus's band split at its parameter cut): the faces are then unified alone, or the
        // result stays as the Boolean made it; edges and closed seams are joined below.
        if (merge_on() && ops_occ::guarded([&] { return ops_occ::may_unify(op.Shape(), true, true); })) {
            try {
                op.SimplifyResult(Standard_True, Standard_True);
            } catch (const Standard_Failure&) {
                try {
                    op.SimplifyResult(Standard_True, Standard_False);
                } catch (const Standard_Failure&) {
                }
            }
        }
        res = op.Shape();
        hist = op.History();
    };
    switch (type) {
        case UNION: {
            BRepAlgoAPI_Fuse op;
            run_bool(op);
            if (had_internal) split_by_internal_faces(res, hist, a, b);
            break;
        }
        case SUBTRACTION:
        case NONREG_SUBTRACTION: {
            BRepAlgoAPI_Cut op;
            run_bool(op);
            break;
        }
        case INTERSECTION:
        case NONREG_INTERSECTION: {
            BRepAlgoAPI_Common op;
            run_bool(op);
            break;
        }
        case NONREG_UNION: {
            // Each argument split by the other: the cells of both, sharing the faces where they
            // meet (those become internal faces below).
            BRepAlgoAPI_Splitter op;
            TopTools_ListOfShape args;
            args.Append(a);
            args.Append(b);
            op.SetArguments(args);
            op.SetTools(args);
            ops_occ::guarded([&] { op.Build(); });
            check_bop(op);
            res = distinct_solids(op.Shape());
            hist = op.History();
            break;
        }
        case SPLIT: {
            BRepAlgoAPI_Splitter op;
            build(op);
            res = op.Shape();
            hist = op.History();
            break;
        }
    }
    if (res.IsNull()) sys_error(kernel_err::API_FAILED, blank);
    // A result of closed solids must come out closed (a silent failure leaves gaps). The
    // result is looked at first: when it is closed, the operands need no look.
    if (ops_occ::free_edge_count(res) != 0 && ops_occ::free_edge_count(a) == 0 && ops_occ::free_edge_count(b) == 0)
        sys_error(kernel_err::API_FAILED, blank);
    occ_result_builder rb(conv);
    rb.apply(target, res, hist);
    if (type == NONREG_UNION) {
        merge_cells_across_twins(target);
        embed_sheets_in_solids(target);
        join_open_lumps_sharing_edges(target);
    } else if (type != SPLIT && had_internal) {
        merge_cells_across_twins(target);
    }
    if (merge_on()) {
        if (!ct_body_has_cells(target)) merge_faces_across_edges(target);
        merge_edges_at_two_edge_vertices(target);
    }
    if (ct_body_has_cells(target)) ct_refresh_cells(target);
    acis_check_interrupt("boolean");
    check_outcome(api_del_entity(src_tool));
    return target;
}

// --- the staged Boolean
struct staged_boolean {
    BODY* tool = nullptr;
    BODY* blank = nullptr;
    bool started = false;
    TopoDS_Compound edges;
    bool any = false;
    std::vector<FACE*> met;   // blank faces that met a tool face, in order, each once
};
staged_boolean& staged() {
    static staged_boolean s;
    return s;
}

// The edge parameter (curve sense) of the position when it lies on the edge within tol.
bool on_edge(const EDGE* e, const SPAposition& p, double tol, double& t) {
    if (!e || !e->geometry()) return false;
    const curve& c = e->geometry()->equation();
    SPAposition foot;
    c.point_perp(p, foot);
    if ((foot - p).len() > tol) return false;
    t = c.param(foot);
    SPAinterval range = e->param_range();
    if (e->sense() == REVERSED) range = -range;
    if (c.periodic() && !range.contains(t, tol)) {
        const double period = c.param_period();
        while (t < range.start_pt() - tol) t += period;
        while (t > range.end_pt() + tol) t -= period;
    }
    return range.contains(t, tol);
}

// Gives every coedge of the graph one intersection record per end that lies on a loop coedge
// of a blank face that was met: the face, that coedge, flag 1 when the graph edge runs along it
// (its midpoint lies on it too), else 0.
void record_intersections(BODY* graph, const std::vector<FACE*>& faces) {
    const double tol = std::max(SPAresabs, 1e-7) * 10.0;
    ENTITY_LIST coedges;
    check_outcome(api_get_coedges(graph, coedges));
    for (ENTITY* ce : coedges) {
        COEDGE* gc = static_cast<COEDGE*>(ce);
        EDGE* ge = gc->edge();
        if (!ge || !ge->start() || !ge->end()) continue;
        const SPAposition ends[2] = {ge->start_pos(), ge->end_pos()};
        for (const SPAposition& p : ends) {
            for (FACE* f : faces) {
                for (LOOP* l = f->loop(); l; l = l->next()) {
                    std::vector<COEDGE*> ring;
                    l->coedges(ring);
                    for (COEDGE* fc : ring) {
                        double t = 0.0;
                        if (!on_edge(fc->edge(), p, tol, t)) continue;
                        double tm = 0.0;
                        const int flag = on_edge(fc->edge(), ge->mid_pos(), tol, tm) ? 1 : 0;
                        auto* rec = new ATTRIB_INTCOED(gc, fc, t);
                        rec->set_intersection(f, fc, flag);
                    }
                }
            }
        }
    }
}

}  // namespace

// =============================================================================================
outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, BODY*& result_body, AcisOptions* ao) {
    BODY* out = nullptr;
    journal_call(ao, "api_boolean", {tool, blank},
                 "type " + std::to_string(static_cast<int>(type)) + " keep " + std::to_string(static_cast<int>(keep)));
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        out = do_boolean(tool, blank, type, keep);
    API_END
    if (result.ok()) result_body = out;
    return result;
}

outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, AcisOptions* ao) {
    BODY* out = nullptr;
    return api_boolean(tool, blank, type, keep, out, ao);
}

outcome api_unite(BODY* tool, BODY* blank, AcisOptions* ao) { return api_boolean(tool, blank, UNION, NDBOOL_KEEP_NEITHER, ao); }
outcome api_subtract(BODY* tool, BODY* blank, AcisOptions* ao) {
    return api_boolean(tool, blank, SUBTRACTION, NDBOOL_KEEP_NEITHER, ao);
}
outcome api_intersect(BODY* tool, BODY* blank, AcisOptions* ao) {
    return api_boolean(tool, blank, INTERSECTION, NDBOOL_KEEP_NEITHER, ao);
}

outcome api_imprint(BODY* tool, BODY* blank, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(tool);
        check_live(blank);
        if (tool == blank) sys_error(kernel_err::BAD_ARGUMENT, tool);
        occ_body_converter conv;
        const TopoDS_Shape a = conv.to_shape(blank);
        const TopoDS_Shape b = conv.to_shape(tool);
        const TopoDS_Shape sec = section_of(b, a);
        if (TopExp_Explorer(sec, TopAbs_EDGE).More()) {
            if (ops_occ::has_faces(a)) imprint_edges(conv, blank, a, sec);
            if (ops_occ::has_faces(b)) imprint_edges(conv, tool, b, sec);
        }
    API_END
    return result;
}

outcome api_slice(BODY* tool, BODY* blank, const SPAunit_vector& normal, BODY*& graph, AcisOptions* ao) {
    (void)normal;
    return api_slice(tool, blank, graph, ao);
}

outcome api_slice(BODY* tool, BODY* blank, BODY*& graph, AcisOptions* ao) {
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(tool);
        check_live(blank);
        if (tool == blank) sys_error(kernel_err::BAD_ARGUMENT, tool);
        occ_body_converter conv;
        const TopoDS_Shape blank_shape = conv.to_shape(blank);
        BRepAlgoAPI_Section sec(conv.to_shape(tool), blank_shape, Standard_False);
        ops_occ::guarded([&] { sec.Build(); });
        check_bop(sec);
        std::vector<slice_piece> pieces;
        out = wire_body_of_edges(sec.Shape(), &pieces);
        for (slice_piece& p : pieces) {
            TopoDS_Shape f;
            // A section edge along an edge of the blank has no face of its own: the first face
            // of the blank that it lies on.
            if (!sec.HasAncestorFaceOn2(p.section_edge, f)) f = face_holding(blank_shape, p.section_edge);
            FACE* face = f.IsNull() ? nullptr : dynamic_cast<FACE*>(conv.entity_of(f));
            if (face) record_slice_ends(conv, p, face, TopoDS::Face(f));
        }
    API_END
    graph = result.ok() ? out : nullptr;
    return result;
}

outcome api_boolean_start(BODY* tool, BODY* blank, AcisOptions* ao) {
    (void)ao;
    API_NOP_BEGIN
        check_live(tool);
        check_live(blank);
        if (tool == blank) sys_error(kernel_err::BAD_ARGUMENT, tool);
    API_NOP_END
    if (result.ok()) {
        staged_boolean& s = staged();
        s = staged_boolean();
        s.tool = tool;
        s.blank = blank;
        s.started = true;
        BRep_Builder().MakeCompound(s.edges);
    }
    return result;
}

outcome api_selectively_intersect(int num_pairs, FACE* tool_faces[], FACE* blank_faces[], AcisOptions* ao) {
    (void)ao;
    std::vector<TopoDS_Shape> found;
    std::vector<FACE*> met;
    API_NOP_BEGIN
        staged_boolean& s = staged();
        if (!s.started) sys_error(kernel_err::NOT_STARTED);
        if (num_pairs < 0 || (num_pairs > 0 && (!tool_faces || !blank_faces))) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        for (int i = 0; i < num_pairs; ++i) {
            check_live(tool_faces[i]);
            check_live(blank_faces[i]);
            if (get_owning_body(tool_faces[i]) != s.tool || get_owning_body(blank_faces[i]) != s.blank)
                sys_error(kernel_err::BAD_ARGUMENT, tool_faces[i], blank_faces[i]);
            const TopoDS_Shape sec = section_of(conv.to_face(tool_faces[i]), conv.to_face(blank_faces[i]));
            bool any = false;
            for (TopExp_Explorer ex(sec, TopAbs_EDGE); ex.More(); ex.Next()) {
                found.push_back(ex.Current());
                any = true;
            }
            if (any) met.push_back(blank_faces[i]);
        }
    API_NOP_END
    if (result.ok()) {
        staged_boolean& s = staged();
        for (FACE* f : met)
            if (std::find(s.met.begin(), s.met.end(), f) == s.met.end()) s.met.push_back(f);
        BRep_Builder bb;
        for (const TopoDS_Shape& e : found) {
            bb.Add(s.edges, e);
            s.any = true;
        }
    }
    return result;
}

BODY* sg_bool1_end(BODY* tool, BODY* blank) {
    staged_boolean& s = staged();
    if (!s.started || s.tool != tool || s.blank != blank) sys_error(kernel_err::NOT_STARTED);
    s.started = false;
    if (!s.any) return nullptr;
    BODY* graph = wire_body_of_edges(s.edges);
    if (graph) record_intersections(graph, s.met);
    return graph;
}

int imprint_cleanup(BODY* tool, BODY* blank, BODY* graph) {
    check_live(blank);
    (void)tool;
    if (!graph || graph->is_deleted() || !has_wires(graph)) return 0;
    occ_body_converter conv;
    const TopoDS_Shape a = conv.to_shape(blank);
    const TopoDS_Shape g = conv.to_shape(graph);
    if (!TopExp_Explorer(g, TopAbs_EDGE).More()) return 0;
    ENTITY_LIST before;
    check_outcome(api_get_edges(blank, before));
    imprint_edges(conv, blank, a, g);
    // A graph that gave the blank no new edge (its edges did not lie on the faces closely
    // enough for the splitter) imprinted nothing.
    ENTITY_LIST after;
    check_outcome(api_get_edges(blank, after));
    bool gained = false;
    for (ENTITY* e : after)
        if (before.lookup(e) < 0) gained = true;
    if (!gained) return 0;
    check_outcome(api_del_entity(graph));
    return 1;
}

outcome api_combine_body(BODY* from, BODY* to, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(from);
        check_live(to);
        if (from == to) sys_error(kernel_err::BAD_ARGUMENT, from);
        topo_edit::move_contents(from, to);
        check_outcome(api_del_entity(from));
    API_END
    return result;
}

outcome api_separate_body(BODY* body, int& num_bodies, BODY**& bodies, AcisOptions* ao) {
    std::vector<BODY*> made;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        made.push_back(body);
        SPAtransf t;
        if (body->transform()) t = body->transform()->transform();
        auto new_body = [&]() {
            BODY* nb = new BODY();
            if (!t.identity()) nb->set_transform(new TRANSFORM(t));
            made.push_back(nb);
            return nb;
        };
        // Lumps after the first.
        bool first_kept = body->lump() != nullptr;
        if (LUMP* first = body->lump()) {
            LUMP* l = first->next();
            first->set_next(nullptr);
            while (l) {
                LUMP* n = l->next();
                l->set_next(nullptr);
                BODY* nb = new_body();
                l->set_body(nb);
                nb->set_lump(l);
                l = n;
            }
        }
        // Body wires, one body each (the first stays when there is no lump).
        std::vector<WIRE*> ws;
        for (WIRE* w = body->wire(); w; w = w->next()) ws.push_back(w);
        for (std::size_t i = 0; i < ws.size(); ++i) {
            if (!first_kept && i == 0) {
                first_kept = true;
                continue;
            }
            unhook_wire(ws[i]);
            topo_edit::add_wire(new_body(), ws[i]);
        }
    API_END
    if (result.ok()) {
        num_bodies = static_cast<int>(made.size());
        bodies = new BODY*[made.size()];
        std::copy(made.begin(), made.end(), bodies);
    } else {
        num_bodies = 0;
        bodies = nullptr;
    }
    return result;
}

outcome api_unite_wires(BODY* tool, BODY* blank, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(tool);
        check_live(blank);
        if (tool == blank) sys_error(kernel_err::BAD_ARGUMENT, tool);
        if (!topo_edit::body_faces(tool).empty() || !topo_edit::body_faces(blank).empty())
            sys_error(kernel_err::WRONG_TYPE, tool, blank);
        unite_wires_in(tool, blank);
    API_END
    return result;
}

outcome api_unite_edges(const ENTITY_LIST& edges, BODY*& body, AcisOptions* ao) {
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        std::vector<EDGE*> es;
        for (ENTITY* e : edges) {
            check_live(e);
            if (!is_EDGE(e)) sys_error(kernel_err::WRONG_TYPE, e);
            EDGE* ed = static_cast<EDGE*>(e);
            if (ed->coedge() || ed->start()->count_edges() > 1 || ed->end()->count_edges() > 1) {
                EDGE* copy = nullptr;
                check_outcome(api_edge(ed, copy));
                ed = copy;
            }
            es.push_back(ed);
        }
        if (es.empty()) sys_error(kernel_err::BAD_ARGUMENT);
        out = new BODY();
        for (WIRE* w : topo_edit::chain_edges(es, SPAresabs)) {
            w->set_next(nullptr);
            topo_edit::add_wire(out, w);
        }
    API_END
    body = result.ok() ? out : nullptr;
    return result;
}

outcome api_combine_edges(EDGE* edge1, EDGE* edge2, EDGE*& new_edge, AcisOptions* ao) {
    EDGE* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(edge1);
        check_live(edge2);
        if (edge1 == edge2 || !edge1->geometry() || !edge2->geometry()) sys_error(kernel_err::BAD_ARGUMENT, edge1, edge2);
        // Orient the two so that edge1's end meets edge2's start.
        const SPAposition s1 = edge1->start_pos(), e1 = edge1->end_pos();
        const SPAposition s2 = edge2->start_pos(), e2 = edge2->end_pos();
        auto near = [](const SPAposition& a, const SPAposition& b) { return (a - b).len() <= 10 * SPAresabs; };
        bool r1 = false, r2 = false;
        if (near(e1, s2)) {
        } else if (near(e1, e2)) {
            r2 = true;
        } else if (near(s1, s2)) {
            r1 = true;
        } else if (near(s1, e2)) {
            r1 = r2 = true;
        } else {
            sys_error(kernel_err::BAD_TOPOLOGY, edge1, edge2);
        }
        occ_body_converter conv;
        TopoDS_Edge o1 = conv.to_edge(edge1, false), o2 = conv.to_edge(edge2, false);
        auto trimmed = [](const TopoDS_Edge& e, bool rev) {
            double f = 0, l = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
            if (c.IsNull()) sys_error(kernel_err::BAD_ARGUMENT);
            if (e.Orientation() == TopAbs_REVERSED) rev = !rev;
            Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
            if (rev) bs->Reverse();
            return bs;
        };
        Handle(Geom_BSplineCurve) c1, c2;
        ops_occ::guarded([&] {
            c1 = trimmed(o1, r1);
            c2 = trimmed(o2, r2);
        });
        // The edges must meet where their tangents are continuous.
        {
            gp_Pnt p1, p2;
            gp_Vec d1, d2;
            ops_occ::guarded([&] {
                c1->D1(c1->LastParameter(), p1, d1);
                c2->D1(c2->FirstParameter(), p2, d2);
            });
            if (d1.Magnitude() <= gp::Resolution() || d2.Magnitude() <= gp::Resolution() ||
                d1.Normalized().Crossed(d2.Normalized()).Magnitude() > 1e-6 || d1.Dot(d2) <= 0.0)
                sys_error(kernel_err::BAD_TOPOLOGY, edge1, edge2);
        }
        GeomConvert_CompCurveToBSplineCurve join(c1);
        bool ok = ops_occ::guarded([&] { return static_cast<bool>(join.Add(c2, 10 * SPAresabs, Standard_True)); });
        if (!ok) sys_error(kernel_err::BAD_TOPOLOGY, edge1, edge2);
        BRepBuilderAPI_MakeEdge me(join.BSplineCurve());
        if (!me.IsDone()) sys_error(kernel_err::API_FAILED, edge1, edge2);
        out = occ_make_edge(me.Edge());
        SPAtransf t;
        if (BODY* b = get_owning_body(edge1))
            if (b->transform()) t = b->transform()->transform();
        (void)t;   // body-frame geometry in, body-frame geometry out
    API_END
    new_edge = result.ok() ? out : nullptr;
    return result;
}
