#pragma once
// Bodies of the face and cell tests, built on the kernel layer in a translation unit of their
// own (the kernel's entity-kind constants and the model's component kinds share names). Bodies
// come with their cells attached unless said otherwise.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

namespace face_cell {

// Starts the modeller with the attribute classes registered (once).
void Start();

// The block [0, 10]^3.
cax_BODY BlockBody();
// A cylinder of radius 2 from z = 0 to z = 5.
cax_BODY CylinderBody();
// A cone of base radius 2 at z = 0 and height 4, its apex at (0, 0, 4).
cax_BODY ConeBody();
// The block [0, 10]^3 partitioned at x = 4: two cells sharing one face.
cax_BODY PartitionedBody();
// The block [0, 10]^3 with the block [4, 6]^3 inside it as a cell of its own, enclosed by the
// outer cell on every side.
cax_BODY EnclosedBody();
// The block [0, 10]^3 without cells; and its face at z = 10.
cax_BODY PlainBlockBody();
// A sheet: half an ellipse (centre (3, 0, 0), in the x-z plane) revolved about the z axis, one
// spline face periodic in u only.
cax_BODY RevolvedArcBody();
// The plate [-5, 5] x [-5, 5] x [-1, 1] with a round boss of radius 2 on it up to z = 3: the
// plate's top face has the boss's foot as its hole loop.
cax_BODY PlateWithBossBody();
// A body of one square face, [0, 10]^2 at z = 0, whose edges are all free.
cax_BODY SquareSheetBody();
cax_FACE TopFaceOf(cax_BODY body);
cax_CELL FirstCellOf(cax_BODY body);
void DeleteBody(cax_BODY body);

}  // namespace face_cell
