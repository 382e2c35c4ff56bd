#pragma once
// vtp_VirtualDomain: the working set from which virtual components are built or rebuilt. Its
// fillers (the integrator, the component builder, the application) append components of one
// geometric model with a status: soft (the component disappears inside a virtual component) or
// child (it survives as a child of one). The component builder then calls Analyse, which turns
// the lists into ordered chains of child coedges (one virtual coedge each) and groups of child
// faces (one virtual face each), repairs closed loops once, and sorts out the virtual components
// to be taken apart (expanded) or kept.
//
// The domain owns no component: it holds pointers into its model, fixed by the first append.
// Lists keep append order; the soft lists and the four child lists take each component once
// (repeats are ignored), keptVirtualComps and expandedVirtualComps take repeats. Membership
// tests (IsListedSoft, IsListedChild) read these lists, not the kernel's virtual-topology marks.
//
// Failures are nex_TextException with the module's texts, thrown from this file with its line:
// "vtp_FailedSanityCheckInVtpBuild" for a component of another model, a component whose index
// lies outside its model's count, or a soft coedge whose partner runs in the same parameter
// sense (the inconsistent-normal flag of vtp_Outcome is then set); "vtp_InvalidLoops" when
// closed chains of child coedges are found after the one repair a domain allows. A failed append
// leaves the lists as they were.

#include "app/cow/cow_List.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_VertexGI;

// The virtual-topology status of an appended component; any other value is ignored.
enum cax_VirtTopoStatus : int {
    cax_VirtTopoSoft = 1,
    cax_VirtTopoChild = 2,
};

class vtp_VirtualDomain {
public:
    using CompList = cow_List<const gml_GeometricComponent*>;
    using GroupList = cow_List<CompList>;

    explicit vtp_VirtualDomain(unsigned tag = 0);
    vtp_VirtualDomain(const vtp_VirtualDomain&) = default;
    vtp_VirtualDomain& operator=(const vtp_VirtualDomain&) = default;
    ~vtp_VirtualDomain();

    // Empties every list; loopsRepaired false, no model, tag 0.
    void Clear();

    // --- filling
    // Appends c with the status (see the file comment for failures).
    void AppendComponent(const gml_GeometricComponent* c, cax_VirtTopoStatus status);
    // c and every coedge of its partner ring, as soft.
    void AppendSoftCoedgeAndPartner(const gml_CoedgeGI* c);
    // The child support of a soft vertex: the ring of every edge at it that is not soft (by mark
    // or list) as child coedges with the faces around it and their cells; a vertex without edges
    // makes the face hosting it, and that face's cells, children.
    void AppendChildSuppSoftVtx(const gml_VertexGI* v);
    // The child support of a soft edge (c itself is not appended): the faces around it, the
    // neighbouring edges of every coedge of its ring that are not soft, the other coedges of its
    // ring as soft, and its end vertices unless soft.
    void AppendChildSuppSoftEdge(const gml_CoedgeGI* c);
    // e and the other coedges of its ring as children; nothing when e is listed soft.
    void AppendChildCoedgeRing(const gml_CoedgeGI* e);
    // f as child unless marked soft, then its front and back cells the same way.
    void AppendFaceAndCells(const gml_FaceGI* f);
    // AppendFaceAndCells of the face of e and of every other coedge of its ring.
    void AppendFacesAroundEdge(const gml_CoedgeGI* e);

    // --- queries
    // No component in the six component lists.
    bool IsEmpty() const;
    // A coedge in softCoedges, a vertex in softVertices; false for other kinds.
    bool IsListedSoft(const gml_GeometricComponent* c) const;
    // In the child list of c's kind.
    bool IsListedChild(const gml_GeometricComponent* c) const;
    // Marked soft in the kernel or listed soft.
    bool IsSoftOrListedSoft(const gml_GeometricComponent* c) const;

