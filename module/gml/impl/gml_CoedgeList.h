#pragma once
// gml_CoedgeList: an ordered chain of coedges (a side of a face, a path along several edges)
// with its length and orientation. The list owns its nodes, never the coedges. The
// one-dimensional mesher's poly-curve derives from it.
//
// Assignment from another list appends that list's coedges: callers that mean to replace the
// contents empty the list first (EmptyList).

#include "app/mem/mem_AllocationOperators.h"

class gml_CoedgeGI;
class gsl_Point;

class gml_CoedgeListNode : public mem_AllocationOperators {
public:
    gml_CoedgeListNode() = default;
    explicit gml_CoedgeListNode(const gml_CoedgeGI* coedge) : m_Coedge(coedge) {}
    gml_CoedgeListNode(const gml_CoedgeListNode& other) = default;
    // Copies the coedge only; the links stay.
    gml_CoedgeListNode& operator=(const gml_CoedgeListNode& other) {
        if (m_Coedge != other.m_Coedge) m_Coedge = other.m_Coedge;
        return *this;
    }
    // Compares the coedges only.
    bool operator==(const gml_CoedgeListNode& other) const { return m_Coedge == other.m_Coedge; }
    bool operator!=(const gml_CoedgeListNode& other) const { return !(*this == other); }

    gml_CoedgeListNode* Next() const { return m_Next; }
    gml_CoedgeListNode* Previous() const { return m_Previous; }
    const gml_CoedgeGI* Data() const { return m_Coedge; }

private:
    friend class gml_CoedgeList;
    const gml_CoedgeGI* m_Coedge = nullptr;
    gml_CoedgeListNode* m_Next = nullptr;
    gml_CoedgeListNode* m_Previous = nullptr;
};

class gml_CoedgeList : public mem_AllocationOperators {
public:
    gml_CoedgeList() = default;
    explicit gml_CoedgeList(const gml_CoedgeGI& coedge);
    // Appends the other list's coedges in order.
    gml_CoedgeList(const gml_CoedgeList& other);
    // Virtual so that a derived chain deleted through this type frees its own parts too.
    virtual ~gml_CoedgeList();

    // The sum of the members' edge lengths; 0 when empty.
    virtual double Length() const;
    // Reverses the order of the nodes (the coedges themselves are unchanged); nothing with fewer
    // than two nodes.
    virtual void FlipOrientation();

    int Size() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    const gml_CoedgeListNode* First() const { return m_First; }
    const gml_CoedgeListNode* Last() const { return m_Last; }

    void Append(const gml_CoedgeGI& coedge);   // at the end
    void Insert(const gml_CoedgeGI& coedge);   // at the front
    // Removes the first node holding the coedge; false when it is absent.
    bool Remove(const gml_CoedgeGI& coedge);
    // Frees every node.
    void EmptyList();

    // The i-th coedge counting from 0; throws gml_NotFoundException for i outside [0, Size()).
    const gml_CoedgeGI& operator[](int i) const;
    const gml_CoedgeGI* GetCoedge(int i) const;

    // True with the position of the first node holding the coedge. When absent: false with the
    // index at Size(); on an empty list false with the index untouched.
    bool Member(const gml_CoedgeGI& coedge, int& index) const;
    // Some member lies on the same edge as the coedge.
    bool EdgeInList(const gml_CoedgeGI& coedge) const;
    bool CommonEdge(const gml_CoedgeGI& coedge) const { return EdgeInList(coedge); }
    // The start vertex of the coedge is the start or end vertex of some member (its end vertex
    // is not compared).
    bool ShareCommonVertex(const gml_CoedgeGI& coedge) const;
    // The foot of p on the member nearest to it (the first of equal ones); foot untouched when
    // the list is empty.
    void ClosestFootPoint(const gsl_Point& p, gsl_Point& foot) const;

    // Same number of nodes and the same coedge at every position.
    bool operator==(const gml_CoedgeList& other) const;
    bool operator!=(const gml_CoedgeList& other) const { return !(*this == other); }
    // Appends the other list's coedges (nothing for the list itself); does not empty this list.
    gml_CoedgeList& operator=(const gml_CoedgeList& other);
    // Insert.
    gml_CoedgeList& operator=(const gml_CoedgeGI& coedge);

private:
    const gml_CoedgeListNode* NodeAt(int i) const;

    int m_Count = 0;
    gml_CoedgeListNode* m_First = nullptr;
    gml_CoedgeListNode* m_Last = nullptr;
};
