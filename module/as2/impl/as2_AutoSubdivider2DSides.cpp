// How far a face's boundary turns: the angle a coedge subtends (on the curve on a plane, on its
// triangulation points elsewhere), the sides of the face's first loop between its corners, how
// much a side turns, and how narrow the face gets beside a side.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_EdgeTurning.h"
#include "mut/impl/mut_MesException.h"

namespace {

// Gives the measures that tell whether a face's boundary turns too much for one piece.
// EdgeSubtendedAngle is the base test: it answers true when a coedge stays within a limit and
// hands back the angle in degrees. LoopSides cuts the first loop at its sharp vertices, and the
// two split methods pass the result on as coedge lists; the vertex angles kept in step with them
// let the turn tests add the bends between coedges to those within them. The radius search instead
// walks the medial axis from node to node, relying on visited flags stored on the axis edges,
// which have to be cleared before a search starts.
constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
constexpr int kCoedgeFaceMismatch = 3;
constexpr int kStraight = 1;
constexpr int kSpline = 3;
constexpr int kPlane = 1;
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// Which way the boundary bends at B between A and C in the virtual plane: positive when it bends
// away from the face (B lies on the side of the chord A->C away from the material, which is on
// the left of a coedge when the face is aligned), negative when it bends into the face.
double BendSign(const dtr_DelPoint* a, const dtr_DelPoint* b, const dtr_DelPoint* c, bool aligned) {
    // Twice the signed area of triangle A, B, C. With A (0,0), B (1,-1), C (2,0) it is 1*0 -
    // (-1)*2 = 2: B lies to the right of the chord, so an aligned face bends outwards there. Only
    // the sign is meaningful, since the size grows with the point spacing.
    const double s = (b->x(true) - a->x(true)) * (c->y(true) - a->y(true)) -
                     (b->y(true) - a->y(true)) * (c->x(true) - a->x(true));
    return aligned ? s : -s;
}

// The angle (degrees) at A between the directions to C and to B.
double AngleAt(const dtr_DelPoint* a, const dtr_DelPoint* b, const dtr_DelPoint* c) {
    const gsl_Vector ac(c->x(true) - a->x(true), c->y(true) - a->y(true), 0.0);
    const gsl_Vector ab(b->x(true) - a->x(true), b->y(true) - a->y(true), 0.0);
    return ac.NormalizedCopy().AngleWith(ab.NormalizedCopy()) * kDegrees;
}

}  // namespace

// ---- subtended angle of an edge --------------------------------------------------------------

bool as2_AutoSubdivider2D::EdgeSubtendedAngle(const gml_CoedgeGI* coedge, const gml_FaceGI* face, double limit,
                                              double& angle) {
    // True means the coedge needs no attention, either because its angle is within the limit or
    // because it bends into the face. The angle can be nonzero even then, so callers have to go by
    // the result before using it.
    angle = 0.0;
    if (coedge->Type() == kStraight) return true;
    bool concave = false;
    if (face->Type() == kPlane) {
        angle = mut_GetEdgeSubtendAng(*coedge, *face, true, concave);
        // A concave edge passes whatever its angle, so the limit binds convex edges only.
        return concave || angle <= limit;
    }

    GetMedialAxis(face);
    dtr_Triang2D* ddt = GetFaceDDT(face);
    const dtr_SegLink* segment = ddt ? ddt->EdgeSegment(coedge) : nullptr;
    if (!segment)
        mut_MesException(atr_String(as2_MessageText(kCoedgeFaceMismatch)), false).Throw(kSource, __LINE__);
    const int n = segment->NoPtsOnEdge();
    std::vector<const dtr_DelPoint*> p(n);
    for (int i = 0; i < n; ++i) p[i] = ddt->GetDPoint(segment->DelPt(i));
    const bool aligned = ddt->FaceIsAligned();

    double real = 0.0;
    double parametric = 0.0;
    bool convex = false;
    if (coedge->Type() == kSpline) {
        for (int i = 1; i <= n - 2; ++i) {
            if (BendSign(p[i - 1], p[i], p[i + 1], aligned) <= 0.0) continue;
            convex = true;
            // The angle at the first point of a triple is half the arc between the other two, so
            // weight 2 restores that arc. The triples leave the first arc of the edge out, and the
            // extra 1 at both ends makes up for it: five even points over 80 degrees give 10 per
            // triple, and 30 + 20 + 30 = 80.
            const double weight = (i == 1 || i == n - 2) ? 3.0 : 2.0;
            parametric += weight * AngleAt(p[i - 1], p[i], p[i + 1]);
        }
    } else {
        real = mut_GetEdgeSubtendAng(*coedge, *face, true, concave);
        convex = !concave;
        if (n < 2) return true;
        if (BendSign(p[0], p[(n + 1) / 2], p[n - 1], aligned) < 0.0) return true;
        // A closed edge has the same point at both ends, so there is no chord to measure against.
        // It is reported as a full turn and fails whatever the limit.
        if (coedge->StartVertex() == coedge->EndVertex()) {
            angle = 360.0;
            return false;
        }
        // The angle at the start between the chord and the middle point spans half the arc from
        // the circumference, hence a quarter of the whole: a 90 degree arc measures 22.5 here,
        // times 4 is 90.
        parametric = 4.0 * AngleAt(p[0], p[n / 2], p[n - 1]);
    }
    angle = parametric;
    // The real angle is only printed, never tested, and stays 0 for a spline, whose branch does
    // not compute it.
    if (typ_DebugFlags::GetDebugFlags(805) > 1) {
        pnt_PrettyPrint::StartDebug(__FILE__, __LINE__);
        pnt_debugPrint << "Angle subtended by edge (real angle)\n" << real << "\n";
        pnt_debugPrint << "Angle subtended by edge (parametric angle)\n" << angle << "\n";
        pnt_PrettyPrint::EndDebug();
    }
    return !(convex && angle > limit);
}

