/*
 * Turns a geometric vertex or a chain of coedges into the mesh node or element edges that the base
 * class collapses, then carries the result into the mesh's discrete entities. Both entry points
 * run the base build first, because the update steps read its records: m_elemIndexMap,
 * m_converted, m_degenPosition and the node and edge pairs. The per-element records are indexed by
 * the numbers from before the build, so an element is looked up by its old number before the new
 * one is stored. Mesh data is invalidated last, once coedges, faces and cells are updated.
 */
#include "msh/impl/msh_DegenerateElemBuilder.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Types.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_PolyCurve.h"

namespace {

cow_List<int> ListOf(const std::vector<int>& map) {
    cow_List<int> out;
    for (int m : map) out.Append(m);
    return out;
}

}  // namespace

msh_DegenerateElemBuilder::msh_DegenerateElemBuilder(msh_Mesh* mesh, gme_DegenerateElemTypeEnm type)
    : gme_DegenerateElemBuilder(mesh, type) {}

// The constructor accepts nothing but a msh_Mesh, which is what the unchecked downcast relies on.
msh_Mesh* msh_DegenerateElemBuilder::Mesh() const { return static_cast<msh_Mesh*>(m_mesh); }

// Row k skips code k + 1, and for solids also k + 5 and k + 9. A surface element of kind 1 with
// code 2 gives kSurface[1][1] = 3; a solid of kind 0 with code 4 gives 6. A code must be converted
// once only: a second pass would turn that 3 into 4.
int msh_DegenerateElemBuilder::DegenerateEdgeCode(bool surface, unsigned kind, int code) {
    static const int kSurface[3][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}};
    static const int kSolid[3][9] = {{2, 3, 4, 6, 7, 8, 10, 11, 12},
                                     {1, 3, 4, 5, 7, 8, 9, 11, 12},
                                     {1, 2, 4, 5, 6, 8, 9, 10, 12}};
    if (kind > 2) return code;
    if (surface) return code >= 1 && code <= 3 ? kSurface[kind][code - 1] : code;
    return code >= 1 && code <= 9 ? kSolid[kind][code - 1] : code;
}

// Codes 1 and 2 pass through, while 3 to 5 step over the value kind + 3: kind 1 turns 3, 4, 5 into
// 3, 5, 6. UpdateFaces passes kind 3 when it has no position for an element, which keeps the code.
int msh_DegenerateElemBuilder::DegenerateFaceCode(unsigned kind, int code) {
    static const int kFace[3][3] = {{4, 5, 6}, {3, 5, 6}, {3, 4, 6}};
    if (kind > 2 || code < 3 || code > 5) return code;
    return kFace[kind][code - 3];
}

bool msh_DegenerateElemBuilder::BuildDegenerateElems(const gml_VertexGI* vertex) {
    msh_Mesh* mesh = Mesh();
    if (!mesh->Dvl() || !vertex) return false;
    const msh_DiscreteVertex* dv = mesh->Dvl()->GetDiscreteVertex(vertex);
    if (!dv) return false;
    if (!BuildDegenerateElements(dv->NodeIndex())) return false;
    UpdateCoedges();
    // The elements converted at a vertex are triangles, so the domain faces rebuild their node
    // lists here; the curve variant converts wedges and passes false.
    UpdateFaces(true);
    UpdateCells();
    mesh->InvalidateMeshData();
    return true;
}

bool msh_DegenerateElemBuilder::BuildDegenerateElems(const msh_PolyCurve& curve) {
    msh_Mesh* mesh = Mesh();
    if (!mesh->Dcel()) return false;
    bme_FEMEdgeList edges(mesh);
    unsigned count = 0;
    const gml_CoedgeGI** coedges = curve.GetCoedges(count);
    bool missing = false;
    for (unsigned c = 0; c < count && !missing; ++c) {
        const msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteEdge(coedges[c]);
        if (!dc) {
            missing = true;
            break;
        }
        const unsigned* chain = dc->NodesIndices();
        // Element i spans chain nodes i and i + 1, so the loop stops at whichever list runs out
        // first.
        for (unsigned i = 0; i < dc->NumElements() && i + 1 < dc->NumNodes(); ++i) {
            ElementFaceEdge edge;
            // An edge that is not found is skipped and does not fail the build. A found one is
            // packed into a single id: element 5, face 2, edge 3 gives 160 + 8 + 3 = 171, which
            // stays unique while the face is below 8 and the edge below 4.
            if (gme_FindElemEdgeFromEndNodes(mesh, dc->ElementsIndices()[i], chain[i], chain[i + 1], edge, false))
                edges.Set(edge.Element() * 32 + edge.Face() * 4 + edge.Edge());
        }
    }
    // Freed ahead of the early returns so that both outcomes release the array. Nothing has been
    // built yet at this point.
    mem_Free(coedges);
    if (missing || edges.IsEmpty()) return false;
    if (!BuildDegenerateElements(edges)) return false;
    UpdateCoedges();
    UpdateFaces(false);
    UpdateCells();
    mesh->InvalidateMeshData();
    return true;
}

