/*
 * Marks and strips operand bodies for a Boolean, and runs the Booleans that unite or subtract
 * whole lists of bodies. The mark routines share one walker that applies a piece of work to the
 * chosen entities inside a single bracket. Subtraction first unites its tools through the merge
 * routine, then cuts that union from the blank. Both pass bodies in holders, because a Boolean may
 * replace the pointer it was given, and both look at the interrupted state before trusting a
 * result.
 */
#include "aci/impl/aci_BooleanMarks.h"

#include <cstring>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_Transform.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_PersAttrib.h"
#include "cax/impl/cax_Types.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

// The entities that carry persistent-id marks: faces, coedges and vertices.
constexpr int kMarkedKinds = topo_filter::VERTEX | topo_filter::COEDGE | topo_filter::FACE;
// Every topology kind below the body except the coedges.
constexpr int kCleanedKinds = topo_filter::VERTEX | topo_filter::EDGE | topo_filter::WIRE | topo_filter::LOOP |
                              topo_filter::FACE | topo_filter::SUBSHELL | topo_filter::SHELL | topo_filter::LUMP;
static_assert(kMarkedKinds == 8392706);

void GetCells(BODY* body, ENTITY_LIST& cells) {
    ENTITY_LIST bodies, all;
    bodies.add(body);
    api_ct_get_all_cells(bodies, all);
    // Cells that are not 3-D are dropped here, so they are neither marked nor stripped.
    for (ENTITY* c = all.first(); c; c = all.next())
        if (is_CELL3D(c)) cells.add(c);
}

void MarkWithPersId(ENTITY* entity, int tag) {
    const cax_PersId id = aci_PersAttrib::GetEntityPersId(entity, false);
    new aci_BoolMark(entity, id.first, id.second, tag);
}

void LoseBoolMarks(ENTITY* entity) {
    for (aci_BoolMark* m = aci_BoolMark::First(entity); m;) {
        // Read ahead of the removal, since the mark loses its place in the chain when unhooked.
        aci_BoolMark* next = aci_BoolMark::Next(m);
        m->unhook();
        m->lose();
        m = next;
    }
}

// In one modifying bracket: the work on the body itself (when asked), on the body's entities of
// the kinds (kernel order), then on its 3-D cells.
template <class F>
void ForEachOf(BODY* body, int kinds, F work, bool bodyItself = false) {
    if (!body) return;
    aci_InModifyBracket([&](outcome&) {
        if (bodyItself) work(body);
        ENTITY_LIST list;
        api_get_entities(body, list, kinds);
        // Cells are appended to the same list, so they come after the topology. The list is
        // complete before any work runs, and attributes added or removed by the work do not
        // disturb the walk.
        GetCells(body, list);
        for (ENTITY* e = list.first(); e; e = list.next()) work(e);
    });
}

}  // namespace

bool aci_CreateBoolMarksWithPersId(BODY* body, int tag) {
    ForEachOf(body, kMarkedKinds, [tag](ENTITY* e) { MarkWithPersId(e, tag); });
    return true;
}

bool aci_DeleteBoolMarks(BODY* body) {
    ForEachOf(body, kMarkedKinds, LoseBoolMarks);
    return true;
}

bool aci_DeleteEntityAttribsExceptBoolMarkType(ENTITY* entity, int tag) {
    if (!entity) return true;
    const int wpj = AttribWPJ::TypeNumber();
    for (ATTRIB* a = find_attrib(entity, wpj); a;) {
        ATTRIB* next = find_next_attrib(a, wpj);
        // Comparing the name first guards the cast. For tag 1, a mark (0, 0, 1) is kept although
        // it holds no id, because only value 2 is compared.
        const bool keep = std::strcmp(a->type_name(), "aci_BoolMark") == 0 &&
                          static_cast<aci_BoolMark*>(a)->GetValue(2) == tag;
        if (!keep) {
            a->unhook();
            a->lose();
        }
        a = next;
    }
    return true;
}

bool aci_DeleteWPJAttribsExceptBoolMarkType(BODY* body, int tag) {
    // The last argument includes the body itself, which the kinds filter does not name.
    ForEachOf(body, kCleanedKinds, [tag](ENTITY* e) { aci_DeleteEntityAttribsExceptBoolMarkType(e, tag); }, true);
    return true;
}

