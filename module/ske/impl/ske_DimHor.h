#pragma once
// ske_DimHor: the horizontal distance between two sketch vertices. The picked text point fixes
// the height of the dimension line: above both vertices (HOR_ABOVE) or below both (HOR_BELOW)
// the line keeps its distance from the nearer vertex when the vertices move; between them
// (HOR_BETWEEN) it keeps its height. The text sits in the middle of the two vertices' x.

#include "app/gsl/gsl_PersistentVector.h"
#include "ske/impl/ske_Dim.h"

class ske_DimHor : public ske_Dim {
public:
    // Measures and places; OK whatever the length (the first Regenerate tells a zero length).
    ske_DimHor(ske_SkVertex* start, ske_SkVertex* end, const gsl_Point& text);
    ske_DimHor(const ske_DimHor& other);
    ske_DimHor& operator=(const ske_DimHor& other);
    ~ske_DimHor() override;
    // Vertices come back null with their stored ids (Refs); a shape name outside its table
    // throws omu_ValueErrorException.
    explicit ske_DimHor(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool OK() const override { return _ok; }
    atr_String ValueText(int precision) const override;
    gsl_Point& TextPoint() override { return _text_pt; }
    double TextAngle() const override { return 0.0; }
    double Value() const override { return _horiz_length; }
    bool ArrowDirection(const gsl_Point& end, gsl_Vector& dir) override;
    void GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                          int& alignment) const override;
    bool GetWitnessLines(double size, gsl_Point& a1, gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const override;
    void Regenerate() override;
    void FollowReferences() override {
        _vstart = const_cast<ske_SkVertex*>(ReferenceVertexA());
        _vend = const_cast<ske_SkVertex*>(ReferenceVertexB());
    }
    void Print(std::ostream& os) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 8u; }
    // The persistent id of the kind's own record (the base record has BaseUid).
    const cls_Uid& Uid() const { return m_HorUid; }

    // Re-points the dimension (pasting); measures nothing.
    void SetVertices(ske_SkVertex* start, ske_SkVertex* end);
    const gsl_Point& StartCoords() const;
    const gsl_Point& EndCoords() const;
    const gsl_Vector& Direction() const { return _direction; }
    double HorizLength() const { return _horiz_length; }
    DimShapeType Shape() const { return _shape; }
    double TextOffset() const { return _text_offset; }
    DimShapeType ChooseShape() const;
    double ShapeOffset() const;

private:
    ske_SkVertex* _vstart = nullptr;
    ske_SkVertex* _vend = nullptr;
    gsl_Point _text_pt;
    gsl_PersistentVector _direction;
    double _horiz_length = 0.0;
    DimShapeType _shape = HOR_BETWEEN;
    double _text_offset = 0.0;
    bool _ok = false;
    cls_Uid m_HorUid;
};
