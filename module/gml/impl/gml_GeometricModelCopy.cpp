// gml_GeometricModel: copies, of the whole model and for a part instance.

#include <new>
#include <unordered_map>
#include <vector>

#include "aci/impl/aci_ApiBeginEnd.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxModOp.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "att/impl/att_Attrib.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ModelSupport.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

using namespace gml_model;

// --- copies ----------------------------------------------------------------------------------

gml_GeometricModel* gml_GeometricModel::Copy(bool bare) const { return new gml_GeometricModel(*this, bare); }

void gml_GeometricModel::CopyFrom(const gml_GeometricModel& other) {
    ++m_Generation;
    m_IdChangeMaps = other.m_IdChangeMaps;
    // A model whose stored body could not be read hands its stored bytes on to its copies.
    m_UnreadBody = other.m_UnreadBody;
    if (m_UnreadBody) m_BodyBlobUid = other.m_BodyBlobUid;
    if (!other.m_Body.body) return;

    m_Theory = other.m_Theory;
    m_BBox = other.m_BBox;
    m_FacetLevel = other.m_FacetLevel;
    m_GoodBody = other.m_GoodBody;
    if (other.m_Integrator) {
        m_Integrator = other.m_Integrator->Clone();
        if (m_Integrator) m_Integrator->SetModel(this);
    }
    m_CaxGoodBody = other.m_CaxGoodBody;
    m_CaxOriginallyGoodBody = other.m_CaxOriginallyGoodBody;
    m_Precision = other.m_Precision;

    cax_ClearError();
    cax_BODY source = other.m_Body;
    cax_BODY copy{nullptr};
    cax_Body_Copy(&source, 0, 0, 0, &copy);
    if (!copy.body) {
        if (KernelErrorNumber() == 8008) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
        nex_TextException(atr_String("Failed to copy model")).Throw(__FILE__, __LINE__);
    }
    m_Body = copy;

    m_WireEdges = other.m_WireEdges;
    m_ShellEdges = other.m_ShellEdges;
    m_SolidEdges = other.m_SolidEdges;
    m_ShellFaces = other.m_ShellFaces;
    m_OtherFaces = other.m_OtherFaces;
    m_AllVertices = other.m_AllVertices;
    m_AllCells = other.m_AllCells;

    // A kernel failure while the components are copied leaves no partial model behind.
    bool failed = false;
    bool outOfMemory = false;
    {
        aci_ApiBeginEndScope scope;
        try {
            CopyComponents(other, m_Body, m_CaxGoodBody);
            if (!m_BareCopy) BuildLookupTables();
            if (m_Integrator && other.m_Integrator && other.m_Integrator->HasVirtualComps())
                m_Integrator->CheckCopiedModel(other);
        } catch (const std::bad_alloc&) {
            scope.Fail();
            failed = outOfMemory = true;
        } catch (const nex_OutOfMemoryException&) {
            scope.Fail();
            failed = outOfMemory = true;
        } catch (...) {
            scope.Fail();
            failed = true;
        }
    }
    if (failed) {
        if (outOfMemory || KernelErrorNumber() == 8008) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
        nex_TextException(atr_String("Failed to copy model")).Throw(__FILE__, __LINE__);
    }

    m_ManageSplitAffected = false;
    if (!m_BareCopy) {
        m_ManageSplitAffected = other.m_ManageSplitAffected;
        for (int i = 0; i < other.m_SplitAffected.length(); ++i) {
            const gml_GeometricComponent* gc = other.m_SplitAffected.at(i);
            const gml_CompType kind = gc->CompType();
            if (kind != CELL_TYPE && kind != FACE_TYPE && kind != COEDGE_TYPE) continue;
            if (gml_GeometricComponent* here = GetComponent(kind, gc->GetGCIndex())) m_SplitAffected.append(here);
        }
        for (int i = 0; i < m_Faces.length(); ++i) {
            gml_GeometricComponent* face = m_Faces.at(i);
            if (att_Attrib* a = gml_FindAttrib(face->PtrOriginalGC(), 6)) a->OfferToDerived(face);
        }
        for (gml_CompType kind : {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE}) {
            const CompList& list = GetComps(kind);
            for (int i = 0; i < list.length(); ++i) {
                gml_GeometricComponent* gc = list.at(i);
                const gml_GeometricComponent* original = gc->PtrOriginalGC();
                if (!original) continue;
                for (att_Attrib* a = original->GetAttrib(); a; a = a->Next()) a->OfferToDerived(gc);
            }
        }
    }
    ComputeBitSets();
}

