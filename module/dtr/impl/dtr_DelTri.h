#pragma once
// A triangle of the planar triangulation: three corners (counter-clockwise in the virtual plane),
// three edges (edge i opposite corner i), three neighbours (neighbour i across edge i), its
// classification letter and lazily computed circumcentres and radii. Owned by the triangulation.

#include "app/mem/mem_AllocationOperators.h"

class dtr_DelEdge;
class dtr_DelPoint;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;
class gsl_Point;

enum dtr_TriType : int {
    dtr_I_TYPE = 0,
    dtr_J_TYPE = 1,
    dtr_C_TYPE = 2,
    dtr_T_TYPE = 3,
    dtr_N_TYPE = 4,
    dtr_NT_TYPE = 5,
    dtr_F_TYPE = 6,
    dtr_FJ_TYPE = 7,
    dtr_E_TYPE = 8,
    dtr_CE_TYPE = 9,
    dtr_OUTSIDE_TYPE = 10,
    dtr_INSIDE_TYPE = 11,
    dtr_UNKNOWN_TYPE = 12
};

// The name of the letter ("dtr_I_TYPE" ...).
const char* dtr_TriTypeName(dtr_TriType type);

class dtr_DelTri : public mem_AllocationOperators {
public:
    dtr_DelTri(dtr_DelPoint* p0, dtr_DelPoint* p1, dtr_DelPoint* p2, dtr_DelEdge* e0, dtr_DelEdge* e1, dtr_DelEdge* e2,
               int index);
    dtr_DelTri(const dtr_DelTri&) = delete;
    dtr_DelTri& operator=(const dtr_DelTri&) = delete;
    ~dtr_DelTri();

    // i in 0..2, unchecked.
    dtr_DelPoint* GetDPoint(int i) const { return m_Pt[i]; }
    dtr_DelEdge* GetDelEdge(int i) const { return m_Edge[i]; }
    dtr_DelTri* GetNgbrTri(int i) const { return m_Ngbr[i]; }
    void SetNgbrTri(int i, dtr_DelTri* t) { m_Ngbr[i] = t; }
    void SetType(dtr_TriType type) { m_Type = type; }
    // The stored letter, without the excluded flag.
    dtr_TriType StoredType() const { return m_Type; }
    int GetIndex() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }
    void SetExcluded(bool excluded) { m_Excluded = excluded; }
    bool IsExcluded() const { return m_Excluded; }
    bool IsVisited() const { return m_Visited; }
    void SetVisited(bool visited) { m_Visited = visited; }
    bool IsDegenerate() const { return m_Degenerate; }

    // OUTSIDE when excluded, else the stored letter.
    dtr_TriType type() const { return m_Excluded ? dtr_OUTSIDE_TYPE : m_Type; }
    // Not excluded and neither OUTSIDE nor UNKNOWN.
    bool IsDomainTri() const { return !m_Excluded && m_Type != dtr_OUTSIDE_TYPE && m_Type != dtr_UNKNOWN_TYPE; }

    // Circumcentre in the virtual plane (z = 0); computed once. Collinear corners of an
    // unclassified triangle throw; a classified one borrows a qualifying neighbour's centre, or
    // takes its centroid.
    const gsl_Point& VirtCCentre();
    double GetVirtualRadius();
    double GetVirtualRadiusSquared();
    // Circumcentre in (u, v) of the face (z = 0): the virtual centre's barycentric coordinates
    // applied to the parametric corners (unwrapped across the seam of a periodic face).
    const gsl_Point& CCentre(const gml_FaceGI* face);
    // Whether the circumradius measured in space can be trusted (see the source for the rule).
    bool IsCircumRadReliable(const gml_FaceGI* face);
    // Single-precision distance from corner 0's 3-D image to the centroid of the corners' images.
    float ApproxCircumRadius(const gml_FaceGI* face);

    // Corner i, then j: the first that is an edge point whose coedge starts at v gives that
    // coedge, ends at v the next coedge of its loop; false when neither.
    bool GetCoedgeOut(const gml_VertexGI* v, int i, int j, const gml_CoedgeGI** coedge) const;
    // The first of this triangle's edges that is also an edge of the other, or null.
    dtr_DelEdge* CommonEdge(const dtr_DelTri* other) const;
    // Sets the neighbour across the edge (nothing when the edge is not one of this triangle's).
    void SetNgbrAcross(const dtr_DelEdge* edge, dtr_DelTri* t);

    // Debug record (debug flag 806 at 2 or more).
    void Print() const;

private:
    double ReliabilityRadius(const gml_FaceGI* face);

    bool m_RealCentreDone = false;
    bool m_VirtCentreDone = false;
    bool m_RadiusDone = false;
    bool m_RadiusSqDone = false;
    dtr_DelPoint* m_Pt[3];
    dtr_DelTri* m_Ngbr[3] = {nullptr, nullptr, nullptr};
    dtr_TriType m_Type = dtr_UNKNOWN_TYPE;
    bool m_Excluded = false;
    dtr_DelEdge* m_Edge[3];
    int m_Index;
    gsl_Point* m_RealCentre = nullptr;
    gsl_Point* m_VirtCentre = nullptr;
    double m_VirtRadius = 0.0;
    double m_VirtRadiusSq = 0.0;
    bool m_Visited = false;
    bool m_Degenerate = false;
};
