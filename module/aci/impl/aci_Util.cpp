/*
 * Wraps kernel calls on bodies and their parts in the bracket or call frame they need. The helpers
 * at the top climb one ownership step at a time, and the public functions build on them. Queries
 * answer through values, while changes to cells and bodies run in a modifying bracket without
 * update and report its outcome. The cell functions start from the cell attribute of a lump, which
 * may be absent.
 */
#include "aci/impl/aci_Util.h"

#include <cstdio>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "cax/impl/cax_Util.h"
#include "kernel/attrib.h"
#include "kernel/cells/ct_api.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// These helpers pass null on, so a break anywhere on the way up to the body ends as null and
// callers need no checks of their own.
BODY* BodyOfLump(const LUMP* lump) { return lump ? lump->body() : nullptr; }
BODY* BodyOfShell(const SHELL* shell) { return shell ? BodyOfLump(shell->lump()) : nullptr; }
// The shell of a face, also for a face held in a subshell.
SHELL* ShellOfFace(const FACE* face) {
    if (!face) return nullptr;
    if (face->shell()) return face->shell();
    // A face held in a subshell has no direct shell pointer, so the subshell is asked instead.
    return face->subshell() ? face->subshell()->shell() : nullptr;
}
BODY* BodyOfFace(const FACE* face) { return BodyOfShell(ShellOfFace(face)); }
BODY* BodyOfLoop(const LOOP* loop) { return loop ? BodyOfFace(loop->face()) : nullptr; }
BODY* BodyOfWire(const WIRE* wire) { return wire ? BodyOfShell(wire->shell()) : nullptr; }

BODY* BodyOfCoedge(const COEDGE* coedge) {
    // A coedge belongs either to a wire or to a loop. The type at identity level 1 picks the way
    // up, and another kind of owner gives null.
    const ENTITY* owner = coedge ? coedge->owner() : nullptr;
    if (!owner) return nullptr;
    if (owner->identity(1) == WIRE_TYPE) return BodyOfWire(static_cast<const WIRE*>(owner));
    if (owner->identity(1) == LOOP_TYPE) return BodyOfLoop(static_cast<const LOOP*>(owner));
    return nullptr;
}

