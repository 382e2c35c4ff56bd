#pragma once
// msh_MeshEraser: deletes part of a mesh associated with geometry and returns the rest as a new
// msh_Mesh, renumbered densely, with its discrete entities, reinforcements and incompatible-face
// interfaces carried over. What goes is given as geometric components (the mesh of those cells,
// faces and coedges), as element indices, or as both. The source mesh is never changed; nodes that
// no remaining element uses go with the erased elements.
//
// Every erase returns a new mesh (the caller owns it) or null, and sets `nothingToErase`: null with
// the flag set means there was nothing to erase, null without it that nothing would remain.
// Erasing by element indices switches the eraser into element mode for good: from then on a
// discrete coedge or face is carried only when all its elements remain.

#include <vector>

#include "app/cow/cow_List.h"
#include "app/omi/omi_BlkBitVect.h"

class gml_GeometricComponent;
class msh_Mesh;

class msh_MeshEraser {
public:
    msh_MeshEraser();
    // A fresh eraser: nothing of the other is copied.
    msh_MeshEraser(const msh_MeshEraser& other);
    msh_MeshEraser& operator=(const msh_MeshEraser&) = delete;
    ~msh_MeshEraser();

    // Erases the mesh of the given cells, faces and coedges (vertices and null entries are
    // ignored).
    msh_Mesh* DeleteSubMesh(const msh_Mesh& mesh, const gml_GeometricComponent* const* components, unsigned count,
                            bool& nothingToErase);
    // Erases the listed elements (indices outside the mesh are ignored).
    msh_Mesh* DeleteElements(const msh_Mesh& mesh, const cow_List<int>& elements, bool& nothingToErase);
    // Erases the listed elements when there are any, else the mesh of the components.
    msh_Mesh* DeleteElements(const msh_Mesh& mesh, const gml_GeometricComponent* const* components, unsigned count,
                             const cow_List<int>& elements, bool& nothingToErase);

    bool ElementMode() const { return m_ElementMode; }
    // Whether the last selecting erase took at least one element with a selected component.
    bool SomethingErased() const { return m_SomethingErased; }

private:
    void Start(const msh_Mesh& mesh);
    void SelectComponents(const msh_Mesh& mesh, const gml_GeometricComponent* const* components, unsigned count);
    // Erases every listed element inside the mesh; false when none was.
    bool EraseListed(const cow_List<int>& elements);
    void EraseAll(const unsigned* elements, unsigned count);
    msh_Mesh* Rebuild(const msh_Mesh& mesh);

    std::vector<unsigned char> m_NodeKept;
    std::vector<unsigned char> m_ElementKept;
    std::vector<int> m_NodeMap;
    std::vector<int> m_ElementMap;
    omi_BlkBitVect m_Coedges;
    omi_BlkBitVect m_Faces;
    omi_BlkBitVect m_Cells;
    bool m_SomethingErased = false;
    bool m_ElementMode = false;
};
