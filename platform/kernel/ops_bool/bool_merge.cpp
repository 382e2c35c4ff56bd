// After a Boolean: cells joined across twin faces, sheets embedded in solids, open lumps that
// share edges joined, and the merge of edges and faces the result no longer needs apart.
#include "kernel/ops_bool/bool_internal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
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
#include "kernel/query/query_api.h"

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

namespace {

// The faces of a group of lumps joined across internal faces, as the shells of the first lump:
// faces that meet along an edge are one shell, internal faces aside (material on both sides,
// they bound nothing and tie no faces together), as the engine's check counts a shell's faces
// connected. The shell that bounds the rest (the largest box) takes the internal faces and comes
// first; every other one bounds a void. The other lumps are left without faces.
void regroup_shells(const std::vector<LUMP*>& group) {
    auto internal = [](FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE; };
    std::vector<SHELL*> shells;
    std::vector<FACE*> faces;
    for (LUMP* l : group)
        for (SHELL* s = l->shell(); s; s = s->next()) {
            shells.push_back(s);
            for (FACE* f = s->first_face(); f; f = f->next_face()) faces.push_back(f);
        }
    std::vector<std::size_t> up(faces.size());
    for (std::size_t i = 0; i < up.size(); ++i) up[i] = i;
    std::function<std::size_t(std::size_t)> top = [&](std::size_t i) {
        return up[i] == i ? i : (up[i] = top(up[i]));
    };
    std::unordered_map<EDGE*, std::size_t> edge_face;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (internal(faces[i])) continue;
        for (EDGE* e : topo_edit::face_edges(faces[i])) {
            auto [it, fresh] = edge_face.emplace(e, i);
            if (!fresh) up[top(i)] = top(it->second);
        }
    }
    // The sets in the order of their first face.
    std::unordered_map<std::size_t, std::size_t> set_of;
    std::vector<std::vector<FACE*>> sets;
    std::vector<FACE*> inner;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (internal(faces[i])) {
            inner.push_back(faces[i]);
            continue;
        }
        auto [it, fresh] = set_of.emplace(top(i), sets.size());
        if (fresh) sets.emplace_back();
        sets[it->second].push_back(faces[i]);
    }
    if (sets.empty()) {   // only internal faces: nothing to tell apart
        sets.push_back(inner);
        inner.clear();
    }
    std::size_t outer = 0;
    if (sets.size() > 1) {
        std::vector<double> size(sets.size());
        for (std::size_t k = 0; k < sets.size(); ++k) {
            SPAbox b;
            for (FACE* f : sets[k]) b |= get_face_box(f);
            size[k] = b.diagonal();
        }
        outer = static_cast<std::size_t>(std::max_element(size.begin(), size.end()) - size.begin());
    }
    sets[outer].insert(sets[outer].end(), inner.begin(), inner.end());
    std::rotate(sets.begin(), sets.begin() + static_cast<std::ptrdiff_t>(outer),
                sets.begin() + static_cast<std::ptrdiff_t>(outer) + 1);
    // The shells are reused in order and go to the first lump; the ones left over are emptied
    // and stay with the lump they came from, for the caller to drop.
    std::unordered_map<LUMP*, std::vector<SHELL*>> chain;
    LUMP* root = group.front();
    for (std::size_t k = 0; k < std::max(sets.size(), shells.size()); ++k) {
        SHELL* s = k < shells.size() ? shells[k] : new SHELL();
        if (k >= sets.size()) {
            s->set_face(nullptr);
            chain[s->lump()].push_back(s);
            continue;
        }
        for (std::size_t i = 0; i < sets[k].size(); ++i) {
            FACE* f = sets[k][i];
            f->set_next(i + 1 < sets[k].size() ? sets[k][i + 1] : nullptr);
            f->set_shell(s);
            f->set_subshell(nullptr);
        }
        s->set_face(sets[k].front());
        s->set_subshell(nullptr);
        chain[root].push_back(s);
    }
    for (LUMP* l : group) {
        const std::vector<SHELL*>& list = chain[l];
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i]->set_lump(l);
            list[i]->set_next(i + 1 < list.size() ? list[i + 1] : nullptr);
        }
        l->set_shell(list.empty() ? nullptr : list.front());
    }
}

}  // namespace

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
    std::vector<LUMP*> roots;
    std::unordered_map<LUMP*, std::vector<LUMP*>> members;
    for (LUMP* l = body->lump(); l; l = l->next()) {
        LUMP* root = find(l);
        if (members.find(root) == members.end()) roots.push_back(root);
        members[root].push_back(l);
    }
    for (LUMP* root : roots) {
        std::vector<LUMP*>& group = members[root];
        std::stable_partition(group.begin(), group.end(), [root](LUMP* l) { return l == root; });
        regroup_shells(group);
        for (LUMP* l : group)
            if (l != root) ct_move_cells(l, root);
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

namespace {

// Whether every face of the edge, converted afresh, has the edge's own shape among its edges. A
// face on a periodic surface whose parameter cut the edge crosses is built with the edge split
// there, while the face on the other side takes it whole: the two no longer share an edge and
// the shell comes out unorientable.
bool faces_keep_edge(EDGE* e) {
    std::vector<COEDGE*> ring;
    e->coedges(ring);
    bool periodic = false;
    for (COEDGE* c : ring) {
        FACE* f = c->loop() ? c->loop()->face() : nullptr;
        if (f && f->geometry() && (f->geometry()->equation().periodic_u() || f->geometry()->equation().periodic_v()))
            periodic = true;
    }
    if (!periodic) return true;
    occ_body_converter conv;
    const TopoDS_Shape edge = conv.to_shape(e, false);
    for (COEDGE* c : ring) {
        FACE* f = c->loop() ? c->loop()->face() : nullptr;
        if (!f) continue;
        bool found = false;
        for (TopExp_Explorer ex(conv.to_shape(f, false), TopAbs_EDGE); ex.More() && !found; ex.Next())
            found = ex.Current().IsSame(edge);
        if (!found) return false;
    }
    return true;
}

// Joins b onto a (a ends where b starts), undone when a face of the joined edge would not keep it.
bool merge_where_faces_keep_it(EDGE* a, EDGE* b) {
    API_BEGIN
        check_outcome(api_merge_edges(a, b));
        if (!ops_occ::guarded([&] { return faces_keep_edge(a); })) sys_error(kernel_err::BAD_TOPOLOGY, a);
    API_END
    return result.ok();
}

}  // namespace

// Joins the two edges at every vertex that only they use, when they lie on one curve and run
// the same way (the pieces of a circle a periodic surface's parameter cut had split, edges the
// engine left split at a point where nothing else meets).
namespace {

// The edges of the faces' loops, each once, in order.
std::vector<EDGE*> edges_of_faces(const std::vector<FACE*>& faces) {
    std::vector<EDGE*> out;
    std::unordered_set<EDGE*> seen;
    for (FACE* f : faces) {
        if (!f || f->is_deleted()) continue;
        for (LOOP* l = f->loop(); l; l = l->next()) {
            std::vector<COEDGE*> ring;
            l->coedges(ring);
            for (COEDGE* c : ring)
                if (EDGE* e = c->edge(); e && seen.insert(e).second) out.push_back(e);
        }
    }
    return out;
}

}  // namespace

void merge_edges_at_two_edge_vertices(BODY* body, const std::vector<FACE*>& near) {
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
    std::unordered_set<VERTEX*> candidates;
    for (EDGE* e : edges_of_faces(near))
        for (VERTEX* v : {e->start(), e->end()})
            if (v) candidates.insert(v);
    for (VERTEX* v : order) {
        if (!candidates.count(v)) continue;
        const at_vertex& av = at[v];
        if (av.n != 2 || v->is_deleted()) continue;
        EDGE* a = av.e[0];
        EDGE* b = av.e[1];
        if (a->is_deleted() || b->is_deleted() || !a->geometry() || !b->geometry()) continue;
        if (a->end() != v) std::swap(a, b);
        if (a->end() != v || b->start() != v || a->start() == v || b->end() == v || a->sense() != b->sense()) continue;
        if (a->geometry() != b->geometry() && !a->geometry()->equation().same_curve(b->geometry()->equation())) continue;
        if (!merge_where_faces_keep_it(a, b)) continue;
        // b is gone: its far vertex now ends a.
        if (VERTEX* far = a->end()) {
            at_vertex& fe = at[far];
            for (EDGE*& x : fe.e)
                if (x == b) x = a;
        }
    }
}

namespace {

void join_faces_across(EDGE* e, COEDGE* c1, COEDGE* c2, FACE* f1, FACE* f2, bool alone1, bool alone2);

// The area of the faces as the engine measures them (0 when one cannot be converted).
double faces_area(std::initializer_list<FACE*> faces) {
    return ops_occ::guarded([&] {
        occ_body_converter conv;
        double a = 0.0;
        for (FACE* f : faces) {
            GProp_GProps g;
            BRepGProp::SurfaceProperties(conv.to_shape(f, false), g);
            a += g.Mass();
        }
        return a;
    });
}

// Whether the face converts to a shape the engine finds valid, of the given area.
bool face_sound_with_area(FACE* f, double area) {
    return ops_occ::guarded([&] {
        occ_body_converter conv;
        const TopoDS_Shape s = conv.to_shape(f, false);
        GProp_GProps g;
        BRepGProp::SurfaceProperties(s, g);
        return BRepCheck_Analyzer(s).IsValid() && std::fabs(g.Mass() - area) <= 1e-6 * area;
    });
}

}  // namespace

// Joins two faces on one surface that meet along an edge the Boolean's unification left between
// them (a torus's band the engine split where the torus's parameter cut ran, and cannot join
// across it). The edge goes; its two coedges' loops become one loop of the survivor (a loop that
// was that edge alone just goes), which takes the other face's remaining loops; the gone face's
// attributes hear merge.
void merge_faces_across_edges(const std::vector<FACE*>& near, std::unordered_set<FACE*>* faces_changed) {
    for (EDGE* e : edges_of_faces(near)) {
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
        // The join is kept when the joined face comes out sound and as large as the two were: on
        // a periodic surface the two may lie apart across its parameter cut, and the loops of
        // the joined face then bound nothing of it.
        const double area = faces_area({f1, f2});
        if (area <= 0.0) continue;
        API_BEGIN
            join_faces_across(e, c1, c2, f1, f2, alone1, alone2);
            if (!face_sound_with_area(f1, area)) sys_error(kernel_err::BAD_TOPOLOGY, f1);
        API_END
        if (result.ok() && faces_changed) faces_changed->insert(f1);
    }
}

namespace {

// The joined face: the loops round e become one (in f1's loop l1); a loop of e alone drops out;
// f2 goes.
void join_faces_across(EDGE* e, COEDGE* c1, COEDGE* c2, FACE* f1, FACE* f2, bool alone1, bool alone2) {
    // e goes with f2: its vertices must know the edges of the joined loop that use them, or a
    // vertex that knew only e would go with it and leave those edges ending nowhere.
    for (COEDGE* c : {c1, c2})
        for (COEDGE* n : {c->next(), c->previous()}) {
            EDGE* ne = n ? n->edge() : nullptr;
            if (!ne || ne == e) continue;
            for (VERTEX* v : {e->start(), e->end()})
                if (v && (ne->start() == v || ne->end() == v)) v->add_edge(ne);
        }
    LOOP* l1 = c1->loop();
    LOOP* l2 = c2->loop();
    {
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

}  // namespace

}  // namespace bool_detail
