// gml_GeometricModel: persistent ids, their lookup tables, original components and the
// split-affected components.

#include <algorithm>

#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_Toolset.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ModelSupport.h"
#include "gml/impl/gml_PersIdTable.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

using namespace gml_model;

// --- persistent-id lookup --------------------------------------------------------------------

void gml_GeometricModel::DeleteLookupTables() {
    // Slots are indexed by gml_CompType, 0 to 4. Setting them to null allows a second call in a
    // row and makes Lookup answer null until the tables are built again.
    for (int k = 0; k < 5; ++k) {
        delete m_ParentTables[k];
        delete m_OwnTables[k];
        m_ParentTables[k] = m_OwnTables[k] = nullptr;
    }
}

// Fills two tables per kind from the body's entities, one keyed by parent id and one by own id.
// The components must already carry their ids, which is why AddAndSynchPersIds calls this after
// its loop. A bare copy returns with its tables untouched.
void gml_GeometricModel::BuildLookupTables() {
    if (m_BareCopy) return;
    BodyLists lists(m_Body);
    DeleteLookupTables();
    m_BucketCounts[0] = 10;
    // At least 10 buckets, otherwise one per entity: 3 faces give 10, 250 faces give 250.
    for (gml_CompType kind : kGenerationOrder) m_BucketCounts[kind] = std::max(10, lists.Of(kind).count);
    for (int k = 0; k < 5; ++k) {
        m_ParentTables[k] = new gml_PersIdTable(m_BucketCounts[k]);
        m_OwnTables[k] = new gml_PersIdTable(m_BucketCounts[k]);
    }
    for (gml_CompType kind : kGenerationOrder) {
        const cax_ENTITY_LIST& entities = lists.Of(kind);
        for (int i = 0; i < entities.count; ++i) {
            const cax_ENTITY e = EntityAt(entities, i);
            gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
            // The back pointer of an entity under virtual topology names the virtual component, so
            // the child is stored in its place. ComponentByPersId turns the child back into the
            // component named by that pointer.
            if (gc && gc->IsVirtual()) gc = VirtualChildComponent(e);
            if (!gc || gc->Model() != this) continue;
            m_ParentTables[kind]->Insert(gc->GetParentPersId(), gc);
            m_OwnTables[kind]->Insert(gc->GetPersId(), gc);
        }
    }
}

// Raw table access: the result can be a child of virtual topology, which ComponentByPersId
// translates. The answer is null for a kind outside 0 to 4 and while no tables are built.
gml_GeometricComponent* gml_GeometricModel::Lookup(cax_PersId id, gml_CompType kind, bool byParent) const {
    if (kind < 0 || kind > 4) return nullptr;
    const gml_PersIdTable* table = byParent ? m_ParentTables[kind] : m_OwnTables[kind];
    return table ? table->Find(id) : nullptr;
}

gml_GeometricComponent* gml_GeometricModel::ComponentByPersId(cax_PersId id, gml_CompType kind, bool byParent) const {
    gml_GeometricComponent* gc = Lookup(id, kind, byParent);
    if (!gc || !m_Integrator || !m_Integrator->HasVirtualComps()) return gc;
    // Soft virtual topology is no component of the model; a child of virtual topology stands
    // for the component its entity's back pointer names.
    if (gml_IsSoftVirtTopo(gc)) return nullptr;
    if (gml_IsChildVirtTopo(gc)) return gml_GeometricComponent::GetFromBackPointer(gc->CaxRepresentation(), false);
    return gc;
}

// Tries the own id first and falls back on the parent id, so a component whose own id has changed
// can still be reached through the entity it came from. Several pieces of a split share that
// parent id, yet one component is returned.
gml_GeometricComponent* gml_GeometricModel::ComponentByPersId(cax_PersId parentId, cax_PersId id,
                                                              gml_CompType kind) const {
    if (gml_GeometricComponent* gc = ComponentByPersId(id, kind, false)) return gc;
    return ComponentByPersId(parentId, kind, true);
}

