#pragma once
// skc_Circle: a full circle over a centre vertex and a start vertex on it (vertex index 0 the
// start, 1 the centre). The start vertex marks where its polyline and kernel edge begin. The
// solver sees a circle; its radius changes only through the start vertex, which the solver moves.
#include <cstdint>

#include "skc/impl/skc_Geom.h"

class skc_Circle : public skc_Geom {
public:
    static constexpr std::uint32_t TypeId() { return 0x352000Cu; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Circle(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // OK when the radius is at least the tolerance.
    skc_Circle(skc_Vertex& centre, skc_Vertex& start);
    // Ids and class id; the vertex pointers stay null until RecoverPointersFromIds.
    skc_Circle(const skc_Circle& other);
    ~skc_Circle() override;

    gsl_Point GetMidPoint() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_Circle(*this); }
    // The start vertex may stay under-defined.
    bool IsWellDefined() const override;
    bool IsOverDefined() const override;
    bool IsClosed() const override { return true; }
    bool IsCenterVertex(const skc_Vertex* vertex) const override { return vertex && vertex == m_Centre; }
    int NmrVertices() const override { return 2; }
    skc_Vertex* GetVertex(int index) override;
    double Length() const override;
    const skc_Vertex* ConstGetVertex(int index) const override;
    void SetVertex(int index, skc_Vertex* vertex) override;
    double SmallestSize() const override { return Radius(); }
    bool IsPointOn(const gsl_Point& point) const override;
    bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const override;
    bool IsMoved() const override;
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& vertexMap) override;
    int NmrDisplayPoints() const override { return 73; }
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override;
    // The whole circle from the start vertex; the extension is ignored.
    cax_EDGE* MakeEdge(int extension) const override;
    bool AlwaysTrue(int, int) const override { return true; }
    bool IsDegenerate() const override;
    skc_Vertex* NearestEndVertex(const gsl_Point&) override { return m_Start; }
    bool SolverCentre(gsl_Point& centre) const override;
    double SolverRadius() const override { return Radius(); }

    skc_Vertex* GetCenterVertex() const { return m_Centre; }
    skc_Vertex* GetStartVertex() const { return m_Start; }
    double Radius() const;
    double StartAngle() const;

private:
    int m_CenterVertexId = -1;
    int m_StartVertexId = -1;
    skc_Vertex* m_Centre = nullptr;
    skc_Vertex* m_Start = nullptr;
    cls_Uid m_ClassUid;
};

// What circles and construction circles share: the clockwise tangent, the polyline of 72 points
// from the start point (closed by it), the whole-circle kernel edge.
namespace skc_CircleGeom {
bool Tangent(const gsl_Point& centre, const gsl_Point& point, gsl_Vector& tangent);
int DisplayPoints(const gsl_Point& centre, const gsl_Point& start, int capacity, double* points);
cax_EDGE* Edge(const gsl_Point& centre, const gsl_Point& start);
double StartAngle(const gsl_Point& centre, const gsl_Point& start);
}  // namespace skc_CircleGeom
