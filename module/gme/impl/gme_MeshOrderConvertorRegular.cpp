// gme_MeshOrderConvertor's regular steps: first-order classes to second order and back.

#include "gme/impl/gme_MeshOrderConvertor.h"

#include <algorithm>

#include "app/bme/bme_FEMConnect.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshOrderConvertorInternal.h"

using namespace gme_order;

// ---- regular first order -> regular second order ------------------------------------------

void gme_MeshOrderConvertor::RegularToSecond(const std::vector<int>& classesIn) {
    // The conversion is built in side storage: rows holds the new connectivity of each converted
    // class and m_Pending the new nodes. The mesh's own rows stay first order until every edge is
    // resolved, because the neighbour lookups below still read them.
    if (classesIn.empty()) return;
    // Works on a sorted copy, so the order in which edges are visited, and with it the numbering
    // of new nodes, does not depend on the order of the caller's list.
    std::vector<int> classes = classesIn;
    std::sort(classes.begin(), classes.end());
    const bme_ElementData& ed = m_Mesh->GetElementData();
    const unsigned numClasses = ed.GetNumClasses();
    // Maps a class index to its position in classes, family and rows; -1 means the class is not
    // being converted.
    std::vector<int> slotOf(numClasses, -1);
    std::vector<Family> family(classes.size());
    double estimate = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology* s = cls->GetShape();
        family[k] = FamilyOf(s);
        // Each class is checked before anything is changed. The node count must equal the shape's,
        // since whole rows are copied by that width further down.
        if (family[k] == kNone || s->InterpolationOrder() != 1 || s->IsGasket() ||
            cls->NumNodesPerElem() != static_cast<unsigned>(s->NumNodes()))
            GME_CONV_FAIL(kOrderError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
        // Indexed by Family, and used only to size the reservation: 100 hexes and 10 triangles
        // give 450 + 17 = 467 nodes.
        static const double kPerElem[6] = {1.0, 1.7, 2.3, 4.5, 9.0, 1.8};
        estimate += kPerElem[family[k]] * cls->GetNumElems();
    }
    const bme_FEMConnect& conn = *m_Mesh->CreateInverseConnectivity();
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    // New nodes are numbered from here, so the first pending node gets the id equal to the present
    // node count.
    const unsigned base = nodes.GetNumNodes();
    m_Pending.Clear();
    m_Pending.Reserve(static_cast<std::size_t>(estimate));

    // Each new row starts with the old nodes, and -1 marks a mid-side position still to be filled:
    // a line (a, b) starts as a, b, -1.
    std::vector<std::vector<int>> rows(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const unsigned w1 = cls->NumNodesPerElem(), w2 = static_cast<unsigned>(Width2(family[k]));
        rows[k].assign(static_cast<std::size_t>(cls->GetNumElems()) * w2, -1);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i)
            std::copy_n(cls->GetElemConnectivity(i), w1, rows[k].begin() + static_cast<std::ptrdiff_t>(i) * w2);
    }

    std::vector<Around> around;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology& s = *cls->GetShape();
        const unsigned w2 = static_cast<unsigned>(Width2(family[k]));
        const std::uint32_t mask = shp_InverseTopoTable::UniqueEdge(s);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            int* out = rows[k].data() + static_cast<std::size_t>(i) * w2;
            // Each set bit of the mask is one edge, packed as 4 * first index + second index: bit
            // 6 asks for EdgeConnectivity(1, 2).
            for (int slot = 0; slot < 32; ++slot) {
                if (!(mask & (1u << slot))) continue;
                int loc[3];
                const int n = s.EdgeConnectivity(slot / 4, slot % 4, loc);
                if (n == 0) continue;
                const int pos = MidPos(family[k], loc[0], loc[n - 1]);
                // A position already filled was given by an element visited earlier that shares
                // the edge; making another node here would split the mesh along it.
                if (pos < 0 || out[pos] != -1) continue;
                const int a = row[loc[0]], b = row[loc[n - 1]];
                // Both ends are the same node, so that node also serves as the mid-side node and
                // none is created. The collapse is recorded in the members.
                if (a == b) {
                    out[pos] = a;
                    m_Collapsed = true;
                    m_CollapsedNodes.push_back(a);
                    continue;
                }
                ElementsAround(ed, conn, a, b, cls->GetFirstElemIndex() + i, around);
                // Passing slotOf makes the search skip converted classes, whose mesh rows have no
                // mid-side nodes yet. A node that an unconverted neighbour already has on this
                // edge is reused, which keeps the two sides joined.
                const int mid = SharedOrNewMid(ed, nodes, base, m_Pending, a, b, around, &slotOf);
                out[pos] = mid;
                // Hands the node to the converted elements around the edge at once, so they find
                // their position filled when their turn comes. Classes that are not converted are
                // left as they are.
                for (const Around& g : around) {
                    const int gk = slotOf[g.cls];
                    if (gk < 0) continue;
                    const bme_ElementClass* gc = ed.GetClass(g.cls);
                    const int* grow = gc->GetElemConnectivity(g.inClass);
                    const int ca = CornerOf(*gc->GetShape(), grow, a), cb = CornerOf(*gc->GetShape(), grow, b);
                    // A neighbour can use both nodes without having both as corners; it then has
                    // no edge between them to fill.
                    if (ca < 0 || cb < 0) continue;
                    const int gp = MidPos(family[static_cast<std::size_t>(gk)], ca, cb);
                    int* gout = rows[static_cast<std::size_t>(gk)].data() +
                                static_cast<std::size_t>(g.inClass) * static_cast<unsigned>(Width2(family[static_cast<std::size_t>(gk)]));
                    if (gp >= 0 && gout[gp] == -1) gout[gp] = mid;
                }
            }
        }
    }

    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        const unsigned w2 = static_cast<unsigned>(Width2(family[k]));
        // The array is resized before its pointer is fetched. The old rows are not needed any
        // more, as rows already holds the corners too.
        cls->ResetConnectArraySz(w2);
        int* conn2 = cls->GetConnectivityArrayToModify();
        std::copy(rows[k].begin(), rows[k].end(), conn2);
        // Lines carried their middle node last until now; names that are not acin want it between
        // the ends, so 4, 9, 21 becomes 4, 21, 9.
        if (family[k] == kLine && !IsAcinName(TypeEntry(classes[k])))
            for (unsigned i = 0; i < cls->GetNumElems(); ++i) std::swap(conn2[3 * i + 1], conn2[3 * i + 2]);
        cls->SetElemType(kNames[family[k]].regular2);
    }
    // The empty list says that no node goes away in this direction.
    CommitNodes({});
}

