// gml_GeometricModel: the component arrays, their regeneration from the body, the edge numbering
// and the topology bit sets.

#include <unordered_set>

#include "aci/impl/aci_caxFaceFacets.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ModelSupport.h"
#include "gml/impl/gml_PersIdTable.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

using namespace gml_model;

// --- components ------------------------------------------------------------------------------

gml_GeometricModel::CompList& gml_GeometricModel::Array(gml_CompType kind) {
    // Any kind other than cell, face or coedge lands on the vertex array, so a caller holding an
    // unchecked kind has to test it first, as GetComponent does.
    switch (kind) {
        case CELL_TYPE: return m_Cells;
        case FACE_TYPE: return m_Faces;
        case COEDGE_TYPE: return m_Coedges;
        default: return m_Vertices;
    }
}

const gml_GeometricModel::CompList& gml_GeometricModel::GetComps(gml_CompType kind) const {
    return const_cast<gml_GeometricModel*>(this)->Array(kind);
}

// The index is the list's length after the append, so indices start at 1 and component k sits at
// position k - 1. The first component appended to an empty array gets 1. Code that reorders an
// array must clear it and append again to keep this true.
void gml_GeometricModel::Append(gml_GeometricComponent* component) {
    CompList& list = Array(component->CompType());
    list.append(component);
    component->SetGCIndex(list.length());
}

gml_GeometricComponent* gml_GeometricModel::GetComponent(gml_CompType kind, int index) const {
    // Array would answer an unknown kind with the vertices, so such kinds are turned away here.
    if (kind != CELL_TYPE && kind != FACE_TYPE && kind != COEDGE_TYPE && kind != VERTEX_TYPE) return nullptr;
    const CompList& list = GetComps(kind);
    // With three components, indices 1 to 3 are valid; 0, negative values and 4 give null.
    if (index <= 0 || index > list.length()) return nullptr;
    return list.at(index - 1);
}

gml_FaceGI* gml_GeometricModel::GetFace(int index) const {
    return static_cast<gml_FaceGI*>(GetComponent(FACE_TYPE, index));
}
gml_CoedgeGI* gml_GeometricModel::GetCoedge(int index) const {
    return static_cast<gml_CoedgeGI*>(GetComponent(COEDGE_TYPE, index));
}
gml_CellGI* gml_GeometricModel::GetCell(int index) const {
    return static_cast<gml_CellGI*>(GetComponent(CELL_TYPE, index));
}
gml_VertexGI* gml_GeometricModel::GetVertex(int index) const {
    return static_cast<gml_VertexGI*>(GetComponent(VERTEX_TYPE, index));
}

int gml_GeometricModel::GetGMFaces(CompList& list) const { return AppendAll(m_Faces, list); }
int gml_GeometricModel::GetGMCoedges(CompList& list) const { return AppendAll(m_Coedges, list); }
int gml_GeometricModel::GetGMVertices(CompList& list) const { return AppendAll(m_Vertices, list); }
int gml_GeometricModel::GetSolidCells(CompList& list) const {
    AppendAll(m_Cells, list);
    return list.length();
}

int gml_GeometricModel::GetGMComps(gml_CompType kind, CompList& list) const {
    switch (kind) {
        case CELL_TYPE: return GetSolidCells(list);
        case FACE_TYPE: return GetGMFaces(list);
        case COEDGE_TYPE: return GetGMCoedges(list);
        case VERTEX_TYPE: return GetGMVertices(list);
        default: return 0;
    }
}

