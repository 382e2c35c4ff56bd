// gme_MeshOrderConvertor's gasket steps: first- and second-order classes between their gasket
// and regular element types.

#include "gme/impl/gme_MeshOrderConvertor.h"

#include <algorithm>

#include "app/bme/bme_FEMConnect.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshOrderConvertorInternal.h"

using namespace gme_order;

// ---- first-order gasket <-> regular ---------------------------------------------------------

void gme_MeshOrderConvertor::GasketToRegularFirst(const std::vector<int>& classes) { SwapFirstOrder(classes, false); }

void gme_MeshOrderConvertor::RegularToGasketFirst(const std::vector<int>& classes) { SwapFirstOrder(classes, true); }

// The first-order gasket and regular quadrilaterals differ by the order of nodes 2 and 3; the
// other first-order shapes share their layout.
void gme_MeshOrderConvertor::SwapFirstOrder(const std::vector<int>& classes, bool toGasket) {
    // The classes are edited directly in the mesh, one after another. A failure at a later class
    // therefore finds earlier ones already converted, and the return to the old state rests on the
    // restore that surrounds a conversion.
    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (int ci : classes) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(ci));
        const Family f = FamilyOf(cls->GetShape());
        if (f == kNone || cls->GetShape()->InterpolationOrder() != 1) GME_CONV_FAIL(kOrderError);
        // Exchanging the last two entries is its own inverse, so the same swap serves both
        // directions: a row {10, 11, 12, 13} becomes {10, 11, 13, 12}, and a second pass gives the
        // first row back. Running this twice on a class would thus undo the reordering.
        if (f == kQuad && cls->NumNodesPerElem() == 4)
            for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
                int* row = cls->GetElemConnectivityToModify(i);
                std::swap(row[2], row[3]);
            }
        cls->SetElemType(toGasket ? kNames[f].gasket1 : kNames[f].regular1);
    }
    Touch();
}

// ---- second-order gasket -> regular ---------------------------------------------------------

namespace {
// Regular position j takes gasket position kFromGasket[j]; -1 is a thickness mid-side node.
const int kQuadFromGasket[8] = {0, 2, 5, 3, 1, -1, 4, -1};
// The gasket row holds one face complete, corners then mid-side nodes, before the other face,
// while the regular row puts all eight corners first. So regular corners 4 to 7 come from gasket
// positions 8 to 11, and regular mid-side positions 8 to 11 from gasket positions 4 to 7. Gasket
// positions 16 and 17, the face nodes, appear nowhere because the regular element has no place for
// them.
const int kHexFromGasket[20] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, -1, -1, -1, -1};
const int kWedgeFromGasket[15] = {0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11, -1, -1, -1};
// Thickness-direction corner pairs.
const int kQuadThickness[2][2] = {{1, 2}, {3, 0}};
// The pairs are corner positions in the regular row, not in the gasket row, so they are valid only
// once the corners have been copied through the table above.
const int kHexThickness[4][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int kWedgeThickness[3][2] = {{0, 3}, {1, 4}, {2, 5}};

// Describes one second-order gasket shape: fromGasket has regularNodes entries, and thickness has
// numThickness pairs of regular corner positions. The number of -1 entries in fromGasket equals
// numThickness.
struct GasketLayout {
    Family family;
    unsigned gasketNodes;
    unsigned regularNodes;
    const int* fromGasket;
    const int (*thickness)[2];
    int numThickness;
};

// The choice rests on the node count alone, and other shapes can have the same count, so the
// caller must also check that the shape is a gasket. On false, out is left untouched.
bool LayoutOf(unsigned gasketNodes, GasketLayout& out) {
    switch (gasketNodes) {
        case 6: out = {kQuad, 6, 8, kQuadFromGasket, kQuadThickness, 2}; return true;
        case 18: out = {kHex, 18, 20, kHexFromGasket, kHexThickness, 4}; return true;
        case 12: out = {kWedge, 12, 15, kWedgeFromGasket, kWedgeThickness, 3}; return true;
        default: return false;
    }
}
}  // namespace

