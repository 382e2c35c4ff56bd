#pragma once
// One candidate split line of the automatic face subdivider: a straight cut across a face
// between two ends, each as a rule a point of the face's triangulation on a boundary coedge or
// at a vertex (one kind ends at a free 3-D position instead), with the Delaunay edge it follows
// when it follows one, and its cost, BSQM + penalty (lower is better). A record refers to
// interface objects and triangulation entities that it does not own.

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"

class dtr_DelEdge;
class dtr_DelPoint;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;

class as2_SplitDataForm : public mem_AllocationOperators {
public:
    as2_SplitDataForm() = default;
    // Between two triangulation points (positions copied from the points).
    as2_SplitDataForm(dtr_DelPoint* start, dtr_DelPoint* end, const gml_FaceGI* face, const gml_CoedgeGI* startCoedge,
                      const gml_CoedgeGI* endCoedge, const gml_VertexGI* startVertex, const gml_VertexGI* endVertex,
                      dtr_DelEdge* delEdge, double bsqm, double penalty);
    // From a triangulation point to a free position to be recorded in a shared triangulation
    // (the non-Delaunay-end flag is set).
    as2_SplitDataForm(dtr_DelPoint* start, const gsl_Point& end, const gml_FaceGI* face, const gml_CoedgeGI* startCoedge,
                      const gml_CoedgeGI* endCoedge, const gml_VertexGI* startVertex, const gml_VertexGI* endVertex,
                      dtr_DelEdge* delEdge, double bsqm, double penalty);
    // From a triangulation point to a free position: BSQM 0, no coedges, vertices or edge.
    as2_SplitDataForm(dtr_DelPoint* start, const gsl_Point& end, const gml_FaceGI* face, double penalty);
    as2_SplitDataForm(const as2_SplitDataForm&) = default;
    as2_SplitDataForm& operator=(const as2_SplitDataForm&) = default;

    // Refills the record as the two-point constructor does.
    void Set(dtr_DelPoint* start, dtr_DelPoint* end, const gml_FaceGI* face, const gml_CoedgeGI* startCoedge,
             const gml_CoedgeGI* endCoedge, const gml_VertexGI* startVertex, const gml_VertexGI* endVertex,
             dtr_DelEdge* delEdge, double bsqm, double penalty);

    // The three coordinates of the start (end) position.
    void GetStartPoint(gsl_Point& p) const { p.Set(m_Start.X(), m_Start.Y(), m_Start.Z()); }
    void GetEndPoint(gsl_Point& p) const { p.Set(m_End.X(), m_End.Y(), m_End.Z()); }
    const gml_CoedgeGI* GetStartCoedge() const { return m_StartCoedge; }
    const gml_CoedgeGI* GetEndCoedge() const { return m_EndCoedge; }
    const gml_VertexGI* GetStartVertex() const { return m_StartVertex; }
    const gml_VertexGI* GetEndVertex() const { return m_EndVertex; }
    const gml_FaceGI* GetFace() const { return m_Face; }
    dtr_DelEdge* GetDelEdge() const { return m_DelEdge; }
    dtr_DelPoint* GetDPoint1() const { return m_DPoint1; }
    dtr_DelPoint* GetDPoint2() const { return m_DPoint2; }
    double GetBSQM() const { return m_BSQM; }
    double GetPenalty() const { return m_Penalty; }
    bool HasNonDelaunayEnd() const { return m_NonDelaunayEnd; }
    void SetBSQM(double value) { m_BSQM = value; }
    void SetPenalty(double value) { m_Penalty = value; }
    double Cost() const { return m_BSQM + m_Penalty; }

    // Same start and end positions, BSQM and penalty each within 0.001, same coedges, vertices
    // and face; the Delaunay edge and points and the flag are not compared.
    bool operator==(const as2_SplitDataForm& other) const;
    bool operator!=(const as2_SplitDataForm& other) const { return !(*this == other); }

    // One debug line at debug flag 805 level 2 or more; nothing below.
    void Print() const;

private:
    gsl_Point m_Start;
    gsl_Point m_End;
    const gml_CoedgeGI* m_StartCoedge = nullptr;
    const gml_CoedgeGI* m_EndCoedge = nullptr;
    const gml_VertexGI* m_StartVertex = nullptr;
    const gml_VertexGI* m_EndVertex = nullptr;
    const gml_FaceGI* m_Face = nullptr;
    dtr_DelEdge* m_DelEdge = nullptr;
    dtr_DelPoint* m_DPoint1 = nullptr;
    dtr_DelPoint* m_DPoint2 = nullptr;
    double m_BSQM = 0.0;
    double m_Penalty = 0.0;
    bool m_NonDelaunayEnd = false;
};
