#pragma once
// The edge segment of one edge of a face: the ordered positions (in the point generator's list)
// of the points along the coedge for which it was made, from its start vertex's point to its end
// vertex's point, in the order of the coedge's parameter as seen along the coedge. The
// triangulation records, per piece (point j to point j+1), the triangle on the face's side and
// the one on the other side. Any change of the points empties those lists.

#include "app/cow/cow_List.h"
#include "app/mem/mem_AllocationOperators.h"

class gml_CoedgeGI;

class dtr_SegLink : public mem_AllocationOperators {
public:
    dtr_SegLink();
    dtr_SegLink(const dtr_SegLink&) = delete;
    dtr_SegLink& operator=(const dtr_SegLink&) = delete;
    ~dtr_SegLink();

    int NoPtsOnEdge() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    // The point position at slot i; throws when i is not below the number of points.
    int DelPt(int i) const;
    // Appends a point position.
    void AddDelPt(int position);
    // Writes the position at slot i (growing the array until it fits) and counts one point more.
    void AddDelPt(int i, int position);
    // Inserts the position after slot i; throws when i is above the number of points minus 2.
    void AddDelPtAfterIndex(int position, int i);
    // Takes over the array (capacity entries, count used) as the new contents.
    void ReplaceContents(int* positions, int count, int capacity);

    const gml_CoedgeGI* GetCoedge() const { return m_Coedge; }
    void SetCoedge(const gml_CoedgeGI* coedge) { m_Coedge = coedge; }
    // The ancestor interface object of the coedge when the segment was bound to it (an address,
    // never read): after a split it tells which new coedge keeps the old one's identity.
    const void* Ancestor() const { return m_Ancestor; }
    void SetAncestor(const void* ancestor) { m_Ancestor = ancestor; }
    bool RefinementDone() const { return m_RefinementDone; }
    void SetRefinementDone(bool done) { m_RefinementDone = done; }
    bool RecoveryDone() const { return m_RecoveryDone; }
    void SetRecoveryDone(bool done) { m_RecoveryDone = done; }

    // The triangles beside piece j (positions in the triangulation's triangle list).
    int FaceSideTri(int j) const { return m_FaceSide[j]; }
    int OtherSideTri(int j) const { return m_OtherSide[j]; }
    int NumFaceSideTris() const { return m_FaceSide.Size(); }
    bool HasFaceSideTris() const { return m_FaceSide.Size() > 0; }
    void AppendFaceSideTri(int t) { m_FaceSide.Append(t); }
    void AppendOtherSideTri(int t) { m_OtherSide.Append(t); }
    void ClearTris() {
        m_FaceSide = cow_List<int>();
        m_OtherSide = cow_List<int>();
    }

    // Debug output of the point positions (debug flag 806 above 1).
    void Print() const;

private:
    void Grow(int minCapacity);

    int m_Capacity = 10;
    int* m_Points = nullptr;
    const gml_CoedgeGI* m_Coedge = nullptr;
    const void* m_Ancestor = nullptr;
    int m_Count = 0;
    bool m_RefinementDone = false;
    bool m_RecoveryDone = false;
    cow_List<int> m_FaceSide;
    cow_List<int> m_OtherSide;
};
