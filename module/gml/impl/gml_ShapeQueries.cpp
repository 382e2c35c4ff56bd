/*
 * Answers questions about a model's faces and edges by following two kinds of links: Next around a
 * loop and NextOnEdge around the coedges of one edge. The edge and face searches append to the
 * caller's list. gml_GetAspectRatio cuts a face's boundary into side chains at its seams or
 * corners; gml_GetBlendData takes four such chains, measures how the normal turns between opposite
 * ones, and frees them. The helpers report a missing normal or angle as false or zero.
 */
#include "gml/impl/gml_ShapeQueries.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Bounds each walk along Next or NextOnEdge, so links that never return to the start still end.
constexpr int kMaxWalk = 1000000;
// A loop vertex is a corner of the face when the material angle there differs from pi by more.
constexpr double kCornerTolerance = 20.0 / 180.0 * M_PI;
// Spring sides of a blend meet their neighbours within this angle.
constexpr double kTangentTolerance = 5.0 / 180.0 * M_PI;

std::vector<const gml_CoedgeGI*> FaceLoop(const gml_FaceGI& face, int n) { return gml_LoopCoedges(face.LoopFirstCoedge(n)); }

// The coedge's partner on the same edge, or null.
const gml_CoedgeGI* Partner(const gml_CoedgeGI* c) {
    const gml_CoedgeGI* p = c ? c->NextOnEdge() : nullptr;
    return p == c ? nullptr : p;
}

// Both coedges of some edge lie in the loop: the edge is a seam of the loop.
bool IsLoopSeam(const gml_CoedgeGI* c, const std::vector<const gml_CoedgeGI*>& loop) {
    for (const gml_CoedgeGI* o : loop)
        if (o != c && o->SameEdge(c)) return true;
    return false;
}

// Adds each coedge of the face list's loops (faces only) to `out`.
void ForEachFaceCoedge(const omu_ObjVarray<gml_GeometricComponent>& faces,
                       const std::function<void(const gml_CoedgeGI*)>& use) {
    for (int i = 0; i < faces.length(); ++i) {
        const auto* face = dynamic_cast<const gml_FaceGI*>(faces.at(i));
        if (!face) continue;
        for (int n = 1; n <= face->LoopCount(); ++n)
            for (const gml_CoedgeGI* c : FaceLoop(*face, n)) use(c);
    }
}

// One coedge per partner ring, the first met; marks the ring in `seen`.
bool FirstOfRing(const gml_CoedgeGI* c, omi_BlkBitVect& seen) {
    if (!c || c->GetGCIndex() <= 0 || seen.Test(c->GetGCIndex())) return false;
    const gml_CoedgeGI* p = c;
    // Marks the whole ring, so a partner met later is refused. The walk also ends at a null link.
    for (int guard = 0; p && guard < kMaxWalk; ++guard) {
        if (p->GetGCIndex() > 0) seen.Set(p->GetGCIndex());
        p = p->NextOnEdge();
        if (p == c) break;
    }
    return true;
}

// The angle is taken at the coedge's start. With the 20 degree tolerance, 90 degrees is a corner
// and 170 is not; a missing vertex or angle counts as smooth.
bool IsCorner(const gml_CoedgeGI* c, const gml_FaceGI& face) {
    const gml_VertexGI* v = c->StartVertex();
    if (!v) return false;
    try {
        const double a = gml_GetMaterialAngle(*v, *c, face);
        return std::fabs(a - M_PI) > kCornerTolerance;
    } catch (gml_NotFoundException) {
        return false;
    }
}

gml_CoedgeList* ChainOf(const std::vector<const gml_CoedgeGI*>& coedges) {
    auto* chain = new gml_CoedgeList;
    for (const gml_CoedgeGI* c : coedges) chain->Append(*c);
    return chain;
}

gsl_Point MidPointOf(const gml_CoedgeList& chain) {
    // The mid-point of the chain's middle coedge (by length).
    const double half = 0.5 * chain.Length();
    double run = 0.0;
    for (int i = 0; i < chain.Size(); ++i) {
        const gml_CoedgeGI* c = chain.GetCoedge(i);
        const double l = c->EdgeLength();
        // With lengths 2, 3 and 5, half is 5 and the second coedge reaches it. The last coedge is
        // accepted regardless, in case rounding leaves the sum short of half.
        if (run + l >= half || i + 1 == chain.Size()) {
            gsl_Point p;
            c->EvaluateMidPoint(p);
            return p;
        }
        run += l;
    }
    return gsl_Point();
}

