/*
 * Creates, reads and removes two flag-carrying properties, seam crack and element sense, on kernel
 * entities. Both creators share one template, which builds the attribute inside a modify bracket
 * and reports whether it stayed attached. The readers look up the first property of their type
 * under direct access, without a bracket, and the deletion opens a modify bracket of its own.
 * Coedge handles are swapped for their edge first, so a mark made through one coedge is found
 * through any other coedge of that edge.
 */
#include "aci/impl/aci_caxSeamCrack.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_ElemGeomSenseProp.h"
#include "aci/impl/aci_SeamCrackProp.h"
#include "kernel/topology.h"

namespace {
ENTITY* EdgeOrEntity(cax_ENTITY* h) {
    ENTITY* e = h ? Acis(h) : nullptr;
    if (e && e->identity(1) == COEDGE_TYPE) return static_cast<COEDGE*>(e)->edge();
    return e;
}

template <class P, class R>
int FirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge, int kind,
                  int dominance, bool flag) {
    aci_CallFrame frame;
    ENTITY* target = EdgeOrEntity(entity);
    // A null or empty id array gives 0 here. The constructor takes this first id alone, while
    // AttachTo below receives the whole array.
    const int firstId = featureIds && featureIds->items && featureIds->count > 0 ? featureIds->items[0] : 0;
    // Starts false so that a kernel error before AttachTo returns still yields status 1.
    bool attached = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // Built with a null owner: attaching is left to AttachTo, which can refuse the target.
        P* p = new P(nullptr, firstId, howToSplit, howToMerge, kind, static_cast<unsigned>(dominance), R(flag));
        attached = p->AttachTo(target, featureIds);
    });
    return bracket.Failed() || !attached ? 1 : 0;
}
}  // namespace

int cax_SeamCrackPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                   int propertyKind, int dominanceLevel, int* seamCrack) {
    const bool flag = seamCrack && *seamCrack == 1;
    return FirstCreation<aci_SeamCrackProp, cax_SeamCrack>(entity, featureIds, howToSplit, howToMerge, propertyKind,
                                                           dominanceLevel, flag);
}

int cax_SeamCrackProp_HasSeamCrack(cax_ENTITY* entity, int* out) {
    aci_CallFrame frame;
    aci_DirectAccess direct;
    const aci_SeamCrackProp* p = aci_SeamCrackProp::Find(EdgeOrEntity(entity));
    // 0 covers both a missing property and a cleared flag; the return value tells the two apart.
    if (out) *out = p && p->Flag() ? 1 : 0;
    return p ? 1 : 0;
}

int cax_SeamCrackProp_SeamCrackDelProp(cax_ENTITY* entity) {
    aci_CallFrame frame;
    ENTITY* e = EdgeOrEntity(entity);
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // One call removes one property at most, and finding none still counts as success.
        if (aci_SeamCrackProp* p = aci_SeamCrackProp::Find(e)) p->lose();
    });
    return bracket.Failed() ? 0 : 1;
}

int cax_ElemGeomSensePropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                       int propertyKind, int dominanceLevel, int* sense) {
    // A null sense stores false, whereas the getter reports 1 for an entity without the property,
    // so the two cases read differently.
    const bool flag = sense && *sense == 1;
    return FirstCreation<aci_ElemGeomSenseProp, cax_ElemGeomSense>(entity, featureIds, howToSplit, howToMerge,
                                                                   propertyKind, dominanceLevel, flag);
}

int cax_ElemGeomSenseProp_GCHasElemGeomSenseProp(cax_ENTITY* entity, int* out) {
    aci_CallFrame frame;
    aci_DirectAccess direct;
    if (out) *out = aci_ElemGeomSenseProp::Find(EdgeOrEntity(entity)) ? 1 : 0;
    return 0;
}

int cax_ElemGeomSenseProp_GetElemGeomSense(cax_ENTITY* entity, int* out) {
    aci_CallFrame frame;
    aci_DirectAccess direct;
    const aci_ElemGeomSenseProp* p = aci_ElemGeomSenseProp::Find(EdgeOrEntity(entity));
    if (out) *out = p ? (p->Flag() ? 1 : 0) : 1;
    return p ? 0 : 1;
}
