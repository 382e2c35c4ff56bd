/*
 * Measures the angles between a face's boundary edges and builds corner, side and surface-kind
 * answers from them. Two paths lead from the angles: the side splitter and the four-sided test
 * classify each coedge's start vertex through mut_VertexStatus, while the map corner search ranks
 * the raw degrees so that it can still pick vertices when too few are sharp. An angle that throws
 * becomes 270 degrees or the reflex class, so a failed vertex is never a corner by class. Loops
 * are numbered from 1 and walked by Next(), bounded by the loop's coedge count because the chain
 * need not end in null.
 */
#include "mut/impl/mut_GeoServices.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceCorners.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
constexpr double kExact = 1e-8;   // equality and zero tests of the surface data

// The array holds the same vertex pointers as the vector, so freeing it leaves the vertices alone.
const gml_VertexGI** NewVertexArray(const std::vector<const gml_VertexGI*>& items) {
    if (items.empty()) return nullptr;
    auto** array = static_cast<const gml_VertexGI**>(mem_Malloc(sizeof(gml_VertexGI*) * items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) array[i] = items[i];
    return array;
}

// The 3-D material angle in degrees; 270 when it cannot be computed.
double AngleDegrees(const gml_VertexGI& v, const gml_CoedgeGI& c, const gml_FaceGI& f) {
    try {
        return gml_GetMaterialAngle(v, c, f) * kDegrees;
    } catch (...) {
        return 270.0;
    }
}

// Positions picked in turn: each pick takes the unpicked position of smallest rank, the earlier
// one on ties. Returns the picked vertices in loop order; empty when fewer positions remain than
// picks asked for.
std::vector<const gml_VertexGI*> Pick(const std::vector<const gml_VertexGI*>& vertices,
                                      const std::vector<double>& rank, int picks) {
    const int n = static_cast<int>(vertices.size());
    if (picks <= 0 || picks > n) return {};
    std::vector<bool> picked(n, false);
    // With ranks 0, 5, 0, -10 and two picks, position 3 goes first, then position 0 by the tie
    // rule; the result lists 0 before 3.
    for (int p = 0; p < picks; ++p) {
        int best = -1;
        double smallest = 360.0;
        for (int i = 0; i < n; ++i)
            if (!picked[i] && (best < 0 || rank[i] < smallest)) {
                best = i;
                smallest = rank[i];
            }
        picked[best] = true;
    }
    std::vector<const gml_VertexGI*> out;
    for (int i = 0; i < n; ++i)
        if (picked[i]) out.push_back(vertices[i]);
    return out;
}

bool IsCorner(const gml_CoedgeGI* c, const gml_FaceGI& face, double cornerTol, double reflexTol) {
    // A coedge without a start vertex is no corner, so it never opens a side.
    const gml_VertexGI* v = c->StartVertex();
    return v && mut_VertexStatus(*v, *c, face, cornerTol, reflexTol) == MUT_CORNER;
}

}  // namespace

double mut_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face) {
    try {
        const int kind = face.Type();
        // These two kinds are measured in 3-D; the others go through parameter space, so the
        // result can differ from the angle mut_VertexStatus uses.
        if (kind == 1 || kind == 6) return gml_GetMaterialAngle(vertex, coedge, face);
        return gml_GetMaterialAngleInParamSpace(vertex, coedge, face);
    } catch (...) {
        return 1.5 * kPi;
    }
}

mut_AngleType mut_VertexStatus(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face,
                               double cornerTolerance, double reflexTolerance) {
    double d = 0;
    try {
        d = gml_GetMaterialAngle(vertex, coedge, face) * kDegrees;
    } catch (...) {
        return MUT_REFLEX;
    }
    // With both tolerances at 30, 149 degrees is a corner, 150 and 210 are sides and 211 is
    // reflex. The corner bound is exclusive and the side bound inclusive.
    if (d < 180.0 - cornerTolerance) return MUT_CORNER;
    if (d <= 180.0 + reflexTolerance) return MUT_SIDE;
    return MUT_REFLEX;
}