// ratio >= 1 from a length over a width; long is whether the length was the larger.
bool Ratio(double length, double width, double& ratio, bool& longer) {
    // Refusing sizes of zero or less protects the division. Length 2 over width 8 gives ratio 4
    // with longer false; equal sizes give 1 with longer true.
    if (length <= 0.0 || width <= 0.0) return false;
    longer = length >= width;
    ratio = longer ? length / width : width / length;
    return true;
}

// Overwrites without deleting, so the slots must not hold chains that someone still has to free.
void ClearSides(gml_CoedgeList** sides, int from) {
    for (int i = from; i < 4; ++i) sides[i] = nullptr;
}

// Always returns false, so a failing query can free its chains, reset its count and return in one
// statement. Nulling the slots makes a second call harmless.
bool FreeSides(gml_CoedgeList** sides, int& count) {
    for (int i = 0; i < 4; ++i) {
        delete sides[i];
        sides[i] = nullptr;
    }
    count = 0;
    return false;
}

// Evaluates at the foot of p, so p need not lie exactly on the surface. After false, n is not
// usable.
bool NormalAt(const gml_FaceGI& face, const gsl_Point& p, gsl_Vector& n) {
    gsl_Point foot;
    face.ProjectOntoSurf(p, foot);
    if (face.EvaluateNormal(n, foot) == 0 || n.IsZero()) return false;
    n.Normalize();
    return true;
}

// Curvature sense of the face across the coedge's edge at p: +1 when its normal turns towards
// the direction of travel into the face (convex), -1 against it, 0 when flat or unknown.
int BendSense(const gml_CoedgeGI& c, const gml_FaceGI& face, const gsl_Point& p, double step) {
    gsl_Vector n;
    if (!NormalAt(face, p, n)) return 0;
    gsl_Vector t;
    c.EvaluateTangent(t, c.EvaluateParameter(p));
    if (t.IsZero()) return 0;
    t.Normalize();
    gsl_Vector d = n.Cross(t);
    if (d.IsZero()) return 0;
    d.Normalize();
    gsl_Point q;
    face.ProjectOntoSurf(p + d * step, q);
    if (face.PointContainment(&q) == 1) {
        d = -d;
        face.ProjectOntoSurf(p + d * step, q);
    }
    gsl_Vector nq;
    if (!NormalAt(face, q, nq)) return 0;
    // Over a small step the turn is about step times curvature, so the threshold below amounts to
    // a curvature of 1e-9. Around a cylinder of radius 10 with outward normal, a step of 0.01
    // gives about 0.001, hence +1.
    const double turn = (nq - n).Dot(d);
    if (std::fabs(turn) < 1e-9 * step) return 0;
    return turn > 0.0 ? 1 : -1;
}

}  // namespace

// --- short edges and small faces -------------------------------------------------------------

void gml_GetShortEdges(const gml_GeometricModel& model, const double& length,
                       omu_ObjVarray<gml_GeometricComponent>& list) {
    omi_BlkBitVect seen;
    const auto& coedges = model.GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(coedges.at(i));
        // FirstOfRing must come first: it marks the ring even when the edge is too long, and it
        // refuses the null of a failed cast.
        if (FirstOfRing(c, seen) && c->EdgeLength() < length) list.append(const_cast<gml_CoedgeGI*>(c));
    }
}

void gml_GetShortEdges(const omu_ObjVarray<gml_GeometricComponent>& faces, const double& length,
                       omu_ObjVarray<gml_GeometricComponent>& list) {
    // One bit vector serves all the faces, so an edge shared by two listed faces is appended once.
    omi_BlkBitVect seen;
    ForEachFaceCoedge(faces, [&](const gml_CoedgeGI* c) {
        if (FirstOfRing(c, seen) && c->EdgeLength() < length) list.append(const_cast<gml_CoedgeGI*>(c));
    });
}

void gml_GetSmallFaces(const gml_GeometricModel& model, std::uint32_t instance, double area,
                       cow_List<gml_InstanceGC>& list) {
    gml_GetSmallFaces(model.GetComps(FACE_TYPE), instance, area, list);
}

