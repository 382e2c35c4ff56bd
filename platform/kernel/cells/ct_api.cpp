// The API of the cellular topology: attachment (regions built by Open CASCADE's volume maker),
// queries (classification and mass properties on a solid made of the cell's faces), vacating,
// removal, copies and the check.
#include "kernel/cells/ct_api.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BOPAlgo_MakerVolume.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopAbs.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pnt.hxx>

#include "kernel/api_bracket.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/options.h"

namespace {

bool live(const ENTITY* e) { return e && !e->is_deleted(); }

std::vector<FACE*> faces_of_lump(LUMP* l) {
    std::vector<FACE*> out;
    for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) out.push_back(f);
    return out;
}

bool is_internal(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE; }
bool is_sheet(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() != BOTH_INSIDE; }

// --- regions ---------------------------------------------------------------------------------
struct side {
    FACE* face;
    REVBIT sense;
    bool operator<(const side& o) const {
        return face != o.face ? std::less<FACE*>()(face, o.face) : sense < o.sense;
    }
    bool operator==(const side& o) const { return face == o.face && sense == o.sense; }
};
typedef std::vector<std::vector<side>> region;   // shells of sides

std::vector<side> sorted_sides(const region& r) {
    std::vector<side> all;
    for (auto& s : r) all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    return all;
}

