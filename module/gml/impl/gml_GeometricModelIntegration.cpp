// gml_GeometricModel: the interesting points' release, the virtual-component integrator, the walk
// of the body that integrates the virtual components, and the selective integration of new
// virtual components. For the selective integration the walk of the body fills the integrator's
// lists for the whole model; the arrays are then put back in their order before the call, so that
// components the new virtual components do not replace keep their place and, up to the slots that
// left before them, their index.

#include <unordered_set>

#include "app/cow/cow_List.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ModelSupport.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

using namespace gml_model;

// --- interesting points and virtual components ------------------------------------------------

void gml_GeometricModel::DeleteInterestingPoints() {
    m_InterestingPoints.deleteAll();
    m_InterestingPointsBuilt = false;
}

void gml_GeometricModel::SetVirtualCompIntegrator(gml_VirtualCompIntegrator* integrator) {
    if (integrator == m_Integrator) return;
    delete m_Integrator;
    m_Integrator = integrator;
    if (m_Integrator) m_Integrator->SetModel(this);
}

void gml_GeometricModel::ReleaseVirtualEntities() {
    if (m_Integrator) m_Integrator->ReleaseVirtualEntities();
}

void gml_GeometricModel::UpdateVirtualComps() {
    if (m_Integrator) m_Integrator->RefreshVirtualComps();
}

void gml_GeometricModel::IntegrateVirtualComponents() {
    if (!m_Integrator) return;
    IntegrateFromBody();
    FinishIntegration();
}

void gml_GeometricModel::IntegrateFromBody() {
    ++m_Generation;
    gml_VirtualCompIntegrator& integrator = *m_Integrator;
    integrator.Init();
    integrator.SetModel(this);
    std::unordered_set<const gml_GeometricComponent*> placed;
    bool foundVirtual = false;
    {
        BodyLists lists(m_Body);
        InBracket([&] {
            for (gml_CompType kind : kIndexOrder) {
                CompList& array = Array(kind);
                array.clear();
                const cax_ENTITY_LIST& entities = lists.Of(kind);
                for (int i = 0; i < entities.count; ++i) {
                    const cax_ENTITY e = EntityAt(entities, i);
                    gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
                    if (!gc || gc->Model() != this) continue;
                    if (gc->IsVirtual()) {
                        gml_GeometricComponent* child = VirtualChildComponent(e);
                        if (gc->GetGCIndex() >= 0) {
                            if (placed.insert(gc).second) {
                                Append(gc);
                                integrator.VirtualComps(kind).append(gc);
                                foundVirtual = true;
                            }
                            if (child && child != gc && child->Model() == this && !child->IsVirtual()) {
                                CompList& children = integrator.ChildComps(kind);
                                if (children.findFirst(child) == children.length()) children.append(child);
                                child->SetGCIndex(i + 1);
                            }
                            continue;
                        }
                        // Passed over: its child stands for the entity.
                        if (!child || child->IsVirtual() || child->Model() != this) continue;
                        gc = child;
                    }
                    if ((kind == VERTEX_TYPE || kind == COEDGE_TYPE) && gml_IsSoftVirtTopo(gc)) {
                        CompList& soft = integrator.SoftComps(kind);
                        if (soft.findFirst(gc) == soft.length()) soft.append(gc);
                        gc->SetGCIndex(i + 1);
                    } else if (placed.insert(gc).second) {
                        Append(gc);
                    }
                }
            }
        });
    }
    integrator.SetHasVirtualComps(foundVirtual);
}

void gml_GeometricModel::FinishIntegration() {
    BuildEdgeTables();
    m_Integrator->RebuildSoftEdgeTables();
    RebuildSplitAffectedList();
    ComputeBitSets();
}

// --- selective integration -------------------------------------------------------------------

namespace {

// The component that stands for the slot's entity now: its virtual component when it is
// integrated, else the component itself; a virtual component taken apart (index -1) gives way
// to what now stands for its first child's entity. Null when nothing in this model does.
gml_GeometricComponent* Standing(gml_GeometricComponent* slot, const gml_GeometricModel* model) {
    gml_GeometricComponent* named = gml_GeometricComponent::GetFromBackPointer(slot->CaxRepresentation(), false);
    if (named && named->Model() == model && named->IsVirtual() && named->GetGCIndex() >= 0) return named;
    if (!slot->IsVirtual() || slot->GetGCIndex() >= 0) return slot;
    return named && named->Model() == model && !named->IsVirtual() ? named : nullptr;
}

}  // namespace

void gml_GeometricModel::IntegrateVirtualComponents(const cow_List<int>& faces, const cow_List<int>& coedges,
                                                    const cow_List<int>& vertices) {
    if (!m_Integrator) return;
    const CompList beforeVertices = Array(VERTEX_TYPE), beforeCoedges = Array(COEDGE_TYPE),
                   beforeFaces = Array(FACE_TYPE), beforeCells = Array(CELL_TYPE);
    IntegrateFromBody();
    KeepUnnamedInPlace(VERTEX_TYPE, beforeVertices, vertices);
    KeepUnnamedInPlace(COEDGE_TYPE, beforeCoedges, coedges);
    KeepUnnamedInPlace(FACE_TYPE, beforeFaces, faces);
    KeepUnnamedInPlace(CELL_TYPE, beforeCells, cow_List<int>());
    FinishIntegration();
}

void gml_GeometricModel::KeepUnnamedInPlace(gml_CompType kind, const CompList& before, const cow_List<int>& named) {
    std::unordered_set<const gml_GeometricComponent*> mayLeave;
    for (int i = 0; i < named.Size(); ++i)
        if (named[i] >= 1 && named[i] <= before.length()) mayLeave.insert(before.at(named[i] - 1));

    CompList& array = Array(kind);
    const CompList walked = array;
    std::unordered_set<const gml_GeometricComponent*> inWalk(walked.begin(), walked.end());
    CompList& soft = m_Integrator->SoftComps(kind);
    array.clear();
    std::unordered_set<const gml_GeometricComponent*> placed;
    for (int i = 0; i < before.length(); ++i) {
        gml_GeometricComponent* slot = before.at(i);
        gml_GeometricComponent* standing = slot ? Standing(slot, this) : nullptr;
        if (!standing) continue;
        const int softAt = soft.findFirst(standing);
        if (softAt < soft.length()) {
            if (mayLeave.count(slot)) continue;
            // Soft, but not one this integration was asked to take in: it keeps its slot.
            soft.remove(softAt);
        } else if (!inWalk.count(standing)) {
            continue;   // the walk no longer found it in the body
        }
        if (placed.insert(standing).second) Append(standing);
    }
    // Components no slot led to (none when the lists are complete) follow in body order.
    for (int i = 0; i < walked.length(); ++i)
        if (placed.insert(walked.at(i)).second) Append(walked.at(i));
}
