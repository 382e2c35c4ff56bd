/*
 * Unites or subtracts lists of placed bodies and numbers a body's topology. The boolean operations
 * work on stripped and placed copies, so the given bodies stay as they are and each failing path
 * must dispose of its copies. Subtraction first merges all tools into one body through the union
 * routine, then cuts it from a copy of the blank.
 */
#include "aci/impl/aci_BodyMerge.h"

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Types.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

// Operation codes passed to aci_DoBoolean.
constexpr int kUnite = 0;
constexpr int kSubtract = 1;

// A copy of the body stripped as asked and of every system attribute, placed by the transform.
BODY* PlacedCopy(BODY* body, bool removeCells, const cax_Transform& placement) {
    BODY* copy = aci_CopyBody(body, true, removeCells, true, true);
    if (!copy) return nullptr;
    // Attributes are deleted on the copy, so the source body keeps its own.
    aci_DeleteWPJAttribs(copy, -1, true);
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    aci_PositionBody(copy, placement, identity);
    return copy;
}

}  // namespace

// The first body that can be copied becomes the target, and later copies are united into it one at
// a time. A body that drops out does not stop the loop.
bool aci_MergeBodies(BODY** result, const std::vector<BODY*>& bodies, const std::vector<cax_Transform>& placements,
                     bool regularise, aci_DynArray<int>& failed) {
    if (!result) return false;
    *result = nullptr;
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    aci_BodyWrapper merged;
    int taking = 0;
    for (std::size_t j = 0; j < bodies.size(); ++j) {
        // Bodies beyond the end of placements stay where they are: with three bodies and one
        // placement, only the first is moved.
        const cax_Transform& placement = j < placements.size() ? placements[j] : identity;
        BODY* copy = bodies[j] ? PlacedCopy(bodies[j], true, placement) : nullptr;
        // A null body and a failed copy are both recorded by index.
        if (!copy) {
            failed.Append(static_cast<int>(j));
            continue;
        }
        if (!merged.body) {
            merged.body = copy;
            ++taking;
            continue;
        }
        aci_BodyWrapper tool(copy);
        if (aci_DoBoolean(&tool, &merged, kUnite, regularise, true, regularise)) {
            ++taking;
        } else {
            // Only a copy whose union failed is deleted here; merged remains the target for the
            // next body.
            aci_DeleteBody(copy);
            failed.Append(static_cast<int>(j));
        }
    }
    *result = merged.body;
    // With two bodies of which one failed, taking is 1 and the answer is false, yet *result still
    // holds the surviving copy, which the caller must delete.
    return bodies.size() < 2 || taking > 1;
}

bool aci_SubtractBodies(BODY** result, BODY* blank, const cax_Transform& blankPlacement,
                        const std::vector<BODY*>& tools, const std::vector<cax_Transform>& toolPlacements,
                        aci_DynArray<int>& failed, bool skipPreparation) {
    if (!result) return false;
    *result = nullptr;
    if (!blank) return false;
    BODY* merged = nullptr;
    // Both tests are needed: a single tool that cannot be copied still gives true with a null
    // body, and a false answer can come with a body to delete.
    if (!aci_MergeBodies(&merged, tools, toolPlacements, true, failed) || !merged) {
        aci_DeleteBody(merged);
        return false;
    }
    // The blank is copied only once the tools are merged. Its cells are kept, unlike those of the
    // tools.
    BODY* copy = PlacedCopy(blank, false, blankPlacement);
    if (!copy) {
        aci_DeleteBody(merged);
        return false;
    }
    aci_BodyWrapper tool(merged);
    aci_BodyWrapper target(copy);
    if (!aci_DoBoolean(&tool, &target, kSubtract, true, true, !skipPreparation)) {
        aci_DeleteBody(merged);
        aci_DeleteBody(copy);
        return false;
    }
    *result = target.body;
    return true;
}

void aci_AddPersIds(BODY* body, int, bool overwrite) {
    if (!body) return;
    aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST faces, coedges, vertices, cells;
        aci_TraverseBody(body, faces, coedges, vertices);
        aci_GetCellList(body, cells);
        // Cells come from a separate query because the traversal delivers only faces, coedges and
        // vertices.
        for (const ENTITY_LIST* list : {&vertices, &coedges, &faces, &cells})
            for (ENTITY* e : *list)
                if (e) aci_AssignPersId(e, overwrite);
    });
}

void aci_OverwriteModOpIds(BODY* body, int unused) {
    if (body) aci_AddPersIds(body, unused, true);
}
