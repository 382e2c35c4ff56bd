/*
 * Replaces triangles at a node by quadrilaterals, or wedges along edges by hexahedra, with one
 * side collapsed onto that node or edge. Both builds clear the records, collect and check the
 * elements, write the new rows into one Group per source class, append any node copies and let
 * Apply swap the elements. With shared nodes a row repeats the old node; with copied nodes the
 * pair lists tell which coincident node a row gets. New node numbers are handed out before the
 * nodes exist, counting up from the old node count, so the nodes must be appended to match.
 */
#include "gme/impl/gme_DegenerateElemBuilder.h"

#include <algorithm>
#include <utility>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_Mesh.h"

// The replacing elements of one replaced class: their rows, in the order they were met.
struct gme_DegenerateElemBuilder::Group {
    // Serves as the group's key and as the source of the element controls that Apply gives the new
    // class.
    const bme_ElementClass* source = nullptr;
    const char* typeName = nullptr;
    unsigned nodesPerElem = 0;
    std::vector<int> rows;
    std::vector<unsigned> elements;  // the replaced elements, in the same order
};

namespace {

bool IsTriangle(const bme_ElementClass* cls) {
    const shp_Topology* s = cls->GetShape();
    return s && s->GetNumFaces() == 1 && s->NumFaceEdges(0) == 3;
}

// The group of a class, made on first sight.
template <class G>
G& GroupOf(std::vector<G>& groups, const bme_ElementClass* cls, const char* name, unsigned nodesPerElem) {
    // One group per source class lets a new class inherit the controls of exactly one old class.
    // The returned reference holds only until the next group is added, since the vector may then
    // move.
    for (G& g : groups)
        if (g.source == cls) return g;
    groups.emplace_back();
    groups.back().source = cls;
    groups.back().typeName = name;
    groups.back().nodesPerElem = nodesPerElem;
    return groups.back();
}

}  // namespace

gme_DegenerateElemBuilder::gme_DegenerateElemBuilder(gme_Mesh* mesh, gme_DegenerateElemTypeEnm type)
    : m_mesh(mesh), m_type(type), m_numNodes(mesh->GetNodeData().GetNumNodes()) {
    ResetPerElement();
}

gme_DegenerateElemBuilder::~gme_DegenerateElemBuilder() = default;

// Each build calls this first, because an earlier build has replaced elements and left its marks
// in these tables. The index map starts as the identity.
void gme_DegenerateElemBuilder::ResetPerElement() {
    const unsigned n = m_mesh->GetNumElems();
    m_elemIndexMap.assign(n, 0);
    for (unsigned e = 0; e < n; ++e) m_elemIndexMap[e] = static_cast<int>(e);
    m_degenPosition.assign(n, 0);
    m_converted.assign(n, 0);
}

void gme_DegenerateElemBuilder::DuplicateNode(unsigned node) const { DuplicateNodeCopies(node, 1); }

void gme_DegenerateElemBuilder::DuplicateNodeCopies(unsigned node, unsigned count) const {
    float xyz[3];
    // Nothing is appended for a count of 0 or for a node whose position cannot be read.
    if (count == 0 || !m_mesh->GetNodeData().GetNodalCoord(node, xyz)) return;
    bme_NodeData& nodes = m_mesh->GetNodeDataToModify();
    for (unsigned k = 0; k < count; ++k) nodes.AppendNode(xyz[0], xyz[1], xyz[2]);
}

// The edge build records a pair each time it hands out a number, so walking the pairs in order
// appends the nodes in the order of their numbers. A pair that kept its source needs no copy.
void gme_DegenerateElemBuilder::DuplicateNodesDegenHex() const {
    for (const DegenerateNodePair& p : m_nodePairs)
        if (p.newNode != p.sourceNode) DuplicateNode(p.sourceNode);
}

