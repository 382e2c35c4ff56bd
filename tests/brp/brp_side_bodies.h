#pragma once
// Bodies whose faces have a side to pick, for the hit records' side queries: made through the
// kernel fixtures in a file of their own (the kernel's names and the geometric model's are not
// included together).
#include "aci/impl/aci_Handles.h"

namespace brp_test {
// The unit square sheet in z = 0: one face open on both sides (null handle when refused).
cax_BODY SquareSheetBody();
// The block [0, 10]^3 partitioned at x = 4: the face x = 4 has a cell on each side.
cax_BODY PartitionedBlockBody();
}  // namespace brp_test
