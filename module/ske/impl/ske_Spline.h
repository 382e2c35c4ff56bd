#pragma once
// ske_Spline: the interpolating spline of the old sketch, through an ordered list of knots, one
// handle vertex per knot (handle type = the knot's index). While attached to its vertices a
// knot is the vertex's very point, so moving a vertex moves the knot at once; the kernel edge
// through the knots follows only on Regenerate. Copies hold knots of their own.

#include <memory>
#include <vector>

#include "ske/impl/ske_Geom.h"

class ske_Spline : public ske_Geom {
public:
    // n points (the sketch's vertex points) as the knots; with n of 1 or less the spline is empty
    // and not OK.
    ske_Spline(int n, gsl_Point* const* points);
    ske_Spline(const ske_Spline& other);
    // Knots of its own with the source's coordinates, the source's handle references.
    ske_Spline& operator=(const ske_Spline& other);
    ~ske_Spline() override;
    // Reads a stored spline (ske_SplineRecord.cpp): knots of its own with the stored values,
    // no handles (the sketch attaches its vertices), no kernel edge until one is asked for.
    explicit ske_Spline(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // Same knots in the same or the opposite order.
    bool IsDuplicateOf(const ske_Geom* other) const override;
    // min(18 per knot, 120) points at equal steps of the curve parameter.
    int GetPolyline(double* reals) const override;
    int NmrHandles() const override { return static_cast<int>(_knots.size()); }
    ske_SkVertex* GetHandle(int i) const override { return GetNthHandle(i); }
    // Along the curve from start to end, reversed at the start; false off the curve.
    bool PointTangent(const gsl_Point& point, gsl_Vector& tangent) const override;
    gsl_Point PointAtParam(double t) const override;
    // The knots move with their vertices: these change nothing.
    bool MoveStart(const gsl_Vector&) override { return true; }
    bool MoveEnd(const gsl_Vector&) override { return true; }
    bool Translate(const gsl_Vector&) override { return true; }
    // The knots from the handle vertices, then the edge through them.
    bool Regenerate() override;
    const gsl_Point& Start() const override;
    const gsl_Point& End() const override;
    void Print(std::ostream& os) const override;
    // A copy of the kernel edge; the extension mode is not read.
    cax_EDGE* MakeEdge(int mode) const override;
    // Without a sketch (a preview): the edge becomes the spline's. Cutting a spline of the
    // sketch goes through a NURBS curve, so with a sketch this answers false.
    bool SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 14u; }

    bool OK() const { return _ok; }
    ske_SkVertex* GetNthHandle(int i) const;
    const gsl_Point& Knot(int i) const { return *_knots[static_cast<std::size_t>(i)]; }
    // Handle i and knot i become v and its point; the first and last also the base handles.
    void SetNthHandle(int i, ske_SkVertex* v);
    bool MoveKnot(int i, const gsl_Vector& v);
    bool RebuildEdge();

private:
    // RebuildEdge for the const evaluations: it touches only the cache.
    bool EnsureEdge() const;
    void OwnKnots(int n);

    std::vector<gsl_Point*> _knots;
    std::vector<ske_SkVertex*> _handles;
    std::vector<std::unique_ptr<gsl_Point>> m_OwnKnots;
    bool _ok = false;
    // A cache the const evaluations fill when it is missing.
    mutable EdgeHolder m_Edge;
    mutable gsl_Point m_StartCopy;
    mutable gsl_Point m_EndCopy;
    cls_Uid m_SplineUid;
    cls_Uid m_KnotListUid;
    cls_Uid m_HandleListUid;
};
