#pragma once
// ske_Circle: the full circle of the old sketch, held by its centre and one point on it (the
// start point). Like a line it refers to its vertices' point objects (handle 1 the centre,
// handle 2 the point), so moving a vertex moves the circle; a copy refers to points of its own.
// Radius and start angle are those of the last construction, move or Regenerate.

#include "app/gsl/gsl_PersistentVector.h"
#include "ske/impl/ske_Geom.h"

class ske_Arc;

class ske_Circle : public ske_Geom {
public:
    // Stores the two pointers; not OK when the radius is below the tolerance.
    ske_Circle(gsl_Point* center, gsl_Point* start);
    // Refers to points of its own holding the source's; takes the source's record identity.
    ske_Circle(const ske_Circle& other);
    // The base part, then the source's points copied INTO the points this circle refers to (on a
    // circle over vertices this moves the vertices), then the derived data.
    ske_Circle& operator=(const ske_Circle& other);
    ~ske_Circle() override;
    // Reads a stored circle: the base part, then its own attributes. Its points come back as points
    // of its own (the sketch re-points them to its vertices after reading).
    explicit ske_Circle(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool IsDuplicateOf(const ske_Geom* other) const override;
    int GetPolyline(double* reals) const override;
    int NmrHandles() const override { return 2; }
    ske_SkVertex* GetHandle(int i) const override;
    // The clockwise tangent at the point's direction from the centre; false at the centre.
    bool PointTangent(const gsl_Point& point, gsl_Vector& tangent) const override;
    // The point at start angle + t pi (t = 1 is opposite the start).
    gsl_Point PointAtParam(double t) const override;
    // Moves the centre, only when this circle is the first owner of its centre vertex.
    bool MoveStart(const gsl_Vector& v) override;
    // Moves the point, only when this circle is the first owner of its point vertex.
    bool MoveEnd(const gsl_Vector& v) override;
    bool Translate(const gsl_Vector& v) override;
    // The start point follows the centre vertex, keeping radius and start angle.
    bool Regenerate() override;
    const gsl_Point& Start() const override { return *_startp; }
    const gsl_Point& End() const override { return *_startp; }
    void Print(std::ostream& os) const override;
    // The whole circle, seam at the start point, whatever the mode.
    cax_EDGE* MakeEdge(int mode) const override;
    bool SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) override;
    // Through an arc made from this circle: tangent points first, then the perpendicular foot.
    bool ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                      int& kind) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 6u; }

    const gsl_Point& Center() const { return *_centerp; }
    double StartAngle() const { return _start_angle; }
    // The counter-clockwise unit tangent at the start point.
    const gsl_Vector& StartDirection() const { return _start_direction; }
    double Radius() const { return _radius; }
    bool OK() const { return _ok; }

    // The two crossings with another circle (equal for touching circles); false for the circle
    // itself, concentric or degenerate circles and circles that do not meet. Only x and y written.
    bool IntersectCircle(const ske_Circle* other, gsl_Point& p1, gsl_Point& p2) const;
    bool IsOnCircle(const gsl_Point& p) const;
    // The point of the circle on the ray from the centre through p; false (foot untouched) at
    // the centre.
    bool NearestPoint(const gsl_Point& p, gsl_Point& foot) const;
    // Where the tangents from p touch the circle: 2, or 0 (outputs untouched) when p lies inside,
    // on or within the tolerance of the circle.
    int TangentPoints(const gsl_Point& p, gsl_Point& t1, gsl_Point& t2) const;
    // The crossings with the arc that lie strictly inside it: 0, 1 (p1) or 2.
    int IntersectArc(const ske_Arc* arc, gsl_Point& p1, gsl_Point& p2) const;

private:
    void Derive();

    gsl_Point* _centerp;
    gsl_Point* _startp;
    bool _ok = true;
    gsl_Point _center;
    gsl_Point _start;
    double _start_angle = 0.0;
    gsl_PersistentVector _start_direction;
    double _radius = 0.0;
    cls_Uid m_CircleUid;
};
