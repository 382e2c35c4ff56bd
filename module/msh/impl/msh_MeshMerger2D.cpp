/*
 * Merges surface meshes by shared topology, in real space, or along the mesher edges of transition
 * and side meshes. The routes other than real space fill _nodeMaps for shared nodes first, give
 * the remaining nodes numbers of their own, build and renumber the elements, and then hand the
 * arrays to a new mesh. The working state lives in the m_ members of the base class, so one merger
 * can run just one merge at a time. When a merge fails, the entry points clean up the partial
 * state before the failure leaves.
 */
#include "msh/impl/msh_MeshMerger2D.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteMesherEdge.h"
#include "msh/impl/msh_MesherEdge.h"
#include "mut/impl/mut_MesException.h"
#include "app/atr/atr_String.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_SideMeshTrans.h"
#include "msh/impl/msh_SideMeshUniform.h"

msh_MeshMerger2D::~msh_MeshMerger2D() = default;

msh_Mesh2D* msh_MeshMerger2D::MergeMeshes(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses,
                                          bool sideMesh, mut_MeshMergingTechnique technique, bool keepMerged) {
    // The state is reset before the arguments are checked, so after a refused call the merger
    // reports the new input count and no last node.
    BeginMerge(n, keepMerged);
    if (static_cast<int>(technique) < 0 || static_cast<int>(technique) > 2 || n == 0 || !meshes) return nullptr;
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    // RunGuarded does the clean-up if the body throws. Within the body, matchNodes is true for
    // mut_TOP_BASED and false for the other topology-based technique.
    msh_Mesh* result = RunGuarded(inputs.data(), n, [&]() -> msh_Mesh* {
        if (technique == mut_REAL_SPACE)
            return MergeRealSpaceInto(inputs.data(), groupClasses, [&](msh_NodeData* nodes, bme_ElementData* elements) {
                return new msh_Mesh2D(inputs[0]->Tag(), nodes, elements, inputs[0]->Transform(), 3);
            });
        return MergeMeshesTopBased(inputs.data(), groupClasses, sideMesh, technique == mut_TOP_BASED, true);
    }, "msh/impl/msh_MeshMerger2D");
    // Both branches of the body build an msh_Mesh2D or a class derived from it, which is what
    // makes this downcast valid.
    return static_cast<msh_Mesh2D*>(result);
}

msh_Mesh2D* msh_MeshMerger2D::MergeMeshesNoNewDF(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses) {
    BeginMerge(n, false);
    if (n == 0 || !meshes) return nullptr;
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    try {
        // The last argument leaves discrete faces out of the result and also skips the displaced
        // components and the mid-side node correction.
        return MergeMeshesTopBased(inputs.data(), groupClasses, false, true, false);
    } catch (...) {
        CleanUpAfterFailure(inputs.data(), n);  // the attributes go; the failure leaves as thrown
        throw;
    }
}

void msh_MeshMerger2D::MergeVertices() { MergeVerticesEach(); }

void msh_MeshMerger2D::MergeCoedges(bool matchNodes) { MergeCoedgesPartners(matchNodes, false); }

void msh_MeshMerger2D::CopyFaces2D() {
    // Needs a result number for each node a face uses, so it runs after AddRemainingNodes; a -1
    // left in _nodeMaps would be cast to a huge unsigned index.
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteFaceArray* faces = m_Inputs[i]->Dfl();
        if (!faces) continue;
        for (unsigned j = 0; j < faces->NumDEntities(); ++j) {
            const auto* f = static_cast<const msh_DiscreteFace*>(faces->DEntity(j));
            if (!f) continue;
            std::vector<unsigned> nodes(f->NumNodes()), elements(f->NumElements());
            for (unsigned k = 0; k < f->NumNodes(); ++k)
                nodes[k] = static_cast<unsigned>(_nodeMaps[i][f->NodesIndices()[k]]);
            for (unsigned k = 0; k < f->NumElements(); ++k) elements[k] = f->ElementsIndices()[k] + m_ElemOffsets[i];
            auto* out = new msh_DiscreteFace(f->GFace(), f->NumNodes(), f->NumElements(), nodes.data(),
                                             elements.data());
            // A preview face keeps its cell. If it had element codes, the copy starts with face
            // codes 0 and is not marked as boundary.
            if (f->IsPreview()) {
                out->SetPreview(true);
                out->SetGCell(f->GCell());
                if (f->ElementCodes()) {
                    out->SetFaceCodes(0);
                    out->SetBoundary(false);
                }
            }
            out->SetElemGeomSense(f->ElemGeomSense());
            out->SetManuallyCreated(f->ManuallyCreated());
            m_Dfl->Append(out);
        }
    }
}

