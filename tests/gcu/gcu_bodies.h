#pragma once
// Bodies for the part scene's suites, made through the kernel fixtures in a file of their own
// (the kernel's names and the geometric model's are not included together).
#include "aci/impl/aci_Handles.h"

namespace gcu_test {
// The unit square sheet in z = 0, open on both sides: its face is a shell face.
cax_BODY SheetBody();
// A wire body of one straight edge from (0, 0, 0) to (5, 0, 0).
cax_BODY WireBody();
}  // namespace gcu_test

namespace gcu_test {
// A closed circular cylinder of radius 2 and height 5 on z = 0: one cylindrical face, two planar.
cax_BODY CylinderBody();
}  // namespace gcu_test
