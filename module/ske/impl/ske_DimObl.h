#pragma once
// ske_DimObl: the true distance between two sketch vertices, measured along the line through
// them. The dimension line runs parallel to that line through the start vertex plus the offset
// fixed at construction (the picked point's perpendicular distance), with a witness line from
// each vertex square to it; the text sits in its middle.

#include "app/gsl/gsl_PersistentVector.h"
#include "ske/impl/ske_Dim.h"

class ske_DimObl : public ske_Dim {
public:
    // Places the dimension line through the picked point; not OK for coincident vertices.
    ske_DimObl(ske_SkVertex* start, ske_SkVertex* end, const gsl_Point& text);
    ske_DimObl(const ske_DimObl& other);
    ske_DimObl& operator=(const ske_DimObl& other);
    ~ske_DimObl() override;
    explicit ske_DimObl(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool OK() const override { return _ok; }
    atr_String ValueText(int precision) const override;
    gsl_Point& TextPoint() override { return _text_pt; }
    // The direction's angle, turned so that the label never reads upside down.
    double TextAngle() const override;
    double Value() const override { return _obliq_length; }
    // No arrow direction: false, dir untouched.
    bool ArrowDirection(const gsl_Point&, gsl_Vector&) override { return false; }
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
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 13u; }
    // The persistent id of the kind's own record (the base record has BaseUid).
    const cls_Uid& Uid() const { return m_OblUid; }

    void SetVertices(ske_SkVertex* start, ske_SkVertex* end);
    const gsl_Point& StartCoords() const;
    const gsl_Point& EndCoords() const;
    const gsl_Vector& Direction() const { return _direction; }
    double ObliqLength() const { return _obliq_length; }
    const gsl_Vector& TextOffset() const { return _text_offset; }
    const gsl_Point& LeaderAStart() const { return _leaderA_spt; }
    const gsl_Point& LeaderAEnd() const { return _leaderA_ept; }
    const gsl_Point& LeaderBStart() const { return _leaderB_spt; }
    const gsl_Point& LeaderBEnd() const { return _leaderB_ept; }
    // The offset from the start vertex to the start of the dimension line, fixed once.
    void InitTextOffset();

private:
    ske_SkVertex* _vstart = nullptr;
    ske_SkVertex* _vend = nullptr;
    gsl_Point _text_pt;
    gsl_PersistentVector _direction;
    double _obliq_length = 0.0;
    gsl_Point _leaderA_spt;
    gsl_Point _leaderA_ept;
    gsl_Point _leaderB_spt;
    gsl_Point _leaderB_ept;
    gsl_PersistentVector _text_offset;
    bool _ok = false;
    cls_Uid m_OblUid;
};
