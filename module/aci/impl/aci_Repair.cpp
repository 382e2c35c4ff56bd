// Stitching and healing of kernel bodies and the fixing of edge and vertex tolerances; the faces
// made over loops of free edges are in aci_RepairFaces.cpp.
#include "aci/impl/aci_Repair.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_OlderForms.h"
#include "aci/impl/aci_RepairInternal.h"
#include "aci/impl/aci_RepairOld.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_WireSheets.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/heal_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

using namespace aci_repair;

namespace {

// The kind sits in value 2, the last number given to the constructor in aci_TolerantStitchFace.
// Marks of another kind on the same edge therefore do not match, and a null mark gives false.
bool IsStitchMark(const aci_BoolMark* m) { return m && m->GetValue(2) == kStitchMarkKind; }

// A failed step of healing: the success flag goes down and the bracket is abandoned.
[[noreturn]] void FailHealing(bool& success) {
    // The flag is a local of aci_HealBody held by reference, so it has to go down before the
    // raise, which does not come back here.
    success = false;
    aci_RaiseApiError();
}

}  // namespace

// --- stitching ------------------------------------------------------------------------------

void aci_SetTolerantStitchSettings(edge_tolstitch_options& options, bool newFace) {
    // Both aci_StitchEdgesTolerant and the stitch step of aci_HealBody take their options from
    // here, so a changed value reaches both.
    options.set_max_stitch_tol(1.0);
    options.set_scan_pre_existing_attribs(1);
    options.set_stch_coincident_face_handling_mode(2);
    if (newFace) options.set_fix_body_orientation(0);
}

bool aci_StitchEdgesTolerant(const ENTITY_LIST& edges, bool newFace) {
    edge_tolstitch_options options;
    aci_SetTolerantStitchSettings(options, newFace);
    ENTITY_LIST outputBodies, newBodies;
    const outcome r = api_stitch(edges, outputBodies, newBodies, &options);
    // An ok outcome is not enough: 0 or 1 output bodies pass, 2 fail. The caller gets one bool and
    // cannot tell a kernel error from a surplus body.
    return r.ok() && outputBodies.count() <= 1 && newBodies.count() == 0;
}

// Works in three steps: the edges are freed from wires, the kind of join is chosen from what is
// left, and the join is run. A failed join raises inside the bracket, which turns into false at
// the end.
bool aci_StitchNewFace(BODY* partBody, const ENTITY_LIST& edges, FACE* newFace, bool tolerant) {
    const outcome r = aci_InModifyBracket([&](outcome& result) {
        // The wire removal below is handed this copy, so the caller's list keeps its entries.
        ENTITY_LIST copy;
        for (ENTITY* e : edges)
            if (e) copy.add(e);
        BODY* faceBody = aci_GetOwningBody(newFace);
        if (!partBody || !faceBody) aci_RaiseApiError();
        if (!copy.empty()) {
            // The owner is read from the first edge alone, so the edges are expected to share one
            // body.
            BODY* owner = aci_GetOwningBody(copy.first());
            if (owner) aci_RemoveWireEdges(owner, copy);
        }
        // Collected after the removal above, so the wire edges just deleted no longer count. A
        // wire elsewhere in the part body still rules out the tolerant stitch.
        ENTITY_LIST wireCoedges;
        aci_GetWireCoedges(partBody, wireCoedges);
        // The live entries are counted, not the slots. With 4 live edges of which 3 are free the
        // counts differ and the Boolean is taken. An empty list gives 0 == 0 and so does not stand
        // in the way of the tolerant stitch.
        const bool useTolerant = tolerant && wireCoedges.empty() &&
                                 aci_CountFreeCoedges(copy) == copy.iteration_count();
        for (ENTITY* e : copy)
            if (e && is_EDGE(e) && static_cast<EDGE*>(e)->coedge())
                aci_DeleteWPJAttribs(static_cast<EDGE*>(e)->coedge(), aci_ValidMesh::TypeNumber(), false);
        bool joined = false;
        if (useTolerant) {
            aci_DebugPrint("using tolerant stitch");
            // aci_TolerantStitchFace walks its list by index and adds each entry without a null
            // test, so the gaps left by removed edges must be closed first.
            ENTITY_LIST compact;
            for (ENTITY* e : copy)
                if (e) compact.add(e);
            joined = aci_TolerantStitchFace(partBody, compact, newFace);
        } else {
            // The part body goes in as the blank and the face body as the tool.
            // aci_AddFaceFromLoop looks for the new face in the part body afterwards, so the two
            // must not be swapped.
            aci_BodyWrapper blank(partBody);
            aci_BodyWrapper tool(faceBody);
            aci_DebugPrint("using precise Boolean-Stitch");
            // Non-regularised union with the result cleaned, no preparation marks. It runs with
            // the kernel's merge off, as the interface start leaves it: merging would join the
            // new face with a neighbour on the same surface (the cover of a hole in a cylinder
            // with the cylinder's face), and the caller is handed the new face.
            option_header* merge = find_option("merge");
            const int mergeBefore = merge ? merge->count() : 0;
            if (merge) merge->set(0);
            joined = aci_DoBoolean(&tool, &blank, 0, false, true, false);
            // Put back before the check of joined, since the raise there would skip it and leave
            // the kernel's merge off for later operations.
            if (merge) merge->set(mergeBefore);
        }
        if (!joined) {
            aci_StoreAcisError(result.error_number());
            aci_DebugPrintAcisError(result.error_number());
            aci_RaiseApiError();
        }
    });
    return r.ok();
}

