#pragma once
// All mesh-control records of the flat interface.

#include "cax/impl/cax_ElemControls.h"
#include "cax/impl/cax_ElemCtrlParams.h"
#include "cax/impl/cax_ElemGeomSense.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_MeshControls.h"
#include "cax/impl/cax_SeamCrack.h"
#include "cax/impl/cax_SeedControls.h"
#include "cax/impl/cax_SweepOptions.h"