// The regions of material the lump's single-sided and internal faces bound.
std::vector<region> material_regions(LUMP* lump) {
    std::vector<region> out;
    occ_body_converter conv;
    std::unordered_map<const void*, std::pair<FACE*, TopAbs_Orientation>> by_tshape;
    TopTools_ListOfShape args;
    for (FACE* f : faces_of_lump(lump)) {
        if (is_sheet(f) || !f->geometry()) continue;
        TopoDS_Face tf = conv.to_face(f, true);
        by_tshape[tf.TShape().get()] = {f, tf.Orientation()};
        args.Append(tf);
    }
    if (args.IsEmpty()) return out;
    BOPAlgo_MakerVolume mv;
    mv.SetArguments(args);
    mv.SetIntersect(Standard_True);
    mv.SetRunParallel(Standard_False);
    try {
        mv.Perform();
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::BAD_TOPOLOGY, lump);
    }
    if (mv.HasErrors()) sys_error(kernel_err::BAD_TOPOLOGY, lump);
    // Faces the volume maker rebuilt map back through its history; a face it had to cut in
    // pieces means the faces do not partition the lump.
    {
        std::vector<std::pair<const void*, std::pair<FACE*, TopAbs_Orientation>>> images;
        for (TopTools_ListIteratorOfListOfShape it(args); it.More(); it.Next()) {
            const auto& orig = by_tshape[it.Value().TShape().get()];
            const TopTools_ListOfShape& mod = mv.Modified(it.Value());
            if (mod.Extent() > 1) sys_error(kernel_err::BAD_TOPOLOGY, orig.first);
            if (mod.Extent() == 1) {
                const TopoDS_Shape& img = mod.First();
                // The image's orientation relative to the original's.
                const bool same = img.Orientation() == it.Value().Orientation();
                TopAbs_Orientation o = orig.second;
                if (!same) o = TopAbs::Reverse(o);
                images.push_back({img.TShape().get(), {orig.first, o}});
            }
        }
        for (auto& i : images) by_tshape[i.first] = i.second;
    }
    for (TopExp_Explorer sx(mv.Shape(), TopAbs_SOLID); sx.More(); sx.Next()) {
        region r;
        bool material = true;
        for (TopExp_Explorer hx(sx.Current(), TopAbs_SHELL); hx.More(); hx.Next()) {
            std::vector<side> shell;
            for (TopExp_Explorer fx(hx.Current(), TopAbs_FACE); fx.More(); fx.Next()) {
                auto it = by_tshape.find(fx.Current().TShape().get());
                // A face the volume maker had to cut: the faces do not partition the lump.
                if (it == by_tshape.end()) sys_error(kernel_err::BAD_TOPOLOGY, lump);
                FACE* f = it->second.first;
                const REVBIT sense = fx.Current().Orientation() == it->second.second ? FORWARD : REVERSED;
                // The material of a single-sided face lies behind it: a region in front of one
                // is a void of the lump, not a cell.
                if (f->sides() == SINGLE_SIDED && sense == REVERSED) material = false;
                shell.push_back({f, sense});
                // A fin (a face inside the region, not bounding it): the region lies on both
                // of its sides.
                if (fx.Current().Orientation() == TopAbs_INTERNAL || fx.Current().Orientation() == TopAbs_EXTERNAL)
                    shell.push_back({f, sense == FORWARD ? REVERSED : FORWARD});
            }
            if (!shell.empty()) r.push_back(std::move(shell));
        }
        // A region bounded by internal faces only lies inside the lump's material.
        if (material && !r.empty()) out.push_back(std::move(r));
    }
    return out;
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
    for (FACE* f : faces_of_lump(lump))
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
    for (FACE* f : faces_of_lump(lump)) {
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

int check_lump(LUMP* lump, ENTITY_LIST* bad, FILE* report, bool skip_emptied = false);

void attach_cells(LUMP* lump, ENTITY_LIST* new_cells) {
    check_live(lump);
    const std::vector<region> regions = material_regions(lump);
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
void refresh_cells(BODY* body) {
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
                    if (live(f->face())) owner_of[{f->face(), f->sense()}] = c;
        } else if (is_CELL2D(c)) {
            for (CFACE* f = static_cast<CELL2D*>(c)->cface(); f; f = f->next())
                if (live(f->face())) owner_of[{f->face(), FORWARD}] = c;
        }
    }
    // Regions of every lump first (they read the faces only), then the edits.
    std::vector<std::vector<region>> regions;
    std::vector<std::vector<std::vector<FACE*>>> sheets;
    for (LUMP* l : lumps) {
        regions.push_back(material_regions(l));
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
        for (const region& r : regions[i]) {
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
        if (!taken.count(c) && live(c)) {
            empty_cell(c);
            c->lose();
        }
}

// --- the cell as an Open CASCADE solid ---------------------------------------------------------
TopoDS_Solid cell_solid(CELL3D* cell, occ_body_converter& conv) {
    BRep_Builder bb;
    TopoDS_Solid so;
    bb.MakeSolid(so);
    for (CSHELL* s = cell->cshell(); s; s = s->next()) {
        TopoDS_Shell sh;
        bb.MakeShell(sh);
        bool any = false;
        for (CFACE* cf = s->cface(); cf; cf = cf->next()) {
            if (!live(cf->face())) sys_error(kernel_err::BAD_TOPOLOGY, cell);
            TopoDS_Face tf = conv.to_face(cf->face(), true);
            bb.Add(sh, cf->sense() == REVERSED ? tf.Reversed() : tf);
            any = true;
        }
        if (!any) continue;
        sh.Closed(Standard_True);
        bb.Add(so, sh);
    }
    return so;
}

void check_cell3d(CELL3D* cell) {
    check_live(cell);
    if (!cell->cshell()) sys_error(kernel_err::BAD_TOPOLOGY, cell);
}

struct cell_props {
    double volume = 0.0;
    SPAposition centroid;
    SPAmatrix inertia_c;   // about the centroid
    double moments[3] = {0, 0, 0};
    SPAunit_vector axes[3] = {SPAunit_vector(1, 0, 0), SPAunit_vector(0, 1, 0), SPAunit_vector(0, 0, 1)};
    double accy = -1.0;
};

cell_props props_of(CELL3D* cell, double req) {
    occ_body_converter conv;
    TopoDS_Solid so = cell_solid(cell, conv);
    GProp_GProps g;
    const double eps = req > 0 ? req : 1e-6;
    cell_props p;
    try {
        p.accy = std::fabs(BRepGProp::VolumeProperties(so, g, eps));
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::API_FAILED, cell);
    }
    p.volume = g.Mass();
    if (std::fabs(p.volume) > 0) {
        const gp_Pnt c = g.CentreOfMass();
        p.centroid = SPAposition(c.X(), c.Y(), c.Z());
        const gp_Mat m = g.MatrixOfInertia();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) p.inertia_c.set_element(r, k, m(r + 1, k + 1));
        const GProp_PrincipalProps pp = g.PrincipalProperties();
        double ix = 0, iy = 0, iz = 0;
        pp.Moments(ix, iy, iz);
        p.moments[0] = ix;
        p.moments[1] = iy;
        p.moments[2] = iz;
        const gp_Vec a1 = pp.FirstAxisOfInertia(), a2 = pp.SecondAxisOfInertia(), a3 = pp.ThirdAxisOfInertia();
        p.axes[0] = SPAunit_vector(a1.X(), a1.Y(), a1.Z());
        p.axes[1] = SPAunit_vector(a2.X(), a2.Y(), a2.Z());
        p.axes[2] = SPAunit_vector(a3.X(), a3.Y(), a3.Z());
    }
    return p;
}

