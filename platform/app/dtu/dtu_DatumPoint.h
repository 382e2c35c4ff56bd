/*
 * Defines the simplest datum record, a bare position with no direction to normalise, which is
 * created from geometry or from a read visitor.
 */
#pragma once
// A datum point record: the point (790:2).
#include "app/dtu/dtu_Datum.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

class dtu_DatumPoint : public dtu_Datum {
public:
    dtu_DatumPoint(unsigned datumId, unsigned instanceId, const gsl_Point& point)
        : dtu_Datum(dtu_DATUM_POINT, datumId, instanceId), m_Point(point) {}
    dtu_DatumPoint(const dtu_DatumPoint&) = default;
    explicit dtu_DatumPoint(const cls_ReadVisitor& visitor);

    // The caller owns the new record.
    dtu_Datum* Copy() const override { return new dtu_DatumPoint(*this); }
    void TransformData(const gsl_Matrix& transform) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    gsl_BBox GetBBox() const override;

    void Geometry(gsl_Point& point) const { point = m_Point; }
    const gsl_Point& Point() const { return m_Point; }

    // The component fills the high 16 bits and the class number the low ones: 790 * 65536 + 2 =
    // 51773442.
    static constexpr std::uint32_t TypeId() { return 790u * 65536u + 2u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    gsl_Point m_Point;
    cls_Uid m_OwnUid;
};
