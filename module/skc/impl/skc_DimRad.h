#pragma once
// skc_DimRad: the radius (or diameter, held and shown as the radius) of an arc, circle or
// construction circle, or the major or minor radius of an ellipse. The label lies on a leader
// from the centre at `_leader_angle`, its offset beyond the curve point along the leader.
#include "skc/impl/skc_Dim.h"

class skc_Geom;

class skc_DimRad : public skc_Dim {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520010u; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_DimRad(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // A curve of another kind leaves the dimension unplaced with value 0.
    skc_DimRad(skc_Geom& curve, const gsl_Point& label, skc_DimRadDimType type, bool reference);
    // Every field but the curve pointer (null) and the solver node.
    skc_DimRad(const skc_DimRad& other);
    ~skc_DimRad() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    int NmrEntities() const override { return 1; }
    skc_Entity* GetEntity(int index) const override;
    skc_Dim* Clone() const override { return new skc_DimRad(*this); }
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>& vertexMap) override;
    bool AddToDcm(skc_Sketch& sketch) override;
    void GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const override;
    // None: false.
    bool GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const override;
    bool NeedsUpdate() const override;
    void Update() override;
    // Value and offset.
    void Scale(double factor) override;
    // The leader's direction follows the matrix.
    void Transform(const gsl_Matrix& matrix) override;
    void SetTextPosition(const gsl_Point& point) override;
    atr_String FormatLabel(const cow_String& number) const override;
    // 3 radius; on an ellipse 10 major and 11 minor radius.
    int SolverKind() const override;

    skc_Geom* GetGeometry() const { return m_Curve; }
    skc_DimRadDimType GetDimType() const { return m_DimType; }
    double GetLeaderAngle() const { return m_LeaderAngle; }
    const gsl_Point& GetCenter() const { return m_Centre; }
    const gsl_Point& GetCurvePoint() const { return m_CurvePoint; }
    const gsl_Point& GetTextPosition() const { return m_TextPosition; }
    double GetRadialDistance() const { return m_RadialDistance; }
    // 0 arc, 1 circle, 2 construction circle, 3 ellipse, -1 none.
    int GeometryKind() const { return m_Kind; }

private:
    bool FindKindAndCentre();
    void FindCurvePoint();
    void PlaceText();
    double Measure() const;

    skc_Geom* m_Curve = nullptr;
    int m_RadialGeomId = -1;
    double m_LeaderAngle = 0.0;
    skc_DimRadDimType m_DimType = skc_DimRadDimType::RADIUS;
    gsl_Point m_Centre;
    gsl_Point m_CurvePoint;
    gsl_Point m_TextPosition;
    int m_Kind = -1;
    double m_RadialDistance = 0.0;
    cls_Uid m_ClassUid;
};
