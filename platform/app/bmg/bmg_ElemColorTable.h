#pragma once
// Colours of element faces for the viewer: groups of element faces of one mesh, each drawn in one
// colour. A face added again takes the colour of the later group.
#include <cstdint>
#include <vector>

#include "app/g3d/g3d_Color.h"

class bme_Mesh;
class bme_FEMFaceList;

class bmg_ElemColorTable {
public:
    explicit bmg_ElemColorTable(const bme_Mesh* mesh) : m_Mesh(mesh) {}

    const bme_Mesh* GetMesh() const { return m_Mesh; }
    // Adds the listed faces (face codes element * 8 + face) as one group of the colour. A list
    // of another mesh is refused with nex_AssertException.
    void AddElementFaces(const bme_FEMFaceList& faces, const g3d_Color& color);

    int NumGroups() const { return static_cast<int>(m_Groups.size()); }
    // Group i: its colour and its face codes, ascending.
    const g3d_Color& GroupColor(int i) const { return m_Groups.at(static_cast<std::size_t>(i)).color; }
    const std::vector<std::uint32_t>& GroupFaces(int i) const { return m_Groups.at(static_cast<std::size_t>(i)).faces; }
    // The colour a face is drawn in: false when no group holds it.
    bool GetFaceColor(std::uint32_t faceCode, g3d_Color& color) const;

private:
    struct Group {
        g3d_Color color;
        std::vector<std::uint32_t> faces;
    };
    const bme_Mesh* m_Mesh;
    std::vector<Group> m_Groups;
};
