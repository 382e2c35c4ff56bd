// The cell and interface steps of the topology-based merge: cells and the inputs' own
// interfaces are carried over, and the boundary entities whose nodes moved far are collected.
#include <cmath>
#include <cstring>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/bme/bme_ElementData.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_BBox.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_MergedElements.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMerger.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_MesException.h"

namespace {

// A copy in memory the discrete entities own (they free it with mem_Free).
template <class T>
T* Owned(const T* values, unsigned count) {
    // A zero count gives null, so the data pointer of an empty vector is not read.
    if (!count) return nullptr;
    auto* out = static_cast<T*>(mem_Malloc(sizeof(T) * count));
    std::memcpy(out, values, sizeof(T) * count);
    return out;
}




}  // namespace

namespace {

// Rewrites a cell in result numbering: nodes go through the input's node map, elements are shifted
// by the input's offset. With an offset of 100, element 7 becomes 107. The reference point and the
// manually-created flag come along.
msh_DiscreteCell* MappedCell(const msh_DiscreteCell& cell, const std::vector<int>& map, unsigned offset) {
    std::vector<unsigned> nodes, elements;
    nodes.reserve(cell.NumNodes());
    for (unsigned k = 0; k < cell.NumNodes(); ++k) {
        const unsigned n = cell.NodesIndices()[k];
        // Nodes outside the map or without a result number are left out, so the counts passed on
        // below come from the vectors and not from the source cell.
        if (n < map.size() && map[n] >= 0) nodes.push_back(static_cast<unsigned>(map[n]));
    }
    for (unsigned k = 0; k < cell.NumElements(); ++k) elements.push_back(cell.ElementsIndices()[k] + offset);
    auto* out = new msh_DiscreteCell();
    out->SetDataMembers(cell.GCell(), static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                        Owned(nodes.data(), static_cast<unsigned>(nodes.size())),
                        Owned(elements.data(), static_cast<unsigned>(elements.size())));
    if (cell.IsPointSet()) out->SetPoint(cell.RefPoint());
    out->SetManuallyCreated(cell.ManuallyCreated());
    return out;
}

}  // namespace

// Appends the cells input by input without joining cells that lie on the same geometric cell. The
// node maps must be complete by now, since MappedCell silently omits unnumbered nodes.
void msh_MeshMerger::CopyCells() {
    if (!m_Dcl) return;
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteCellArray* cells = m_Inputs[i]->Dcl();
        if (!cells) continue;
        for (unsigned j = 0; j < cells->NumDEntities(); ++j)
            if (auto* c = static_cast<msh_DiscreteCell*>(cells->DEntity(j)))
                m_Dcl->Append(MappedCell(*c, _nodeMaps[i], m_ElemOffsets[i]));
    }
}

// Input 1's cells are appended first so that the first cell of input 0 can be looked up among them
// by its geometric cell. If one is found, that first cell is folded into it; otherwise input 0's
// cells are appended as cells of their own. Further inputs are not read.
void msh_MeshMerger::MergeBottomUpCells() {
    if (!m_Dcl || _numMeshes < 2) return;
    if (const msh_DiscreteCellArray* cells = m_Inputs[1]->Dcl())
        for (unsigned j = 0; j < cells->NumDEntities(); ++j)
            if (auto* c = static_cast<msh_DiscreteCell*>(cells->DEntity(j)))
                m_Dcl->Append(MappedCell(*c, _nodeMaps[1], m_ElemOffsets[1]));
    const msh_DiscreteCellArray* bottom = m_Inputs[0]->Dcl();
    auto* first = bottom ? static_cast<msh_DiscreteCell*>(bottom->DEntity(0)) : nullptr;
    if (!first) return;
    if (msh_DiscreteCell* target = m_Dcl->FindDCell(first->GCell())) {
        cow_List<int> nodes, elements;
        for (unsigned k = 0; k < first->NumNodes(); ++k) {
            // A node is added if the target lacks it and it was not collected before, because
            // several input nodes may share one result number. If the nodes map to 5, 9 and 5 and
            // the target holds 9, a single 5 is appended.
            const int mapped = _nodeMaps[0][first->NodesIndices()[k]];
            if (mapped >= 0 && !target->IsNodeMember(static_cast<unsigned>(mapped))) {
                bool repeated = false;
                for (int m = 0; m < nodes.Size() && !repeated; ++m) repeated = nodes[m] == mapped;
                if (!repeated) nodes.Append(mapped);
            }
        }
        for (unsigned k = 0; k < first->NumElements(); ++k)
            elements.Append(static_cast<int>(first->ElementsIndices()[k]));
        target->AppendNodes(nodes);
        target->AppendElements(elements);
        return;
    }
    for (unsigned j = 0; j < bottom->NumDEntities(); ++j)
        if (auto* c = static_cast<msh_DiscreteCell*>(bottom->DEntity(j)))
            m_Dcl->Append(MappedCell(*c, _nodeMaps[0], m_ElemOffsets[0]));
}