// The map describes the layout after removing and appending: kept elements close up in their old
// order, and the replacing ones follow group by group. If 1 and 3 of five elements are converted
// in one group, then 0, 2, 4 become 0, 1, 2 and 1, 3 become 3, 4.
void gme_DegenerateElemBuilder::Apply(std::vector<Group>& groups, unsigned numConverted) {
    bme_ElementData& elems = m_mesh->GetElementDataToModify();
    const unsigned numElems = elems.GetNumElems();
    int next = 0;
    for (unsigned e = 0; e < numElems; ++e)
        if (!m_converted[e]) m_elemIndexMap[e] = next++;
    for (const Group& g : groups)
        for (unsigned e : g.elements) m_elemIndexMap[e] = next++;
    // The replacing elements in group order, each group's elements in the order met.
    int label = elems.GetNextAvailableLabel();
    std::vector<bme_ElementClass*> made;
    for (Group& g : groups) {
        const unsigned count = static_cast<unsigned>(g.rows.size() / g.nodesPerElem);
        bme_ElementClass* cls =
            bme_ElementClass::ConstructObject(static_cast<int>(count), g.typeName, g.rows.data(), g.nodesPerElem);
        // The source classes are read in this loop, before RemoveElements changes the element
        // data.
        cls->SetElemControlParams(g.source->GetElemControlParams());
        if (label > 0) {
            std::vector<int> labels(count);
            for (unsigned k = 0; k < count; ++k) labels[k] = label++;
            cls->SetLabels(labels.data(), count);
        }
        made.push_back(cls);
    }
    std::vector<char> flags(m_converted.begin(), m_converted.end());
    elems.RemoveElements(flags);
    for (bme_ElementClass* cls : made) elems.AppendClass(cls);
    m_mesh->InvalidateMeshData();
    m_numRemovedElems = numConverted;
}

