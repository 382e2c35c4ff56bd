/*
 * Reaches the mesh of a part instance through its feature list, replaces or removes it, and
 * answers questions about picks and nodes. Both mes_SetMesh forms end in StoreMesh, which hands
 * the mesh to the instance's mes_EvaluatedMesh and advances the time stamps; they differ in how
 * they treat the undo stack first. The space and dimension queries work on the caller's bits, so
 * one pair can gather several picks. The corner and pore-pressure lists share CollectNodes and
 * differ in the position mask made for each element class.
 */
#include "mes/impl/mes_MeshAccess.h"

#include <cstdint>

#include "app/bdo/bdo_Theory.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_FEMListSetFromComposite.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_CommandTable.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshUndoStack.h"
#include "mes/impl/mes_EvaluatedMesh.h"

namespace {

unsigned Id(int meshId) { return static_cast<unsigned>(meshId); }

// The dimension bit of a topology's dimension kind (0 point, 1 line, 2 surface, 3 solid).
int DimensionBit(int kind) {
    // For kinds 0 to 3 the bit is 8 >> kind, so a surface (2) gives 2; another kind gives 0, which
    // adds nothing when or-ed in.
    switch (kind) {
        case 0: return 8;
        case 1: return 4;
        case 2: return 2;
        case 3: return 1;
        default: return 0;
    }
}

int SpaceBit(bdo_Space space) {
    switch (space) {
        case bdo_SPACE_THREE_D: return 1;
        case bdo_SPACE_TWO_D_PLANAR: return 2;
        case bdo_SPACE_AXISYMMETRIC: return 4;
        default: return 0;
    }
}

// Replaces the mesh held by the instance's evaluated mesh and advances the time stamps.
void StoreMesh(ftr_FeatureList& list, int meshId, bme_Mesh* mesh) {
    // Sets are invalidated here only when an existing mesh is being removed. The test comes before
    // SetNativeMesh, while MeshExists still speaks of the old state.
    if (!mesh && list.MeshExists(Id(meshId))) ftr_CommandTable::Instance().InvalidateMeshSets(&list, Id(meshId));
    mes_EvaluatedMesh* evaluated = mes_GetEvaluatedMesh(list, meshId);
    if (!evaluated) {
        // Nothing can hold the mesh: one that nobody else holds is released rather than lost.
        if (mesh && mesh->RefCount() == 0) delete mesh;
        return;
    }
    evaluated->SetNativeMesh(mesh, &list);
    list.UpdateTimeStamp(mes_MeshTimeStampKind, false, nullptr);
    list.UpdateInstanceTimeStamp(Id(meshId), mes_MeshTimeStampKind);
}

// Marks the local positions (below 32) of the corner nodes of a topology's faces.
std::uint32_t FaceCornerMask(const shp_Topology& topology) {
    std::uint32_t mask = 0;
    for (int f = 0; f < topology.GetNumFaces(); ++f)
        for (int k = 0; k < topology.NumFaceCorners(f); ++k) {
            // Corners shared by several faces just set the same bit again. Positions from 32 up
            // have no bit in the mask and are left out.
            const int pos = topology.FaceCorner(f, k);
            if (pos >= 0 && pos < 32) mask |= 1u << pos;
        }
    return mask;
}

// A one-node point marks position 0, and a line with one face marks the first two corners of that
// face: at positions 0 and 1 they give the mask 3. Other topologies take the union over all their
// faces.
std::uint32_t CornerMask(const shp_Topology& topology) {
    if (topology.DimensionKind() == 0 && topology.GetNumNodes() == 1) return 1u;
    if (topology.DimensionKind() == 1 && topology.GetNumFaces() == 1) {
        std::uint32_t mask = 0;
        for (int k = 0; k < 2; ++k) {
            const int pos = topology.FaceCorner(0, k);
            if (pos >= 0 && pos < 32) mask |= 1u << pos;
        }
        return mask;
    }
    return FaceCornerMask(topology);
}

std::uint32_t PorePressureMask(const shp_Topology& topology) {
    if (topology.Primitive() == shp_TRI6 || topology.Primitive() == shp_TET10) {
        const int n = topology.GetNumNodes() < 32 ? topology.GetNumNodes() : 32;
        // Six nodes give (1 << 6) - 1 = 63 and ten give 1023. The full mask is a separate case
        // because 1u << 32 is undefined.
        return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
    }
    return FaceCornerMask(topology);
}

// Clears the list, then adds the nodes at the marked positions of every element of every class.
template <class MaskOf>
void CollectNodes(bme_FEMNodeList& nodes, MaskOf maskOf) {
    // Cleared before the mesh check, so a list without a mesh comes back empty and not with old
    // entries.
    nodes.ClearAll();
    const bme_Mesh* mesh = nodes.GetMesh();
    if (!mesh) return;
    const bme_ElementData& elements = mesh->GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const shp_Topology* topology = cls ? cls->GetTopology() : nullptr;
        if (!topology) continue;
        const std::uint32_t mask = maskOf(*topology);
        const unsigned perElem = cls->NumNodesPerElem();
        for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
            const int* row = cls->GetElemConnectivity(e);
            // The limit of 32 keeps the shift defined; a node index that is negative or not below
            // the list's capacity is skipped.
            for (unsigned pos = 0; pos < perElem && pos < 32; ++pos)
                if ((mask >> pos) & 1u && row[pos] >= 0 && static_cast<std::uint32_t>(row[pos]) < nodes.Capacity())
                    nodes.Set(static_cast<std::uint32_t>(row[pos]));
        }
    }
}

}  // namespace

