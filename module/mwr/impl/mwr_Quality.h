#pragma once
// The element quality the writers hand out with a mesh: the mean ratio of each element's
// corners, 1 for the regular shape, falling towards 0 as it degenerates and below 0 when it is
// inside out (tetrahedra; triangles and quadrilaterals have no inside and stay at or above 0).
// Quadrilaterals take the worst of their four corner triangles.
#include <vector>

class bme_Mesh;

std::vector<float> mwr_ElementQuality(const bme_Mesh& mesh);
