/*
 * Tests whether a body's cells, persistent ids and marks are consistent, filters what the kernel
 * check finds, and gives entities their ids. aci_CheckBodyIntegrity runs the smaller tests one
 * after another and stops at the first that fails; cax_Modeling_Integrity wraps it for callers
 * that hold a cax_BODY. aci_CollectCheckedEntity relies on the attachment vertex test to drop
 * findings. aci_AssignPersId draws serials from global counters, one for each supported kind of
 * entity, and the uniqueness test compares the resulting ids.
 */
#include "aci/impl/aci_BodyValidity.h"

#include <cstdlib>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Cell.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_Util.h"
#include "app/aio/aio_Streams.h"
#include "cax/impl/cax_BBox.h"
#include "cax/impl/cax_PersId.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_start.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

bool IsAttachmentMarked(const ENTITY* e) {
    return aci_BoolMark::HasValue0(e, aci_BoolMark::kAttachmentPt) ||
           aci_BoolMark::HasValue0(e, aci_BoolMark::kAttachmentLine);
}

// Compares each id with those after it, so 4 entities need up to 6 comparisons. The back-pointer
// test advances with the outer loop, and an equal pair found early ends the scan before later
// entities are tested for one.
bool UniquePersIds(ENTITY_LIST& list, bool needBackPointers) {
    const int n = list.iteration_count();
    for (int i = 0; i < n; ++i) {
        if (needBackPointers && !aci_BackPointer::Find(list[i])) return false;
        const aci_PersAttrib* a = aci_PersAttrib::Find(list[i]);
        if (!a) continue;
        for (int j = i + 1; j < n; ++j)
            if (const aci_PersAttrib* b = aci_PersAttrib::Find(list[j]))
                if (cax_IsEqualPersId(a->GetPersId(), b->GetPersId())) return false;
    }
    return true;
}

// Spans the box from two opposite corners: p = (1, 2, 3) with d = 0.5 gives (0.5, 1.5, 2.5) to
// (1.5, 2.5, 3.5), so each side is 2d long.
cax_BBox Cube(const SPAposition& p, double d) {
    cax_BBox box;
    cax_BBox_Init(&box);
    cax_BBox_Add(&box, cax_Point{p.x() - d, p.y() - d, p.z() - d});
    cax_BBox_Add(&box, cax_Point{p.x() + d, p.y() + d, p.z() + d});
    return box;
}

}  // namespace

// A null body, a lump without a cell attribute and a 3-D cell without shells all pass, since there
// is nothing in them to contradict the rule.
bool aci_CheckCellStructure(BODY* body) {
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next()) {
        const ATTRIB_CELL* ac = find_cell_attrib(l);
        if (!ac) continue;
        for (CELL* c = ac->cell(); c; c = c->next()) {
            if (is_CELL3D(c)) {
                for (CSHELL* s = static_cast<CELL3D*>(c)->cshell(); s; s = s->next())
                    if (!s->cface()) return false;
            } else if (is_CELL2D(c)) {
                if (!static_cast<CELL2D*>(c)->cface()) return false;
            } else {
                return false;
            }
        }
    }
    return true;
}

// Faces without a cell-face attribute pass. The entries are cast without a type test, so the list
// must hold nothing but faces.
bool aci_CheckFaceCellFaces(ENTITY_LIST& faces) {
    for (int i = 0; i < faces.iteration_count(); ++i) {
        const FACE* f = static_cast<const FACE*>(faces[i]);
        const ATTRIB_FACECFACE* a = find_cface_attrib(f);
        if (a && !a->back_cface() && !aci_Face::IsShell(f)) return false;
    }
    return true;
}

bool aci_HasUniquePersIds(ENTITY_LIST& list) { return UniquePersIds(list, false); }

bool aci_HasBackPointersAndUniquePersIds(ENTITY_LIST& list) { return UniquePersIds(list, true); }

bool aci_AnyBoolMarked(ENTITY_LIST& list) {
    for (int i = 0; i < list.iteration_count(); ++i)
        if (aci_BoolMark::First(list[i])) return true;
    return false;
}

