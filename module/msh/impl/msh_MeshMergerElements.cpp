// The element steps of a merge: the removal of preview shell elements that duplicate the faces
// of solid elements, the result element data with its renumbering, the reinforcements, the
// mid-side node correction, and the real-space merge that only puts meshes side by side.
#include <memory>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_MergedElements.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMerger.h"
#include "msh/impl/msh_MidNodeCorrection.h"
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh/impl/msh_NodeData.h"

namespace {

// Handles the elements of a merge of several meshes. RemovePreviewDuplicates pairs preview faces
// with boundary faces of other inputs on the same geometric face and, if the pairs agree, builds a
// table from old global element numbers to new ones. BuildResultElements then makes the result's
// element data from the inputs, the node maps and that removal, and RenumberResultElements applies
// the table to the discrete entities. These steps share the merger's members, so _nodeMaps and
// m_ElemOffsets must be filled before them. BuildRealSpaceData is a separate path that gives every
// input node its own result node.
struct FaceRef {
    unsigned input;
    const msh_DiscreteFace* face;
};

// The face's first element stands for the whole face. An empty face, or an index past the element
// data, gives null, which goes on to ShapesMergeAcross as it is.
const bme_ElementClass* FirstClass(const msh_Mesh* mesh, const msh_DiscreteFace* face) {
    if (!face->NumElements() || face->ElementsIndices()[0] >= mesh->GetElementData().GetNumElems()) return nullptr;
    return mesh->GetElementData().GetElemClass(face->ElementsIndices()[0]);
}

// Owns the array from PackFaces, so that the early returns in the pair loop release it too. It
// must not be copied, as both copies would free the same array.
struct Records {
    int* data = nullptr;
    ~Records() { msh_NodeConnectivity::FreeRecords(data); }
};

// The element offsets the inputs had before any removal.
std::vector<unsigned> OriginalOffsets(const msh_Mesh* const* meshes, unsigned n) {
    // Element counts of 10, 5 and 7 give offsets 0, 10 and 15. They are summed afresh because
    // RemovePreviewDuplicates rewrites m_ElemOffsets, while BuildResultElements still needs the
    // numbering from before the removal.
    std::vector<unsigned> offsets(n, 0u);
    for (unsigned i = 1; i < n; ++i) offsets[i] = offsets[i - 1] + meshes[i - 1]->GetElementData().GetNumElems();
    return offsets;
}

std::vector<const bme_ElementData*> ElementDataOf(const msh_Mesh* const* meshes, unsigned n) {
    std::vector<const bme_ElementData*> out(n);
    for (unsigned i = 0; i < n; ++i) out[i] = meshes[i]->GetElementDataPtr();
    return out;
}

// The pointers are borrowed, so the maps must not be resized while the result is in use.
std::vector<const int*> MapsOf(const std::vector<std::vector<int>>& maps) {
    std::vector<const int*> out;
    for (const auto& m : maps) out.push_back(m.data());
    return out;
}

}  // namespace

