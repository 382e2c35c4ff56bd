#pragma once
// Splits the quadrilaterals of a mesh with discrete entities into triangles (the split itself is
// the mesh base's) and brings the discrete coedges and faces up to date: element indices through
// the split's map, the triangle that now owns a coedge's chain edge with its edge code, and both
// triangles of every split quadrilateral on a face. Discrete vertices and cells are not touched.
#include "gme/impl/gme_QuadTriMeshConvertor.h"

class msh_Mesh;

class msh_QuadTriMeshConvertor : public gme_QuadTriMeshConvertor {
public:
    explicit msh_QuadTriMeshConvertor(bool eachOwnDiagonal) : gme_QuadTriMeshConvertor(eachOwnDiagonal) {}

    // False, with the mesh unchanged, when the base split fails; true after the split and upkeep.
    bool SplitQuads(msh_Mesh* mesh);
};
