/*
 * Swaps a set of faces for one new face as a single undoable change. Inputs are checked first;
 * then a rollback mark is set and one modify bracket parks the cell attributes, finds the boundary
 * loop, collects facet centroids, removes the faces, fits the new face and puts the cells back.
 * The centroids are the only trace of the old shape that reaches the fit, so they are collected
 * before the removal. After the bracket, the counts taken before it decide whether the change is
 * kept or rolled back.
 */
#include "aci/impl/aci_FaceReplace.h"

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_CellCleanup.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_FaceRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Repair.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace {

// Mark that follows the new face through its union into the part body (the union may replace it).
constexpr int kNewFaceMarkKind = 13;

// The face of the body carrying the new-face mark (the mark is lost); null when none does.
FACE* TakeMarkedFace(BODY* body) {
    // Every mark on every face is taken off, not just the first one found, so no mark is left to
    // mislead a later search. The inner search runs again after each lose(), as a face may carry
    // several marks.
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    FACE* found = nullptr;
    for (ENTITY* f : faces)
        while (aci_BoolMark* m = aci_FindBoolMark(f, kNewFaceMarkKind)) {
            if (!found) found = static_cast<FACE*>(f);
            m->lose();
        }
    return found;
}

// Compared before and after the replacement to tell whether the body has become more open.
int FreeCoedgeCount(BODY* body) {
    ENTITY_LIST free;
    aci_GetFreeEdgeList(body, free);
    return free.iteration_count();
}

// The array holds bare pointers and does not free them itself; clearing it afterwards leaves no
// dangling entries.
void FreePoints(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

}  // namespace

void aci_GatherFacetCentroids(const ENTITY_LIST& faces, aci_DynArray<void*>& points) {
    for (ENTITY* f : faces) {
        if (!f || !is_FACE(f)) continue;
        int state = 0;
        bool attempted = false;
        // Only a mesh reported with state 2 is used. Other faces add no points, so the list may
        // stay empty even when faces were given.
        const auto* mesh = static_cast<const cax_DisplayMesh*>(aci_Face::FacetingIsValid(f, &state, &attempted));
        if (!mesh || state != 2) continue;
        cax_PointArray centroids{0, nullptr};
        cax_DisplayMeshGetCentroidPoints(mesh, &centroids);
        // The count is in doubles, three to a point. With 7 values the loop runs for i = 0 and i =
        // 3 and leaves the odd last value unread.
        for (int i = 0; i + 2 < centroids.count; i += 3) {
            auto* p = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
            p[0] = centroids.values[i];
            p[1] = centroids.values[i + 1];
            p[2] = centroids.values[i + 2];
            points.Append(p);
        }
        if (centroids.values) cax_ClearPointArray(&centroids);
    }
}

bool aci_ReplaceFaces(ENTITY_LIST& faces, ENTITY_LIST& boundaryEdges, int fairIterations) {
    // All input is checked before the rollback mark is set, so these early returns leave nothing
    // to undo. The first face decides the body; an empty face list gives no body and ends in
    // false.
    ENTITY* firstFace = nullptr;
    for (ENTITY* f : faces) {
        if (!f || !is_FACE(f) || f->is_deleted()) return false;
        if (!firstFace) firstFace = f;
    }
    for (ENTITY* e : boundaryEdges)
        if (!e || !is_EDGE(e) || e->is_deleted()) return false;
    BODY* body = firstFace ? aci_GetOwningBody(firstFace) : nullptr;
    if (!body) return false;
    ENTITY_LIST candidates;
    for (ENTITY* e : boundaryEdges) candidates.add(e);
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);

    // From here on there must be no early return: each path has to reach the keep-or-roll-back
    // choice at the end, which closes the mark set here.
    aci_CleanDeltaState();
    aci_RollbackMarkStart();
    ENTITY_LIST old;
    for (ENTITY* f : faces) old.add(f);
    // Both counts must be taken now, while the old faces still exist, since they are the yardstick
    // for the result.
    const int invalidBefore = aci_CountInvalidEntities(old, false);
    const int freeBefore = FreeCoedgeCount(body);

    FACE* newFace = nullptr;
    // Declared outside the bracket so that the points can still be freed when a step inside it
    // fails.
    aci_DynArray<void*> interior;
    std::vector<aci_BoolMark*> holders;
    aci_EnableInterruptState();
    const outcome result = aci_InModifyBracket([&](outcome&) {
        int index = 0;
        // One index ties together a cell's face marks and its parked attributes. The faces that
        // bound the cells are about to change, and the attributes are later restored by way of
        // these numbers.
        for (ENTITY* e : cells) {
            CELL3D* cell = static_cast<CELL3D*>(e);
            aci_MarkCellFaces(cell, index);
            holders.push_back(aci_ParkWPJAttribs(cell, index));
            cell->invalidate();
            ++index;
        }
        bool singleSided = false;
        for (ENTITY* f : faces)
            if (static_cast<FACE*>(f)->sides() == SINGLE_SIDED) singleSided = true;

        // Edges bordering a hole: the new face is made over copies in a wire body of its own.
        BODY* wireBody = nullptr;
        // When the edges border a hole, the wire copies take the place of the body's own edges as
        // candidates, and the new face starts in a separate body that has to be united with the
        // part.
        if (aci_CountFreeCoedges(boundaryEdges) > 0) {
            candidates.clear();
            ENTITY_LIST edges;
            for (ENTITY* e : boundaryEdges) edges.add(e);
            if (!aci_Edge::MakeWireAndGetEdges(edges, wireBody, candidates, false) || !wireBody) aci_RaiseApiError();
        }
        const int candidateCount = candidates.iteration_count();
        if (candidateCount == 0) aci_RaiseApiError();
        ENTITY_LIST loop, around;
        for (ENTITY* f : faces) around.add(f);
        bool tolerant = false;
        // The loop must use up every candidate. If five edges are given and only four close a
        // loop, 4 != 5 and the replacement fails rather than ignoring the stray edge.
        if (!FindValidLoop(candidates, loop, around, tolerant) || loop.iteration_count() != candidateCount)
            aci_RaiseApiError();

        // Must come before the removal, because the display facets go with their faces.
        aci_GatherFacetCentroids(faces, interior);
        if (!aci_RemoveFaces(faces, false)) aci_RaiseApiError();
        bool approximate = false;
        if (!aci_AddFaceFromLoop(loop, interior, true, approximate, newFace, fairIterations) || !newFace)
            aci_RaiseApiError();
        api_simplify_entity(newFace);
        aci_PollInterrupt();

        if (wireBody) {
            BODY* faceBody = aci_GetOwningBody(newFace);
            // A face that was already made in the part body needs no union.
            if (faceBody != body) {
                new aci_BoolMark(newFace, 0, 0, kNewFaceMarkKind);
                aci_BodyWrapper tool(faceBody), blank(body);
                if (!aci_DoBoolean(&tool, &blank, 0, false, false, false)) aci_RaiseApiError();
                if (!api_clean_entity(body).ok()) aci_RaiseApiError();
                // The pointer from before the union may be stale, so the face is looked up again
                // by its mark.
                newFace = TakeMarkedFace(body);
                if (!newFace) aci_RaiseApiError();
            }
        }
        // This tests the cells listed before the removal, so a body that had cells gets them
        // attached again even though its faces have changed since.
        if (cells.iteration_count() > 0) {
            if (singleSided) newFace->set_sides(SINGLE_SIDED);
            if (!aci_AttachCells(body)) aci_RaiseApiError();
            aci_NumberCellsFromFaceMarks(body);
            if (!aci_RestoreAttribsAfterCellSplit(body, holders)) aci_RaiseApiError();
            for (aci_BoolMark* h : holders) h->lose();
            holders.clear();
        } else {
            aci_SetBodyAsShell(body);
        }
    });
    aci_DisableInterruptState();
    FreePoints(interior);

    // An interrupt counts as a failure even when the bracket itself succeeded.
    bool kept = result.ok() && !aci_GetInterruptedState() && newFace && !newFace->is_deleted();
    if (kept) {
        ENTITY_LIST made;
        made.add(newFace);
        // The new face need not be flawless, only no worse: if the old faces had 2 invalid
        // entities, a new face with 2 passes and one with 3 is rolled back.
        kept = aci_CountInvalidEntities(made, false) <= invalidBefore;
        // A new face that did not join the body across the loop leaves the body more open than
        // before: that is no replacement.
        kept = kept && FreeCoedgeCount(body) <= freeBefore;
    }
    if (kept)
        aci_CleanDeltaState();
    else
        aci_RollbackToMarkStart();
    return kept;
}
