#pragma once
// skc_ConstructionCircle: a full auxiliary circle over two stored points (its centre and a point
// on it). It owns no vertices; the solver moves it by rigid transforms and changes its radius
// directly.
#include <cstdint>

#include "skc/impl/skc_Geom.h"

class skc_ConstructionCircle : public skc_Geom {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520012u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_ConstructionCircle(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // Both points flattened to z = 0; drawn CONS; OK when the radius is at least the tolerance.
    skc_ConstructionCircle(const gsl_Point& centre, const gsl_Point& start);
    skc_ConstructionCircle(const skc_ConstructionCircle& other);
    ~skc_ConstructionCircle() override;

    void ApplyTransform(const gsl_Matrix& transform) override;
    gsl_Point GetMidPoint() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_ConstructionCircle(*this); }
    bool IsWellDefined() const override { return GetStatus() == skc_Status::WD; }
    bool IsOverDefined() const override { return GetStatus() == skc_Status::OD; }
    bool IsClosed() const override { return true; }
    int NmrVertices() const override { return 0; }
    skc_Vertex* GetVertex(int) override { return nullptr; }
    double Length() const override;
    const skc_Vertex* ConstGetVertex(int) const override { return nullptr; }
    void SetVertex(int, skc_Vertex*) override {}
    double SmallestSize() const override { return Radius(); }
    bool IsPointOn(const gsl_Point& point) const override;
    bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const override;
    bool IsMoved() const override { return GetMovedFlag(); }
    void RecoverPointersFromIds(skc_Sketch&) override {}
    void RemapIds(const omi_IntTable<int>&) override {}
    int NmrDisplayPoints() const override { return 73; }
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override;
    cax_EDGE* MakeEdge(int extension) const override;
    bool AlwaysTrue(int, int) const override { return true; }
    bool IsDegenerate() const override;
    skc_Vertex* NearestEndVertex(const gsl_Point&) override { return nullptr; }
    bool SolverCentre(gsl_Point& centre) const override;
    double SolverRadius() const override { return Radius(); }
    // The solver's new radius: taken, and the circle marked moved.
    void SetSolverRadius(double radius) override;

    const gsl_Point& GetCenterPoint() const { return m_Centre; }
    const gsl_Point& GetStartPoint() const { return m_Start; }
    double Radius() const { return m_Centre.GetDistance(m_Start); }
    // Keeps the start point's direction from the centre.
    void SetRadius(double radius);
    double StartAngle() const;

private:
    gsl_Point m_Centre;
    gsl_Point m_Start;
    cls_Uid m_ClassUid;
};
