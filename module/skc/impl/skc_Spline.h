#pragma once
// skc_Spline: a spline through an ordered list of sketch vertices. Its shape is kept as NURBS
// control data (control points, weights, knots, degree, periodic flag) with a kernel edge made
// from it and a display polyline. In the solver it is a spline node: the control data is handed
// over, and after a solve that moved it (callback slot 53) the solved data is read back and the
// edge and polyline rebuilt. Kernel and solver failures answer false, 0 or a default point.
#include <cstdint>
#include <vector>

#include "skc/impl/skc_Geom.h"

class skc_Spline : public skc_Geom {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520015u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Spline(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // Empty: no vertices, degree 0, not periodic.
    skc_Spline();
    // Through the vertices; OK when the kernel made the edge.
    skc_Spline(skc_Vertex* const* vertices, int count);
    // Ids and control data; the edge rebuilt from the data, the polyline copied; no vertex pointers.
    skc_Spline(const skc_Spline& other);
    // As the copy, but the polyline is cleared.
    skc_Spline& operator=(const skc_Spline& other);
    ~skc_Spline() override;

    // Moves the control points and the edge; marks the spline moved.
    void ApplyTransform(const gsl_Matrix& transform) override;
    // The edge's point at a quarter of it; the origin without one.
    gsl_Point GetMidPoint() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_Spline(*this); }
    bool IsWellDefined() const override;
    bool IsOverDefined() const override;
    // Besides the base rule: the same vertices in reverse order.
    int CompareDuplicate(const skc_Geom& other) const override;
    int NmrVertices() const override { return static_cast<int>(m_VertexIds.size()); }
    skc_Vertex* GetVertex(int index) override;
    double Length() const override;
    const skc_Vertex* ConstGetVertex(int index) const override;
    // Stores the vertex and re-reads the solver's data.
    void SetVertex(int index, skc_Vertex* vertex) override;
    double SmallestSize() const override;
    bool IsPointOn(const gsl_Point& point) const override;
    bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const override;
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& vertexMap) override;
    int NmrDisplayPoints() const override { return static_cast<int>(m_Display.size() / 3); }
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override;
    // A copy of the edge; the extension is ignored.
    cax_EDGE* MakeEdge(int extension) const override;
    bool AlwaysTrue(int, int) const override { return true; }
    bool IsDegenerate() const override;
    // The nearer of the first and the last vertex (the last on a tie).
    skc_Vertex* NearestEndVertex(const gsl_Point& point) override;
    // A spline node with the control data (wrapped first when periodic and not yet wrapped).
    void AddToDcm(skc_Sketch& sketch) override;
    void UpdateFromSolverData() override { ReadSolverData(); }

    // The solved control data read back; the edge and polyline rebuilt. False without a node,
    // on a solver refusal or when the kernel fails.
    bool ReadSolverData();
    // Takes the edge over (converted to a spline when it is not one) and reads its control data.
    virtual bool SetEdge(cax_EDGE edge);
    // The parameter of the point's foot on the edge; 0 without an edge.
    virtual double GetParamAtPoint(const gsl_Point& point) const;
    // Interpolates the vertices anew; false when the kernel fails.
    bool RebuildEdge();
    bool RebuildFromControlData();
    void UpdateDisplayPoints();
    bool HasEdge() const { return m_Edge.edge != nullptr; }

    const std::vector<gsl_Point>& ControlPoints() const { return m_ControlPoints; }
    const std::vector<double>& Knots() const { return m_Knots; }
    const std::vector<double>& Weights() const { return m_Weights; }
    int Degree() const { return m_Degree; }
    bool IsPeriodic() const { return m_IsPeriodic; }
    // The control data can make a curve: a degree of 1 to 25, more control points than the
    // degree, a weight for every point or none, and (not periodic) a knot for every point and
    // one more for each degree and one; every value finite. What a stored spline must hold.
    bool HasSoundControlData() const;

    // The wrap a periodic spline gets before the solver takes it: unless its control points
    // 0 .. degree - 2 already repeat as count - degree .. count - 2, points (and weights)
    // 1 .. degree - 1 are appended and the knots extended at both ends by the spacing at the
    // other end. True when it wrapped.
    static bool WrapPeriodic(int degree, std::vector<gsl_Point>& points, std::vector<double>& weights,
                             std::vector<double>& knots);

protected:
    // Records the vertices and their ids (nothing rebuilt).
    void SetVertexList(skc_Vertex* const* vertices, int count);
    void ReleaseCachedEdge();
    // The control data read from the cached edge; false when it has none.
    bool ReadControlData();
    // A new edge from the control data (weights 1 where none are held).
    bool MakeEdgeFromControlData();

private:
    std::vector<int> m_VertexIds;
    std::vector<skc_Vertex*> m_Vertices;
    cax_EDGE m_Edge{nullptr};
    std::vector<double> m_Display;
    std::vector<gsl_Point> m_ControlPoints;
    std::vector<double> m_Knots;
    std::vector<double> m_Weights;
    int m_Degree = 0;
    bool m_IsPeriodic = false;
    cls_Uid m_ClassUid;
};
