#pragma once
// Splits every quadrilateral of a mesh into two triangles along the diagonal through its largest
// corner angle. Four-node quadrilaterals become three-node triangles, eight-node ones six-node
// triangles with a new node at the middle of the diagonal; every new class is named "S3". Other
// classes (and quadrilateral classes of another node count) are copied unchanged.
#include <vector>

class bme_NodeData;
class gme_Mesh;

// The corner (0..3) with the largest corner angle of the quadrilateral and that angle in radians;
// ties go to the earlier corner, and a quadrilateral without any angle above 0 gives corner 0.
void gme_GetLargestQuadCornerAngle(const bme_NodeData& nodes, const int* quad, unsigned& corner, double& angle);

class gme_QuadTriMeshConvertor {
public:
    // eachOwnDiagonal: every quadrilateral takes its own best diagonal; otherwise a class shares
    // the diagonal of its quadrilateral with the largest corner angle, except where a corner
    // exceeds 150 degrees.
    explicit gme_QuadTriMeshConvertor(bool eachOwnDiagonal);

    // Splits every quadrilateral class and rebuilds the mesh's element classes; true.
    bool SplitQuads(gme_Mesh* mesh);

    // After a split, one entry per element before it: the index of its first replacing element,
    // and 1 for a quadrilateral that was split (0 otherwise). Empty before the first split.
    const std::vector<int>& ElemIndexMap() const { return m_elemIndexMap; }
    const std::vector<unsigned char>& SplitFlags() const { return m_split; }

protected:
    std::vector<int> m_elemIndexMap;
    std::vector<unsigned char> m_split;
    bool m_eachOwnDiagonal;
};