// Works in two stages: all pairs are found and checked first, and only then are the result faces,
// coedges and member tables changed. A return inside the checking loop therefore drops the whole
// removal, not just one pair, and leaves both tables empty.
void msh_MeshMerger::RemovePreviewDuplicates() {
    m_ElemRenumber.clear();
    m_RemovedElements.clear();
    if (!m_Dfl) return;
    std::vector<FaceRef> faces;
    for (unsigned i = 0; i < _numMeshes; ++i)
        if (const msh_DiscreteFaceArray* array = m_Inputs[i]->Dfl())
            for (unsigned j = 0; j < array->NumDEntities(); ++j)
                if (auto* f = static_cast<const msh_DiscreteFace*>(array->DEntity(j))) faces.push_back({i, f});

    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // Only the partner is marked. Without this, two preview faces on one geometric face could pair
    // both ways, and each would be removed in favour of the other.
    std::vector<char> partnered(faces.size(), 0);
    for (std::size_t a = 0; a < faces.size(); ++a) {
        const FaceRef& pa = faces[a];
        if (!pa.face->IsPreview() || !pa.face->GFace() || !pa.face->GFace()->HasBothCells() || partnered[a]) continue;
        for (std::size_t b = 0; b < faces.size(); ++b) {
            const FaceRef& pb = faces[b];
            if (pb.input == pa.input || pb.face->GFace() != pa.face->GFace() || !pb.face->IsBoundary()) continue;
            if (msh_MergedElements::ShapesMergeAcross(FirstClass(m_Inputs[pa.input], pa.face),
                                                      FirstClass(m_Inputs[pb.input], pb.face))) {
                pairs.emplace_back(a, b);
                partnered[b] = 1;
            }
            break;  // only the first solid face on the geometric face is the partner
        }
    }
    if (pairs.empty()) return;

    const std::vector<unsigned> offsets = OriginalOffsets(m_Inputs, _numMeshes);
    unsigned total = 0;
    for (unsigned i = 0; i < _numMeshes; ++i) total += m_Inputs[i]->GetElementData().GetNumElems();
    // Starts as the identity, so an element that no pair touches keeps its number until the
    // compaction.
    std::vector<int> map(total);
    for (unsigned k = 0; k < total; ++k) map[k] = static_cast<int>(k);
    std::vector<int> removed;
    for (const auto& [a, b] : pairs) {
        const FaceRef& pa = faces[a];
        const FaceRef& pb = faces[b];
        // The loop below reads the same positions of both faces up to the preview's element count,
        // so a shorter partner would be read past its end.
        if (pb.face->NumElements() < pa.face->NumElements()) return;
        Records ra, rb;
        ra.data = msh_NodeConnectivity::PackFaces(m_Inputs[pa.input], pa.face);
        rb.data = msh_NodeConnectivity::PackFaces(m_Inputs[pb.input], pb.face);
        if (!ra.data || !rb.data) return;
        for (unsigned k = 0; k < pa.face->NumElements(); ++k) {
            // A record is five ints: the corner count, then up to four corner nodes. Record 2
            // starts at int 10.
            const int* recA = ra.data + 5 * k;
            const int* recB = rb.data + 5 * k;
            if (recA[0] != recB[0] || recA[0] <= 0) return;
            long long sumA = 0, sumB = 0;
            for (int c = 1; c <= recA[0]; ++c) {
                // Node numbers of different inputs can be compared only after both went through
                // the node maps. A negative entry means the node has no result node yet.
                const int na = _nodeMaps[pa.input][static_cast<unsigned>(recA[c])];
                const int nb = _nodeMaps[pb.input][static_cast<unsigned>(recB[c])];
                if (na < 0 || nb < 0) return;
                sumA += na;
                sumB += nb;
            }
            // The sum does not depend on where or in which direction a face starts listing its
            // corners: 4, 7, 9 and 9, 4, 7 both give 20.
            if (sumA != sumB) return;
            const unsigned ga = offsets[pa.input] + pa.face->ElementsIndices()[k];
            const unsigned gb = offsets[pb.input] + pb.face->ElementsIndices()[k];
            removed.push_back(static_cast<int>(ga));
            // The preview element is redirected to its solid partner, so references to it still
            // lead to an element. With ga 3 and gb 12, entry 3 becomes 12.
            map[ga] = map[gb];
        }
    }
    msh_MergedElements::CompactAfterRemoval(map, removed);

    // The result faces of the removed preview faces, and repeated coedges on their faces.
    std::vector<const gml_FaceGI*> cleared;
    for (const auto& [a, b] : pairs) {
        const msh_DiscreteFace* preview = faces[a].face;
        cleared.push_back(preview->GFace());
        for (unsigned k = 0; k < m_Dfl->NumDEntities(); ++k) {
            auto* f = static_cast<msh_DiscreteFace*>(m_Dfl->DEntity(k));
            // The solid partner's copy lies on the same geometric face, so the preview flag is
            // what keeps it from being emptied. Entities are emptied here and dropped after the
            // loops, which keeps the positions k valid.
            if (f && f->GCId() == preview->GCId() && f->GCellId() == preview->GCellId() && f->IsPreview())
                f->ClearIndices();
        }
    }
    m_Dfl->RemoveEmptyEntities();
    if (m_Dcel) {
        const unsigned count = m_Dcel->NumDEntities();
        for (const gml_FaceGI* face : cleared)
            for (unsigned k = 0; k < count; ++k) {
                auto* c = static_cast<msh_DiscreteCoedge*>(m_Dcel->DEntity(k));
                if (!c || !c->NumNodes() || !c->GCoedge() || c->GCoedge()->GetFacePtr() != face) continue;
                // The earlier coedge c stays, and the next non-empty entry on the same geometric
                // coedge is cleared.
                for (unsigned l = k + 1; l < count; ++l) {
                    auto* d = static_cast<msh_DiscreteCoedge*>(m_Dcel->DEntity(l));
                    if (d && d->NumNodes() && d->GCoedge() == c->GCoedge()) {
                        d->ClearIndices();
                        break;
                    }
                }
            }
        m_Dcel->RemoveEmptyEntities();
    }
    m_RemovedElements = removed;
    m_ElemRenumber = map;
    // Each offset was the old number of its input's first element and becomes that element's new
    // number. A last input without elements has an offset equal to the table size, which the test
    // skips.
    for (unsigned& offset : m_ElemOffsets)
        if (offset < map.size()) offset = static_cast<unsigned>(map[offset]);
}