bool as2_AutoSubdivider2D::AllCoedgesWithinSubtendedLimit(const gml_FaceGI* face, double limit,
                                                          const gml_CoedgeGI*& worst, bool allCurves) {
    // Stays null when every tested coedge passes. Otherwise it ends as the failing coedge with the
    // largest angle, the earlier one on a tie.
    worst = nullptr;
    double worstAngle = 0.0;
    bool within = true;
    for (int loop = 1; loop <= face->LoopCount(); ++loop) {
        const gml_CoedgeGI* c = face->LoopFirstCoedge(loop);
        const int count = face->LoopCoedgeCount(loop);
        // The count ends the walk, so a loop whose last coedge links back to the first is still
        // covered once.
        for (int k = 0; c && k < count; ++k, c = c->Next()) {
            if (!allCurves && c->Type() == 2) continue;
            double angle = 0.0;
            if (EdgeSubtendedAngle(c, face, limit, angle)) continue;
            within = false;
            if (!worst || angle > worstAngle) {
                worst = c;
                worstAngle = angle;
            }
        }
    }
    return within;
}

// ---- sides of a face -------------------------------------------------------------------------

namespace {

// Start value for the minimum search, and also the result when no radius is found, so callers have
// to read it as "no bound".
constexpr double kNoRadius = 1e21;

// One run of coedges in loop order. angles[i] is the material angle at the end of coedges[i], so
// both vectors have equal length and the last angle belongs to the vertex that ends the side.
struct LoopSide {
    std::vector<const gml_CoedgeGI*> coedges;
    std::vector<double> angles;
};

double MaterialAngleDegrees(const gml_CoedgeGI& arriving, const gml_CoedgeGI& leaving, const gml_FaceGI& face) {
    // The angle is taken at the vertex where the arriving coedge ends, so the two coedges must be
    // given in loop order.
    return gml_GetMaterialAngle(*arriving.EndVertex(), leaving, arriving, face) * kDegrees;
}

// The sides of the face's first loop, cut at vertices whose material angle is below `lo`; a run
// that closes the loop without a corner at the loop's start joins the front of the first side.
std::vector<LoopSide> LoopSides(const gml_FaceGI* face, double lo) {
    std::vector<LoopSide> sides;
    if (!face || face->LoopCount() < 1) return sides;
    const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
    const int n = face->LoopCoedgeCount(1);
    if (!first || n < 1) return sides;
    LoopSide open;
    open.coedges.push_back(first);
    const gml_CoedgeGI* current = first;
    for (int k = 1; k < n; ++k) {
        const gml_CoedgeGI* next = current->Next();
        if (!next) break;
        const double a = MaterialAngleDegrees(*current, *next, *face);
        open.angles.push_back(a);
        // The corner angle is stored before the cut, so it stays with the side that ends there,
        // and the next coedge opens a new side.
        if (a < lo) {
            sides.push_back(std::move(open));
            open = LoopSide();
        }
        open.coedges.push_back(next);
        current = next;
    }
    const double a = MaterialAngleDegrees(*current, *first, *face);
    // The closing vertex is handled apart because the loop above stops before it. With no corner
    // found so far the whole loop is one side, even if this vertex is smooth.
    if (a < lo || sides.empty()) {
        open.angles.push_back(a);
        sides.push_back(std::move(open));
        return sides;
    }
    // Takes four coedges with angles 90, 180, 90 and, at the closing vertex, 180, and lo at 150.
    // The cuts give {1} and {2, 3} with {4} still open; the smooth closing vertex joins it to the
    // front, leaving {4, 1} with angles 180, 90 and {2, 3}. The closing angle must go in between
    // the two angle runs to keep them in step with the coedges.
    LoopSide& front = sides.front();
    open.coedges.insert(open.coedges.end(), front.coedges.begin(), front.coedges.end());
    open.angles.push_back(a);
    open.angles.insert(open.angles.end(), front.angles.begin(), front.angles.end());
    front = std::move(open);
    return sides;
}

gml_CoedgeList* ListOf(const LoopSide& side) {
    // The smart pointer keeps the list from leaking if an append throws. After the release the
    // caller has to take ownership.
    auto list = std::make_unique<gml_CoedgeList>();
    for (const gml_CoedgeGI* c : side.coedges) list->Append(*c);
    return list.release();
}

bool SkippedAlongSide(const max_MedialAxisNode* node) {
    // A missing node or triangle counts as unknown type and so is not skipped. A false result
    // therefore does not prove there is a triangle, and SmallestRadiusFrom tests for that itself.
    const dtr_TriType type = node && node->Triangle() ? node->Triangle()->type() : dtr_UNKNOWN_TYPE;
    return type == dtr_C_TYPE || type == dtr_T_TYPE || type == dtr_F_TYPE || type == dtr_CE_TYPE;
}

double ApproxRadius(const dtr_DelTri* t, const gml_FaceGI* face) {
    return const_cast<dtr_DelTri*>(t)->ApproxCircumRadius(face);
}

// Inner vertex i of the side lies between two coedges on different curves.
bool BetweenCurves(const gml_CoedgeList& side, int i) {
    const gml_CoedgeGI* a = side.GetCoedge(i);
    const gml_CoedgeGI* b = side.GetCoedge(i + 1);
    return a && b && !a->CommonCurve(*b);
}

// A vertex without a stored angle counts as straight, which adds no turn to any of the sums below.
double AngleOf(const omu_Varray<double>& angles, int i) { return i < angles.length() ? angles[i] : 180.0; }

}  // namespace