// --- vacating ---------------------------------------------------------------------------------
void reverse_face(FACE* f) {
    f->set_sense(f->sense() == FORWARD ? REVERSED : FORWARD);
    for (LOOP* l = f->loop(); l; l = l->next()) {
        std::vector<COEDGE*> cs;
        l->coedges(cs);
        for (COEDGE* c : cs) {
            COEDGE* n = c->next();
            c->set_next(c->previous());
            c->set_previous(n);
            c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
        }
    }
    f->reverse_attrib();
}

void vacate(CELL3D* cell) {
    check_cell3d(cell);
    LUMP* lump = cell->lump();
    ATTRIB_CELL* a = find_cell_attrib(lump);
    if (!a) sys_error(kernel_err::BAD_TOPOLOGY, cell);
    std::vector<CFACE*> cfs;
    for (CSHELL* s = cell->cshell(); s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next()) cfs.push_back(cf);
    std::vector<FACE*> to_remove;
    for (CFACE* cf : cfs) {
        FACE* f = cf->face();
        ATTRIB_FACECFACE* fa = find_cface_attrib(f);
        CFACE* other = nullptr;
        if (fa) {
            if (fa->front_cface() == cf) {
                fa->set_front_cface(nullptr);
                other = fa->back_cface();
            } else if (fa->back_cface() == cf) {
                fa->set_back_cface(nullptr);
                other = fa->front_cface();
            }
        }
        ct_unlink_cface(cf);
        cf->lose();
        // The same face on both sides of this cell (a fin): both sides go.
        if (other && other->cshell() && other->cshell()->cell() == cell) other = nullptr;
        if (other && other->cshell()) {
            f->set_sides(SINGLE_SIDED);
            f->set_cont(BOTH_OUTSIDE);
            if (fa->front_cface() == other) reverse_face(f);   // the material now lies behind it
        } else if (!other) {
            if (std::find(to_remove.begin(), to_remove.end(), f) == to_remove.end()) to_remove.push_back(f);
        }
    }
    // Shells of the vacated cell go with it.
    for (CSHELL* s = cell->cshell(); s;) {
        CSHELL* n = s->next();
        s->lose();
        s = n;
    }
    cell->set_cshell(nullptr);
    a->remove_cell(cell);
    cell->lose();
    BODY* body = lump ? lump->body() : nullptr;
    for (FACE* f : to_remove) {
        if (!live(f)) continue;
        if (ATTRIB_FACECFACE* fa = find_cface_attrib(f)) {
            // A sheet face's 2-D cell face goes with the face.
            fa->lose();
        }
        topo_edit::remove_face(f);
    }
    if (!a->cell()) a->lose();
    if (body) topo_edit::drop_empty_containers(body);
}

