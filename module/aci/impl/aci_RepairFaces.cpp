// Faces made over loops of free edges: the surface of the hole a loop leaves, the covering of a
// circuit or of the edges' wire, and the faces joined to the part body.
#include "aci/impl/aci_Repair.h"

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_MbaSurface.h"
#include "aci/impl/aci_RepairInternal.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_EdgeProjection.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

using namespace aci_repair;

// --- faces from edge loops ----------------------------------------------------------------------

namespace {

// The edges a new face is made over: the given ones, or with project their projections onto the
// surface (approximate) or onto their best-fit plane (approximate when a point moved beyond the
// linear tolerance; beyond 10 times the fitting tolerance the projection fails). Inside a bracket.
void ProjectForFace(const ENTITY_LIST& edges, const surface* surf, bool& approximate, bool project,
                    ENTITY_LIST& out) {
    // Without projection out holds the caller's own edges, not copies. That is why the callers
    // delete the circuit's edges only when project is set.
    if (!project) {
        for (ENTITY* e : edges)
            if (e) out.add(e);
        return;
    }
    bool ok = false;
    if (surf) {
        ok = aci_ProjectEdgesOnSurface(edges, *surf, out);
        // Set whatever the distance moved, since this projection reports none.
        approximate = true;
    } else {
        const double fit = cax_Util_Get_FitTol();
        double achieved = 0.0;
        // The call is given a wide 1000 times the fitting tolerance, and the distance really
        // reached is judged below. With a fitting tolerance of 0.001, an achieved 0.02 exceeds 10
        // * 0.001 = 0.01 and fails.
        ok = aci_ProjectEdgesToBestFitPlane(edges, 1000.0 * fit, out, &achieved);
        // The flag is raised here but never lowered, so a true set earlier by the caller, for
        // instance for a fitted surface, survives.
        if (achieved > cax_Util_Get_LinTol()) approximate = true;
        if (achieved > 10.0 * fit) ok = false;
    }
    if (!ok) aci_FailStep("Could not project edges onto face");
}

// Entries taken out of a list can leave null slots, so the first slot is not relied on. An empty
// list gives null.
ENTITY* FirstLive(const ENTITY_LIST& list) {
    for (ENTITY* e : list)
        if (e) return e;
    return nullptr;
}

// The first face of the body that carries the new-face mark; every such mark is lost.
FACE* TakeMarkedFace(BODY* body) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    FACE* found = nullptr;
    // Goes on after the first hit so that marks on further faces are lost too; otherwise the next
    // new face joined to this body could be mistaken for an older one.
    for (ENTITY* f : faces) {
        if (!f) continue;
        for (aci_BoolMark* m = aci_BoolMark::First(f); m;) {
            // Read before lose(), which takes the mark out of the chain.
            aci_BoolMark* next = aci_BoolMark::Next(m);
            if (m->GetValue(2) == kNewFaceMarkKind) {
                if (!found) found = static_cast<FACE*>(f);
                m->lose();
            }
            m = next;
        }
    }
    return found;
}

// The first face of the body's first shell, or null.
FACE* FirstShellFace(BODY* body) {
    // A missing body, lump or shell yields null instead of being followed.
    LUMP* lump = body ? body->lump() : nullptr;
    SHELL* shell = lump ? lump->shell() : nullptr;
    return shell ? shell->face() : nullptr;
}

// Tolerance fixing when approximate, the face body made two-dimensional, its first face.
FACE* FinishFaceBody(BODY* faceBody, bool approximate) {
    // The last step of both face makers. It raises on failure, so it has to be called inside their
    // bracket.
    if (!faceBody) aci_RaiseApiError();
    if (approximate) aci_FixEdgeAndVertexTolerances(faceBody);
    if (!api_body_to_2d(faceBody).ok()) aci_RaiseApiError();
    aci_DebugSaveEntity("trimmed_face_body.sat", faceBody);
    // Read after the tolerance fixing and the conversion, so the face returned is the one in the
    // finished body.
    FACE* face = FirstShellFace(faceBody);
    if (!face) aci_RaiseApiError();
    return face;
}

}  // namespace