// Once the bodies are combined, the face's edges lie among those of the part. They are therefore
// marked beforehand, picked out by the mark afterwards, and stitched together with the given
// edges.
bool aci_TolerantStitchFace(BODY* partBody, const ENTITY_LIST& edges, FACE* newFace) {
    const outcome r = aci_InModifyBracket([&](outcome& result) {
        BODY* faceBody = aci_GetOwningBody(newFace);
        if (!partBody || !faceBody) aci_RaiseApiError();
        ENTITY_LIST faceEdges;
        api_get_edges(faceBody, faceEdges);
        for (ENTITY* e = faceEdges.first(); e; e = faceEdges.next()) new aci_BoolMark(e, 0, 0, kStitchMarkKind);
        // A face that already lies in the part body needs no combining. After the combine faceBody
        // must not be used again, since the kernel merges its contents into partBody.
        if (faceBody != partBody) {
            result = api_combine_body(faceBody, partBody);
            // The error stays in result, so the bracket ends with it and the function returns
            // false.
            if (!result.ok()) return;
        }
        ENTITY_LIST all, toStitch;
        api_get_edges(partBody, all);
        for (ENTITY* e = all.first(); e; e = all.next()) {
            bool marked = false;
            for (aci_BoolMark* m = aci_BoolMark::First(e); m;) {
                // Fetched before lose(), which takes the mark off the edge and with it the way to
                // the next one.
                aci_BoolMark* next = aci_BoolMark::Next(m);
                if (IsStitchMark(m)) {
                    // The marks are temporary and go before the stitch, so a later call does not
                    // pick up edges of an earlier face.
                    m->lose();
                    marked = true;
                }
                m = next;
            }
            if (marked) toStitch.add(e);
        }
        // The list keeps one entry per entity, so an edge that was both marked and given is
        // stitched once. A new face with 4 edges and 4 other gap edges gives 8 entries.
        for (int k = 0; k < edges.count(); ++k) toStitch.add(edges[k]);
        if (!aci_StitchEdgesTolerant(toStitch, true)) aci_RaiseApiError();
    });
    return r.ok();
}