void lose_cells(LUMP* lump) {
    for (FACE* f : faces_of_lump(lump))
        if (ATTRIB_FACECFACE* fa = find_cface_attrib(f)) {
            fa->set_front_cface(nullptr);
            fa->set_back_cface(nullptr);
            fa->lose();
        }
    while (ATTRIB_CELL* a = find_cell_attrib(lump)) a->lose();
}

std::vector<LUMP*> lumps_of(ENTITY* e) {
    std::vector<LUMP*> out;
    if (is_BODY(e)) {
        for (LUMP* l = static_cast<BODY*>(e)->lump(); l; l = l->next()) out.push_back(l);
    } else if (is_LUMP(e)) {
        out.push_back(static_cast<LUMP*>(e));
    } else {
        sys_error(kernel_err::WRONG_TYPE, e);
    }
    return out;
}

// --- the check --------------------------------------------------------------------------------
void fault(ENTITY* ent, ENTITY_LIST* bad, FILE* report, const char* text, int& n) {
    ++n;
    if (bad && ent) bad->add(ent);
    if (report) std::fprintf(report, "cellular topology: %s\n", text);
}

int check_lump(LUMP* lump, ENTITY_LIST* bad, FILE* report, bool skip_emptied) {
    int n = 0;
    ATTRIB_CELL* a = find_cell_attrib(lump);
    if (!a) return 0;
    ATTRIB* second = find_next_attrib(a, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE);
    if (second) fault(lump, bad, report, "lump with more than one cell attribute", n);
    std::set<const FACE*> lump_faces;
    for (FACE* f : faces_of_lump(lump)) lump_faces.insert(f);
    std::map<const FACE*, int> uses;
    int guard = 0;
    for (CELL* c = a->cell(); c; c = c->next()) {
        if (++guard > 1000000) {
            fault(lump, bad, report, "cell list does not end", n);
            break;
        }
        if (c->is_deleted()) {
            fault(lump, bad, report, "deleted cell in the list", n);
            continue;
        }
        if (c->lump() != lump) fault(c, bad, report, "cell of another lump", n);
        auto check_cface = [&](CFACE* cf, CELL* owner) {
            FACE* f = cf->face();
            if (!live(f) || !lump_faces.count(f)) {
                fault(owner, bad, report, "cell face without a face of the lump", n);
                return;
            }
            ++uses[f];
            ATTRIB_FACECFACE* fa = find_cface_attrib(f);
            const bool fwd = cf->sense() == FORWARD;
            if (!fa || (is_CELL3D(owner) && (fwd ? fa->back_cface() : fa->front_cface()) != cf) ||
                (is_CELL2D(owner) && fa->front_cface() != cf && fa->back_cface() != cf))
                fault(owner, bad, report, "face attribute does not name the cell face", n);
            if (is_CELL3D(owner)) {
                if (is_sheet(f)) fault(owner, bad, report, "sheet face bounding a 3-D cell", n);
                if (f->sides() == SINGLE_SIDED && !fwd) fault(owner, bad, report, "cell in front of a single-sided face", n);
            }
        };
        if (is_CELL3D(c)) {
            auto* c3 = static_cast<CELL3D*>(c);
            if (!c3->cshell()) {
                if (skip_emptied) continue;   // emptied by this attachment, for the caller to remove
                fault(c, bad, report, "3-D cell without a cell shell", n);
                continue;
            }
            for (CSHELL* s = c3->cshell(); s; s = s->next()) {
                if (s->cell() != c3) fault(c, bad, report, "cell shell of another cell", n);
                if (!s->cface()) fault(c, bad, report, "cell shell without a cell face", n);
                for (CFACE* cf = s->cface(); cf; cf = cf->next()) {
                    if (cf->cshell() != s) fault(c, bad, report, "cell face of another shell", n);
                    check_cface(cf, c);
                }
            }
            if (c->valid()) {
                const cell_props p = props_of(c3, 1e-4);
                if (!(p.volume > 0)) fault(c, bad, report, "3-D cell without a positive volume", n);
            }
        } else if (is_CELL2D(c)) {
            auto* c2 = static_cast<CELL2D*>(c);
            if (!c2->cface()) fault(c, bad, report, "2-D cell without a cell face", n);
            for (CFACE* cf = c2->cface(); cf; cf = cf->next()) check_cface(cf, c);
        } else {
            fault(c, bad, report, "cell of an unknown kind", n);
        }
    }
    for (FACE* f : faces_of_lump(lump)) {
        const int u = uses.count(f) ? uses[f] : 0;
        if (is_internal(f) && u == 1) fault(lump, bad, report, "internal face with a cell on one side only", n);
        if (f->sides() == SINGLE_SIDED && u > 1) fault(lump, bad, report, "single-sided face bounding two cells", n);
    }
    return n;
}

}  // namespace

