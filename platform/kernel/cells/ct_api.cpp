// The API of the cellular topology: attachment (regions built by Open CASCADE's volume maker),
// queries (classification and mass properties on a solid made of the cell's faces), vacating,
// removal, copies and the check.
#include "kernel/cells/ct_api.h"
#include "kernel/cells/ct_internal.h"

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
#include "kernel/geom/tolerances.h"

namespace ct_detail {

// --- vacating ---------------------------------------------------------------------------------
void vacate(CELL3D* cell) {
    // Works in two passes: the first takes the cell's faces off it one side at a time and settles
    // what each face becomes, the second removes the faces nothing else needs. For two boxes
    // sharing one internal face, vacating one box removes its five outer faces and leaves the
    // shared face as the sixth outer face of the other box.
    check_cell3d(cell);
    LUMP* lump = cell->lump();
    ATTRIB_CELL* a = find_cell_attrib(lump);
    if (!a) sys_error(kernel_err::BAD_TOPOLOGY, cell);
    std::vector<CFACE*> cfs;
    // The cell faces are gathered first because the loop below unlinks and loses them, which would
    // break a walk along next().
    for (CSHELL* s = cell->cshell(); s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next()) cfs.push_back(cf);
    std::vector<FACE*> to_remove;
    for (CFACE* cf : cfs) {
        FACE* f = cf->face();
        ATTRIB_FACECFACE* fa = find_cface_attrib(f);
        CFACE* other = nullptr;
        if (fa) {
            // Only the slot that names this cell face is cleared; whatever the opposite slot holds
            // decides the fate of the face.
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
            // Another cell still uses the face, so it stops being internal and becomes an ordinary
            // outer face of that cell.
            f->set_sides(SINGLE_SIDED);
            f->set_cont(BOTH_OUTSIDE);
            // The material now lies behind it.
            if (fa->front_cface() == other) topo_edit::reverse_face_entity(f, true);
        } else if (!other) {
            // A fin comes through this loop twice, once for each side, so the search keeps it from
            // being listed twice.
            if (std::find(to_remove.begin(), to_remove.end(), f) == to_remove.end()) to_remove.push_back(f);
        }
    }
    // Shells of the vacated cell go with it.
    for (CSHELL* s = cell->cshell(); s;) {
        // The next shell is read before this one is lost.
        CSHELL* n = s->next();
        s->lose();
        s = n;
    }
    cell->set_cshell(nullptr);
    a->remove_cell(cell);
    cell->lose();
    BODY* body = lump ? lump->body() : nullptr;
    // Faces are removed only now, when the cell, its shells and its cell faces are gone and no
    // longer refer to them.
    for (FACE* f : to_remove) {
        if (!is_live(f)) continue;
        if (ATTRIB_FACECFACE* fa = find_cface_attrib(f)) {
            // A sheet face's 2-D cell face goes with the face.
            fa->lose();
        }
        topo_edit::remove_face(f);
    }
    // The attribute stays as long as its list holds another cell, 2-D cells included.
    if (!a->cell()) a->lose();
    if (body) topo_edit::drop_empty_containers(body);
}

// The faces are stripped of their cell-face attributes first, then the lump of its cell attribute.
// The loop at the end also clears a lump that carries more than one cell attribute, a state
// check_lump reports as a fault.
void lose_cells(LUMP* lump) {
    for (FACE* f : topo_edit::lump_faces(lump))
        if (ATTRIB_FACECFACE* fa = find_cface_attrib(f)) {
            fa->set_front_cface(nullptr);
            fa->set_back_cface(nullptr);
            fa->lose();
        }
    while (ATTRIB_CELL* a = find_cell_attrib(lump)) a->lose();
}

// A body gives its lumps in list order and a lump gives itself, so the API functions accept either
// kind; anything else fails with WRONG_TYPE. A body without lumps gives an empty vector, and the
// callers' loops then do nothing.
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

}  // namespace ct_detail

using namespace ct_detail;

// =============================================================================================
void ct_lump_cells(LUMP* lump, ENTITY_LIST& cells) {
    // The attribute's list mixes 2-D and 3-D cells, hence the filter; a lump without the attribute
    // adds nothing.
    ATTRIB_CELL* a = find_cell_attrib(lump);
    for (CELL* c = a ? a->cell() : nullptr; c; c = c->next())
        if (is_CELL3D(c)) cells.add(c);
}

// An attribute with an empty cell list does not count, while a 2-D cell alone is enough. A null
// body gives false.
bool ct_body_has_cells(BODY* body) {
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next())
        if (ATTRIB_CELL* a = find_cell_attrib(l))
            if (a->cell()) return true;
    return false;
}

