// The cache of shapes already built for faces, edges and vertices (see occ_convert_detail.h).
#include "kernel/occ/occ_convert_detail.h"
#include "kernel/occ/occ_pcurve_range.h"
#include "kernel/occ/occ_tshape_state.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include "kernel/copy_hooks.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/topology.h"

namespace occ_detail {

namespace {

// Entries are shared, never changed once stored: the roll-back keeps an entity's entry by holding
// it, not by copying it. An entry lives as long as its entity's memory (dropped when the entity
// is freed), so the map never needs clearing: clearing it would take the engine shapes of live
// bodies too, and an imported body converted again from its loops is not the shape it was (its
// Booleans differ, and the engine's same-domain unification can run away on it). The map is
// never destroyed, since entities freed at exit still reach it; its entries, with the engine
// geometry they hold, are released at exit as a static map's would be.
using cache_map = std::unordered_map<const ENTITY*, std::shared_ptr<const cached_shape>>;
cache_map& shape_cache() {
    static cache_map* c = new cache_map;
    static struct Release {
        ~Release() { c->clear(); }
    } release;
    return *c;
}

void forget_freed(const ENTITY* e) { shape_cache().erase(e); }

const bool forgets_freed = (set_free_listener(&forget_freed), true);

// The dependencies of a face, edge or vertex, in order, handed to put(entity, stamp). The face,
// its loops and coedges count by what the face's shape is made of (the face's sense and surface,
// the loops and their coedges in order, each coedge's sense and edge), not by their stamps: those
// also move with links the shape does not depend on (the face's place in its shell's list and
// the shell it is in, a coedge's partner), which applying a Boolean's result rewrites on every
// face of a body with internal faces, so that each face was built again at the next conversion
// and checked as changed. Edges, vertices and geometry count by their stamps.
template <class PUT>
void walk_vertex_deps(VERTEX* v, PUT& put) {
    put(v, v->state_stamp());
    if (const ENTITY* g = v->geometry()) put(g, g->state_stamp());
}

template <class PUT>
void walk_edge_deps(EDGE* e, PUT& put) {
    put(e, e->state_stamp());
    if (const ENTITY* g = e->geometry()) put(g, g->state_stamp());
    if (e->start()) walk_vertex_deps(e->start(), put);
    if (e->end() && e->end() != e->start()) walk_vertex_deps(e->end(), put);
}

template <class PUT>
void walk_face_deps(FACE* f, PUT& put) {
    put(f, f->sense() == REVERSED ? 1u : 0u);
    if (const ENTITY* g = f->geometry()) put(g, g->state_stamp());
    for (LOOP* l = f->loop(); l; l = l->next()) {
        put(l, 0u);
        for (COEDGE* c : coedge_chain(l->start())) {
            put(c, c->sense() == REVERSED ? 1u : 0u);
            if (c->edge()) walk_edge_deps(c->edge(), put);
        }
    }
}

template <class PUT>
void walk_deps(ENTITY* e, PUT& put) {
    if (is_FACE(e)) walk_face_deps(static_cast<FACE*>(e), put);
    else if (is_EDGE(e)) walk_edge_deps(static_cast<EDGE*>(e), put);
    else if (is_VERTEX(e)) walk_vertex_deps(static_cast<VERTEX*>(e), put);
}

std::vector<dep_stamp> deps_of(ENTITY* e) {
    std::vector<dep_stamp> d;
    auto put = [&](const ENTITY* x, std::uint64_t stamp) { d.push_back({x, stamp}); };
    walk_deps(e, put);
    return d;
}

// Whether the dependencies are still the ones noted: compared as they are walked, without a
// list of them (this runs for every face at every conversion that finds its entry).
bool deps_hold(ENTITY* e, const std::vector<dep_stamp>& d) {
    std::size_t i = 0;
    bool same = true;
    auto put = [&](const ENTITY* x, std::uint64_t stamp) {
        if (!same) return;
        if (i >= d.size() || d[i].ent != x || d[i].stamp != stamp) same = false;
        ++i;
    };
    walk_deps(e, put);
    return same && i == d.size();
}

// A copy is the same shape as its source: the copy of a face, edge or vertex takes the source's
// valid entry (its sub-shapes mapped to the copies). Rebuilt from our loops, an imported face
// would get projected p-curves and seams of its own, which measure differently and can send a
// Boolean on the copy where it does not go on the original. The copy gets engine shapes of its
// own, not the source's: the engine's Booleans may update their arguments' sub-shapes in place
// (tolerances, p-curves), which must not reach the other body.
void share_with_copies(const std::vector<std::pair<ENTITY*, ENTITY*>>& pairs) {
    std::unordered_map<const ENTITY*, ENTITY*> copy_of;
    std::vector<std::pair<ENTITY*, const cached_shape*>> sources;
    BRep_Builder bb;
    TopoDS_Compound all;
    bb.MakeCompound(all);
    for (const auto& [src, cp] : pairs) {
        copy_of.emplace(src, cp);
        if (!is_FACE(src) && !is_EDGE(src) && !is_VERTEX(src)) continue;
        if (const cached_shape* cs = cached(src)) {
            sources.emplace_back(src, cs);
            bb.Add(all, cs->shape);
        }
    }
    if (sources.empty()) return;
    try {
        BRepBuilderAPI_Copy dup(all, Standard_False);
        if (!dup.IsDone()) return;
        occ_keep_pcurve_ranges(all, dup);
        auto copied = [&](const TopoDS_Shape& s) { return dup.ModifiedShape(s).Oriented(s.Orientation()); };
        for (const auto& [src, cs] : sources) {
            cached_shape out;
            out.shape = copied(cs->shape);
            out.flip = cs->flip;
            out.deps = deps_of(copy_of[src]);
            bool whole = true;
            for (const auto& [x, sh] : cs->subs) {
                auto it = copy_of.find(x);
                if (it == copy_of.end()) {
                    whole = false;
                    break;
                }
                out.subs.emplace_back(it->second, copied(sh));
            }
            if (whole) shape_cache()[copy_of[src]] = std::make_shared<const cached_shape>(std::move(out));
        }
    } catch (const Standard_Failure&) {
        // No entries: the copies are converted from their loops.
    }
}

const bool shares_with_copies = (set_copy_listener(&share_with_copies), true);

// A body whose geometry is moved in place keeps its shapes, moved the same way: rebuilt from its
// loops, an imported face would get p-curves of its own and measure differently from the part
// it was (by up to 8e-4 of a volume). The shapes' geometry is transformed, not located, as the
// entities' geometry is; a transformation that scales or mirrors drops the entries.
void keep_through_transform(ENTITY* root, const SPAtransf& t, const std::function<void()>& apply) {
    std::vector<std::pair<ENTITY*, cached_shape>> before;
    if (is_BODY(root) && rigid(t)) {
        std::vector<ENTITY*> members;
        std::unordered_set<const ENTITY*> seen;
        members_of(static_cast<BODY*>(root), members, seen);
        for (ENTITY* e : members)
            if (const cached_shape* cs = cached(e)) before.emplace_back(e, *cs);
    }
    apply();
    if (before.empty()) return;
    BRep_Builder bb;
    TopoDS_Compound all;
    bb.MakeCompound(all);
    for (const auto& [e, cs] : before) bb.Add(all, cs.shape);
    try {
        BRepBuilderAPI_Transform xf(all, occ_trsf(t), Standard_True);
        if (!xf.IsDone()) return;
        occ_keep_pcurve_ranges(all, xf);
        auto moved = [&](const TopoDS_Shape& s) { return xf.ModifiedShape(s).Oriented(s.Orientation()); };
        for (const auto& [e, cs] : before) {
            std::unordered_map<const ENTITY*, TopoDS_Shape> subs;
            for (const auto& [x, sh] : cs.subs) subs[x] = moved(sh);
            store_cached(e, moved(cs.shape), cs.flip, [&](ENTITY* x) {
                auto it = subs.find(x);
                return it == subs.end() ? TopoDS_Shape() : it->second;
            });
        }
    } catch (const Standard_Failure&) {
        // No entries: the body is converted from its loops.
    }
}

const bool keeps_through_transforms = (set_transform_listener(&keep_through_transform), true);

}  // namespace

// The valid entry of an entity, or null.
const cached_shape* cached(ENTITY* e) {
    auto& c = shape_cache();
    auto it = c.find(e);
    if (it == c.end()) return nullptr;
    if (e->is_deleted() || !deps_hold(e, it->second->deps)) {
        c.erase(it);
        return nullptr;
    }
    return it->second.get();
}

std::size_t cached_count() { return shape_cache().size(); }

// Whether the entry of an entity holds this shape and is still valid (nothing to store again).
bool cache_holds(ENTITY* e, const TopoDS_Shape& shape, bool flip) {
    auto& c = shape_cache();
    auto it = c.find(e);
    return it != c.end() && it->second->flip == flip && it->second->shape.IsEqual(shape) && !e->is_deleted() &&
           deps_hold(e, it->second->deps);
}

namespace {

// The shape and its sub-shapes at every depth, located as within it, sorted by what they share
// (the engine's map of them costs more than all the rest of a restore's entry of a face).
class located_subs {
public:
    explicit located_subs(const TopoDS_Shape& s) {
        add(s);
        std::sort(all_.begin(), all_.end(), [](const TopoDS_Shape& a, const TopoDS_Shape& b) {
            return a.TShape().get() < b.TShape().get();
        });
    }
    // Whether one of them is the same shape as s (one shared shape at one location).
    bool contains(const TopoDS_Shape& s) const {
        auto it = std::lower_bound(all_.begin(), all_.end(), s, [](const TopoDS_Shape& a, const TopoDS_Shape& b) {
            return a.TShape().get() < b.TShape().get();
        });
        for (; it != all_.end() && it->TShape() == s.TShape(); ++it)
            if (it->IsSame(s)) return true;
        return false;
    }

private:
    void add(const TopoDS_Shape& s) {
        all_.push_back(s);
        for (TopoDS_Iterator it(s); it.More(); it.Next()) add(it.Value());
    }
    std::vector<TopoDS_Shape> all_;
};

}  // namespace

// Stores the shape of a face, edge or vertex with the shapes of its mapped edges and vertices
// (given by find); nothing when one of them is not inside the shape.
void store_cached(ENTITY* e, const TopoDS_Shape& shape, bool flip, const std::function<TopoDS_Shape(ENTITY*)>& find) {
    if (!e || shape.IsNull() || e->is_deleted()) return;
    auto& c = shape_cache();
    cached_shape cs;
    cs.shape = shape;
    cs.flip = flip;
    cs.deps = deps_of(e);
    if (!is_VERTEX(e)) {
        const located_subs inside(shape);
        std::unordered_set<ENTITY*> seen;
        for (const dep_stamp& d : cs.deps) {
            ENTITY* de = const_cast<ENTITY*>(d.ent);
            if (de == e || (!is_EDGE(de) && !is_VERTEX(de)) || !seen.insert(de).second) continue;
            if (is_EDGE(de) && !static_cast<EDGE*>(de)->geometry()) continue;   // point edge
            TopoDS_Shape sub = find(de);
            if (sub.IsNull() || !inside.contains(sub)) {
                if (is_VERTEX(de)) continue;   // vertex of a point edge
                c.erase(e);
                return;
            }
            cs.subs.emplace_back(de, sub);
        }
    }
    c[e] = std::make_shared<const cached_shape>(std::move(cs));
}

}  // namespace occ_detail

