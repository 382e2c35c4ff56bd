/*
 * Picks the small faces out of a list and tries up to three ways of removing each one, from
 * collapsing it to cutting it out and stitching the gap. Every face is worked on after a rollback
 * mark of its own, so a failed attempt, a result that is too loose or an interrupt undoes that
 * face alone. Kept removals clear the attributes around them and feed the largest tolerance
 * reported. Sliver removal is the same run on a picked face.
 */
#include "aci/impl/aci_SmallFaces.h"

#include <algorithm>

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyAttribs.h"
#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_GeometryCleanup.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_OlderForms.h"
#include "aci/impl/aci_Repair.h"
#include "aci/impl/aci_RepairOld.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace {

constexpr int kStageSmallFace = 14;

bool IsLiveFace(const ENTITY* e) { return e && !e->is_deleted() && is_FACE(e); }

int EdgeCount(ENTITY* e) {
    ENTITY_LIST edges;
    api_get_edges(e, edges);
    return edges.iteration_count();
}

int FreeCoedgeCount(BODY* body) {
    ENTITY_LIST free;
    aci_GetFreeEdgeList(body, free);
    return free.iteration_count();
}

bool HasShortEdge(FACE* face, double limit) {
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    for (ENTITY* e : edges)
        if (e && aci_IsShortEdge(static_cast<const EDGE*>(e), limit)) return true;
    return false;
}

// The area is compared with the tolerance as it stands (a length), as the system always did.
bool IsSmallFace(ENTITY* e, double tolerance) {
    if (!IsLiveFace(e)) return false;
    double area = 0.0;
    aci_GetEntityArea(e, &area, 0.01);
    return area <= tolerance || HasShortEdge(static_cast<FACE*>(e), tolerance);
}

// Dead faces are gathered first and removed in a second loop, so the list is not changed while it
// is being walked.
void LiveFacesOnly(ENTITY_LIST& faces) {
    ENTITY_LIST dead;
    for (ENTITY* f : faces)
        if (f && f->is_deleted()) dead.add(f);
    for (ENTITY* f : dead) faces.remove(f);
}

// One attempt in a bracket of its own; false when the collapse failed or the bracket did.
template <class Collapse>
bool Attempt(Collapse collapse) {
    // Set inside the bracket and combined with its outcome, because a collapse that reports
    // success still counts as failed when the bracket ends in an error.
    bool done = false;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        done = collapse();
        aci_PollInterrupt();
    });
    return done && r.ok();
}

}  // namespace

bool aci_RemoveFaceAndStitch(BODY* body, FACE* face, ENTITY_LIST& faceEdges, double stitchTolerance) {
    const int freeBefore = FreeCoedgeCount(body);
    bool stitched = false;
    aci_InModifyBracket([&](outcome&) {
        api_remove_face(face);
        // Counted after the face is gone and before the stitch: joining two gap edges into one
        // lowers the count, so an unchanged count means that nothing was closed.
        const int edgesBefore = EdgeCount(body);
        ENTITY_LIST edges;
        // Taking the face out can delete some of its edges; only the survivors go to the stitch.
        for (ENTITY* e : faceEdges)
            if (e && !e->is_deleted()) edges.add(e);
        edge_tolstitch_options options;
        aci_SetTolerantStitchSettings(options, true);
        options.set_max_stitch_tol(stitchTolerance);
        ENTITY_LIST outputBodies, newBodies;
        const outcome r = api_stitch(edges, outputBodies, newBodies, &options);
        stitched = r.ok() && EdgeCount(body) < edgesBefore && outputBodies.iteration_count() <= 1 &&
                   newBodies.iteration_count() == 0;
        aci_PollInterrupt();
    });
    return stitched && FreeCoedgeCount(body) <= freeBefore;
}