void as2_AutoSubdivider2D::SplitLoopIntoSides(const gml_FaceGI* face, omu_ObjVarray<gml_CoedgeList>& sides, double lo,
                                              double /*hi*/, omu_ObjVarray<omu_Varray<double>>& angles,
                                              int& count) const {
    // Counts the sides added by this call alone. The arrays are appended to, not cleared, so sides
    // and angles match by index only if they had equal lengths on entry.
    count = 0;
    for (const LoopSide& side : LoopSides(face, lo)) {
        sides.append(ListOf(side));
        auto values = std::make_unique<omu_Varray<double>>();
        for (double a : side.angles) values->append(a);
        angles.append(values.release());
        ++count;
    }
}

void as2_AutoSubdivider2D::SplitLoopIntoSidesPlain(const gml_FaceGI* face, omu_ObjVarray<gml_CoedgeList>& sides,
                                                   double lo, double /*hi*/, int& count) const {
    count = 0;
    for (const LoopSide& side : LoopSides(face, lo)) {
        sides.append(ListOf(side));
        ++count;
    }
}

bool as2_AutoSubdivider2D::SideTurnExcess(const gml_FaceGI* face, const gml_CoedgeList& side,
                                          const omu_Varray<double>& angles, double& sum) {
    // Adds the angles of coedges that fail a 3 degree limit and the bends into the face at inner
    // vertices. A 40 degree coedge and a vertex of 200 between different curves give 40 + 20 = 60.
    // The result tells whether anything was added.
    sum = 0.0;
    bool added = false;
    for (const gml_CoedgeListNode* n = side.First(); n; n = n->Next()) {
        double angle = 0.0;
        if (EdgeSubtendedAngle(n->Data(), face, 3.0, angle)) continue;
        sum += angle;
        added = true;
    }
    // Stops one short of the size because the last angle is at the side's end, not inside it.
    for (int i = 0; i + 1 < side.Size(); ++i) {
        const double v = AngleOf(angles, i);
        if (v > 180.0 && BetweenCurves(side, i)) {
            sum += v - 180.0;
            added = true;
        }
    }
    return added;
}

