/*
 * Puts mesh controls on kernel entities for callers that hold cax handles. Most creation functions
 * turn the handle into its ENTITY and give CreateAndAttach a small factory lambda, which it runs
 * in one modifying bracket and answers with 0 or 1. The part seed goes its own way: it hangs on a
 * per-body holder and replaces the seeds already there. The remaining functions compare hourglass
 * values with their defaults on a temporary object, or read, change and delete a virtual-child
 * pointer.
 */
#include "acm/impl/acm_caxMeshProps.h"

#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_PartPropHolder.h"
#include "acm/impl/acm_EdgeSeedProp.h"
#include "acm/impl/acm_ElemTypeProp.h"
#include "acm/impl/acm_MapRegionProp.h"
#include "acm/impl/acm_MeshStyleProp.h"
#include "acm/impl/acm_PartSeedProp.h"
#include "acm/impl/acm_SweepRevRegionProp.h"
#include "acm/impl/acm_VirtualChildBPA.h"
#include "kernel/topology.h"

namespace {

// Mesh style, edge seed and element type go through here, so a control asked for on a coedge lands
// on its edge. Map region and sweep region use the entity as given.
ENTITY* EdgeOfCoedge(ENTITY* e) {
    if (is_COEDGE(e)) return static_cast<COEDGE*>(e)->edge();
    return e;
}

// A true answer guarantees that items[0] can be read, which CreateAndAttach relies on.
bool HasIds(const cax_IntArray* ids) { return ids && ids->items && ids->count > 0; }

// Makes the control in a modifying bracket and applies it: 0 attached, 1 otherwise.
template <class Make>
int CreateAndAttach(ENTITY* target, const cax_IntArray* featureIds, Make make) {
    // Tested before the bracket is opened, so a call without ids leaves the model alone.
    if (!HasIds(featureIds)) return 1;
    // Starts false so that a bracket failing before AttachTo returns is still reported as 1.
    bool attached = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // The constructor gets the first id only; AttachTo then receives the whole array.
        aci_Property* p = make(featureIds->items[0]);
        attached = p->AttachTo(target, featureIds);
    });
    return (!bracket.Failed() && attached) ? 0 : 1;
}

}  // namespace

int cax_MeshStylePropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                   int propertyKind, int dominanceLevel, const cax_MeshControls* controls) {
    aci_CallFrame frame;
    if (!entity || !controls) return 1;
    ENTITY* target = EdgeOfCoedge(Acis(entity));
    return CreateAndAttach(target, featureIds, [&](int first) {
        // The lambda captures by reference, which works because the arguments outlive the
        // CreateAndAttach call. The cast to unsigned wraps a negative dominance level: with 32-bit
        // ints, -1 becomes 4294967295.
        return new acm_MeshStyleProp(nullptr, first, howToSplit, howToMerge, propertyKind,
                                     static_cast<unsigned>(dominanceLevel), *controls);
    });
}

int cax_MapRegionPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                   int propertyKind, int dominanceLevel, cax_ENTITY_LIST* corners) {
    aci_CallFrame frame;
    if (!entity) return 0;
    std::vector<ENTITY*> cornerArray;
    // A missing or empty corner list is accepted and gives a control with zero corners. The copy
    // is declared outside the lambda, so its data() pointer is still valid when the control is
    // made inside the bracket.
    if (corners && corners->items && corners->count > 0)
        cornerArray.assign(corners->items, corners->items + corners->count);
    ENTITY* target = Acis(entity);
    // The result is dropped on purpose of the interface: 0 goes back even when nothing was
    // attached, so callers cannot use it as a success test.
    CreateAndAttach(target, featureIds, [&](int first) {
        return new acm_MapRegionProp(nullptr, first, howToSplit, howToMerge, propertyKind,
                                     static_cast<unsigned>(dominanceLevel), cornerArray.data(),
                                     static_cast<int>(cornerArray.size()));
    });
    return 0;
}

int cax_SweepRevRegionPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit,
                                        int howToMerge, int propertyKind, int dominanceLevel, cax_COEDGE* path,
                                        int edgeAligned) {
    aci_CallFrame frame;
    if (!entity) return 1;
    ENTITY* target = Acis(entity);
    // The path stays a coedge here and is not replaced by its edge. A null path is passed on as
    // null.
    ENTITY* pathCoedge = path ? Acis(path) : nullptr;
    return CreateAndAttach(target, featureIds, [&](int first) {
        // Only the value 1 means aligned; 2 or -1 counts as false.
        return new acm_SweepRevRegionProp(nullptr, first, howToSplit, howToMerge, propertyKind,
                                          static_cast<unsigned>(dominanceLevel), pathCoedge, edgeAligned == 1);
    });
}

