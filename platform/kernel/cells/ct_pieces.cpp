// Cells of a body whose lumps were the pieces of a general fuse (see ct_api.h).
#include "kernel/cells/ct_internal.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using ct_detail::region;
using ct_detail::side;

// The face's edges, each once, in address order: the twin faces of two pieces have the same.
std::vector<EDGE*> edge_key(FACE* f) {
    std::vector<EDGE*> es = topo_edit::face_edges(f);
    std::sort(es.begin(), es.end());
    es.erase(std::unique(es.begin(), es.end()), es.end());
    return es;
}

}  // namespace

struct ct_noted_pieces::pieces {
    std::vector<region> regions;
    std::unordered_map<const FACE*, std::vector<EDGE*>> keys;   // every noted face's edges
    bool complete = true;
};

ct_noted_pieces::ct_noted_pieces(BODY* body) : pieces_(std::make_unique<pieces>()) {
    for (LUMP* l = body ? body->lump() : nullptr; l && pieces_->complete; l = l->next()) {
        const std::vector<FACE*> faces = topo_edit::lump_faces(l);
        // A lump of sheet faces alone is no piece: its 2-D cells are found as ever.
        if (std::all_of(faces.begin(), faces.end(), [](const FACE* f) { return ct_detail::is_sheet(f); })) continue;
        region r;
        for (SHELL* sh = l->shell(); sh && pieces_->complete; sh = sh->next()) {
            std::vector<side> sides = ct_detail::closed_shell_sides(sh);
            // A shell the walk does not take (one touching itself along edges round which the
            // walk cannot tell its wedges apart, left to the volume maker when nothing else is
            // known) is still the boundary of one piece: the fuse made the piece a solid, its
            // material behind every face, and a part of several solids read whole by the volume
            // maker for that costs seconds.
            if (sides.empty() && !sh->wire())
                for (FACE* f = sh->first_face(); f; f = f->next_face()) sides.push_back({f, FORWARD});
            for (const side& s : sides)
                if (s.face->sides() != SINGLE_SIDED || !s.face->geometry()) pieces_->complete = false;
            if (sides.empty()) pieces_->complete = false;
            r.push_back(std::move(sides));
        }
        if (!pieces_->complete) break;
        for (FACE* f : faces) pieces_->keys.emplace(f, edge_key(f));
        pieces_->regions.push_back(std::move(r));
    }
}

ct_noted_pieces::~ct_noted_pieces() = default;

bool ct_attach_pieces(BODY* body, const ct_noted_pieces& noted) {
    const ct_noted_pieces::pieces& p = noted.noted();
    if (!p.complete || !body) return false;
    // The body's faces as they are now; a noted face not among them went as a twin, and is
    // never looked at again (only its noted edges are).
    std::unordered_map<const FACE*, LUMP*> lump_of;
    std::map<std::vector<EDGE*>, std::vector<FACE*>> internal_by_edges;
    for (LUMP* l = body->lump(); l; l = l->next())
        for (FACE* f : topo_edit::lump_faces(l)) {
            lump_of.emplace(f, l);
            if (ct_detail::is_internal(f)) internal_by_edges[edge_key(f)].push_back(f);
        }
    std::map<LUMP*, std::vector<region>> by_lump;
    for (const region& r : p.regions) {
        region mapped;
        LUMP* lump = nullptr;
        for (const std::vector<side>& shell : r) {
            std::vector<side> sides;
            for (const side& s : shell) {
                side now = s;
                if (!lump_of.count(s.face)) {
                    const auto key = p.keys.find(s.face);
                    if (key == p.keys.end() || key->second.empty()) return false;
                    const auto twin = internal_by_edges.find(key->second);
                    if (twin == internal_by_edges.end() || twin->second.size() != 1) return false;
                    now = {twin->second.front(), s.sense == FORWARD ? REVERSED : FORWARD};
                }
                LUMP* l = lump_of.at(now.face);
                if (lump && l != lump) return false;
                lump = l;
                sides.push_back(now);
            }
            mapped.push_back(std::move(sides));
        }
        if (!lump) return false;
        by_lump[lump].push_back(std::move(mapped));
    }
    ct_register_restore_defs();
    for (LUMP* l = body->lump(); l; l = l->next()) {
        const auto it = by_lump.find(l);
        const std::vector<region> none;
        ct_detail::attach_cells(l, nullptr, it == by_lump.end() ? &none : &it->second);
    }
    return true;
}
