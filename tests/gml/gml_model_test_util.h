#pragma once
// Helpers of the geometric-model tests. The kernel layer's entity-type constants share names
// with the model's component kinds, so a test file includes either the kernel's headers or the
// model's, never both: everything that needs the kernel layer lives in the helper's own file and
// is reached here through flat-interface handles.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_CoedgeMpTable.h"

namespace gml_modeltest {

// Starts the modeller with the attribute restore definitions (once).
void Start();

// Bodies of the shared kernel fixtures (null handle when the kernel refused): the block
// [0, 10]^3, a cuboid of the widths, the block with coplanar face pairs along x = 4.
cax_BODY Block();
cax_BODY Cuboid(double x, double y, double z);
cax_BODY BlockWithSeams();
// A sheet body of nx x ny unit squares in z = 0 sharing their edges.
cax_BODY SquareSheet(int nx, int ny);

// Imprints the planar quadrilateral of the four corners onto the body (splitting the faces it
// crosses).
bool ImprintQuad(cax_BODY body, const double corners[4][3]);
// Merges the two top faces of a block with seams across their seam edge.
bool MergeTopSeam(cax_BODY body);
// Mid-point subdivision records of a face with one four-sided loop: per side its coedge, the
// parameter of its mid-point, fraction 0.5 and two divisions each way, and the side's start
// vertex as the corner. False when the face has no such loop.
bool QuadMidPointRecords(cax_ENTITY face, cax_CoedgeMpTable records[4], cax_ENTITY corners[4]);
// Deletes a body that no model owns.
void DeleteBody(cax_BODY body);

}  // namespace gml_modeltest
