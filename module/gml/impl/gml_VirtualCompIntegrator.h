#pragma once
// gml_VirtualCompIntegrator: the integrator of virtual-topology components into a geometric
// model. It holds the model's virtual vertices, coedges, faces and cells, the soft (ignored)
// vertices and coedges absorbed into them, and the real child components that stand under
// them. The virtual-topology module supplies the one implementation; the model calls it while it
// regenerates, copies and clears itself.
//
// States: HasVirtualComps is true while virtual components are held and not released; the active
// flag is set while they are built into the model's arrays. A model regenerates only when an
// integrator holding virtual components is active.

#include <vector>

#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_Types.h"
#include "gml/impl/gml_Types.h"

class gml_CoedgeGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_VertexGI;

class gml_VirtualCompIntegrator : public mem_AllocationOperators {
public:
    using CompList = omu_ObjVarray<gml_GeometricComponent>;

    gml_VirtualCompIntegrator();
    gml_VirtualCompIntegrator(const gml_VirtualCompIntegrator&) = delete;
    gml_VirtualCompIntegrator& operator=(const gml_VirtualCompIntegrator&) = delete;

    // --- virtual operations, in their fixed order
    // A new integrator with copies of the virtual components (for a copy of the model).
    virtual gml_VirtualCompIntegrator* Clone() const = 0;
    virtual ~gml_VirtualCompIntegrator();
    // Hands the kernel entities of the virtual components back to their children.
    virtual void ReleaseVirtualEntities() = 0;
    // Re-evaluates the virtual components when they are out of date.
    virtual void RefreshVirtualComps() = 0;
    // Told the components a regeneration removed, before the model's box is recomputed.
    virtual void MarkRegeneratedRegion(CompList& removed) = 0;
    // Told them again after the persistent ids were synchronised; rebuilds what they touched.
    virtual void RegenerateVirtualComps(CompList& removed) = 0;
    // Called on the integrator of a new copy of `source` once the copy's components exist
    // (rebuilds its soft-edge tables for the copy).
    virtual void CheckCopiedModel(const gml_GeometricModel& source) = 0;
    virtual void RelinkSoftVertices() = 0;

    // --- state
    bool HasVirtualComps() const { return m_HasVirtualComps && !m_Released; }
    void SetHasVirtualComps(bool value) { m_HasVirtualComps = value; }
    bool IsReleased() const { return m_Released; }
    void SetReleased(bool value) { m_Released = value; }
    bool RebuildAll() const { return m_RebuildAll; }
    void SetRebuildAll(bool value) { m_RebuildAll = value; }
    bool IsActive() const { return m_Active; }
    void SetActive(bool value) { m_Active = value; }
    void SetModel(gml_GeometricModel* model) { m_Model = model; }
    gml_GeometricModel* Model() const { return m_Model; }

    // Clears the flags and the model pointer and empties the lists.
    void Init();
    // Empties the ten lists (storage kept).
    void ClearLists();

    // Offered a real component that a regeneration or copy is appending to the model: while
    // active, a component whose kernel entity is a child of virtual topology is kept in the child
    // list of its kind (true: taken, not appended to the model's array).
    bool AcceptComponent(gml_GeometricComponent* component);
    // Deletes every virtual component held and empties the virtual lists.
    void DeleteVirtualComps();
    // Refills the four virtual lists with the model's components (ascending index) that are
    // virtual.
    void BuildArraysOfVirtualComponents();
    // Copies each virtual component's index into its old index / makes it its own original.
    void SynchOriginalIndices();
    void SynchOriginalComps();
    // Appends the virtual components of the kind to the list (vertices for any kind but
    // coedges, faces and cells).
    void AppendVirtualComps(CompList& list, gml_CompType kind) const;

    // The lists: virtual components by kind, the integrated soft vertices and coedges, and the
    // child components by kind.
    CompList& VirtualComps(gml_CompType kind);
    const CompList& VirtualComps(gml_CompType kind) const;
    CompList& ChildComps(gml_CompType kind);
    CompList& SoftVertices() { return m_SoftVertices; }
    CompList& SoftCoedges() { return m_SoftCoedges; }

    // The first soft coedge (vertex) whose persistent id equals the id in both halves, or null.
    gml_CoedgeGI* GetSoftCoedgeByPersId(const cax_PersId& id) const;
    gml_VertexGI* GetSoftVertexByPersId(const cax_PersId& id) const;

    // --- soft-edge and host tables
    // Soft edges are numbered from 1, one per kernel edge whose coedges are soft (the first soft
    // coedge of its partner ring, in soft-list order, stands for it). Each has the index of that
    // coedge and of the virtual face that absorbed it; every soft coedge of the ring maps to the
    // soft edge. Each integrated soft vertex maps to the virtual coedge that passes through it,
    // or, when it lies inside a virtual face, to that face.
    //
    // Rebuilds the tables from the two soft lists and the components the kernel entities' back
    // pointers name now (the integrated state).
    void RebuildSoftEdgeTables();
    // Frees the tables.
    void DeleteSoftCoedgeToEdgeTables();
    int SoftEdgeCount() const { return static_cast<int>(m_SoftEdgeFaces.size()); }
    // The face index of soft edge n (1 .. SoftEdgeCount); 0 outside.
    int SoftEdgeToFace(int n) const;
    // The coedge index of soft edge n; 0 outside.
    int SoftEdgeToCoedge(int n) const;
    // The soft edge of the coedge index; 0 when the coedge is not soft.
    int CoedgeToSoftEdge(int coedgeIndex) const;
    // The host of an integrated soft vertex (by vertex index): true with the index of the
    // virtual coedge (face) that absorbed it.
    bool GetHostVirtualCoedge(int vertexIndex, int& coedgeIndex) const;
    bool GetHostVirtualFace(int vertexIndex, int& faceIndex) const;

protected:
    gml_GeometricModel* m_Model = nullptr;
    bool m_HasVirtualComps = false;
    bool m_Released = false;
    bool m_RebuildAll = false;
    bool m_Active = false;
    CompList m_VirtualVertices, m_VirtualCoedges, m_VirtualFaces, m_VirtualCells;
    CompList m_SoftVertices, m_SoftCoedges;
    CompList m_ChildVertices, m_ChildCoedges, m_ChildFaces, m_ChildCells;
    // Soft edge n (from 1) at position n - 1.
    std::vector<int> m_SoftEdgeCoedges, m_SoftEdgeFaces;
    // By component index: the soft edge of a coedge; the host coedge and face of a vertex.
    std::vector<int> m_CoedgeToSoftEdge, m_VertexHostCoedge, m_VertexHostFace;
};
