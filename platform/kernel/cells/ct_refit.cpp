// The cells of a lump fitted again round the faces an operation changed. Finding a lump's regions
// afresh runs the engine's volume maker on all its faces, whose cost grows with the square of
// them: a corner cut of a part of many cells paid it for the whole part although it touched one
// or two cells. Here the faces are noted before the operation; afterwards a cell none of whose
// faces changed, and that no new face meets along an edge, bounds the region it bounded before
// and stays as it is, and the volume maker runs only on the faces of the other cells and the
// new faces.
//
// Why a cell so left alone is still right: a face that changed is what is left of an old face,
// so it lies on the boundary of the cells it bounded, never inside another cell; a new face
// inside a cell either reaches the cell's boundary, where it cuts one of the cell's faces (which
// then changed) or runs along one of its edges (which the new face then shares), or it lies with
// other new faces in a group that meets no old face along an edge (a void subtracted inside a
// cell), and then the lump is fitted whole.
#include "kernel/cells/ct_internal.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// What a face's place among the regions depends on: its surface, sidedness and the edges it is
// bounded by (with their vertices). A face the operation trimmed or split gets other edges; one
// it left alone keeps all of these, although the result's lumps and shells are new entities.
struct face_print {
    const ENTITY* surface = nullptr;
    FACE_SIDES sides = SINGLE_SIDED;
    FACE_CONT cont = BOTH_OUTSIDE;
    std::vector<std::tuple<const EDGE*, const VERTEX*, const VERTEX*>> edges;   // sorted
    bool operator==(const face_print& o) const {
        return surface == o.surface && sides == o.sides && cont == o.cont && edges == o.edges;
    }
};

face_print print_of(FACE* f) {
    face_print p;
    p.surface = f->geometry();
    p.sides = f->sides();
    p.cont = f->cont();
    for (EDGE* e : topo_edit::face_edges(f)) p.edges.emplace_back(e, e->start(), e->end());
    std::sort(p.edges.begin(), p.edges.end());
    p.edges.erase(std::unique(p.edges.begin(), p.edges.end()), p.edges.end());
    return p;
}

}  // namespace

struct ct_noted_faces::prints {
    std::unordered_map<const FACE*, face_print> of;
};

ct_noted_faces::ct_noted_faces(BODY* body) : prints_(std::make_unique<prints>()) {
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next())
        if (find_cell_attrib(l))
            for (FACE* f : topo_edit::lump_faces(l)) prints_->of.emplace(f, print_of(f));
}

ct_noted_faces::~ct_noted_faces() = default;

namespace ct_detail {

bool refit_locally(LUMP* lump, const ct_noted_faces& before, lump_refit& out) {
    ATTRIB_CELL* a = find_cell_attrib(lump);
    if (!a) return false;
    const auto& noted = before.faces().of;
    const std::vector<FACE*> faces = topo_edit::lump_faces(lump);
    // A face not noted is a piece of a noted face the operation split (which carries the cell
    // faces of the original's cells) or a new face (the tool's, which may lie inside a cell).
    std::unordered_set<const FACE*> changed, fresh;
    for (FACE* f : faces) {
        const auto it = noted.find(f);
        if (it == noted.end()) {
            if (!find_cface_attrib(f)) fresh.insert(f);
            continue;
        }
        if (!(print_of(f) == it->second)) changed.insert(f);
    }
    // The edges of the new faces, and whether every group of new faces meets another face along
    // an edge.
    std::unordered_map<const EDGE*, std::vector<FACE*>> fresh_on_edge;
    for (FACE* f : faces)
        if (fresh.count(f))
            for (EDGE* e : topo_edit::face_edges(f)) fresh_on_edge[e].push_back(f);
    std::unordered_set<const EDGE*> old_edges;
    for (FACE* f : faces)
        if (!fresh.count(f))
            for (EDGE* e : topo_edit::face_edges(f)) old_edges.insert(e);
    {
        std::unordered_set<const FACE*> seen;
        for (FACE* seed : faces) {
            if (!fresh.count(seed) || !seen.insert(seed).second) continue;
            bool anchored = false;
            std::vector<FACE*> group{seed};
            for (std::size_t i = 0; i < group.size(); ++i)
                for (EDGE* e : topo_edit::face_edges(group[i])) {
                    if (old_edges.count(e)) anchored = true;
                    for (FACE* g : fresh_on_edge.at(e))
                        if (seen.insert(g).second) group.push_back(g);
                }
            if (!anchored) return false;
        }
    }
    // The cells the operation left alone.
    std::vector<CELL3D*> kept;
    std::unordered_set<const FACE*> kept_faces, other_faces;
    std::unordered_set<side, side_hash> kept_sides;
    for (CELL* c = a->cell(); c; c = c->next()) {
        if (!is_CELL3D(c)) continue;
        auto* c3 = static_cast<CELL3D*>(c);
        bool alone = c3->valid() && c3->cshell();
        std::vector<FACE*> own;
        for (CSHELL* s = c3->cshell(); s; s = s->next())
            for (CFACE* cf = s->cface(); cf; cf = cf->next()) {
                FACE* f = cf->face();
                own.push_back(f);
                if (!alone) continue;
                if (!is_live(f) || lump_of_face(f) != lump || changed.count(f) || !noted.count(f)) {
                    alone = false;
                    continue;
                }
                for (EDGE* e : topo_edit::face_edges(f))
                    if (fresh_on_edge.count(e)) alone = false;
            }
        if (!alone) {
            other_faces.insert(own.begin(), own.end());
            continue;
        }
        kept.push_back(c3);
        kept_faces.insert(own.begin(), own.end());
        for (CSHELL* s = c3->cshell(); s; s = s->next())
            for (CFACE* cf = s->cface(); cf; cf = cf->next()) kept_sides.insert({cf->face(), cf->sense()});
    }
    // Nothing kept: the lump is fitted whole, its closed shells seen first.
    if (kept.empty()) return false;
    std::vector<FACE*> rest;
    for (FACE* f : faces)
        if (!kept_faces.count(f) || other_faces.count(f)) rest.push_back(f);
    std::vector<region> found = rest.empty() ? std::vector<region>() : volume_regions(rest, lump);
    // A region on a side of a kept cell is that cell (its faces round a void of another cell).
    out.kept = std::move(kept);
    out.regions.clear();
    for (region& r : found) {
        bool theirs = false;
        for (const auto& shell : r)
            for (const side& sd : shell)
                if (kept_sides.count(sd)) theirs = true;
        if (!theirs) out.regions.push_back(std::move(r));
    }
    return true;
}

}  // namespace ct_detail
