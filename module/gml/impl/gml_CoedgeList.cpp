/*
 * Keeps a doubly linked chain of coedges, with a count and pointers to both ends. Append and
 * Insert allocate a node holding only the coedge's address, so the coedges must outlive the list;
 * Remove and EmptyList free nodes. Copying and both assignments build on Append or Insert, and the
 * queries walk the links from the front, asking the coedges for lengths, vertices and foot points.
 * Changes to the chain must keep the count, both ends and both link directions in step.
 */
#include "gml/impl/gml_CoedgeList.h"

#include <utility>

#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Types.h"

gml_CoedgeList::gml_CoedgeList(const gml_CoedgeGI& coedge) { Append(coedge); }

gml_CoedgeList::gml_CoedgeList(const gml_CoedgeList& other) {
    for (const gml_CoedgeListNode* n = other.m_First; n; n = n->m_Next) Append(*n->m_Coedge);
}

gml_CoedgeList::~gml_CoedgeList() { EmptyList(); }

double gml_CoedgeList::Length() const {
    double length = 0.0;
    for (const gml_CoedgeListNode* n = m_First; n; n = n->m_Next) length += n->m_Coedge->EdgeLength();
    return length;
}

void gml_CoedgeList::FlipOrientation() {
    if (m_Count < 2) return;
    // After the swap m_Previous holds the old next node, so stepping through it still moves
    // towards the old end. A, B, C becomes C, B, A once the ends are swapped too.
    for (gml_CoedgeListNode* n = m_First; n; n = n->m_Previous) std::swap(n->m_Next, n->m_Previous);
    std::swap(m_First, m_Last);
}

void gml_CoedgeList::Append(const gml_CoedgeGI& coedge) {
    auto* node = new gml_CoedgeListNode(&coedge);
    node->m_Previous = m_Last;
    if (m_Last)
        m_Last->m_Next = node;
    else
        m_First = node;
    m_Last = node;
    ++m_Count;
}

void gml_CoedgeList::Insert(const gml_CoedgeGI& coedge) {
    auto* node = new gml_CoedgeListNode(&coedge);
    node->m_Next = m_First;
    if (m_First)
        m_First->m_Previous = node;
    else
        m_Last = node;
    m_First = node;
    ++m_Count;
}

bool gml_CoedgeList::Remove(const gml_CoedgeGI& coedge) {
    for (gml_CoedgeListNode* n = m_First; n; n = n->m_Next) {
        // Matches by address, so a partner coedge on the same edge is not removed, and later
        // duplicates stay.
        if (n->m_Coedge != &coedge) continue;
        if (n->m_Previous)
            n->m_Previous->m_Next = n->m_Next;
        else
            m_First = n->m_Next;
        if (n->m_Next)
            n->m_Next->m_Previous = n->m_Previous;
        else
            m_Last = n->m_Previous;
        delete n;
        --m_Count;
        return true;
    }
    return false;
}

void gml_CoedgeList::EmptyList() {
    gml_CoedgeListNode* n = m_First;
    while (n) {
        // The link must be read before its node is freed.
        gml_CoedgeListNode* next = n->m_Next;
        delete n;
        n = next;
    }
    m_First = m_Last = nullptr;
    m_Count = 0;
}

const gml_CoedgeListNode* gml_CoedgeList::NodeAt(int i) const {
    if (i < 0 || i >= m_Count) throw gml_NOT_FOUND;
    const gml_CoedgeListNode* n = m_First;
    // Walks from the front, so a loop by index costs quadratic time; following Next from First
    // does not.
    for (int k = 0; k < i; ++k) n = n->m_Next;
    return n;
}

const gml_CoedgeGI& gml_CoedgeList::operator[](int i) const { return *NodeAt(i)->m_Coedge; }

const gml_CoedgeGI* gml_CoedgeList::GetCoedge(int i) const { return NodeAt(i)->m_Coedge; }

bool gml_CoedgeList::Member(const gml_CoedgeGI& coedge, int& index) const {
    if (!m_First) return false;
    index = 0;
    for (const gml_CoedgeListNode* n = m_First; n; n = n->m_Next, ++index)
        if (n->m_Coedge == &coedge) return true;
    return false;
}

bool gml_CoedgeList::EdgeInList(const gml_CoedgeGI& coedge) const {
    for (const gml_CoedgeListNode* n = m_First; n; n = n->m_Next)
        if (n->m_Coedge->SameEdge(&coedge)) return true;
    return false;
}

bool gml_CoedgeList::ShareCommonVertex(const gml_CoedgeGI& coedge) const {
    const gml_VertexGI* start = coedge.StartVertex();
    // Without this exit a null start would match any member whose own vertex is null.
    if (!start) return false;
    for (const gml_CoedgeListNode* n = m_First; n; n = n->m_Next)
        if (n->m_Coedge->StartVertex() == start || n->m_Coedge->EndVertex() == start) return true;
    return false;
}

void gml_CoedgeList::ClosestFootPoint(const gsl_Point& p, gsl_Point& foot) const {
    bool found = false;
    double best = 0.0;
    for (const gml_CoedgeListNode* n = m_First; n; n = n->m_Next) {
        gsl_Point f;
        double t = 0.0;
        // A failed projection leaves no foot worth comparing.
        if (!n->m_Coedge->FootParam(p, p, f, t, false)) continue;
        const double d = p.GetSquaredDistance(f);
        // Squared distances order the same as distances. The strict comparison keeps the earlier
        // member on a tie, and foot stays unwritten if every projection fails.
        if (!found || d < best) {
            found = true;
            best = d;
            foot = f;
        }
    }
}

bool gml_CoedgeList::operator==(const gml_CoedgeList& other) const {
    if (m_Count != other.m_Count) return false;
    for (const gml_CoedgeListNode *a = m_First, *b = other.m_First; a && b; a = a->m_Next, b = b->m_Next)
        if (a->m_Coedge != b->m_Coedge) return false;
    return true;
}

gml_CoedgeList& gml_CoedgeList::operator=(const gml_CoedgeList& other) {
    // Appending a list to itself would never end, as the walk would keep reaching the nodes it had
    // just added.
    if (this == &other) return *this;
    for (const gml_CoedgeListNode* n = other.m_First; n; n = n->m_Next) Append(*n->m_Coedge);
    return *this;
}

gml_CoedgeList& gml_CoedgeList::operator=(const gml_CoedgeGI& coedge) {
    Insert(coedge);
    return *this;
}
