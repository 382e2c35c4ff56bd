// Cells from a lump's faces: the regions of material the engine's volume maker finds and the
// groups of sheet faces, attached afresh or fitted again after an operation changed the faces.
#include "kernel/cells/ct_internal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pnt.hxx>

#include "kernel/api_bracket.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/options.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"

namespace ct_detail {

// --- regions ---------------------------------------------------------------------------------
std::vector<side> sorted_sides(const region& r) {
    std::vector<side> all;
    for (auto& s : r) all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    return all;
}

// Where a solid touches itself along an edge (two corners of its material against each other,
// one shell running round both), four coedges of its shell run along the edge, two each way.
// Round the edge, taken along its own direction, each face leaves it at an angle (the direction
// into the face, the face normal crossed with the coedge's direction); a coedge running with the
// edge has its face's material on the side of smaller angle, one running against it on the side
// of greater angle. The shell closes round the edge when, in the order of those angles, the
// coedges alternate: each wedge of material then lies between a coedge running against the edge
// and the next one round, running with it. Two faces that leave the edge tangent to each other (a
// round pin against a flat wall) part by their curvature: their order is then that of the
// directions to points of their surfaces a short step into them. False when the coedges do not
// alternate, or two faces leave the edge at no clear angle apart even so, which is left to the
// volume maker.
bool pinched_edge_closes(EDGE* e, const std::vector<COEDGE*>& cs) {
    if (cs.size() < 4 || cs.size() % 2 || !e->geometry()) return false;
    try {
        const SPAposition p = e->mid_pos();
        SPAposition foot;
        SPAunit_vector t;
        e->geometry()->equation().point_perp(p, foot, t);
        SPAvector along = t;
        if (e->sense() == REVERSED) along = -along;
        if (!(along.len() > 0.0)) return false;
        along = along / along.len();
        const double step = 1e-3 * e->length();
        SPAvector u, w;
        // Angle round the edge and whether the coedge runs with it: at the edge, and a step in.
        std::vector<std::pair<double, bool>> round, stepped;
        const auto angle = [&](SPAvector d) {
            d = d - (d % along) * along;
            const double len = d.len();
            if (!(len > kernel_tol::angle)) return -1.0;
            d = d / len;
            double a = std::atan2(d % w, d % u);
            return a < 0.0 ? a + 2.0 * M_PI : a;
        };
        for (COEDGE* c : cs) {
            FACE* f = c->loop() ? c->loop()->face() : nullptr;
            if (!f || !f->geometry()) return false;
            const surface& sf = f->geometry()->equation();
            SPAvector n = sf.point_normal(p);
            if (f->sense() == REVERSED) n = -n;
            const bool with = c->sense() == FORWARD;
            SPAvector into = n * (with ? along : -along);
            into = into - (into % along) * along;
            const double len = into.len();
            if (!(len > kernel_tol::angle)) return false;
            into = into / len;
            if (round.empty()) {
                u = into;
                w = along * u;
            }
            round.push_back({angle(into), with});
            SPAposition in;
            sf.point_perp(p + step * into, in);
            stepped.push_back({angle(in - p), with});
        }
        // 1 when the coedges alternate round the edge, 0 when not, -1 when two leave it at no
        // clear angle apart.
        const auto alternate = [](std::vector<std::pair<double, bool>> at) {
            std::sort(at.begin(), at.end());
            for (std::size_t k = 0; k < at.size(); ++k) {
                const double next = k + 1 < at.size() ? at[k + 1].first : at.front().first + 2.0 * M_PI;
                if (at[k].first < 0.0 || !(next - at[k].first > kernel_tol::angle)) return -1;
            }
            for (std::size_t k = 0; k < at.size(); ++k)
                if (at[k].second == at[(k + 1) % at.size()].second) return 0;
            return 1;
        };
        const int first = alternate(round);
        return first == 1 || (first < 0 && alternate(stepped) == 1);
    } catch (const geom_error&) {
        return false;
    }
}

// The sides of a shell that is closed and turned one way: every edge of it bounds exactly two
// of its coedges, of opposite senses, or closes round an edge the shell touches itself along
// (pinched_edge_closes), and every face is single-sided, its material behind it. Empty when the
// shell is anything else (open, non-manifold, with wires, sheet or internal faces).
std::vector<side> closed_shell_sides(SHELL* shell) {
    if (shell->wire()) return {};
    struct uses {
        std::vector<COEDGE*> coedges;
        int turn = 0;  // forward coedges less reversed ones
    };
    std::unordered_map<EDGE*, uses> by_edge;
    std::vector<side> sides;
    std::unordered_set<FACE*> own;
    for (FACE* f = shell->first_face(); f; f = f->next_face()) {
        if (f->sides() != SINGLE_SIDED || !f->geometry()) return {};
        for (COEDGE* c : topo_edit::face_coedges(f)) {
            if (!c->edge()) return {};
            uses& u = by_edge[c->edge()];
            u.coedges.push_back(c);
            u.turn += c->sense() == FORWARD ? 1 : -1;
        }
        sides.push_back({f, FORWARD});
        own.insert(f);
    }
    for (const auto& [e, u] : by_edge)
        if (u.turn != 0 || (u.coedges.size() != 2 && !pinched_edge_closes(e, u.coedges))) return {};
    // Breadth first from the shell's first face across its edges, the order in which the volume
    // maker gathers a shell's faces: the cell's faces keep the order they had, and with it the
    // meshes made from them. The partner ring of an edge two lumps share holds the other lump's
    // coedges too: the walk stays on the shell's own faces.
    std::vector<side> walked;
    std::unordered_set<FACE*> seen;
    for (const side& start : sides) {
        if (!seen.insert(start.face).second) continue;
        walked.push_back(start);
        for (std::size_t i = walked.size() - 1; i < walked.size(); ++i)
            for (COEDGE* c : topo_edit::face_coedges(walked[i].face))
                for (COEDGE* p = c->partner(); p && p != c; p = p->partner()) {
                    FACE* g = p->loop() ? p->loop()->face() : nullptr;
                    if (g && own.count(g) && seen.insert(g).second) walked.push_back({g, FORWARD});
                }
    }
    return walked;
}

// The one region of a lump whose shells are all closed and turned one way, one of them round
// the material (a positive volume enclosed) and any others round voids in it (negative): a solid
// as a file of solids brings it. Such a lump needs no volume maker, whose intersection of every
// face with every other grows with the square of the faces and took seconds on parts of a few
// hundred faces. Empty for any other lump, which goes through the volume maker.
std::vector<region> closed_shells_region(LUMP* lump) {
    region r;
    for (SHELL* sh = lump->shell(); sh; sh = sh->next()) {
        std::vector<side> sides = closed_shell_sides(sh);
        if (sides.empty()) return {};
        r.push_back(std::move(sides));
    }
    if (r.empty()) return {};
    if (r.size() > 1) {
        occ_body_converter conv;
        int outer = 0;
        for (SHELL* sh = lump->shell(); sh; sh = sh->next()) {
            BRep_Builder bb;
            TopoDS_Shell ts;
            bb.MakeShell(ts);
            for (FACE* f = sh->first_face(); f; f = f->next_face()) bb.Add(ts, conv.to_face(f, true));
            GProp_GProps g;
            try {
                BRepGProp::VolumeProperties(ts, g);
            } catch (const Standard_Failure&) {
                return {};
            }
            if (g.Mass() > 0.0) ++outer;
            else if (!(g.Mass() < 0.0)) return {};
        }
        if (outer != 1) return {};
    }
    return {r};
}

// The regions of material the lump's single-sided and internal faces bound.
std::vector<region> material_regions(LUMP* lump) {
    std::vector<region> out = closed_shells_region(lump);
    if (!out.empty()) return out;
    return volume_regions(topo_edit::lump_faces(lump), lump);
}

// The sides of an existing 3-D cell.
std::vector<side> sides_of(CELL3D* c) {
    std::vector<side> out;
    for (CSHELL* s = c->cshell(); s; s = s->next())
        for (CFACE* f = s->cface(); f; f = f->next()) out.push_back({f->face(), f->sense()});
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the (empty) cell the shells and cell faces of the region.
void fill_cell(CELL3D* c, const region& r) {
    CSHELL* last_shell = nullptr;
    for (const auto& sh : r) {
        auto* s = new CSHELL(c);
        if (last_shell) last_shell->set_next(s);
        else c->set_cshell(s);
        last_shell = s;
        CFACE* last = nullptr;
        for (const side& sd : sh) {
            auto* cf = new CFACE(sd.face, sd.sense);
            cf->set_cshell(s);
            if (last) last->set_next(cf);
            else s->set_cface(cf);
            last = cf;
        }
    }
}

// Gives the (empty) 2-D cell a cell face on each sheet face of the group.
void fill_cell2d(CELL2D* c, const std::vector<FACE*>& group) {
    CFACE* last = nullptr;
    for (FACE* f : group) {
        auto* cf = new CFACE(f, FORWARD);
        cf->set_cell2d(c);
        if (last) last->set_next(cf);
        else c->set_cface(cf);
        last = cf;
    }
}

CELL3D* make_cell(const region& r) {
    auto* c = new CELL3D();
    fill_cell(c, r);
    return c;
}

// Connected groups of sheet faces (through shared edges).
std::vector<std::vector<FACE*>> sheet_groups(LUMP* lump) {
    std::vector<FACE*> sheets;
    for (FACE* f : topo_edit::lump_faces(lump))
        if (is_sheet(f)) sheets.push_back(f);
    std::vector<std::vector<FACE*>> groups;
    std::set<FACE*> done;
    for (FACE* seed : sheets) {
        if (done.count(seed)) continue;
        std::vector<FACE*> g{seed};
        done.insert(seed);
        for (std::size_t i = 0; i < g.size(); ++i) {
            std::set<EDGE*> es;
            for (EDGE* e : topo_edit::face_edges(g[i])) es.insert(e);
            for (FACE* o : sheets) {
                if (done.count(o)) continue;
                for (EDGE* e : topo_edit::face_edges(o))
                    if (es.count(e)) {
                        done.insert(o);
                        g.push_back(o);
                        break;
                    }
            }
        }
        groups.push_back(std::move(g));
    }
    return groups;
}

// Empties a cell: its shells and cell faces go (or, for a 2-D cell, its cell faces).
void empty_cell(CELL* c) {
    if (is_CELL3D(c)) {
        auto* c3 = static_cast<CELL3D*>(c);
        for (CSHELL* s = c3->cshell(); s;) {
            CSHELL* n = s->next();
            s->lose();
            s = n;
        }
        c3->set_cshell(nullptr);
    } else if (is_CELL2D(c)) {
        auto* c2 = static_cast<CELL2D*>(c);
        for (CFACE* f = c2->cface(); f;) {
            CFACE* n = f->next();
            f->lose();
            f = n;
        }
        c2->set_cface(nullptr);
    }
}

// Rebuilds every face's cell-face attribute from the live cell faces of the lump's cells.
void rebuild_face_attribs(LUMP* lump, ATTRIB_CELL* a) {
    std::unordered_map<FACE*, std::pair<CFACE*, CFACE*>> sides;   // front, back
    for (CELL* c = a ? a->cell() : nullptr; c; c = c->next()) {
        if (is_CELL3D(c)) {
            for (CSHELL* s = static_cast<CELL3D*>(c)->cshell(); s; s = s->next())
                for (CFACE* f = s->cface(); f; f = f->next())
                    (f->sense() == FORWARD ? sides[f->face()].second : sides[f->face()].first) = f;
        } else if (is_CELL2D(c)) {
            for (CFACE* f = static_cast<CELL2D*>(c)->cface(); f; f = f->next()) sides[f->face()].first = f;
        }
    }
    for (FACE* f : topo_edit::lump_faces(lump)) {
        ATTRIB_FACECFACE* fa = find_cface_attrib(f);
        auto it = sides.find(f);
        if (it == sides.end()) {
            if (fa) {
                fa->set_front_cface(nullptr);
                fa->set_back_cface(nullptr);
                fa->lose();
            }
            continue;
        }
        if (!fa) fa = new ATTRIB_FACECFACE(f);
        fa->set_front_cface(it->second.first);
        fa->set_back_cface(it->second.second);
    }
}

bool validity_check_on() {
    const option_header* o = find_option("ct_validity_check");
    return !o || o->on();
}

void attach_cells(LUMP* lump, ENTITY_LIST* new_cells, const std::vector<region>* given) {
    check_live(lump);
    const std::vector<region> regions = given ? *given : material_regions(lump);
    const std::vector<std::vector<FACE*>> sheets = sheet_groups(lump);
    ATTRIB_CELL* a = find_cell_attrib(lump);
    if (!a && regions.empty() && sheets.empty()) return;

    // Keep the valid 3-D cells that still bound one region; empty the others.
    std::vector<bool> taken(regions.size(), false);
    if (a) {
        std::vector<CELL*> old;
        for (CELL* c = a->cell(); c; c = c->next()) old.push_back(c);
        for (CELL* c : old) {
            if (is_CELL2D(c)) {   // 2-D cells are rebuilt
                a->remove_cell(c);
                c->lose();
                continue;
            }
            bool keep = false;
            if (is_CELL3D(c) && c->valid()) {
                const std::vector<side> mine = sides_of(static_cast<CELL3D*>(c));
                for (std::size_t i = 0; i < regions.size() && !keep; ++i)
                    if (!taken[i] && sorted_sides(regions[i]) == mine) {
                        taken[i] = true;
                        keep = true;
                    }
            }
            if (!keep) empty_cell(c);
        }
    } else {
        a = new ATTRIB_CELL(lump);
    }
    if (!a->supercell()) a->set_supercell(new SUPERCELL());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (taken[i]) continue;
        CELL3D* c = make_cell(regions[i]);
        a->add_cell(c);
        c->set_supercell(a->supercell());
        if (new_cells) new_cells->add(c);
    }
    for (const auto& g : sheets) {
        auto* c = new CELL2D();
        fill_cell2d(c, g);
        a->add_cell(c);
        c->set_supercell(a->supercell());
        if (new_cells) new_cells->add(c);
    }
    rebuild_face_attribs(lump, a);
    if (!a->cell()) {
        a->lose();
        return;
    }
    if (validity_check_on()) {
        ENTITY_LIST bad;
        if (check_lump(lump, &bad, nullptr, true) > 0) sys_error(kernel_err::BAD_TOPOLOGY, lump);
    }
}

// --- cells after an operation changed the faces --------------------------------------------
// The cells of every lump of the body are made to fit the faces again. Each region of material
// (and each group of sheet faces) takes over the old cell that bounded most of its face sides,
// so cells keep their entity and attributes through the change; a region whose best old cell is
// already taken (a cell cut in two) gets a new cell and the old cell's attributes hear the split;
// a region no old cell bounded gets a new cell. Old cells no region took over are left empty:
// they go from their lump's list and are lost (their attributes hear it), and a lump without
// cells loses its cell attribute.
void refresh_cells(BODY* body, const ct_noted_faces* before) {
    std::vector<LUMP*> lumps;
    std::vector<CELL*> old;
    for (LUMP* l = body->lump(); l; l = l->next()) {
        lumps.push_back(l);
        if (ATTRIB_CELL* a = find_cell_attrib(l))
            for (CELL* c = a->cell(); c; c = c->next()) old.push_back(c);
    }
    if (old.empty()) return;
    // The old cell on each face side (2-D cells under the face's forward side).
    std::map<side, CELL*> owner_of;
    for (CELL* c : old) {
        if (is_CELL3D(c)) {
            for (CSHELL* s = static_cast<CELL3D*>(c)->cshell(); s; s = s->next())
                for (CFACE* f = s->cface(); f; f = f->next())
                    if (is_live(f->face())) owner_of[{f->face(), f->sense()}] = c;
        } else if (is_CELL2D(c)) {
            for (CFACE* f = static_cast<CELL2D*>(c)->cface(); f; f = f->next())
                if (is_live(f->face())) owner_of[{f->face(), FORWARD}] = c;
        }
    }
    // Regions of every lump first (they read the faces only), then the edits.
    std::vector<lump_refit> fits(lumps.size());
    std::vector<std::vector<std::vector<FACE*>>> sheets;
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        LUMP* l = lumps[i];
        if (!before || !find_cell_attrib(l) || !refit_locally(l, *before, fits[i])) {
            fits[i] = lump_refit();
            fits[i].regions = material_regions(l);
        }
        sheets.push_back(sheet_groups(l));
    }
    for (LUMP* l : lumps)
        if (ATTRIB_CELL* a = find_cell_attrib(l))
            while (CELL* c = a->cell()) a->remove_cell(c);
    std::set<CELL*> taken;
    // The old cell of the kind that bounded most of the sides (null when none did).
    auto best_of = [&](const std::vector<side>& sides, bool three_d, CELL*& any_owner) {
        std::map<CELL*, int> votes;
        for (const side& sd : sides) {
            auto it = owner_of.find(sd);
            if (it != owner_of.end() && is_CELL3D(it->second) == three_d) ++votes[it->second];
        }
        CELL* best = nullptr;
        int most = 0;
        any_owner = nullptr;
        for (auto& [c, n] : votes) {
            if (!any_owner || n > votes[any_owner]) any_owner = c;
            if (!taken.count(c) && n > most) {
                best = c;
                most = n;
            }
        }
        return best;
    };
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        LUMP* l = lumps[i];
        ATTRIB_CELL* a = find_cell_attrib(l);
        auto place = [&](CELL* c, CELL* split_from) {
            if (!a) a = new ATTRIB_CELL(l);
            if (!a->supercell()) a->set_supercell(new SUPERCELL());
            a->add_cell(c);
            c->set_supercell(a->supercell());
            if (split_from) split_from->split_attrib(c);
        };
        // A kept cell keeps its cell faces as well as its entity.
        for (CELL3D* c : fits[i].kept) {
            taken.insert(c);
            place(c, nullptr);
        }
        for (const region& r : fits[i].regions) {
            CELL* owner = nullptr;
            CELL* c = best_of(sorted_sides(r), true, owner);
            if (c) {
                taken.insert(c);
                empty_cell(c);
                fill_cell(static_cast<CELL3D*>(c), r);
                place(c, nullptr);
            } else {
                place(make_cell(r), owner);
            }
        }
        for (const auto& g : sheets[i]) {
            std::vector<side> sides;
            for (FACE* f : g) sides.push_back({f, FORWARD});
            CELL* owner = nullptr;
            CELL* found = best_of(sides, false, owner);
            auto* c = static_cast<CELL2D*>(found);
            if (c) {
                taken.insert(c);
                empty_cell(c);
            } else {
                c = new CELL2D();
            }
            fill_cell2d(c, g);
            place(c, found ? nullptr : owner);
        }
        rebuild_face_attribs(l, a);
        if (a && !a->cell()) a->lose();
    }
    for (CELL* c : old)
        if (!taken.count(c) && is_live(c)) {
            empty_cell(c);
            c->lose();
        }
}

}  // namespace ct_detail
