#pragma once
// The part read through its geometry scripting objects as a script would read it: the lengths of
// the part's "vertices", "edges", "faces" and "cells" arrays, "getSize" of each cell (the kernel's
// volume), "getRadius" of every circular edge, and "findAt" at each face's "pointOn", which must
// give that face back.
#include <string>
#include <vector>

struct GeometryObjectFacts {
    std::string path;                       // the part's script path
    int vertices = 0, edges = 0, faces = 0, cells = 0;
    double cellSize = 0.0;                  // the sum of the cells' "getSize"
    std::vector<double> radii;              // "getRadius" of the circular edges, in edge order
    int facesFoundBack = 0;                 // faces that "findAt" at their "pointOn" gives back
    std::string difference;                 // what went wrong, empty when nothing did
};

// Reads the model under the root "part" of the database as the part named `partName`.
// Throws on a database failure.
GeometryObjectFacts ReadThroughGeometryObjects(const std::string& database, const std::string& partName);