bool aci_InvalidateFaceMeshes(const ENTITY_LIST& faces) {
    aci_InModifyBracket([&](outcome&) {
        for (int k = 0; k < faces.count(); ++k) {
            if (!is_FACE(faces[k])) continue;
            FACE* face = static_cast<FACE*>(faces[k]);
            aci_Face::InvalidateMesh(face);
            // Walks the coedges of each loop until the ring closes. An open loop ends at a null
            // next, and a loop without a coedge is left at once.
            for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
                COEDGE* first = loop->start();
                COEDGE* c = first;
                do {
                    if (!c) break;
                    COEDGE* partner = c->partner();
                    // A free edge has no partner, and a partner without a loop or face has no mesh
                    // to invalidate.
                    if (partner && partner->loop() && partner->loop()->face())
                        aci_Face::InvalidateMesh(partner->loop()->face());
                    c = c->next();
                } while (c && c != first);
            }
        }
    });
    return true;
}

bool aci_RemoveAndStitchFaces(const ENTITY_LIST& faces, bool& flag, bool keep) {
    if (aci_TakesOlderForm(aci_VersionedOperation::RemoveAndStitchFaces))
        return RemoveAndStitchFacesFromBody(faces, flag, keep);
    aci_DebugPrint("Using new code");
    aci_UnitOfChange unit;
    aci_EnableInterruptState();
    const outcome r = aci_InModifyBracket([&](outcome&) {
        // Has to come before the removal: the neighbours are reached through the partners of the
        // faces' coedges, which are gone once the faces are.
        aci_InvalidateFaceMeshes(faces);
        std::vector<FACE*> array;
        for (int k = 0; k < faces.count(); ++k)
            if (is_FACE(faces[k])) array.push_back(static_cast<FACE*>(faces[k]));
        aci_DebugPrint("Forcing bounding box computation");
        const SPAposition origin(0, 0, 0);
        // A list without a single face never reaches the kernel. It becomes a bad-argument outcome
        // and takes the same failure path as a refused removal.
        const outcome removed =
            array.empty() ? outcome(kernel_err::BAD_ARGUMENT)
                          : api_remove_faces(static_cast<int>(array.size()), array.data(), origin, origin);
        if (!removed.ok()) {
            aci_StoreAcisError(removed.error_number());
            aci_DebugPrintAcisError(removed.error_number());
            aci_RaiseApiError();
        }
    });
    aci_DisableInterruptState();
    // An interrupt counts even when the removal itself went through, so the change is undone in
    // that case too.
    if (aci_GetInterruptedState() || !r.ok()) {
        unit.Undo();
        return false;
    }
    unit.Keep();
    return true;
}

// --- healing --------------------------------------------------------------------------------

