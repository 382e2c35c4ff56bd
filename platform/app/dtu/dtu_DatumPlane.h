#pragma once
// A datum plane record: a point of the plane and its unit normal (790:4).
#include "app/dtu/dtu_Datum.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

class dtu_DatumPlane : public dtu_Datum {
public:
    // The normal is normalised (a degenerate one is kept as given).
    dtu_DatumPlane(unsigned datumId, unsigned instanceId, const gsl_Point& point, const gsl_Vector& normal);
    dtu_DatumPlane(const dtu_DatumPlane&) = default;
    explicit dtu_DatumPlane(const cls_ReadVisitor& visitor);

    dtu_Datum* Copy() const override { return new dtu_DatumPlane(*this); }
    void TransformData(const gsl_Matrix& transform) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    gsl_BBox GetBBox() const override;

    void Geometry(gsl_Point& point, gsl_Vector& normal) const {
        point = m_Point;
        normal = m_Normal;
    }
    const gsl_Point& Point() const { return m_Point; }
    const gsl_Vector& Normal() const { return m_Normal; }

    static constexpr std::uint32_t TypeId() { return 790u * 65536u + 4u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    gsl_Point m_Point;
    gsl_Vector m_Normal;
    cls_Uid m_OwnUid;
};
