#pragma once
// The tetrahedral mesher bridge over the GHS3D kit (tetkit/GHS_Kit.h). The used boundary nodes
// and the boundary triangles go to the kit as flat arrays; node and tetrahedron limits are
// chosen from the node count and the enclosed volume and raised when the kit reports them too
// small (the kit then meshes again); any other failure
// is retried once with boundary recovery. Results come back in the input's node numbering.
#include "app/omu/omu_Varray.h"
#include "tet/impl/tet_Mesher.h"

class tet_SimulogMesher : public tet_Mesher {
public:
    tet_SimulogMesher();
    ~tet_SimulogMesher() override;

    bool Generate(const bme_Mesh* mesh, bool singleVolume) override;
    int NumNodes() const override { return m_NumNodes; }
    int NumElems() const override { return m_NumTets; }
    bool GetNodeCoords(float* x, float* y, float* z) const override;
    bool GetConnectivity(int** rows) const override;
    int GetTriElems(int**& rows) const override;
    // false when numTriangles is below the boundary triangle count (the arrays are too short).
    bool ComputeFaceCodes(int numTriangles, int* tets, signed char* codes) const override;
    int GetFailedBoundaryNodes(int*& nodes) const override;
    int GetFailedBoundaryElements(int*& triangles) const override;

    // Limits for the next run over N input nodes: the first limits when `first`, else larger
    // ones from the current limits and what the kit asked for (0: nothing); false when no
    // larger limits are allowed.
    static bool ChooseLimits(int numInputNodes, bool first, unsigned& nodeLimit, unsigned& tetLimit,
                             unsigned requestedNodes, unsigned requestedTets);
    // Raises the limits to what meshing the closed surface of `mesh` is expected to need, the
    // kit sizing its interior by sizeFactor x the larger of the mean boundary edge and the
    // element size (0: none); untouched when the surface gives no estimate. Capped where
    // ChooseLimits stops growing them.
    static void EstimateLimits(const bme_Mesh& mesh, float sizeFactor, unsigned& nodeLimit, unsigned& tetLimit,
                               double elementSize = 0.0);
    // The class of a failed run (1 boundary or memory, 2 limits, -1 other), filling the failed
    // nodes (kit number - 1) and triangles (0-based) from the kit's report; `triangles` holds
    // three kit node numbers per boundary triangle.
    static int ClassifyFailure(int result, const int report[6], const int* triangles, int triangleCount,
                               omu_Varray<int>& failedNodes, omu_Varray<int>& failedTriangles, int debug);

private:
    int GenerateTetMesh(const bme_Mesh* mesh);
    int GenerateTetMesh(const bme_Mesh* mesh, unsigned nodeLimit, unsigned tetLimit, bool recovery);
    int CallKit(float* sizes, unsigned& nodeLimit, unsigned& tetLimit, bool recovery, int* report);
    void Reset();
    // The interior size handed to the kit, in mean boundary edges.
    float SizeFactor() const;

    int m_NumNodes = 0;
    int m_NumInputNodes = 0;
    int m_NumTriangles = 0;
    int m_NumTets = 0;
    // Nothing sets a size variation yet; at 0 the size factor handed to the kit is 1.05, the
    // factor the kit itself takes by default.
    float m_SizeVariation = 0.0f;
    float* m_Coords = nullptr;
    int* m_Triangles = nullptr;
    int* m_Tets = nullptr;
    omu_Varray<int> m_FailedNodes{4};
    omu_Varray<int> m_FailedTriangles{4};
    unsigned m_RequestedNodeLimit = 0;
    unsigned m_RequestedTetLimit = 0;
};
