/*
 * Cracks a mesh open along geometric coedges or across geometric faces, then brings the discrete
 * entities back in line with the altered elements. Both routes run in the same order: geometry
 * becomes oriented element edges or faces, the connectivity is recorded, the base class splits
 * nodes while an old-to-new node map is filled, and a comparison with the record tells which
 * elements now use copies. Discrete entities touching such elements are then renumbered through
 * the map or have their nodes recomputed. The record and the identity map must be taken before the
 * first split, because both describe the mesh as it was.
 */
#include "msh/impl/msh_MeshUnzipper.h"

#include <algorithm>
#include <memory>
#include <set>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemOrientation.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_MeshGeomQueries.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_PolyCurve.h"

namespace {

// Tolerance of the coincident-node search that decides whether a seam node may split.
constexpr float kCoincidentTol = 1e-6f;

// The array from GetCoedges has to be given back with mem_Free; copying it into a vector first
// lets callers return early without leaking it.
std::vector<const gml_CoedgeGI*> CoedgesOf(const msh_PolyCurve& curve) {
    unsigned n = 0;
    const gml_CoedgeGI** list = curve.GetCoedges(n);
    std::vector<const gml_CoedgeGI*> out(list, list + n);
    mem_Free(list);
    return out;
}

// The vertex has an edge whose coedge has no partner.
bool HasFreeEdge(const gml_VertexGI* vertex) {
    if (!vertex) return false;
    int n = 0;
    const gml_CoedgeGI** coedges = vertex->Coedges(n);
    bool free = false;
    for (int i = 0; i < n && !free; ++i) {
        // A null entry, a null partner and a ring that leads straight back to the same coedge all
        // count as free.
        const gml_CoedgeGI* partner = coedges[i] ? coedges[i]->NextOnEdge() : nullptr;
        free = !partner || partner == coedges[i];
    }
    mem_Free(coedges);
    return free;
}

// Every node of the discrete coedge through the map (nodes the map does not cover stay).
void MapNode(msh_DiscreteEntity& de, unsigned position, const std::vector<unsigned>& nodeMap) {
    const unsigned node = de.NodesIndices()[position];
    // With the map {0, 1, 7}, node 2 becomes 7, while node 7 lies beyond the three entries and
    // stays, so mapping the same position twice does no harm.
    if (node < nodeMap.size() && nodeMap[node] != node) de.SetNode(position, nodeMap[node]);
}

void MapAllNodes(msh_DiscreteEntity& de, const std::vector<unsigned>& nodeMap) {
    for (unsigned i = 0; i < de.NumNodes(); ++i) MapNode(de, i, nodeMap);
}

// Elements beyond the end of the flags count as unchanged.
bool AnyChanged(const msh_DiscreteEntity& de, const std::vector<char>& changed) {
    for (unsigned i = 0; i < de.NumElements(); ++i) {
        const unsigned e = de.ElementsIndices()[i];
        if (e < changed.size() && changed[e]) return true;
    }
    return false;
}

// A boundary face with element codes refers to single faces of its elements, so its nodes come
// from those faces; taking whole elements would pull in nodes that lie off the face.
void RebuildFaceNodes(msh_DiscreteFace& df, const bme_Mesh* mesh) {
    if (df.IsBoundary() && df.ElementCodes())
        df.RecomputeNodesFromElemFaces(mesh);
    else
        df.RecomputeNodesFromElements(mesh);
}

}  // namespace

msh_MeshUnzipper::msh_MeshUnzipper(msh_Mesh* mesh) : gme_MeshUnzipper(mesh) {}

// The constructor accepts only an msh_Mesh, which is what makes this static downcast valid.
msh_Mesh* msh_MeshUnzipper::Mesh() const { return static_cast<msh_Mesh*>(m_mesh); }