void gml_GetSmallFaces(const omu_ObjVarray<gml_GeometricComponent>& faces, std::uint32_t instance, double area,
                       cow_List<gml_InstanceGC>& list) {
    // With area 1 and a tolerance of 0.001 the limit is 0.999, so a face of 0.9995 is not listed.
    const double limit = area - gsl_Util::GetTolerance(0);
    for (int i = 0; i < faces.length(); ++i) {
        const auto* face = dynamic_cast<const gml_FaceGI*>(faces.at(i));
        if (face && !face->AreaGreaterThan(limit)) list.Append(gml_InstanceGC(face, instance));
    }
}

// --- sides and aspect ratio ------------------------------------------------------------------

bool gml_GetAspectRatio(const gml_FaceGI* face, double& ratio, int& sides, gml_CoedgeList** sideChains,
                        bool& closed, bool& longPair) {
    // Set before the first test, so the outputs are defined on every return.
    ratio = 0.0;
    sides = 0;
    closed = false;
    longPair = false;
    if (!sideChains) return false;
    ClearSides(sideChains, 0);
    if (!face) return false;
    const int loops = face->LoopCount();
    const bool surfaceClosed = face->ClosedInU() || face->ClosedInV();

    if (loops == 2 && surfaceClosed) {
        const std::vector<const gml_CoedgeGI*> a = FaceLoop(*face, 1), b = FaceLoop(*face, 2);
        if (a.empty() || b.empty()) return false;
        closed = true;
        sideChains[0] = ChainOf(a);
        sideChains[1] = ChainOf(b);
        sides = 2;
        gsl_Point p, foot;
        // The width is a single sample, from the first loop's first coedge to the nearest point of
        // the other loop. A cylinder of radius 1 and height 10 gives 6.28 against 10: ratio about
        // 1.59, longPair false.
        a.front()->EvaluateMidPoint(p);
        sideChains[1]->ClosestFootPoint(p, foot);
        const double mean = 0.5 * (sideChains[0]->Length() + sideChains[1]->Length());
        if (!Ratio(mean, p.GetDistance(foot), ratio, longPair)) return FreeSides(sideChains, sides);
        return true;
    }
    if (loops != 1) return false;
    const std::vector<const gml_CoedgeGI*> loop = FaceLoop(*face, 1);
    if (loop.empty()) return false;
    const int n = static_cast<int>(loop.size());

    std::vector<bool> seam(n);
    bool anySeam = false;
    // The |= does not short-circuit, so every entry of seam is filled, as the split below needs.
    for (int i = 0; i < n; ++i) anySeam |= (seam[i] = IsLoopSeam(loop[i], loop));
    if (anySeam) {
        // An edge met twice on a surface that closes in neither direction, such as a slit in a
        // plane, gives no closed face to measure.
        if (!surfaceClosed) return false;
        // Start after a seam coedge: chain, seam coedge, chain, (its partner).
        int s = 0;
        while (s < n && !seam[s]) ++s;
        std::vector<const gml_CoedgeGI*> parts[3];
        int part = 0;
        // k stays below n, so the walk never returns to the seam coedge it started after. For a
        // loop c0, a, c1, b, where a and b share an edge, the parts are c1, b and c0.
        for (int k = 1; k < n; ++k) {
            const int i = (s + k) % n;
            if (!seam[i]) {
                parts[part].push_back(loop[i]);
            } else if (part == 0) {
                parts[1].push_back(loop[i]);
                part = 2;
            } else {
                break;
            }
        }
        // Seam coedges in a row can leave a part empty, as when the loop consists of seams only;
        // no chain has been made yet, so nothing needs freeing.
        if (parts[0].empty() || parts[1].empty() || parts[2].empty()) return false;
        closed = true;
        for (int i = 0; i < 3; ++i) sideChains[i] = ChainOf(parts[i]);
        sides = 3;
        const double mean = 0.5 * (sideChains[0]->Length() + sideChains[2]->Length());
        if (!Ratio(mean, sideChains[1]->Length(), ratio, longPair)) return FreeSides(sideChains, sides);
        return true;
    }

    std::vector<int> corners;
    for (int i = 0; i < n; ++i)
        if (IsCorner(loop[i], *face)) corners.push_back(i);
    const int count = static_cast<int>(corners.size());
    if (count < 2 || count > 4) return false;
    for (int k = 0; k < count; ++k) {
        std::vector<const gml_CoedgeGI*> side;
        const int from = corners[k], to = corners[(k + 1) % count];
        // The index runs past n and wraps, so coedges before the first corner join the last side.
        // With n = 5 and corners 1, 3 and 4, the last side takes coedges 4 and 0 and stops at 1.
        for (int i = from; side.empty() || i % n != to; ++i) side.push_back(loop[i % n]);
        sideChains[k] = ChainOf(side);
    }
    sides = count;
    double len[4] = {0, 0, 0, 0};
    for (int k = 0; k < count; ++k) len[k] = sideChains[k]->Length();
    if (count == 4) {
        const double a = 0.5 * (len[0] + len[2]), b = 0.5 * (len[1] + len[3]);
        if (!Ratio(a, b, ratio, longPair)) return FreeSides(sideChains, sides);
        return true;
    }
    if (count == 2) {
        // The two sides meet at both corners, so the width is taken between their middles.
        const double width = MidPointOf(*sideChains[0]).GetDistance(MidPointOf(*sideChains[1]));
        if (!Ratio(0.5 * (len[0] + len[1]), width, ratio, longPair)) return FreeSides(sideChains, sides);
        return true;
    }
    const double longest = std::max({len[0], len[1], len[2]});
    const double area = face->GetFacetsArea();
    if (longest <= 0.0 || area <= 0.0) return FreeSides(sideChains, sides);
    // The height onto the longest side is twice the area over that side: side 10 with area 10 has
    // height 2 and ratio 5. Unlike Ratio, this does not force a result of at least 1.
    ratio = longest * longest / (2.0 * area);
    return true;
}