namespace {

constexpr int kUnion = 0;
constexpr int kSubtraction = 1;

void Position(BODY* body, const cax_Transform* transform) {
    // A null transform is replaced by the identity, so aci_PositionBody runs for the body in
    // either case.
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    aci_PositionBody(body, transform ? *transform : identity, identity);
}

// One Boolean step between unions or before the cut's end: the application's interrupt query is
// asked after the Boolean; an interrupt ends the surrounding bracket.
bool BooleanStep(aci_BodyWrapper& tool, aci_BodyWrapper& blank, int type, bool regularised, bool prepare) {
    aci_EnableInterruptState();
    const bool ok = aci_DoBoolean(&tool, &blank, type, regularised, prepare, true);
    aci_PollInterrupt();
    aci_DisableInterruptState();
    return ok;
}

}  // namespace

bool aci_NewMergeBodies(const aci_DynArray<BODY*>& bodies, const aci_DynArray<cax_Transform*>& transforms,
                        bool regularised, BODY*& result, aci_DynArray<int>& failures) {
    // The list of failures should arrive empty: the deletion loop below treats every entry as an
    // index into bodies.
    result = nullptr;
    const int n = transforms.Count();
    if (bodies.Count() != n) {
        aci_StoreErrorMessage("The number of bodies and of transforms differ");
        return false;
    }
    aci_BodyWrapper accumulator(nullptr);
    int merged = 0;
    {
        aci_CallFrame frame;
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        bracket.Run([&](outcome&) {
            for (int i = 0; i < n; ++i) {
                BODY* body = bodies.At(i);
                if (!body) {
                    failures.Append(i);
                    continue;
                }
                Position(body, transforms.At(i));
                // The first body that is not null becomes the accumulator without a Boolean, yet
                // counts in merged. Later bodies are tools, and the accumulator is the blank that
                // takes in each union.
                if (!accumulator.body) {
                    accumulator.body = body;
                    ++merged;
                    continue;
                }
                aci_BodyWrapper tool(body);
                if (BooleanStep(tool, accumulator, kUnion, regularised, regularised)) {
                    ++merged;
                } else {
                    // The loop goes on after a failed union, so one bad body does not stop the
                    // rest from being united.
                    failures.Append(i);
                }
            }
        });
    }
    // Read from the holder, not from bodies, because a union may have put another body in it.
    result = accumulator.body;
    // Failed bodies are deleted only after the bracket has closed. Entries for null bodies are in
    // the list too and are skipped.
    for (int k = 0; k < failures.Count(); ++k)
        if (BODY* failed = bodies.At(failures.At(k))) aci_DeleteBody(failed);
    if (aci_GetInterruptedState()) {
        result = nullptr;
        return true;
    }
    // Because merged includes the first body, a value above 1 means that a union succeeded. Three
    // bodies with one failed union give 2 and true; two bodies, one of them null, give 1 and
    // false.
    return n < 2 || merged > 1;
}

bool aci_NewSubtractBodies(BODY* blank, const cax_Transform* blankTransform, const aci_DynArray<BODY*>& tools,
                           const aci_DynArray<cax_Transform*>& toolTransforms, bool prepare, BODY*& result,
                           aci_DynArray<int>& failures) {
    result = nullptr;
    BODY* toolUnion = nullptr;
    const bool merged = aci_NewMergeBodies(tools, toolTransforms, true, toolUnion, failures);
    // Must come before the test for a null union: an interrupted merge also returns true with a
    // null result, which would otherwise be taken for an empty tool list and hand back the blank
    // as the answer.
    if (aci_GetInterruptedState()) return true;
    if (!merged) return false;
    Position(blank, blankTransform);
    // An empty tool list ends here, with the blank already moved by its transform.
    if (!toolUnion) {   // nothing to subtract
        result = blank;
        return true;
    }
    aci_BodyWrapper tool(toolUnion);
    aci_BodyWrapper target(blank);
    bool ok = false;
    {
        aci_CallFrame frame;
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        bracket.Run([&](outcome&) { ok = BooleanStep(tool, target, kSubtraction, true, prepare); });
        // The step may have reported success before the bracket failed, so the bracket's result
        // has the last word.
        if (bracket.Failed()) ok = false;
    }
    if (aci_GetInterruptedState() || !ok) {
        // The holders are asked for what is left to delete, since the Boolean sets a consumed
        // tool's pointer to null.
        if (tool.body) aci_DeleteBody(tool.body);
        if (target.body) aci_DeleteBody(target.body);
        // True for an interrupt and false for a plain failure; result is still null in both cases.
        return aci_GetInterruptedState() != 0;
    }
    result = target.body;
    return true;
}