std::vector<std::vector<int>> msh_MeshUnzipper::Snapshot() const {
    const bme_ElementData& elems = m_mesh->GetElementData();
    std::vector<std::vector<int>> out(elems.GetNumElems());
    for (unsigned e = 0; e < out.size(); ++e) {
        const bme_ElementClass* cls = elems.GetElemClass(e);
        const int* conn = elems.GetElemConnectivity(e);
        // An element without class or connectivity keeps an empty list, which compares equal later
        // as long as it still has none.
        if (cls && conn) out[e].assign(conn, conn + cls->NumNodesPerElem());
    }
    return out;
}

// Takes a second snapshot and compares it element by element: {4, 5, 9} turned into {4, 12, 9}
// sets the flag to 1. The result has the length of the earlier snapshot, so element indices serve
// directly as positions.
std::vector<char> msh_MeshUnzipper::Changed(const std::vector<std::vector<int>>& before) const {
    const std::vector<std::vector<int>> now = Snapshot();
    std::vector<char> out(before.size(), 0);
    for (std::size_t e = 0; e < before.size() && e < now.size(); ++e) out[e] = before[e] != now[e];
    return out;
}

// Works in two passes: every coedge is resolved and checked before the first edge is appended,
// then the walk collects the element edges and a last loop puts them on one side.
bool msh_MeshUnzipper::BuildChain(const std::vector<const gml_CoedgeGI*>& coedges, const gml_VertexGI* from,
                                  std::vector<ElementFaceEdge>& chain, unsigned& lastNode) const {
    msh_Mesh* mesh = Mesh();
    if (!mesh->Dcel()) return false;
    std::vector<const msh_DiscreteCoedge*> dcs;
    for (const gml_CoedgeGI* c : coedges) {
        const msh_DiscreteCoedge* dc = c ? mesh->Dcel()->GetDiscreteEdge(c) : nullptr;
        // The walk reads nodes[i + 1] for each element, so n elements need at least n + 1 nodes.
        if (!dc || dc->NumElements() == 0 || dc->NumNodes() < dc->NumElements() + 1) return false;
        dcs.push_back(dc);
    }
    bool haveEnd = false;
    for (std::size_t k = 0; k < dcs.size(); ++k) {
        const msh_DiscreteCoedge* dc = dcs[k];
        const unsigned n = dc->NumElements();
        const unsigned* nodes = dc->NodesIndices();
        // The first coedge takes its direction from the geometry, later ones from the node where
        // the walk stands. If that node is 7 and the coedge lists {3, 5, 7}, its first node does
        // not match, so it is walked backwards as 7-5 and 5-3, and lastNode becomes 3.
        const bool forward = k == 0 ? (dc->GCoedge() && dc->GCoedge()->StartVertex() == from)
                                    : (haveEnd && nodes[0] == lastNode);
        for (unsigned step = 0; step < n; ++step) {
            const unsigned i = forward ? step : n - 1 - step;
            const unsigned a = forward ? nodes[i] : nodes[i + 1];
            const unsigned b = forward ? nodes[i + 1] : nodes[i];
            ElementFaceEdge edge;
            // A segment whose element edge is not found is left out, so the chain can be shorter
            // than the curve or even empty; Unzip answers an empty one with false.
            if (gme_FindElemEdgeFromEndNodes(mesh, dc->ElementsIndices()[i], a, b, edge, true)) chain.push_back(edge);
        }
        lastNode = forward ? nodes[n] : nodes[0];
        haveEnd = true;
    }
    // Each edge is measured against its predecessor, which has already been corrected, so the loop
    // must run from front to back. An edge on the wrong side is exchanged for the neighbour's view
    // of it and keeps its mark; with no neighbour it stays as it is.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (gme_ConsistentOrientationWithNgbr(mesh, chain[i - 1], chain[i])) continue;
        ElementFaceEdge other;
        if (gme_FindNgbrElemEdgeAroundEdge(mesh, chain[i], other)) {
            other.SetMark(chain[i].Mark());
            chain[i] = other;
        }
    }
    return true;
}

