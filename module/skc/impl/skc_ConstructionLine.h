#pragma once
// skc_ConstructionLine: an infinite auxiliary line through two stored points; it owns no
// vertices, is drawn clipped to the sketch sheet and is handed to the solver as a line.
#include <cstdint>

#include "app/gsl/gsl_PersistentVector.h"
#include "skc/impl/skc_Geom.h"

class skc_ConstructionLine : public skc_Geom {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520011u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_ConstructionLine(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // Through (0, 0, 0) and (1, 0, 0); OK.
    skc_ConstructionLine();
    // Through p and q with z set to 0; OK when they are farther apart than the tolerance.
    skc_ConstructionLine(const gsl_Point& p, const gsl_Point& q);
    skc_ConstructionLine(const skc_ConstructionLine& other);
    ~skc_ConstructionLine() override;

    void ApplyTransform(const gsl_Matrix& transform) override;
    gsl_Point GetMidPoint() const override { return gsl_Point(m_Point1, m_Point2); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_ConstructionLine(*this); }
    bool IsWellDefined() const override { return GetStatus() == skc_Status::WD; }
    bool IsOverDefined() const override { return GetStatus() == skc_Status::OD; }
    bool IsStraight() const override { return true; }
    int NmrVertices() const override { return 0; }
    skc_Vertex* GetVertex(int) override { return nullptr; }
    double Length() const override { return -1.0; }
    const skc_Vertex* ConstGetVertex(int) const override { return nullptr; }
    void SetVertex(int, skc_Vertex*) override {}
    gsl_Vector GetDirection() const override { return m_Direction; }
    bool IsPointOn(const gsl_Point& point) const override;
    bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const override;
    void RecoverPointersFromIds(skc_Sketch&) override {}
    void RemapIds(const omi_IntTable<int>&) override {}
    int NmrDisplayPoints() const override { return 2; }
    // The two crossings with the sheet's border (edges top, bottom, left, right), or the two
    // defining points when the line meets fewer than two edges; always 6.
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override;
    // Extended far both ways and running against the direction (the argument is ignored).
    cax_EDGE* MakeEdge(int extension) const override;
    bool AlwaysTrue(int, int) const override { return true; }
    bool IsDegenerate() const override { return false; }
    skc_Vertex* NearestEndVertex(const gsl_Point&) override { return nullptr; }

    const gsl_Point& GetPoint1() const { return m_Point1; }
    const gsl_Point& GetPoint2() const { return m_Point2; }
    // Replaces both points (z and ids included) and the direction; OK stays as it is.
    void SetPoints(const gsl_Point& p, const gsl_Point& q);
    bool IsCenterLine() const { return m_IsCenterLine; }
    void SetCenterLine(bool centre) { m_IsCenterLine = centre; }

private:
    gsl_Point m_Point1;
    gsl_Point m_Point2;
    gsl_PersistentVector m_Direction;
    bool m_IsCenterLine = false;
    cls_Uid m_ClassUid;
};
