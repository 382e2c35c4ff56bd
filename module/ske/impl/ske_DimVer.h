#pragma once
// ske_DimVer: the vertical distance between two sketch vertices; the horizontal dimension with
// the axes exchanged. The picked text point fixes where the dimension line runs: right of both
// vertices (VER_RIGHT) or left of both (VER_LEFT) it keeps its distance from the nearer vertex
// when the vertices move; between them (VER_BETWEEN) it keeps its x. The text sits in the
// middle of the two vertices' y.

#include "app/gsl/gsl_PersistentVector.h"
#include "ske/impl/ske_Dim.h"

class ske_DimVer : public ske_Dim {
public:
    // Measures and places; OK whatever the length (the first Regenerate tells a zero length).
    ske_DimVer(ske_SkVertex* start, ske_SkVertex* end, const gsl_Point& text);
    ske_DimVer(const ske_DimVer& other);
    ske_DimVer& operator=(const ske_DimVer& other);
    ~ske_DimVer() override;
    // Vertices come back null with their stored ids (Refs); a shape name outside its table
    // throws omu_ValueErrorException.
    explicit ske_DimVer(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool OK() const override { return _ok; }
    atr_String ValueText(int precision) const override;
    gsl_Point& TextPoint() override { return _text_pt; }
    double TextAngle() const override;
    double Value() const override { return _vert_length; }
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
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 10u; }
    // The persistent id of the kind's own record (the base record has BaseUid).
    const cls_Uid& Uid() const { return m_VerUid; }

    // Re-points the dimension (pasting); measures nothing.
    void SetVertices(ske_SkVertex* start, ske_SkVertex* end);
    const gsl_Point& StartCoords() const;
    const gsl_Point& EndCoords() const;
    const gsl_Vector& Direction() const { return _direction; }
    double VertLength() const { return _vert_length; }
    DimShapeType Shape() const { return _shape; }
    double TextOffset() const { return _text_offset; }
    DimShapeType ChooseShape() const;
    double ShapeOffset() const;

private:
    ske_SkVertex* _vstart = nullptr;
    ske_SkVertex* _vend = nullptr;
    gsl_Point _text_pt;
    gsl_PersistentVector _direction;
    double _vert_length = 0.0;
    DimShapeType _shape = VER_BETWEEN;
    double _text_offset = 0.0;
    bool _ok = false;
    cls_Uid m_VerUid;
};
