/*
 * Sweeps copies of profile edges into a double-sided sheet, either along a path edge or along a
 * vector. The copies become a wire body, which is transformed, swept, tagged at its seams, cleaned
 * and freed of its transform. These steps run in one modify bracket, where a failed step stores
 * its message and raises, so the code after it can rely on its result. The C entry point at the
 * end unpacks the list of coedges and turns the outcome into a return code.
 */
#include <vector>

#include "acm/impl/acm_Shell.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_LoftSweep.h"
#include "aci/impl/aci_SaveFile.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/journal.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/sweep_options.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// A failed step: its message, the kernel error where the step keeps it, and the abandon.
[[noreturn]] void Abandon(const char* message, const outcome* r = nullptr) {
    aci_StoreErrorMessage(message);
    if (r) aci_StoreAcisError(r->error_number());
    aci_RaiseApiError();
}

// Looks in the first shell of the first lump; a missing body, lump or shell gives null, which the
// sweep reports as an empty wire.
WIRE* FirstWire(BODY* b) {
    LUMP* lump = b ? b->lump() : nullptr;
    SHELL* shell = lump ? lump->shell() : nullptr;
    return shell ? shell->wire() : nullptr;
}

}  // namespace

void acm_Shell::MakePointPair(const SPAposition& a, const SPAposition& b, APOINT*& pa, APOINT*& pb) {
    // Both points are attempted even when the first one fails; a failure shows in the stored
    // message and a null pointer, not in a return value.
    for (auto [pos, out] : {std::pair<const SPAposition*, APOINT**>{&a, &pa}, {&b, &pb}}) {
        *out = nullptr;
        const outcome r = api_create_point(*pos, *out);
        if (!r.ok()) {
            aci_StoreErrorMessage("Error: failed to make a point - error:\t");
            aci_StoreAcisError(r.error_number());
        }
    }
}

void acm_Shell::MakeVertexPair(APOINT* a, APOINT* b, VERTEX*& va, VERTEX*& vb) {
    va = new VERTEX(a);
    vb = new VERTEX(b);
}

EDGE* acm_Shell::MakeEdge(VERTEX* va, VERTEX* vb, CURVE* curve, bool reversed) {
    return new EDGE(va, vb, curve, reversed ? REVERSED : FORWARD);
}

// Puts a mark with value0 on the edges of the profile before the sweep; null entries are skipped.
void acm_Shell::MarkEdges(EDGE* const* edges, int n, int value0) {
    for (int i = 0; i < n; ++i)
        if (edges[i]) new aci_BoolMark(edges[i], value0, -1, -1);
}