// ---- regular second order -> regular first order -------------------------------------------

void gme_MeshOrderConvertor::RegularToFirst(const std::vector<int>& classes) {
    // Keeps only the corners of each row, then removes the mid-side nodes that nothing else uses.
    // As in the other direction, the new rows are complete before any class is changed.
    if (classes.empty()) return;
    const bme_ElementData& ed = m_Mesh->GetElementData();
    std::vector<int> slotOf(ed.GetNumClasses(), -1);
    std::vector<Family> family(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology* s = cls->GetShape();
        family[k] = FamilyOf(s);
        if (family[k] == kNone || s->InterpolationOrder() != 2 || s->IsGasket() ||
            cls->NumNodesPerElem() != static_cast<unsigned>(s->NumNodes()))
            GME_CONV_FAIL(kOrderError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
    }
    std::vector<char> used(m_Mesh->GetNumNodes(), 0);
    // Nodes of classes that stay as they are must survive, even where a converted element has them
    // as mid-side nodes.
    MarkUsedOutside(ed, slotOf, used);
    std::vector<std::vector<int>> rows(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology& s = *cls->GetShape();
        const int w1 = Width1(family[k]);
        rows[k].resize(static_cast<std::size_t>(cls->GetNumElems()) * static_cast<unsigned>(w1));
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            for (int c = 0; c < w1; ++c) {
                // The corner's place in the row is asked from the shape, since corners need not
                // come first: a line may be stored as end, middle, end.
                const int v = row[s.CornerNode(c)];
                rows[k][static_cast<std::size_t>(i) * static_cast<unsigned>(w1) + static_cast<unsigned>(c)] = v;
                used[static_cast<unsigned>(v)] = 1;
            }
        }
    }
    // Starts only after the corners of all converted classes are marked, because a mid-side node
    // of one class may be a corner in another. It reads the old full-width rows, so it must also
    // come before the resize below.
    std::vector<int> gone;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const std::size_t n = static_cast<std::size_t>(cls->GetNumElems()) * cls->NumNodesPerElem();
        for (std::size_t i = 0; i < n; ++i) {
            const int v = cls->GetConnectivityArray()[i];
            if (!used[static_cast<unsigned>(v)]) {
                used[static_cast<unsigned>(v)] = 1;  // listed once
                gone.push_back(v);
            }
        }
    }
    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        cls->ResetConnectArraySz(static_cast<unsigned>(Width1(family[k])));
        std::copy(rows[k].begin(), rows[k].end(), cls->GetConnectivityArrayToModify());
        cls->SetElemType(kNames[family[k]].regular1);
    }
    // The nodes go last, when the shortened rows no longer refer to them.
    CommitNodes(std::move(gone));
    Touch();
}