msh_Mesh2D* msh_MeshMerger2D::MergeMeshesTopBased(const msh_Mesh* const* meshes, bool groupClasses, bool sideMesh,
                                                  bool matchNodes, bool withFaces) {
    ResetState(_numMeshes);
    PrepareSubclassMerge(meshes, withFaces);
    // Surface meshes hold no cells or interfaces; faces only in the general merge.
    if (m_Dcl || m_Interfaces || (m_Dfl && !withFaces)) {
        delete m_Dcl;
        delete m_Interfaces;
        delete m_Dfl;
        m_Dcl = nullptr;
        m_Interfaces = nullptr;
        m_Dfl = nullptr;
        unsigned total = 0;
        for (unsigned i = 0; i < _numMeshes; ++i) total += meshes[i]->Dfl() ? meshes[i]->Dfl()->NumDEntities() : 0u;
        if (withFaces && total) m_Dfl = new msh_DiscreteFaceArray(total);
    }
    // Vertices come before coedges so that coedge ends find their shared numbers.
    // AddRemainingNodes follows both, because a node numbered too early would no longer be merged
    // with its partner.
    MergeVertices();
    MergeCoedges(matchNodes);
    AddRemainingNodes();
    if (m_Dfl) CopyFaces2D();
    if (withFaces) FindDisplacedComponents();
    BuildResultElements(groupClasses);
    RenumberResultElements();
    msh_NodeData* nodes = m_ResultNodes;
    bme_ElementData* elements = m_ResultElements;
    // The new mesh takes these two arrays, so the members are cleared first; otherwise a clean-up
    // after a later failure would free them a second time.
    m_ResultNodes = nullptr;
    m_ResultElements = nullptr;
    std::unique_ptr<msh_Mesh2D> result(sideMesh ? new msh_SideMeshUniform(meshes[0]->Tag(), nodes, elements,
                                                                          meshes[0]->Transform())
                                                : new msh_Mesh2D(meshes[0]->Tag(), nodes, elements,
                                                                 meshes[0]->Transform(), 3));
    HandOverArrays(result.get());
    CopyReinforcements(result.get());
    if (withFaces) CorrectMidSideNodes(result.get());
    // m_Inputs points into a vector local to the entry point, which is gone once that returns.
    m_Inputs = nullptr;
    return result.release();
}

namespace {

// The discrete mesher edges of an input's coedge array (plain coedges are skipped).
std::vector<const msh_DiscreteMesherEdge*> MesherEdgesOf(const msh_Mesh* mesh) {
    // A coedge of another type leaves a null entry, because the result of dynamic_cast is stored
    // as it is. Entry k therefore matches coedge k, and callers have to test each pointer.
    std::vector<const msh_DiscreteMesherEdge*> out;
    if (const msh_DiscreteCoedgeArray* coedges = mesh->Dcel())
        for (unsigned k = 0; k < coedges->NumDEntities(); ++k)
            out.push_back(dynamic_cast<const msh_DiscreteMesherEdge*>(coedges->DEntity(k)));
    return out;
}

// Node j of a piece (its nodes FirstNodeIndex .. LastNodeIndex of its mesher edge, in order).
unsigned PieceNode(const msh_DiscreteMesherEdge* piece, unsigned j) { return piece->NodesIndices()[j]; }
// Indices 3 to 6 give 4 nodes, but no more than the piece really holds. A last index below the
// first gives 0 instead of wrapping around.
unsigned PieceCount(const msh_DiscreteMesherEdge* piece) {
    const unsigned span = piece->LastNodeIndex() >= piece->FirstNodeIndex()
                              ? piece->LastNodeIndex() - piece->FirstNodeIndex() + 1
                              : 0u;
    return std::min(span, piece->NumNodes());
}

}  // namespace