const gml_VertexGI** mut_GetFaceMapCorners(const gml_FaceGI* face, int& count, int wanted, double tolerance,
                                           bool quadOnly) {
    count = 0;
    if (!face || face->LoopCount() < 1) return nullptr;
    // The loop count doubles as the number of the last loop.
    const int loop = face->LoopCount();
    const int n = face->LoopCoedgeCount(loop);
    const gml_CoedgeGI* first = face->LoopFirstCoedge(loop);
    if (n == 0 || !first) return nullptr;
    if ((!quadOnly && n < 3) || (quadOnly && n < 4)) return nullptr;

    std::vector<const gml_VertexGI*> vertices, candidates;
    std::vector<double> rank;
    int sharp = 0;
    const gml_CoedgeGI* c = first;
    for (int k = 0; k < n && c; ++k, c = c->Next()) {
        const gml_VertexGI* v = c->StartVertex();
        // A missing vertex counts as 270 degrees, so it ranks behind the real corners, but it
        // keeps its position and a pick can still return it as a null entry.
        const double d = v ? AngleDegrees(*v, *c, *face) : 270.0;
        vertices.push_back(v);
        // The offset is the same for all vertices, so the order is that of the angles: the
        // sharpest go first, not those nearest 90.
        rank.push_back(d - 90.0);
        if (d < 180.0 - tolerance) {
            candidates.push_back(v);
            if (d < 120.0) ++sharp;
        }
    }
    const int found = static_cast<int>(candidates.size());
    std::vector<const gml_VertexGI*> result;
    if (quadOnly) {
        // Pick works on all the vertices, not just the candidates: with three candidates it takes
        // those three and the next smallest angle.
        result = found == 4 ? candidates : Pick(vertices, rank, 4);
    } else if (found == 3 || found == 4) {
        result = candidates;
    } else if (found > 4 && sharp < 5) {
        // More than four candidates of which at most four are below 120 degrees: the four smallest
        // angles win.
        result = Pick(vertices, rank, 4);
    } else if (found == 5 && sharp == 5) {
        result = candidates;
    } else {
        // Reached with fewer than three candidates, or with more than five of which at least five
        // are sharp. Six sharp ones with wanted 5 give five corners, with wanted 6 three. A wanted
        // of 0 or less, when below the candidate count, gives none.
        result = Pick(vertices, rank, wanted < found ? wanted : 3);
    }
    count = static_cast<int>(result.size());
    return NewVertexArray(result);
}

int mut_GetFaceSides(const gml_FaceGI* face, gml_CoedgeList*** sides, double cornerTolerance,
                     double reflexTolerance) {
    std::vector<gml_CoedgeList*> lists;
    const int loops = face ? face->LoopCount() : 0;
    for (int i = 1; i <= loops; ++i) {
        const gml_CoedgeGI* c0 = face->LoopFirstCoedge(i);
        if (!c0) continue;
        // Each loop that has a first coedge replaces the sides of the one before, so only the last
        // such loop's sides survive.
        for (gml_CoedgeList* l : lists) delete l;
        lists.clear();
        const int n = face->LoopCoedgeCount(i);
        const gml_CoedgeGI* s = c0;
        int steps = 0;
        // Look for the first corner, giving up after one full round.
        while (s && steps < n && !IsCorner(s, *face, cornerTolerance, reflexTolerance)) {
            s = s->Next();
            ++steps;
        }
        if (!s || steps >= n) {
            // No corner: one side holding the whole loop.
            auto* side = new gml_CoedgeList();
            const gml_CoedgeGI* c = c0;
            for (int k = 0; k < n && c; ++k, c = c->Next()) side->Append(*c);
            lists.push_back(side);
            continue;
        }
        // Starting at a corner keeps the side that runs over the loop's first coedge in one piece.
        // With five coedges and corners at the starts of the second and fourth, the sides are 2-3
        // and 4-5-1.
        const gml_CoedgeGI* c = s;
        for (int k = 0; k < n && c; ++k, c = c->Next()) {
            // The empty test guarantees that a list exists before back() is used.
            if (IsCorner(c, *face, cornerTolerance, reflexTolerance) || lists.empty())
                lists.push_back(new gml_CoedgeList());
            lists.back()->Append(*c);
        }
    }
    const int count = static_cast<int>(lists.size());
    // A caller that passes null for sides wants only the count, so the lists are deleted here;
    // otherwise they pass to the caller.
    if (sides) {
        *sides = nullptr;
        if (count > 0) {
            *sides = static_cast<gml_CoedgeList**>(mem_Malloc(sizeof(gml_CoedgeList*) * lists.size()));
            for (int i = 0; i < count; ++i) (*sides)[i] = lists[i];
        }
    } else {
        for (gml_CoedgeList* l : lists) delete l;
    }
    return count;
}

