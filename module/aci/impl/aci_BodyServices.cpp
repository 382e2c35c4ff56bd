/*
 * Strips attributes and cells from a kernel body, copies it, checks it and merges its tagged seam
 * edges. The copy, cell and seam services work in a lambda handed to a modifying bracket, and that
 * bracket's outcome decides what they return. aci_CopyBody calls the removal services inside its
 * own bracket. aci_CheckBody gathers suspects from the kernel check and from aci_FindBadCells,
 * then marks the faces and coedges among them, so checking a body also changes its attributes.
 */
#include "aci/impl/aci_BodyServices.h"

#include <cstdio>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Cell.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SeamTag.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Types.h"
#include "kernel/box_cache.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_start.h"
#include "kernel/query/query_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace {

// These two errors end aci_CheckBody at once; after any other failure it goes on to check the body
// piece by piece.
bool TooBrokenToCheck(const outcome& r) {
    return r.error_number() == kernel_err::CHECK_INSANE || r.error_number() == kernel_err::NO_MEMORY;
}

}  // namespace

// --- attributes ---------------------------------------------------------------------------------

bool aci_DeleteWPJAttribs(ENTITY* entity, int subtype, bool subEntities) {
    if (!entity) return false;
    const bool removed = aci_DeleteAttribs(entity, AttribWPJ::TypeNumber(), subtype, subEntities);
    // The return value is fixed before this step, so it does not tell whether face-point names
    // were removed.
    if (subtype == -1 || subtype == aci_ValidMesh::TypeNumber()) aci_DeleteFacePointAttribs(entity);
    return removed;
}

void aci_DeleteMeshAttribs(ENTITY* body, bool facePoints) {
    if (!body) return;
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    aci_InModifyBracket([&](outcome&) {
        for (const ENTITY_LIST* list : {&faces, &coedges, &vertices})
            for (ENTITY* e : *list)
                if (e) aci_DeleteEntityAttribs(e, AttribWPJ::TypeNumber(), aci_ValidMesh::TypeNumber());
    });
    // Runs after the bracket has closed, and the bracket's outcome is not consulted first.
    if (facePoints) aci_DeleteFacePointAttribs(body);
}

bool aci_RemoveCells(BODY* body) {
    if (!body) return false;
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome& result) {
        ENTITY_LIST bodies, cells;
        bodies.add(body);
        api_ct_get_all_cells(bodies, cells);
        // The attributes have to go while the cells still exist, since api_ct_remove below takes
        // the cells away.
        for (ENTITY* c : cells)
            if (c) aci_DeleteEntityAttribs(c, AttribWPJ::TypeNumber(), -1);
        // Only this call sets the outcome, so the return value speaks for the kernel's removal and
        // not for the attribute clean-up before it.
        result = api_ct_remove(bodies);
    });
    return r.ok();
}

// --- copy ---------------------------------------------------------------------------------------

BODY* aci_CopyBody(BODY* body, bool copy, bool removeCells, bool removeBackPointers, bool removeMeshAttribs) {
    if (!body) return nullptr;
    BODY* target = body;
    const outcome r = aci_InModifyBracket([&](outcome& result) {
        if (copy) {
            BODY* made = nullptr;
            result = api_copy_body(body, made);
            if (!result.ok() || !made) {
                // Control must not pass this block with made null, because the lines below use it
                // untested.
                aci_StoreAcisError(result.error_number());
                aci_StoreErrorMessage("failed to copy solid ");
                aci_RaiseApiError();
            }
            if (const SPAbox* box = get_box_container(body).get_ver_box()) get_box_container(made).set_ver_box(*box);
            target = made;
        }
        if (removeBackPointers) aci_DeleteWPJAttribs(target, aci_BackPointer::TypeNumber(), true);
        if (removeCells) aci_RemoveCells(target);
        if (removeMeshAttribs) aci_DeleteMeshAttribs(target, false);
    });
    // On failure a caller who asked for a copy gets null, while one working in place gets the same
    // body back. With copy false, a non-null return therefore does not show that the clean-ups
    // succeeded.
    return r.ok() ? target : (copy ? nullptr : body);
}

// --- checks -------------------------------------------------------------------------------------

void aci_MarkValidMesh(const ENTITY_LIST& list, bool attempted) {
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : list) {
            if (!e || !(is_FACE(e) || e->identity(1) == COEDGE_TYPE)) continue;
            // An existing mark is reset in place, so that the entity does not collect a second
            // one.
            if (aci_ValidMesh* mark = aci_ValidMesh::Find(e)) mark->Set(nullptr, aci_ValidMesh::kFailed, attempted, true);
            else new aci_ValidMesh(e, nullptr, aci_ValidMesh::kFailed, attempted, true);
        }
    });
}

bool aci_FindBadCells(ENTITY* entity, ENTITY_LIST& faces) {
    faces.clear();
    if (!entity) return false;
    aci_CallFrame frame;
    ENTITY_LIST reported, positive;
    api_check_ct_volumes(entity, &reported, &positive);
    // With a single cell the function ends here and the list stays empty, whatever the volume
    // check reported.
    if (aci_GetNumberOfCells(entity) == 1) return false;
    ENTITY_LIST owners, cells;
    owners.add(entity);
    api_ct_get_all_cells(owners, cells);
    for (ENTITY* c : cells) {
        if (!c || !is_CELL3D(c)) continue;
        CELL3D* cell = static_cast<CELL3D*>(c);
        bool invalid = reported.contains(cell);
        // A cell the check measured positive (more finely than here) is not measured again.
        if (!invalid && !positive.contains(cell)) {
            // Starts at 0 so that a cell whose volume could not be measured counts as valid: 0.0 <
            // 0.0 is false, while a measured -2.5 makes the cell invalid.
            double volume = 0.0;
            aci_Cell::GetMassProp(cell, &volume, nullptr, nullptr, 0.001);   // volume written when measured
            invalid = volume < 0.0;
        }
        if (invalid) aci_CellFaceList(cell, faces);
    }
    return !faces.empty();
}

