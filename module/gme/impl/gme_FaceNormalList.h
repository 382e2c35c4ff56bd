#pragma once
// Normals of listed element faces at their nodes: one entry per element face with the face's
// nodes and, per node, the face's unit normal there. A corner takes the normal of the two
// boundary segments meeting at it (the face's centre normal where one of them has no length);
// a mid-side node the normalised sum of its two corners' normals. Faces of solid elements are
// evaluated as the shell face of their node count.
//
// The blocked array maps an element index to the number (from 1) of the element's first entry,
// 0 when it has none; an element's entries are consecutive.
#include <cstdint>
#include <memory>

#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlockedArray.h"

class bme_FEMFaceList;
class bme_NodeData;
class shp_Topology;

class gme_FaceNormalList : public omi_BlockedArray<unsigned int> {
public:
    struct FaceNormalEntry {
        std::unique_ptr<gsl_Vector[]> normals;  // one per face node, in face-node order
        std::unique_ptr<unsigned[]> nodes;      // the face's node indices
        unsigned numNodes = 0;                  // 0 for a face without normals
        std::uint32_t faceKey = 0;              // element * 8 + local face (elements below 2^29)
    };

    gme_FaceNormalList();
    virtual ~gme_FaceNormalList();
    gme_FaceNormalList(const gme_FaceNormalList&) = delete;
    gme_FaceNormalList& operator=(const gme_FaceNormalList&) = delete;

    // Empties the list and fills one entry per listed face (ascending face number).
    void SetFromFaceList(const bme_FEMFaceList& faces);
    // The entry of an element face, null when it has none.
    const FaceNormalEntry* GetEntry(unsigned element, unsigned face) const;
    // The normal of a face at one of its nodes; null when the face has no entry, has no normals
    // or the node is not one of its nodes.
    const gsl_Vector* FaceNormalAt(unsigned element, unsigned face, unsigned node) const;
    const gsl_Vector* FindNodeNormal(unsigned element, unsigned face, unsigned node) const {
        return FaceNormalAt(element, face, node);
    }
    int NumEntries() const { return static_cast<int>(m_Count); }

    // The key of an element face and its parts.
    static std::uint32_t MakeFaceKey(std::uint32_t element, unsigned face) { return element * 8u + (face & 7u); }
    static std::uint32_t KeyElement(std::uint32_t key) { return key >> 3; }
    static unsigned KeyFace(std::uint32_t key) { return key & 7u; }

    // The normals of one face of n nodes with d corners (corners first, then the mid-side node
    // between corners u and u + 1 at d + u) into out[0..n-1]; faceShape is the face's own
    // two-dimensional shape. False, writing nothing, when n is neither d nor 2 d.
    static bool ComputeFaceNormals(const shp_Topology* faceShape, const bme_NodeData& nodes, const int* faceNodes,
                                   int n, int d, gsl_Vector* out);

private:
    void Clear();
    unsigned m_Count = 0;
    std::unique_ptr<FaceNormalEntry[]> m_Entries;  // m_Count + 1 entries, entry 0 unused
};
