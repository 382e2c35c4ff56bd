// Pinched nodes: a node whose elements make more than one fan, where two loops of a face's
// boundary (or two stretches of one) meet, as display facets have them at a vertex two loops
// share. The walks round a node see the fan of its parent element only: a deletion that frees
// the node's slot once that fan lets it go would leave the other fans naming a node that is
// gone, and the next walk or swap over there would read it.
#include <vector>

#include "tri/impl/tri_MeshRefiner.h"

void tri_MeshRefiner::KnowPinches() {
    if (m_PinchesFound) return;
    m_PinchesFound = true;
    // A node is pinched when fewer elements lie round it, walking from its parent element both
    // ways, than name it. The walks read the mesh without the fatal error: a node whose walk
    // leaves its elements counts as pinched, which only makes its deletion look further.
    const btr_Mesh* mesh = TriMesh();
    const int last = LastNode();
    std::vector<int> count(static_cast<std::size_t>(last + 1), 0);
    for (int e = 0; e <= LastElement(); ++e)
        if (const btr_Element* element = mesh->Element(e))
            for (int k = 0; k < 3; ++k)
                if (const int n = element->ElemNode(k); n >= 0 && n <= last) ++count[static_cast<std::size_t>(n)];
    m_Pinched.assign(count.size(), 0);
    auto at = [&](int n, int e) {
        const btr_Element* element = e >= 0 && e <= LastElement() ? mesh->Element(e) : nullptr;
        return element && m_Mesh->ElemInfo(e) ? element->GetIndex(n) : -1;
    };
    for (int n = 0; n <= last; ++n) {
        const int named = count[static_cast<std::size_t>(n)];
        const int parent = m_Mesh->ParentElem(n);
        if (named == 0) continue;
        int around = at(n, parent) >= 0 ? 1 : 0;
        bool closed = false;
        for (int cur = parent; around > 0 && around <= named;) {
            const int nb = m_Mesh->AdjElem(cur, at(n, cur));
            if (nb == parent) closed = true;
            if (nb < 0 || nb == parent) break;
            cur = nb;
            around = at(n, cur) >= 0 ? around + 1 : named + 1;
        }
        for (int cur = parent; !closed && around > 0 && around <= named;) {
            const int nb = m_Mesh->AdjElem(cur, (at(n, cur) + 2) % 3);
            if (nb < 0 || nb == parent) break;
            cur = nb;
            around = at(n, cur) >= 0 ? around + 1 : named + 1;
        }
        if (around != named) m_Pinched[static_cast<std::size_t>(n)] = 1;
    }
}

bool tri_MeshRefiner::Pinched(int node) {
    KnowPinches();
    return node >= 0 && static_cast<std::size_t>(node) < m_Pinched.size() && m_Pinched[static_cast<std::size_t>(node)];
}

bool tri_MeshRefiner::DropNode(int node) {
    if (Pinched(node))
        for (int e = 0; e <= LastElement(); ++e)
            if (Element(e) && Element(e)->GetIndex(node) >= 0) {
                SetParentElem(node, e);
                return false;
            }
    m_Mesh->DeleteNode(node);
    return true;
}