void msh_MeshMerger2D::MergeMesherVertices() {
    for (unsigned i = 0; i < _numMeshes; ++i) {
        for (const msh_DiscreteMesherEdge* d : MesherEdgesOf(m_Inputs[i])) {
            if (!d || !d->MEdge() || PieceCount(d) == 0) continue;
            const msh_MesherEdge* edge = d->MEdge();
            const auto last = static_cast<unsigned>(edge->NumNodes() - 1);
            struct End {
                bool at;
                unsigned node;
                const msh_MesherVertex* vertex;
            };
            // A piece touches a mesher vertex just where it reaches the end of its edge. On an
            // edge of 5 nodes, a piece with indices 2 to 4 has the end vertex but not the start
            // vertex.
            const End ends[2] = {{d->FirstNodeIndex() == 0, PieceNode(d, 0), edge->StartVertex()},
                                 {d->LastNodeIndex() == last, PieceNode(d, PieceCount(d) - 1), edge->EndVertex()}};
            for (const End& end : ends) {
                if (!end.at || !end.vertex || _nodeMaps[i][end.node] >= 0) continue;
                const int r = static_cast<int>(NewResultNode(i, end.node, ON_VERTEX, 0));
                // There is no break here, since several mesher edges of one input can meet at the
                // vertex. The two tests are independent, so a piece covering a whole closed edge
                // gets the number at both its ends.
                for (unsigned k = i + 1; k < _numMeshes; ++k)
                    for (const msh_DiscreteMesherEdge* o : MesherEdgesOf(m_Inputs[k])) {
                        if (!o || !o->MEdge() || PieceCount(o) == 0) continue;
                        const msh_MesherEdge* oe = o->MEdge();
                        if (oe->StartVertex() == end.vertex && o->FirstNodeIndex() == 0)
                            _nodeMaps[k][PieceNode(o, 0)] = r;
                        if (oe->EndVertex() == end.vertex &&
                            o->LastNodeIndex() == static_cast<unsigned>(oe->NumNodes() - 1))
                            _nodeMaps[k][PieceNode(o, PieceCount(o) - 1)] = r;
                    }
            }
        }
    }
}