// ---------------------------------------------------------------------------------------------
namespace occ_detail {

// The faces, edges and vertices of a body (those of its wires too), each once.
void members_of(BODY* body, std::vector<ENTITY*>& out, std::unordered_set<const ENTITY*>& seen) {
    auto add = [&](ENTITY* e) {
        if (e && seen.insert(e).second) out.push_back(e);
    };
    auto add_coedges = [&](const std::vector<COEDGE*>& coedges) {
        for (COEDGE* ce : coedges)
            if (EDGE* e = ce->edge()) {
                add(e);
                add(e->start());
                add(e->end());
            }
    };
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* sh = l->shell(); sh; sh = sh->next()) {
            for (FACE* f = sh->first_face(); f; f = f->next_face()) {
                add(f);
                for (LOOP* lp = f->loop(); lp; lp = lp->next()) add_coedges(coedge_chain(lp->start()));
            }
            for (WIRE* w = sh->wire(); w; w = w->next()) add_coedges(wire_coedges(w));
        }
    for (WIRE* w = body->wire(); w; w = w->next()) add_coedges(wire_coedges(w));
}

}  // namespace occ_detail

using occ_detail::members_of;

TopoDS_Shape occ_cached_shape(ENTITY* e) {
    const occ_detail::cached_shape* c = e ? occ_detail::cached(e) : nullptr;
    return c ? c->shape : TopoDS_Shape();
}

