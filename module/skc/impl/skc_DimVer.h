#pragma once
// skc_DimVer: the vertical distance of two vertices (the difference of their y), labelled right
// of, left of or between them; directed along y for the solver.
#include "skc/impl/skc_DimAxial.h"

class skc_DimVer : public skc_DimAxial {
public:
    static constexpr std::uint32_t TypeId() { return 0x352000Fu; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_DimVer(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    skc_DimVer(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference);
    // Every field but the vertex pointers (null) and the solver node.
    skc_DimVer(const skc_DimVer& other);
    ~skc_DimVer() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Dim* Clone() const override { return new skc_DimVer(*this); }
    atr_String FormatLabel(const cow_String& number) const override;

    skc_DimVerShapeType GetShape() const { return static_cast<skc_DimVerShapeType>(ShapeValue()); }
    // A value outside the table changes nothing.
    void SetShape(skc_DimVerShapeType shape) { SetShapeValue(static_cast<int>(shape)); }

private:
    cls_Uid m_ClassUid;
};