// =============================================================================================
void ct_lump_cells(LUMP* lump, ENTITY_LIST& cells) {
    ATTRIB_CELL* a = find_cell_attrib(lump);
    for (CELL* c = a ? a->cell() : nullptr; c; c = c->next())
        if (is_CELL3D(c)) cells.add(c);
}

bool ct_body_has_cells(BODY* body) {
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next())
        if (ATTRIB_CELL* a = find_cell_attrib(l))
            if (a->cell()) return true;
    return false;
}

void ct_refresh_cells(BODY* body) {
    check_live(body);
    ct_register_restore_defs();
    refresh_cells(body);
}

void ct_move_cells(LUMP* from, LUMP* to) {
    ATTRIB_CELL* a = find_cell_attrib(from);
    if (!a || from == to) return;
    ATTRIB_CELL* b = find_cell_attrib(to);
    if (!b) b = new ATTRIB_CELL(to);
    if (!b->supercell()) b->set_supercell(new SUPERCELL());
    while (CELL* c = a->cell()) {
        a->remove_cell(c);
        b->add_cell(c);
        c->set_supercell(b->supercell());
    }
    a->lose();
}

void ct_cell_faces(CELL3D* cell, ENTITY_LIST& faces) {
    if (!cell) return;
    for (CSHELL* s = cell->cshell(); s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next())
            if (cf->face()) faces.add(cf->face());
}

outcome api_ct_attach_cells(LUMP* lump, ENTITY_LIST* new_cells, AcisOptions*) {
    ENTITY_LIST made;
    API_BEGIN
        ct_register_restore_defs();
        attach_cells(lump, &made);
    API_END
    if (result.ok() && new_cells) new_cells->add(made);
    return result;
}

outcome api_ct_attach(ENTITY_LIST& bodies, AcisOptions*) {
    API_BEGIN
        ct_register_restore_defs();
        for (ENTITY* e : bodies) {
            check_live(e);
            for (LUMP* l : lumps_of(e)) attach_cells(l, nullptr);
        }
    API_END
    return result;
}

outcome api_ct_attach(BODY* body, AcisOptions* ao) {
    ENTITY_LIST l;
    if (body) l.add(body);
    else return outcome(kernel_err::NULL_ENTITY);
    return api_ct_attach(l, ao);
}

outcome api_ct_get_all_cells(const ENTITY_LIST& ents, ENTITY_LIST& cells, AcisOptions*) {
    ENTITY_LIST found;
    API_NOP_BEGIN
        for (ENTITY* e : ents) {
            check_live(e);
            for (LUMP* l : lumps_of(e)) {
                ATTRIB_CELL* a = find_cell_attrib(l);
                for (CELL* c = a ? a->cell() : nullptr; c; c = c->next()) found.add(c);
            }
        }
    API_NOP_END
    if (result.ok()) cells.add(found);
    return result;
}