void msh_MeshUnzipper::SplitEnd(const gml_VertexGI* vertex, unsigned node, ElementFaceEdge entry, bool* visited,
                                std::vector<unsigned>& nodeMap) const {
    unsigned copy = 0;
    const bool done = HasFreeEdge(vertex) ? UnzipAtNode(node, entry.Element(), copy)
                                          : UnzipAtNode(node, entry, visited, copy);
    // The copy is entered in the map only after a successful split; the later repair uses that
    // entry to rename the end node in the discrete coedges.
    if (done && node < nodeMap.size()) nodeMap[node] = copy;
}

bool msh_MeshUnzipper::UnzipAlongCoedges(const msh_PolyCurve& curve) {
    if (curve.NumCoedges() == 0) return false;
    return Unzip(curve, &curve.StartVertex(), true, true);
}

bool msh_MeshUnzipper::UnzipAlongCoedges(const msh_PolyCurve& curve, const gml_VertexGI* from, bool splitEnd) {
    if (curve.NumCoedges() == 0) return false;
    return Unzip(curve, from, splitEnd, false);
}

// The checks on the end vertex and the chain all come before the first split, so a false result
// leaves the nodes and elements as they were.
bool msh_MeshUnzipper::Unzip(const msh_PolyCurve& curve, const gml_VertexGI* from, bool splitEnd, bool bothEnds) {
    const gml_VertexGI* start = &curve.StartVertex();
    const gml_VertexGI* end = &curve.EndVertex();
    if (!from) from = start;
    if (from != start && from != end) return false;
    std::vector<const gml_CoedgeGI*> coedges = CoedgesOf(curve);
    const bool* orientation = curve.Orientation();
    // The vertices the walk passes, in walking order (the far end of each coedge).
    std::vector<const gml_VertexGI*> far;
    for (std::size_t k = 0; k < coedges.size(); ++k) {
        // Without an orientation array each coedge is taken to run along the curve.
        const bool same = !orientation || orientation[k];
        far.push_back(same ? coedges[k]->EndVertex() : coedges[k]->StartVertex());
    }
    // For a walk from the end, both lists are turned round. On a curve A-B-C-D the far vertices
    // {B, C, D} become {C, B, A}: each coedge now ends where it used to begin, and the last one
    // ends at the curve's start.
    if (from != start) {
        std::reverse(coedges.begin(), coedges.end());
        std::vector<const gml_VertexGI*> back;
        for (std::size_t k = coedges.size(); k-- > 0;)
            back.push_back(k == 0 ? start : far[k - 1]);
        far = back;
    }
    std::vector<ElementFaceEdge> chain;
    unsigned lastNode = 0;
    if (!BuildChain(coedges, from, chain, lastNode) || chain.empty()) return false;

    const std::vector<std::vector<int>> before = Snapshot();
    // One entry per node present now (an earlier unzip may have added nodes since construction).
    std::vector<unsigned> nodeMap(m_mesh->GetNodeData().GetNumNodes());
    for (unsigned n = 0; n < nodeMap.size(); ++n) nodeMap[n] = n;
    // The flags start out false, and the same array goes on to SplitEnd, so the end splits see
    // what the chain split marked.
    std::unique_ptr<bool[]> visited(new bool[before.size() + 1]());
    unsigned firstNode = 0;
    // This call also delivers firstNode, which the steps at the near end need, so it has to come
    // first.
    UnzipAtElemEdges(chain.data(), static_cast<unsigned>(chain.size()), visited.get(), nodeMap.data(), firstNode);
    UnzipAtDuplicateNodes(firstNode, chain.front().Element(), nodeMap.data());
    std::vector<const gml_VertexGI*> repair;
    if (bothEnds) {
        SplitEnd(start, firstNode, chain.front(), visited.get(), nodeMap);
        SplitEnd(end, lastNode, chain.back(), visited.get(), nodeMap);
        // The far vertices leave out the one where the walk begins; it is added here because that
        // end is split as well.
        repair.push_back(start);
    } else if (splitEnd) {
        SplitEnd(from, lastNode, chain.back(), visited.get(), nodeMap);
    } else {
        UnzipAtDuplicateNodes(lastNode, chain.back().Element(), nodeMap.data());
    }
    repair.insert(repair.end(), far.begin(), far.end());
    // Changed has to run after the last split, or elements moved by the end splits would be
    // missed.
    RepairAroundVertices(repair, Changed(before), nodeMap);
    m_mesh->InvalidateMeshData();
    return true;
}