// Builds the new rows apart from the mesh: first the nodes that carry over, then one mid-side node
// for each thickness edge, shared between the elements on that edge. The element data is replaced
// only after all rows are complete, because the neighbour searches read the old gasket rows.
void gme_MeshOrderConvertor::GasketToRegularSecond(const std::vector<int>& classesIn) {
    if (classesIn.empty()) return;
    std::vector<int> classes = classesIn;
    // New nodes are numbered in the order the classes are visited, so sorting makes the numbering
    // independent of the order of the caller's list.
    std::sort(classes.begin(), classes.end());
    const bme_ElementData& ed = m_Mesh->GetElementData();
    // Maps a class index to its position in the sorted list, which also indexes layout and rows;
    // -1 means the class is not being converted.
    std::vector<int> slotOf(ed.GetNumClasses(), -1);
    std::vector<GasketLayout> layout(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        if (!LayoutOf(cls->NumNodesPerElem(), layout[k]) || !cls->GetShape() || !cls->GetShape()->IsGasket())
            GME_CONV_FAIL(kGasketError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
    }
    const bme_FEMConnect& conn = *m_Mesh->CreateInverseConnectivity();
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    // Nodes made here are numbered from base upwards, after the existing ones, and wait in
    // m_Pending until CommitNodes appends them.
    const unsigned base = nodes.GetNumNodes();
    m_Pending.Clear();
    std::vector<std::vector<int>> rows(classes.size());
    std::vector<int> faceNodes;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const GasketLayout& L = layout[k];
        rows[k].assign(static_cast<std::size_t>(cls->GetNumElems()) * L.regularNodes, -1);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            for (unsigned j = 0; j < L.regularNodes; ++j)
                if (L.fromGasket[j] >= 0) rows[k][static_cast<std::size_t>(i) * L.regularNodes + j] = row[L.fromGasket[j]];
            // Only hexahedral gaskets have face nodes. They are gathered as candidates for
            // deletion, since another element may still use them.
            if (L.family == kHex) faceNodes.insert(faceNodes.end(), {row[16], row[17]});
        }
    }
    std::vector<Around> around;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const GasketLayout& L = layout[k];
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            int* out = rows[k].data() + static_cast<std::size_t>(i) * L.regularNodes;
            for (int t = 0; t < L.numThickness; ++t) {
                const int ca = L.thickness[t][0], cb = L.thickness[t][1];
                const int pos = MidPos(L.family, ca, cb);
                // The slot was filled while an earlier element on the same edge was handled; a
                // second node there would leave the two elements unconnected at mid-edge.
                if (out[pos] != -1) continue;
                const int a = out[ca], b = out[cb];
                // An edge whose ends are the same node has no length, so that node also serves as
                // its mid-side node and none is created.
                if (a == b) {
                    out[pos] = a;
                    m_Collapsed = true;
                    m_CollapsedNodes.push_back(a);
                    continue;
                }
                ElementsAround(ed, conn, a, b, cls->GetFirstElemIndex() + i, around);
                const int mid = SharedOrNewMid(ed, nodes, base, m_Pending, a, b, around, nullptr);
                out[pos] = mid;
                // The node is handed to the other converted elements on this edge at once, so that
                // they find their slot filled when their turn comes.
                for (const Around& g : around) {
                    const int gk = slotOf[g.cls];
                    if (gk < 0) continue;
                    const bme_ElementClass* gc = ed.GetClass(g.cls);
                    const shp_Topology& gs = *gc->GetShape();
                    const int* grow = gc->GetElemConnectivity(g.inClass);
                    const int ga = CornerOf(gs, grow, a), gb = CornerOf(gs, grow, b);
                    // An edge through the thickness here can lie in the plane of a neighbour,
                    // which already has a mid-side node on it from its gasket row.
                    if (ga < 0 || gb < 0 || gs.MidSideNode(ga, gb) >= 0) continue;  // in-plane there
                    const GasketLayout& GL = layout[static_cast<std::size_t>(gk)];
                    const int gp = MidPos(GL.family, ga, gb);
                    int* gout = rows[static_cast<std::size_t>(gk)].data() + static_cast<std::size_t>(g.inClass) * GL.regularNodes;
                    if (gp >= 0 && gout[gp] == -1) gout[gp] = mid;
                }
            }
        }
    }
    // Face nodes no element keeps are deleted.
    std::vector<char> used(base + m_Pending.Size(), 0);
    // Usage is judged on the mesh as it will be: old rows for classes that stay, new rows for the
    // converted ones. The array covers the pending nodes too, because the new rows refer to them.
    MarkUsedOutside(ed, slotOf, used);
    for (const auto& r : rows)
        for (int v : r) used[static_cast<unsigned>(v)] = 1;
    std::vector<int> gone;
    for (int v : faceNodes)
        if (!used[static_cast<unsigned>(v)]) gone.push_back(v);

    // From here on the mesh itself changes. The rows are wider than before, for example 20 nodes
    // instead of 18 for a hexahedron, so the connectivity array is resized before the copy.
    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        cls->ResetConnectArraySz(layout[k].regularNodes);
        std::copy(rows[k].begin(), rows[k].end(), cls->GetConnectivityArrayToModify());
        cls->SetElemType(kNames[layout[k].family].regular2);
    }
    // The new rows must be in place first, as they use the old numbering plus the pending numbers
    // from base, and CommitNodes renumbers them after the deletion.
    CommitNodes(std::move(gone));
    Touch();
}