bool aci_HealBody(BODY* body, int flags, int logFlag, double gapTolerance) {
    if (!body) return false;
    if (aci_TakesOlderForm(aci_VersionedOperation::Heal)) {
        aci_BodyWrapper holder(body);
        return HealBody(&holder, flags, logFlag != 0);
    }
    // A wire body has no faces to heal and counts as healed, with nothing changed and no stage
    // posted.
    if (aci_IsWireBody(body)) return true;

    aci_UnitOfChange unit;
    // Read together with the bracket's outcome at the end; the change is kept when both are good.
    bool success = true;
    aci_EnableInterruptState();
    outcome result = aci_InModifyBracket([&](outcome& res) {
        // Stitch free edges.
        ENTITY_LIST outputBodies, newBodies;
        // Starts as a success, so the check below passes when stitching was not asked for or found
        // no free edge.
        outcome stitched(0);
        if (flags & aci_kHealStitch) {
            ENTITY_LIST coedges, edges;
            api_get_coedges(body, coedges);
            for (ENTITY* e = coedges.first(); e; e = coedges.next()) {
                COEDGE* c = static_cast<COEDGE*>(e);
                // No partner but a loop means the open border of a face. Coedges of wires have no
                // loop and are left out.
                if (!c->partner() && c->loop()) edges.add(c->edge());
            }
            if (edges.count() > 0) {
                edge_tolstitch_options options;
                aci_SetTolerantStitchSettings(options, false);
                aci_PostStage(kStageStitch);
                stitched = api_stitch(edges, outputBodies, newBodies, &options);
            }
        }
        aci_PollInterrupt();
        if (!stitched.ok() || outputBodies.count() > 1 || newBodies.count() > 0) FailHealing(success);

        if (flags & aci_kHealSimplify) {
            aci_PostStage(kStageSimplify);
            res = api_simplify_entity(body);
        }
        aci_PollInterrupt();
        // When simplifying was not asked for, res is unchanged and this check lets the sequence go
        // on.
        if (!res.ok()) FailHealing(success);

        // A gap tolerance below the linear tolerance skips the step without an error; an equal one
        // runs it.
        if ((flags & aci_kHealTightenGaps) && cax_Util_Get_LinTol() <= gapTolerance) {
            aci_PostStage(kStageTightenGaps);
            res = api_tighten_gaps(body, gapTolerance);
        }
        aci_PollInterrupt();
        if (!res.ok()) FailHealing(success);

        // The kernel's healing steps must run in this order, from init to end. Each one starts
        // only after the one before it succeeded.
        if (flags & aci_kHealHusk) {
            aci_PostStage(kStagePreprocess);
            res = api_hh_init_body_for_healing(body);
            if (res.ok()) res = api_hh_preprocess(body);
            if (!res.ok()) FailHealing(success);

            aci_PostStage(kStageGeomBuild);
            bool build = true;
            aci_EnterQueryBracket();
            res = api_hh_geombuild_analyze(body);
            if (res.ok()) {
                ATTRIB_HH_AGGR_GEOMBUILD* aggr = find_aggr_geombuild(body);
                // Without the aggregate attribute, or when it advises against it, the geometry
                // building is left out. Postprocess and end still run, to close what init opened.
                if (!aggr || !aggr->do_geombuild()) build = false;
            }
            // Left before the result is tested, so a failed analysis does not raise with the query
            // bracket still open.
            aci_LeaveQueryBracket();
            if (!res.ok()) FailHealing(success);
            aci_PollInterrupt();
            if (build) {
                // The variable's presence counts, not its value. The pushed option lives in this
                // block, so it covers the geometry building but not the postprocess.
                std::optional<aci_PushedOption> skipSolver;
                if (std::getenv("WPJ_REPAIR_SKIP_GEN_SPLINE_SOLVER")) skipSolver.emplace("hh_skip_gen_spline_solver", 1);
                res = api_hh_geombuild_auto(body);
            }
            aci_PollInterrupt();
            if (res.ok()) res = api_hh_postprocess(body);
            aci_PollInterrupt();
            if (res.ok()) res = api_hh_end_body_for_healing(body);
            success = res.ok();
            if (!res.ok()) return;   // the bracket ends with that error
        }

        // Merging comes last, on the healed faces. Flags of 0x1000010, for example, run the stitch
        // (0x10) and this step (0x1000000) and nothing between.
        if ((flags & aci_kHealMergeFaces) && res.ok()) {
            res = api_merge_faces(body);
            if (!res.ok()) FailHealing(success);
        }
    });
    aci_DisableInterruptState();
    // Tested first, so an interrupt outranks a sequence that completed: its result is replaced and
    // the model undone.
    if (aci_GetInterruptedState()) {
        result = outcome(spabase_errorbase_errmod.message_code(12));
        unit.Undo();
    } else if (success && result.ok()) {
        unit.Keep();
    } else {
        success = false;
        unit.Undo();
    }
    aci_PostStage(kStageEnd);
    return result.ok() && success;
}

