#include "app/omu/omu_Atom.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gmu/impl/gmu_IPOnEdge.h"
#include "ipe/impl/ipe_FindIPOnEdge.h"

namespace {

// The editor and adapter atoms, and the lookup of an edge's interesting point that the point
// references on model geometry (a lower layer) reach through an installed function. The atoms
// stay after the module stops.
void ipe_StartUp() {
    omu_Atom::CreateAtom("ipe_IPEditor");
    omu_Atom::CreateAtom("ipe_FeatureAdapter");
    gmu_SetIPOnEdgeFinder(&ipe_NewIPOnEdgeHit);
}

void ipe_ShutDown() {
    if (gmu_GetIPOnEdgeFinder() == &ipe_NewIPOnEdgeHit) gmu_SetIPOnEdgeFinder(nullptr);
}

}  // namespace

CAE_MODULE_FRAME(ipe, ipe_StartUp, ipe_ShutDown)
