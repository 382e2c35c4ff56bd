#pragma once
// Offset directions of the nodes of a set of element faces: for every node a vector v such that
// moving the node by t * v moves each face plane at the node by t, as far as up to three
// distinct planes allow (one plane: its normal; two: the bisector scaled so both planes move by
// t; three: the point where the three planes moved out by 1 meet).
#include <memory>
#include <vector>

#include "app/gsl/gsl_Vector.h"

class bme_FEMFaceList;
class bme_FEMNodeList;
class bme_Mesh;
class gme_FaceNormalList;

class gme_NormalOffsetEvaluator {
public:
    gme_NormalOffsetEvaluator(const bme_FEMFaceList* faces, bool normalize);
    ~gme_NormalOffsetEvaluator();
    gme_NormalOffsetEvaluator(const gme_NormalOffsetEvaluator&) = delete;
    gme_NormalOffsetEvaluator& operator=(const gme_NormalOffsetEvaluator&) = delete;

    // Computes the offset normal of every node of the faces.
    void InitializeOffsetNormals();
    // The offset normal of a node of the faces; null for any other node or before initialising.
    const gsl_Vector* GetNodeOffsetNormal(unsigned node) const;
    // Multiplies every offset normal by s.
    void ScaleOffsetNormals(double s);
    unsigned NumNodes() const { return m_numNodes; }

    // The offset normal from the face normals collected at a node (count of them).
    static gsl_Vector OffsetFromNormals(const gsl_Vector* normals, unsigned count);

private:
    const bme_Mesh* m_mesh;
    std::unique_ptr<bme_FEMNodeList> m_nodes;
    const bme_FEMFaceList* m_faces;
    unsigned m_numNodes = 0;
    std::vector<int> m_slotOfNode;  // node index -> slot, -1 off the faces
    std::unique_ptr<gme_FaceNormalList> m_faceNormals;
    std::unique_ptr<gsl_Vector[]> m_offsetNormals;
    bool m_normalize;
};
