#pragma once
// msh_Mesh: the mesh of a part region that knows which of its nodes and elements lie on which
// geometric component. Over the mesh base (gme_Mesh) it owns four discrete-entity arrays, one per
// kind of component (vertices, coedges, faces, cells), and the list of interfaces left where two
// non-conforming meshes meet on a shared face. Every owned member may be null; a setter deletes
// what it replaces. Node and element indices held by the entities are 0-based; the element label
// of index i is i + 1.
//
// Persistent (800:9, class version 800, over gme_Mesh 835:1): "dvl", "dcel", "dfl", "dcl" and
// "incompatibleFaces". Reading checks every index the entities, interfaces and reinforcements
// hold against the mesh and refuses a record that names a missing node, element or element side
// (dbm_DatabaseException).

#include <cstdint>

#include "app/bme/bme_FEMList.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "gme/impl/gme_Mesh.h"

class bme_ElementClass;
class bme_ElementData;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GCBitVect;
class gml_GeometricComponent;
class gml_ScopedGCBitVect;
class gml_VertexGI;
class gsl_Matrix;
class msh_DiscreteCellArray;
class msh_DiscreteCoedgeArray;
class msh_DiscreteCoedge;
class msh_DiscreteEntity;
class msh_DiscreteFace;
class msh_DiscreteFaceArray;
class msh_DiscreteVertexArray;
class msh_Interface;
class msh_InterfaceList;
class msh_NodeData;
class msh_Reinforcement;
class uti_CoordCont3D;
template <class T>
class omu_ObjVarray;

