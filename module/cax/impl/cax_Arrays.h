#pragma once
// Counted arrays of the flat interface (cax_IntArray, cax_DoubleArray, cax_PointArray,
// cax_VoidArray: count first): their creation and release.
//
// Storage comes from the application's array allocation (mem_OperatorNewThrowBuiltin, which
// throws on exhaustion) and goes back with mem_Free; whoever receives an array releases it
// with the matching clear function. A point array counts doubles, three per point.

#include "cax/impl/cax_Types.h"

// --- creation (n < 0 is taken as 0) and release
cax_IntArray cax_CreateIntArray(int n);          // storage allocated also for n = 0
cax_DoubleArray cax_CreateDoubleArray(int n);
cax_PointArray cax_CreatePointArray(int nDoubles);
cax_VoidArray cax_CreateVoidArray(int n);
void cax_ClearIntArray(cax_IntArray* a);          // storage released, {0, null}; null ignored
void cax_ClearDoubleArray(cax_DoubleArray* a);
void cax_ClearPointArray(cax_PointArray* a);
void cax_ClearVoidArray(cax_VoidArray* a);
