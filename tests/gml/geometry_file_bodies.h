#pragma once
// Kernel-side helpers of the geometry-file tests, in a translation unit of their own (the
// kernel's entity-kind constants and the model's component kinds share names).

#include <string>

#include "cax/impl/cax_Handles.h"
#include "cax/impl/cax_Types.h"

namespace geometry_file_bodies {

// Writes a kernel save file of two bodies through the flat interface: the block
// [0, 10] x [0, 20] x [0, 30] shifted to start at (1, 2, 3), then a 2 x 1 planar sheet turned
// 40 degrees about the x axis and moved to start at (-7, 3, 5) (it reaches x < 0). False when
// the kernel refused. The bodies are deleted again.
bool WriteTwoBodyFile(const std::string& path);
// Writes a kernel save file of two loose line edges (no body) that meet at a corner in the plane
// z = 4; false when the kernel refused or the save failed.
bool WriteLooseEdgesFile(const std::string& path);

// The sheet's corner (0, 0, 0) after its placement in that file.
inline constexpr double kSheetOrigin[3] = {-7.0, 3.0, 5.0};

// Extent of the body's vertices along each axis.
struct Extent {
    double min[3];
    double max[3];
};
Extent VertexExtent(cax_BODY body);
// The text of the body's attribute of that name, "" when it has none.
std::string StringAttribute(cax_BODY body, const char* name);
void DeleteBody(cax_BODY body);

// While alive, the kernel's interrupt checker throws std::bad_alloc (a kernel allocation that
// fails in the middle of its work).
class KernelAllocationFails {
public:
    KernelAllocationFails();
    ~KernelAllocationFails();
    KernelAllocationFails(const KernelAllocationFails&) = delete;
    KernelAllocationFails& operator=(const KernelAllocationFails&) = delete;

private:
    void (*m_Saved)(const char*);
};

}  // namespace geometry_file_bodies
