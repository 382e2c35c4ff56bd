/*
 * Repairs bodies by running kernel healing, face removal and small-edge and small-face removal as
 * trial changes. HealBody and RemoveAndStitchFacesFromBody hold an aci_UnitOfChange that ends in
 * Keep or Undo, while the small-edge and small-face removals set a rollback mark and compare the
 * invalid entities around the place before and after. Interrupts are likewise seen in two ways:
 * HealBody asks the application's query directly, the other two removals poll the module's
 * interrupt state, which they enable at the start and disable on the way out.
 */
#include "aci/impl/aci_RepairOld.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Repair.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_SmallFaces.h"
#include "aci/impl/aci_GeometryCleanup.h"
#include "cax/impl/cax_Util.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "aci/impl/aci_Util.h"
#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/occ/occ_query.h"
#include "kernel/ops_local/heal_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace {

// Repair stage codes of the milestone function.
constexpr int kStageEnd = 0;
// Stages 0 and 3 to 6 have the same numbers in aci_RepairInternal.h, which is not included here,
// so a change has to be made in both places.
constexpr int kStagePreprocess = 3;
constexpr int kStageSimplify = 4;
constexpr int kStageStitch = 5;
constexpr int kStageGeomBuild = 6;
constexpr int kStagePostprocess = 7;
constexpr int kStageSmallEdges = 13;
constexpr int kStageSmallFace = 14;

bool AskInterrupt() {
    cax_WipInterruptedFunc query = aci_GetWipInterrupted();
    return query && query();
}

// The healing log: opened and registered with the healing component for one call; closed after
// its registration was withdrawn, so that the component never writes to a closed file.
class HealingLog {
public:
    // If no log is wanted or the file cannot be opened, a null file is registered and healing goes
    // ahead without a log.
    explicit HealingLog(bool wanted) {
        if (wanted) m_file = std::fopen(aci_kHealingLogFile, "w");
        hh_set_bhl_log_file(m_file);
    }
    ~HealingLog() {
        hh_set_bhl_log_file(nullptr);
        if (m_file) std::fclose(m_file);
    }
    HealingLog(const HealingLog&) = delete;
    HealingLog& operator=(const HealingLog&) = delete;

private:
    FILE* m_file = nullptr;
};

// Whether the simplification has work: never on a body with tolerant coedges or vertices.
bool SimplificationWanted(BODY* body, outcome& res) {
    aci_EnterQueryBracket();
    bool wanted = false;
    ENTITY_LIST tolerant;
    aci_GetTolerantEntityList(body, tolerant);
    if (tolerant.iteration_count() == 0) {
        res = api_hh_simplify_analyze(body);
        const auto* aggr =
            static_cast<const ATTRIB_HH_AGGR_SIMPLIFY*>(find_leaf_attrib(body, ATTRIB_HH_AGGR_SIMPLIFY_TYPE));
        // A failed analysis or a missing aggregate attribute counts as no work; the failure itself
        // stays in res for the next gate in HealBody.
        wanted = res.ok() && aggr && aggr->do_simplify() != 0;
    }
    aci_LeaveQueryBracket();
    return wanted;
}

bool GeometryBuildingWanted(BODY* body, outcome& res) {
    aci_EnterQueryBracket();
    res = api_hh_geombuild_analyze(body);
    ATTRIB_HH_AGGR_GEOMBUILD* aggr = find_aggr_geombuild(body);
    const bool wanted = aggr && aggr->do_geombuild();
    aci_LeaveQueryBracket();
    return wanted;
}

// Stitches the edges of the free coedges with tolerance. With no free edge it returns before the
// stage is posted and leaves res as it was, so the next gate is not affected.
void StitchFreeEdges(BODY* body, outcome& res) {
    ENTITY_LIST free;
    if (!aci_GetFreeEdgeList(body, free)) return;
    // The free list holds coedges while api_stitch takes edges; ENTITY_LIST drops duplicates, so
    // an edge reached twice is handed over once.
    ENTITY_LIST edges;
    for (ENTITY* c : free)
        if (c && static_cast<COEDGE*>(c)->edge()) edges.add(static_cast<COEDGE*>(c)->edge());
    edge_tolstitch_options options;
    aci_SetTolerantStitchSettings(options, false);
    aci_PostStage(kStageStitch);
    res = api_stitch(body, edges, &options);
}

}  // namespace

