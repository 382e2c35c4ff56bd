/*
 * Holds the working state of one regeneration and the small helpers its steps are written with.
 * The Regeneration object owns no lists: it refers straight to the integrator's sets and lists, so
 * a change made by one step is seen by the next and stays in the integrator afterwards. Steps pass
 * two things between them, the domain being built and the list of invalidated virtual components.
 * The free helpers wrap the repeated tests on marks and indices, the casts from the common base
 * type, and the freeing of arrays handed out by the model.
 */
#pragma once
// The steps of one regeneration of vtp_VirtualCompIntegrator's virtual components, over its lists
// and sets, with the helpers they share (not for use outside the module).
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"

class vtp_VirtualDomain;

namespace vtp_regen {

// The role in which AppendFiltered is asked to enter a component in the domain.
constexpr int kSoft = 1, kChild = 2;

using CompList = omu_ObjVarray<gml_GeometricComponent>;

// An old index of 0 marks a component that was not there before. The component must not be null.
inline bool IsNew(const gml_GeometricComponent* c) { return c->GetOldGCIndex() == 0; }

inline bool Soft(const gml_GeometricComponent* c) { return gml_IsSoftVirtTopo(c); }
inline bool Child(const gml_GeometricComponent* c) { return gml_IsChildVirtTopo(c); }

// A position at or past the end of the list means the component was not found.
inline bool Holds(const CompList& list, const gml_GeometricComponent* c) { return list.findFirst(c) < list.length(); }

// Null and components already present are ignored, so the list keeps its order of first arrival.
inline void AppendOnce(CompList& list, gml_GeometricComponent* c) {
    if (c && !Holds(list, c)) list.append(c);
}

// False for null and for indices of 0 or below, so a component that left the model never shows up
// as changed here. Callers that must notice it test for a negative index themselves.
inline bool InBits(const omi_BlkBitVect& bits, const gml_GeometricComponent* c) {
    return c && c->GetGCIndex() > 0 && bits.Test(c->GetGCIndex());
}

// The arrays the model's components hand out, freed on leaving.
template <class T>
struct OwnedArray {
    // Fill it once and pass it by reference: a second filling would lose the first array, and a
    // copy would free the same array twice. Only the array is freed, not the components in it.
    T** items = nullptr;
    int n = 0;
    ~OwnedArray() {
        if (items) mem_Free(items);
    }
};

// False for an empty array. The test is a plain function taking the base type, so Soft or Child
// can be passed for an array of any component kind.
template <class T>
bool AnyOf(const OwnedArray<T>& a, bool (*test)(const gml_GeometricComponent*)) {
    for (int i = 0; i < a.n; ++i)
        if (test(a.items[i])) return true;
    return false;
}

// These casts are unchecked, so the caller must know the kind, usually from the typed list the
// component came from. Null stays null.
inline const gml_VertexGI* Vtx(const gml_GeometricComponent* c) { return static_cast<const gml_VertexGI*>(c); }
inline const gml_CoedgeGI* Coe(const gml_GeometricComponent* c) { return static_cast<const gml_CoedgeGI*>(c); }
inline const gml_FaceGI* Fac(const gml_GeometricComponent* c) { return static_cast<const gml_FaceGI*>(c); }
inline const gml_CellGI* Cel(const gml_GeometricComponent* c) { return static_cast<const gml_CellGI*>(c); }
// Needed because CompList stores pointers to non-const, while the model's queries return const
// ones.
inline gml_GeometricComponent* Mut(const gml_GeometricComponent* c) { return const_cast<gml_GeometricComponent*>(c); }

// Overwrites the pointer in out without freeing it, so out must still be empty.
inline void CircuitOf(const gml_VertexGI* v, OwnedArray<gml_CoedgeGI>& out) { out.items = v->CircuitCoedges(out.n); }

// The steps of one regeneration, over the integrator's lists and sets.
class Regeneration {
public:
    // Binds references and copies no list. The integrator must therefore outlive this object, and
    // the model is the one it had at this moment.
    explicit Regeneration(vtp_VirtualCompIntegrator& integrator)
        : in(integrator),
          model(integrator.Model()),
          m_ChangedVertices(integrator.ChangedVertices()),
          m_ChangedCoedges(integrator.ChangedCoedges()),
          m_ChangedFaces(integrator.ChangedFaces()),
          m_ChangedCells(integrator.ChangedCells()),
          m_StrippedChildComps(integrator.StrippedChildComps()),
          m_StrippedSoftComps(integrator.StrippedSoftComps()),
          m_SoftVertices(integrator.SoftVertices()),
          m_SoftCoedges(integrator.SoftCoedges()),
          m_VirtualVertices(integrator.VirtualComps(VERTEX_TYPE)),
          m_VirtualCoedges(integrator.VirtualComps(COEDGE_TYPE)),
          m_VirtualFaces(integrator.VirtualComps(FACE_TYPE)),
          m_VirtualCells(integrator.VirtualComps(CELL_TYPE)) {}

