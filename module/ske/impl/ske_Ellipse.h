#pragma once
// ske_Ellipse: the ellipse and elliptical arc of the old sketch, held by its centre, the ends of
// its two semi-axes, a sense and a start and an end point on the curve. It keeps a kernel edge
// of itself for evaluation and drawing, rebuilt whenever its points change, and reshapes itself
// (new semi-axis lengths, same centre and axis directions) when an end point is dragged.
// Handles: the start vertex (first), the end vertex (second) and the centre vertex (-3).
//
// The kernel edge runs between the curve parameters (eccentric angles) of the start and end
// points, so that the edge begins and ends at those very points.

#include "ske/impl/ske_Geom.h"

class gsl_Matrix;

class ske_Ellipse : public ske_Geom {
public:
    // A whole counter-clockwise ellipse about the centre with its first axis ending at `first`
    // and the other at the foot F of `second` on the perpendicular to it through the centre.
    // `second` comes back as F; the two exchange coordinates when F lies farther from the centre
    // (the major axis is the longer one). Without a sketch, a `second` equal to `first` is the
    // preview before the second point is picked: F is then half way to the centre, a quarter
    // turn counter-clockwise about it, so the preview shows an ellipse of ratio one half.
    ske_Ellipse(const gsl_Point& center, gsl_Point& first, gsl_Point& second, const ske_Sketch* sketch,
                DrawType type);
    // An elliptical arc from its axis points (used as given), closed when start equals end.
    ske_Ellipse(const gsl_Point& center, const gsl_Point& majorPoint, const gsl_Point& minorPoint,
                const gsl_Point& start, const gsl_Point& end, bool clockWise, DrawType type);
    // An elliptical arc from a major-axis vector and a radius ratio; the sense from the start
    // direction (clockwise when the end lies to its right); invalid along the chord.
    ske_Ellipse(const gsl_Point& center, const gsl_Vector& major, double ratio, const gsl_Point& start,
                const gsl_Point& end, const gsl_Vector& startDirection, DrawType type);
    ske_Ellipse(const ske_Ellipse& other);
    ske_Ellipse& operator=(const ske_Ellipse& other);
    ~ske_Ellipse() override;
    // Reads a stored ellipse; the centre handle is re-linked by the sketch and the kernel edge is
    // made on first need.
    explicit ske_Ellipse(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool IsDuplicateOf(const ske_Geom* other) const override;
    // 120 points at equal steps of the curve parameter: 360, or 0 without an edge.
    int GetPolyline(double* reals) const override;
    int NmrHandles() const override { return 3; }
    ske_SkVertex* GetHandle(int i) const override;
    // Along the curve toward the end (not reversed at the start); false off the curve.
    bool PointTangent(const gsl_Point& point, gsl_Vector& tangent) const override;
    gsl_Point PointAtParam(double t) const override;
    bool MoveStart(const gsl_Vector& v) override { return MoveEndpoint(0, v); }
    bool MoveEnd(const gsl_Vector& v) override { return MoveEndpoint(1, v); }
    bool Translate(const gsl_Vector& v) override;
    bool Regenerate() override;
    const gsl_Point& Start() const override { return _startPoint; }
    const gsl_Point& End() const override { return _endPoint; }
    void Print(std::ostream& os) const override;
    // Mode 1 and 3: the whole ellipse with its seam at the start; 2: at the end.
    cax_EDGE* MakeEdge(int mode) const override;
    bool SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 18u; }

    gsl_Vector MajorAxis() const { return gsl_Vector(_centerPoint, _majorAxisPoint); }
    gsl_Vector MinorAxis() const { return gsl_Vector(_centerPoint, _minorAxisPoint); }
    // |minor| / |major|, 0 below the tolerance.
    double RadiusRatio() const;
    gsl_Vector Normal() const { return gsl_Vector(0.0, 0.0, _clockWise ? -1.0 : 1.0); }
    // The curve parameters of the start and end points, in [0, 2 pi).
    double StartAngle() const { return ParamOf(_startPoint); }
    double EndAngle() const { return ParamOf(_endPoint); }
    // The angle from (1, 0, 0) to v about the normal.
    double AxisAngle(const gsl_Vector& v) const;
    bool ClockWise() const { return _clockWise; }
    bool Closed() const { return _closed; }
    bool OK() const { return _ok; }
    const gsl_Point& CenterPoint() const { return _centerPoint; }
    const gsl_Point& MajorAxisPoint() const { return _majorAxisPoint; }
    const gsl_Point& MinorAxisPoint() const { return _minorAxisPoint; }
    ske_SkVertex* CenterHandle() const { return _centerHandle; }
    void SetCenterHandle(ske_SkVertex* v) { _centerHandle = v; }

    bool SetAxisLengths(double major, double minor);
    // Mode 2 is a mirror: an arc then runs the other way.
    bool Transform(const gsl_Matrix& m, int mode);
    // The nearest point of the curve; true when p lies on the edge.
    bool ProjectOnEdge(const gsl_Point& p, gsl_Point& nearest) const;
    gsl_Vector StartTangent() const;
    gsl_Vector EndTangent() const;
    // Moves the start (kind 0) or the end (1) and refits the axis lengths through both ends;
    // nothing changes when the refit fails.
    bool MoveEndpoint(int kind, const gsl_Vector& v);

private:
    bool SetPoints(const gsl_Point& c, const gsl_Point& major, const gsl_Point& minor, const gsl_Point& s,
                   const gsl_Point& e);
    bool Define(const gsl_Point& c, const gsl_Point& major, const gsl_Point& minor, const gsl_Point& s,
                const gsl_Point& e);
    // The cached edge from the current points (none when they make no ellipse); _ok is Define's.
    void RebuildEdge() const;
    static void OrderAxes(const gsl_Point& c, gsl_Point& major, gsl_Point& minor);
    // The curve parameter of a point: its eccentric angle in the ellipse's frame.
    double ParamOf(const gsl_Point& p) const;
    // Frame coordinates: along the major axis and along normal x major.
    void Frame(const gsl_Point& p, double& x, double& y) const;
    // New axis lengths through the current start and end.
    bool Refit();
    void MoveHandles();
    cax_EDGE* EdgeBetween(double s, double e) const;

    gsl_Point _centerPoint;
    gsl_Point _majorAxisPoint;
    gsl_Point _minorAxisPoint;
    bool _clockWise = false;
    bool _closed = true;
    bool _ok = false;
    gsl_Point _startPoint;
    gsl_Point _endPoint;
    mutable EdgeHolder m_Edge;
    ske_SkVertex* _centerHandle = nullptr;
    cls_Uid m_EllipseUid;
};
