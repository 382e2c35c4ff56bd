#pragma once
// All geometry-value functions of the flat interface.

#include "cax/impl/cax_BBox.h"
#include "cax/impl/cax_PersId.h"
#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_StLine.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Types.h"
#include "cax/impl/cax_Util.h"
#include "cax/impl/cax_Vector.h"
