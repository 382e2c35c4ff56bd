#pragma once
// Tools of the orphan mesh module.
#include "app/omu/omu_Varray.h"

class bme_Mesh;

class ome_Utils {
public:
    // Cuts the mesh into its connected bodies (nodes joined through elements). A mesh that is
    // one body of counted elements, with `bodies` still empty, is appended itself and 1 is
    // answered. Otherwise every body with elements and at least 3 nodes becomes a new ome_Mesh
    // (tag 1000; nodes in ascending input order, labelled with the input's user labels when
    // every input node has one, else 0, 1, 2 ...), appended to `bodies`. Elements whose shape
    // marks them as carrying no structure (property bits 1, 8, 65, 100; 103 to 108 for lines)
    // are not counted but go with the body they touch. Answers the number of entries of
    // `bodies`, the caller's earlier entries included.
    static int SplitBodies(const bme_Mesh* mesh, omu_Varray<void*>& bodies);
    // Whether an element of the shape is left out of the counted elements.
    static bool IsExcludedShape(const class shp_Topology* shape);
};
