#pragma once
// ske_Arc: the circular arc of the old sketch, with three handle vertices (start, end, centre).
// Its shape is settled by the start point, the end point and the direction in which it leaves
// the start; centre, radius, sense, angles and end direction are derived from those, so that an
// end vertex that moves and a Regenerate keep the arc leaving its start the same way. The start
// and end are the handle vertices' point objects (a copy, or an arc made from a circle, holds
// its own); the centre vertex only follows the derived centre.

#include "app/gsl/gsl_PersistentVector.h"
#include "ske/impl/ske_Geom.h"

class ske_Circle;

class ske_Arc : public ske_Geom {
public:
    // From start, end and start direction (SetStartEndDirection).
    ske_Arc(gsl_Point* start, gsl_Point* end, const gsl_Vector& direction);
    // About a centre, from the start towards the end (moved onto the circle through the start);
    // the sense vector picks the tangent at the start, a zero one gives the clockwise arc.
    ske_Arc(gsl_Point* center, gsl_Point* start, gsl_Point* end, const gsl_Vector& sense);
    // From the start to the end through the third point.
    ske_Arc(gsl_Point* start, gsl_Point* end, gsl_Point* through);
    // Holds its two end points only and is not OK; the caller gives it its shape.
    ske_Arc(gsl_Point* start, gsl_Point* end);
    // The full clockwise turn equal to the circle, from and to its start point, on points of its
    // own.
    explicit ske_Arc(const ske_Circle& circle);
    // Own start and end, no centre pointer; the source's centre handle and record identity.
    ske_Arc(const ske_Arc& other);
    // The base part, then the source's values written INTO the points this arc refers to.
    ske_Arc& operator=(const ske_Arc& other);
    ~ske_Arc() override;
    // Reads a stored arc: the base part, then its own attributes. Its points come back as points
    // of its own, and the centre handle is not read: the sketch re-links both after reading.
    explicit ske_Arc(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool IsDuplicateOf(const ske_Geom* other) const override;
    int GetPolyline(double* reals) const override;
    int NmrHandles() const override { return 3; }
    ske_SkVertex* GetHandle(int i) const override;
    // Reversed start direction at the start, the end direction at the end, else the tangent in
    // the arc's sense; false at the centre.
    bool PointTangent(const gsl_Point& point, gsl_Vector& tangent) const override;
    // The point at the fraction t of the arc's length from its start.
    gsl_Point PointAtParam(double t) const override;
    bool MoveStart(const gsl_Vector& v) override;
    bool MoveEnd(const gsl_Vector& v) override;
    // Only when the arc is the first owner of both end vertices; true either way.
    bool Translate(const gsl_Vector& v) override;
    bool Regenerate() override;
    const gsl_Point& Start() const override { return *_startp; }
    const gsl_Point& End() const override { return *_endp; }
    void Print(std::ostream& os) const override;
    // Mode 0 the arc; 1 and 3 the whole circle with its seam at the start; 2 the whole circle
    // with its seam at the end.
    cax_EDGE* MakeEdge(int mode) const override;
    bool SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) override;
    // A tangent point from `from` within the tolerance of the cursor (kind 4), otherwise the
    // perpendicular foot of the base (kind 6).
    bool ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                      int& kind) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 3u; }

    const gsl_Point& Center() const { return _center; }
    bool ClockWise() const { return _clockwise; }
    bool OK() const { return _ok; }
    const gsl_Vector& StartDirection() const { return _start_direction; }
    const gsl_Vector& EndDirection() const { return _end_direction; }
    double Radius() const { return _radius; }
    double StartAngle() const { return _start_angle; }
    double EndAngle() const { return _end_angle; }
    double SubtendedAngle() const;
    ske_SkVertex* HandleCen() const { return _handleCen; }
    void SetHandleCen(ske_SkVertex* vertex) { _handleCen = vertex; }
    // Where the derived centre is also written (the centre vertex's point); the current centre
    // is copied into it at once.
    void SetCenterPtPtr(gsl_Point* p);
    // Replaces the start direction; derives nothing (the caller regenerates).
    void SetStartDirection(const gsl_Vector& direction) { _start_direction = direction; }

    // The first step of every construction: ends written (z 0), not OK.
    void SetEnds(gsl_Point* start, gsl_Point* end);
    // Derives the arc from start, end and start direction. On a direction along the chord the
    // ends and the direction are updated and the rest keeps its previous values; not OK.
    void SetStartEndDirection(gsl_Point* start, gsl_Point* end, const gsl_Vector& direction);
    bool ScaleToRadius(double r);
    // Strictly inside the arc: on its circle, not at an end.
    bool IsOnArc(const gsl_Point& p) const;
    int IntersectArc(const ske_Arc* other, gsl_Point& a, gsl_Point& b) const;
    // The points of the arc whose tangent passes through q.
    int TangentPoints(const gsl_Point& q, gsl_Point& a, gsl_Point& b) const;

private:
    gsl_Point* _startp = nullptr;
    gsl_Point* _endp = nullptr;
    gsl_PersistentVector _start_direction;
    bool _ok = false;
    gsl_Point _start;
    gsl_Point _end;
    gsl_Point _center;
    gsl_Point* _centerp = nullptr;
    ske_SkVertex* _handleCen = nullptr;
    bool _clockwise = false;
    double _start_angle = 0.0;
    double _end_angle = 0.0;
    gsl_PersistentVector _end_direction;
    double _radius = 0.0;
    cls_Uid m_ArcUid;
};
