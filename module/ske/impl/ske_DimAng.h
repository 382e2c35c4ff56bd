#pragma once
// ske_DimAng: the angle between two lines of the old sketch. The picked text point chooses which
// of the four angles of the crossing lines is measured (the quadrant) and how far from the
// crossing the dimension arc runs; both are kept when the lines move, so each regeneration puts
// the text on the quadrant's bisector at the kept distance, draws the arc through it from line A
// to line B and centres the text on the arc.

#include <memory>

#include "app/gsl/gsl_PersistentVector.h"
#include "ske/impl/ske_Dim.h"

class ske_Arc;
class ske_Line;

// The measured quadrant: between the directions (X: the reversed direction) of lines A and B.
enum DimAngShapeType : int {
    QUAD_A_B = 0,
    QUAD_AXB = 1,
    QUAD_BXA = 2,
    QUAD_XAXB = 3,
};
OMU_PRIMENUM_DECLARE_TABLE(DimAngShapeType, 1)
using ske_DimAngShapeTypeEnum = omu_PrimEnum<DimAngShapeType, 1>;

class ske_DimAng : public ske_Dim {
public:
    // Lines of another kind, or lines that do not cross, give a dimension that is not OK (colour 0,
    // not regenerated).
    ske_DimAng(ske_Geom* lineA, ske_Geom* lineB, const gsl_Point& text);
    ske_DimAng(const ske_DimAng& other);
    ske_DimAng& operator=(const ske_DimAng& other);
    ~ske_DimAng() override;
    // Lines come back null with their stored ids (Refs); a shape name outside its table throws
    // omu_ValueErrorException.
    explicit ske_DimAng(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool OK() const override { return _ok; }
    // The angle in degrees by the label rule; empty when not OK.
    atr_String ValueText(int precision) const override;
    gsl_Point& TextPoint() override { return _text_pt; }
    // Along the arc's tangent at its middle, upright.
    double TextAngle() const override;
    double Value() const override;
    // The arc's tangent at the point.
    bool ArrowDirection(const gsl_Point& end, gsl_Vector& dir) override;
    void GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                          int& alignment) const override;
    bool GetWitnessLines(double size, gsl_Point& a1, gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const override;
    void Regenerate() override;
    void FollowReferences() override {
        _lineA = const_cast<ske_Geom*>(ReferenceGeomA());
        _lineB = const_cast<ske_Geom*>(ReferenceGeomB());
    }
    void Print(std::ostream& os) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 12u; }
    // The persistent id of the kind's own record (the base record has BaseUid).
    const cls_Uid& Uid() const { return m_AngUid; }

    void SetLines(ske_Geom* lineA, ske_Geom* lineB);
    double MeasuredAngle() const { return _measured_angle; }
    DimAngShapeType Shape() const { return _shape; }
    const gsl_Vector& TextOffset() const { return _text_offset; }
    const gsl_Point& CenterPoint() const { return _center_pt; }
    const gsl_Point& LeaderAStart() const { return _leaderA_spt; }
    const gsl_Point& LeaderAEnd() const { return _leaderA_ept; }
    const gsl_Point& LeaderBStart() const { return _leaderB_spt; }
    const gsl_Point& LeaderBEnd() const { return _leaderB_ept; }
    const ske_Arc& Arc() const { return *_arc; }
    // The arc's display polyline (x, y, 0 per point; room for 3 x its MaxPolylinePoints reals)
    // and the number of reals written; 0 and nothing written when not OK.
    int ArcPolyline(double* buffer) const;
    bool ChooseQuadrant();
    void InitTextOffset();
    static double PlanarDistance(const gsl_Point& a, const gsl_Point& b);
    // c1 when c2 is farther from p than c1, else c2.
    static const gsl_Point& NearerPoint(const gsl_Point& p, const gsl_Point& c1, const gsl_Point& c2);

private:
    const ske_Line* LineA() const;
    const ske_Line* LineB() const;
    // Crosses the two lines as infinite lines into _center_pt; false when they do not cross.
    bool CrossLines();

    ske_Geom* _lineA = nullptr;
    ske_Geom* _lineB = nullptr;
    gsl_Point _text_pt;
    gsl_Point _arc_center;
    gsl_Point _arc_start;
    gsl_Point _arc_end;
    double _measured_angle = 0.0;
    gsl_Point _center_pt;
    gsl_Point _leaderA_spt;
    gsl_Point _leaderA_ept;
    gsl_Point _leaderB_spt;
    gsl_Point _leaderB_ept;
    std::unique_ptr<ske_Arc> _arc;
    DimAngShapeType _shape = QUAD_A_B;
    double _text_angle = 0.0;
    gsl_PersistentVector _text_offset;
    bool _ok = false;
    cls_Uid m_AngUid;
};
