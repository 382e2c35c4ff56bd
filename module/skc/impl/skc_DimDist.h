#pragma once
// skc_DimDist: the distance from a vertex, a line or a construction line to a straight curve
// (a line or a construction line), measured at right angles to the curve. Its offset is where
// the dimension line crosses the curve, measured along the curve from the curve's midpoint.
#include "skc/impl/skc_Dim.h"

class skc_Entity;
class skc_Geom;

class skc_DimDist : public skc_Dim {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520017u; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_DimDist(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    skc_DimDist(skc_Entity& first, skc_Geom& second, const gsl_Point& label, bool reference);
    // Every field but the entity pointers (null) and the solver node.
    skc_DimDist(const skc_DimDist& other);
    ~skc_DimDist() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    int NmrEntities() const override { return 2; }
    skc_Entity* GetEntity(int index) const override;
    skc_Dim* Clone() const override { return new skc_DimDist(*this); }
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>& vertexMap) override;
    bool AddToDcm(skc_Sketch& sketch) override;
    void GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const override;
    bool GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const override;
    bool NeedsUpdate() const override;
    void Update() override;
    void SetTextPosition(const gsl_Point& point) override;
    atr_String FormatLabel(const cow_String& number) const override;

    skc_Entity* GetFirstEntity() const { return m_First; }
    skc_Geom* GetSecondCurve() const { return m_Second; }
    std::uint32_t GetFirstEntityType() const { return m_EntityType1; }
    // The distance from the first entity's point to the curve's infinite line; 0 while an
    // entity is missing.
    double Measure() const;
    const gsl_Point& ExtensionStart1() const { return m_Start1; }
    const gsl_Point& DimensionEnd1() const { return m_End1; }
    const gsl_Point& ExtensionStart2() const { return m_Start2; }
    const gsl_Point& DimensionEnd2() const { return m_End2; }

private:
    bool FirstIsVertex() const;
    gsl_Point FirstPoint() const;
    gsl_Vector CurveDirection() const;
    void ComputeGeometry(const gsl_Point& label);

    int m_EntId1 = -1;
    int m_EntId2 = -1;
    std::uint32_t m_EntityType1 = 0;
    skc_Entity* m_First = nullptr;
    skc_Geom* m_Second = nullptr;
    gsl_Point m_Start1, m_End1, m_Start2, m_End2;
    cls_Uid m_ClassUid;
};
