#pragma once
// vtp_VirtualCompIntegrator: the one integrator of virtual components into a geometric model.
//
// States. Integrated: the kernel entities of the children name their virtual components; the
// model's arrays list the virtual components in place of their children, and the soft and child
// components are listed here. Released (ReleaseVirtualEntities): the children's entities name
// the children again (their virtual-child links name the virtual parents); HasVirtualComps is
// false, so the model may regenerate. A regeneration in the released state puts every real
// component, soft and child ones included, back into the model's arrays, then tells the
// integrator what it removed (MarkRegeneratedRegion) and has it rebuild (RegenerateVirtualComps),
// which ends integrated again. RefreshVirtualComps returns from released to integrated without
// rebuilding.
//
// Ownership. The virtual components listed here are the integrator's (the model deletes them
// through the base when it is cleared). Soft and child components the regeneration removed are
// taken off the model's removed list by MarkRegeneratedRegion and deleted by the base once they
// are no longer listed (gml_VirtualCompIntegrator::DeletePendingComps).

#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;
class vtp_VirtualDomain;

class vtp_VirtualCompIntegrator : public gml_VirtualCompIntegrator {
public:
    vtp_VirtualCompIntegrator();
    ~vtp_VirtualCompIntegrator() override;

    // A new integrator with empty lists and sets, hasVirtualComps and released copied from this
    // one (the copied model points it at itself).
    gml_VirtualCompIntegrator* Clone() const override;
    // Nothing unless HasVirtualComps. Sets released, then in one kernel bracket every virtual
    // vertex, coedge, face and cell with index above 0 releases its children keeping their
    // links, and every integrated soft vertex with index above 0 gets its virtual-child link
    // set to itself. A kernel failure ends the loop; the flag stays set.
    void ReleaseVirtualEntities() override;
    // Nothing unless released. Clears released and rebuildAll, sets hasVirtualComps, and in one
    // kernel bracket every virtual vertex, coedge, face and cell with index above 0 claims its
    // children back. A kernel failure ends the loop.
    void RefreshVirtualComps() override;
    // Marks the region a regeneration touched (the four changed sets), flags the new vertices
    // between soft coedges, and takes the removed soft and child components off `removed`
    // (they are then pending deletion). When the model has no cell left every virtual cell goes
    // to `removed` and the virtual cell list is emptied. Every member of `removed` gets index -1.
    void MarkRegeneratedRegion(CompList& removed) override;
    // Rebuilds the virtual components of the touched region (the regeneration proper).
    void RegenerateVirtualComps(CompList& removed) override;
    // Makes the copy's kernel name its virtual components and rebuilds the soft-edge tables of
    // the copy this integrator belongs to; then compares its virtual components with the
    // source's (see the diagnostics below).
    void CheckCopiedModel(const gml_GeometricModel& source) override;
    // Every integrated soft vertex with index above 0 that is not virtual: its entity's
    // virtual-child link names the vertex itself.
    void RelinkSoftVertices() override;

    // Makes every component of the model a child: a domain (tag 0) of every vertex, coedge, face
    // and cell in that order, by ascending index, built with feature id 5000. Nothing without a
    // model.
    void BuildAllAsChild();

    // --- the touched region (by component index) and the markings stripped by the current
    // regeneration
    omi_BlkBitVect& ChangedVertices() { return m_ChangedVertices; }
    omi_BlkBitVect& ChangedCoedges() { return m_ChangedCoedges; }
    omi_BlkBitVect& ChangedFaces() { return m_ChangedFaces; }
    omi_BlkBitVect& ChangedCells() { return m_ChangedCells; }
    omi_BlkBitVect& Changed(gml_CompType kind);
    CompList& StrippedChildComps() { return m_StrippedChildComps; }
    CompList& StrippedSoftComps() { return m_StrippedSoftComps; }

    // --- read accessors of the child lists (counted from 1) and the virtual cells (from 0)
    int NumberOfChildVertices() const { return m_ChildVertices.length(); }
    int NumberOfChildCoedges() const { return m_ChildCoedges.length(); }
    int NumberOfChildFaces() const { return m_ChildFaces.length(); }
    int NumberOfChildCells() const { return m_ChildCells.length(); }
    gml_GeometricComponent* GetChildVertex(int i) const { return At(m_ChildVertices, i - 1); }
    gml_GeometricComponent* GetChildCoedge(int i) const { return At(m_ChildCoedges, i - 1); }
    gml_GeometricComponent* GetChildFace(int i) const { return At(m_ChildFaces, i - 1); }
    gml_GeometricComponent* GetChildCell(int i) const { return At(m_ChildCells, i - 1); }
    gml_GeometricComponent* GetVirtualCell(int i) const { return At(m_VirtualCells, i); }