// Tries the loop of each edge in turn as the hole. The query bracket changes nothing in the model;
// the result is carried out in accepted.
bool aci_FindHoleSurface(const ENTITY_LIST& loopEdges, surface*& surf) {
    surf = nullptr;
    const SURFACE* accepted = nullptr;
    aci_InQueryBracket([&](outcome&) {
        for (int k = 0; k < loopEdges.count(); ++k) {
            const EDGE* e = static_cast<const EDGE*>(loopEdges[k]);
            // One edge that is no edge, has no coedge or already has a partner ends the search,
            // with accepted still null and the result false.
            if (!is_EDGE(e) || !e->coedge() || e->coedge()->partner()) return;
        }
        for (int k = 0; k < loopEdges.count(); ++k) {
            COEDGE* c = static_cast<EDGE*>(loopEdges[k])->coedge();
            LOOP* loop = c->loop();
            if (!loop || !loop->face() || !loop->face()->geometry()) continue;
            // Starts as true, so a loop counts as a hole only when the kernel says outright that
            // it is not external. A failed query skips the candidate.
            logical external = TRUE;
            if (!api_loop_external(loop, external).ok() || external) continue;
            const SURFACE* candidate = loop->face()->geometry();
            bool all = true;
            for (int m = 0; m < loopEdges.count() && all; ++m) {
                if (m == k) continue;
                const EDGE* other = static_cast<const EDGE*>(loopEdges[m]);
                // Edges in the candidate's own loop bound the face already and need no geometric
                // test. Edges from other loops must lie on its surface.
                if (other->coedge()->partner()) all = false;
                else if (other->coedge()->loop() != loop && !aci_IsEdgeOnSurface(other, candidate->equation()))
                    all = false;
            }
            if (all) accepted = candidate;
        }
    });
    if (!accepted) return false;
    // The caller owns the copy and must delete it. For a plane the result is true with surf null,
    // so aci_AddFaceFromLoop does not go on to fit a surface.
    if (!is_PLANE(accepted)) surf = accepted->equation().make_copy();
    return true;
}

bool aci_MakeFaceFromCircuit(const ENTITY_LIST& edges, const surface* surf, bool& approximate, bool project,
                             FACE*& newFace) {
    newFace = nullptr;
    FACE* made = nullptr;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST circuit;
        ProjectForFace(edges, surf, approximate, project, circuit);
        // The kernel takes an array of circuits; here it holds the single one.
        ENTITY_LIST* circuits[1] = {&circuit};
        ENTITY_LIST faces;
        if (!api_cover_circuits(1, circuits, surf, faces).ok() || faces.count() == 0) aci_RaiseApiError();
        // The face covers copies: the projected edges are ours to delete.
        if (project)
            for (ENTITY* e : circuit)
                if (e) api_del_entity(e);
        BODY* faceBody = aci_GetOwningBody(faces.first());
        if (!faceBody) aci_RaiseApiError();
        aci_DebugSaveEntity("add_face_circuit.sat", faceBody);
        made = FinishFaceBody(faceBody, approximate);
    });
    // The face is handed out only after the bracket ended well, so the caller does not get a
    // pointer to a face that was rolled back.
    if (!r.ok()) return false;
    newFace = made;
    return true;
}

