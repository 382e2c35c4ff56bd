#pragma once
// New meshes made out of parts of an existing one: a first-order shell mesh from picked
// two-dimensional elements and picked faces of solid elements (the mesh of a skin), and a mesh
// of hexahedra cut from picked hexahedra, eight from each. The results belong to the caller.
#include "app/cow/cow_List.h"
#include "app/mem/mem_AllocationOperators.h"

class bme_ElementData;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_Mesh;
class ftr_PrimaryObject;
class gdy_CompositeHitSet;
class gme_Mesh;
class omi_BlkBitVect;

class gme_MeshBuilder : public mem_AllocationOperators {
public:
    gme_MeshBuilder();
    virtual ~gme_MeshBuilder();
    gme_MeshBuilder& operator=(const gme_MeshBuilder&) = delete;

    // Shell mesh of the picked elements (their face 0) and picked element faces: an "S4R" class
    // of the four-cornered faces followed by an "S3" class of the three-cornered ones, over the
    // corner nodes only. Null when nothing usable was picked. The part is not used.
    gme_Mesh* BuildMesh2DFirstOrder(const ftr_PrimaryObject* part, const gme_Mesh* mesh,
                                    const gdy_CompositeHitSet* picks);
    // Cuts every selected hexahedron into eight ("C3D8R"); the nodes of other selected solids
    // (corners, centre, edge and face nodes) are made but give no elements. nodeMap (one entry
    // per node of the mesh) receives the new index of every copied corner, -1 elsewhere. Null
    // for an empty selection.
    gme_Mesh* BuildMeshSplitElements(const bme_Mesh* mesh, omi_BlkBitVect& elements, int* nodeMap);

    // Global index of the first element (class order, then element order) holding both nodes;
    // -1 when none does.
    static int FindElementByNodePair(const bme_ElementData* elements, int a, int b);

    // New index of each source node (-1 not copied, -2 a mid-side node left out), and the first
    // new element made from each source element (-1 none); null before a build.
    const int* NodeMap() const { return m_NodeMap; }
    const int* ElementMap() const { return m_ElemMap; }

protected:
    virtual void Identify2ndOrderNodes(bme_FEMElemList& elements);
    virtual void Identify2ndOrderNodes(const gme_Mesh* mesh, const cow_List<int>& elements,
                                       const bme_FEMFaceList& faces);

    // Frees both maps and makes them anew at the given sizes, every entry -1.
    void ResetMaps(unsigned numNodes, unsigned numElems);
    int* NodeMapToModify() { return m_NodeMap; }
    int* ElementMapToModify() { return m_ElemMap; }
    // Linear shell elements from `count` packed five-int face records (corner count, then the
    // corner nodes of the source mesh), record k made from source element sources[k]: an "S4R"
    // class of the four-cornered records first, then an "S3" class of the others (their first three
    // corners), each in record order, every corner through the node map. The element map entry of
    // a source element gets the first new element made from it. Records of fewer than three
    // corners give no element. Null when no element is made.
    bme_ElementData* BuildShellElements(const int* records, const unsigned* sources, unsigned count);

private:
    gme_MeshBuilder(const gme_MeshBuilder&);
    void FreeMaps();
    int* m_NodeMap = nullptr;
    int* m_ElemMap = nullptr;
};

class gsl_Matrix;
class bme_NodeData;

// Joins meshes, each with an optional transformation, into one node data and one element data.
// The meshes and transformations stay the caller's and must live until the data is made.
class gme_MeshCombiner {
public:
    explicit gme_MeshCombiner(int capacity);
    ~gme_MeshCombiner();
    gme_MeshCombiner(const gme_MeshCombiner&) = delete;
    gme_MeshCombiner& operator=(const gme_MeshCombiner&) = delete;

    // False (nothing added) for a null mesh, a mesh without elements, or when full.
    bool AddMesh(const gme_Mesh* mesh, const gsl_Matrix* transform);
    int NumMeshes() const { return m_Count; }
    int TotalElements() const { return m_TotalElems; }
    // The joined nodes (labels 1, 2, 3 ..., or the single mesh's own user labels); null when no
    // mesh was added.
    bme_NodeData* CreateNodeData() const;
    // The joined elements: classes of equal type name and element-control parameters merged,
    // node references shifted by the nodes of the meshes before; null when no mesh was added.
    bme_ElementData* CreateElemData() const;

private:
    int m_Capacity;
    const gme_Mesh** m_Meshes = nullptr;
    const gsl_Matrix** m_Transforms = nullptr;
    int m_Count = 0;
    int m_TotalElems = 0;
};
