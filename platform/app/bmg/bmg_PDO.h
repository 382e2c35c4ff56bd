#pragma once
// The display object of one page of the mesh editor: the mesh display it shows there. Its static
// test says whether a composite hit is a mesh pick that a pick context allows, which the pick
// steps ask before they take a viewer pick.
#include "app/gdy/gdy_PDO.h"

class bmg_MeshDO;
class gdy_CompositeHit;
class sesC_PickGC;

class bmg_PDO : public gdy_PDO {
public:
    // The mesh display is the caller's and may be null (a page showing no mesh).
    bmg_PDO(gdy_CompositeEditor* editor, int page, const bmg_MeshDO* display)
        : gdy_PDO(editor, page), m_Display(display) {}
    ~bmg_PDO() override;

    const bmg_MeshDO* GetMeshDO() const { return m_Display; }

    // True when the hit is a mesh pick (record kind 1002) that the context takes: the context
    // picks meshes and the hit's entities (nodes, elements or all elements, element faces,
    // element edges). False for a null hit or context and for every other record kind or code.
    static bool VerifyAndAddCompHit(const gdy_CompositeHit* hit, const sesC_PickGC* context);

private:
    const bmg_MeshDO* m_Display;
};
