#pragma once
// The faults the check finds in a closed body read from outside, healed where the engine's own
// fixing or a tolerance mends them, and sorted by whether they leave the part's shape sound:
// a reader that writes parameter curves a little loose, or a loop the engine's classification
// finds turned the wrong way on a periodic surface, bounds the same volume as a valid body; a
// face without its surface or a shell with free edges does not.

#include "kernel/entity_list.h"
#include "kernel/kernel_base.h"

class BODY;

// What api_heal_body_faults did.
struct body_fault_heal {
    int faces_before = 0;          // faces the engine's check named before healing
    int faces_fixed = 0;           // of those, mended by the engine's fixing of faces and wires
    int loop_vertices = 0;         // vertices whose tolerance was raised to close their faces' loops
    double loop_tolerance = 0.0;   // the largest tolerance so given
    int faces_after = 0;           // faces the engine's check still names
};

// Heals the faults the engine's check finds in the body's faces: first the engine's fixing of
// faces and wires (no sewing, no solids made), then, on a face whose only fault is a loop that
// closes in space but not in the face's parameters (its parameter curves end a little off the
// vertices they share), the tolerance of the loop's vertices raised, ten times at a step, up to
// the largest tolerance healing gives, until the face checks valid. Nothing else of the body
// changes; a face these do not mend stays as it was. Runs in its own bracket: on an error the
// body is as it was.
outcome api_heal_body_faults(BODY* body, body_fault_heal& healed);

// The entities the check finds faulty, sorted: `sound` those whose faults leave the shape sound
// (a geometry off its neighbour by a tolerance, a loop not closed in the face's parameters though
// its edges share their vertices, a loop's orientation), `unsound` the rest (free edges, open or
// crossing loops, missing geometry, shells and solids). A body whose unsound list is empty bounds
// its volume as a valid one would.
outcome api_sort_body_faults(BODY* body, ENTITY_LIST& sound, ENTITY_LIST& unsound);