bool aci_CheckBody(ENTITY* entity, ENTITY_LIST& bad, bool toFile, int level, bool skipSoft) {
    if (!entity) return false;
    ENTITY* body = aci_GetOwningBody(entity);
    // An entity that belongs to no body is checked by itself.
    if (!body) body = entity;
    // Both options are named locals, so they live until the function returns and cover the
    // whole-body check and the piecewise one alike. Level 0 becomes 20; a level of 70 is passed on
    // as 70.
    aci_PushedOption checkLevel("check_level", level == 0 ? 20 : level);
    aci_PushedOption checkOutput("check_output", 0);
    FILE* file = toFile ? std::fopen("./acis_tmp.dbg", "w") : nullptr;
    // The kernel's debug file also serves when the report file could not be opened.
    FILE* report = file ? file : get_debug_file_ptr();
    // Closes the report file on every return path. It refers to file and not to report, so the
    // kernel's debug file is never closed here.
    struct CloseFile {
        FILE*& f;
        ~CloseFile() {
            if (f) std::fclose(f);
        }
    } closeFile{file};

    ENTITY_LIST found;
    const outcome whole = aci_InCallFrame([&] { return api_check_entity(body, &found, report); });
    if (!whole.ok()) {
        if (TooBrokenToCheck(whole)) {
            aci_StoreAcisError(whole.error_number());
            return false;
        }
        // Whatever the failed check had listed is dropped, and each face, coedge and vertex is
        // checked alone. The entity handed to the check is recorded, not the entities that its
        // check lists.
        found.clear();
        ENTITY_LIST faces, coedges, vertices;
        aci_TraverseBody(body, faces, coedges, vertices);
        for (const ENTITY_LIST* list : {&faces, &coedges, &vertices})
            for (ENTITY* e : *list) {
                ENTITY_LIST scratch;
                aci_InCallFrame([&] { return api_check_entity(e, &scratch, report); });
                if (!scratch.empty()) found.add(e);
            }
    }
    ENTITY_LIST cellFaces;
    aci_FindBadCells(body, cellFaces);
    for (ENTITY* f : cellFaces) found.add(f, false);

    for (ENTITY* e : found)
        if (e && !(skipSoft && aci_IsSoftVirtTopo(e))) aci_CollectCheckedEntity(e, bad);
    // The list is not cleared on entry, so faces and coedges the caller already had in it are
    // marked too, and any earlier entry makes the result false.
    aci_MarkValidMesh(bad, false);
    return bad.empty();
}

bool aci_IsBodyValid(ENTITY* entity, bool, int level) {
    ENTITY_LIST scratch;
    return aci_CheckBody(entity, scratch, false, level, false);
}

bool aci_IsBodyPlanar(BODY* body, double tolerance) {
    cax_Transform rotation;
    cax_Transform shift;
    // Identity gives both transforms defined values whatever the call writes. They and the flag
    // are outputs the call requires; the answer is its return value.
    cax_Transform_FillIdentity(&rotation);
    cax_Transform_FillIdentity(&shift);
    bool planar = false;
    return aci_GetPlanarPlacement(body, tolerance, &planar, &rotation, &shift);
}

// --- seams --------------------------------------------------------------------------------------

const outcome& aci_MergeSeamTaggedEdges(outcome& result, BODY* body, int id, bool removeTags) {
    result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        ENTITY_LIST faces, coedges, vertices, edges;
        aci_TraverseBody(body, faces, coedges, vertices);
        for (ENTITY* f : faces)
            for (LOOP* l = static_cast<FACE*>(f)->loop(); l; l = l->next()) {
                std::vector<COEDGE*> ring;
                l->coedges(ring);
                for (COEDGE* c : ring) {
                    EDGE* e = c->edge();
                    aci_SeamTag* tag = nullptr;
                    // Stops at the first seam tag that is not deleted; later tags on the edge are
                    // not looked at.
                    for (ATTRIB* a = e ? e->attrib() : nullptr; a && !tag; a = a->next())
                        if (aci_SeamTag::IsA(a) && !a->is_deleted()) tag = static_cast<aci_SeamTag*>(a);
                    // Only the first feature id counts: a tag with ids 7 and 3 matches id 7 but
                    // not id 3.
                    if (!tag || tag->GetFeatureIdCount() < 1 || tag->GetFeatureId(0) != id) continue;
                    // An edge shared by two faces is reached once through each coedge. After the
                    // removal the second visit no longer meets this tag, but the edge is already
                    // in the list.
                    if (removeTags) {
                        tag->unhook();
                        tag->lose();
                    }
                    edges.add(e);
                }
            }
        ENTITY_LIST merged;
        aci_Edge::MergeEdgeList(r, edges, merged, false);
        if (!r.ok() || removeTags) return;
        // The merge can delete edges it was given, so each is tested before it is marked.
        for (ENTITY* e : edges)
            if (e && !e->is_deleted()) new aci_BoolMark(e, 1, 0, 2);
        // Edges in both lists were marked by the loop above and are skipped here, which keeps them
        // from getting a second mark.
        for (ENTITY* e : merged)
            if (e && is_EDGE(e) && !e->is_deleted() && !edges.contains(e)) new aci_BoolMark(e, 1, 0, 2);
    });
    return result;
}
