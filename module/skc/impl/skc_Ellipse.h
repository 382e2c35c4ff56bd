#pragma once
// skc_Ellipse: an ellipse or elliptical arc over a centre, a start and an end vertex (closed when
// start and end meet). It keeps its own shape: the two axis vectors and its sense, and a kernel
// edge it rebuilds after every change, from which its polyline, mid point, length, tangents and
// point test are taken. "Major" and "minor" name the stored axes; after an edit either may be the
// longer, and where the longer one matters (angles, edge, duplicates) the flagged accessors give it.
#include <cstdint>

#include "app/gsl/gsl_PersistentVector.h"
#include "skc/impl/skc_Geom.h"

class skc_Ellipse : public skc_Geom {
public:
    static constexpr std::uint32_t TypeId() { return 0x352000Du; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Ellipse(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // The major axis runs from the centre to the start; the minor axis ends at the foot of the
    // centre on the line through `p` parallel to it (half the major one, turned a quarter, when
    // `p` is the start). Anticlockwise.
    skc_Ellipse(skc_Vertex& centre, skc_Vertex& start, skc_Vertex& end, const gsl_Point& p);
    // The given major axis, the minor one turned a quarter about the normal at `ratio` of its length.
    skc_Ellipse(skc_Vertex& centre, skc_Vertex& start, skc_Vertex& end, const gsl_Vector& majorAxis, double ratio,
                bool clockwise);
    // Ids, axes, sense, angles, class id and a kernel copy of the edge; no vertex pointers.
    skc_Ellipse(const skc_Ellipse& other);
    skc_Ellipse& operator=(const skc_Ellipse&) = delete;
    ~skc_Ellipse() override;

    void ApplyTransform(const gsl_Matrix& transform) override;
    // The edge's point at the middle of its range; (0, 0, -1) without an edge.
    gsl_Point GetMidPoint() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_Ellipse(*this); }
    bool IsWellDefined() const override;
    bool IsOverDefined() const override;
    int CompareDuplicate(const skc_Geom& other) const override;
    bool IsClosed() const override;
    bool IsCenterVertex(const skc_Vertex* vertex) const override { return vertex && vertex == m_Centre; }
    int NmrVertices() const override { return 3; }
    skc_Vertex* GetVertex(int index) override;
    // The edge's length; -1 without one.
    double Length() const override;
    const skc_Vertex* ConstGetVertex(int index) const override;
    void SetVertex(int index, skc_Vertex* vertex) override;
    gsl_Vector GetDirection() const override { return m_MajorAxis; }
    double SmallestSize() const override;
    bool IsPointOn(const gsl_Point& point) const override;
    // Along the travel everywhere, the start included.
    bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const override;
    // Angles from the vertices, then the edge rebuilt.
    void UpdateFromSolver() override;
    bool IsMoved() const override;
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& vertexMap) override;
    int NmrDisplayPoints() const override { return 72; }
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override;
    cax_EDGE* MakeEdge(int extension) const override;
    bool AlwaysTrue(int, int) const override { return true; }
    bool IsDegenerate() const override;
    void Reverse() override { m_Clockwise = !m_Clockwise; }
    skc_Vertex* NearestEndVertex(const gsl_Point& point) override;
    bool SolverCentre(gsl_Point& centre) const override;
    bool SolverMajorAxis(gsl_Vector& axis) const override;
    double SolverMajorRadius() const override { return MajorRadius(); }
    double SolverMinorRadius() const override { return MinorRadius(); }
    void SetSolverMajorRadius(double value) override { SetMajorRadius(value); }
    void SetSolverMinorRadius(double value) override { SetMinorRadius(value); }

    skc_Vertex* GetCenterVertex() const { return m_Centre; }
    skc_Vertex* GetStartVertex() const { return m_Start; }
    skc_Vertex* GetEndVertex() const { return m_End; }
    double MajorRadius() const { return m_MajorAxis.Length(); }
    double MinorRadius() const { return m_MinorAxis.Length(); }
    // With the flag: the longer axis (the stored minor one on a tie); else the stored one.
    gsl_Vector GetMajorAxis(bool longer) const;
    // With the flag: the shorter axis (the stored minor one on a tie); else the stored one.
    gsl_Vector GetMinorAxis(bool shorter) const;
    gsl_Vector GetNormal() const;
    // Minor over major radius (0 for a zero major radius), inverted with the flag when above 1.
    double RadiusRatio(bool atMostOne) const;
    bool IsClockwise() const { return m_Clockwise; }
    void SetMajorRadius(double value);
    void SetMinorRadius(double value);
    void SetMajorAxis(const gsl_Vector& axis);
    void SetRadiusRatio(double ratio);
    void SetClockwise(bool clockwise);
    // Polar angles of the start and end vertices from the longer axis about the normal, [0, 2 pi).
    double StartAngle() const;
    double EndAngle() const;
    double StoredStartAngle() const { return m_StartAngle; }
    double StoredEndAngle() const { return m_EndAngle; }
    // True when there is nothing to build or the kernel built the edge.
    bool RebuildEdge();
    bool HasEdge() const { return m_Edge.edge != nullptr; }
    // The edge's unit tangent at its start (end); (0, 0, -1) without an edge.
    gsl_Vector StartTangent() const;
    gsl_Vector EndTangent() const;
    bool ProjectPoint(const gsl_Point& point, gsl_Point& foot) const;

private:
    void ReleaseCachedEdge();
    // A new edge from `start` to `end` (polar angles); null when the kernel refuses.
    cax_EDGE* NewEdge(double start, double end) const;
    double PolarAngle(const gsl_Point& p) const;

    int m_CenterVertexId = -1;
    int m_StartVertexId = -1;
    int m_EndVertexId = -1;
    skc_Vertex* m_Centre = nullptr;
    skc_Vertex* m_Start = nullptr;
    skc_Vertex* m_End = nullptr;
    gsl_PersistentVector m_MajorAxis;
    gsl_PersistentVector m_MinorAxis;
    bool m_Clockwise = false;
    cax_EDGE m_Edge{nullptr};
    double m_StartAngle = 0.0;
    double m_EndAngle = 0.0;
    cls_Uid m_ClassUid;
};

// The kernel's parameter of the point at polar angle `theta` from the major axis of an ellipse
// of that radius ratio, in the same turn as `theta`.
double skc_EllipseParameter(double theta, double ratio);
