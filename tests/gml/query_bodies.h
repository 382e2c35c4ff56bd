#pragma once
// Kernel bodies (the modeller started as face_cell::Start does) and kernel steps for the tests of the model's queries, checks and summary, in a
// translation unit of their own (the kernel's entity-kind constants and the model's component
// kinds share names). Null handles where the kernel refused.

#include <vector>

#include "aci/impl/aci_Handles.h"

namespace query_test {

struct Xyz {
    double x, y, z;
};

// A cuboid [0, x] x [0, y] x [0, z] with its cell attached.
cax_BODY CuboidWithCell(double x, double y, double z);
// An open polyline wire through the points.
cax_BODY Wire(const std::vector<Xyz>& points);
// Two lumps in one body: a sheet of 2 x 1 unit squares in z = 0 (two faces, seven edges) and
// an open wire of three edges away from it.
cax_BODY SheetAndWire();
// Moves one vertex of the body off its edges (the kernel check then reports the body).
bool DisplaceVertex(cax_BODY body);
// Makes every following body check fail with the kernel error (0: checks run normally again).
void RaiseCheckError(int error);
void DeleteBody(cax_BODY body);

}  // namespace query_test
