/*
 * Keeps boxes as a minimum and a maximum corner and derives size, centre, growth and overlap from
 * them. A box whose maximum lies below its minimum on some axis counts as empty, and growth starts
 * from such a box by taking over the first point or box whole.
 */
#include "cax/impl/cax_BBox.h"

#include <algorithm>

#include "cax/impl/cax_Point.h"

namespace {
cax_Point Low(const cax_BBox& b) { return cax_Point{b.minX, b.minY, b.minZ}; }
cax_Point High(const cax_BBox& b) { return cax_Point{b.maxX, b.maxY, b.maxZ}; }
}  // namespace

void cax_BBox_Init(cax_BBox* box) { *box = cax_BBox{0.0, 0.0, 0.0, -1.0, -1.0, -1.0}; }

void cax_BBox_SetLowHigh(cax_BBox* box, const cax_Point& low, const cax_Point& high) {
    *box = cax_BBox{low.x, low.y, low.z, high.x, high.y, high.z};
}

double cax_BBox_GetLength(const cax_BBox& box, int axis) {
    switch (axis) {
        case 0: return box.maxX - box.minX;
        case 1: return box.maxY - box.minY;
        case 2: return box.maxZ - box.minZ;
        default: return 0.0;
    }
}

cax_Point cax_BBox_GetCenter(const cax_BBox& box) { return cax_Point_GetMidPoint(Low(box), High(box)); }

cax_Point cax_BBox_GetCenter(cax_Point* out, const cax_BBox& box) {
    const cax_Point c = cax_BBox_GetCenter(box);
    if (out) *out = c;
    return c;
}

// One inverted axis is enough. Equal corners are not empty, so a box around a single point has
// size 0.0 and not -1.0.
bool cax_BBox_IsEmpty(const cax_BBox& box) {
    return box.maxX < box.minX || box.maxY < box.minY || box.maxZ < box.minZ;
}

double cax_BBox_Size(const cax_BBox& box) {
    // Without this test the box from cax_BBox_Init would report the positive distance between its
    // inverted corners.
    if (cax_BBox_IsEmpty(box)) return -1.0;
    return cax_Point_GetDistance(Low(box), High(box));
}

void cax_BBox_Transform(cax_BBox* box, const cax_Transform& t) {
    cax_Point lo = Low(*box), hi = High(*box);
    cax_Point_Transform(&lo, t);
    cax_Point_Transform(&hi, t);
    cax_BBox_SetLowHigh(box, lo, hi);
}

void cax_BBox_Add(cax_BBox* box, const cax_Point& p) {
    // The corners of an empty box are only markers and must not be merged: adding (5,5,5) to a
    // freshly initialised box would otherwise give a minimum of (0,0,0).
    if (cax_BBox_IsEmpty(*box)) {
        cax_BBox_SetLowHigh(box, p, p);
        return;
    }
    box->minX = std::min(box->minX, p.x);
    box->minY = std::min(box->minY, p.y);
    box->minZ = std::min(box->minZ, p.z);
    box->maxX = std::max(box->maxX, p.x);
    box->maxY = std::max(box->maxY, p.y);
    box->maxZ = std::max(box->maxZ, p.z);
}

void cax_BBox_AddBBox(cax_BBox* box, const cax_BBox& other) {
    if (cax_BBox_IsEmpty(*box)) {
        *box = other;
        return;
    }
    box->minX = std::min(box->minX, other.minX);
    box->minY = std::min(box->minY, other.minY);
    box->minZ = std::min(box->minZ, other.minZ);
    box->maxX = std::max(box->maxX, other.maxX);
    box->maxY = std::max(box->maxY, other.maxY);
    box->maxZ = std::max(box->maxZ, other.maxZ);
}

// Two intervals are apart exactly when their union is longer than both lengths together, and one
// such axis separates the boxes. [0,2] and [1,4] give 4 against 5 and overlap; [0,1] and [3,4]
// give 4 against 2 and do not. Touching intervals such as [0,1] and [1,2] give 2 against 2 and
// count as intersecting.
bool cax_BBox_Intersect(const cax_BBox& a, const cax_BBox& b) {
    const double amin[3] = {a.minX, a.minY, a.minZ}, amax[3] = {a.maxX, a.maxY, a.maxZ};
    const double bmin[3] = {b.minX, b.minY, b.minZ}, bmax[3] = {b.maxX, b.maxY, b.maxZ};
    for (int i = 0; i < 3; ++i) {
        const double unionExtent = std::max(amax[i], bmax[i]) - std::min(amin[i], bmin[i]);
        if (unionExtent > (amax[i] - amin[i]) + (bmax[i] - bmin[i])) return false;
    }
    return true;
}
