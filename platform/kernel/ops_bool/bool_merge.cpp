// After a Boolean: cells joined across twin faces, sheets embedded in solids, open lumps that
// share edges joined, and the merge of edges and faces the result no longer needs apart.
#include "kernel/ops_bool/bool_internal.h"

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

namespace bool_detail {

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
        for (FACE* f : topo_edit::lump_faces(out.lumps[i]))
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
        for (FACE* f : topo_edit::lump_faces(lumps[i]))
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
        // e's vertices stay with the edges beside it in the loops: e goes with f2, and with its
        // coedges in a loop of their own it finds no neighbour to hand a vertex to, so a vertex
        // whose list held e alone went with it while the joined loop's edges still end there.
        for (COEDGE* c : {c1, c2})
            for (COEDGE* n : {c->next(), c->previous()}) {
                EDGE* ne = n ? n->edge() : nullptr;
                if (!ne || ne == e) continue;
                for (VERTEX* v : {e->start(), e->end()})
                    if (v && (ne->start() == v || ne->end() == v)) v->add_edge(ne);
            }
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

}  // namespace bool_detail
