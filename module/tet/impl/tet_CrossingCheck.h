#pragma once
// Whether a closed triangle surface crosses itself, asked before it goes to a bridge: both
// bridges refuse such a surface, and knowing which triangles cross lets the caller mend the
// faces they lie on first. The check is the mesher kits' own (run alone, without meshing).
#include <string>
#include <vector>

struct tet_CrossingCheck {
    enum Outcome {
        kClean,       // no two triangles cross or touch away from shared nodes and sides
        kCrossing,    // `triangles` lists crossing ones: those the kits' check names (at most
                      // 64, one of each pair) and the triangles they cross
        kNotChecked,  // the surface is not one the check takes (open, non-manifold, flat
                      // triangles, bad indices) or the check did not finish: `why` says which
    };
    Outcome outcome = kNotChecked;
    std::vector<int> triangles;  // 0-based triangle indices, ascending, each once
    std::string why;
    // kNotChecked on a fault of the surface: the nodes and triangles at it (the first ones the
    // kits' check found, 0-based, ascending), so that the caller can name where the surface is at fault.
    std::vector<int> faultNodes, faultTriangles;
};

// `xyz` holds 3 coordinates a node, `triangles` 3 0-based node indices a triangle. An interrupt
// of the application's work-in-progress ends the check (kNotChecked, "interrupted").
tet_CrossingCheck tet_CheckCrossings(const std::vector<double>& xyz, const std::vector<int>& triangles);

// Whether the segment pq passes through the triangle abc (touching counts), its ends on either
// side of the triangle's plane or one of them in it (a segment lying in the plane is left:
// coplanar neighbours touch without crossing). Points of 3 coordinates.
bool tet_SegmentHitsTriangle(const double* p, const double* q, const double* a, const double* b, const double* c);