void msh_MeshMerger::BuildResultElements(bool groupClasses) {
    const std::vector<unsigned> offsets = OriginalOffsets(m_Inputs, _numMeshes);
    const std::vector<const bme_ElementData*> data = ElementDataOf(m_Inputs, _numMeshes);
    const std::vector<const int*> maps = MapsOf(_nodeMaps);
    // A removal has already filled m_ElemRenumber, so grouping by type is used only when it is
    // asked for and nothing was removed.
    if (!groupClasses || !m_RemovedElements.empty()) {
        m_ResultElements = msh_MergedElements::PerInputClass(data.data(), _numMeshes, maps.data(), offsets.data(),
                                                             m_RemovedElements.empty() ? nullptr : &m_RemovedElements);
        return;
    }
    m_ResultElements =
        msh_MergedElements::GroupedByType(data.data(), _numMeshes, maps.data(), offsets.data(), m_ElemRenumber);
}

void msh_MeshMerger::RenumberResultElements() {
    if (m_ElemRenumber.empty()) return;
    msh_MergedElements::Renumber(m_Dcel, m_ElemRenumber);
    msh_MergedElements::Renumber(m_Dfl, m_ElemRenumber);
    msh_MergedElements::Renumber(m_Dcl, m_ElemRenumber);
}

void msh_MeshMerger::CopyReinforcements(msh_Mesh* result) {
    std::vector<const gme_Mesh*> inputs(m_Inputs, m_Inputs + _numMeshes);
    // A null result means there is nothing to attach. The offsets are the members, which already
    // follow a removal.
    if (gme_ReinforcementData* data =
            msh_MergedElements::CopyReinforcements(inputs.data(), _numMeshes, m_ElemOffsets.data()))
        result->SetReinforcements(data);
}

void msh_MeshMerger::CorrectMidSideNodes(msh_Mesh* result) {
    msh_MidNodeCorrection::Correct(*result, _mergeCounts.data(), static_cast<unsigned>(_mergeCounts.size()));
}

void msh_MeshMerger::BuildRealSpaceData(const msh_Mesh* const* meshes, bool groupClasses) {
    const unsigned n = _numMeshes;
    ResetState(n);
    m_Inputs = meshes;
    unsigned totalNodes = 0, elementOffset = 0;
    for (unsigned i = 0; i < n; ++i) {
        m_ElemOffsets[i] = elementOffset;
        elementOffset += meshes[i]->GetElementDataPtr() ? meshes[i]->GetElementData().GetNumElems() : 0;
        // -1 marks a node without a result node; NewResultNode is called for each of them below.
        _nodeMaps[i].assign(meshes[i]->GetNumNodes(), -1);
        totalNodes += meshes[i]->GetNumNodes();
    }
    m_ResultNodes = new msh_NodeData(totalNodes, 2.0);
    _mergeCounts.assign(totalNodes, 0);
    // Every input node gets a result node, whatever its type: the elements must name nodes that
    // exist. The result has no association with geometry, so all of them are INTERNAL.
    for (unsigned i = 0; i < n; ++i)
        for (unsigned k = 0; k < _nodeMaps[i].size(); ++k) NewResultNode(i, k, INTERNAL, 0);
    BuildResultElements(groupClasses);
    // The inputs belong to the caller, so the pointer is not kept beyond this call.
    m_Inputs = nullptr;
}
