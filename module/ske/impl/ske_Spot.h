#pragma once
// ske_Spot: the isolated point of the old sketch, on one handle vertex whose point object it
// refers to (so moving the vertex moves the spot). A copy refers to a point of its own.

#include "ske/impl/ske_Geom.h"

class ske_Spot : public ske_Geom {
public:
    explicit ske_Spot(gsl_Point* point);
    ske_Spot(const ske_Spot& other);
    // The base part, then the source's point written INTO the point this spot refers to.
    ske_Spot& operator=(const ske_Spot& other);
    ~ske_Spot() override;
    // Reads a stored spot: the base part, then its own attributes. Its points come back as points
    // of its own (the sketch re-points them to its vertices after reading).
    explicit ske_Spot(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // Equal points, whatever the draw types; never for a BACKGROUND spot; a spot is a duplicate
    // of itself.
    bool IsDuplicateOf(const ske_Geom* other) const override;
    int GetPolyline(double* reals) const override;
    int NmrHandles() const override { return 1; }
    int MaxPolylinePoints() const override { return 1; }
    ske_SkVertex* GetHandle(int i) const override { return i == 0 ? GetHandle1st() : nullptr; }
    bool PointTangent(const gsl_Point&, gsl_Vector&) const override { return false; }
    gsl_Point PointAtParam(double) const override { return *_pointp; }
    bool MoveStart(const gsl_Vector& v) override { return Translate(v); }
    bool MoveEnd(const gsl_Vector& v) override { return Translate(v); }
    bool Translate(const gsl_Vector& v) override;
    bool Regenerate() override;
    const gsl_Point& Start() const override { return *_pointp; }
    const gsl_Point& End() const override { return *_pointp; }
    void Print(std::ostream& os) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 15u; }
    bool OK() const { return _ok; }

private:
    gsl_Point* _pointp;
    gsl_Point m_OwnPoint;
    bool _ok = true;
    cls_Uid m_SpotUid;
};