bool aci_CheckBodyIntegrity(ENTITY* entity, bool strict) {
    if (!entity || entity->identity(1) != BODY_TYPE) return false;
    // True here means that nothing was tested, not that the body was found sound.
    if (cax_GetDebugFlag() != 2) return true;
    BODY* body = static_cast<BODY*>(entity);
    aci_InModifyBracketNoUpdate([&](outcome&) { (void)get_body_box(body); });
    if (!aci_CheckCellStructure(body)) return false;
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    if (!aci_CheckFaceCellFaces(faces)) return false;
    // Only the presence of the variable counts; its value is not read, so setting it to 0 turns
    // the test on as well.
    if (std::getenv("WPJ_PERSID_INTEGRITY") &&
        !(aci_HasUniquePersIds(faces) && aci_HasUniquePersIds(coedges) && aci_HasUniquePersIds(vertices)))
        return false;
    if (!strict) return true;
    // Strict mode tests the ids for uniqueness again, whether or not the environment variable is
    // set.
    if (!aci_HasBackPointersAndUniquePersIds(faces) || !aci_HasBackPointersAndUniquePersIds(coedges) ||
        !aci_HasBackPointersAndUniquePersIds(vertices))
        return false;
    if (aci_AnyBoolMarked(faces) || aci_AnyBoolMarked(coedges) || aci_AnyBoolMarked(vertices)) return false;
    // The traversal yields no edges, so they are reached through their coedges; a coedge without
    // an edge is skipped.
    ENTITY_LIST edges;
    for (int i = 0; i < coedges.iteration_count(); ++i)
        if (EDGE* e = static_cast<COEDGE*>(coedges[i])->edge()) edges.add(e);
    return !aci_AnyBoolMarked(edges);
}

void aci_CollectIfInvalid(ENTITY* entity, ENTITY_LIST& list) {
    aci_CallFrame frame;
    ENTITY_LIST problems;
    // The outcome of the check is not read; the problem list alone decides.
    api_check_entity(entity, &problems, get_debug_file_ptr());
    if (problems.iteration_count() > 0) list.add(entity);
}

bool aci_IsNearAttachmentVertex(ENTITY* entity, double d) {
    if (!entity || entity->identity(1) != VERTEX_TYPE) return false;
    // The vertex's own mark settles the answer before any body is looked up, so d plays no part in
    // this case.
    if (IsAttachmentMarked(entity)) return true;
    BODY* body = aci_GetOwningBody(entity);
    if (!body) return false;
    ENTITY_LIST wires;
    api_get_entities(body, wires, topo_filter::WIRE);
    if (wires.iteration_count() == 0) return false;
    const VERTEX* v = static_cast<const VERTEX*>(entity);
    if (!v->geometry()) return false;
    // Two cubes of half-width d overlap when the vertices are at most 2d apart on every axis; this
    // is a test per axis, not of the straight-line distance.
    const cax_BBox mine = Cube(v->geometry()->coords(), d);
    for (int i = 0; i < wires.iteration_count(); ++i) {
        ENTITY_LIST vertices;
        api_get_entities(wires[i], vertices, topo_filter::VERTEX);
        for (int k = 0; k < vertices.iteration_count(); ++k) {
            const VERTEX* w = static_cast<const VERTEX*>(vertices[k]);
            if (!IsAttachmentMarked(w) || !w->geometry()) continue;
            const cax_BBox other = Cube(w->geometry()->coords(), d);
            cax_BBox both = mine;
            cax_BBox_AddBBox(&both, other);
            // The cubes overlap when, on every axis, their extents together reach at least as
            // far as the box holding both.
            const double len1[3] = {mine.maxX - mine.minX, mine.maxY - mine.minY, mine.maxZ - mine.minZ};
            const double len2[3] = {other.maxX - other.minX, other.maxY - other.minY, other.maxZ - other.minZ};
            const double sum[3] = {both.maxX - both.minX, both.maxY - both.minY, both.maxZ - both.minZ};
            bool overlap = true;
            for (int axis = 0; axis < 3; ++axis) {
                aio_cout << "len1 " << len1[axis] << "\n" << std::flush;
                aio_cout << "len2 " << len2[axis] << "\n" << std::flush;
                aio_cout << "sumlen " << sum[axis] << "\n" << std::flush;
                // With d = 0.001 the two lengths add up to 0.004. Vertices 0.0015 apart on this
                // axis give a joint extent of 0.0035 and overlap here; 0.003 apart gives 0.005 and
                // separates the cubes. Equality counts as overlap, and one separating axis is
                // enough to rule the pair out.
                if (len1[axis] + len2[axis] < sum[axis]) {
                    overlap = false;
                    break;
                }
            }
            if (overlap) {
                aio_cout << "skipped" << "\n" << std::flush;
                return true;
            }
        }
    }
    return false;
}