bool HealBody(aci_BodyWrapper* holder, int flags, bool log) {
    aci_DebugPrint("HealBody() ACIS Version < 14");
    BODY* body = holder ? holder->body : nullptr;
    if (!body) return false;
    if (aci_IsWireBody(body)) return true;

    // Declared before the unit, so it is destroyed after it: the log file stays open and
    // registered until the change has been kept or undone.
    HealingLog healingLog(log);
    aci_UnitOfChange unit;
    bool success = true;
    bool interrupted = false;
    const outcome result = aci_InModifyBracket([&](outcome& res) {
        // Checkpoint between steps. It clears success before raising, so that Undo is chosen below
        // whatever outcome the bracket hands back; the next step starts only if the one before
        // succeeded and no interrupt came.
        auto gate = [&] {
            if (AskInterrupt()) interrupted = true;
            if (!res.ok() || interrupted) {
                success = false;
                aci_RaiseApiError();
            }
        };
        aci_PostStage(kStagePreprocess);
        res = api_hh_init_body_for_healing(body);
        if (res.ok()) res = api_hh_preprocess(body);

        gate();
        if (flags & aci_kHealSimplify) {
            aci_PostStage(kStageSimplify);
            if (SimplificationWanted(body, res)) {
                res = api_hh_simplify_analyze(body);
                if (res.ok()) res = api_hh_simplify_calculate(body);
                if (res.ok()) res = api_hh_simplify_fix(body);
                // The cleanup runs even after a failed step; its own outcome counts only if the
                // steps before it succeeded, so the first error is the one reported.
                const outcome cleanup = api_hh_simplify_cleanup(body);
                if (res.ok()) res = cleanup;
            }
        }

        gate();
        if (flags & aci_kHealStitch) StitchFreeEdges(body, res);

        gate();
        if (flags & aci_kHealHusk) {
            aci_PostStage(kStageGeomBuild);
            if (GeometryBuildingWanted(body, res)) {
                // Only the presence of the variable counts, so even a value of 0 switches the
                // option on. The optional lives to the end of this block and so covers
                // api_hh_geombuild_auto but not the post-processing.
                std::optional<aci_PushedOption> skipSolver;
                if (std::getenv("WPJ_REPAIR_SKIP_GEN_SPLINE_SOLVER")) skipSolver.emplace("hh_skip_gen_spline_solver", 1);
                res = api_hh_geombuild_auto(body);
            }
        }

        gate();
        aci_PostStage(kStagePostprocess);
        res = api_hh_postprocess(body);
        if (res.ok()) res = api_hh_end_body_for_healing(body);

        gate();
        aci_FixEdgeAndVertexTolerances(body);
        if (AskInterrupt()) interrupted = true;
    });
    if (success && result.ok()) unit.Keep();
    else unit.Undo();
    aci_PostStage(kStageEnd);
    return result.ok() && !interrupted;
}

// For a side from 0 to 10 the middle is 5 and half is 5, so the side becomes -5 to 15: twice as
// long about the same middle.
void aci_DoubledBox(const SPAbox& box, SPAposition& low, SPAposition& high) {
    const SPAposition l = box.low();
    const SPAposition h = box.high();
    const SPAvector half = h - box.mid();
    low = l - half;
    high = h + half;
}

bool RemoveAndStitchFacesFromBody(const ENTITY_LIST& faces, bool& flag, bool keep) {
    (void)flag;
    (void)keep;
    aci_DebugPrint("RemoveAndStitchFacesFromBody() ACIS Version <= 14");
    aci_UnitOfChange unit;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        std::vector<FACE*> array;
        for (int k = 0; k < faces.count(); ++k)
            if (faces[k] && is_FACE(faces[k])) array.push_back(static_cast<FACE*>(faces[k]));
        BODY* body = array.empty() ? nullptr : aci_GetOwningBody(array.front());
        if (!body) aci_RaiseApiError();
        aci_InvalidateFaceMeshes(faces);
        ENTITY_LIST cells;
        aci_GetCellList(body, cells);
        // Noted before the removal, because afterwards it could no longer be seen that cells have
        // to be attached again.
        const bool hadCells = cells.iteration_count() > 0;
        if (hadCells) aci_RemoveCells(body);
        SPAposition low, high;
        aci_DoubledBox(get_body_box(body), low, high);
        const outcome removed = api_remove_faces(static_cast<int>(array.size()), array.data(), low, high);
        if (!removed.ok()) {
            aci_StoreAcisError(removed.error_number());
            aci_DebugPrintAcisError(removed.error_number());
            aci_RaiseApiError();
        }
        if (hadCells) aci_AttachCells(body);
    });
    if (r.ok()) unit.Keep();
    else unit.Undo();
    return r.ok();
}

