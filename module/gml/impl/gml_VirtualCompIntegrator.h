#pragma once
// gml_VirtualCompIntegrator: the integrator of virtual-topology components into a geometric
// model. It holds the model's virtual vertices, coedges, faces and cells, the soft (ignored)
// vertices and coedges absorbed into them, and the real child components that stand under
// them. The virtual-topology module supplies the one implementation; the model calls it while it
// regenerates, copies and clears itself.
//
// States: integrated (HasVirtualComps: virtual components held, not released; the model's arrays
// list the virtual components in place of their children, and the soft and child components are
// listed here only) or released (the children's kernel entities name the children again). A
// model refuses to regenerate while integrated; a regeneration of a released model puts every
// real component back into the model's arrays and tells the integrator what it removed.
//
// Ownership: the virtual components listed here are deleted through DeleteVirtualComps; the soft
// and child components are the model's (it deletes them with its arrays, each once); components
// a regeneration removed that the integrator took off the model's removed list wait in the
// pending list until nothing lists them (DeletePendingComps).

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
    void SetModel(gml_GeometricModel* model) { m_Model = model; }
    gml_GeometricModel* Model() const { return m_Model; }

    // Clears the flags and the model pointer and empties the lists.
    void Init();
    // Empties the ten lists (storage kept).
    void ClearLists();

    // Deletes every virtual component held and empties the virtual lists.
    void DeleteVirtualComps();
    // Moves the soft, child and pending components (each once) to `out` and empties those lists.
    void TakeIgnoredComps(CompList& out);
    // Appends the integrated soft and child components of the kind (vertices for any kind but
    // coedges, faces and cells).
    void AppendIgnoredComps(CompList& list, gml_CompType kind) const;

    // Components taken out of the model that only the integrator still knows: deleted by
    // DeletePendingComps once none of the ten lists holds them.
    void AddPendingComp(gml_GeometricComponent* component);
    CompList& PendingComps() { return m_Pending; }
    void DeletePendingComps();
    // Refills the four virtual lists with the model's components (ascending index) that are
    // virtual.
    void BuildArraysOfVirtualComponents();
    // Copies the index of each virtual, soft and child component into its old index / makes
    // each virtual component its own original.
    void SynchOriginalIndices();
    void SynchOriginalComps();

    // The lists: virtual components by kind, the integrated soft vertices and coedges, and the
    // child components by kind.
    CompList& VirtualComps(gml_CompType kind);
    const CompList& VirtualComps(gml_CompType kind) const;
    CompList& ChildComps(gml_CompType kind);
    CompList& SoftVertices() { return m_SoftVertices; }
    CompList& SoftCoedges() { return m_SoftCoedges; }
    // The soft list of the kind (vertices for any kind but coedges); empty for faces and cells.
    CompList& SoftComps(gml_CompType kind);
    // True when the component is on one of the ten lists.
    bool Lists(const gml_GeometricComponent* component) const;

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
    CompList m_VirtualVertices, m_VirtualCoedges, m_VirtualFaces, m_VirtualCells;
    CompList m_SoftVertices, m_SoftCoedges;
    CompList m_ChildVertices, m_ChildCoedges, m_ChildFaces, m_ChildCells;
    CompList m_Pending;
    CompList m_NoSoft;   // stays empty
    // Soft edge n (from 1) at position n - 1.
    std::vector<int> m_SoftEdgeCoedges, m_SoftEdgeFaces;
    // By component index: the soft edge of a coedge; the host coedge and face of a vertex.
    std::vector<int> m_CoedgeToSoftEdge, m_VertexHostCoedge, m_VertexHostFace;
};