void msh_MeshMerger2D::MergeMesherEdges(bool sideMeshes) {
    std::vector<std::vector<const msh_DiscreteMesherEdge*>> edges(_numMeshes);
    std::vector<std::vector<char>> taken(_numMeshes);
    for (unsigned i = 0; i < _numMeshes; ++i) {
        edges[i] = MesherEdgesOf(m_Inputs[i]);
        taken[i].assign(edges[i].size(), 0);
    }
    struct Piece {
        unsigned input;
        const msh_DiscreteMesherEdge* edge;
    };
    for (unsigned i = 0; i < _numMeshes; ++i) {
        for (std::size_t j = 0; j < edges[i].size(); ++j) {
            const msh_DiscreteMesherEdge* first = edges[i][j];
            if (!first || taken[i][j]) continue;
            taken[i][j] = 1;
            const msh_MesherEdge* parent = first->MEdge() ? first->MEdge()->ParentEdge() : nullptr;
            // Pieces are grouped by parent edge, so a piece without a mesher edge or without a
            // parent cannot be placed and ends the merge.
            if (!parent) NEX_THROW(mut_MesException(atr_String("Error: failed to merge nodes along MeshEdge"), false));
            // The group: one piece per later input at most (no fixed limit on the count).
            std::vector<Piece> group{{i, first}};
            // A second piece of the same input on this parent is not taken into the group; it
            // stays untaken and is handled in a later group.
            for (unsigned k = i + 1; k < _numMeshes; ++k)
                for (std::size_t l = 0; l < edges[k].size(); ++l) {
                    const msh_DiscreteMesherEdge* o = edges[k][l];
                    if (!o || taken[k][l] || !o->MEdge() || o->MEdge()->ParentEdge() != parent) continue;
                    taken[k][l] = 1;
                    group.push_back({k, o});
                    break;
                }
            const msh_MesherEdge* reference = first->MEdge();
            unsigned count = static_cast<unsigned>(std::max(reference->NumNodes(), 0));
            // With pieces whose last indices are 3 and 6, the span is 7 places, whatever node
            // count the mesher edge gives.
            if (sideMeshes) {  // the pieces' own span: one more than their largest last index
                unsigned largest = 0;
                for (const Piece& p : group) largest = std::max(largest, p.edge->LastNodeIndex());
                count = largest + 1;
            }
            std::vector<int> places(count, -1);
            // Gives the place of a piece's node along the reference edge, mirrored when the two
            // edges differ in Consistent(). With 5 places and a first index of 0, node 1 goes to
            // place 1, or to place 3 when mirrored.
            const auto place = [&](const Piece& p, unsigned j2) -> long {
                const long f = static_cast<long>(p.edge->FirstNodeIndex());
                return p.edge->MEdge()->Consistent() == reference->Consistent() ? f + j2
                                                                                : long(count) - 1 - f - long(j2);
            };
            // Numbers already known, such as those from MergeMesherVertices, are collected from
            // the whole group first. Otherwise the first piece could make a new node at a place
            // where a later piece already has one. Side meshes skip this pass.
            for (const Piece& p : group)
                for (unsigned j2 = 0; j2 < PieceCount(p.edge) && !sideMeshes; ++j2) {
                    const long at = place(p, j2);
                    const int r = _nodeMaps[p.input][PieceNode(p.edge, j2)];
                    if (at >= 0 && at < long(count) && places[at] < 0 && r >= 0) places[at] = r;
                }
            for (const Piece& p : group)
                for (unsigned j2 = 0; j2 < PieceCount(p.edge); ++j2) {
                    const long at = place(p, j2);
                    const unsigned node = PieceNode(p.edge, j2);
                    if (at < 0 || at >= long(count)) continue;
                    // The first piece to reach an open place settles its number, making a node if
                    // it has none, and the pieces after it take that number over. The new number
                    // is read back from _nodeMaps.
                    if (places[at] < 0) {
                        if (_nodeMaps[p.input][node] < 0) NewResultNode(p.input, node, ON_EDGE, 0);
                        places[at] = _nodeMaps[p.input][node];
                    } else {
                        _nodeMaps[p.input][node] = places[at];
                    }
                }
            // The test for fewer than 2 places also protects count - 1 below, which would wrap
            // around for a count of 0.
            if (reference->MergeFlag() || count < 2) continue;
            // One result mesher edge over the whole first mesher edge, when every place is known.
            bool complete = true;
            // A place that no piece covers is still -1 and could not serve as a node index, so
            // then no result edge is made.
            for (int r : places) complete = complete && r >= 0;
            if (!complete) continue;
            std::vector<unsigned> nodes(places.begin(), places.end()), elements(count - 1, 0u);
            std::vector<signed char> codes(count - 1, 0);
            for (const Piece& p : group) {
                const long f = static_cast<long>(p.edge->FirstNodeIndex());
                const bool same = p.edge->MEdge()->Consistent() == reference->Consistent();
                for (unsigned e = 0; e < p.edge->NumElements(); ++e) {
                    // Element e lies between nodes e and e + 1, so mirroring runs over count - 1
                    // elements. With 5 nodes and a first index of 0, element 0 goes to place 3.
                    // Where pieces overlap, the later one wins.
                    const long at = same ? f + e : long(count - 1) - 1 - f - long(e);
                    if (at < 0 || at >= long(count - 1)) continue;
                    elements[at] = p.edge->ElementsIndices()[e] + m_ElemOffsets[p.input];
                    if (p.edge->ElementCodes()) codes[at] = p.edge->ElementCodes()[e];
                }
            }
            m_Dcel->Append(new msh_DiscreteMesherEdge(const_cast<msh_MesherEdge*>(reference), count, count - 1,
                                                      nodes.data(), elements.data(), codes.data(), 0, count - 1));
        }
    }
}

