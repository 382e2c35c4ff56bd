#pragma once
// The main job's placed old sketch: a rectangle on the block's top face, put in its plane by a
// plane reference to the face and an up line along one of its edges, and tied by coincidence of
// one corner to a corner vertex of the face; then the block is moved and the sketch follows.

#include "cax/impl/cax_Handles.h"

// A feature list over a model of the body (the model takes it; the body is the 20 x 20 x 20 block
// centred at the origin, its top face at z = 10) with a part instance and a sketch-based feature
// holding the old sketch. The first regeneration realigns the sketch on the top face; the
// placement's offset and the tied vertex, taken through the sketch's transform, are printed
// beside the model vertex. Then the instance is translated by (5, -3, 2), the list regenerated and
// the same printed again. True when the tied vertex lies on the model vertex both times.
bool RunSketchPlacement(cax_BODY body);