const bme_Mesh* mes_ConstGetMesh(const ftr_FeatureList& list, int meshId) { return list.ConstGetMesh(Id(meshId)); }

bool mes_MeshExists(const ftr_FeatureList& list, int meshId) { return list.MeshExists(Id(meshId)); }

const mes_EvaluatedMesh* mes_ConstGetEvaluatedMesh(const ftr_FeatureList& list, int meshId) {
    return mes_EvaluatedMesh::Cast(list.ConstEvaluatedRep().GetDataByType(Id(meshId), ftr_FeatureList::MeshDataAtom()));
}

mes_EvaluatedMesh* mes_GetEvaluatedMesh(ftr_FeatureList& list, int meshId) {
    return mes_EvaluatedMesh::Cast(list.EvaluatedRep().GetDataByType(Id(meshId), ftr_FeatureList::MeshDataAtom()));
}

bme_Mesh* mes_GetMesh(ftr_FeatureList& list, int meshId) {
    mes_EvaluatedMesh* evaluated = mes_GetEvaluatedMesh(list, meshId);
    // The stamp advances before the caller has changed anything, and even when null is returned,
    // so plain reading should go through mes_ConstGetMesh.
    list.UpdateTimeStamp(mes_MeshTimeStampKind, false, nullptr);
    return evaluated ? evaluated->GetOwnedNativeMesh(&list) : nullptr;
}

void mes_SetMesh(ftr_FeatureList& list, int meshId, bme_Mesh* mesh) {
    gme_MeshUndoStack::Instance().ClearCache(&list, Id(meshId));
    StoreMesh(list, meshId, mesh);
}

void mes_SetMesh(ftr_FeatureList& list, int meshId, gme_Mesh* mesh, gme_MeshUndoWrapper& wrapper) {
    // Post needs the wrapper still filled, so it precedes Clear. An empty wrapper posts nothing,
    // but the mesh is stored all the same.
    if (!wrapper.IsEmpty()) wrapper.Post(&list, mesh);
    wrapper.Clear();
    StoreMesh(list, meshId, mesh);
}

void mes_DeleteMesh(ftr_FeatureList& list, int meshId) {
    if (!list.MeshExists(Id(meshId))) return;
    gme_MeshUndoStack::Instance().ClearCache(&list, Id(meshId));
    mes_EvaluatedMesh* evaluated = mes_GetEvaluatedMesh(list, meshId);
    if (!evaluated) return;
    evaluated->ClearNativeMesh();
    ftr_CommandTable::Instance().InvalidateMeshSets(&list, Id(meshId));
    list.UpdateTimeStamp(mes_MeshTimeStampKind, false, nullptr);
    list.UpdateInstanceTimeStamp(Id(meshId), mes_MeshTimeStampKind);
}