void msh_MeshMerger2D::PrepareTransition(const msh_Mesh* const* meshes) {
    ResetState(_numMeshes);
    PrepareSubclassMerge(meshes, false);
    // Only the coedge array belongs to the result.
    delete m_Dvl;
    delete m_Dfl;
    delete m_Dcl;
    delete m_Interfaces;
    m_Dvl = nullptr;
    m_Dfl = nullptr;
    m_Dcl = nullptr;
    m_Interfaces = nullptr;
    // MergeMesherEdges appends to m_Dcel without testing it, so an array must exist even when the
    // inputs gave none.
    if (!m_Dcel) m_Dcel = new msh_DiscreteCoedgeArray(0);
}

void msh_MeshMerger2D::FinishTransition(bool groupClasses, msh_NodeData*& nodes, bme_ElementData*& elements) {
    AddRemainingNodes();
    BuildResultElements(groupClasses);
    RenumberResultElements();
    // Ownership passes to the caller through the two references, and FreeResultArrays can no
    // longer reach these arrays.
    nodes = m_ResultNodes;
    elements = m_ResultElements;
    m_ResultNodes = nullptr;
    m_ResultElements = nullptr;
}

msh_Mesh2D* msh_MeshMerger2D::MergeMeshes2DTransition(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses,
                                                      bool sideMesh) {
    BeginMerge(n, false);
    if (n == 0 || !meshes) return nullptr;
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    try {
        PrepareTransition(inputs.data());
        // The vertices must be numbered first, because MergeMesherEdges picks up their numbers for
        // the ends of each edge.
        MergeMesherVertices();
        MergeMesherEdges();
        msh_NodeData* nodes = nullptr;
        bme_ElementData* elements = nullptr;
        FinishTransition(groupClasses, nodes, elements);
        std::unique_ptr<msh_Mesh2D> result(
            sideMesh ? new msh_SideMeshUniform(inputs[0]->Tag(), nodes, elements, inputs[0]->Transform())
                     : new msh_Mesh2D(inputs[0]->Tag(), nodes, elements, inputs[0]->Transform(), 3));
        HandOverArrays(result.get());
        CopyReinforcements(result.get());
        m_Inputs = nullptr;
        return result.release();
    } catch (...) {
        // Freeing the arrays is enough here, as the two mesher steps match vertices and edges by
        // pointer and put no attributes on components.
        FreeResultArrays();
        throw;
    }
}

msh_SideMeshTrans* msh_MeshMerger2D::MergeSideMeshes2DTransition(const msh_SideMeshTrans* const* meshes, unsigned n,
                                                                 bool groupClasses) {
    BeginMerge(n, false);
    if (n == 0 || !meshes) return nullptr;
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    // Coedges listed against their direction are reversed in the inputs; a failure puts them back.
    std::vector<msh_DiscreteCoedge*> reversed;
    for (unsigned i = 0; i < n; ++i) {
        msh_DiscreteCoedgeArray* coedges = meshes[i]->Dcel();
        if (!coedges) break;
        for (unsigned k = 0; k < coedges->NumDEntities(); ++k) {
            auto* c = static_cast<msh_DiscreteCoedge*>(coedges->DEntity(k));
            // The first two node indices decide the direction: a coedge starting 7, 3 is inverted,
            // one starting 3, 7 is left alone. This precedes the merge, which reads the nodes in
            // listed order. After a successful merge the inputs stay inverted.
            if (c && c->NumNodes() > 1 && c->NodesIndices()[1] < c->NodesIndices()[0]) {
                c->InvertOrientation();
                reversed.push_back(c);
            }
        }
    }
    try {
        PrepareTransition(inputs.data());
        // MergeMesherVertices is not called on this route; nodes are matched purely by their place
        // within the span of the pieces.
        MergeMesherEdges(true);
        msh_NodeData* nodes = nullptr;
        bme_ElementData* elements = nullptr;
        FinishTransition(groupClasses, nodes, elements);
        std::unique_ptr<msh_SideMeshTrans> result(
            new msh_SideMeshTrans(inputs[0]->Tag(), nodes, elements, inputs[0]->Transform()));
        HandOverArrays(result.get());
        CopyReinforcements(result.get());
        m_Inputs = nullptr;
        return result.release();
    } catch (...) {
        FreeResultArrays();
        // Inverting a second time restores the order the caller had, so just the coedges recorded
        // above are touched.
        for (msh_DiscreteCoedge* c : reversed) c->InvertOrientation();
        throw;
    }
}
