#pragma once
// ske_DimRad: the radius of an arc or a circle, or the distance from an ellipse's centre to the
// ellipse along the leader. The label sits at the end of a leader that starts on the curve (the
// arrow point) and runs away from the centre; the placement is kept as a leader angle, a side
// (inside or outside the curve) and a distance from the curve, so the label follows the curve
// when it moves or changes size. An arc whose range loses the leader sends it to its middle.

#include "ske/impl/ske_Dim.h"

// Whether the label lies inside (or on) the curve or outside it.
enum DimRadShapeType : int {
    INSIDE = 0,
    OUTSIDE = 1,
};

class ske_DimRad : public ske_Dim {
public:
    enum curveType : int {
        ARC = 0,
        CIRCLE = 1,
        ELLIPSE = 2,
    };

    // Measures an arc, circle or ellipse; another kind gives a dimension that is not OK.
    ske_DimRad(ske_Geom* geom, const gsl_Point& textPoint);
    ske_DimRad(const ske_DimRad& other);
    ske_DimRad& operator=(const ske_DimRad& other);
    ~ske_DimRad() override;
    // The geometry comes back null with its stored id (Refs); a curve-type or shape name outside
    // its table throws omu_ValueErrorException.
    explicit ske_DimRad(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool OK() const override { return _ok; }
    // "R 12.50"; an ellipse's label gives both semi-axes: "R 4.5, r 2.0".
    atr_String ValueText(int precision) const override;
    gsl_Point& TextPoint() override { return _text_pt; }
    double TextAngle() const override { return 0.0; }
    double Value() const override { return _radial_length; }
    // No arrow direction: false, dir untouched.
    bool ArrowDirection(const gsl_Point&, gsl_Vector&) override { return false; }
    void GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                          int& alignment) const override;
    // No witness lines: false, nothing written.
    bool GetWitnessLines(double, gsl_Point&, gsl_Point&, gsl_Point&, gsl_Point&) const override { return false; }
    void Regenerate() override;
    void FollowReferences() override {
        _radial_geom = const_cast<ske_Geom*>(ReferenceGeomA());
    }
    void Print(std::ostream& os) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 9u; }
    // The persistent id of the kind's own record (the base record has BaseUid).
    const cls_Uid& Uid() const { return m_RadUid; }

    void SetGeom(ske_Geom* geom);
    double RadialLength() const { return _radial_length; }
    double LeaderAngle() const { return _leader_angle; }
    const gsl_Point& CenterPoint() const { return _center_pt; }
    const gsl_Point& ArrowPoint() const { return _arrow_pt; }
    curveType CurveType() const { return _curve_type; }
    DimRadShapeType Shape() const { return _shape; }
    double TextOffset() const { return _text_offset; }

private:
    // Centre and length of the measured curve (an ellipse's towards `toward`); false for a
    // geometry of another kind.
    bool Measure(const gsl_Point& toward, gsl_Point& centre, double& length, gsl_Point* crossing) const;
    void Place();

    ske_Geom* _radial_geom = nullptr;
    gsl_Point _text_pt;
    double _radial_length = 0.0;
    double _leader_angle = 0.0;
    gsl_Point _center_pt;
    gsl_Point _arrow_pt;
    curveType _curve_type = ARC;
    DimRadShapeType _shape = INSIDE;
    double _text_offset = 0.0;
    bool _ok = false;
    cls_Uid m_RadUid;
};

OMU_PRIMENUM_DECLARE_TABLE(ske_DimRad::curveType, 1)
OMU_PRIMENUM_DECLARE_TABLE(DimRadShapeType, 1)
using ske_DimRadCurveTypeEnum = omu_PrimEnum<ske_DimRad::curveType, 1>;
using ske_DimRadShapeTypeEnum = omu_PrimEnum<DimRadShapeType, 1>;