// With a path the vector is ignored, and without one the vector gives the sweep. The profile edges
// are copied first, so the bodies that own the coedges keep their topology.
bool acm_Shell::SweepCoedges(COEDGE* const* profile, int count, COEDGE* path, bool alongDirection,
                             const cax_Transform* profileTransform, const cax_Transform* pathTransform, double vx,
                             double vy, double vz, BODY** body) {
    if (body) *body = nullptr;
    BODY* sheet = nullptr;
    const outcome result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        if (!profile || count <= 0) Abandon("Error: failed to copy edge - error:\t");
        std::vector<EDGE*> copies(count, nullptr);
        for (int i = 0; i < count; ++i) {
            if (!profile[i] || !api_edge(profile[i]->edge(), copies[i]).ok())
                Abandon("Error: failed to copy edge - error:\t");
        }
        r = api_make_ewire(count, copies.data(), sheet);
        if (!r.ok()) Abandon("Error: failed to make wire from copied edge - error:\t", &r);
        MarkEdges(copies.data(), count, 0);
        r = aci_ApplyTransform(sheet, profileTransform);
        if (!r.ok()) Abandon("Error: failed to transform body - error:\t", &r);
        if (!FirstWire(sheet)) Abandon("Error: Empty Wire.\t");

        if (path) {
            EDGE* pe = path->edge();
            const SPAposition start = path->start_pos(), end = path->end_pos();
            // start and end follow the coedge, while the copied curve keeps its own direction.
            // Differing senses mean that the coedge runs against the curve, so an edge from start
            // to end has to be reversed.
            const bool differ = pe->sense() != path->sense();
            ENTITY* curveCopy = nullptr;
            if (!pe->geometry() || !api_copy_entity(pe->geometry(), curveCopy).ok())
                Abandon("Error: failed to copy curve - error:\t");
            APOINT* ps = nullptr;
            APOINT* pend = nullptr;
            MakePointPair(start, end, ps, pend);
            VERTEX* va = nullptr;
            VERTEX* vb = nullptr;
            bool reversed = differ;
            if (alongDirection) {
                MakeVertexPair(ps, pend, va, vb);
            } else {
                // Swapping the vertices turns the edge round, so its sense against the curve flips
                // too. For a forward edge with a reversed coedge, differ is true: the path along
                // the coedge is REVERSED, the path against it FORWARD.
                MakeVertexPair(pend, ps, va, vb);
                reversed = !differ;
            }
            EDGE* pathEdge = MakeEdge(va, vb, static_cast<CURVE*>(curveCopy), reversed);
            BODY* pathBody = nullptr;
            r = api_make_ewire(1, &pathEdge, pathBody);
            if (!r.ok()) Abandon("Error: failed to make wire from copied edge - error:\t", &r);
            r = aci_ApplyTransform(pathBody, pathTransform);
            if (!r.ok()) Abandon("Error: failed to transform body - error:\t", &r);
            if (!FirstWire(pathBody)) Abandon("Error: Empty Wire.\t");

            auto* options = new sweep_options();
            // The result is to be an open sheet and not a closed solid, even where the profile
            // wire is closed.
            options->set_solid(FALSE);
            options->set_two_sided(TRUE);
            BODY* made = nullptr;
            // At debug level 1 the same sweep is run with its inputs saved before and after and
            // the call recorded in a journal.
            if (aci_GetDebugFlag() == 1) {
                aci_DebugSaveEntity("sweep_profile.sat", sheet);
                aci_DebugSaveEntity("sweep_path.sat", pathBody);
                AcisOptions ao(aci_GetAcisApiVersion());
                aci_SetSatFileHeader();
                api_set_journal_name("sweep_wire_for_partition", &ao);
                api_start_journal(&ao);
                r = api_sweep_with_options(sheet, pathBody, options, made, &ao);
                api_end_journal(&ao);
                aci_DebugSaveEntity("sweep_profile_after.sat", sheet);
                aci_DebugSaveEntity("sweep_path_after.sat", pathBody);
            } else {
                r = api_sweep_with_options(sheet, pathBody, options, made);
            }
            // Freed before the outcome is tested, because the raise would skip any later clean-up.
            delete options;
            if (!r.ok()) Abandon("failed to sweep edges along path - error:\t", &r);
            // The path body was a construction aid; the steps below go on with sheet, the body
            // that began as the profile wire.
            r = api_del_entity(pathBody);
            if (!r.ok()) Abandon("Error: failed to delete path body - error:\t", &r);
        } else {
            ENTITY_LIST chain;
            r = api_wire_to_chain(sheet, chain);
            if (!r.ok()) Abandon("failed to turn wire to be swept into a chain", &r);
            r = api_sw_chain_vec(chain, SPAvector(vx, vy, vz), 0.0, 0);
            if (!r.ok()) Abandon("failed to sweep edges along vector - error:\t", &r);
        }
        aci_TagSeamEdges(r, sheet, 0);
        if (!r.ok()) Abandon("failed to mark seams - error:\t", &r);
        SHELL* shell = sheet->lump() ? sheet->lump()->shell() : nullptr;
        if (!shell || !shell->first_face()) aci_StoreErrorMessage("Error: no new face after sweeping wire\n");
        r = api_body_to_2d(sheet);
        if (!r.ok()) Abandon("failed to convert into double-sided sheet - error:\t", &r);
        r = api_clean_body(sheet);
        if (!r.ok()) Abandon("failed to remove redundant entities from shell tool - error:\t", &r);
        // Works the transform into the geometry, so that the finished tool carries none of its
        // own.
        r = api_change_body_trans(sheet, nullptr);
        if (!r.ok()) Abandon("failed to change body transform - error:\t", &r);
    });
    // On failure the caller's body stays null, as set on entry.
    if (!result.ok()) return false;
    if (body) *body = sheet;
    return true;
}

// Returns 0 on success and 1 on failure. A null or empty list reaches SweepCoedges as a count of 0
// and is refused there with a message. out is written in both cases when it is given.
int cax_Shell_SweepCoedges(cax_ENTITY_LIST* coedges, cax_COEDGE* path, int alongDirection,
                           cax_Transform* profileTransform, cax_Transform* pathTransform, double vx, double vy,
                           double vz, cax_BODY* out) {
    aci_CallFrame frame;
    std::vector<COEDGE*> profile;
    if (coedges)
        for (int i = 0; i < coedges->count; ++i) profile.push_back(static_cast<COEDGE*>(coedges->items[i]));
    BODY* sheet = nullptr;
    const bool ok = acm_Shell::SweepCoedges(profile.data(), static_cast<int>(profile.size()), path ? Acis(path) : nullptr,
                                            alongDirection != 0, profileTransform, pathTransform, vx, vy, vz, &sheet);
    if (out) *out = CaxBody(sheet);
    return ok ? 0 : 1;
}
