#pragma once
// What the seam queries and the seam split search (acm_FaceSeam.cpp, acm_FaceSeamSplits.cpp)
// share: a face's surface, a loop's coedges and a point of the flat interface as a position.
#include <vector>

#include "cax/impl/cax_Types.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

namespace acm_seam {

inline const surface& Surf(const FACE* face) { return face->geometry()->equation(); }

// The coedges of a loop from its first along next.
inline std::vector<COEDGE*> LoopCoedges(LOOP* loop) {
    std::vector<COEDGE*> out;
    COEDGE* first = loop ? loop->start() : nullptr;
    for (COEDGE* c = first; c; c = c->next()) {
        out.push_back(c);
        if (c->next() == first || out.size() > 100000) break;
    }
    return out;
}

inline SPAposition Pos(const cax_Point& p) { return SPAposition(p.x, p.y, p.z); }

}  // namespace acm_seam