bool aci_MakeFaceFromEdges(BODY* partBody, const ENTITY_LIST& edges, const surface* surf, bool& approximate,
                           bool useWire, bool project, FACE*& newFace) {
    newFace = nullptr;
    FACE* made = nullptr;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST circuit;
        ProjectForFace(edges, surf, approximate, project, circuit);
        // An empty list stops here, since the wire path reads the owner of the first edge.
        if (circuit.empty()) aci_RaiseApiError();
        BODY* faceBody = nullptr;
        if (useWire) {
            faceBody = aci_GetOwningBody(circuit.first());
            // Only unprojected edges in a body other than the part's are covered in place.
            // Otherwise a wire is built, so that the covering does not work on the part body
            // itself.
            if (!faceBody || faceBody == partBody || project) {
                BODY* wireBody = nullptr;
                if (!aci_Edge::MakeWire(circuit, wireBody, true, true) || !wireBody)
                    aci_FailStep("Cannot create valid wire loop to make face");
                faceBody = wireBody;
            }
            ENTITY_LIST wires;
            api_get_wires(faceBody, wires);
            FACE* covered = nullptr;
            // The first wire of the body is the one covered, so the edges should form a single
            // wire.
            if (wires.empty() || !api_cover_wire(static_cast<WIRE*>(wires.first()), surf, covered).ok() || !covered)
                aci_RaiseApiError();
            ENTITY_LIST check;
            check.add(covered);
            if (aci_CountInvalidEntities(check, false) > 0) aci_RaiseApiError();
        } else {
            ENTITY_LIST* circuits[1] = {&circuit};
            ENTITY_LIST faces;
            if (!api_cover_circuits(1, circuits, surf, faces).ok() || faces.empty()) aci_RaiseApiError();
            // The face covers copies: the projected edges are ours to delete.
            if (project)
                for (ENTITY* e : circuit)
                    if (e) api_del_entity(e);
            FACE* covered = static_cast<FACE*>(faces.first());
            faceBody = aci_GetOwningBody(covered);
            aci_DebugSaveEntity("add_face_circuit.sat", partBody);
            // A face made inside the part body moves out into a body of its own.
            if (faceBody == partBody && !api_unhook_face(covered, faceBody).ok()) aci_RaiseApiError();
        }
        made = FinishFaceBody(faceBody, approximate);
    });
    if (!r.ok()) return false;
    newFace = made;
    return true;
}

// Carries one loop through from surface to joined face. The surface decides how the face is
// covered, and approx, gathered on the way, decides how it is joined.
bool aci_AddFaceFromLoop(const ENTITY_LIST& loopEdges, aci_DynArray<void*>& interiorPoints, bool mba,
                         bool& approximate, FACE*& newFace, int fairIterations) {
    newFace = nullptr;
    if (loopEdges.empty()) {
        aci_StoreErrorMessage("Cannot find a closed loop");
        return false;
    }
    // The part body is read from the first live edge. The new face is later joined to it and
    // searched for in it.
    BODY* partBody = aci_GetOwningBody(FirstLive(loopEdges));
    surface* surf = nullptr;
    // Kept apart from the caller's flag, which is written only on success.
    bool approx = false;
    FACE* made = nullptr;
    BODY* wireBody = nullptr;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        if (!aci_FindHoleSurface(loopEdges, surf) && mba) {
            aci_DebugPrint("Attempting to create MBA face");
            // The fit gets the kernel's resolution and can write back another value. A change
            // means the surface does not meet the loop exactly, so the face is treated as
            // approximate.
            double tolerance = SPAresabs;
            aci_CreateMbaSurface(loopEdges, interiorPoints, surf, tolerance, fairIterations);
            if (tolerance != SPAresabs) approx = true;
        }
        // Only the list is copied: its entries are still the loop's own edges. wireEdges receives
        // the edges of the wire built from them.
        ENTITY_LIST copies, wireEdges;
        for (ENTITY* e : loopEdges)
            if (e) copies.add(e);
        const bool wireBuilt = aci_Edge::MakeWireAndGetEdges(copies, wireBody, wireEdges, true);
        const bool anyWireEdge = aci_CountWireCoedges(loopEdges) > 0;

        // With a wire the covering works on the wire's edges and leaves the part's alone.
        // Otherwise the loop's own edges are used, through a wire when some of them belong to one.
        bool ok = wireBuilt ? aci_MakeFaceFromCircuit(wireEdges, surf, approx, false, made)
                            : aci_MakeFaceFromEdges(partBody, loopEdges, surf, approx, anyWireEdge, false, made);
        if ((!ok && wireBuilt) || (!wireBuilt && anyWireEdge)) {
            // Second attempt on the edges projected first; without a wire there is nothing to
            // project and the first attempt's message stays.
            ok = !wireEdges.empty() && aci_MakeFaceFromCircuit(wireEdges, surf, approx, true, made);
        }
        if (!ok || !made) aci_RaiseApiError();
        aci_PostStage(kStageStitchNewFace);
        // The join reports just success or failure, so the mark is what leads to the face in the
        // part body afterwards. It must be set before the join.
        new aci_BoolMark(made, 0, 0, kNewFaceMarkKind);
        // approx chooses the join: an exact face takes the Boolean, while an approximate one asks
        // for the tolerant stitch, which aci_StitchNewFace uses when its own conditions hold.
        if (!aci_StitchNewFace(partBody, loopEdges, made, approx)) aci_RaiseApiError();
        made = TakeMarkedFace(partBody);
        if (!made) aci_RaiseApiError();
        // The wire served as a template for the covering. It is deleted unless the face ended up
        // in that very body.
        if (wireBody && wireBody != aci_GetOwningBody(made)) api_del_entity(wireBody);
    });
    // Reached on failure too, because the bracket returns an outcome instead of letting the error
    // through. Deleting null is harmless when no surface was made.
    delete surf;
    aci_PostStage(kStageEnd);
    if (!r.ok()) return false;
    newFace = made;
    approximate = approx;
    return true;
}

