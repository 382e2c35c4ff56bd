/*
 * Judges whether a face suits a mapped mesh and splits its boundary into corners and sides. The
 * acceptance tests share one walk that adds up concave turning along the loops; the quad functions
 * first find four corners and then cut the loops at them; the last two functions choose sides from
 * the vertex angles and compare their lengths and turning. No state is kept between calls.
 * Returned arrays come from mem_Malloc and the coedge lists in them from new, so the two need
 * different release calls.
 */
#include "mut/impl/mut_MesherServices.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceCorners.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "mut/impl/mut_EdgeTurning.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr const char* kSource = "mut/impl/mut_MesherServices";
// Share of the limit that is left when the turning of a type 3 coedge could not be measured
// reliably in spline mode.
constexpr double kUnreliableShare = 0.667;

// Angles of the fitness test, radians.
constexpr double kCornerBelow = 2.0943961495907466;      // about 120 degrees
constexpr double kGoodCornerAbove = 0.5236092475738109;  // about 30
constexpr double kGoodCornerBelow = 1.9198586865352587;  // about 110
constexpr double kCandidateBelow = 2.617992830793943;    // about 150
// One vertex with a larger material angle refuses the whole face.
constexpr double kReflexAbove = 3.7699111843077517;      // 216
constexpr double kStraightFrom = 2.9670583321269586;     // about 170
constexpr double kStraightTo = 3.4906581549228086;       // about 200
// A side may turn by more than this in one direction, but not in both.
constexpr double kOneWayTurn = 0.3490655013330155;       // about 20
// Most turning, both directions added, that a side of a three- or five-sided face may have.
constexpr double kOddSidesTurn = 1.7453275066650775;     // about 100
// Difference allowed between opposite sides when the turning is even but the face lacks four good
// corners.
constexpr double kUnevenPairs = 1.2217025511279989;      // about 70

// Copies the pointers only; the objects keep their owner. An empty vector gives null, and the
// caller releases the array with mem_Free.
template <class T>
T** NewArray(const std::vector<T*>& items) {
    if (items.empty()) return nullptr;
    auto** array = static_cast<T**>(mem_Malloc(sizeof(T*) * items.size()));
    std::copy(items.begin(), items.end(), array);
    return array;
}