outcome api_ct_point_in_cell(const SPAposition& pos, CELL3D* cell, point_containment& cont, AcisOptions*) {
    point_containment answer = point_unknown;
    API_NOP_BEGIN
        check_cell3d(cell);
        occ_body_converter conv;
        TopoDS_Solid so = cell_solid(cell, conv);
        try {
            BRepClass3d_SolidClassifier cls(so, gp_Pnt(pos.x(), pos.y(), pos.z()), std::max(SPAresabs, 1e-7));
            switch (cls.State()) {
                case TopAbs_IN: answer = point_inside; break;
                case TopAbs_ON: answer = point_boundary; break;
                case TopAbs_OUT: answer = point_outside; break;
                default: answer = point_unknown; break;
            }
        } catch (const Standard_Failure&) {
            sys_error(kernel_err::API_FAILED, cell);
        }
    API_NOP_END
    if (result.ok()) cont = answer;
    return result;
}

outcome api_ct_cell_mass_pr(CELL3D* cell, const SPAposition& root, const SPAunit_vector& normal, int selector,
                            double req_rel_accy, double& volume, SPAposition& centroid, SPAmatrix& inertia,
                            double principal_moments[3], SPAunit_vector principal_axes[3], double& est_rel_accy,
                            AcisOptions*) {
    (void)normal;
    cell_props p;
    API_NOP_BEGIN
        check_cell3d(cell);
        if (selector < 0 || selector > 2) sys_error(kernel_err::BAD_ARGUMENT);
        p = props_of(cell, req_rel_accy);
    API_NOP_END
    if (!result.ok()) return result;
    volume = p.volume;
    est_rel_accy = p.accy;
    if (selector == 1) return result;
    centroid = p.centroid;
    if (selector == 2) return result;
    // Parallel axes: from the centroid to the root point.
    const double d[3] = {p.centroid.x() - root.x(), p.centroid.y() - root.y(), p.centroid.z() - root.z()};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            inertia.set_element(r, k, p.inertia_c.element(r, k) + p.volume * ((r == k ? dd : 0.0) - d[r] * d[k]));
    if (principal_moments)
        for (int i = 0; i < 3; ++i) principal_moments[i] = p.moments[i];
    if (principal_axes)
        for (int i = 0; i < 3; ++i) principal_axes[i] = p.axes[i];
    return result;
}

outcome api_ct_vacate_cell(CELL3D* cell, AcisOptions*) {
    API_BEGIN
        vacate(cell);
    API_END
    return result;
}

outcome api_ct_lose_cells(ENTITY* lump_or_body, AcisOptions*) {
    API_BEGIN
        check_live(lump_or_body);
        for (LUMP* l : lumps_of(lump_or_body)) lose_cells(l);
    API_END
    return result;
}

outcome api_ct_remove(ENTITY_LIST& ents, AcisOptions*) {
    API_BEGIN
        for (ENTITY* e : ents) {
            check_live(e);
            for (LUMP* l : lumps_of(e)) lose_cells(l);
        }
    API_END
    return result;
}

outcome api_ct_copy_cell(CELL3D* cell, BODY*& body, AcisOptions*) {
    BODY* made = nullptr;
    API_BEGIN
        check_cell3d(cell);
        occ_body_converter conv;
        TopoDS_Solid so = cell_solid(cell, conv);
        made = occ_body_from_shape(so);
        if (!made) sys_error(kernel_err::API_FAILED, cell);
    API_END
    if (result.ok()) body = made;
    return result;
}

outcome api_check_ct(ENTITY* ent, ENTITY_LIST* bad, FILE* report, AcisOptions*) {
    ENTITY_LIST found;
    API_NOP_BEGIN
        check_live(ent);
        if (is_CELL(ent)) {
            CELL* c = static_cast<CELL*>(ent);
            if (!c->lump()) sys_error(kernel_err::BAD_TOPOLOGY, ent);
            ENTITY_LIST all;
            check_lump(c->lump(), &all, report);
            if (all.contains(c)) found.add(c);
        } else {
            for (LUMP* l : lumps_of(ent)) check_lump(l, &found, report);
        }
    API_NOP_END
    if (result.ok() && bad) bad->add(found);
    return result;
}
