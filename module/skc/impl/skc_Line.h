#pragma once
// skc_Line: a bounded segment between two sketch vertices. Its `_direction` is the vector from
// vertex 1 to vertex 2 when built; while the solver moves the line it follows the solver's rigid
// transforms, and the vertices move by their own callbacks.
#include <cstdint>

#include "app/gsl/gsl_PersistentVector.h"
#include "skc/impl/skc_Geom.h"

class skc_Line : public skc_Geom {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520005u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Line(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // Factor by which MakeEdge extends a line beyond an end.
    static constexpr double kExtension = 123456.78;

    // Keeps both vertices and their ids; OK when longer than the geometric tolerance.
    skc_Line(skc_Vertex& start, skc_Vertex& end);
    // The vertex pointers stay null until RecoverPointersFromIds.
    skc_Line(const skc_Line& other);
    ~skc_Line() override;

    void ApplyTransform(const gsl_Matrix& transform) override;
    gsl_Point GetMidPoint() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_Line(*this); }
    bool IsWellDefined() const override;
    bool IsOverDefined() const override;
    // 1 for the same vertices in either order, 0 otherwise.
    int CompareDuplicate(const skc_Geom& other) const override;
    bool IsStraight() const override { return true; }
    int NmrVertices() const override { return 2; }
    skc_Vertex* GetVertex(int index) override;
    double Length() const override;
    const skc_Vertex* ConstGetVertex(int index) const override;
    void SetVertex(int index, skc_Vertex* vertex) override;
    gsl_Vector GetDirection() const override { return m_Direction; }
    double SmallestSize() const override { return Length(); }
    bool IsPointOn(const gsl_Point& point) const override;
    bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const override;
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& vertexMap) override;
    int NmrDisplayPoints() const override { return 2; }
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override;
    cax_EDGE* MakeEdge(int extension) const override;
    bool AlwaysTrue(int, int) const override { return true; }
    bool IsDegenerate() const override;
    skc_Vertex* NearestEndVertex(const gsl_Point& point) override;

    skc_Vertex* GetVertex1() const { return m_Vertex1; }
    skc_Vertex* GetVertex2() const { return m_Vertex2; }
    int GetVertexId1() const { return m_VertexId1; }
    int GetVertexId2() const { return m_VertexId2; }
    // Recomputes the direction from the vertices; clears (never sets) OK when it is too short.
    void UpdateDirection();
    bool IsCenterLine() const { return m_IsCenterLine; }
    void SetCenterLine(bool centre) { m_IsCenterLine = centre; }

private:
    int m_VertexId1 = -1;
    int m_VertexId2 = -1;
    skc_Vertex* m_Vertex1 = nullptr;
    skc_Vertex* m_Vertex2 = nullptr;
    gsl_PersistentVector m_Direction;
    bool m_IsCenterLine = false;
    cls_Uid m_ClassUid;
};

// The tangent rule of straight curves at a point: the stored direction when the point is at
// least as near to the end as to the start, else the reversed unit direction.
gsl_Vector skc_StraightTangent(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction,
                               const gsl_Point& point);
// A kernel edge from s to e (reversed: from e to s) in a new handle; null when none is made.
cax_EDGE* skc_MakeStraightEdge(const gsl_Point& s, const gsl_Point& e, int reversed);
