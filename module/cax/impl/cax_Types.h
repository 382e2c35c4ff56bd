#pragma once
// Plain value records of the flat interface. They carry no behaviour of their own; the
// arithmetic on them lives in cax_Point.h, cax_Vector.h, cax_BBox.h, cax_Transform.h,
// cax_StLine.h, cax_Util.h and cax_PersId.h (cax_GeomValues.h includes them all).
//
// Calling convention of the value functions: what a function only reads is passed by const
// reference, what it changes or writes is passed by pointer, and results come back by value.

struct cax_Point {
    double x;
    double y;
    double z;
};

struct cax_Vector {
    double x;
    double y;
    double z;
};

// Minimum corner, then maximum corner. Empty when, on some axis, the maximum is below the
// minimum; cax_BBox_Init gives the empty box (0, 0, 0) .. (-1, -1, -1).
struct cax_BBox {
    double minX, minY, minZ;
    double maxX, maxY, maxZ;
};

// 4 x 4 matrix stored row by row: rotation in rows/columns 0..2, translation in column 3 of
// rows 0..2; row 3 is (0, 0, 0, 1) after cax_Transform_FillIdentity. A point maps to R p + t.
struct cax_Transform {
    double m[4][4];
};

// Persistent identifier: the entity number, then the feature code (creating feature id times
// 2, plus the context flag in the lowest bit). {0, 0} is the null identifier.
struct cax_PersId {
    int first;   // entity number
    int second;  // feature code
};

// Counted arrays of the flat interface: count first. Storage comes from the application's array
// allocation and is released by the receiver with the matching clear function (mem_Free).
struct cax_IntArray {
    int count;
    int* items;
};

struct cax_DoubleArray {
    int count;
    double* values;
};

// count is the number of doubles, three per point (x, y, z of point i at 3i, 3i + 1, 3i + 2).
struct cax_PointArray {
    int count;
    double* values;
};

struct cax_VoidArray {
    int count;
    void** items;
};
