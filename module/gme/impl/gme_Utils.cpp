#include "gme/impl/gme_Utils.h"

#include "app/bme/bme_NodeData.h"

void gme_GetOptimumQuadDiagonalNodes(const bme_NodeData& nodes, const int* quad, unsigned& first, unsigned& second,
                                     unsigned& firstPos, unsigned& secondPos) {
    auto dist2 = [&](int a, int b) {
        const float* p = nodes.Coord(static_cast<unsigned>(a));
        const float* q = nodes.Coord(static_cast<unsigned>(b));
        double s = 0.0;
        for (int d = 0; d < 3; ++d) s += (double(p[d]) - q[d]) * (double(p[d]) - q[d]);
        return s;
    };
    if (dist2(quad[1], quad[3]) < dist2(quad[0], quad[2])) {
        first = static_cast<unsigned>(quad[1]);
        second = static_cast<unsigned>(quad[3]);
        firstPos = 1;
        secondPos = 3;
    } else {
        first = static_cast<unsigned>(quad[0]);
        second = static_cast<unsigned>(quad[2]);
        firstPos = 0;
        secondPos = 2;
    }
}
