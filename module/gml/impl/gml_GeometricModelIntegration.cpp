// gml_GeometricModel: the selective integration of new virtual components. The walk of the body
// (gml_GeometricModel.cpp) fills the integrator's lists for the whole model; the arrays are then
// put back in their order before the call, so that components the new virtual components do not
// replace keep their place and, up to the slots that left before them, their index.

#include <unordered_set>

#include "app/cow/cow_List.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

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
