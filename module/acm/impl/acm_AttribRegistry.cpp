/*
 * Adds and removes, through static calls on the classes themselves, the restore definitions of the
 * mesh-control attributes, so that saved records of these attributes can be turned back into
 * objects. The two functions name the same classes in the same order.
 */
#include "acm/impl/acm_AttribRegistry.h"

#include "acm/impl/acm_EdgeSeedProp.h"
#include "acm/impl/acm_ElemTypeProp.h"
#include "acm/impl/acm_MapRegionProp.h"
#include "acm/impl/acm_MeshStyleProp.h"
#include "acm/impl/acm_PartSeedProp.h"
#include "acm/impl/acm_SweepRevRegionProp.h"
#include "acm/impl/acm_VirtualChildBPA.h"

void acm_RegisterAttributeRestoreDefs() {
    acm_EdgeSeedProp::RegisterRestoreDef();
    acm_ElemTypeProp::RegisterRestoreDef();
    acm_MapRegionProp::RegisterRestoreDef();
    acm_MeshStyleProp::RegisterRestoreDef();
    acm_PartSeedProp::RegisterRestoreDef();
    acm_SweepRevRegionProp::RegisterRestoreDef();
    acm_VirtualChildBPA::RegisterRestoreDef();
}

// A class added to the registration needs its line here too, or its definition outlives the
// shutdown.
void acm_UnregisterAttributeRestoreDefs() {
    acm_EdgeSeedProp::UnregisterRestoreDef();
    acm_ElemTypeProp::UnregisterRestoreDef();
    acm_MapRegionProp::UnregisterRestoreDef();
    acm_MeshStyleProp::UnregisterRestoreDef();
    acm_PartSeedProp::UnregisterRestoreDef();
    acm_SweepRevRegionProp::UnregisterRestoreDef();
    acm_VirtualChildBPA::UnregisterRestoreDef();
}