struct occ_kept_shapes::entries {
    std::vector<ENTITY*> members;
    // The entry of each member, in the members' order (null: it had none). A list beside the
    // members, not a map by entity: the note is made at every Boolean, on every entity of both
    // operands, and a map's nodes were a good part of its cost.
    std::vector<std::shared_ptr<const occ_detail::cached_shape>> kept;
    bool noted = false;   // the shapes' state was noted (none is put back otherwise)
    occ_tshape_state state;
};

// The entries are held as they are, sharing their shapes; what the engine may change in those
// shapes is noted (occ_tshape_state), not copied: a deep copy of every operand's shapes at every
// Boolean cost more, on a body of many faces, than the Boolean itself. An entry that no longer
// holds is kept all the same: restore() tells it by the entity's stamps.
occ_kept_shapes::occ_kept_shapes(const std::vector<BODY*>& bodies) : kept_(std::make_unique<entries>()) {
    std::unordered_set<const ENTITY*> seen;
    for (BODY* b : bodies)
        if (b && !b->is_deleted()) members_of(b, kept_->members, seen);
    auto& c = occ_detail::shape_cache();
    kept_->kept.resize(kept_->members.size());
    try {
        for (std::size_t i = 0; i < kept_->members.size(); ++i)
            if (auto it = c.find(kept_->members[i]); it != c.end()) {
                kept_->state.add(it->second->shape);
                kept_->kept[i] = it->second;
            }
        kept_->noted = true;
    } catch (const Standard_Failure&) {
        // Nothing kept: restore() drops the entries.
        kept_->kept.assign(kept_->members.size(), nullptr);
    }
}

occ_kept_shapes::~occ_kept_shapes() = default;

void occ_kept_shapes::restore() {
    auto& c = occ_detail::shape_cache();
    if (kept_->noted) kept_->state.restore();
    for (std::size_t i = 0; i < kept_->members.size(); ++i) {
        ENTITY* e = kept_->members[i];
        const auto& k = kept_->kept[i];
        if (!k || e->is_deleted() || !occ_detail::deps_hold(e, k->deps)) {
            c.erase(e);
            continue;
        }
        c[e] = k;
    }
}

std::size_t occ_kept_shapes::noted_shapes() const { return kept_->state.size(); }
