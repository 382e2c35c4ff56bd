#pragma once
// The QMorph mesher's background triangle mesh: a bgm_TriMesh whose element records are
// tri_QMorphElemInfo (quad partner side and front-edge slots per triangle).
#include "bgm/impl/bgm_TriMesh.h"
#include "tri/impl/tri_QMorphElemInfo.h"

class tri_QMorphMesh : public bgm_TriMesh {
public:
    tri_QMorphMesh(btr_Mesh* mesh, bool planar) : bgm_TriMesh(mesh, planar) {}
    ~tri_QMorphMesh() override;
    bgm_TriElemInfo* CreateElemInfo() override;

    // The QMorph record of an element; null for an empty slot.
    tri_QMorphElemInfo* QElemInfo(int e) const { return static_cast<tri_QMorphElemInfo*>(ElemInfo(e)); }
};