// The caller owns both the array and the lists in it; mut_DeleteSides is what this code uses to
// release them.
gml_CoedgeList** NewLists(int n) {
    auto** lists = static_cast<gml_CoedgeList**>(mem_Malloc(sizeof(gml_CoedgeList*) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) lists[i] = new gml_CoedgeList();
    return lists;
}

bool SharesCurveWithPrevious(const gml_CoedgeGI& c) {
    const gml_CoedgeGI* previous = c.Previous();
    return previous && c.CommonCurve(*previous);
}

// The concave turning of the coedge over its whole range, measured in spline mode; false in
// `reliable` when it cannot be trusted.
double ConcaveTurning(const gml_CoedgeGI& c, const gml_FaceGI& face, bool& reliable) {
    bool concave = false;
    const double angle = mut_GetEdgeSubtendAng(c, face, true, concave, reliable);
    // Convex turning counts as zero, so it never offsets concave turning elsewhere in a sum.
    return concave ? angle : 0.0;
}

// With a limit of 90, an unreliable type 3 coedge in spline mode is allowed 0.667 * 90 = 60.03; in
// the other cases the full 90 holds.
double Allowed(const gml_CoedgeGI& c, bool reliable, bool splineMode, double limit) {
    return c.Type() == 3 && !reliable && splineMode ? kUnreliableShare * limit : limit;
}

// Walks each loop with a running sum of concave turning and fails at the first coedge where the
// sum passes its allowance. The cell and the failing pointer are optional, and lastForm decides
// how a loop without coedges is treated.
bool Acceptable(const gml_FaceGI& face, const gml_CellGI* cell, const gml_CoedgeGI** failing, bool lastForm,
                double limit, bool splineMode) {
    if (failing) *failing = nullptr;
    bool emptyLoop = false;
    const int loops = face.LoopCount();
    for (int i = 1; i <= loops; ++i) {
        const int n = face.LoopCoedgeCount(i);
        const gml_CoedgeGI* first = face.LoopFirstCoedge(i);
        if (n == 0 || !first) {
            // The last form goes on, so that a coedge that fails in a later loop can still be
            // named. If none does, the answer is false with a null failing coedge, which tells an
            // empty loop from excessive turning.
            if (!lastForm) return false;
            emptyLoop = true;
            continue;
        }
        const gml_CoedgeGI* start = first;
        // Moves on to a coedge that begins a new curve, so that a curve the loop's first coedge
        // happens to split is summed in one piece.
        for (int k = 0; k < n && start && SharesCurveWithPrevious(*start); ++k) start = start->Next();
        if (!start) start = first;
        // No coedge begins a new curve when the loop lies on a single one; the walk then starts at
        // the loop's first coedge.
        if (start != first && SharesCurveWithPrevious(*start)) start = first;
        double sum = 0.0;
        const gml_CoedgeGI* c = start;
        for (int k = 0; k < n && c; ++k) {
            if (c->Type() != 1) {
                bool reliable = true;
                sum += ConcaveTurning(*c, face, reliable);
                // The sum covers the run so far, but the allowance depends on the current coedge
                // alone.
                if (sum > Allowed(*c, reliable, splineMode, limit)) {
                    if (failing) *failing = c;
                    return false;
                }
            }
            c = c->Next();
            // The sum carries on while the next coedge shares the start coedge's curve. Otherwise
            // it restarts, unless a cell is given and the vertex has valency 2 in it.
            if (c && !c->CommonCurve(*start)) {
                const gml_VertexGI* v = c->StartVertex();
                if (!cell || !v || gml_ValencyOfVertex(*v, *c, *cell) != 2) sum = 0.0;
            }
        }
    }
    return !emptyLoop;
}

// The 4 sides between the corners: on each loop with a coedge starting at a corner, from the
// first such coedge, a side runs from a coedge starting at a corner up to the one ending at a
// corner.
gml_CoedgeList** SidesBetween(const gml_FaceGI& face, const gml_VertexGI* const* corners) {
    // Four lists are made whatever the loops hold, so the caller can count on four, some of which
    // may be empty.
    gml_CoedgeList** sides = NewLists(4);
    // A null vertex is never a corner, even when the corners array has a null entry.
    auto isCorner = [&](const gml_VertexGI* v) { return v && std::find(corners, corners + 4, v) != corners + 4; };
    int side = 0;
    const int loops = face.LoopCount();
    for (int i = 1; i <= loops && side < 4; ++i) {
        const int n = face.LoopCoedgeCount(i);
        const gml_CoedgeGI* c = face.LoopFirstCoedge(i);
        int steps = 0;
        while (c && steps < n && !isCorner(c->StartVertex())) {
            c = c->Next();
            ++steps;
        }
        // A loop that touches no corner adds nothing to the sides.
        if (!c || steps >= n) continue;
        // With corners at the starts of a, b, c and e, the loop a b c d e gives the sides a, b, c
        // d and e. The test on side keeps the index inside the four lists.
        for (int k = 0; k < n && c && side < 4; ++k, c = c->Next()) {
            sides[side]->Append(*c);
            if (isCorner(c->EndVertex())) ++side;
        }
    }
    return sides;
}

// A missing vertex and an angle computation that throws both give the fallback, so callers can
// compare angles without handling errors.
double AngleOr(const gml_VertexGI* v, const gml_CoedgeGI& c, const gml_FaceGI& face, double fallback) {
    try {
        return v ? gml_GetMaterialAngle(*v, c, face) : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

// Without a cell, the sum restarts at each coedge that leaves the curve of the loop's start
// coedge.
bool mut_FaceGeometryAcceptable(const gml_FaceGI& face, double limit, bool splineMode) {
    return Acceptable(face, nullptr, nullptr, false, limit, splineMode);
}

// The cell lets turning add up across vertices of valency 2, so this form can refuse a face the
// form without a cell accepts.
bool mut_FaceGeometryAcceptable(const gml_FaceGI& face, const gml_CellGI& cell, double limit, bool splineMode) {
    return Acceptable(face, &cell, nullptr, false, limit, splineMode);
}

bool mut_FaceGeometryAcceptable(const gml_FaceGI& face, const gml_CoedgeGI** failing, double limit,
                                bool splineMode) {
    return Acceptable(face, nullptr, failing, true, limit, splineMode);
}

// Cheap tests on loops and coedge count come before the corner search. Corners are found either by
// gml_GetFourFaceCorners or, with byVertexClass, by classing each vertex, where exactly four must
// be corners and none reflex.
bool mut_QuadMappable(const gml_FaceGI& face, const gml_VertexGI*** corners, bool checkGeometry, bool byVertexClass,
                      bool checkSmoothJoints, double cornerTolerance, double reflexTolerance, double limit,
                      bool splineMode) {
    if (corners) *corners = nullptr;
    const int loops = face.LoopCount();
    if (loops > 2 || (loops == 2 && !face.HasSingularity())) return false;
    // A face with a seam in either direction skips the geometry test even when checkGeometry is
    // set.
    if (!face.HasUSeam() && !face.HasVSeam() && checkGeometry && !mut_FaceGeometryAcceptable(face, limit, splineMode))
        return false;
    const int n = face.LoopCoedgeCount(1);
    if (n < 4) return false;
    if (!byVertexClass) {
        const gml_VertexGI** found = nullptr;
        const bool ok = gml_GetFourFaceCorners(&face, found, cornerTolerance);
        // The found array passes to the caller whatever the answer is; when no corners were asked
        // for, it is released here.
        if (corners)
            *corners = found;
        else
            mem_Free(found);
        return ok;
    }
    for (int i = 1; i <= loops; ++i)
        if (!face.LoopFirstCoedge(i)) return false;
    std::vector<const gml_VertexGI*> found;
    const gml_CoedgeGI* c = face.LoopFirstCoedge(loops);
    for (int k = 0; k < n && c; ++k, c = c->Next()) {
        const gml_VertexGI* v = c->StartVertex();
        // A coedge without a start vertex counts as reflex and so refuses the face.
        const mut_AngleType type = v ? mut_VertexStatus(*v, *c, face, cornerTolerance, reflexTolerance) : MUT_REFLEX;
        if (type == MUT_REFLEX) return false;
        if (type == MUT_CORNER) {
            if (found.size() == 4) return false;
            found.push_back(v);
            continue;
        }
        // Only vertices that are neither corner nor reflex come this far, and joints inside one
        // curve need no test.
        if (!checkSmoothJoints || SharesCurveWithPrevious(*c)) continue;
        // A smooth joint between two curves: their concave turning together stays within limit.
        double sum = 0.0;
        for (const gml_CoedgeGI* part : {c, c->Previous()}) {
            if (!part) continue;
            bool reliable = true;
            sum += ConcaveTurning(*part, face, reliable);
            // Tested after each part: with a limit of 90 and reliable turnings of 50 and 45, the
            // first passes and the sum of 95 refuses the face.
            if (sum > Allowed(*part, reliable, true, limit)) return false;
        }
    }
    if (found.size() != 4) return false;
    if (corners) *corners = NewArray(found);
    return true;
}

bool mut_GetQuadVertices(const gml_FaceGI& face, const gml_VertexGI*** corners) {
    if (corners) *corners = nullptr;
    const int n = face.LoopCoedgeCount(1);
    if (n < 4) return false;
    std::vector<const gml_VertexGI*> found;
    // Four coedges are taken as four sides without looking at the angles.
    if (n == 4) {
        int count = 0;
        const gml_VertexGI** vertices = gml_GetFaceVertices(&face, count);
        for (int i = 0; i < count && i < 4; ++i) found.push_back(vertices[i]);
        mem_Free(vertices);
    } else {
        const double tol = gsl_Util::GetTolerance();
        const gml_CoedgeGI* c = face.LoopFirstCoedge(1);
        for (int k = 0; k < n && c; ++k, c = c->Next()) {
            const gml_VertexGI* v = c->StartVertex();
            // Vertices that are straight within the tolerance are passed over, so six coedges with
            // two straight joints still give four corners. An angle that cannot be measured reads
            // as 1.5 pi, which is pi/2 away from straight.
            if (std::fabs(AngleOr(v, *c, face, 1.5 * kPi) - kPi) <= tol) continue;
            if (found.size() == 4) return false;
            found.push_back(v);
        }
    }
    if (found.size() != 4) return false;
    if (corners)
        *corners = NewArray(found);
    return true;
}

// Finds the corners and cuts the loops at them. On failure *sides is null; on success the caller
// owns four lists.
bool mut_GetQuadSides(const gml_FaceGI& face, gml_CoedgeList*** sides) {
    if (sides) *sides = nullptr;
    const gml_VertexGI** corners = nullptr;
    if (!mut_GetQuadVertices(face, &corners)) return false;
    gml_CoedgeList** made = SidesBetween(face, corners);
    // The sides hold no reference to the corners array, which was used only for comparing
    // vertices.
    mem_Free(corners);
    if (sides)
        *sides = made;
    else
        mut_DeleteSides(made, 4);
    return true;
}

// Fills the caller's array of four. With more than four coedges, three corners come from the
// coedge the subdivision left, and the fourth from the mapped region's corners or, failing that,
// from the sharpest remaining angle.
void mut_GetMPSQuadVertices(const gml_FaceGI& face, const gml_VertexGI** corners) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(&face, n);
    // Copying into a vector lets the array be released before any of the throws below.
    std::vector<const gml_CoedgeGI*> list(coedges, coedges + n);
    mem_Free(coedges);
    if (n < 4) mut_ThrowMesException("mut_MesherServices: Face with less then 4 vertices was unacceptably found", kSource, __LINE__);
    if (n == 4) {
        int count = 0;
        const gml_VertexGI** vertices = gml_GetFaceVertices(&face, count);
        for (int i = 0; i < 4; ++i) corners[i] = i < count ? vertices[i] : nullptr;
        mem_Free(vertices);
        return;
    }
    // The coedge the subdivision left at a corner: new itself and at its end vertex, after a
    // coedge derived from the face's original boundary.
    const gml_CoedgeGI* c = nullptr;
    for (const gml_CoedgeGI* x : list) {
        const gml_CoedgeGI* previous = x->Previous();
        const gml_VertexGI* end = x->EndVertex();
        // There is no break, so the last matching coedge in the list wins.
        if (!x->PtrOriginalGC() && end && !end->PtrOriginalGC() && previous && previous->PtrOriginalGC()) c = x;
    }
    if (!c || !c->Next())
        mut_ThrowMesException("mut_MesherServices: Face without a subdivision corner was unacceptably found", kSource,
                              __LINE__);
    corners[0] = c->StartVertex();
    corners[1] = c->EndVertex();
    corners[2] = c->Next()->EndVertex();
    // Null marks the fourth corner as still open for the two searches that follow.
    corners[3] = nullptr;

    const gml_GeometricComponent* source = face.PtrOriginalGC();
    if (source && gml_GcHasAMapRegionProp(source)) {
        int count = 0, vertexCount = 0;
        const gml_VertexGI** mapped = gml_GetMapRgnCorners(source, count);
        const gml_VertexGI** vertices = gml_GetFaceVertices(&face, vertexCount);
        for (int i = 0; i < vertexCount; ++i) {
            const gml_GeometricComponent* from = vertices[i]->PtrOriginalGC();
            // Matches the component a vertex was derived from, not the vertex itself, because the
            // mapped corners belong to the original face.
            if (from && std::find(mapped, mapped + count, from) != mapped + count) corners[3] = vertices[i];
        }
        mem_Free(mapped);
        mem_Free(vertices);
        if (corners[3]) return;
    }
    // The sharpest start vertex from three coedges after c round to c.
    const gml_CoedgeGI* x = c->Next()->Next();
    // The three vertices already taken start c and the two coedges after it, so the search begins
    // one further on. With six coedges it compares the start vertices of the last three; at 100,
    // 90 and 170 degrees the second is taken.
    x = x ? x->Next() : nullptr;
    double smallest = 0.0;
    for (int guard = 0; x && x != c && guard < n; ++guard, x = x->Next()) {
        const double angle = AngleOr(x->StartVertex(), *x, face, 1.5 * kPi);
        // The first vertex is taken whatever its angle, which gives smallest its starting value;
        // on a tie the earlier vertex stays.
        if (!corners[3] || angle < smallest) {
            corners[3] = x->StartVertex();
            smallest = angle;
        }
    }
    if (!corners[3])
        mut_ThrowMesException("mut_MesherServices: Face without a subdivision corner was unacceptably found", kSource,
                              __LINE__);
}

// The sides follow the loop from its first coedge that starts at a corner, so sides[0] need not
// begin at corners[0].
gml_CoedgeList** mut_GetMPSQuadSides(const gml_FaceGI& face) {
    const gml_VertexGI* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    mut_GetMPSQuadVertices(face, corners);
    return SidesBetween(face, corners);
}

gml_CoedgeList** mut_GetFaceSidesSameCurve(const gml_FaceGI* face, int& count) {
    count = 0;
    if (!face || face->LoopCount() != 1)
        mut_ThrowMesException("mut_MesherServices: face is multi-connected", kSource, __LINE__);
    const int n = face->LoopCoedgeCount(1);
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    std::vector<gml_CoedgeList*> sides;
    for (int k = 0; k < n && c; ++k, c = c->Next()) {
        // The first coedge opens a side even when it shares its curve with the loop's last one;
        // that case is settled after the walk.
        if (sides.empty() || !SharesCurveWithPrevious(*c)) sides.push_back(new gml_CoedgeList());
        sides.back()->Append(*c);
    }
    // When the loop starts in the middle of a curve, its first and last sides are one side and are
    // joined here. The size test keeps a lone side from being joined to itself and deleted.
    if (sides.size() > 1 && sides.front()->GetCoedge(0)->CommonCurve(*sides.back()->GetCoedge(0))) {
        gml_CoedgeList* last = sides.back();
        for (const gml_CoedgeListNode* node = last->Last(); node; node = node->Previous())
            sides.front()->Append(*node->Data());
        delete last;
        sides.pop_back();
    }
    count = static_cast<int>(sides.size());
    return NewArray(sides);
}

// Each loop becomes one list as a whole, without splitting by curve: loop 1 goes to lists[0] and
// loop 2 to lists[1].
gml_CoedgeList** mut_GetFaceSidesSameCurveTwoLoops(const gml_FaceGI* face) {
    if (!face || face->LoopCount() != 2)
        mut_ThrowMesException("mut_MesherServices: face is multi-connected", kSource, __LINE__);
    gml_CoedgeList** lists = NewLists(2);
    for (int i = 1; i <= 2; ++i) {
        const int n = face->LoopCoedgeCount(i);
        const gml_CoedgeGI* c = face->LoopFirstCoedge(i);
        for (int k = 0; k < n && c; ++k, c = c->Next()) lists[i - 1]->Append(*c);
    }
    return lists;
}

// Works in stages, each of which can refuse the face: count corners from the vertex angles, choose
// where three, four or five sides start, compare side lengths when there are three or five, then
// limit the turning of each side and of opposite sides.
bool mut_GeomAppropAsMappable(const gml_FaceGI* face, bool splineMode) {
    if (!face || face->LoopCount() != 1) return false;
    const int n = face->LoopCoedgeCount(1);
    const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
    if (n < 3 || !first) return false;

    // The loop's coedges and the material angle at each start vertex.
    std::vector<const gml_CoedgeGI*> loop;
    std::vector<double> theta;
    // One composite coedge is enough to make the face count as composite, which rules out three or
    // five sides.
    bool composite = face->IsComposite();
    int corners = 0, goodCorners = 0, candidates = 0;
    const gml_CoedgeGI* c = first;
    for (int k = 0; k < n && c; ++k, c = c->Next()) {
        composite = composite || c->IsComposite();
        const gml_VertexGI* v = c->StartVertex();
        if (!v) return false;
        double angle = 0.0;
        try {
            angle = gml_GetMaterialAngle(*v, *c, *face);
        } catch (...) {
            return false;
        }
        if (angle > kReflexAbove) return false;
        if (angle < kCornerBelow) {
            ++corners;
            if (angle > kGoodCornerAbove && angle < kGoodCornerBelow) ++goodCorners;
        }
        // Every corner is also a candidate, since the candidate limit is the wider one.
        if (angle < kCandidateBelow) ++candidates;
        if (k >= 1 && corners >= 6) return false;
        loop.push_back(c);
        theta.push_back(angle);
    }
    const int m = static_cast<int>(loop.size());
    if (m < 3) return false;
    // Three candidates are enough only if all three are true corners; six corners are too many for
    // any of the cases below.
    if (candidates < 3 || (candidates == 3 && corners < 3) || corners >= 6) return false;

    // The positions in the loop where the sides start.
    std::vector<int> chosen;
    // Picks corners in loop order until the wanted number is reached; any other vertex met on the
    // way must be nearly straight, between about 170 and 200 degrees.
    auto cornersWithStraightSides = [&](int wanted) {
        for (int i = 0; i < m && static_cast<int>(chosen.size()) < wanted; ++i) {
            if (theta[i] < kCornerBelow)
                chosen.push_back(i);
            else if (theta[i] < kStraightFrom || theta[i] > kStraightTo)
                return false;
        }
        return static_cast<int>(chosen.size()) == wanted;
    };
    if (candidates == 3 && corners == 3) {
        if (composite || !cornersWithStraightSides(3)) return false;
    } else if (corners == 5) {
        if (composite || !cornersWithStraightSides(5)) return false;
    } else if (candidates == 4) {
        for (int i = 0; i < m && chosen.size() < 4; ++i)
            if (theta[i] < kCandidateBelow) chosen.push_back(i);
    } else {
        // At least five candidates are left here, so the four smallest angles are picked. For 90,
        // 140, 95, 100, 130 and 145 degrees these are positions 0, 2, 3 and 4.
        std::vector<bool> picked(m, false);
        for (int p = 0; p < 4; ++p) {
            int best = -1;
            for (int i = 0; i < m; ++i)
                if (!picked[i] && theta[i] < kPi && (best < 0 || theta[i] < theta[best])) best = i;
            if (best < 0) return false;
            picked[best] = true;
        }
        // Collected again in loop order, because the sides are cut in that order and not by angle.
        for (int i = 0; i < m; ++i)
            if (picked[i]) chosen.push_back(i);
    }
    const int sideCount = static_cast<int>(chosen.size());

    // The sides: from the first chosen position round the loop, a chosen position opens a side.
    std::vector<std::vector<int>> sides;
    for (int k = 0; k < m; ++k) {
        const int i = (chosen.front() + k) % m;
        // The walk begins at a chosen position, so a side exists before the first push_back. Seven
        // coedges with 1, 3, 4 and 6 chosen give the sides 1 2, 3, 4 5 and 6 0.
        if (std::find(chosen.begin(), chosen.end(), i) != chosen.end()) sides.emplace_back();
        sides.back().push_back(i);
    }

    if (sideCount == 3 || sideCount == 5) {
        double shortest = 0.0, longest = 0.0;
        for (std::size_t s = 0; s < sides.size(); ++s) {
            gml_CoedgeList list;
            for (int i : sides[s]) list.Append(*loop[i]);
            const double length = list.Length();
            if (s == 0 || length < shortest) shortest = length;
            if (s == 0 || length > longest) longest = length;
        }
        // Three sides of length 2, 5 and 7 have a ratio of 3.5 and are refused. The test for zero
        // comes first to protect the division.
        if (shortest <= 0.0 || longest / shortest > (sideCount == 3 ? 3.0 : 5.0)) return false;
    }

    // The turning of each side: away from the material (A) and towards it (B).
    bool evenTurning = true;
    std::vector<double> turning;
    std::vector<bool> oneWay;
    for (const std::vector<int>& side : sides) {
        double away = 0.0, towards = 0.0;
        bool single = true, small = false, large = false;
        for (std::size_t j = 0; j < side.size(); ++j) {
            const gml_CoedgeGI& e = *loop[side[j]];
            gsl_Point range;
            e.ParameterRange(range);
            bool concave = false, reliable = true;
            const double degrees = mut_GetEdgeSgmSubtendAng(e, *face, range.X(), range.Y(), splineMode, concave,
                                                            reliable);
            if (!reliable) return false;
            const double radians = degrees * kPi / 180.0;
            if (concave) {
                away += radians;
                single = false;
            } else {
                towards += radians;
            }
            if (degrees < 10.0) small = true;
            if (degrees > 20.0) large = true;
            // Joints inside a side add their departure from straight: 200 degrees adds 20 away,
            // 160 adds 20 towards. The side's first vertex is a corner between sides and is left
            // out.
            if (j > 0) {
                const double at = theta[side[j]];
                if (at > kPi) {
                    away += at - kPi;
                    single = false;
                } else {
                    towards += kPi - at;
                }
            }
            // Both sums only grow along the side, so the limits can be tested after each coedge.
            if (away > kOneWayTurn && towards > kOneWayTurn) return false;
            if ((sideCount == 3 || sideCount == 5) && away + towards > kOddSidesTurn) return false;
        }
        // One side that mixes a coedge under 10 degrees with one over 20 tightens the limit for
        // both pairs of opposite sides.
        if (small && large) evenTurning = false;
        turning.push_back(away + towards);
        oneWay.push_back(single);
    }

    if (sideCount == 4) {
        // 45 degrees when some side turns unevenly, about 70 when the corners are not all good,
        // otherwise 90.
        const double allowed = !evenTurning ? kPi / 4 : goodCorners != 4 ? kUnevenPairs : kPi / 2;
        for (int a = 0; a < 2; ++a) {
            const int b = a + 2;
            // Opposite sides of the same kind add up: 50 and 45 degrees exceed 90 and refuse the
            // face. Sides of different kinds, like the two arcs of a ring segment, bend together,
            // so only their difference counts: 60 against 50 passes.
            if (oneWay[a] == oneWay[b]) {
                if (turning[a] + turning[b] > kPi / 2) return false;
            } else if (std::fabs(turning[a] - turning[b]) > allowed) {
                return false;
            }
        }
    }
    return true;
}

// Adds a topological test to mut_GeomAppropAsMappable: a face whose loop runs along the same edge
// twice, as at a seam, is refused before any angle is measured.
bool mut_FaceAppropAsMappable(const gml_FaceGI* face, bool splineMode) {
    if (!face || face->LoopCount() != 1) return false;
    const int n = face->LoopCoedgeCount(1);
    const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
    if (n < 3 || !first) return false;
    const gml_CoedgeGI* c = first;
    for (int k = 0; k < n && c; ++k, c = c->Next()) {
        const gml_CoedgeGI* partner = c->NextOnEdge();
        // The walk over the edge's coedges ends at null or back at c; the guard bounds it if the
        // chain never returns to c.
        for (int guard = 0; partner && partner != c && guard < 1000; ++guard, partner = partner->NextOnEdge())
            if (partner->InSameLoop(c)) return false;
    }
    return mut_GeomAppropAsMappable(face, splineMode);
}
