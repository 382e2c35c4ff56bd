#pragma once
// A cuboid body for the datum store's tests, made through the kernel fixtures in a file of its
// own (the kernel's names and the geometric model's are not included together).
#include "aci/impl/aci_Handles.h"

namespace brp_test {
// Starts the modeller (once) and makes a 10 x 20 x 30 cuboid.
cax_BODY DatumBody();
}  // namespace brp_test