// Node, edge and face picks add their dimension bit before the element lookup, so it stays even if
// the lookup fails; an element pick needs the topology first. On a mesh with classes, space bits
// follow only a successful lookup.
void mes_UpdateSpaceAndDim(const bme_Mesh* mesh, bme_CType kind, unsigned index, int& space, int& dim) {
    if (!mesh) return;
    const bme_ElementData& elements = mesh->GetElementData();
    if (elements.GetNumClasses() == 0) {
        space = 1;
        dim = 8;
        return;
    }
    unsigned element = 0;
    switch (kind) {
        case bme_NODE: dim |= 8; break;
        case bme_ELEMENT_EDGE:
            dim |= 4;
            element = bme_EncodedEdge(index).ElementIndex();
            break;
        case bme_ELEMENT_FACE:
            dim |= 2;
            // The low three bits hold the face: 43 is 5 x 8 + 3, face 3 of element 5.
            element = index >> 3;
            break;
        case bme_ELEMENT: element = index; break;
        default: break;
    }
    unsigned classIndex = 0, inClass = 0;
    if (!elements.GetClassAndElemIndex(element, classIndex, inClass)) return;
    const bme_ElementClass* cls = elements.GetClass(classIndex);
    const shp_Topology* topology = cls ? cls->GetTopology() : nullptr;
    if (!topology) return;
    if (kind == bme_ELEMENT) dim |= DimensionBit(topology->DimensionKind());
    const shp_Topology* model = topology;
    // A node index names no element, so the space is taken from the first class of the mesh.
    if (kind == bme_NODE) {
        const bme_ElementClass* first = elements.GetClass(0);
        model = first ? first->GetTopology() : nullptr;
        if (!model) return;
    }
    if (model->SpaceDimension() == 3)
        space |= 1;
    else if (model->SpaceDimension() == 2)
        space |= model->IsAxisymmetric() ? 4 : 2;
}

void mes_UpdateSpaceAndDim(const ftr_FeatureList* list, const bmg_HitRecord* record, int& space, int& dim) {
    if (!list || !record) return;
    const bme_Mesh* mesh = list->ConstGetMesh(record->InstanceId());
    if (mesh) mes_UpdateSpaceAndDim(mesh, static_cast<bme_CType>(record->HitKind()), record->Index(), space, dim);
}

void mes_UpdateSpaceAndDim(const gdy_CompositeHitSet& hits, const ftr_FeatureList& list, int& space, int& dim) {
    for (int i = 0; i < hits.NumCompositeHits(); ++i) {
        const gdy_CompositeHit* hit = hits.GetNthHit(i);
        const bme_Mesh* mesh = list.ConstGetMesh(hit->InstanceId());
        if (!mesh) continue;
        bme_FEMNodeList nodes(mesh);
        bme_FEMElemList elems(mesh);
        bme_FEMFaceList faces(mesh);
        bme_FEMEdgeList edges(mesh);
        bmg_FEMListSetFromComposite(*hit, 1, nodes, elems, faces, edges);
        const bme_ElementData& elements = mesh->GetElementData();
        if (!elems.IsEmpty())
            for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
                const bme_ElementClass* cls = elements.GetClass(c);
                const shp_Topology* topology = cls ? cls->GetTopology() : nullptr;
                if (!topology) continue;
                const unsigned first = cls->GetFirstElemIndex();
                // The list is indexed by position in the whole mesh: with first at 100, element 3
                // of the class is tested as 103. One selected element settles the class's bit, so
                // the scan stops there.
                for (unsigned e = 0; e < cls->GetNumElems(); ++e)
                    if (elems.Test(first + e)) {
                        dim |= DimensionBit(topology->DimensionKind());
                        break;
                    }
            }
        // Of these three lists only the first non-empty one counts: nodes and faces together add 8
        // but not 2. Selected elements have already added their own bits above.
        if (!nodes.IsEmpty())
            dim |= 8;
        else if (!edges.IsEmpty())
            dim |= 4;
        else if (!faces.IsEmpty())
            dim |= 2;
        // The space comes from the instance's theory, not from element topologies as in the
        // single-entity query.
        space |= SpaceBit(list.GetTheory(hit->InstanceId()).GetSpace());
    }
}

void mes_GetCornerNodeIds(bme_FEMNodeList& nodes) { CollectNodes(nodes, CornerMask); }

void mes_GetPorePressureNodeIds(bme_FEMNodeList& nodes) { CollectNodes(nodes, PorePressureMask); }
