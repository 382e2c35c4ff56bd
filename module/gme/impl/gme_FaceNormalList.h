#pragma once
// Normals of listed element faces at their nodes: one entry per element face with the face's
// nodes and, per node, the face's unit normal there (from the two face edges meeting at a
// corner; a mid-side or face node takes the face's mean normal).
#include <memory>
#include <unordered_map>

#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlockedArray.h"

class bme_FEMFaceList;

class gme_FaceNormalList : public omi_BlockedArray<unsigned int> {
public:
    gme_FaceNormalList();
    virtual ~gme_FaceNormalList();
    gme_FaceNormalList(const gme_FaceNormalList&) = delete;
    gme_FaceNormalList& operator=(const gme_FaceNormalList&) = delete;

    // Empties the list and fills it from the listed faces (ascending face number).
    void SetFromFaceList(const bme_FEMFaceList& faces);
    // The normal stored for a node of an element face; null when the face has no entry or the
    // node is not one of its nodes.
    const gsl_Vector* FindNodeNormal(unsigned element, unsigned face, unsigned node) const;
    int NumEntries() const { return m_Count; }

private:
    struct Entry {
        int numNodes = 0;
        std::unique_ptr<unsigned[]> nodes;
        std::unique_ptr<gsl_Vector[]> normals;
    };
    void Clear();
    int m_Count = 0;
    std::unique_ptr<Entry[]> m_Entries;
    std::unordered_map<unsigned, int> m_ByFace;  // face code -> entry
};
