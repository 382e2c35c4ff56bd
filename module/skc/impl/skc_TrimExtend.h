#pragma once
// skc_TrimExtend: trimming and extending a sketch curve to a boundary curve, breaking a curve
// where another crosses it, and removing the piece of a curve between the crossings about a pick
// (auto trim). Each edit has a fetch form that only computes the resulting kernel edges (for
// previews; the caller owns them, the sketch does not change) and an applying form that replaces
// the curve by new curves made from those edges through the geometry factory.
//
// The applying forms make the replacement or give the sketch back as it was: the curve's
// removal (with its constraints, dimensions and lone vertices) and the new curves' creation are
// one step, so a creation the factory refuses rebuilds the sketch from a copy taken first and
// answers false. The sketch's contents are then new objects: look curves up again by id.
//
// Auto trim reads crossings from a cache keyed by curve id, filled at construction (precompute)
// or at a curve's first auto trim, and not refreshed when other curves change.
#include <map>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_Point.h"
#include "cax/impl/cax_Handles.h"
#include "cax/impl/cax_Types.h"
#include "skc/impl/skc_Enums.h"

class skc_Geom;
class skc_Sketch;

class skc_TrimExtend {
public:
    // One cached crossing record: the points the kernel returned, in its order.
    struct xion_data {
        int count = 0;
        cls_xo1DArrayList<gsl_Point> points;
    };

    // With `precompute`, the crossings of every pair of curves are cached at once.
    skc_TrimExtend(skc_Sketch* sketch, bool precompute);
    virtual ~skc_TrimExtend();
    skc_TrimExtend(const skc_TrimExtend&) = delete;
    skc_TrimExtend& operator=(const skc_TrimExtend&) = delete;

    // The curve's edge trimmed or extended to the boundary, on the side of the pick; isTrim tells
    // a shortening from a lengthening. Closed and zero-length curves are refused with a message.
    bool TrimExtendFetch(const skc_Geom* curve, const skc_Geom* boundary, const gsl_Point& pickOnCurve,
                         const gsl_Point& pickOnBoundary, cax_EDGE* result, bool& isTrim);
    bool TrimExtend(skc_Geom* curve, skc_Geom* boundary, const gsl_Point& pickOnCurve, const gsl_Point& pickOnBoundary);
    // The curve's two pieces either side of the crossing (with the cutter extended at both ends)
    // nearest the pick on the cutter. The pick on the curve is not used.
    bool BreakFetch(const skc_Geom* curve, const skc_Geom* cutter, const gsl_Point& pickOnCurve,
                    const gsl_Point& pickOnCutter, cax_EDGE* first, cax_EDGE* second, gsl_Point& breakPoint);
    bool Break(skc_Geom* curve, skc_Geom* cutter, const gsl_Point& pickOnCurve, const gsl_Point& pickOnCutter);
    // The pieces kept either side of the stretch between the crossings about the pick, and that
    // stretch when `removed` is given. True with no edge at all: the whole curve goes.
    bool AutoTrimFetch(const skc_Geom* curve, const gsl_Point& pick, cax_EDGE* kept1, cax_EDGE* kept2,
                       cax_EDGE* removed);
    bool AutoTrim(skc_Geom* curve, const gsl_Point& pick);

    // Caches the crossings of curve `id` with every other curve; -1: of every pair of curves.
    void ComputeIntersections(int id);
    // Empties the curve's records (its table stays).
    void ClearIntersections(int id);
    // The cached record of curve `id` about curve `other`; null when none.
    const xion_data* Intersection(int id, int other) const;

protected:
    // Makes a curve of the edge's kind through the geometry factory; its id, or -1 when refused.
    virtual int CreateCurve(cax_EDGE& edge, skc_DrawType type);

private:
    // Removes the curve with what depends on it and makes the curves of the pieces (non-null
    // handles only), USER_CONS when the curve was; the sketch as it was and false on a refusal.
    bool Replace(skc_Geom* curve, cax_EDGE* const* pieces, int count);
    void Record(int id, int other, const cax_Point* points, int count);
    // Whether the curve is the one the sketch holds under its id (the applying forms and auto
    // trim, which read the sketch's tables, refuse any other).
    bool Owns(const skc_Geom* curve) const;

    skc_Sketch* m_Sketch;
    std::map<int, std::map<int, xion_data>> m_Cache;
};