    const CompList& SoftVertices() const { return m_SoftVertices; }
    const CompList& SoftCoedges() const { return m_SoftCoedges; }
    const CompList& ChildVertices() const { return m_ChildVertices; }
    const CompList& ChildCoedges() const { return m_ChildCoedges; }
    const CompList& ChildFaces() const { return m_ChildFaces; }
    const CompList& ChildCells() const { return m_ChildCells; }
    const cow_List<int>& CoedgeVisited() const { return m_CoedgeVisited; }
    const cow_List<int>& FaceVisited() const { return m_FaceVisited; }
    const GroupList& CoedgeChains() const { return m_CoedgeChains; }
    const GroupList& FaceGroups() const { return m_FaceGroups; }
    const CompList& ExpandedVirtualComps() const { return m_ExpandedVirtualComps; }
    const CompList& KeptVirtualComps() const { return m_KeptVirtualComps; }
    bool LoopsRepaired() const { return m_LoopsRepaired; }
    gml_GeometricModel* Model() const { return m_Model; }
    unsigned DomainTag() const { return m_DomainTag; }

    // --- analysis (after filling; appending afterwards does not update the results)
    // Chains of child coedges (coedgeChains, each the children of one virtual coedge, in walking
    // order), groups of child faces joined across soft coedges (faceGroups), closed loops opened
    // once at their lowest-indexed soft vertex, virtual components of the chains and groups
    // expanded into their children or kept when alone, and the virtual soft components listed
    // as expanded. Chains and groups are sorted by their smallest component index.
    void Analyse();

    // --- ordering
    // Sorts the child list of one kind (1 cells, 2 faces, 3 coedges, 4 vertices; others do
    // nothing) by component index, each entry replaced by the model's component of its index.
    void SortChildList(int kind);
    // Kinds 1, 2, 3, 4 in this order.
    void SortChildLists();
    // Reorders the groups by ascending smallest component index (MinGCIndex: -1 for an empty
    // group), groups of equal keys keeping their order.
    static void SortGroups(GroupList& groups);
    static int MinGCIndex(const CompList& list);

    // --- diagnostics
    // Writes the numbers of distinct soft and child components to the shared debug printer.
    void Debug() const;

private:
    // Analysis steps.
    void InitVisitFlags();
    void BuildChains();
    void BuildOpenChains();
    void FollowChain(const gml_CoedgeGI* c, CompList& chain);
    void FollowLoop(const gml_CoedgeGI* c, CompList& chain);
    bool RepairClosedLoops();
    void BreakLoop(const CompList& loop);
    void ExpandChainVirtualComps();
    void BuildFaceGroups();
    void CollectFaceGroup(const gml_FaceGI* f, CompList& group);
    CompList ExpandVirtualComps(const CompList& in);
    void CollectVirtualSoftComps();

    // Throws "vtp_FailedSanityCheckInVtpBuild" (at the caller's line) unless c belongs to the
    // domain's model (taking it as the model when none is set yet).
    void CheckModel(const gml_GeometricComponent* c, int line);
    // The visit-list slot of a coedge or face, checked against the list (throws
    // "vtp_FailedSanityCheckInVtpBuild" outside it).
    int& Visited(cow_List<int>& list, const gml_GeometricComponent* c, int line);
    // The coedge reached from c's end when c's end vertex is listed soft, stepping over listed
    // soft coedges; null when the walk cannot go on.
    const gml_CoedgeGI* StepPastSoftVertex(const gml_CoedgeGI* c) const;

    CompList m_SoftVertices;
    CompList m_SoftCoedges;
    CompList m_ChildVertices;
    CompList m_ChildCoedges;
    CompList m_ChildFaces;
    CompList m_ChildCells;
    cow_List<int> m_CoedgeVisited;
    cow_List<int> m_FaceVisited;
    GroupList m_CoedgeChains;
    GroupList m_FaceGroups;
    GroupList m_ClosedLoops;
    CompList m_ExpandedVirtualComps;
    CompList m_KeptVirtualComps;
    bool m_LoopsRepaired = false;
    gml_GeometricModel* m_Model = nullptr;
    unsigned m_DomainTag = 0;
};