// Judges success by counting. count first takes the edges that are not short, then the short ones
// that gave no tolerant vertex: of 5 edges with 3 short and 2 replaced it is 2 + (3 - 2) = 3,
// which is below 5.
bool aci_RemoveSmallEdgesOld(ENTITY_LIST& edges, int& count, double& largest) {
    count = 0;
    largest = 0.0;
    const int n = edges.iteration_count();
    const double maxTol = cax_Util_Get_MaxTol();
    // Commits earlier work and then marks, so that a later rollback undoes this removal alone.
    aci_CleanDeltaState();
    aci_RollbackMarkStart();
    aci_EnableInterruptState();
    bool accepted = false;
    ENTITY_LIST neighbourhood;
    aci_InModifyBracket([&](outcome&) {
        aci_PostStage(kStageSmallEdges);
        ENTITY_LIST shortEdges;
        for (ENTITY* e : edges) {
            if (!e || !is_EDGE(e)) continue;
            if (!aci_IsShortEdge(static_cast<const EDGE*>(e), 2.0 * maxTol)) {
                ++count;
            } else {
                aci_GetAdjacentEntities(e, neighbourhood);
                shortEdges.add(e);
            }
        }
        const int invalidBefore = aci_CountInvalidEntities(neighbourhood, false);
        ENTITY_LIST tolerantVertices;
        // The outcome is not looked at: a call that yields no vertices leaves the short edges in
        // count, so the change is not accepted.
        aci_InCallFrame([&] { return api_replace_edge_with_tvertex(shortEdges, tolerantVertices); });
        count += shortEdges.iteration_count() - tolerantVertices.iteration_count();
        aci_PollInterrupt();
        accepted = count < n && invalidBefore >= aci_CountInvalidEntities(neighbourhood, true);
    });
    aci_DisableInterruptState();
    if (aci_GetInterruptedState()) {
        count = n;
        aci_RollbackToMarkStart();
        return false;
    }
    if (!accepted) {
        aci_RollbackToMarkStart();
        return false;
    }
    aci_HasToleranceAbove(neighbourhood, maxTol, largest, true);
    aci_ForgetFaceNeighbourhood(neighbourhood);
    aci_CleanDeltaState();
    return true;
}

// Tries up to three methods on a face, each starting again from the mark set for that face, and
// commits a repair before going to the next face, so that a later failure cannot undo it.
bool aci_RemoveSmallFacesOld(ENTITY_LIST& faces, int& count, double& largest) {
    aci_EnableInterruptState();
    bool result = false;
    count = 0;
    largest = 0.0;
    // Looked up once before the loop, while the first face still exists; the removal attempt needs
    // it.
    BODY* body = faces.iteration_count() > 0 ? aci_GetOwningBody(faces[0]) : nullptr;
    const int n = faces.iteration_count();
    const double tolerance = cax_Util_Get_MaxTol();
    int k = 0;
    for (ENTITY* e : faces) {
        ++k;
        // An earlier repair may have deleted this face already; it is then counted as not
        // repaired.
        if (!e || e->is_deleted() || !is_FACE(e)) {
            ++count;
            continue;
        }
        FACE* face = static_cast<FACE*>(e);
        ENTITY_LIST neighbours;
        int allowed = 0;
        aci_InModifyBracket([&](outcome&) {
            aci_GetAdjacentEntities(face, neighbours);
            allowed = aci_CountInvalidEntities(neighbours, true);
        });
        if (aci_GetInterruptedState()) {
            result = false;
            break;
        }
        ENTITY_LIST faceEdges;
        api_get_edges(face, faceEdges);
        aci_CleanDeltaState();
        aci_RollbackMarkStart();
        double achieved = 0.0;
        int data[2] = {k, n};
        auto collapse = [&](bool (*how)(FACE*)) {
            aci_PostStage(kStageSmallFace, data);
            bool done = false;
            const outcome r = aci_InModifyBracket([&](outcome&) {
                done = how(face);
                aci_PollInterrupt();
            });
            return done && r.ok() && !aci_GetInterruptedState() &&
                   aci_AreFacesAcceptable(neighbours, allowed, tolerance, achieved);
        };
        bool accepted = false;
        if (faceEdges.iteration_count() <= 4) accepted = collapse(aci_CollapseNarrowFace);
        // Also reached when the narrow collapse was not tried; the rollback then finds no changes
        // and does nothing.
        if (!accepted && !aci_GetInterruptedState()) {
            aci_RollbackToMarkStart();
            accepted = collapse(aci_CollapseSmallFace);
        }
        if (!accepted && !aci_GetInterruptedState()) {
            aci_RollbackToMarkStart();
            aci_PostStage(kStageSmallFace, data);
            accepted = body && aci_RemoveFaceAndStitch(body, face, faceEdges, 1.0) &&
                       !aci_GetInterruptedState() &&
                       aci_AreFacesAcceptable(neighbours, allowed, tolerance, achieved);
        }
        if (aci_GetInterruptedState()) {
            aci_RollbackToMarkStart();
            result = false;
            break;
        }
        if (accepted) {
            aci_ForgetFaceNeighbourhood(neighbours);
            result = true;
            largest = std::max(largest, achieved);
            aci_CleanDeltaState();
        } else {
            aci_RollbackToMarkStart();
            ++count;
        }
    }
    aci_DisableInterruptState();
    return result;
}
