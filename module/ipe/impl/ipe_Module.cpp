#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gmu/impl/gmu_IPOnEdge.h"
#include "ipe/impl/ipe_Lookup.h"

namespace {

// The point references on model geometry sit on a lower layer and reach the lookup of an edge's
// interesting point through this installed function.
void ipe_StartUp() { gmu_SetIPOnEdgeFinder(&ipe_NewIPOnEdgeHit); }

void ipe_ShutDown() {
    if (gmu_GetIPOnEdgeFinder() == &ipe_NewIPOnEdgeHit) gmu_SetIPOnEdgeFinder(nullptr);
}

}  // namespace

CAE_MODULE_FRAME(ipe, ipe_StartUp, ipe_ShutDown)
