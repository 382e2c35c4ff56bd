#pragma once
// skc_DimHor: the horizontal distance of two vertices (the difference of their x), labelled
// above, below or between them; directed along x for the solver.
#include "skc/impl/skc_DimAxial.h"

class skc_DimHor : public skc_DimAxial {
public:
    static constexpr std::uint32_t TypeId() { return 0x352000Eu; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_DimHor(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    skc_DimHor(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference);
    // Every field but the vertex pointers (null) and the solver node.
    skc_DimHor(const skc_DimHor& other);
    ~skc_DimHor() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Dim* Clone() const override { return new skc_DimHor(*this); }
    atr_String FormatLabel(const cow_String& number) const override;

    skc_DimHorShapeType GetShape() const { return static_cast<skc_DimHorShapeType>(ShapeValue()); }
    // A value outside the table changes nothing.
    void SetShape(skc_DimHorShapeType shape) { SetShapeValue(static_cast<int>(shape)); }

private:
    cls_Uid m_ClassUid;
};