// ---- second-order regular -> gasket ---------------------------------------------------------

namespace {
// Gasket position j takes regular position kToGasket[j]; -1 and -2 are the face nodes of faces
// 0 and 1.
const int kQuadToGasket[6] = {0, 4, 1, 3, 6, 2};
// The inverse of kHexFromGasket for positions 0 to 15: regular position 8 goes to gasket position
// 4, from where the other table takes it back to 8.
const int kHexToGasket[18] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, -1, -2};
const int kWedgeToGasket[12] = {0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11};
// These are the regular positions that the gasket row drops, the same ones marked -1 in the tables
// of the opposite direction.
const int kQuadThicknessPos[] = {5, 7};
const int kHexThicknessPos[] = {16, 17, 18, 19};
const int kWedgeThicknessPos[] = {12, 13, 14};
}  // namespace

// Hexahedra first receive their two face nodes; then the rows are reordered, and the thickness
// mid-side nodes that no element uses any more are removed. As in the opposite direction, the old
// rows stay readable until everything has been worked out.
void gme_MeshOrderConvertor::RegularToGasketSecond(const std::vector<int>& classesIn) {
    if (classesIn.empty()) return;
    std::vector<int> classes = classesIn;
    std::sort(classes.begin(), classes.end());
    const bme_ElementData& ed = m_Mesh->GetElementData();
    std::vector<int> slotOf(ed.GetNumClasses(), -1);
    std::vector<Family> family(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const unsigned n = cls->NumNodesPerElem();
        family[k] = n == 8 ? kQuad : n == 20 ? kHex : n == 15 ? kWedge : kNone;
        // The node count proposes a family and the shape must confirm it; a class that is a gasket
        // already is refused rather than reordered twice.
        if (family[k] == kNone || FamilyOf(cls->GetShape()) != family[k] || cls->GetShape()->IsGasket())
            GME_CONV_FAIL(kGasketError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
    }
    const bme_FEMConnect& conn = *m_Mesh->CreateInverseConnectivity();
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    const unsigned base = nodes.GetNumNodes();
    m_Pending.Clear();

    // Face nodes of the hexahedra: two per element, shared with the element across the face when
    // that one is converted too or is a hexahedral gasket already.
    std::vector<std::vector<int>> faceNode(classes.size());
    // Element i of a class keeps its face nodes at 2i and 2i + 1, with -1 for one not chosen yet.
    // Quadrilateral and wedge classes leave their vector empty.
    for (std::size_t k = 0; k < classes.size(); ++k)
        if (family[k] == kHex) faceNode[k].assign(2u * ed.GetClass(static_cast<unsigned>(classes[k]))->GetNumElems(), -1);
    for (std::size_t k = 0; k < classes.size(); ++k) {
        if (family[k] != kHex) continue;
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const unsigned e = cls->GetFirstElemIndex() + i;
            const int* row = cls->GetElemConnectivity(i);
            for (int f = 0; f < 2; ++f) {
                if (faceNode[k][2u * i + static_cast<unsigned>(f)] >= 0) continue;
                const std::vector<ElementFaceEdge> across = conn.ElementsViaFace(ElementFaceEdge(e, static_cast<unsigned>(f)));
                int node = -1;
                for (const ElementFaceEdge& x : across) {
                    unsigned gc = 0, gi = 0;
                    ed.GetClassAndElemIndex(x.Element(), gc, gi);
                    const bme_ElementClass* g = ed.GetClass(gc);
                    // A gasket that is not being converted already has its face nodes at positions
                    // 16 and 17, so the one on the common face is reused. Its faces from 2 upwards
                    // have none.
                    if (slotOf[gc] < 0 && x.Face() < 2 && g->GetShape() && g->GetShape()->IsGasket() &&
                        g->GetShape()->Primitive() == shp_HEX20 && g->NumNodesPerElem() == 18) {
                        node = g->GetElemConnectivity(gi)[16 + x.Face()];
                        break;
                    }
                }
                if (node < 0) {
                    // Places the node at the centre of the quadratic face: half of each mid-side
                    // node less a quarter of each corner. The weights add up to 4 * 0.5 - 4 * 0.25
                    // = 1. For a flat unit square the x values sum to 2 over the corners and 2
                    // over the mid-sides, giving 1 - 0.5 = 0.5.
                    double p[3] = {0, 0, 0};
                    for (int j = 0; j < 4; ++j) {
                        const float* corner = nodes.Coord(static_cast<unsigned>(row[4 * f + j]));
                        const float* mid = nodes.Coord(static_cast<unsigned>(row[8 + 4 * f + j]));
                        for (int d = 0; d < 3; ++d) p[d] += 0.5 * mid[d] - 0.25 * corner[d];
                    }
                    m_Pending.Append(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
                    node = static_cast<int>(base + m_Pending.Size() - 1);
                }
                faceNode[k][2u * i + static_cast<unsigned>(f)] = node;
                m_FaceNodes.Append({node, static_cast<int>(e), f});
                // Converted hexahedra across the face take the same node, which keeps the two
                // sides connected. Each gets its own entry in m_FaceNodes, so a shared node is
                // listed once per element face.
                for (const ElementFaceEdge& x : across) {
                    unsigned gc = 0, gi = 0;
                    ed.GetClassAndElemIndex(x.Element(), gc, gi);
                    const int gk = slotOf[gc];
                    if (gk < 0 || family[static_cast<std::size_t>(gk)] != kHex || x.Face() >= 2) continue;
                    int& slot = faceNode[static_cast<std::size_t>(gk)][2u * gi + x.Face()];
                    if (slot >= 0) continue;
                    slot = node;
                    m_FaceNodes.Append({node, static_cast<int>(x.Element()), static_cast<int>(x.Face())});
                }
            }
        }
    }

    std::vector<std::vector<int>> rows(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const int* map = family[k] == kQuad ? kQuadToGasket : family[k] == kHex ? kHexToGasket : kWedgeToGasket;
        const unsigned w = family[k] == kQuad ? 6u : family[k] == kHex ? 18u : 12u;
        rows[k].resize(static_cast<std::size_t>(cls->GetNumElems()) * w);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            for (unsigned j = 0; j < w; ++j) {
                // A negative table entry is turned into a face number: -1 gives -1 - (-1) = 0 and
                // -2 gives 1.
                int v = map[j] >= 0 ? row[map[j]] : faceNode[k][2u * i + static_cast<unsigned>(-1 - map[j])];
                if (v < 0) GME_CONV_FAIL(kOrderError);
                rows[k][static_cast<std::size_t>(i) * w + j] = v;
            }
        }
    }
    std::vector<char> used(base + m_Pending.Size(), 0);
    MarkUsedOutside(ed, slotOf, used);
    for (const auto& r : rows)
        for (int v : r) used[static_cast<unsigned>(v)] = 1;
    std::vector<int> gone;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const int* pos = family[k] == kQuad ? kQuadThicknessPos : family[k] == kHex ? kHexThicknessPos : kWedgeThicknessPos;
        const int npos = family[k] == kQuad ? 2 : family[k] == kHex ? 4 : 3;
        for (unsigned i = 0; i < cls->GetNumElems(); ++i)
            for (int j = 0; j < npos; ++j) {
                const int v = cls->GetElemConnectivity(i)[pos[j]];
                // A node still used by an element that keeps it, such as a regular neighbour,
                // stays. Marking a removed node as used keeps it from being listed again by the
                // next element on the same edge.
                if (!used[static_cast<unsigned>(v)]) {
                    used[static_cast<unsigned>(v)] = 1;
                    gone.push_back(v);
                }
            }
    }

    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        // The rows get narrower here, 8 to 6, 20 to 18 or 15 to 12 nodes, and these widths must
        // match the ones the rows were built with.
        cls->ResetConnectArraySz(family[k] == kQuad ? 6u : family[k] == kHex ? 18u : 12u);
        std::copy(rows[k].begin(), rows[k].end(), cls->GetConnectivityArrayToModify());
        cls->SetElemType(kNames[family[k]].gasket2);
    }
    CommitNodes(std::move(gone));
    Touch();
}

