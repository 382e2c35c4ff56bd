#pragma once
// The region a solid's faces enclose, for a solid whose own faces cross each other. A modeller
// that sweeps a lead round a bend tighter than the lead's radius, or joins two leads by letting
// one run on into the other, writes one shell whose faces pass through each other: the engine's
// check calls each face sound, but no surface mesh of those faces can keep clear of itself. The
// region is what a Boolean union of the overlapping pieces would have made: the faces are split
// where they cross, the cells they bound are found, and the cells inside the solid are joined into
// one solid bounded by the outermost pieces.
//
// Every cell the split faces bound is inside: those the faces wind round, and a pocket they wind
// round no times, where a bend pinched past its axis turns its faces inside out round a space
// within the lead. Only lumps of one shell are rebuilt, so no cell is a void of the solid.

#include <vector>

#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"

class BODY;
class FACE;

struct enclosed_region_report {
    int lumps = 0;    // lumps of the body
    int rebuilt = 0;  // of those, rebuilt as their region (their own faces crossed or touched)
    int first = 0;    // the first rebuilt lump (1-based, in the body's order); 0 for none
    double volume_before = 0.0, volume_after = 0.0;  // of the rebuilt lumps: as their faces gave it, and after
    int split_at_touching = 0;  // faces split along a line where their lump touches itself
};

// A new body (region) for the body: each lump whose faces cross each other is the region they
// enclose, every other lump as it was; the body itself is left as it is. Where a region rebuilt
// touches itself along a line inside one of its faces, that face is split along the line
// (split_at_touching_lines), in the same call. With `touching`, so is such a face of a lump whose
// faces do not cross, and the lump counts as rebuilt; without, those lines stay as the solid
// brought them (a mesh may keep clear of them). A
// lump of several shells (solids side by side, a void) or with faces inside it (cells sharing a
// face) is left as it is. Fails, with region null, with BAD_ARGUMENT when no lump's faces cross
// (or touch so, with `touching`): nothing to rebuild; and API_FAILED when the engine cannot split
// the faces or the region it finds is not one valid solid per lump.
// Faces `near` (of the body, where the caller saw the crossing) narrow the search: only crossings
// with one of them are looked for, which costs those faces alone instead of every pair of faces;
// where none of them is found crossing, every face is asked.
outcome api_enclosed_region(BODY* body, BODY*& region, enclosed_region_report* report = nullptr,
                            const std::vector<FACE*>& near = {}, bool touching = false);