// Rebuilds the inputs' interfaces on the result's discrete faces. The old face pointers belong to
// the inputs, so each side is found again by geometric face and cell; a pair with a side that is
// not found is dropped.
void msh_MeshMerger::CopyInterfaces(msh_Mesh* /*result*/) {
    if (!m_Interfaces || !m_Dfl) return;
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_InterfaceList* list = m_Inputs[i]->IncompatibleFaces();
        if (!list) continue;
        for (unsigned k = 0; k < m_Inputs[i]->NumIncompatibleFaces(); ++k) {
            const msh_Interface* in = m_Inputs[i]->GetIncompatibleFace(k);
            const msh_DiscreteFace* first = nullptr;
            const msh_DiscreteFace* second = nullptr;
            if (in) in->GetInterfaceData(first, second);
            // A null interface leaves both pointers null and is skipped here too.
            if (!first || !second) continue;
            msh_DiscreteFace* a = m_Dfl->FindDFace(first->GFace(), first->GCell());
            // Both sides lie on one geometric face and differ in their cell, so the first side's
            // face serves for both lookups.
            msh_DiscreteFace* b = m_Dfl->FindDFace(first->GFace(), second->GCell());
            if (a && b) m_Interfaces->AddInterface(a, b);
        }
    }
}

namespace {

// The cell on one side of a face that the input has a discrete cell for, front first.
const gml_GeometricComponent* MeshedCellOf(const msh_Mesh* mesh, const gml_FaceGI* face) {
    if (!face || !mesh->Dcl()) return nullptr;
    if (gml_CellGI* front = face->PtrFrontCell(); front && mesh->Dcl()->FindDCell(front)) return front;
    if (gml_CellGI* back = face->PtrBackCell(); back && mesh->Dcl()->FindDCell(back)) return back;
    return nullptr;
}

}  // namespace

// Lists the geometric components whose merged boundary nodes ended up more than a tenth of an
// average element size from their input position. It reads the entities recorded by KeepMerged, so
// it does nothing unless merged entities are kept, and it needs the node maps and the result nodes
// to be in place.
void msh_MeshMerger::FindDisplacedComponents() {
    if (!_keepMergedEntities) return;
    for (unsigned i = 0; i < _numMeshes && i < _mergedEntities.size(); ++i) {
        const msh_DiscreteEntityArray* kept = _mergedEntities[i];
        if (!kept) continue;
        const bme_NodeData& inputNodes = m_Inputs[i]->GetNodeData();
        for (unsigned k = 0; k < kept->NumDEntities(); ++k) {
            const msh_DiscreteEntity* entity = kept->DEntity(k);
            const gml_GeometricComponent* component = nullptr;
            double limit = 0.0;
            if (auto* face = dynamic_cast<const msh_DiscreteFace*>(entity)) {
                if (!face->IsBoundary() || !face->GFace() || face->NumElements() == 0) continue;
                component = MeshedCellOf(m_Inputs[i], face->GFace());
                // Box size over the root of the element count estimates an element's edge length.
                // A size of 10 with 100 elements gives 1, so the step is 0.1 and the limit 0.01;
                // it is squared to spare a root for each node.
                const double step = 0.1 * face->GFace()->GetBBox().Size() / std::sqrt(double(face->NumElements()));
                limit = step * step;
            } else if (auto* coedge = dynamic_cast<const msh_DiscreteCoedge*>(entity)) {
                if (!coedge->IsBoundary() || !coedge->GCoedge() || coedge->NumElements() == 0) continue;
                const gml_FaceGI* face = coedge->GCoedge()->GetFacePtr();
                component = MeshedCellOf(m_Inputs[i], face);
                // A coedge whose face has no meshed cell, as in a surface mesh, is reported
                // through the face itself.
                if (!component) component = face;
                // Along an edge the elements lie in a row, so the length is divided by the plain
                // count: length 20 with 10 elements gives a step of 0.2 and a limit of 0.04.
                const double step = 0.1 * coedge->GCoedge()->EdgeLength() / double(coedge->NumElements());
                limit = step * step;
            }
            // (findFirst answers the length when the component is not listed)
            if (!component || _displacedComponents.findFirst(component) < _displacedComponents.length()) continue;
            // One node beyond the limit is enough: the component is appended and the loop ends.
            // Nodes without a result number are passed over.
            for (unsigned n = 0; n < entity->NumNodes(); ++n) {
                const unsigned node = entity->NodesIndices()[n];
                const int r = node < _nodeMaps[i].size() ? _nodeMaps[i][node] : -1;
                if (r < 0) continue;
                const float* p = inputNodes.Coord(node);
                const float* q = m_ResultNodes->Coord(static_cast<unsigned>(r));
                const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
                if (dx * dx + dy * dy + dz * dz > limit) {
                    _displacedComponents.append(const_cast<gml_GeometricComponent*>(component));
                    break;
                }
            }
        }
    }
}
