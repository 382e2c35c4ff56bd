#pragma once
// Fitting of a surface to a closed loop of edges (and optional interior points): the samples
// are projected onto their least-squares plane, their heights above it approximated by the
// multilevel B-spline approximation, the control net faired inside the loop, and the spline
// moved back into model space.

#include "aci/impl/aci_DynArray.h"

class ENTITY_LIST;
class surface;

// edges: the loop's edges in loop order. interiorPoints: point records (cax_Point, mem_Malloc)
// that this call releases; the array is emptied so that no entry can be used again.
// surface: null on failure, else a new surface the caller deletes. tolerance: the largest of
// SPAresabs, the tolerant edges' tolerances and the fit's error (set also on failure).
// fairIterations: iteration limit of the net fairing (0 leaves the net as fitted).
bool aci_CreateMbaSurface(const ENTITY_LIST& edges, aci_DynArray<void*>& interiorPoints, surface*& surf,
                          double& tolerance, int fairIterations);
