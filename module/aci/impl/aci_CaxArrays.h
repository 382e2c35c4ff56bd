#pragma once
// Conversions between the flat interface's counted arrays (cax/impl/cax_Arrays.h: created and
// released there, from the application's array allocation) and the growable arrays of the
// modules that work on the kernel.
//
// Positions in a growable array are untyped pointers, each to three doubles x, y, z (a kernel
// SPAposition or a block of three doubles).

#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_EntityList.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_Types.h"

// --- growable arrays to flat arrays (new storage)
cax_IntArray aci_ToCaxIntArray(const aci_DynArray<int>& items);          // {0, null} when empty
cax_DoubleArray aci_ToCaxDoubleArray(const aci_DynArray<double>& items);
cax_ENTITY_LIST aci_ToCaxEntityList(const aci_DynArray<void*>& items);   // {null, 0} when empty
void aci_ToCaxPtrArray(const aci_DynArray<void*>& items, cax_VoidArray* out);   // null items when empty
void aci_ToCaxPointArray(const aci_DynArray<void*>& positions, cax_PointArray* out);
// Appends x, y, z of every position to the array (a new block replaces the old one); a null
// array is left alone.
void aci_AppendToCaxPointArray(const aci_DynArray<void*>& positions, cax_PointArray* array);
void aci_AppendPositionsToPointArray(const aci_DynArray<void*>& positions, cax_PointArray* array);

// --- flat arrays appended to growable arrays
// Reserves room for the existing items plus the array's count, then appends every item in
// order; a null array only reserves the existing size.
void aci_AppendIntArray(const cax_IntArray* array, aci_DynArray<int>& items);
// Appends, per point, a new block of three doubles (mem_Malloc) holding a copy of x, y, z; the
// growable array's owner releases these blocks with mem_Free. A null array does nothing.
void aci_AppendPointArray(const cax_PointArray* array, aci_DynArray<void*>& positions);