// --- blends and curvature ----------------------------------------------------------------------

bool gml_GetBlendData(const gml_FaceGI* face, const gsl_Point& point, bool tangentSprings, double& radius,
                      double& subtendedAngle) {
    radius = 0.0;
    subtendedAngle = 0.0;
    if (!face || face->Type() == 1) return false;
    double ratio = 0.0;
    int count = 0;
    bool closed = false, longPair = false;
    gml_CoedgeList* sides[4] = {nullptr, nullptr, nullptr, nullptr};
    if (!gml_GetAspectRatio(face, ratio, count, sides, closed, longPair) || count != 4 || closed) {
        FreeSides(sides, count);
        return false;
    }
    // The spring pair: the opposite sides across which the normal turns most.
    double turn[2] = {-1.0, -1.0};
    for (int k = 0; k < 2; ++k) {
        gsl_Vector a, b;
        if (NormalAt(*face, MidPointOf(*sides[k]), a) && NormalAt(*face, MidPointOf(*sides[k + 2]), b))
            turn[k] = a.AngleWith(b);
    }
    // A pair whose normals were not both found keeps -1 and loses to a measured one. On a
    // quarter-round one pair turns by pi/2 and the other by 0; a tie goes to the first pair.
    const int spring = turn[1] > turn[0] ? 1 : 0;
    bool ok = turn[spring] > 0.0;
    if (ok && tangentSprings) {
        for (int k : {spring, spring + 2}) {
            // One coedge without a partner, or with too wide an angle, rejects the face; no
            // further coedge is tested.
            for (int i = 0; ok && i < sides[k]->Size(); ++i) {
                const gml_CoedgeGI* c = sides[k]->GetCoedge(i);
                const gml_CoedgeGI* p = Partner(c);
                double angle = 0.0;
                ok = p && c->ApproxAngleBetweenFaces(*p, angle) && std::fabs(angle) < kTangentTolerance;
            }
        }
    }
    if (ok) {
        gsl_Point foot;
        face->ProjectOntoSurf(point, foot);
        double k1 = 0.0, k2 = 0.0;
        face->EvalPrincipalCurvature(foot, k1, k2);
        // Curvatures 0.5 and 0 give radius 2. The test below keeps a flat point from dividing by
        // zero.
        const double k = std::max(std::fabs(k1), std::fabs(k2));
        ok = k > 1e-12;
        if (ok) {
            radius = 1.0 / k;
            subtendedAngle = turn[spring];
        }
    }
    FreeSides(sides, count);
    return ok;
}

bool gml_SameCurvatureSense(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, bool& same) {
    same = false;
    const gml_FaceGI* f1 = c1 ? c1->GetFacePtr() : nullptr;
    const gml_FaceGI* f2 = c2 ? c2->GetFacePtr() : nullptr;
    if (!f1 || !f2) return false;
    gsl_Point p;
    c1->EvaluateMidPoint(p);
    // An edge of length 10 steps 0.01, and the step never falls below 1e-6. Both faces are probed
    // from c1's mid-point with the same step, so their senses can be compared.
    const double step = 1e-3 * std::max(c1->EdgeLength(), 1e-3);
    const int s1 = BendSense(*c1, *f1, p, step);
    const int s2 = BendSense(*c2, *f2, p, step);
    if (s1 == 0 || s2 == 0) return false;
    same = s1 == s2;
    return true;
}