// Returns false, with the mesh's nodes and elements unchanged, for a node out of range, a node
// without triangles, a triangle with the node at a mid-side or, with copied nodes, elements that
// do not form one fan. These exits must stay ahead of the first appended node. After a broken-off
// walk the pair list can still hold records.
bool gme_DegenerateElemBuilder::BuildDegenerateElements(unsigned node) {
    m_nodePairs.clear();
    m_edgePairs.clear();
    ResetPerElement();
    if (node >= m_mesh->GetNumNodes()) return false;
    const bme_ElementData& elems = m_mesh->GetElementData();
    const bme_FEMConnect* conn = m_mesh->CreateInverseConnectivity();
    unsigned count = 0;
    const std::uint32_t* words = conn->NodeElems(node, count);
    struct At {
        unsigned element, row;
        const bme_ElementClass* cls;
        bool triangle;
        unsigned pos;  // the node's position in the row
    };
    std::vector<At> at;
    unsigned numTriangles = 0;
    for (unsigned k = 0; k < count; ++k) {
        At a{bme_FEMConnect::WordElement(words[k]), 0, nullptr, false, bme_FEMConnect::WordLocalNode(words[k])};
        unsigned c = 0;
        elems.GetClassAndElemIndex(a.element, c, a.row);
        a.cls = elems.GetClass(c);
        a.triangle = IsTriangle(a.cls);
        if (a.triangle) {
            // The node must be a corner of every triangle at it.
            if (a.pos > 2) return false;
            ++numTriangles;
        }
        at.push_back(a);
    }
    if (numTriangles == 0) return false;
    // New nodes will be numbered from here; numNew counts those promised so far, and the rows
    // already use their numbers.
    const unsigned firstNew = m_mesh->GetNumNodes();
    std::vector<Group> groups;
    std::vector<std::pair<unsigned, unsigned>> quadNewNodes;
    unsigned numNew = 0;
    // Finds the node used at the inner end of the edge towards the given neighbour; without a
    // record that is the original node.
    auto C = [&](unsigned other) -> int {
        for (const DegenerateNodePair& p : m_nodePairs)
            if (p.otherNode == other) return static_cast<int>(p.newNode);
        return static_cast<int>(node);
    };
    if (m_type == DEGENERATE_COPIED_NODES) {
        // Walk around the node, one record per element edge that leaves it.
        std::vector<char> visited(at.size(), 0);
        std::vector<std::pair<unsigned, unsigned>> nbrs(at.size());
        for (std::size_t k = 0; k < at.size(); ++k)
            if (!gme_GetFaceEdgeNbrsAtNode(at[k].cls, at[k].row, ElementFaceEdge(at[k].element, 0), node,
                                           nbrs[k].first, nbrs[k].second))
                return false;
        std::size_t start = 0;
        // Starting at a non-triangle leaves the original node with it, since only triangles open
        // copies. Without one, the walk starts at the first element.
        for (std::size_t k = 0; k < at.size(); ++k)
            if (!at[k].triangle) {
                start = k;
                break;
            }
        visited[start] = 1;
        auto record = [&](unsigned other, unsigned newNode) {
            m_nodePairs.push_back({node, other, node, newNode});
            return m_nodePairs.size() - 1;
        };
        // Records at the two open ends of the chain walked so far. A triangle needs different
        // nodes on its two edges at the node, so the second gets a copy; any other element has one
        // corner here and uses one node for both.
        std::size_t ends[2];
        ends[0] = record(nbrs[start].first, node);
        ends[1] = record(nbrs[start].second, at[start].triangle ? firstNew + numNew++ : node);
        // Take four triangles closing a ring over neighbours a, b, c, d. The first gives a the
        // original node and b the first copy, the next two give c and d a copy each, and the last
        // touches both ends and adds nothing: four edges, four nodes.
        for (std::size_t done = 1; done < at.size(); ++done) {
            std::size_t found = at.size();
            int match = 0;  // bit 0: attaches to end 0, bit 1: to end 1
            // Non-triangles are tried first, so a run of them beside a non-triangle start is taken
            // up while the ends still carry the original node.
            for (int pass = 0; pass < 2 && found == at.size(); ++pass)
                for (std::size_t k = 0; k < at.size(); ++k) {
                    if (visited[k] || at[k].triangle != (pass == 1)) continue;
                    match = 0;
                    for (int e = 0; e < 2; ++e) {
                        const unsigned o = m_nodePairs[ends[e]].otherNode;
                        if (nbrs[k].first == o || nbrs[k].second == o) match |= 1 << e;
                    }
                    if (match) {
                        found = k;
                        break;
                    }
                }
            // Nothing attaches to the chain: the elements at the node are not one fan.
            if (found == at.size()) return false;
            visited[found] = 1;
            if (match == 3) {
                // Closes the ring; another element only where both ends carry one node.
                if (!at[found].triangle && m_nodePairs[ends[0]].newNode != m_nodePairs[ends[1]].newNode) return false;
                continue;
            }
            const int e = match == 1 ? 0 : 1;
            const unsigned o = m_nodePairs[ends[e]].otherNode;
            const unsigned far = nbrs[found].first == o ? nbrs[found].second : nbrs[found].first;
            const unsigned newNode = at[found].triangle ? firstNew + numNew++ : m_nodePairs[ends[e]].newNode;
            ends[e] = record(far, newNode);
        }
        // The other elements at the node take the node of the edge to their next corner.
        for (const At& a : at) {
            if (a.triangle) continue;
            const int* row = a.cls->GetElemConnectivity(a.row);
            unsigned p = 4;
            for (unsigned k = 0; k < 4 && k < a.cls->NumNodesPerElem(); ++k)
                if (row[k] == static_cast<int>(node)) {
                    p = k;
                    break;
                }
            if (p == 4) continue;
            // Both edges of such an element at the node carry the same node, so either neighbour
            // will do: the next corner for positions 0 to 2, corner 2 for position 3.
            const unsigned corner = static_cast<unsigned>(row[p < 3 ? p + 1 : p - 1]);
            quadNewNodes.push_back({a.element, static_cast<unsigned>(C(corner))});
        }
    }
    for (const At& a : at) {
        if (!a.triangle) continue;
        m_converted[a.element] = 1;
        m_degenPosition[a.element] = a.pos;
        const bool six = a.cls->NumNodesPerElem() >= 6;
        Group& g = GroupOf(groups, a.cls, six ? "S8R" : "S4R", six ? 8u : 4u);
        const int* t = a.cls->GetElemConnectivity(a.row);
        const int n = static_cast<int>(node);
        int q[8];
        if (m_type == DEGENERATE_SHARED_NODE) {
            // The corner at the node is doubled in place, which keeps the direction round the
            // element: triangle 7, 8, 9 with the node at 8 has position 1 and becomes 7, 8, 8, 9.
            // The collapsed edge then has number pos, so its mid-side entry goes to that position
            // too.
            const int corners[3][4] = {{t[0], t[0], t[1], t[2]}, {t[0], t[1], t[1], t[2]}, {t[0], t[1], t[2], t[2]}};
            std::copy(corners[a.pos], corners[a.pos] + 4, q);
            if (six) {
                const int mids[3][4] = {{n, t[3], t[4], t[5]}, {t[3], n, t[4], t[5]}, {t[3], t[4], n, t[5]}};
                std::copy(mids[a.pos], mids[a.pos] + 4, q + 4);
            }
        } else {
            const unsigned c0 = static_cast<unsigned>(t[0]), c1 = static_cast<unsigned>(t[1]),
                           c2 = static_cast<unsigned>(t[2]);
            // Each copy sits beside the far end of its own edge, so two triangles sharing that
            // edge also share the copy and stay joined.
            const int corners[3][4] = {{C(c2), C(c1), t[1], t[2]},
                                       {t[0], C(c0), C(c2), t[2]},
                                       {t[0], t[1], C(c1), C(c0)}};
            std::copy(corners[a.pos], corners[a.pos] + 4, q);
            if (six) {
                // This mid-side node belongs to one triangle and gets no entry in the pair list,
                // which is why the copies are appended by count and not from the pairs.
                const int m = static_cast<int>(firstNew + numNew++);
                const int mids[3][4] = {{m, t[3], t[4], t[5]}, {t[3], m, t[4], t[5]}, {t[3], t[4], m, t[5]}};
                std::copy(mids[a.pos], mids[a.pos] + 4, q + 4);
            }
        }
        g.rows.insert(g.rows.end(), q, q + (six ? 8 : 4));
        g.elements.push_back(a.element);
    }
    if (m_type == DEGENERATE_COPIED_NODES) {
        // The promised nodes are all copies of one node, so a single run of copies covers every
        // number from firstNew on.
        DuplicateNodeCopies(node, numNew);
        if (!quadNewNodes.empty()) {
            bme_ElementData& data = m_mesh->GetElementDataToModify();
            // Must come before Apply, because the stored element numbers are the old ones.
            for (const auto& [element, replacement] : quadNewNodes) {
                unsigned c = 0, row = 0;
                data.GetClassAndElemIndex(element, c, row);
                bme_ElementClass* cls = data.GetClassToModify(c);
                int* r = cls->GetElemConnectivityToModify(row);
                for (unsigned k = 0; k < 4 && k < cls->NumNodesPerElem(); ++k)
                    if (r[k] == static_cast<int>(node)) r[k] = static_cast<int>(replacement);
            }
        }
    }
    Apply(groups, numTriangles);
    return true;
}

