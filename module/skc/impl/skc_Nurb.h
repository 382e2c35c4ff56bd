#pragma once
// skc_Nurb: a NURBS curve taken over from a kernel edge, bounded by two sketch vertices. It is a
// spline whose control data comes from the edge rather than from interpolating its vertices.
#include "skc/impl/skc_Spline.h"

class skc_Nurb : public skc_Spline {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520016u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Nurb(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // Takes the edge over (converted to a spline when it is not one); OK when its control data
    // could be read.
    skc_Nurb(skc_Vertex& start, skc_Vertex& end, cax_EDGE edge);
    skc_Nurb(const skc_Nurb& other);
    ~skc_Nurb() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_Nurb(*this); }
    // A spline duplicate whose control points also match, in order or reversed.
    int CompareDuplicate(const skc_Geom& other) const override;

private:
    cls_Uid m_NurbUid;
};