void mut_DeleteSides(gml_CoedgeList** sides, int count) {
    for (int i = 0; sides && i < count; ++i) delete sides[i];
    mem_Free(sides);
}

bool mut_FaceFourSided(const gml_FaceGI& face, double cornerTolerance, double reflexTolerance) {
    const int loops = face.LoopCount();
    if (loops > 2 || (loops == 2 && !face.HasSingularity())) return false;
    const int n = face.LoopCoedgeCount(1);
    if (n < 4) return false;
    const gml_CoedgeGI* c = face.LoopFirstCoedge(loops);
    if (!c) return false;
    int corners = 0, reflex = 0;
    for (int k = 0; k < n && c; ++k, c = c->Next()) {
        const gml_VertexGI* v = c->StartVertex();
        // A missing vertex counts as reflex and so rules the face out.
        const mut_AngleType type = v ? mut_VertexStatus(*v, *c, face, cornerTolerance, reflexTolerance) : MUT_REFLEX;
        if (type == MUT_CORNER && ++corners > 4) return false;
        if (type == MUT_REFLEX && ++reflex > 1) return false;
    }
    // Side vertices don't matter: a rectangle with one edge split in two still passes.
    return corners == 4 && reflex == 0;
}

mut_ExplicitSurfType mut_GetExplicitSurfType(const gml_FaceGI* face) {
    // A null face gets kind 0 and ends as MUT_OTHER_SURFACE.
    const int kind = face ? face->Type() : 0;
    if (kind == 1 || kind == 3)
        mut_ThrowMesException("mut_GeoServices*** these surface types cannot be more explicit",
                              "mut/impl/mut_GeoServices", __LINE__);
    if (kind == 2) {
        gsl_Point centre;
        gsl_Vector axis, major;
        double ratio = 0, sine = 0, cosine = 0;
        face->GetConeSurfaceData(centre, axis, major, ratio, sine, cosine);
        const bool round = gsl_RealEqual(ratio, 1.0, kExact);
        // A zero sine means the wall doesn't taper, which makes the cone a cylinder.
        const bool straight = gsl_RealEqual(sine, 0.0, kExact);
        if (round) return straight ? MUT_CIRCULAR_CYLINDER : MUT_CIRCULAR_CONE;
        return straight ? MUT_ELLIPTIC_CYLINDER : MUT_ELLIPTIC_CONE;
    }
    if (kind == 4) {
        gsl_Point centre;
        gsl_Vector axis;
        double major = 0, minor = 0;
        face->GetTorusSurfaceData(centre, axis, major, minor);
        // Equality is tested first, so nearly equal radii never reach the comparisons below. The
        // negative test must precede the last one: major -1 with minor 5 would otherwise count as
        // a lemon.
        if (gsl_RealEqual(major, minor, kExact)) return MUT_TORUS_DEGENERATE;
        if (major < 0) return MUT_TORUS_NEGATIVE;
        return major < minor ? MUT_TORUS_LEMON : MUT_TORUS;
    }
    return MUT_OTHER_SURFACE;
}

double mut_GetAngle(const gsl_Point& p1, const gsl_Point& p2, const gsl_Point& p3, bool upward) {
    gsl_Vector a(p2, p1), b(p2, p3);
    a.Normalize();
    b.Normalize();
    const gsl_Vector n(0, 0, upward ? 1.0 : -1.0);
    const gsl_Vector c = a.Cross(n);
    // With p2 at the origin, p1 on +x and p3 on +y, upward gives c = -y and atan2(-1, 0) = -pi/2,
    // which wraps to 3 pi/2; with upward false the result is pi/2.
    double angle = std::atan2(b.Dot(c), b.Dot(a));
    if (angle < 0) angle += 2 * kPi;
    return angle;
}

bool mut_BiValentCombinedLine(gml_CoedgeList* list) {
    if (!list) return true;
    // The walk stops before the last node, so that coedge's end vertex isn't tested, even where
    // the chain closes on itself.
    for (const gml_CoedgeListNode* node = list->First(); node && node->Next(); node = node->Next()) {
        const gml_VertexGI* end = node->Data() ? node->Data()->EndVertex() : nullptr;
        // A node without a coedge, or a coedge without an end vertex, fails the test.
        if (!end || end->CountCircuits() != 2) return false;
    }
    return true;
}