// --- corners, loops and neighbours ---------------------------------------------------------------

bool gml_GetCornerAngle(const gml_VertexGI* vertex, const gml_CoedgeGI* coedge, const gml_FaceGI* face,
                        double& angle) {
    angle = 0.0;
    if (!vertex || !coedge || !face) return false;
    if (coedge->IsSeam()) {
        angle = 2.0 * M_PI;
        return true;
    }
    if (coedge->Type() == 2 && (coedge->Next() == coedge || coedge->Next() == nullptr)) {
        angle = M_PI;
        return true;
    }
    // The angle is measured at the coedge that starts at the vertex, so one that only ends there
    // is replaced by its successor.
    const gml_CoedgeGI* leaving = coedge;
    if (coedge->StartVertex() != vertex) {
        if (coedge->EndVertex() != vertex) return false;
        leaving = coedge->Next();
        if (!leaving) return false;
    }
    try {
        angle = gml_GetMaterialAngle(*vertex, *leaving, *face);
        return true;
    } catch (gml_NotFoundException) {
        angle = 0.0;
        return false;
    }
}

bool gml_VerifyFaceTopologyOneLoop(const gml_FaceGI* face, int minCoedges, bool oneLoopOnly, bool& ok) {
    ok = false;
    if (!face) return false;
    const std::vector<const gml_CoedgeGI*> loop = FaceLoop(*face, 1);
    if (loop.empty() || static_cast<int>(loop.size()) < minCoedges) return false;
    // Counts pairs of coedges on one edge. A full cylinder side has one pair and one closing
    // direction, so it passes; a slit in a plane has one against none and fails.
    int seams = 0;
    for (std::size_t i = 0; i < loop.size(); ++i)
        for (std::size_t j = i + 1; j < loop.size(); ++j)
            if (loop[i]->SameEdge(loop[j])) ++seams;
    const int closures = (face->ClosedInU() ? 1 : 0) + (face->ClosedInV() ? 1 : 0);
    ok = seams <= closures && (!oneLoopOnly || face->LoopCount() == 1);
    return true;
}

bool gml_IsScratch(const gml_CoedgeGI* coedge) {
    const gml_FaceGI* face = coedge ? coedge->GetFacePtr() : nullptr;
    // Without the partner test, an edge with a single coedge would pass the ring walk below.
    if (!face || !Partner(coedge)) return false;
    const gml_CoedgeGI* p = coedge;
    for (int guard = 0; p && guard < kMaxWalk; ++guard) {
        if (p->GetFacePtr() != face) return false;
        p = p->NextOnEdge();
        if (p == coedge) break;
    }
    return true;
}

const gml_CoedgeGI* gml_GetNextPrevCoedge(const gml_CoedgeGI* coedge, const gml_VertexGI* vertex) {
    if (!coedge || !vertex) return nullptr;
    const auto touches = [vertex](const gml_CoedgeGI* c) {
        return c && (c->StartVertex() == vertex || c->EndVertex() == vertex);
    };
    if (touches(coedge->Next())) return coedge->Next();
    if (touches(coedge->Previous())) return coedge->Previous();
    return nullptr;
}

std::vector<const gml_CoedgeGI*> gml_LoopCoedges(const gml_CoedgeGI* first) {
    std::vector<const gml_CoedgeGI*> out;
    // Checking Next before advancing keeps first from being added twice. The limit stops links
    // that enter a cycle not containing first.
    for (const gml_CoedgeGI* c = first; c && static_cast<int>(out.size()) < kMaxWalk; c = c->Next()) {
        out.push_back(c);
        if (c->Next() == first) break;
    }
    return out;
}

const gml_VertexGI* gml_GetOtherEndVertex(const gml_CoedgeGI* coedge, const gml_VertexGI* vertex) {
    if (!coedge) return nullptr;
    // On a closed edge both ends are one vertex, so the vertex passed in comes back.
    return coedge->StartVertex() == vertex ? coedge->EndVertex() : coedge->StartVertex();
}
