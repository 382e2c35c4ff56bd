#pragma once
// Edits of a model's kernel body in place, as a feature's regeneration makes them (surviving
// entities keep their attributes and back pointers). Handles only: the kernel headers stay in
// vtp_body_edits.cpp.

#include "aci/impl/aci_Handles.h"

namespace vtp_edits {

// Moves the body by (dx, dy, dz). False when the kernel refused.
bool Translate(cax_BODY body, double dx, double dy, double dz);
// Cuts a round hole of the radius through the body along the axis (0 x, 1 y, 2 z) through the
// point (the hole runs from -50 to 50 along the axis about it), with the kernel's merging of
// faces on one surface off (the split faces stay apart). False when the kernel refused.
bool CutHole(cax_BODY body, int axis, double x, double y, double z, double radius);

// The block [0, 10]^3 partitioned at x = 4 (two cells sharing the face x = 4: the edges of that
// face have three faces around them) and a round cylinder (its circular edges closed on one
// vertex each); null when the kernel refused.
cax_BODY PartitionedBlockBody();
cax_BODY CylinderBody();

// Turns the coedge of the body's edge from `from` to `to` (either way) so that it runs the same
// way as its partner, as where two faces with opposite normals meet. False when there is no
// such edge with a partner.
bool MakePartnersRunAlike(cax_BODY body, double fx, double fy, double fz, double tx, double ty, double tz);

// The body written to a kernel save file (text form) and read back: the restored body (owned by
// the caller), null when either step failed.
cax_BODY ThroughSaveFile(cax_BODY body);

// Two separate blocks in one body, [0, 4] x [0, 10] x [0, 10] and [6, 10] x [0, 10] x [0, 10]
// (a cell each once cells are attached); null when the kernel refused.
cax_BODY TwoBlocksBody();
// Cuts the slab x0 <= x <= x1 (over all y and z of the blocks) out of the body. False when the
// kernel refused.
bool CutSlab(cax_BODY body, double x0, double x1);
// Cuts the box [x0, x1] x [y0, y1] x [z0, z1] out of the body. False when the kernel refused.
bool CutBox(cax_BODY body, double x0, double x1, double y0, double y1, double z0, double z1);

// The virtual-topology mark of an entity (a coedge: its edge's), as stored in the kernel.
struct Mark {
    bool found = false;
    int featureId = 0;
    int splitRule = 0, mergeRule = 0, propertyKind = 0, dominance = 0;
    int kind = 0;   // 1 soft, 2 child, 0 disabled
};
Mark MarkOf(cax_ENTITY entity);

}  // namespace vtp_edits
