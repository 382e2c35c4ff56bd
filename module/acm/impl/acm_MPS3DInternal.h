#pragma once
// Helpers shared by the source files of acm_MPS3D (not for use outside the module).

#include <vector>

class ATTRIB_FACECFACE;
class COEDGE;
class FACE;

namespace acm_mps3d {

constexpr int kWalkGuard = 100000;

std::vector<COEDGE*> LoopOf(const FACE* f);

FACE* FaceOf(const COEDGE* c);

// The cell face attribute of a face; null (message stored) when there is none.
ATTRIB_FACECFACE* CellData(const FACE* f, const char* message);

}  // namespace acm_mps3d