bool aci_AddFaces(ENTITY_LIST& freeEdges, ENTITY_LIST& newFaces, bool mba, bool& approximate, int fairIterations) {
    approximate = false;
    if (freeEdges.empty() || !aci_GetOwningBody(freeEdges.first())) {
        aci_StoreErrorMessage("Cannot find a closed loop");
        return false;
    }
    // Read before the loop below starts to empty the list.
    BODY* partBody = aci_GetOwningBody(freeEdges.first());
    aci_UnitOfChange unit;
    aci_EnableInterruptState();
    int before = 0, after = 0;
    bool anyApproximate = false;
    ENTITY_LIST made;
    outcome r = aci_InModifyBracket([&](outcome&) {
        aci_RemoveCells(partBody);
        ENTITY_LIST check;
        for (ENTITY* e : freeEdges)
            if (e) aci_GetAdjacentEntities(e, check);
        // The count is taken over the neighbourhood of the free edges before a face is made, so
        // faults that were already there are not blamed on the new faces.
        before = aci_CountInvalidEntities(check, false);
        ENTITY_LIST noFaces;
        while (!freeEdges.empty()) {
            ENTITY_LIST loop;
            bool tolerant = false;
            if (!FindValidLoop(freeEdges, loop, noFaces, tolerant)) aci_FailStep("Cannot find a closed loop");
            // Left empty, so a fitted surface follows the loop's edges alone.
            aci_DynArray<void*> interior;
            FACE* face = nullptr;
            bool approx = false;
            // This bracket is nested in the one here. Raising again makes one failed loop fail the
            // whole operation, including the faces already joined.
            if (!aci_AddFaceFromLoop(loop, interior, mba, approx, face, fairIterations)) aci_RaiseApiError();
            anyApproximate = anyApproximate || approx;
            made.add(face);
            // The new faces join the check list, so an invalid one raises the second count.
            check.add(face);
            // This shortens the list and so ends the while loop. It is the caller's own list: the
            // rollback restores the model, but edges removed here stay removed.
            for (ENTITY* e : loop) freeEdges.remove(e);
            aci_PollInterrupt();
        }
        after = aci_CountInvalidEntities(check, false);
        // Equal counts pass. With 2 invalid entities before, 2 afterwards are accepted and 3 fail.
        if (after > before) aci_RaiseApiError();
        if (!api_body_to_2d(partBody).ok()) aci_RaiseApiError();
    });
    aci_DisableInterruptState();
    // An interrupt that came without an error is turned into one, so the test below undoes the
    // change. An error already there is kept.
    if (aci_GetInterruptedState() && r.ok()) r = outcome(spabase_errorbase_errmod.message_code(12));
    if (!r.ok() || after > before) {
        unit.Undo();
        return false;
    }
    unit.Keep();
    // The caller's list and flag are filled after Keep, so a failure leaves newFaces as it was and
    // approximate false.
    for (ENTITY* f : made)
        if (f) newFaces.add(f);
    approximate = anyApproximate;
    return true;
}