// Goes from each vertex to its coedges, and from each coedge round the others on the same edge,
// updating the discrete coedge and the discrete face found at each stop.
void msh_MeshUnzipper::RepairAroundVertices(const std::vector<const gml_VertexGI*>& vertices,
                                            const std::vector<char>& changed,
                                            const std::vector<unsigned>& nodeMap) const {
    msh_Mesh* mesh = Mesh();
    if (!mesh->Dcel()) return;
    // Holds coedges and faces alike, so an entity reached from two vertices or by two coedges is
    // handled once.
    std::set<const void*> done;
    const auto elemChanged = [&](unsigned e) { return e < changed.size() && changed[e]; };
    for (const gml_VertexGI* vertex : vertices) {
        if (!vertex) continue;
        int n = 0;
        const gml_CoedgeGI** around = vertex->Coedges(n);
        for (int i = 0; i < n; ++i) {
            const gml_CoedgeGI* c = around[i];
            // The walk round the edge ends at a null link, on return to its first coedge, or after
            // 64 steps, so a ring that never closes cannot hang it.
            for (int guard = 0; c && guard < 64; ++guard) {
                msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(c);
                if (dc && done.insert(dc).second && dc->NumElements() > 0) {
                    const unsigned ne = dc->NumElements();
                    const bool first = elemChanged(dc->ElementsIndices()[0]);
                    const bool last = elemChanged(dc->ElementsIndices()[ne - 1]);
                    // The end elements decide how much is renamed. If both moved, the whole coedge
                    // lies on the copied side. If only one did, the coedge merely touches the
                    // crack there, and just that end node changes: with 4 elements and only the
                    // last one moved, that is position 4.
                    if (first && last)
                        MapAllNodes(*dc, nodeMap);
                    else if (first)
                        MapNode(*dc, 0, nodeMap);
                    else if (last && ne < dc->NumNodes())
                        MapNode(*dc, ne, nodeMap);
                }
                msh_DiscreteFace* df = mesh->Dfl() && c->GetFacePtr() ? mesh->Dfl()->FindDFace(c->GetFacePtr()) : nullptr;
                if (df && done.insert(df).second && AnyChanged(*df, changed)) RebuildFaceNodes(*df, mesh);
                c = c->NextOnEdge();
                if (c == around[i]) break;
            }
        }
        mem_Free(around);
    }
}