const ATTRIB_CELL* CellAttrib(const LUMP* lump) {
    return static_cast<const ATTRIB_CELL*>(find_attrib(lump, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
BODY* aci_GetOwningBody(ENTITY* entity) {
    if (!entity) return nullptr;
    switch (entity->identity(1)) {
    case BODY_TYPE:
        return static_cast<BODY*>(entity);
    case VERTEX_TYPE: {
        const VERTEX* v = static_cast<const VERTEX*>(entity);
        const EDGE* e = v->edge(0);
        // The first link can be empty, so the second is tried. Just one edge is followed: if that
        // edge has no coedge, the answer is null.
        if (!e) e = v->edge(1);
        return BodyOfCoedge(e ? e->coedge() : nullptr);
    }
    case EDGE_TYPE:
        return BodyOfCoedge(static_cast<const EDGE*>(entity)->coedge());
    case COEDGE_TYPE:
        return BodyOfCoedge(static_cast<const COEDGE*>(entity));
    case LOOP_TYPE:
        return BodyOfLoop(static_cast<const LOOP*>(entity));
    case FACE_TYPE:
        return BodyOfFace(static_cast<const FACE*>(entity));
    case WIRE_TYPE:
        return BodyOfWire(static_cast<const WIRE*>(entity));
    default:
        // A 3-D cell is recognised by its own type test, not by the level 1 identity that the
        // switch uses.
        if (is_CELL3D(entity)) return BodyOfLump(static_cast<const CELL3D*>(entity)->lump());
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
int aci_PointInBody(ENTITY* entity, const SPAposition& position) {
    // Stands as the answer if the bracket ends before a relation is found.
    int answer = 1;
    aci_InQueryBracket([&](outcome&) {
        APOINT* point = nullptr;
        api_create_point(position, point);
        point_entity_rel rel = point_outside_entity;
        const outcome related = api_ptent_rel(point, entity, rel);
        // The temporary point goes before the outcome is looked at, so the early returns below
        // cannot leave it behind.
        api_del_entity(point);
        if (related.ok()) {
            if (rel == point_inside_entity) {
                answer = 0;
                return;
            }
            if (rel == point_boundary_entity) {
                answer = 2;
                return;
            }
        } else {
            aci_StoreErrorMessage("Error : failed to establish point in body relationship");
        }
        // Reached for an outside point and after a failed relation query; both get the vertex test
        // as a second chance.
        answer = 1;
        ENTITY_LIST vertices;
        api_get_vertices(entity, vertices);
        // With a linear tolerance of 1e-6 the limit is 2e-6: a position 1.5e-6 from a vertex gives
        // 0, and one 3e-6 from the nearest vertex leaves 1.
        const double limit = 2.0 * cax_Util_Get_LinTol();
        for (ENTITY* e : vertices)
            if ((static_cast<VERTEX*>(e)->position() - position).len() <= limit) {
                answer = 0;
                break;
            }
    });
    return answer;
}

bool aci_IsEdgeOnSurface(const EDGE* edge, const surface& surf) {
    if (!edge || !edge->geometry()) return false;
    const double tol = cax_Util_Get_LinTol();
    const double s = edge->start_param();
    const double e = edge->end_param();
    // For a range from 0 to 18 the step is 2 and the samples are 0, 2 and so on up to 16; 18
    // itself is not tested.
    const double h = (e - s) / 9.0;
    const curve& c = edge->geometry()->equation();
    for (int i = 0; i < 9; ++i) {
        const SPAposition p = c.eval_position(s + i * h);
        SPAposition foot;
        surf.point_perp(p, foot);
        // The distance is taken to the foot of the perpendicular on the surface, and one sample
        // beyond the tolerance settles the answer.
        if ((p - foot).len() > tol) return false;
    }
    return true;
}

void aci_GetEntityArea(ENTITY* entity, double* area, double accuracy) {
    aci_GetEntityArea(entity, area, accuracy, &api_ent_area);
}

namespace {

// Whether a first answer (failed, or with no estimate of its accuracy) is asked again at a
// tenth of the accuracy.
bool AskAgain(bool ok, double achieved, double accuracy) { return (!ok || achieved < 0.0) && accuracy > 1e-5; }

}  // namespace

void aci_GetEntityArea(ENTITY* entity, double* area, double accuracy, aci_EntityAreaFunc areaFunc) {
    double a = 0.0;
    double achieved = 0.0;
    aci_CallFrame frame;
    const outcome o = areaFunc(entity, accuracy, a, achieved, nullptr);
    // A request of 0.001 that comes back with achieved -1 is asked again at 0.0001, while a
    // request of 1e-5 is not repeated. The second call writes into the same variables and is not
    // followed by a third.
    if (AskAgain(o.ok(), achieved, accuracy)) areaFunc(entity, accuracy * 0.1, a, achieved, nullptr);
    if (area) *area = a;
}

std::vector<double> aci_GetEntityAreas(const std::vector<ENTITY*>& entities, double accuracy) {
    aci_CallFrame frame;
    std::vector<double> areas, achieved;
    std::vector<char> failed;
    api_ent_areas(entities, accuracy, api_facet_threads(), areas, achieved, failed);
    // The three result vectors run parallel to the entities, so index i ties an answer to its
    // entity. Retries run one after another and overwrite just their own entry.
    for (std::size_t i = 0; i < entities.size(); ++i)
        if (AskAgain(!failed[i], achieved[i], accuracy))
            api_ent_area(entities[i], accuracy * 0.1, areas[i], achieved[i], nullptr);
    return areas;
}

outcome aci_FaceFaceIntersect(FACE* a, FACE* b, BODY*& wireBody) {
    aci_CallFrame frame;
    return api_fafa_int(a, b, wireBody);
}

// ---------------------------------------------------------------------------------------------
void aci_InvalidateLumpCells(LUMP* lump) {
    const ATTRIB_CELL* a = lump ? CellAttrib(lump) : nullptr;
    if (!a) return;
    // The attribute holds the first cell of a chain linked by next().
    for (CELL* c = a->cell(); c; c = c->next()) c->invalidate();
}

outcome aci_InvalidateCells(BODY* body) {
    return aci_InModifyBracketNoUpdate([&](outcome& result) {
        if (!body) {
            // A null body is reported through the bracket's outcome, not by a raise.
            result = outcome(kernel_err::NULL_ENTITY);
            return;
        }
        for (LUMP* l = body->lump(); l; l = l->next()) aci_InvalidateLumpCells(l);
    });
}

bool aci_VacateCells(ENTITY_LIST& cells) {
    const outcome result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        for (ENTITY* e : cells) {
            r = is_CELL3D(e) ? api_ct_vacate_cell(static_cast<CELL3D*>(e)) : outcome(kernel_err::WRONG_TYPE);
            // Raising leaves the bracket at once, so later cells are not tried. An entity that is
            // not a 3-D cell counts as a failure too.
            if (!r.ok()) aci_RaiseApiError();
        }
    });
    return result.ok();
}

BODY* aci_VacateCellsOfBody(ENTITY_LIST& cells) {
    ENTITY* first = nullptr;
    // Takes the first entry and stops; for an empty list first stays null.
    for (ENTITY* e : cells) {
        first = e;
        break;
    }
    // Has to be read before the cells are vacated, since the path from cell to lump may not
    // survive that.
    BODY* body = is_CELL3D(first) ? BodyOfLump(static_cast<CELL3D*>(first)->lump()) : nullptr;
    return aci_VacateCells(cells) ? body : nullptr;
}

// ---------------------------------------------------------------------------------------------
void aci_PushFeatureId(ENTITY* entity, int id) {
    if (!entity) return;
    const int wpj = AttribWPJ::TypeNumber();
    const int feature = aci_Feature::TypeNumber();
    // Walks on from one feature attribute to the next, so an entity with three of them gets the id
    // three times, once in each.
    for (ATTRIB* a = find_attrib(entity, wpj, feature); a; a = find_next_attrib(a, wpj, feature))
        static_cast<aci_Feature*>(a)->AddFeatureId(id);
}

// ---------------------------------------------------------------------------------------------
bool aci_DeleteBody(ENTITY* entity) {
    if (!entity) return true;
    const outcome result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        aci_DebugSaveEntity("before_delete.sat", entity);
        // Cells are lost lump by lump before the body goes. The loop condition stops at the first
        // failure, and the deletion below is then skipped. An entity of another type goes straight
        // to deletion.
        if (entity->identity(1) == BODY_TYPE)
            for (LUMP* l = static_cast<BODY*>(entity)->lump(); l && r.ok(); l = l->next()) {
                const ATTRIB_CELL* a = CellAttrib(l);
                // A lump without cells is passed over, leaving the outcome as it was.
                if (a && a->cell()) r = api_ct_lose_cells(l);
            }
        if (r.ok()) r = api_del_entity(entity);
    });
    if (!result.ok()) {
        // The error is stored after the bracket has closed, from the outcome that the bracket
        // returned.
        aci_StoreAcisError(result.error_number());
        aci_DebugPrintAcisError(result.error_number());
        return false;
    }
    return true;
}

void aci_DeleteBodiesAndClearList(cax_ENTITY_LIST* bodies) {
    if (!bodies || bodies->count <= 0) return;
    // Each deletion has its own bracket, so a failure does not undo or stop the others. Null
    // entries count as deleted, and the list is cleared afterwards in either case.
    for (int i = 0; i < bodies->count; ++i) aci_DeleteBody(bodies->items[i]);
    cax_ClearEntityList(bodies);
}

// ---------------------------------------------------------------------------------------------
int aci_DebugDumpEntity(const ENTITY* entity) {
    // Mode "w" replaces the dump of an earlier call.
    std::FILE* file = std::fopen("debug_file", "w");
    if (!file) return EOF;
    debug_entity(entity, file);
    return std::fclose(file);
}

int aci_CountShellFaces(const FACE* face) {
    const SHELL* shell = ShellOfFace(face);
    int n = 0;
    // next_face() also steps into the faces of subshells, which a plain next() would not; without
    // a shell the count stays 0.
    for (FACE* f = shell ? shell->first_face() : nullptr; f; f = f->next_face()) ++n;
    return n;
}
