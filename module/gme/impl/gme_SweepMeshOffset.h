#pragma once
// Layers grown from a set of element faces along the faces' offset normals and added to the same
// mesh: solid layers (a hexahedron or wedge per face and layer, first or second order as the
// face is) or offset shell copies of the faces. With shared surface nodes the first layer starts
// on the surface itself; when the faces lie inside a solid mesh, the solid elements on the far
// side are then moved onto the last layer, so that the layers are inserted into the mesh.
//
// Faces must have 3, 4, 6 or 8 nodes and there must be at least one layer; otherwise the mesh is
// left unchanged.
#include <memory>
#include <vector>

#include "app/bme/bme_FEMList.h"

class bme_Mesh;
class gme_NormalOffsetEvaluator;

enum gme_OffsetType : int { gme_OFFSET_SOLID = 0, gme_OFFSET_SHELL = 1 };
// 1 offsets against the normals, 2 centres the layers on the surface, any other value offsets
// along the normals.
enum gme_OffsetOrient : int { gme_OFFSET_ALONG = 0, gme_OFFSET_AGAINST = 1, gme_OFFSET_CENTRED = 2 };

class gme_SweepMeshOffset {
public:
    // The last flag is kept for callers that pass it; generation works out itself whether far
    // elements need reattaching.
    gme_SweepMeshOffset(bme_Mesh* mesh, const bme_FEMFaceList* faces, int numLayers, double thickness,
                        double initialOffset, gme_OffsetType type, gme_OffsetOrient orient, bool shareSurfaceNodes,
                        bool unitNormals, bool reattach = false);
    ~gme_SweepMeshOffset();
    gme_SweepMeshOffset(const gme_SweepMeshOffset&) = delete;
    gme_SweepMeshOffset& operator=(const gme_SweepMeshOffset&) = delete;

    // Adds the layers, drops the mesh's derived data and raises its change counter by one.
    // Returns false, changing nothing, for faces of other node counts or fewer than one layer.
    bool GenerateOffsetMesh();

private:
    struct FaceInfo {
        unsigned element;
        int face;
        int numNodes;
        int nodes[8];
    };
    bool SetUp(std::vector<FaceInfo>& faces);
    void FindFarElements(const std::vector<FaceInfo>& faces);

    bme_Mesh* m_mesh;
    const bme_FEMFaceList* m_faces;
    int m_numLayers;
    double m_thickness;
    double m_initialOffset;
    gme_OffsetType m_type;
    gme_OffsetOrient m_orient;
    bool m_shareSurfaceNodes;
    bool m_unitNormals;
    bool m_needsReattach;
    bool m_hasSolidFaces = false;
    std::unique_ptr<bme_FEMNodeList> m_surfaceNodes;
    std::unique_ptr<bme_FEMNodeList> m_quadCornerNodes;
    std::unique_ptr<bme_FEMElemList> m_farElems;
    unsigned m_numQuad4 = 0, m_numTri3 = 0, m_numQuad8 = 0, m_numTri6 = 0;
    std::vector<int> m_localOfNode;  // surface node -> local index (-1 off the surface)
    std::vector<int> m_nodeOfLocal;  // local index -> surface node
    std::vector<int> m_lastLayerNode;  // surface node -> its copy in the last layer (-1 none)
    std::unique_ptr<gme_NormalOffsetEvaluator> m_normals;
};
