/*
 * Chooses between the two diagonals of a quadrilateral by where its largest corner angle lies.
 */
#include "gme/impl/gme_Utils.h"

#include "app/bme/bme_NodeData.h"
#include "gme/impl/gme_QuadTriMeshConvertor.h"

void gme_GetOptimumQuadDiagonalNodes(const bme_NodeData& nodes, const int* quad, unsigned& first, unsigned& second,
                                     unsigned& firstPos, unsigned& secondPos) {
    unsigned corner = 0;
    double angle = 0.0;
    gme_GetLargestQuadCornerAngle(nodes, quad, corner, angle);
    // Opposite corners share a diagonal, so parity decides: corner 3 gives positions 1 and 3.
    firstPos = (corner & 1u) ? 1u : 0u;
    secondPos = firstPos + 2u;
    first = static_cast<unsigned>(quad[firstPos]);
    second = static_cast<unsigned>(quad[secondPos]);
}