void msh_DegenerateElemBuilder::UpdateCoedges() const {
    msh_Mesh* mesh = Mesh();
    msh_DiscreteCoedgeArray* dcel = mesh->Dcel();
    if (!dcel) return;
    const bme_ElementData& elems = mesh->GetElementData();
    // An element with no entry in the map, or a negative one, keeps its number.
    const auto newIndex = [&](unsigned e) {
        return e < m_elemIndexMap.size() && m_elemIndexMap[e] >= 0 ? static_cast<unsigned>(m_elemIndexMap[e]) : e;
    };
    const auto converted = [&](unsigned e) { return e < m_converted.size() && m_converted[e] != 0; };
    // The chain edge a-b after the build, from the base's records.
    const auto moved = [&](unsigned a, unsigned b, unsigned& ra, unsigned& rb) {
        // A node pair renumbers one end of the edge, an edge pair both, and either direction
        // matches. With nodes {7, 9} becoming {20, 21}, the chain edge 9 to 7 yields ra = 21 and
        // rb = 20.
        ra = a;
        rb = b;
        for (const DegenerateNodePair& p : m_nodePairs) {
            if (p.node == a && p.otherNode == b) {
                ra = p.newNode;
                return;
            }
            if (p.node == b && p.otherNode == a) {
                rb = p.newNode;
                return;
            }
        }
        for (const DegenerateEdgePair& p : m_edgePairs) {
            if (p.nodes[0] == a && p.nodes[1] == b) {
                ra = p.newNodes[0];
                rb = p.newNodes[1];
                return;
            }
            if (p.nodes[0] == b && p.nodes[1] == a) {
                ra = p.newNodes[1];
                rb = p.newNodes[0];
                return;
            }
        }
    };
    for (unsigned c = 0; c < dcel->NumDEntities(); ++c) {
        msh_DiscreteCoedge* dc = dcel->GetDiscreteCoedge(c);
        if (!dc) continue;
        const unsigned n = dc->NumElements();
        std::vector<unsigned> old(dc->ElementsIndices(), dc->ElementsIndices() + n);
        signed char* codes = nullptr;
        // With a shared node the codes are converted in a copy that SetEdgeCodes takes over at the
        // end; otherwise each code is updated from the new end nodes inside the loop.
        if (dc->EdgeCodes() && m_type == DEGENERATE_SHARED_NODE) {
            codes = static_cast<signed char*>(mem_Malloc(n));
            std::copy(dc->EdgeCodes(), dc->EdgeCodes() + n, codes);
        }
        for (unsigned i = 0; i < n; ++i) {
            const unsigned e = old[i];
            const unsigned now = newIndex(e);
            if (converted(e)) {
                if (m_type == DEGENERATE_SHARED_NODE) {
                    if (codes) {
                        const bme_ElementClass* cls = elems.GetElemClass(now);
                        const bool surface = cls && cls->GetShape() && cls->GetShape()->GetNumFaces() == 1;
                        codes[i] = static_cast<signed char>(DegenerateEdgeCode(surface, m_degenPosition[e], codes[i]));
                    }
                } else if (i + 1 < dc->NumNodes()) {
                    const unsigned a = dc->NodesIndices()[i], b = dc->NodesIndices()[i + 1];
                    unsigned ra = a, rb = b;
                    moved(a, b, ra, rb);
                    // The end node is written for the last element only. Writing it earlier would
                    // replace node i + 1 before the next pass reads it, and the lookup by old
                    // numbers would then miss its pair.
                    dc->SetNode(i, ra);
                    if (i + 1 == n) dc->SetNode(i + 1, rb);
                    if (dc->EdgeCodes()) dc->UpdateEdgeCode(mesh, i, now, ra, rb);
                }
            }
            dc->SetElement(i, now);
        }
        if (codes) dc->SetEdgeCodes(codes);
    }
}

void msh_DegenerateElemBuilder::UpdateFaces(bool rebuildDomainNodes) const {
    msh_Mesh* mesh = Mesh();
    msh_DiscreteFaceArray* dfl = mesh->Dfl();
    if (!dfl) return;
    const cow_List<int> map = ListOf(m_elemIndexMap);
    for (unsigned f = 0; f < dfl->NumDEntities(); ++f) {
        auto* df = static_cast<msh_DiscreteFace*>(dfl->DEntity(f));
        if (!df) continue;
        const signed char* codes = df->ElementCodes();
        if (!df->IsBoundary() || !codes) {
            df->RewireElemIds(map);
            if (rebuildDomainNodes && !df->IsBoundary()) df->RecomputeNodesFromElements(mesh);
            continue;
        }
        const unsigned n = df->NumElements();
        auto* fresh = static_cast<signed char*>(mem_Malloc(n ? n : 1));
        bool changed = false;
        for (unsigned i = 0; i < n; ++i) {
            // The lookup needs the old element number, so this loop must finish before
            // RewireElemIds runs.
            const unsigned e = df->ElementsIndices()[i];
            const bool conv = e < m_converted.size() && m_converted[e] != 0;
            int c = codes[i];
            // Code 1 comes back from the conversion unchanged, but it still marks the face as
            // changed so that its nodes are rebuilt below.
            if ((conv && c != 0) || c == 1) {
                c = DegenerateFaceCode(e < m_degenPosition.size() ? m_degenPosition[e] : 3, c);
                changed = true;
            }
            fresh[i] = static_cast<signed char>(c);
        }
        df->RewireElemIds(map);
        df->SetFaceCodes(fresh, n);
        if (changed && m_type == DEGENERATE_COPIED_NODES) df->RecomputeNodesFromElemFaces(mesh);
    }
}

void msh_DegenerateElemBuilder::UpdateCells() const {
    msh_Mesh* mesh = Mesh();
    msh_DiscreteCellArray* dcl = mesh->Dcl();
    if (!dcl) return;
    const cow_List<int> map = ListOf(m_elemIndexMap);
    for (unsigned c = 0; c < dcl->NumDEntities(); ++c) {
        auto* cell = static_cast<msh_DiscreteCell*>(dcl->DEntity(c));
        if (!cell) continue;
        // The node list is derived from the element list, so the elements must have their new
        // numbers first.
        cell->RewireElemIds(map);
        cell->RecomputeNodesFromElements(mesh);
    }
}