void gml_GeometricModel::CopyComponents(const gml_GeometricModel& other, cax_BODY body, bool) {
    ++m_Generation;
    // A model whose integrator is not released keeps its soft and child components out of its
    // arrays: the copy mirrors them. A released one (its children named by their entities
    // again) copies as a plain model; its integrator's clone holds nothing.
    if (m_Integrator && other.m_Integrator && !other.m_Integrator->IsReleased()) {
        CopyIntegratedComponents(other, body);
    } else {
        BodyLists lists(body);
        for (gml_CompType kind : kIndexOrder) {
            const cax_ENTITY_LIST& entities = lists.Of(kind);
            for (int i = 0; i < entities.count; ++i) {
                const cax_ENTITY e = EntityAt(entities, i);
                gml_GeometricComponent* source = gml_GeometricComponent::GetFromBackPointer(e, false);
                if (source && source->IsVirtual()) source = VirtualChildComponent(e);
                // An entity whose back pointer names nothing of the other model gets a new object.
                gml_GeometricComponent* clone = (source && source->Model() == &other && !source->IsVirtual())
                                                    ? source->Clone(*this, e)
                                                    : MakeComponent(kind, *this, e);
                Append(clone);
            }
        }
    }
    // A bare copy keeps no facets.
    if (m_BareCopy)
        for (gml_CompType kind : kGenerationOrder)
            for (int i = 0; i < Array(kind).length(); ++i) Array(kind).at(i)->RemoveFacets();
    BuildEdgeTables();
    if (m_Integrator && m_Integrator->HasVirtualComps()) m_Integrator->BuildArraysOfVirtualComponents();
}

void gml_GeometricModel::CopyIntegratedComponents(const gml_GeometricModel& other, cax_BODY body) {
    gml_VirtualCompIntegrator& source = *other.m_Integrator;
    gml_VirtualCompIntegrator& target = *m_Integrator;
    // The clones by their sources, in creation order; a clone leaves the map once placed.
    std::unordered_map<const gml_GeometricComponent*, gml_GeometricComponent*> clones;
    std::vector<const gml_GeometricComponent*> order;
    CompList unmatched;
    // Every real component over its copied entity. The virtual components' clones find their
    // children on the target's child lists at the children's indices.
    {
        BodyLists lists(body);
        for (gml_CompType kind : kIndexOrder) {
            CompList& children = target.ChildComps(kind);
            children.clear();
            const cax_ENTITY_LIST& entities = lists.Of(kind);
            for (int i = 0; i < entities.count; ++i) {
                const cax_ENTITY e = EntityAt(entities, i);
                gml_GeometricComponent* from = gml_GeometricComponent::GetFromBackPointer(e, false);
                const bool child = from && from->IsVirtual();
                if (child) from = VirtualChildComponent(e);
                if (!from || from->Model() != &other || from->IsVirtual() || clones.count(from)) {
                    unmatched.append(MakeComponent(kind, *this, e));
                    continue;
                }
                gml_GeometricComponent* clone = from->Clone(*this, e);
                clones[from] = clone;
                order.push_back(from);
                clone->SetGCIndex(from->GetGCIndex());
                if (child && from->GetGCIndex() > 0) {
                    while (children.length() < from->GetGCIndex()) children.append(nullptr);
                    children.set(from->GetGCIndex() - 1, clone);
                }
            }
        }
    }
    auto cloneOf = [&](const gml_GeometricComponent* from) -> gml_GeometricComponent* {
        auto it = clones.find(from);
        return it == clones.end() ? nullptr : it->second;
    };
    // The arrays in the other's order: a virtual component cloned over the copied children, a
    // real one by its entity's clone.
    CompList virtuals[5];
    for (gml_CompType kind : kIndexOrder) {
        const CompList& from = other.GetComps(kind);
        for (int i = 0; i < from.length(); ++i) {
            gml_GeometricComponent* gc = from.at(i);
            gml_GeometricComponent* clone = nullptr;
            if (gc->IsVirtual()) {
                clone = gc->Clone(*this, cax_ENTITY{nullptr});
                if (!clone) nex_TextException(atr_String("Failed to copy model")).Throw(__FILE__, __LINE__);
                virtuals[kind].append(clone);
            } else {
                clone = cloneOf(gc);
                clones.erase(gc);
            }
            if (clone) Append(clone);
        }
    }
    // The soft and child lists in the other's order.
    for (gml_CompType kind : kIndexOrder) {
        for (bool soft : {true, false}) {
            const CompList& from = soft ? source.SoftComps(kind) : source.ChildComps(kind);
            CompList& to = soft ? target.SoftComps(kind) : target.ChildComps(kind);
            to.clear();
            for (int i = 0; i < from.length(); ++i) {
                if (gml_GeometricComponent* clone = cloneOf(from.at(i))) {
                    to.append(clone);
                    clones.erase(from.at(i));
                }
            }
        }
        target.VirtualComps(kind) = virtuals[kind];
    }
    // Whatever the other listed nowhere (and entities it had no component for) goes to the
    // arrays, so that every clone has an owner.
    for (const gml_GeometricComponent* from : order)
        if (gml_GeometricComponent* clone = cloneOf(from)) Append(clone);
    for (int i = 0; i < unmatched.length(); ++i) Append(unmatched.at(i));
}

gml_GeometricModel* gml_GeometricModel::CreateInstance(int modificationId) const {
    gml_GeometricModel* copy = Copy(false);
    copy->m_IdChangeMaps = gml_IdChangeMaps();
    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) copy->m_IdChangeMaps.AddNew(kind, list.at(i)->GetGCIndex());
    }
    cax_ModOp_Set(modificationId);
    cax_Body_OverwriteModOpIds(&copy->m_Body, nullptr);
    return copy;
}