void aci_ForgetFaceNeighbourhood(ENTITY_LIST& faces) {
    ENTITY_LIST sub;
    aci_GetFaceSubEntities(faces, sub);
    aci_DeleteWPJAttribsOfList(sub, aci_BackPointer::TypeNumber(), false);
    aci_DeleteWPJAttribsOfList(sub, aci_ValidMesh::TypeNumber(), false);
}

bool aci_RemoveSmallFaces(ENTITY_LIST& faces, int& remaining, double& largest) {
    remaining = 0;
    largest = 0.0;
    if (faces.iteration_count() == 0) return false;
    if (aci_TakesOlderForm(aci_VersionedOperation::RemoveSmallFaces))
        return aci_RemoveSmallFacesOld(faces, remaining, largest);

    aci_EnableInterruptState();
    bool result = false;
    // The first face stands for all of them, which is why the list must come from one body.
    BODY* body = aci_GetOwningBody(faces[0]);
    // With a maximum tolerance of 0.01, faces are small up to 0.02, and the check after removal
    // allows neighbours up to half of that, 0.01 again.
    const double tolerance = 2.0 * cax_Util_Get_MaxTol();
    const int n = faces.iteration_count();
    ENTITY_LIST small;
    for (ENTITY* f : faces)
        if (IsSmallFace(f, tolerance)) small.add(f);
    remaining = n - small.iteration_count();
    // With 10 faces of which 3 are small, progress starts at 7 and the stages read 8, 9 and 10 of
    // 10. A face already deleted is skipped without advancing it.
    int progress = remaining;

    for (ENTITY* e : small) {
        FACE* face = static_cast<FACE*>(e);
        if (face->is_deleted()) {   // went with an earlier removal
            continue;
        }
        // Collected before any attempt, since the adjacency can't be asked for once the face is
        // gone.
        ENTITY_LIST neighbours;
        aci_GetAdjacentEntities(face, neighbours);
        if (aci_GetInterruptedState()) {
            result = false;
            break;
        }
        ENTITY_LIST faceEdges;
        api_get_edges(face, faceEdges);
        // Earlier changes are closed off before the mark is set, so the rollbacks below reach back
        // to this face only.
        aci_CleanDeltaState();
        aci_RollbackMarkStart();
        int data[2] = {++progress, n};
        aci_PostStage(kStageSmallFace, data);

        bool done = false;
        // The narrow collapse is tried only on faces with at most four edges; larger ones start
        // with the general collapse.
        if (faceEdges.iteration_count() <= 4) done = Attempt([&] { return aci_CollapseNarrowFace(face); });
        if (!done && !aci_GetInterruptedState()) {
            // A failed attempt may leave the model half changed, so the next one starts again from
            // the mark.
            aci_RollbackToMarkStart();
            done = Attempt([&] { return aci_CollapseSmallFace(face); });
        }
        if (!done && !aci_GetInterruptedState()) {
            aci_RollbackToMarkStart();
            done = body && aci_RemoveFaceAndStitch(body, face, faceEdges, tolerance);
        }
        if (aci_GetInterruptedState()) {
            aci_RollbackToMarkStart();
            result = false;
            break;
        }
        // Neighbours may have vanished with the removal and must not reach the tolerance check or
        // the attribute cleanup.
        LiveFacesOnly(neighbours);
        double found = 0.0;
        // A removal that worked is still undone when it left a neighbour too loose; the face then
        // counts as remaining.
        if (!done || aci_HasToleranceAbove(neighbours, 0.5 * tolerance, found, false)) {
            aci_RollbackToMarkStart();
            ++remaining;
            continue;
        }
        aci_ForgetFaceNeighbourhood(neighbours);
        result = true;
        largest = std::max(largest, found);
        aci_CleanDeltaState();
    }
    aci_DisableInterruptState();
    return result;
}

bool aci_RemoveSlivers(const ENTITY_LIST& faces, double& largest) {
    ENTITY_LIST picked;
    aci_Face::PickSliver(faces, picked);
    int remaining = 0;
    return aci_RemoveSmallFaces(picked, remaining, largest);
}
