#pragma once
// aci_ValidMesh: the run-time record that the faceting code keeps on faces, coedges and vertices:
// the facet mesh last made for a face (referred to, not owned), how the last faceting ended
// (state 1 failed, 2 succeeded), whether a faceting was attempted, and whether the result is
// still valid. Every change of the owner's geometry or topology clears the valid flag (a vertex
// keeps its mark through a split). The mark is saved and restored with the model like every
// attribute (its version, state and valid flag); a copy of its owner gets none.
//
// The facet mesh is kept as a pointer of this session only: it is never written, and a restored
// mark has a null mesh and a clear attempted flag. No field holds a pointer in an integer.

#include "aci/impl/aci_AttribWPJ.h"

class aci_ValidMesh : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_ValidMesh, AttribWPJ, 3, "aci_ValidMesh")
public:
    static constexpr int kCurrentVersion = 3;
    enum State { kNone = 0, kFailed = 1, kMeshed = 2 };

    aci_ValidMesh();   // version 3, null mesh, state 0, not attempted, valid
    aci_ValidMesh(ENTITY* owner, void* facetMesh, int state, bool attempted, bool valid);

    int Version() const { return m_version; }
    void* FacetMesh() const { return m_facetMesh; }
    int FacetState() const { return m_state; }
    bool Attempted() const { return m_attempted; }
    bool Valid() const { return m_valid; }

    // Backup, then all four fields.
    void Set(void* facetMesh, int state, bool attempted, bool valid);
    void SetAttempted(bool attempted);   // backup
    void SetValid(bool valid);           // backup
    void SetFacetMesh(void* facetMesh);  // backup
    void SetFacetState(int state);       // backup

    // The first mark of the entity, or null.
    static aci_ValidMesh* Find(const ENTITY* entity);

    logical is_deepcopyable() const { return FALSE; }

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void warp_owner() override;
    void replace_owner_geometry(ENTITY* newGeometry) override;
    void replace_owner(ENTITY* other, logical replaceGeometry) override;
    void lop_change_owner() override;
    void copy_owner(ENTITY* copy) override {}
    // A copy with null mesh and attempted flag false, moved onto the target.
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }

private:
    void Invalidate();   // backup, valid flag false

    int m_version = kCurrentVersion;
    void* m_facetMesh = nullptr;
    int m_state = kNone;
    bool m_attempted = false;
    bool m_valid = true;
};
ENTITY_IS_FUNCTION(aci_ValidMesh)

