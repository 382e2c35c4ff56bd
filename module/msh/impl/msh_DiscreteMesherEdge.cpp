/*
 * Ties a boundary coedge to an index range of a mesher edge and keeps the use count of that edge
 * balanced. Each constructor given an edge adds one use, SetMEdge trades one use for another, and
 * the destructor gives the last one back. Assignment goes through SetMEdge for that reason and
 * copies the lists itself.
 */
#include "msh/impl/msh_DiscreteMesherEdge.h"

#include <algorithm>

#include "msh/impl/msh_MesherEdge.h"

namespace {

void Use(msh_MesherEdge* edge) {
    if (edge) edge->AddUse();
}

}  // namespace

msh_DiscreteMesherEdge::msh_DiscreteMesherEdge() : msh_DiscreteCoedge(true) {}

msh_DiscreteMesherEdge::msh_DiscreteMesherEdge(msh_MesherEdge* edge, unsigned first, unsigned last)
    : msh_DiscreteCoedge(true), m_MEdge(edge), m_First(first), m_Last(last) {
    Use(m_MEdge);
}

msh_DiscreteMesherEdge::msh_DiscreteMesherEdge(msh_MesherEdge* edge, unsigned numNodes, unsigned numElements,
                                               const unsigned* nodes, const unsigned* elements,
                                               const signed char* codes, unsigned first, unsigned last)
    : msh_DiscreteCoedge(nullptr, numNodes, numElements, nodes, elements, codes, true),
      m_MEdge(edge),
      m_First(first),
      m_Last(last) {
    Use(m_MEdge);
}

msh_DiscreteMesherEdge::msh_DiscreteMesherEdge(const msh_DiscreteMesherEdge& other)
    : msh_DiscreteCoedge(other), m_MEdge(other.m_MEdge), m_First(other.m_First), m_Last(other.m_Last) {
    // The copy shares the mesher edge and will release it in its own destructor, so it needs a use
    // of its own.
    Use(m_MEdge);
}

msh_DiscreteMesherEdge::~msh_DiscreteMesherEdge() { msh_MesherEdge::Release(m_MEdge); }

msh_DiscreteMesherEdge& msh_DiscreteMesherEdge::operator=(const msh_DiscreteMesherEdge& other) {
    if (*this == other) return *this;
    m_First = other.m_First;
    m_Last = other.m_Last;
    SetMEdge(other.m_MEdge);
    // A count is passed on only with a non-null copy, so list and count always agree.
    unsigned* nodes = msh_CopyIndices(other.NodesIndices(), other.NumNodes());
    unsigned* elements = msh_CopyIndices(other.ElementsIndices(), other.NumElements());
    signed char* codes = msh_CopyCodes(other.EdgeCodes(), other.NumElements());
    // The setters free the arrays they replace.
    SetNodesIndices(nodes ? other.NumNodes() : 0, nodes);
    SetElementsIndices(elements ? other.NumElements() : 0, elements);
    SetEdgeCodes(codes);
    return *this;
}

bool msh_DiscreteMesherEdge::operator==(const msh_DiscreteMesherEdge& other) const {
    if (this == &other) return true;
    if (NumElements() != other.NumElements() || NumNodes() != other.NumNodes() || m_MEdge != other.m_MEdge ||
        m_First != other.m_First || m_Last != other.m_Last)
        return false;
    const signed char* a = EdgeCodes();
    const signed char* b = other.EdgeCodes();
    for (unsigned i = 0; i < NumElements(); ++i) {
        if (ElementsIndices()[i] != other.ElementsIndices()[i]) return false;
        // A missing code list reads as all zeros, so null equals a list of 0, 0.
        if ((a ? a[i] : 0) != (b ? b[i] : 0)) return false;
    }
    return std::equal(NodesIndices(), NodesIndices() + NumNodes(), other.NodesIndices());
}

void msh_DiscreteMesherEdge::SetMEdge(msh_MesherEdge* edge) {
    if (edge == m_MEdge) return;
    // The new edge is held and stored before the old one is released, as Release may delete the
    // old edge and m_MEdge must not point to it then.
    Use(edge);
    msh_MesherEdge* old = m_MEdge;
    m_MEdge = edge;
    msh_MesherEdge::Release(old);
}

void msh_DiscreteMesherEdge::FlipIndexRange(int n) {
    InvertOrientation();
    const unsigned first = m_First;
    // Index i becomes n - 1 - i and the ends swap: with n = 10, the range 2 to 5 becomes 4 to 7.
    // Both indices must be below n, or the unsigned subtraction wraps.
    m_First = static_cast<unsigned>(n - 1) - m_Last;
    m_Last = static_cast<unsigned>(n - 1) - first;
}
