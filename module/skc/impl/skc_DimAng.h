#pragma once
// skc_DimAng: the angle between two straight curves (lines or construction lines), in degrees,
// measured in one of the four sectors the lines make at their apex (the quadrant). The solver
// works with the directed angle in radians from the first line to the second; GetSolverValue
// and SetValueFromSolver convert between the two. The offset is the dimension arc's radius.
#include "skc/impl/skc_Dim.h"

class skc_Geom;

class skc_DimAng : public skc_Dim {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520013u; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_DimAng(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // Both curves must be straight; the label point chooses the quadrant and the arc's radius
    // and the value is measured. Parallel lines leave the value 0 and the label unplaced.
    skc_DimAng(skc_Geom& first, skc_Geom& second, const gsl_Point& label, bool reference);
    // Every field but the line pointers and the sketch (null) and the solver node.
    skc_DimAng(const skc_DimAng& other);
    ~skc_DimAng() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    int NmrEntities() const override { return 2; }
    skc_Entity* GetEntity(int index) const override;
    skc_Dim* Clone() const override { return new skc_DimAng(*this); }
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>& vertexMap) override;
    // Remembers the sketch, then adds by the rule of every kind.
    bool AddToDcm(skc_Sketch& sketch) override;
    void GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const override;
    bool GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const override;
    bool NeedsUpdate() const override;
    void Update() override;
    // Nothing happens above 180 degrees or without an apex; a parameter-driven angle keeps its
    // quadrant. Otherwise the quadrant, the arc's radius and the measured value follow the point.
    void SetTextPosition(const gsl_Point& point) override;
    atr_String FormatLabel(const cow_String& number) const override;
    int SolverKind() const override { return 1; }
    double SolverValue() const override { return GetSolverValue(); }

    double GetSolverValue() const { return DegreesToSolver(GetValue()); }
    void SetValueFromSolver(double radians) { SetValue(SolverToDegrees(radians)); }
    double DegreesToSolver(double degrees) const;
    double SolverToDegrees(double radians) const;

    skc_DimAngShapeType GetShape() const { return m_Shape; }
    bool IsClockwise() const { return m_IsClockwise; }
    skc_Geom* GetFirstLine() const { return m_Line1; }
    skc_Geom* GetSecondLine() const { return m_Line2; }
    const gsl_Point& GetApex() const { return m_Apex; }
    const gsl_Point& ExtensionStart1() const { return m_Start1; }
    const gsl_Point& ArcEnd1() const { return m_End1; }
    const gsl_Point& ExtensionStart2() const { return m_Start2; }
    const gsl_Point& ArcEnd2() const { return m_End2; }

    // The room (in points) the caller reserves for the dimension arc: never less than
    // GetArcDisplayPoints writes.
    int NmrArcDisplayPoints() const;
    // The dimension arc as x, y, 0 triples; the number of doubles written (the two ends when the
    // arc degenerates to a straight segment).
    int GetArcDisplayPoints(double* points, const skc_Sketch& sketch) const;
    // The arc's direction at a point of it (the segment's direction when degenerate).
    void GetArcTangent(const gsl_Point& point, gsl_Vector& tangent) const;

private:
    bool FindApex(gsl_Point& apex) const;
    skc_DimAngShapeType QuadrantOf(const gsl_Point& point) const;
    double MeasuredAngle(skc_DimAngShapeType shape) const;
    void ComputeDisplayPoints();
    // The middle of the dimension arc and the unit direction to it from the apex.
    gsl_Point ArcMiddle(gsl_Vector& direction) const;

    int m_LineId1 = -1;
    int m_LineId2 = -1;
    skc_Geom* m_Line1 = nullptr;
    skc_Geom* m_Line2 = nullptr;
    skc_Sketch* m_Sketch = nullptr;
    skc_DimAngShapeType m_Shape = skc_DimAngShapeType::FIRSTQUAD;
    gsl_Point m_Start1, m_End1, m_Start2, m_End2;
    gsl_Point m_Apex;
    bool m_IsClockwise = false;
    cls_Uid m_ClassUid;
};