bool aci_Fix3DBody(aci_BodyWrapper* holder, int flags, int cellMode, int logFlag, double gapTolerance) {
    if (!holder || !holder->body) {
        aci_StoreErrorMessage("No body to repair");
        return false;
    }
    BODY* body = holder->body;
    if (aci_HasInternalFace(body)) {
        aci_PostStage(kStageInternalPartitions);
        return false;
    }
    return aci_InCallFrame([&] {
        // Read before the removal, after which the number would no longer tell.
        const bool hadCells = aci_GetNumberOfCells(body) > 0;
        if (hadCells) aci_RemoveCells(body);
        const bool healed = aci_HealBody(body, flags, logFlag, gapTolerance);
        // Stays true on the shell path, so there the return value depends on the healing alone.
        bool cells = true;
        if (hadCells || cellMode == 1) {
            cells = aci_AttachCells(body);
        } else {
            aci_SetBodyAsShell(body);
        }
        // Without a recheck the holder's own value is written back unchanged.
        bool validity = holder->valid;
        if (healed && (flags & aci_kHealRecheckValidity)) {
            aci_PostStage(kStageCheckValidity);
            aci_InModifyBracket([&](outcome&) { validity = aci_IsBodyValid(body, false, 0); });
            aci_PostStage(kStageEnd);
        }
        holder->SetValid(validity);
        // Validity is not part of the result: a healed body that the recheck finds invalid still
        // returns true, and the holder tells the difference.
        return healed && cells;
    });
}

bool aci_Fix2DBody(aci_BodyWrapper* holder, int flags, int logFlag, double gapTolerance) {
    if (!holder || !holder->body) {
        aci_StoreErrorMessage("No body to repair");
        return false;
    }
    BODY* body = holder->body;
    if (!aci_HealBody(body, flags, logFlag, gapTolerance)) return false;   // never reads as valid
    ENTITY_LIST shells;
    api_get_shells(body, shells);
    for (ENTITY* s : shells) {
        if (!s) continue;
        FACE* first = static_cast<SHELL*>(s)->face();
        if (!first || !first->geometry()) continue;
        // The surface normal is taken at parameters (0, 0), and the face's sense says whether the
        // face points the same way or the opposite one.
        const double z = first->geometry()->equation().eval_normal(SPApar_pos(0, 0)).z();
        const bool forward = first->sense() == FORWARD;
        // A normal with z = -1 on a reversed face points up and the shell is left alone; z = -1 on
        // a forward face gets it turned.
        if ((z > 0 && forward) || (z < 0 && !forward)) continue;
        // Collected first, so the walk along next() is finished before a face is changed. The
        // whole shell turns on the verdict for its first face, which keeps its faces consistent
        // with each other.
        std::vector<FACE*> faces;
        for (FACE* f = first; f; f = f->next()) faces.push_back(f);
        for (FACE* f : faces) {
            aci_InCallFrame([&] { return api_reverse_face(f); });
            aci_DebugPrint("reversing face");
        }
    }
    bool validity = holder->valid;
    if (flags & aci_kHealRecheckValidity) {
        aci_PostStage(kStageCheckValidity);
        aci_InModifyBracket([&](outcome&) { validity = aci_IsBodyValid(body, false, 0); });
        aci_PostStage(kStageEnd);
    }
    holder->SetValid(validity);
    // Unlike aci_Fix3DBody this returns the validity. Without the recheck flag, a body held as
    // invalid before still gives false after successful healing.
    return validity;
}

bool aci_FixEdgeAndVertexTolerances(ENTITY* entity) {
    int made = 0;
    aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST edges, bad, vertices;
        api_get_edges(entity, edges);
        double worst = 0.0;
        // Both checks append to the same list, so each one's share is the growth of the count. If
        // the edges add 2 and the vertices 1, mid is 2 and made becomes 2 + 1 = 3.
        const int before = bad.count();
        // A failed edge check skips the vertices and leaves made at 0. A failed vertex check keeps
        // what the edges gave.
        if (api_check_edge_errors(edges, bad, worst, cax_Util_Get_LinTol()).ok()) {
            made = bad.count() - before;
            api_get_vertices(entity, vertices);
            const int mid = bad.count();
            if (api_check_vertex_errors(vertices, bad, worst, cax_Util_Get_LinTol()).ok()) made += bad.count() - mid;
        }
    });
    return made > 0;
}
