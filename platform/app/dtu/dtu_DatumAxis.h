#pragma once
// A datum axis record: a point on the axis and its unit direction (790:3).
#include "app/dtu/dtu_Datum.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

class dtu_DatumAxis : public dtu_Datum {
public:
    // The direction is normalised (a degenerate one is kept as given).
    dtu_DatumAxis(unsigned datumId, unsigned instanceId, const gsl_Point& point, const gsl_Vector& direction);
    dtu_DatumAxis(const dtu_DatumAxis&) = default;
    explicit dtu_DatumAxis(const cls_ReadVisitor& visitor);

    dtu_Datum* Copy() const override { return new dtu_DatumAxis(*this); }
    void TransformData(const gsl_Matrix& transform) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    gsl_BBox GetBBox() const override;

    void Geometry(gsl_Point& point, gsl_Vector& direction) const {
        point = m_Point;
        direction = m_Direction;
    }
    const gsl_Point& Point() const { return m_Point; }
    const gsl_Vector& Direction() const { return m_Direction; }

    // The outline drawn for the axis: the piece of the axis line inside the box, ordered along
    // the direction. A line that passes the box (or an empty box) keeps the span of the box's
    // corners projected onto the line, so an outline always has two ends; an empty box or a
    // degenerate direction leaves both ends at the axis point.
    void UpdateOutline(const gsl_BBox& box);
    // The two ends of the outline (both at the axis point before any UpdateOutline).
    void GetDiscreteRep(gsl_Point& first, gsl_Point& second) const {
        first = m_End1;
        second = m_End2;
    }

    static constexpr std::uint32_t TypeId() { return 790u * 65536u + 3u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    gsl_Point m_Point;
    gsl_Vector m_Direction;
    gsl_Point m_End1 = m_Point;
    gsl_Point m_End2 = m_Point;
    cls_Uid m_OwnUid;
};