int cax_PartSeedPropFirstCreation(cax_BODY* body, int featureId, double partSeedSize, double maxRelativeSag,
                                  double minElemSizeFactor, int seedStatus) {
    aci_CallFrame frame;
    if (!body || !Acis(body)) return 0;
    BODY* b = Acis(body);
    // Creating the holder, removing the old seeds and adding the new one share a single bracket,
    // because each of them modifies the body's attributes.
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        aci_PartPropHolder* holder = aci_PartPropHolder::Find(b);
        if (!holder) holder = new aci_PartPropHolder(b);
        // Removes every earlier seed, not just the first: with two of them the body runs twice and
        // the third Find ends the loop. The loop relies on a removed seed no longer being found
        // through the holder.
        while (acm_PartSeedProp* old = acm_PartSeedProp::Find(holder)) {
            old->unhook();
            old->lose();
        }
        // The pointer is not kept; the holder passed to the constructor is the new seed's link to
        // the body.
        new acm_PartSeedProp(holder, featureId, partSeedSize, maxRelativeSag, minElemSizeFactor, seedStatus);
    });
    return 0;
}

int cax_EdgeSeedPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                  int propertyKind, int dominanceLevel, const cax_SeedControls* seed) {
    aci_CallFrame frame;
    if (!entity || !seed) return 1;
    ENTITY* target = EdgeOfCoedge(Acis(entity));
    return CreateAndAttach(target, featureIds, [&](int first) {
        return new acm_EdgeSeedProp(nullptr, first, howToSplit, howToMerge, propertyKind,
                                    static_cast<unsigned>(dominanceLevel), *seed);
    });
}

int cax_ElemTypePropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                  int propertyKind, int dominanceLevel, const cax_ElemCtrlParams* groups, int layerId) {
    aci_CallFrame frame;
    if (!entity || !groups) return 1;
    ENTITY* target = EdgeOfCoedge(Acis(entity));
    return CreateAndAttach(target, featureIds, [&](int first) {
        // Reads groups[0] to groups[2], so the caller must supply all three even if only one
        // matters to it.
        return new acm_ElemTypeProp(nullptr, first, howToSplit, howToMerge, propertyKind,
                                    static_cast<unsigned>(dominanceLevel), groups[0], groups[1], groups[2], layerId);
    });
}

int cax_ElemCtrlParams_FlagDataChanges(double hrGlsStiffness, double bendingHrGls, double drillingHrGls,
                                       double displHrGls, double rotHrGls, double oopDispHrGls,
                                       int* hrGlsStiffnessDefined, int* bendingHrGlsDefined,
                                       int* drillingHrGlsDefined, int* displHrGlsDefined, int* rotHrGlsDefined,
                                       int* oopDispHrGlsDefined) {
    aci_CallFrame frame;
    cax_ElemCtrlParams p;
    p.SetHrGlsStiffness(hrGlsStiffness);
    p.SetBendingHrGls(bendingHrGls);
    p.SetDrillingHrGls(drillingHrGls);
    p.SetDisplHrGls(displHrGls);
    p.SetRotHrGls(rotHrGls);
    p.SetOOPDispHrGls(oopDispHrGls);
    // Compares against a freshly constructed object, so the defaults are defined in one place. The
    // flags are read only after this call: if just the rotational value differs from its default,
    // only rotHrGlsDefined becomes 1.
    p.FlagDataChanges(cax_ElemCtrlParams());
    auto put = [](int* out, bool v) {
        // Each output is optional; a null pointer skips that flag.
        if (out) *out = v ? 1 : 0;
    };
    put(hrGlsStiffnessDefined, p.m_hrGlsStiffnessDefined);
    put(bendingHrGlsDefined, p.m_bendingHrGlsDefined);
    put(drillingHrGlsDefined, p.m_drillingHrGlsDefined);
    put(displHrGlsDefined, p.m_displHrGlsDefined);
    put(rotHrGlsDefined, p.m_rotHrGlsDefined);
    put(oopDispHrGlsDefined, p.m_oopDispHrGlsDefined);
    return 0;
}

int cax_VirtualChildBPA_GetBP(cax_ENTITY* entity, void** out) {
    aci_CallFrame frame;
    // A null entity still writes null to the output, so the caller never reads a stale pointer.
    // Without an output there is no lookup.
    if (out) *out = entity ? acm_VirtualChildBPA::GetBP(Acis(entity)) : nullptr;
    return 0;
}

int cax_VirtualChildBPA_Change(cax_ENTITY* entity, void* virtualChild) {
    aci_CallFrame frame;
    if (entity) acm_VirtualChildBPA::Change(Acis(entity), virtualChild);
    return 0;
}

int cax_VirtualChildBPA_Delete(cax_ENTITY* entity) {
    aci_CallFrame frame;
    if (!entity) return 0;
    ENTITY* e = Acis(entity);
    aci_InModifyBracket([&](outcome&) {
        // Looked up inside the bracket and removed only if present, so deleting from an entity
        // without the attribute changes nothing and still returns 0.
        if (acm_VirtualChildBPA* a = acm_VirtualChildBPA::Find(e)) a->lose();
    });
    return 0;
}