bool msh_MeshUnzipper::UnzipAlongFaces(const gml_FaceGI* const* faces, unsigned numFaces,
                                       const gml_CoedgeGI* const* coedges, unsigned numCoedges) {
    msh_Mesh* mesh = Mesh();
    // Having nothing to split counts as success, here and when no element face is found.
    if (!mesh->Dfl()) return true;
    bme_FEMNodeList split(mesh), removed(mesh);
    std::vector<ElementFaceEdge> entries;
    for (unsigned f = 0; f < numFaces; ++f) {
        const msh_DiscreteFace* df = faces && faces[f] ? mesh->Dfl()->FindDFace(faces[f]) : nullptr;
        const signed char* codes = df ? df->ElementCodes() : nullptr;
        if (!df || !codes) continue;
        for (unsigned i = 0; i < df->NumNodes(); ++i) split.Set(df->NodesIndices()[i]);
        for (unsigned i = 0; i < df->NumElements(); ++i)
            if (codes[i] > 0) entries.emplace_back(df->ElementsIndices()[i], static_cast<unsigned>(codes[i] - 1));
    }
    if (entries.empty()) return true;
    // Consistent orientation, grown from the first entry.
    bme_FEMFaceList oriented(mesh);
    std::vector<char> accepted(entries.size(), 0);
    // Packs element and face into one index with room for eight faces per element: element 5, face
    // 2 gives 42.
    const auto key = [](ElementFaceEdge e) { return e.Element() * 8 + e.Face(); };
    oriented.Set(key(entries[0]));
    accepted[0] = 1;
    std::size_t numAccepted = 1;
    // Sweeps over the entries until all are accepted or a full sweep adds none. Several sweeps may
    // be needed, since an entry can only be judged once a neighbour of it has been accepted.
    for (bool progress = true; progress && numAccepted < entries.size();) {
        progress = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (accepted[i]) continue;
            bool flipped = false;
            if (!gme_ConsistentOrientationWithNgbr(mesh, oriented, entries[i], flipped)) continue;
            // The exchange comes before the key is computed, so the oriented set holds the side
            // really used and later entries are compared with that.
            if (flipped) gme_ReplaceWithNgbrFace(mesh, entries[i]);
            oriented.Set(key(entries[i]));
            accepted[i] = 1;
            ++numAccepted;
            progress = true;
        }
    }
    std::vector<ElementFaceEdge> ordered;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (accepted[i]) ordered.push_back(entries[i]);
    // Nodes on the seam edges split only where a coincident node already lies.
    if (mesh->Dcel())
        for (unsigned c = 0; c < numCoedges; ++c) {
            const msh_DiscreteCoedge* dc = coedges && coedges[c] ? mesh->Dcel()->GetDiscreteEdge(coedges[c]) : nullptr;
            if (!dc) continue;
            for (unsigned i = 0; i < dc->NumNodes(); ++i) {
                const unsigned node = dc->NodesIndices()[i];
                bme_FEMNodeList near(mesh);
                gme_AddCoincidentNodes(near, node, kCoincidentTol);
                // At most one hit means no second node lies at this place; the node then leaves
                // the split set and is listed as removed, and the base class gets both sets.
                if (near.Count() <= 1) {
                    split.Reset(node);
                    removed.Set(node);
                }
            }
        }
    const std::vector<std::vector<int>> before = Snapshot();
    std::vector<unsigned> nodeMap(mesh->GetNodeData().GetNumNodes());
    for (unsigned n = 0; n < nodeMap.size(); ++n) nodeMap[n] = n;
    std::unique_ptr<bool[]> visited(new bool[before.size() + 1]());
    UnzipAtElemFaces(ordered.data(), static_cast<unsigned>(ordered.size()), split, removed, visited.get(),
                     nodeMap.data());
    const std::vector<char> changed = Changed(before);
    // Here the discrete coedges of the whole mesh are examined, not just those around certain
    // vertices, because a face cut can touch coedges anywhere along it.
    for (unsigned c = 0; mesh->Dcel() && c < mesh->Dcel()->NumDEntities(); ++c) {
        msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(c);
        if (dc && AnyChanged(*dc, changed)) MapAllNodes(*dc, nodeMap);
    }
    for (unsigned f = 0; f < mesh->Dfl()->NumDEntities(); ++f) {
        auto* df = static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(f));
        if (!df || !AnyChanged(*df, changed)) continue;
        if (df->IsBoundary() && df->ElementCodes())
            MapAllNodes(*df, nodeMap);
        else
            df->RecomputeNodesFromElements(mesh);
    }
    for (unsigned c = 0; mesh->Dcl() && c < mesh->Dcl()->NumDEntities(); ++c) {
        auto* cell = static_cast<msh_DiscreteCell*>(mesh->Dcl()->DEntity(c));
        // A cell may hold elements on both sides of the cut and then needs the old node as well as
        // its copy. Renaming would lose the old one, so the list is rebuilt from the elements.
        if (cell && AnyChanged(*cell, changed)) cell->RecomputeNodesFromElements(mesh);
    }
    mesh->InvalidateMeshData();
    return true;
}