// Goes from ids to vertices, asks the kernel for a coedge joining them and follows its back
// pointer. The result is null when a vertex is unknown or has no kernel entity, when no common
// coedge is found, or when the back pointer names no coedge component.
gml_CoedgeGI* gml_GeometricModel::FindCoedgeByVtxPersIds(cax_PersId start, cax_PersId end) const {
    const gml_GeometricComponent* a = ComponentByPersId(start, VERTEX_TYPE, false);
    const gml_GeometricComponent* b = ComponentByPersId(end, VERTEX_TYPE, false);
    if (!a || !b || a->CompType() != VERTEX_TYPE || b->CompType() != VERTEX_TYPE) return nullptr;
    if (!a->CaxRepresentation().entity || !b->CaxRepresentation().entity) return nullptr;
    cax_VERTEX va = CaxVertexFromEntity(a->CaxRepresentation().entity);
    cax_VERTEX vb = CaxVertexFromEntity(b->CaxRepresentation().entity);
    cax_COEDGE c{nullptr};
    if (cax_Modeling_CommonCoedge(&va, &vb, &c) != 0 || !c.coedge) return nullptr;
    return dynamic_cast<gml_CoedgeGI*>(gml_GeometricComponent::GetFromBackPointer(CaxEntity(c), false));
}

// --- persistent ids, original components, split-affected components --------------------------

namespace {

// The theory type of a part whose geometry is shared by instances in an assembly.
constexpr bdo_Type kInstancedPartTheoryType = static_cast<bdo_Type>(129);

// The base feature's map of replaced ids of the kind (0 cells, 1 faces, 2 coedges, 3 vertices),
// created when missing.
ftr_PersIdMap* ReplacedIdMap(ftr_Feature& base, gml_CompType kind) {
    const int position = kind == CELL_TYPE ? 0 : kind == FACE_TYPE ? 1 : kind == COEDGE_TYPE ? 2 : 3;
    ftr_PersIdMap* map = base.GetPersIdMap(position);
    return map ? map : base.CreatePersIdMap(position);
}

// The two halves change places: an id with first 7 and second 2 becomes ftr_PersId(2, 7). Keys and
// values of the map both go through here, so they stay comparable.
ftr_PersId FeaturePersId(const cax_PersId& id) { return ftr_PersId(id.second, id.first); }

}  // namespace

// Copies the own and parent id of each entity to its component and rebuilds the tables. Without
// features, or for a part that is not instanced, base stays null and no replacements are recorded.
void gml_GeometricModel::AddAndSynchPersIds(ftr_FeatureList* features) {
    if (!m_Body.body) return;
    // An instanced part records, in its base feature, which ids replaced which.
    ftr_Feature* base = nullptr;
    if (features) {
        const cow_String& partName = ftr_Toolset::TheToolset().GetPartName();
        if (features->GetTheory(1000).GetType() == kInstancedPartTheoryType &&
            ftr_AssemblyCallbacks::PartInstancedGM(this, partName))
            base = features->GetBaseFeature();
    }
    if (!m_BareCopy) {
        // Must come before the loop, which reads the ids back from the entities.
        cax_Modeling_AddPersIds(&m_Body, 0, 0);
        BodyLists lists(m_Body);
        for (gml_CompType kind : kGenerationOrder) {
            const cax_ENTITY_LIST& entities = lists.Of(kind);
            // Null without a base feature or without entities, so a kind the body lacks does not
            // cause a map to be created.
            ftr_PersIdMap* replaced = base && entities.count > 0 ? ReplacedIdMap(*base, kind) : nullptr;
            for (int i = 0; i < entities.count; ++i) {
                cax_ENTITY e = EntityAt(entities, i);
                gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
                if (!gc || gc->Model() != this) continue;
                cax_PersId id{0, 0}, parent{0, 0};
                cax_PersAttrib_GetPersId(&e, &id);
                cax_PersAttrib_GetParentPersId(&e, &parent);
                gc->SetPersId(id);
                gc->SetParentPersId(parent);
                bool changed = false;
                if (!replaced || cax_PersAttrib_NewOrChanged(&e, &changed) != 0 || !changed) continue;
                // The pieces of one split share their parent id: each is added to the parent's
                // list (a second insertion of a one-element list would drop the first piece).
                const ftr_PersId key = FeaturePersId(parent), value = FeaturePersId(id);
                // Parent P split into A and B: A finds no entry and inserts P with {A}, then B
                // finds it and is appended, giving {A, B}. The search keeps a repeated call from
                // listing a piece twice.
                if (cow_List<ftr_PersId>* list = replaced->Find(key)) {
                    if (std::find(list->begin(), list->end(), value) == list->end()) list->Append(value);
                } else {
                    replaced->Insert(key, cow_List<ftr_PersId>{value});
                }
            }
        }
        // The ids serving as keys have just been set anew, so tables built earlier could hold
        // components under outdated ids.
        BuildLookupTables();
    }
    cax_PersAttrib_ResetBody(&m_Body);
}

void gml_GeometricModel::PushFeatureIds(unsigned featureId) {
    cax_Modeling_PushFeatureIds(&m_Body, static_cast<int>(featureId));
}