void ct_refresh_cells(BODY* body, const ct_noted_faces* before) {
    check_live(body);
    ct_register_restore_defs();
    refresh_cells(body, before);
}

void ct_move_cells(LUMP* from, LUMP* to) {
    ATTRIB_CELL* a = find_cell_attrib(from);
    // Moving a lump's cells onto itself must stop here: the loop below would take a cell off the
    // list and put it back without end.
    if (!a || from == to) return;
    ATTRIB_CELL* b = find_cell_attrib(to);
    if (!b) b = new ATTRIB_CELL(to);
    // The moved cells need a supercell of the target lump, so one is made before the first cell
    // arrives.
    if (!b->supercell()) b->set_supercell(new SUPERCELL());
    while (CELL* c = a->cell()) {
        // A cell is linked into one list through next(), so it leaves the old list before it joins
        // the new one.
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
    // New cells are collected locally and handed over only on success, so the caller's list never
    // receives cells of a failed attachment.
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
        // One bracket spans the whole list, so a failure on a later body also undoes the cells
        // attached to the earlier ones.
        for (ENTITY* e : bodies) {
            check_live(e);
            for (LUMP* l : lumps_of(e)) attach_cells(l, nullptr);
        }
    API_END
    return result;
}

outcome api_ct_attach(BODY* body, AcisOptions* ao) {
    ENTITY_LIST l;
    // A null body is turned away before any bracket is opened.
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
        // The position is passed on as it stands, with no transform, so the solid has to be in
        // world coordinates too.
        occ_body_converter conv;
        TopoDS_Solid so = cell_solid(cell, conv);
        try {
            // The larger of the two tolerances sets how near to a face a point still counts as on
            // the boundary.
            BRepClass3d_SolidClassifier cls(so, gp_Pnt(pos.x(), pos.y(), pos.z()), std::max(SPAresabs, kernel_tol::occ_confusion));
            switch (cls.State()) {
                case TopAbs_IN: answer = point_inside; break;
                case TopAbs_ON: answer = point_boundary; break;
                case TopAbs_OUT: answer = point_outside; break;
                default: answer = point_unknown; break;
            }
        } catch (const Standard_Failure&) {
            // Open CASCADE's exception is turned into a kernel error here, so callers see a failed
            // outcome and cont keeps its old value.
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
        // props_of computes the full set whatever the selector is; the selector only limits which
        // outputs are written. With 1 or 2 the remaining arguments keep the values the caller gave
        // them.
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
    // Each element gains volume * (dd on the diagonal - d[r] * d[k]). For a unit cube with a
    // corner at the root, d is (0.5, 0.5, 0.5) and dd is 0.75, so a diagonal element goes from 1/6
    // to 1/6 + 0.5 = 2/3 and an off-diagonal one from 0 to -0.25.
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            inertia.set_element(r, k, p.inertia_c.element(r, k) + p.volume * ((r == k ? dd : 0.0) - d[r] * d[k]));
    // Both arrays are optional; a null pointer skips that output.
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
        // The solid is built with every face turned outward from this cell, so a face shared with
        // a neighbour becomes a plain outer face of the copy.
        TopoDS_Solid so = cell_solid(cell, conv);
        made = occ_body_from_shape(so);
        if (!made) sys_error(kernel_err::API_FAILED, cell);
    API_END
    if (result.ok()) body = made;
    return result;
}

outcome api_check_ct_volumes(ENTITY* ent, ENTITY_LIST* bad, ENTITY_LIST* positive, FILE* report) {
    ENTITY_LIST found, measured;
    API_NOP_BEGIN
        check_live(ent);
        if (is_CELL(ent)) {
            CELL* c = static_cast<CELL*>(ent);
            if (!c->lump()) sys_error(kernel_err::BAD_TOPOLOGY, ent);
            ENTITY_LIST all, sound;
            // The whole lump is checked even for a single cell, because face uses are counted
            // across all its cells; only the entries for this cell are then kept. The report still
            // receives a line for every fault in the lump.
            check_lump(c->lump(), &all, report, false, &sound);
            if (all.contains(c)) found.add(c);
            if (sound.contains(c)) measured.add(c);
        } else {
            for (LUMP* l : lumps_of(ent)) check_lump(l, &found, report, false, &measured);
        }
    API_NOP_END
    if (result.ok() && bad) bad->add(found);
    if (result.ok() && positive) positive->add(measured);
    return result;
}

outcome api_check_ct(ENTITY* ent, ENTITY_LIST* bad, FILE* report, AcisOptions*) {
    return api_check_ct_volumes(ent, bad, nullptr, report);
}
