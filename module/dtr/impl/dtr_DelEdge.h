#pragma once
// An undirected edge of the planar triangulation between two points. The edges around each point
// form a circular doubly linked ring (its radial ring; in a correctly oriented triangulation the
// successor is the counter-clockwise one in the virtual plane), and each edge knows the at most
// two triangles beside it. Owned by the triangulation. Inconsistencies throw mut_MesException.

#include "app/mem/mem_AllocationOperators.h"

class dtr_DelPoint;
class dtr_DelTri;

class dtr_DelEdge : public mem_AllocationOperators {
public:
    // No end points; rings on itself.
    dtr_DelEdge();
    // origin -> destination; becomes the entry edge of each end that has none. Rings on itself.
    dtr_DelEdge(dtr_DelPoint* origin, dtr_DelPoint* destination);
    // origin -> destination linked into both rings: not reversed, after originRef around the
    // origin and before destRef around the destination; reversed, after destRef around the
    // destination and before originRef around the origin.
    dtr_DelEdge(dtr_DelEdge* originRef, dtr_DelPoint* origin, dtr_DelEdge* destRef, dtr_DelPoint* destination,
                bool reversed);
    // Copies the end points and the four ring pointers; no triangles, caches reset.
    dtr_DelEdge(const dtr_DelEdge& other);
    dtr_DelEdge& operator=(const dtr_DelEdge&) = delete;
    // Moves the end points' entry edges off this edge and unlinks it from both rings.
    ~dtr_DelEdge();

    dtr_DelPoint* origin() const { return m_Origin; }
    dtr_DelPoint* dest() const { return m_Dest; }
    void set_origin(dtr_DelPoint* p);
    void set_dest(dtr_DelPoint* p);
    dtr_DelPoint* other_end(const dtr_DelPoint* p) const;

    dtr_DelEdge* next_around_pt(const dtr_DelPoint* p) const;
    dtr_DelEdge* prev_around_pt(const dtr_DelPoint* p) const;
    void set_next_around_pt(const dtr_DelPoint* p, dtr_DelEdge* e);
    void set_prev_around_pt(const dtr_DelPoint* p, dtr_DelEdge* e);
    // Inserts e into the ring of the point it shares with this edge, directly after this edge.
    void radial_attach(dtr_DelEdge* e);

    dtr_DelTri* AdjTri(int i) const;
    void set_adj_tri(int i, dtr_DelTri* t);
    // Into the first empty slot; throws when both are taken.
    void attach_adj_tri(dtr_DelTri* t);

    // Neither adjacent triangle reads OUTSIDE or UNKNOWN (a missing one reads as neither).
    bool DInternal() const;
    // At least one adjacent triangle is present and reads neither OUTSIDE nor UNKNOWN.
    bool IsDomainEdge() const;

    bool SplitQualitySet() const { return m_SQSet; }
    void SetSplitQualityFlag(bool set) { m_SQSet = set; }
    double SQM() const { return m_SQM; }
    void SetSQM(double value) { m_SQM = value; }
    double Penalty() const { return m_Penalty; }
    void SetPenalty(double value) { m_Penalty = value; }

    // Both ends lie on boundary elements that meet at a vertex.
    bool BdyElementsTouch() const;

private:
    // Ring updates without checks (p is an end).
    void LinkNext(const dtr_DelPoint* p, dtr_DelEdge* e) noexcept;
    void LinkPrev(const dtr_DelPoint* p, dtr_DelEdge* e) noexcept;

    dtr_DelPoint* m_Origin = nullptr;
    dtr_DelPoint* m_Dest = nullptr;
    dtr_DelEdge* m_NextDest = this;
    dtr_DelEdge* m_NextOrig = this;
    dtr_DelEdge* m_PrevDest = this;
    dtr_DelEdge* m_PrevOrig = this;
    dtr_DelTri* m_Tri[2] = {nullptr, nullptr};
    bool m_SQSet = false;
    double m_SQM = 1.0e7;
    double m_Penalty = 1.0e7;
};
