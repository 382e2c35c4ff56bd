#pragma once
// The main job's merge and smoothing step on the partitioned part, in a translation unit of its
// own (the model's component kinds and the kernel's entity-kind constants share names).

#include "cax/impl/cax_Handles.h"

// Builds the geometric model of the partitioned part (which takes the body), hand-builds a
// hexahedral grid of each of its two cells (around the half hole, crowded toward it), merges the
// two grids along the faces they share and smooths the merged mesh's cells; prints the node and
// element counts and the worst aspect ratio and angular deviation before and after. True when
// the grids merged and smoothing made the worst aspect ratio no worse.
bool RunMergeAndSmooth(cax_BODY partitioned);