// Refills the arrays from the body, then compares old and new indices to fill the change maps, and
// deletes the components that lost their entity last. Virtual components still integrated make it
// throw before anything is changed.
void gml_GeometricModel::GenerateComponents(bool renew, bool usePerFacePoints, bool facets) {
    if (m_Integrator && m_Integrator->HasVirtualComps()) throw gml_NOT_FOUND;
    ++m_Generation;
    m_IdChangeMaps.Clear();
    // The change maps below rest on the old indices, which have to be settled before
    // RegenerateKind overwrites the current ones.
    SynchOriginalGCIndices();

    // Collects the components no entity claimed. They stay alive until the deletion loop because
    // the integrator, the change maps and the split-affected filter still read them.
    CompList removed;
    {
        BodyLists lists(m_Body);
        if (m_Integrator) m_Integrator->SetModel(this);
        InBracket([&] {
            for (gml_CompType kind : kGenerationOrder) RegenerateKind(kind, lists.Of(kind), renew, removed);
        });
    }
    // Edges are numbered from coedge indices, so this has to wait until the coedge array is
    // refilled.
    BuildEdgeTables();
    const bool released = m_Integrator && m_Integrator->IsReleased();
    if (m_Integrator && !released) {
        // Not integrated and not released (soft components only, or nothing): the soft and child
        // components went back into the arrays, or onto removed; nothing stands in for them.
        for (gml_CompType kind : kIndexOrder) {
            m_Integrator->SoftComps(kind).clear();
            m_Integrator->ChildComps(kind).clear();
        }
    }
    if (released) m_Integrator->MarkRegeneratedRegion(removed);
    ComputeBBox();
    if (facets) GenerateFacets(m_FacetLevel, false, usePerFacePoints);
    if (released) {
        AddAndSynchPersIds(nullptr);
        m_Integrator->RegenerateVirtualComps(removed);
    }
    RebuildSplitAffectedList();

    // An old index of 0 marks a new component. One that moved from 5 to 4 is recorded as
    // renumbered (5, 4), and one that kept its index is not recorded.
    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) {
            const gml_GeometricComponent* gc = list.at(i);
            if (gc->GetOldGCIndex() == 0)
                m_IdChangeMaps.AddNew(kind, gc->GetGCIndex());
            else if (gc->GetOldGCIndex() != gc->GetGCIndex())
                m_IdChangeMaps.AddRenumbered(kind, gc->GetOldGCIndex(), gc->GetGCIndex());
        }
    }
    // Removed components are reported by their old index, since RegenerateKind left their current
    // one at -1.
    for (int i = 0; i < removed.length(); ++i)
        m_IdChangeMaps.AddRemoved(removed.at(i)->CompType(), removed.at(i)->GetOldGCIndex());

    // The split-affected list may hold removed components when it is not rebuilt (not managed).
    if (m_SplitAffected.length() > 0 && removed.length() > 0) {
        // This must precede the deletion below, or the list would keep pointers to freed objects.
        const std::unordered_set<const gml_GeometricComponent*> gone(removed.begin(), removed.end());
        CompList kept;
        for (int i = 0; i < m_SplitAffected.length(); ++i)
            if (!gone.count(m_SplitAffected.at(i))) kept.append(m_SplitAffected.at(i));
        m_SplitAffected = kept;
    }
    for (gml_CompType kind : kGenerationOrder) {
        for (int i = 0; i < removed.length(); ++i) {
            gml_GeometricComponent* gc = removed.at(i);
            if (!gc || gc->CompType() != kind) continue;
            // The tables are keyed by ids read from the component, so it has to leave them while
            // it still exists.
            if (m_OwnTables[kind]) m_OwnTables[kind]->Remove(gc->GetPersId(), gc);
            if (m_ParentTables[kind]) m_ParentTables[kind]->Remove(gc->GetParentPersId(), gc);
            // The outer loop passes over this list once per kind; a cleared slot keeps later
            // passes from calling CompType on a deleted object.
            removed.set(i, nullptr);
            delete gc;
        }
    }
    if (m_Integrator) m_Integrator->DeletePendingComps();
    // The sets hold component indices, so they are computed once the arrays are final.
    ComputeBitSets();
    // Also after: a point kept while the components were being rebuilt stands for the body
    // half way.
    ++m_Generation;
}

// Works by marking: every earlier component gets index -1, and Append gives a positive index to
// those an entity still leads to. If A, B and C existed and the entities lead to A and C, these
// become 1 and 2, while B stays at -1 and goes onto removed.
void gml_GeometricModel::RegenerateKind(gml_CompType kind, const cax_ENTITY_LIST& entities, bool renew,
                                        CompList& removed) {
    CompList& array = Array(kind);
    CompList previous;
    for (int i = 0; i < array.length(); ++i)
        if (!array.at(i)->IsVirtual()) previous.append(array.at(i));
    // The soft and child components the integrator lists stand outside the arrays; the virtual
    // components stay with it (their indices untouched).
    if (m_Integrator) {
        // A component must enter previous only once; a duplicate would reach removed twice and be
        // deleted twice.
        std::unordered_set<const gml_GeometricComponent*> seen(previous.begin(), previous.end());
        CompList ignored;
        m_Integrator->AppendIgnoredComps(ignored, kind);
        for (int i = 0; i < ignored.length(); ++i)
            if (seen.insert(ignored.at(i)).second) previous.append(ignored.at(i));
    }
    for (int i = 0; i < previous.length(); ++i) previous.at(i)->SetGCIndex(-1);
    array.clear();

    const bool trackSplits = m_ManageSplitAffected && !m_BareCopy;
    for (int i = 0; i < entities.count; ++i) {
        cax_ENTITY e = EntityAt(entities, i);
        int state = 0, attempted = 0;
        void* mesh = nullptr;
        cax_Face_FacetingIsValid(&e, &state, &attempted, &mesh);
        // State 0 is stale whatever attempted says; state 1 is stale only when attempted is 0.
        const bool stale = state == 0 || (state == 1 && attempted == 0);

        // When two entities name the same object, the first keeps it; its index is then positive,
        // so the second gets a new object.
        gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
        // Only an object of this model that this pass has not placed yet is kept; a back pointer
        // copied from another model's body names an object this model does not own.
        if (gc && (gc->Model() != this || gc->GetGCIndex() > 0 || gc->CompType() != kind)) gc = nullptr;
        // With renew every entity gets a new object, so all the earlier ones keep -1 and end up on
        // removed.
        if (renew) {
            gc = MakeComponent(kind, *this, e);
            gc->RemoveFacets();
        } else if (!gc) {
            gc = MakeComponent(kind, *this, e);
        } else if (stale) {
            if (trackSplits) m_SplitAffected.append(gc);
            gc->SetCaxEntity(e);
            gc->RemoveFacets();
        } else if (gc->CaxRepresentation().entity != e.entity) {
            // The facets belong to the entity the component stood for before, so they go when it
            // is pointed at another.
            gc->SetCaxEntity(e);
            gc->RemoveFacets();
        }
        Append(gc);
    }
    for (int i = 0; i < previous.length(); ++i)
        if (previous.at(i)->GetGCIndex() < 0) removed.append(previous.at(i));
}