class msh_Mesh : public gme_Mesh {
public:
    // Over element classes: mesh type 2 (part mesh), space dimension 3; the tag is passed on.
    msh_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
             bme_ElementClass** classes, const gsl_Matrix* transform);
    // Takes over node and element data; mesh type 2.
    msh_Mesh(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform);
    // Deep copies of every present member; the interfaces refer to the copy's discrete faces.
    msh_Mesh(const msh_Mesh& other);
    explicit msh_Mesh(const cls_ReadVisitor& visitor);
    // Replaces the five members by deep copies of the other's (the mesh record is not assigned).
    msh_Mesh& operator=(const msh_Mesh& other);
    ~msh_Mesh() override;

    // --- virtual operations of the mesh base
    bme_Mesh* Clone() const override;
    // label - 1 for 1 <= label <= element count, else -1.
    int GetMeshElemIndexFromLabel(int label) const override;
    // Some preview discrete face holds an element of the class.
    bool IsPreviewElemClass(unsigned classIndex) const override;
    // True when a boundary discrete face lists an element of the class (false without discrete
    // faces or for a class number out of range).
    bool ClassOnBoundaryFace(unsigned classIndex) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool RewireMesh(ftr_FeatureList* features, unsigned stateIndex) override { return Rewire(features, stateIndex); }
    bool UpdateElemGeomSense() override { return SyncElemGeomSense(); }

    // Re-associates every discrete entity, reinforcement and interface with the regenerated part;
    // false at the first failure (the caller then drops the mesh).
    bool Rewire(ftr_FeatureList* features, unsigned stateIndex);
    // Makes element orientation follow the geometric sense of the components; true when anything
    // was flipped.
    bool SyncElemGeomSense();

    static constexpr std::uint32_t TypeId() { return 0x03200009u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // --- owned members
    msh_DiscreteVertexArray* Dvl() const { return m_Dvl; }
    msh_DiscreteCoedgeArray* Dcel() const { return m_Dcel; }
    msh_DiscreteFaceArray* Dfl() const { return m_Dfl; }
    msh_DiscreteCellArray* Dcl() const { return m_Dcl; }
    msh_InterfaceList* IncompatibleFaces() const { return m_IncompatibleFaces; }
    void SetDvl(msh_DiscreteVertexArray* array);
    void SetDcel(msh_DiscreteCoedgeArray* array);
    void SetDfl(msh_DiscreteFaceArray* array);
    void SetDcl(msh_DiscreteCellArray* array);
    void SetIncompatibleFaces(msh_InterfaceList* list);
    const cls_Uid& MshUid() const { return m_Uid; }
    // The node data as the mesh's own kind (null when another kind is held).
    const msh_NodeData* MshNodeData() const;

    // --- incompatible faces
    unsigned NumIncompatibleFaces() const;
    msh_Interface* GetIncompatibleFace(unsigned i) const;
    // Replaces this mesh's interfaces by those of the other mesh, re-found among this mesh's
    // discrete faces by face and cell.
    void MoveIncompatibleFaces(const msh_Mesh& other);

    // --- renumbering after deletions (old-to-new maps, an entry below 0 removes)
    void RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap);
    void RemoveAndRewireElemIds(const cow_List<int>& elementMap);
    void RemoveAndRewireNodeIds(const cow_List<int>& nodeMap);

    // --- references to geometry
    bool UpdateBackPointers();
    void UpdateIdsFromPtrs();

    // --- node bookkeeping
    void SetNodesTypesFromDGCs();
    void CleanAxiSymmetricMesh();
    void ProjectNodes(const gml_FaceGI* face, const unsigned* keptNodes, unsigned keptCount, const unsigned* nodes,
                      unsigned nodeCount);
    void DeriveIntProSeedsFromMesh() const;
    // Appends a node on the vertex (ON_VERTEX) and a discrete vertex holding it. Raises
    // mut_MesException before appending anything when there is no vertex array or the node data
    // is not the mesh's own kind.
    void AddVertexNode(const gml_VertexGI* vertex);

    // --- orientation
    void FlipDiscreteFace(msh_DiscreteFace* face);
    void FlipDiscreteCoedge(msh_DiscreteCoedge* coedge);
    void FlipReinforcement(msh_Reinforcement* reinforcement);

    // --- queries by geometric component (side: 106 and 107 select a side, other values both)
    msh_DiscreteEntity* GetDiscreteEntity(const gml_GeometricComponent* component, bool boundary) const;
    bool IsMeshed(const gml_GeometricComponent* component) const;
    bool IsMeshed(const gml_GeometricComponent* component, bool boundary) const;
    msh_DiscreteFace* GetDiscreteFaceFromFace(const gml_FaceGI* face, int side) const;
    msh_DiscreteFace* FindDiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell) const;
    bme_FEMNodeList GetGCNodes(const gml_GeometricComponent* component) const;
    bme_FEMFaceList GetGCElemFaces(const gml_GeometricComponent* component, int side) const;
    bme_FEMElemList GetGCElements(const gml_GeometricComponent* component) const;
    bme_FEMEdgeList GetGCElemEdges(const gml_CoedgeGI* coedge, bool boundary) const;
    bme_FEMElemList GetElements(const gml_GCBitVect& components, unsigned key) const;
    bme_FEMElemList GetElements(const gml_ScopedGCBitVect& scoped) const;
    void GetIncompatibleFaces(const omu_ObjVarray<gml_GeometricComponent>& components, msh_InterfaceList& out) const;
    const msh_Reinforcement* FindReinforcement(const gml_GeometricComponent* component, unsigned key) const;
    unsigned GetNumMeshedRegions(bool withReinforcements) const;
    bool ContainsPreviewElems() const;
    // Distinct nodes of all discrete coedges in first-seen order (caller frees with mem_Free);
    // null with a count of 0 when there are none.
    unsigned* GetEdgesNodes(unsigned& count) const;
    double GetShortestElemEdgeOnBndrEdges() const;
    bool AreNodesInIncreasingParam(const gml_CoedgeGI* coedge, const unsigned* nodes, unsigned count) const;
    void SetDiscreteFacesOnCut(const gml_FaceGI* face);
    void SetDiscreteCoedgesOnCut(const gml_CoedgeGI* coedge);

    // The discrete entities of a component (see GetGCElemFaces), appended to the list.
    void CollectDiscreteEntities(const gml_GeometricComponent* component, cow_List<msh_DiscreteEntity*>& out) const;

    // The read fix-ups: coedge ordering decided afresh, interfaces relinked to the read faces.
    void InitCoedgesOrdered();
    void RelinkIncompatibleFaces();

private:
    void DeleteMembers();
    void CopyMembers(const msh_Mesh& other);
    void InvertClass(unsigned classIndex);
    // Inverts the class of the first element and, at most, one more class met among the rest.
    void InvertClassesOf(const unsigned* elements, unsigned count, bool twoClasses);
    void GetCutElemFaces(const gml_GeometricComponent* component, int side, bme_FEMFaceList& result) const;
    bme_FEMElemList GetReinforcementElements(const gml_GCBitVect& components, unsigned key) const;
    // Throws dbm_DatabaseException when a read member names a node, element or side outside the
    // mesh.
    void CheckReadIndices() const;
    // Whether a discrete face the test accepts lists an element of the class.
    bool AnyDFaceInClass(unsigned classIndex, bool (*wanted)(const msh_DiscreteFace&)) const;

    msh_DiscreteVertexArray* m_Dvl = nullptr;
    msh_DiscreteCoedgeArray* m_Dcel = nullptr;
    msh_DiscreteFaceArray* m_Dfl = nullptr;
    msh_DiscreteCellArray* m_Dcl = nullptr;
    msh_InterfaceList* m_IncompatibleFaces = nullptr;
    cls_Uid m_Uid;
};

// The element faces of a discrete entity (element, 1-based code) added to the list; a missing code
// or one outside 1 .. 6 counts as 1.
void msh_AddElemFacesToList(const msh_DiscreteEntity& entity, bme_FEMFaceList& list);