// Converts the wedges that have exactly one edge between their two triangles listed and leaves the
// others as they are. False means that some element at the listed nodes does not have five faces,
// which is settled before anything is changed.
bool gme_DegenerateElemBuilder::BuildDegenerateElements(const bme_FEMEdgeList& edges) {
    m_nodePairs.clear();
    m_edgePairs.clear();
    ResetPerElement();
    bme_FEMNodeList nodes(m_mesh);
    nodes.SetFromEdgeList(edges);
    bme_FEMElemList candidates(m_mesh);
    candidates.SetFromNodeList(nodes);
    const bme_ElementData& elems = m_mesh->GetElementData();
    // Holds a pointer into the connectivity, so the element data must stay untouched until the
    // rows are built.
    struct Wedge {
        unsigned element;
        const bme_ElementClass* cls;
        const int* w;
        unsigned p;
    };
    std::vector<Wedge> wedges;
    for (int e = candidates.First(); e >= 0; e = candidates.Next(e)) {
        const bme_ElementClass* cls = elems.GetElemClass(static_cast<unsigned>(e));
        if (!cls->GetShape() || cls->GetShape()->GetNumFaces() != 5) return false;
    }
    for (int e = candidates.First(); e >= 0; e = candidates.Next(e)) {
        unsigned c = 0, row = 0;
        elems.GetClassAndElemIndex(static_cast<unsigned>(e), c, row);
        const bme_ElementClass* cls = elems.GetClass(c);
        const int* w = cls->GetElemConnectivity(row);
        unsigned listed = 0, first = 6;
        for (unsigned k = 0; k < 6; ++k)
            if (nodes.Test(static_cast<unsigned>(w[k]))) {
                ++listed;
                if (first == 6) first = k;
            }
        // Corners k and k + 3 are the ends of one such edge. Listed corners 1 and 4 give first = 1
        // and pass; 1 and 2 fail because corner 4 is not listed.
        if (listed != 2 || first > 2 || !nodes.Test(static_cast<unsigned>(w[first + 3]))) continue;
        if (cls->NumNodesPerElem() >= 15) {
            bool mid = false;
            for (unsigned k = 6; k < 15; ++k) mid = mid || nodes.Test(static_cast<unsigned>(w[k]));
            if (!mid) continue;
        }
        wedges.push_back({static_cast<unsigned>(e), cls, w, first});
    }
    if (wedges.empty()) {
        m_numRemovedElems = 0;
        return true;
    }
    const unsigned firstNew = m_mesh->GetNumNodes();
    unsigned numNew = 0;
    // Corner records by (corner, far end), mid-side records by the unordered pair of corners.
    std::vector<char> isMid;
    // The first far end asked for keeps the corner itself, each further one gets a copy, and a
    // repeated question gets the same answer. Corner 10 with far ends 1, 2, 3 gives 10 and two new
    // numbers; a neighbour asking for (10, 2) again gets the same node, so the two hexahedra stay
    // joined at their common face.
    auto cornerNode = [&](unsigned corner, unsigned far) {
        bool seen = false;
        for (std::size_t k = 0; k < m_nodePairs.size(); ++k) {
            if (isMid[k] || m_nodePairs[k].node != corner) continue;
            if (m_nodePairs[k].otherNode == far) return m_nodePairs[k].newNode;
            seen = true;
        }
        const unsigned n = seen ? firstNew + numNew++ : corner;
        m_nodePairs.push_back({corner, far, corner, n});
        isMid.push_back(0);
        return n;
    };
    // keep: the source itself may serve the first pair that asks for it.
    auto midNode = [&](unsigned a, unsigned b, unsigned source, bool keep) {
        bool sourceUsed = false;
        for (std::size_t k = 0; k < m_nodePairs.size(); ++k) {
            if (!isMid[k]) continue;
            const DegenerateNodePair& p = m_nodePairs[k];
            if ((p.node == a && p.otherNode == b) || (p.node == b && p.otherNode == a)) return p.newNode;
            if (p.newNode == source) sourceUsed = true;
        }
        const unsigned n = keep && !sourceUsed ? source : firstNew + numNew++;
        m_nodePairs.push_back({a, b, source, n});
        isMid.push_back(1);
        return n;
    };
    std::vector<Group> groups;
    for (const Wedge& wd : wedges) {
        m_converted[wd.element] = 1;
        m_degenPosition[wd.element] = wd.p;
        const bool quadratic = wd.cls->NumNodesPerElem() >= 15;
        Group& g = GroupOf(groups, wd.cls, quadratic ? "C3D20" : "C3D8R", quadratic ? 20u : 8u);
        const int* w = wd.w;
        const unsigned p = wd.p;
        int hex[20];
        // Bottom (0..2) and top (3..5) triangles with the collapsed corner p doubled.
        for (unsigned level = 0; level < 2; ++level) {
            const unsigned o = 3 * level;
            int* h = hex + 4 * level;
            unsigned k = 0;
            for (unsigned j = 0; j < 3; ++j) {
                if (j != p) {
                    h[k++] = w[o + j];
                    continue;
                }
                if (m_type == DEGENERATE_SHARED_NODE) {
                    h[k++] = w[o + j];
                    h[k++] = w[o + j];
                } else {
                    const unsigned corner = static_cast<unsigned>(w[o + j]);
                    const unsigned prev = static_cast<unsigned>(w[o + (j + 2) % 3]);
                    const unsigned next = static_cast<unsigned>(w[o + (j + 1) % 3]);
                    // The copy towards prev comes first so that each sits beside its own far end:
                    // p = 0 gives copy towards corner 2, copy towards corner 1, corner 1, corner
                    // 2.
                    h[k++] = static_cast<int>(cornerNode(corner, prev));
                    h[k++] = static_cast<int>(cornerNode(corner, next));
                }
            }
        }
        if (m_type == DEGENERATE_COPIED_NODES) {
            const unsigned a = static_cast<unsigned>(w[p]), b = static_cast<unsigned>(w[p + 3]);
            bool known = false;
            // Only the first wedge met at a collapsed edge supplies its record.
            for (const DegenerateEdgePair& ep : m_edgePairs)
                known = known || (ep.nodes[0] == a && ep.nodes[1] == b);
            if (!known) {
                DegenerateEdgePair ep;
                ep.nodes[0] = a;
                ep.nodes[1] = b;
                ep.newNodes[0] = static_cast<unsigned>(hex[p]);
                ep.newNodes[1] = static_cast<unsigned>(hex[4 + p]);
                m_edgePairs.push_back(ep);
            }
        }
        if (quadratic) {
            // Mid-sides of the bottom (w6..w8), top (w9..w11) and vertical (w12..w14) edges, with
            // the collapsed edge's entry at position p.
            for (unsigned set = 0; set < 3; ++set) {
                // With p = 1 and shared nodes the bottom set becomes w6, w1, w7, w8; the collapsed
                // edge has no old mid-side, so the corner fills its place. The vertical set
                // becomes w12, w13, w13, w14, as two hexahedron edges fall on one wedge edge.
                int* h = hex + 8 + 4 * set;
                unsigned k = 0;
                for (unsigned j = 0; j < 3; ++j) {
                    if (j == p) {
                        if (m_type == DEGENERATE_SHARED_NODE) {
                            const int collapsed = set == 0 ? w[p] : set == 1 ? w[p + 3] : w[12 + p];
                            h[k++] = collapsed;
                            if (set == 2) h[k++] = collapsed;
                        } else if (set < 2) {
                            const int* corners = hex + 4 * set;
                            // The source is a corner node already in use, so keep is false and a
                            // copy is taken. The vertical edges below do have an old mid-side
                            // node, which the first of them may keep.
                            h[k++] = static_cast<int>(midNode(static_cast<unsigned>(corners[p]),
                                                              static_cast<unsigned>(corners[p + 1]),
                                                              static_cast<unsigned>(w[3 * set + p]), false));
                        } else {
                            for (unsigned q = p; q <= p + 1; ++q)
                                h[k++] = static_cast<int>(midNode(static_cast<unsigned>(hex[q]),
                                                                  static_cast<unsigned>(hex[4 + q]),
                                                                  static_cast<unsigned>(w[12 + p]), true));
                        }
                    }
                    if (set < 2 || j != p) h[k++] = w[6 + 3 * set + j];
                }
            }
        }
        g.rows.insert(g.rows.end(), hex, hex + (quadratic ? 20 : 8));
        g.elements.push_back(wd.element);
    }
    // With shared nodes no number was handed out, so there is nothing to append. Apply comes last
    // because it makes the elements that refer to the new nodes.
    if (m_type == DEGENERATE_COPIED_NODES) DuplicateNodesDegenHex();
    Apply(groups, static_cast<unsigned>(wedges.size()));
    return true;
}