// --- edge numbering and bit sets -------------------------------------------------------------

void gml_GeometricModel::ClearEdgeTables() {
    // The rings are allocated in BuildEdgeTables and owned by this list, so they are freed here,
    // not just dropped.
    m_EdgeCoedges.deleteAll();
    m_CoedgeToEdge.Clear();
    DeleteInterestingPoints();
}

// Numbers edges from 1 by following NextOnEdge from each coedge not yet numbered. If coedge 1
// leads to 3 and 3 back to 1, edge 1 holds 1 and 3; coedge 2 then starts edge 2, and 3 is skipped
// when its turn comes.
void gml_GeometricModel::BuildEdgeTables() {
    ClearEdgeTables();
    const int n = m_Coedges.length();
    // Coedge indices run from 1 to n and are used directly as positions, hence one extra slot.
    m_CoedgeToEdge.Reserve(n + 1);
    for (int c = 1; c <= n; ++c) {
        if (m_CoedgeToEdge.Get(c) != 0) continue;
        auto* ring = new omu_Varray<int>();
        m_EdgeCoedges.append(ring);
        const int edge = m_EdgeCoedges.length();
        gml_CoedgeGI* first = GetCoedge(c);
        gml_CoedgeGI* cur = first;
        while (cur) {
            const int index = cur->GetGCIndex();
            // A partner outside this model's array, or one already numbered, ends the ring.
            if (index <= 0 || index > n || GetCoedge(index) != cur || m_CoedgeToEdge.Get(index) != 0) break;
            ring->append(index);
            m_CoedgeToEdge.Set(index, edge);
            cur = cur->NextOnEdge();
            // Coming back to the start closes the ring; a null partner ends it through the loop
            // condition.
            if (cur == first) break;
        }
    }
}

int gml_GeometricModel::EdgeToCoedge(unsigned edge) const {
    // The first entry is the lowest coedge index on the edge, because BuildEdgeTables starts rings
    // in ascending order. An unknown edge gives 0, which is no valid coedge index.
    const omu_Varray<int>* ring = EdgeCoedgeList(edge);
    return ring && ring->length() > 0 ? ring->at(0) : 0;
}

int gml_GeometricModel::CoedgeToEdge(unsigned coedge) const {
    return coedge > static_cast<unsigned>(m_Coedges.length()) ? 0 : m_CoedgeToEdge.Get(static_cast<int>(coedge));
}

const omu_Varray<int>* gml_GeometricModel::EdgeCoedgeList(unsigned edge) const {
    // Edge 0 needs its own test, since it would turn into position -1 below.
    if (edge == 0 || edge > static_cast<unsigned>(m_EdgeCoedges.length())) return nullptr;
    return m_EdgeCoedges.at(static_cast<int>(edge) - 1);
}

void gml_GeometricModel::ComputeBitSets() {
    // Set only adds bits, so indices from an earlier state of the model have to be cleared first.
    for (omi_BlkBitVect* b :
         {&m_WireEdges, &m_ShellEdges, &m_SolidEdges, &m_ShellFaces, &m_OtherFaces, &m_AllVertices, &m_AllCells})
        b->Clear();
    for (int e = 1; e <= NumberOfEdges(); ++e) {
        // An edge is classed by its first coedge alone, and lands in at most one of the three
        // sets.
        const gml_CoedgeGI* c = GetCoedge(EdgeToCoedge(static_cast<unsigned>(e)));
        if (!c) continue;
        if (c->IsWire())
            m_WireEdges.Set(e);
        else if (c->IsShell())
            m_ShellEdges.Set(e);
        else if (c->IsSolid())
            m_SolidEdges.Set(e);
    }
    // Each face falls into exactly one of the two sets; whatever is not shell counts as other.
    for (int f = 1; f <= m_Faces.length(); ++f) {
        if (GetFace(f)->IsShell())
            m_ShellFaces.Set(f);
        else
            m_OtherFaces.Set(f);
    }
    // Without vertices the set just stays cleared, which avoids asking for the range 1 to 0; the
    // same holds for cells.
    if (m_Vertices.length() > 0) m_AllVertices.SetRange(1, m_Vertices.length());
    if (m_Cells.length() > 0) m_AllCells.SetRange(1, m_Cells.length());
}