bool as2_AutoSubdivider2D::IsSideTooCurved(const gml_FaceGI* face, const gml_CoedgeList& side,
                                           const omu_Varray<double>& angles) {
    double curvature = 0.0;
    for (const gml_CoedgeListNode* n = side.First(); n; n = n->Next()) {
        double angle = 0.0;
        if (!EdgeSubtendedAngle(n->Data(), face, 3.0, angle)) curvature += angle;
    }
    // Each inner vertex between different curves that is nearly straight or reflex tightens the
    // limit by a fifth, down to a floor of 30. From 60, vertices of 178 and 190 leave 38.4, and
    // the second also adds 10 to the curvature, so a 30 degree coedge makes 40 and the side is too
    // curved.
    double limit = m_AcceptableAngle;
    for (int i = 0; i + 1 < side.Size(); ++i) {
        if (!BetweenCurves(side, i)) continue;
        const double v = AngleOf(angles, i);
        if (v > 175.0) limit *= 0.8;
        if (v > 180.0) curvature += v - 180.0;
    }
    if (limit < 30.0) limit = 30.0;
    return limit < curvature;
}

double as2_AutoSubdivider2D::SideSubtendedAngle(const gml_FaceGI* face, const gml_CoedgeList& side,
                                                const omu_Varray<double>& angles) const {
    // Turns into and away from the face are summed apart so that they do not cancel, and the
    // larger sum is returned. A convex 90 degree edge with vertices of 200 and 150 gives 20
    // against 90 + 30, so 120. Unlike the tests above, small angles count too, as do vertices
    // within one curve.
    double concaveSum = 0.0, convexSum = 0.0;
    for (const gml_CoedgeListNode* n = side.First(); n; n = n->Next()) {
        bool concave = false;
        const double angle = mut_GetEdgeSubtendAng(*n->Data(), *face, true, concave);
        (concave ? concaveSum : convexSum) += angle;
    }
    for (int i = 0; i + 1 < side.Size(); ++i) {
        const double v = AngleOf(angles, i);
        if (v > 180.0)
            concaveSum += v - 180.0;
        else
            convexSum += 180.0 - v;
    }
    return concaveSum >= convexSum ? concaveSum : convexSum;
}

double as2_AutoSubdivider2D::SmallestRadiusAlongSide(const gml_CoedgeList& side, max_MedialAxis* axis,
                                                     const gml_FaceGI* face) const {
    double radius = kNoRadius;
    if (!axis) return radius;
    // Cleared once for the whole side, not per coedge, so an axis edge crossed for one coedge is
    // not crossed again for a later one.
    axis->SetMAEdgesVisited(false);
    for (const gml_CoedgeListNode* n = side.First(); n; n = n->Next()) {
        const gml_CoedgeGI* coedge = n->Data();
        for (const max_MedialAxisNode* node : axis->MANodes()) {
            if (SkippedAlongSide(node) || !node->AssociatedWithCoedge(*coedge)) continue;
            SmallestRadiusFrom(coedge, node, face, radius);
            // One start node per coedge is enough for this search; further nodes are reached only
            // through the axis edges.
            break;
        }
    }
    return radius;
}

// Depth first as a recursion through the nodes would go, on an explicit stack: a node's radial
// edges are taken in slot order, and the walk goes on from an edge's far node before the next
// edge of the node is taken.
void as2_AutoSubdivider2D::SmallestRadiusFrom(const gml_CoedgeGI* coedge, const max_MedialAxisNode* node,
                                              const gml_FaceGI* face, double& radius) const {
    // The radius is both input and output and can only shrink, which lets the caller carry one
    // minimum across all coedges.
    if (!node || !node->Triangle() || !coedge) return;
    struct Frame {
        const max_MedialAxisNode* node;
        std::int8_t slot;
    };
    std::vector<Frame> stack;
    auto enter = [&](const max_MedialAxisNode* n) {
        radius = std::fmin(radius, ApproxRadius(n->Triangle(), face));
        stack.push_back({n, 0});
    };
    enter(node);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.slot >= 3) {
            stack.pop_back();
            continue;
        }
        // The slot moves on before the edge is followed, so when the walk returns to this node it
        // resumes with the next edge.
        max_MedialAxisEdge* edge = top.node->RadialEdge(top.slot++);
        if (!edge || edge->Visited()) continue;
        // Marked before the far node is looked at, so the walk cannot come back over the same edge
        // and ends even where the axis forms a ring.
        edge->SetVisited(true);
        const max_MedialAxisNode* other = edge->GetOtherNode(top.node);
        if (!other || !other->Triangle() || SkippedAlongSide(other) || !other->AssociatedWithCoedge(*coedge)) continue;
        // The triangles along an edge count only once its far node is accepted, so an edge leading
        // away from the coedge does not lower the radius.
        for (int i = 0; i < edge->NumTriangles(); ++i)
            radius = std::fmin(radius, ApproxRadius(edge->GetTriangle(i), face));
        enter(other);  // `top` is not used after this: the push may move the frames
    }
}