// Makes the present numbering the reference. RebuildSplitAffectedList takes an old index of 0 for
// a new component, so after this call a numbered component no longer counts as new.
void gml_GeometricModel::SynchOriginalGCIndices() {
    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) list.at(i)->SetOldGCIndex(list.at(i)->GetGCIndex());
    }
    if (m_Integrator) m_Integrator->SynchOriginalIndices();
}

// Afterwards each component in the lists is its own original and its old index equals its current
// one. The integrator's components are handled by its own calls.
void gml_GeometricModel::ResetOriginalGCs() {
    SynchOriginalGCIndices();
    InBracket([&] {
        for (gml_CompType kind : kIndexOrder) {
            const CompList& list = GetComps(kind);
            for (int i = 0; i < list.length(); ++i) list.at(i)->SetOriginalGC(list.at(i), false);
        }
    });
    if (m_Integrator) m_Integrator->SynchOriginalComps();
}

void gml_GeometricModel::RebuildSplitAffectedList() {
    if (!m_ManageSplitAffected || m_BareCopy) return;
    CompList gathered[5];
    // Duplicates are recognised by index within one kind; face 4 and vertex 4 do not clash,
    // because each kind has its own list.
    auto gather = [&](gml_GeometricComponent* gc) {
        const gml_CompType kind = gc->CompType();
        if (kind < CELL_TYPE || kind > VERTEX_TYPE) return;
        CompList& list = gathered[kind];
        for (int i = 0; i < list.length(); ++i)
            if (list.at(i)->GetGCIndex() == gc->GetGCIndex()) return;
        list.append(gc);
    };
    const bool hasVirtual = m_Integrator && m_Integrator->HasVirtualComps();
    for (int i = 0; i < m_SplitAffected.length(); ++i) {
        gml_GeometricComponent* gc = m_SplitAffected.at(i);
        // Components that are no longer numbered drop out. An old index of 0 marks a new one,
        // which the second pass adds together with its neighbours.
        if (gc->GetGCIndex() <= 0 || gc->GetOldGCIndex() == 0) continue;
        if (!hasVirtual || gc->IsVirtual()) {
            gather(gc);
        } else if (gml_IsChildVirtTopo(gc)) {
            if (gml_GeometricComponent* host = gml_GeometricComponent::GetFromBackPointer(gc->CaxRepresentation(), false))
                gather(host);
        } else if (!gml_IsSoftVirtTopo(gc)) {
            gather(gc);
        }
    }
    // A new virtual component brings its neighbourhood: a face its cells, a coedge the faces
    // round its edge with their cells, a vertex the neighbourhoods of its coedges.
    auto gatherFace = [&](const gml_FaceGI* face) {
        gather(const_cast<gml_FaceGI*>(face));
        if (gml_CellGI* c = face->PtrFrontCell()) gather(c);
        if (gml_CellGI* c = face->PtrBackCell()) gather(c);
    };
    auto gatherCoedge = [&](const gml_CoedgeGI* coedge) {
        gather(const_cast<gml_CoedgeGI*>(coedge));
        int n = 0;
        const gml_FaceGI** faces = gml_GetFacesAroundEdge(coedge, n);
        for (int i = 0; i < n; ++i)
            if (faces[i]) gatherFace(faces[i]);
        mem_Free(faces);
    };
    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) {
            gml_GeometricComponent* gc = list.at(i);
            // Keeps only components that are numbered now and were not before. A new virtual face
            // between cells 2 and 5 adds itself and both cells; a new ordinary face adds itself
            // alone.
            if (gc->GetGCIndex() <= 0 || gc->GetOldGCIndex() != 0) continue;
            gather(gc);
            if (!gc->IsVirtual()) continue;
            if (kind == FACE_TYPE) {
                gatherFace(static_cast<gml_FaceGI*>(gc));
            } else if (kind == COEDGE_TYPE) {
                gatherCoedge(static_cast<gml_CoedgeGI*>(gc));
            } else if (kind == VERTEX_TYPE) {
                int n = 0;
                const gml_CoedgeGI** coedges = static_cast<gml_VertexGI*>(gc)->Coedges(n);
                for (int j = 0; j < n; ++j)
                    if (coedges[j]) gatherCoedge(coedges[j]);
                mem_Free(coedges);
            }
        }
    }
    // Cleared only now, because the first loop reads the old content. The refill groups the
    // components by kind in kIndexOrder.
    m_SplitAffected.clear();
    for (gml_CompType kind : kIndexOrder) AppendAll(gathered[kind], m_SplitAffected);
}
