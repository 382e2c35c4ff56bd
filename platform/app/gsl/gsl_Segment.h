#pragma once
// A straight segment between two points of the core-geometry library.

#include "app/gsl/gsl_Point.h"

class gsl_StLine;

class gsl_Segment {
public:
    gsl_Segment() = default;
    gsl_Segment(const gsl_Point& start, const gsl_Point& end) : m_Start(start), m_End(end) {}

    const gsl_Point& Start() const { return m_Start; }
    const gsl_Point& End() const { return m_End; }
    void Set(const gsl_Point& start, const gsl_Point& end) {
        m_Start = start;
        m_End = end;
    }
    double Length() const { return m_Start.GetDistance(m_End); }

    // The shortest segment between this segment and the other (from a point of this one to a
    // point of the other) into `shortest`; returns its length. A segment of no length counts as
    // its point.
    double GetDistance(const gsl_Segment& other, gsl_Segment& shortest) const;
    // The point of the segment nearest to p.
    gsl_Point ClosestPoint(const gsl_Point& p) const;
    // Where the infinite line crosses the segment: false when the two are parallel (within the
    // angular tolerance), pass each other farther apart than the geometric tolerance, or meet
    // outside the segment (its ends count as inside within the tolerance).
    bool Intersect(const gsl_StLine& line, gsl_Point& hit) const;

private:
    gsl_Point m_Start;
    gsl_Point m_End;
};
