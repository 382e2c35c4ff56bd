#pragma once
// The component kind of the geometric model as a scripting and stored-name enumeration.

#include "gml/impl/gml_Types.h"
#include "omu_PrimEnum.h"

OMU_PRIMENUM_DECLARE_TABLE(gml_CompType, 1)

using gml_CompType_Enum = omu_PrimEnum<gml_CompType, 1>;