void aci_CollectCheckedEntity(ENTITY* entity, ENTITY_LIST& list) {
    // The test returns false for anything but a vertex, so only vertices can be dropped here.
    if (!entity || aci_IsNearAttachmentVertex(entity, 0.001)) return;
    switch (entity->identity(1)) {
        case COEDGE_TYPE:
        case FACE_TYPE:
        case VERTEX_TYPE:
        case CELL_TYPE: list.add(entity); break;
        case EDGE_TYPE:
            // The one coedge that the edge points to stands for it; an edge without a coedge is
            // dropped, as is a loop without a face below.
            if (COEDGE* c = static_cast<EDGE*>(entity)->coedge()) list.add(c);
            break;
        case LOOP_TYPE:
            if (FACE* f = static_cast<LOOP*>(entity)->face()) list.add(f);
            break;
        default: break;
    }
}

bool aci_FaceCheckHasStatus3(FACE* face) {
    bool found = false;
    aci_InQueryBracket([&](outcome& r) {
        // The check hands over a list that is deleted here, so the status has to be read first. If
        // no list comes back the pointer stays null and the answer is false.
        check_status_list* list = nullptr;
        r = api_check_face(face, list);
        found = list && list->contains(check_self_intersects);
        delete list;
    });
    return found;
}

// Changes the cells as it goes: when a later cell fails, the marks already taken from earlier ones
// stay lost.
bool aci_CheckCellsAfterSplit(ENTITY_LIST& cells) {
    for (int i = 0; i < cells.iteration_count(); ++i) {
        ENTITY* c = cells[i];
        if (aci_BoolMark* mark = aci_BoolMark::First(c)) {
            mark->lose();
            continue;
        }
        if (!c || !is_CELL3D(c) || !static_cast<CELL3D*>(c)->valid()) return false;
        // Starts negative so that a cell whose volume could not be measured fails, the opposite of
        // aci_FindBadCells, which starts at 0.
        double volume = -1.0;
        aci_Cell::GetMassProp(static_cast<CELL3D*>(c), &volume, nullptr, nullptr, 0.001);
        if (volume < 0.0) return false;
    }
    return true;
}

void aci_AssignPersId(ENTITY* entity, bool renew) {
    if (!entity) return;
    int* faces = nullptr;
    int* coedges = nullptr;
    int* vertices = nullptr;
    int* cells = nullptr;
    // The counters come back as pointers, so the increment below moves the global count itself.
    // The first two outputs are not wanted.
    aci_ModOp::GetGlobalCounters(nullptr, nullptr, &faces, &coedges, &vertices, &cells);
    const int featureWord = aci_ModOp::CurrentValue();
    aci_ModOp* mark = aci_ModOp::Find(entity);
    // Renewal ends here and never touches the persistent id.
    if (renew) {
        // An entity without a mark gets one with the current feature word.
        if (mark) aci_ModOp::Update(mark);
        else new aci_ModOp(entity, featureWord);
        return;
    }
    if (!mark) new aci_ModOp(entity, featureWord);
    aci_PersAttrib* pers = aci_PersAttrib::Find(entity);
    // An id whose first part is 0 counts as not yet assigned and is replaced below.
    if (pers && pers->GetPersId().first != 0) return;
    int* counter = nullptr;
    switch (entity->identity(1)) {
        case FACE_TYPE: counter = faces; break;
        case COEDGE_TYPE: counter = coedges; break;
        case VERTEX_TYPE: counter = vertices; break;
        default:
            if (is_CELL3D(entity)) counter = cells;
            break;
    }
    int serial = 0;
    // The entity takes the old count: a counter at 41 gives serial 41 and is left at 42. An entity
    // of a kind without a counter gets serial 0, and no counter moves.
    if (counter) serial = (*counter)++;
    // An existing attribute is updated in place, so the entity keeps a single one; a new one is
    // created with the same serial and feature word in both pairs.
    if (pers) aci_PersAttrib::SetPersIds(pers, serial, featureWord, false);
    else aci_PersAttrib::Create(entity, serial, featureWord, serial, featureWord);
}

int cax_Modeling_Integrity(cax_BODY* body, int full, int* ok) {
    aci_CallFrame frame;
    // A null body reaches the test as a null entity and so gives 0 in ok. The returned status
    // stays 0 even when the test fails, so callers have to read ok.
    const bool sound = aci_CheckBodyIntegrity(body ? Acis(body) : nullptr, full != 0);
    if (ok) *ok = sound ? 1 : 0;
    return 0;
}