    void Run(CompList& removed);

private:
    bool ValidateSoftComps();
    bool ValidateChildComps();
    void AppendFiltered(vtp_VirtualDomain& domain, const gml_GeometricComponent* c, int status);
    void BuildRegeneratedDomain(vtp_VirtualDomain& domain, CompList& invalidated);
    void AppendVerticesNearNewTopology(vtp_VirtualDomain& domain);
    void AppendFormerSoftCoedges(vtp_VirtualDomain& domain);
    void CheckVirtualVertex(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualVertex, CompList& invalidated);
    void CheckVirtualCoedge(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualCoedge, CompList& invalidated);
    void CheckVirtualFace(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualFace, CompList& invalidated);
    void CheckVirtualCell(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualCell, CompList& invalidated);
    void CollectVirtualParents(const vtp_VirtualDomain& domain, CompList& invalidated);
    void AppendNonChildCells(const gml_FaceGI* face, vtp_VirtualDomain& domain);
    bool ExpandToSupport(vtp_VirtualDomain& domain);
    void DeleteChangedEdgeSeeds();
    void RebuildAll(CompList& removed);
    void ReleaseInvalidatedComps(CompList& invalidated, CompList& removed);
    void TransferOldIndices(const CompList& released);
    void RefreshVirtualFaces();
    void DeleteStrippedAttribs();

    // These forward to the integrator, so that the steps and the integrator judge support and
    // neighbourhood by one rule.
    static bool TouchesSoftCoedge(const gml_VertexGI* v) { return vtp_VirtualCompIntegrator::TouchesSoftCoedge(v); }
    static bool IsNextToSoft(const gml_CoedgeGI* c) { return vtp_VirtualCompIntegrator::IsNextToSoft(c); }
    static bool FaceSupportsChild(const gml_FaceGI* f) { return vtp_VirtualCompIntegrator::FaceSupportsChild(f); }
    static bool CellSupportsChild(const gml_CellGI* c) { return vtp_VirtualCompIntegrator::CellSupportsChild(c); }
    static bool AllCellsChild(const gml_FaceGI* f) { return vtp_VirtualCompIntegrator::AllCellsChild(f); }
    void MarkVertexRegion(const gml_VertexGI* v) { in.MarkVertexRegion(v); }

    vtp_VirtualCompIntegrator& in;
    gml_GeometricModel* model;
    // Each set is indexed by component index within its own kind, which is why there are four and
    // not one.
    omi_BlkBitVect& m_ChangedVertices;
    omi_BlkBitVect& m_ChangedCoedges;
    omi_BlkBitVect& m_ChangedFaces;
    omi_BlkBitVect& m_ChangedCells;
    CompList& m_StrippedChildComps;
    CompList& m_StrippedSoftComps;
    CompList& m_SoftVertices;
    CompList& m_SoftCoedges;
    // One list per kind, which lets the checks run kind by kind and cast accordingly.
    CompList& m_VirtualVertices;
    CompList& m_VirtualCoedges;
    CompList& m_VirtualFaces;
    CompList& m_VirtualCells;
};
}  // namespace vtp_regen