    // --- tests on single components of the model (new: old index 0; soft and child: the
    // kernel attribute)
    static bool IsNew(const gml_GeometricComponent* gc);
    // A coedge with a new start or end vertex; a face with a new or newly bounded coedge; a cell
    // with a new or newly bounded face.
    static bool HasNewBoundary(const gml_GeometricComponent* gc);
    // Not new, child, and with a new boundary (never for a vertex).
    static bool IsChangedChild(const gml_GeometricComponent* gc);
    // A vertex that is not soft with a soft coedge among its circuit coedges.
    static bool TouchesSoftCoedge(const gml_VertexGI* vertex);
    // A coedge that is not soft whose start or end vertex is soft, or for some coedge of whose
    // partner ring the Next or Previous is soft.
    static bool IsNextToSoft(const gml_CoedgeGI* coedge);
    // Some coedge of the face is soft, child or next to soft.
    static bool FaceSupportsChild(const gml_FaceGI* face);
    // Some face of the cell is child or supports a child.
    static bool CellSupportsChild(const gml_CellGI* cell);
    // True for no face; false when the face has a front or back cell that is not child.
    static bool AllCellsChild(const gml_FaceGI* face);
    // A coedge whose start or end vertex is in the changed vertices.
    bool TouchesChangedVertex(const gml_CoedgeGI* coedge) const;

    // Sets the vertex in the changed vertices and, for each of its circuit coedges, every coedge
    // of the partner ring in the changed coedges and its face in the changed faces.
    void MarkVertexRegion(const gml_VertexGI* vertex);

    // Gives a new vertex of the model a virtual-topology attribute of the kind (1 soft, 2 child),
    // feature id 1000.
    static void CreateSoftTopoAttrib(gml_VertexGI* vertex, int kind);

    // --- developer diagnostics (vtp_Diagnostics.cpp): lines written to the shared debug printer;
    // none changes the model, the integrator or the domain, none throws, and a consistent state
    // prints nothing.
    // The i-th virtual vertex, coedge, face and cell of this integrator (refilled from its model)
    // against the i-th of the source's: persistent ids, parent ids, children, kinds and the
    // lookup by persistent id. Nothing when the source has no integrator; a section whose counts
    // differ reports them and is skipped.
    void CompareWithSource(const gml_GeometricModel& source);
    // Every soft or child component of the model that the domain of a regeneration should have
    // registered (new ones, and changed ones by the changed sets), then the rules of soft and
    // child topology around vertices, coedges and faces.
    void CheckDomainRegistration(const vtp_VirtualDomain& domain) const;
    // Headed listings of a domain (its Debug).
    static void DebugInvalidatedDomain(const vtp_VirtualDomain& domain);
    static void DebugNewDomain(const vtp_VirtualDomain& domain);
    // Counts by kind of deleted virtual components (all four once any is above 0) and of
    // stripped child flags (those above 0).
    static void ListDeletedVirtualComps(const CompList& list);
    static void ListStrippedChildFlags(const CompList& list);
    // With ZELVAR_VT_TEST_VT_SURF_TYPES defined: every virtual face whose kind is not 6; with
    // ZELVAR_VT_TEST_VT_CURV_TYPES defined: every virtual coedge whose kind is not 4.
    void CheckVirtualTypes() const;

private:
    static gml_GeometricComponent* At(const CompList& list, int i) {
        return i >= 0 && i < list.length() ? list.at(i) : nullptr;
    }
    void MarkFormerSoftRegions();
    void MarkOldSoftVerticesOfNewCoedges();
    void FlagNewVertices();
    // The integrated soft and child components whose index is now negative, by kind.
    void CollectRemovedSoftAndChild(CompList& vertices, CompList& coedges, CompList& faces, CompList& cells) const;

    omi_BlkBitVect m_ChangedVertices, m_ChangedCoedges, m_ChangedFaces, m_ChangedCells;
    CompList m_StrippedChildComps;
    CompList m_StrippedSoftComps;
};
