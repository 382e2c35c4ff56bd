#pragma once
// Whether the surface mesh of a sheet crosses itself. The mesher kits' own check takes closed
// surfaces only (it refuses a side used once before it looks for crossings), and a sheet's mesh is
// open along its free edges: here triangles are binned by their boxes and each pair of one bin
// that shares no side is tested, a side of either passing through the other (for a pair sharing a
// corner, the side of each away from that corner).

#include <vector>

#include "tet/impl/tet_CrossingCheck.h"

// `xyz` holds 3 coordinates a node, `triangles` 3 0-based node indices a triangle: kClean, or
// kCrossing with every triangle of a crossing pair (ascending, each once).
tet_CrossingCheck CheckOpenSurfaceCrossings(const std::vector<double>& xyz, const std::vector<int>& triangles);
