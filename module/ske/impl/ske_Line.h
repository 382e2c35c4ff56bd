#pragma once
// ske_Line: the straight segment of the old sketch. A line does not own its ends: it refers to
// the point objects of its two handle vertices, so moving a vertex moves every line on it and
// changing a line's end moves its vertex. A copied line refers to points of its own.
//
// Length and direction are those of the last construction, Regenerate, SetStart, SetEnd or
// SetEnds; moves of the vertices (and MoveStart, MoveEnd) leave them until Regenerate.

#include "app/gsl/gsl_PersistentVector.h"
#include "ske/impl/ske_Geom.h"

class ske_Arc;
class ske_Circle;

class ske_Line : public ske_Geom {
public:
    // Stores the two pointers. _ok when the ends differ by more than the tolerance in x or y.
    ske_Line(gsl_Point* start, gsl_Point* end);
    // Refers to points of its own holding the source's ends; a fresh base identity.
    ske_Line(const ske_Line& other);
    // The base part, then the source's ends copied INTO the points this line refers to (on a
    // line over vertices this moves the vertices), then the derived data.
    ske_Line& operator=(const ske_Line& other);
    ~ske_Line() override;
    // Reads a stored line: the base part, then its own attributes. The ends come back as the
    // line's own points (the sketch re-points them to its vertices after reading); blend
    // references are not re-linked here.
    explicit ske_Line(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool IsDuplicateOf(const ske_Geom* other) const override;
    int GetPolyline(double* reals) const override;
    int NmrHandles() const override { return 2; }
    int MaxPolylinePoints() const override { return 2; }
    ske_SkVertex* GetHandle(int i) const override;
    bool PointTangent(const gsl_Point& point, gsl_Vector& tangent) const override;
    gsl_Point PointAtParam(double t) const override;
    bool MoveStart(const gsl_Vector& v) override;
    bool MoveEnd(const gsl_Vector& v) override;
    bool Translate(const gsl_Vector& v) override;
    bool Regenerate() override;
    const gsl_Point& Start() const override { return *_startp; }
    const gsl_Point& End() const override { return *_endp; }
    void Print(std::ostream& os) const override;
    // Mode 0: the segment; any other mode: the line across the big box (a line shorter than it).
    cax_EDGE* MakeEdge(int mode) const override;
    bool SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) override;
    bool ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                      int& kind) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 4u; }

    const gsl_Vector& Direction() const { return _direction; }
    double GetLength() const { return _length; }
    bool OK() const { return _ok; }
    // The blends filleting the line's corners (geometry of the sketch, not owned).
    bool IsBlendOn1st() const { return _start_blendp != nullptr; }
    bool IsBlendOn2nd() const { return _end_blendp != nullptr; }
    ske_Geom* StartBlend() const { return _start_blendp; }
    ske_Geom* EndBlend() const { return _end_blendp; }
    void SetStartBlend(ske_Geom* blend) { _start_blendp = blend; }
    void SetEndBlend(ske_Geom* blend) { _end_blendp = blend; }
    bool IsRegenerated() const { return _is_regenerated; }
    void SetRegenerated(bool on) { _is_regenerated = on; }
    int CrossOver() const { return _cross_over; }
    void SetCrossOver(int value) { _cross_over = value; }
    void SetStartp(gsl_Point* p) { _startp = p; }
    void SetEndp(gsl_Point* p) { _endp = p; }

    // --- plane geometry on the current ends S and E (d = E - S; u places S + u d)
    // |P - E| + |P - S| - length within the tolerance.
    bool ContainsPoint(const gsl_Point& p) const;
    // The crossing with the other line; `inside` is true when it lies strictly inside the OTHER
    // line. False for parallel lines.
    bool IntersectLine(const ske_Line& other, gsl_Point& point, bool& inside) const;
    // The crossings with the circle, flagged when strictly inside this line: 0, 1 (the line
    // touches: the foot of the centre) or 2.
    int IntersectCircle(const ske_Circle& circle, gsl_Point& p1, bool& inside1, gsl_Point& p2, bool& inside2) const;
    // The crossings that lie strictly inside the arc: 0, 1 (in p1, inside1) or 2.
    int IntersectArc(const ske_Arc& arc, gsl_Point& p1, bool& inside1, gsl_Point& p2, bool& inside2) const;
    // The foot of p on the infinite line; `inside` when strictly within the segment. 0 for a
    // line shorter than the tolerance, else 1.
    int FootPoint(const gsl_Point& p, gsl_Point& foot, bool& inside) const;
    // Move one end (or both) to the point; false, nothing changed, for a degenerate result or a
    // move that would turn the line over.
    bool SetStart(const gsl_Point& p);
    bool SetEnd(const gsl_Point& p);
    bool SetEnds(const gsl_Point& start, const gsl_Point& end);
    // Clips the (infinite) line to the parallelogram P0 P1 P2 (P3 = P0 + P2 - P1); keep: the
    // clipped line runs the way this one does. False only for a degenerate parallelogram.
    bool ClipToParallelogram(const gsl_Point& p0, const gsl_Point& p1, const gsl_Point& p2, bool keep);
    bool ClipToBox(const gsl_Point& lowerLeft, const gsl_Point& upperRight, bool keep);

private:
    // Re-points the ends to the handle vertices' points where the line has them.
    void FollowHandles();
    void SetDerived(double dx, double dy);

    gsl_Point* _startp;
    gsl_Point* _endp;
    gsl_PersistentVector _direction;
    double _length = 0.0;
    bool _ok = false;
    gsl_Point m_OwnStart;
    gsl_Point m_OwnEnd;
    ske_Geom* _start_blendp = nullptr;
    ske_Geom* _end_blendp = nullptr;
    bool _is_regenerated = false;
    int _cross_over = 0;
    cls_Uid m_LineUid;
};
