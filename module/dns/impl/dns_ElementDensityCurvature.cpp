// dns_ElementDensity: refinement of part seeds against face curvature and the balancing of
// four-sided and annular faces whose sides that refinement left far apart.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_ElementDensity.h"
#include "dns/impl/dns_ElementDensityInternal.h"
#include "dns/impl/dns_Internal.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Types.h"
#include "mut/impl/mut_GeoServices.h"

using namespace dns_element;

namespace {

constexpr double kCornerTolerance = 30.0;
constexpr double kReflexTolerance = 36.0;
constexpr double kCoarseShare = 0.33;
constexpr int kMaxLoopWalk = 1000000;

bool FreePartSeed(const dns_EdgeDensity* d) { return d && d->Type() == SEED_PART && !d->SystemFixed(); }

// Curvature refinement applies to coedges of faces that are neither planar nor spherical.
bool Refinable(const gml_FaceGI* face) { return face && face->Type() != 1 && face->Type() != 3; }

bool AllSeeded(const std::vector<const gml_CoedgeGI*>& coedges) {
    for (const gml_CoedgeGI* c : coedges)
        if (!Seeded(c)) return false;
    return true;
}

void EqualizeTransitions(const gml_FaceGI* face) {
    for (const gml_CoedgeGI* c : FaceCoedges(face))
        if (dns_EdgeDensity* d = dns_GetDensity(c)) d->EqualizeFaceTransition(*face);
}

// The coedges of a loop from its first one, each once; null when a walk does not come round.
std::unique_ptr<gml_CoedgeList> LoopList(const gml_FaceGI* face, int loop) {
    auto list = std::make_unique<gml_CoedgeList>();
    const gml_CoedgeGI* first = face->LoopFirstCoedge(loop);
    const gml_CoedgeGI* c = first;
    for (int guard = 0; c && guard < kMaxLoopWalk; ++guard) {
        list->Append(*c);
        c = NextInLoop(c);
        if (c == first) return list;
    }
    return nullptr;
}

// The radius of a circular loop: the length of its first coedge's major axis (0 when none).
double LoopSize(const gml_CoedgeList& loop) {
    gsl_Vector axis;
    const gml_CoedgeGI* first = loop.First() ? loop.First()->Data() : nullptr;
    return first && first->MajorAxis(axis) ? axis.Length() : 0.0;
}

}  // namespace

// --- refinement --------------------------------------------------------------------------------------------

void dns_ElementDensity::RefineCoedgeForCurvature(const gml_CoedgeGI* coedge) const {
    // An unseeded coedge has nothing to refine.
    dns_EdgeDensity* d = dns_GetDensity(coedge);
    if (FreePartSeed(d)) d->RefineForFace(*coedge->GetFacePtr());
}

void dns_ElementDensity::RefineCoedges(const gml_GeometricModel& model, const omi_BlkBitVect& coedges) const {
    int index = 0;
    for (omi_BlkBitVectTrav it(coedges); it; ++it, ++index) {
        const gml_CoedgeGI* c = model.GetCoedge(*it);
        if (c && Refinable(c->GetFacePtr())) RefineCoedgeForCurvature(c);
        Poll(index, __LINE__);
    }
}

void dns_ElementDensity::PropCurvSeedsToEdges(const gml_GeometricModel& model, const omi_BlkBitVect& coedges) const {
    RefineCoedges(model, coedges);
}

void dns_ElementDensity::PropagateCurvatureBasedSeeds(const gml_FaceGI* const* faces, int count) const {
    if (count <= 0 || !faces || !faces[0]) return;
    const gml_GeometricModel* model = faces[0]->Model();
    const cax_SeedControls part = dns_GetPartSeeds(model);
    if (!(part.m_maxRelativeSag > 0.0)) return;
    omi_BlkBitVect set;
    for (int i = 0; i < count; ++i)
        for (const gml_CoedgeGI* c : FaceCoedges(faces[i])) {
            const gml_CoedgeGI* p = c;
            for (int guard = 0; p && guard < kMaxLoopWalk; ++guard) {
                set.Set(p->GetGCIndex());
                p = p->NextOnEdge();
                if (p == c) break;
            }
        }
    RefineCoedges(*model, set);
    for (int i = 0; i < count; ++i) {
        BalanceFace(faces[i], part.m_approxElemSz);
        Poll(i, __LINE__);
    }
}

void dns_ElementDensity::BalanceSeedsInFaces(const omu_ObjVarray<gml_GeometricComponent>& faces) const {
    if (faces.length() == 0 || !faces[0]) return;
    const double threshold = dns_GetPartSeeds(faces[0]->Model()).m_approxElemSz;
    for (int i = 0; i < faces.length(); ++i) {
        if (faces[i] && faces[i]->CompType() == FACE_TYPE)
            BalanceFace(static_cast<const gml_FaceGI*>(faces[i]), threshold);
        Poll(i, __LINE__);
    }
}

// --- balancing ----------------------------------------------------------------------------------------------

void dns_ElementDensity::BalanceFace(const gml_FaceGI* face, double threshold) const {
    if (!face) return;
    const int loops = face->LoopCount();
    if (loops == 1)
        BalanceFourSidedFace(face, threshold);
    else if (loops == 2 && face->LoopCoedgeCount(1) > 0 && face->LoopCoedgeCount(2) > 0)
        BalanceAnnularFace(face);
}

bool dns_ElementDensity::SideHasCurvatureRefinement(const gml_CoedgeList& side) const {
    for (const gml_CoedgeListNode* node = side.First(); node; node = node->Next())
        if (const dns_EdgeDensity* d = dns_GetDensity(node->Data()); d && d->TransitionMode() != 0) return true;
    return false;
}

bool dns_ElementDensity::SideHasOnlyPartSeeds(const gml_CoedgeList& side) const {
    for (const gml_CoedgeListNode* node = side.First(); node; node = node->Next())
        if (!FreePartSeed(dns_GetDensity(node->Data()))) return false;
    return true;
}

void dns_ElementDensity::SetSideIntproElems(gml_CoedgeList& side, int target) const {
    if (side.IsEmpty() || dns_NumIntproElemsInSide(&side) == target) return;
    auto raise = [](dns_EdgeDensity* d, int n) {
        if (!d) return;
        if (d->EDStatus() == SEED_FREE || (d->EDStatus() == SEED_FINER && d->NumElem() < n)) d->SetIntproNumElem(n);
    };
    if (side.Size() == 1) {
        raise(dns_GetDensity(side.First()->Data()), target);
        return;
    }
    const int user = dns_NumUserElemsInSide(&side);
    if (user <= 0) return;
    for (const gml_CoedgeListNode* node = side.First(); node; node = node->Next()) {
        dns_EdgeDensity* d = dns_GetDensity(node->Data());
        if (!d) continue;
        raise(d, dns_RoundCount(static_cast<double>(d->NumElem()) / user * target));
    }
}

// Raises the coarse one of two opposite sides (or loops) to a third of the fine one when the fine
// one was refined for curvature and the coarse one holds only free part seeds.
bool dns_ElementDensity::BalancePair(gml_CoedgeList& a, gml_CoedgeList& b, int na, int nb) const {
    if (na > nb && SideHasCurvatureRefinement(a) && SideHasOnlyPartSeeds(b)) {
        SetSideIntproElems(b, static_cast<int>(na * kCoarseShare));
        return true;
    }
    if (nb > na && SideHasCurvatureRefinement(b) && SideHasOnlyPartSeeds(a)) {
        SetSideIntproElems(a, static_cast<int>(nb * kCoarseShare));
        return true;
    }
    return false;
}

void dns_ElementDensity::BalanceFourSidedFace(const gml_FaceGI* face, double threshold) const {
    const std::vector<const gml_CoedgeGI*> coedges = FaceCoedges(face);
    // A face with an unseeded coedge is left alone: its sides have no element numbers to weigh.
    if (!AllSeeded(coedges)) return;
    bool partSeed = false;
    for (const gml_CoedgeGI* c : coedges) partSeed = partSeed || FreePartSeed(dns_GetDensity(c));
    if (!partSeed || !mut_FaceFourSided(*face, kCornerTolerance, kReflexTolerance)) return;
    gml_CoedgeList** sides = nullptr;
    const int n = mut_GetFaceSides(face, &sides, kCornerTolerance, kReflexTolerance);
    struct Release {
        gml_CoedgeList** sides;
        int n;
        ~Release() { mut_DeleteSides(sides, n); }
    } release{sides, n};
    if (n != 4) return;
    const double l02 = sides[0]->Length() + sides[2]->Length();
    const double l13 = sides[1]->Length() + sides[3]->Length();
    if (l02 == l13) return;
    const int a = l02 > l13 ? 0 : 1;
    const double longTotal = std::max(l02, l13), shortTotal = std::min(l02, l13);
    if (!(shortTotal > 0.0)) return;
    const double R = longTotal / shortTotal;
    if (!(shortTotal / 2.0 < threshold && R > 2.0)) return;
    const int na = dns_NumIntproElemsInSide(sides[a]);
    const int nb = dns_NumIntproElemsInSide(sides[a + 2]);
    const int least = std::min(na, nb);
    if (least <= 0) return;
    const double w = static_cast<double>(std::abs(na - nb)) / least;
    const double limit = R <= 3.0 ? 7.0 : R <= 4.0 ? 4.0 : R <= 5.0 ? 3.0 : 2.0;
    if (!(w > limit)) return;
    if (BalancePair(*sides[a], *sides[a + 2], na, nb)) EqualizeTransitions(face);
}

void dns_ElementDensity::BalanceAnnularFace(const gml_FaceGI* face) const {
    const std::vector<const gml_CoedgeGI*> coedges = FaceCoedges(face);
    if (!AllSeeded(coedges)) return;
    const double tol = gsl_Util::GetTolerance();
    for (const gml_CoedgeGI* c : coedges) {
        double ratio = 0.0;
        if (c->Type() != 2 || !c->RadiusRatio(ratio) || std::fabs(ratio - 1.0) > tol) return;
    }
    std::unique_ptr<gml_CoedgeList> loops[2] = {LoopList(face, 1), LoopList(face, 2)};
    for (const auto& loop : loops) {
        if (!loop) return;
        for (const gml_CoedgeListNode* node = loop->First(); node && node->Next(); node = node->Next())
            if (!node->Data()->CommonCurve(*node->Next()->Data())) return;
    }
    const double s1 = LoopSize(*loops[0]), s2 = LoopSize(*loops[1]);
    if (!(s1 > 0.0 && s2 > 0.0) || !(std::max(s1, s2) / std::min(s1, s2) < 1.55)) return;
    const int c1 = dns_NumIntproElemsInSide(loops[0].get());
    const int c2 = dns_NumIntproElemsInSide(loops[1].get());
    const int least = std::min(c1, c2);
    if (least <= 0) return;
    const double w = static_cast<double>(std::abs(c1 - c2)) / least;
    if (!(w > 2.5)) return;
    if (BalancePair(*loops[0], *loops[1], c1, c2)) EqualizeTransitions(face);
}

// --- counts for interval matching ------------------------------------------------------------------------

int dns_ElementDensity::HoldCountsToCurvature(const gml_GeometricModel& model) const {
    gml_GeometricModel::CompList edges;
    const int count = model.GetEdgeCoedges(edges);
    int raised = 0;
    for (int i = 0; i < count; ++i) {
        dns_EdgeDensity* d = dns_GetDensity(static_cast<const gml_CoedgeGI*>(edges[i]));
        if (!d || !d->HasCurvatureControl() || !d->GetUserSeedPosns()) continue;
        if (d->IntproNumElem() < d->NumElem()) {
            d->InitIntproSeeds();
            ++raised;
        }
        Poll(i, __LINE__);
    }
    return raised;
}

namespace {

int MatchCount(const dns_EdgeDensity& d) { return std::max(1, d.IntproNumElem() > 0 ? d.IntproNumElem() : d.NumElem()); }

}  // namespace

int dns_ElementDensity::GradeCountsAtVertices(const gml_GeometricModel& model, double ratio, double smallest) const {
    int raised = 0;
    if (!(ratio >= 1.0)) return raised;
    const int faces = model.NumberOfFaces();
    for (int f = 1; f <= faces; ++f) {
        const gml_FaceGI* face = model.GetFace(f);
        if (!face) continue;
        int n = 0;
        gml_CoedgeGI** coedges = face->UniqueCoedges(n);
        if (!coedges) continue;
        std::vector<dns_EdgeDensity*> density(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) density[static_cast<std::size_t>(i)] = dns_GetDensity(coedges[i]);
        // The face's coedges by the vertices they end at: a face of many loops (a plate of a
        // thousand holes) looks at the few edges at a vertex, not at every pair of its edges.
        std::unordered_map<const void*, std::vector<int>> at;
        for (int i = 0; i < n; ++i) {
            const void* a = coedges[i]->StartVertex();
            const void* b = coedges[i]->EndVertex();
            at[a].push_back(i);
            if (b != a) at[b].push_back(i);
        }
        for (int i = 0; i < n; ++i) {
            dns_EdgeDensity* d = density[static_cast<std::size_t>(i)];
            if (!d || !(d->EdgeLength() > 0.0)) continue;
            // The finest elements of the face's edges that meet this one at a vertex (counts
            // raised for edges before this one included).
            double finest = 0.0;
            const void* ends[2] = {coedges[i]->StartVertex(), coedges[i]->EndVertex()};
            for (int k = 0; k < (ends[1] == ends[0] ? 1 : 2); ++k)
                for (int j : at[ends[k]]) {
                    const dns_EdgeDensity* e = density[static_cast<std::size_t>(j)];
                    if (j == i || !e || !(e->EdgeLength() > 0.0)) continue;
                    const double length = e->EdgeLength() / MatchCount(*e);
                    if (finest == 0.0 || length < finest) finest = length;
                }
            if (finest == 0.0) continue;
            // An edge far shorter than the smallest size (a sliver's end) keeps its one element,
            // but grades its neighbours no finer than that size: at ratio times its own length an
            // edge of a millionth would take millions.
            const double limit = std::max(ratio * finest, smallest);
            if (d->EdgeLength() / MatchCount(*d) <= limit) continue;
            d->SetIntproNumElem(static_cast<int>(std::ceil(d->EdgeLength() / limit - 1e-9)));
            ++raised;
        }
        mem_Free(coedges);
        Poll(f, __LINE__);
    }
    return raised;
}

namespace {

constexpr int kTurnSamples = 64;
constexpr double kQuarterTurn = 1.5707963267948966;

// How far the coedge's tangent turns along it (radians), from the tangents at evenly spaced
// parameters: 2 pi round a circle, pi along a half circle, 0 along a line.
double Turn(const gml_CoedgeGI& c) {
    if (c.Type() == 1) return 0.0;
    double t0 = 0.0, t1 = 0.0;
    dns_internal::Range(&c, t0, t1);
    if (!(t1 != t0) || !std::isfinite(t0) || !std::isfinite(t1)) return 0.0;
    double turn = 0.0;
    gsl_Vector previous;
    bool any = false;
    for (int k = 0; k <= kTurnSamples; ++k) {
        gsl_Vector v;
        c.EvaluateTangent(v, t0 + (t1 - t0) * k / kTurnSamples);
        const double length2 = v.SquaredLength();
        if (!(length2 > 0.0) || !std::isfinite(length2)) continue;
        v = v * (1.0 / std::sqrt(length2));
        if (any) turn += std::acos(std::clamp(previous.Dot(v), -1.0, 1.0));
        previous = v;
        any = true;
    }
    return turn;
}

}  // namespace

int dns_EdgeFloor(const gml_CoedgeGI& c) {
    const int byTurn = static_cast<int>(std::ceil(Turn(c) / kQuarterTurn - 1e-6));
    return std::max(c.StartVertex() && c.StartVertex() == c.EndVertex() ? 3 : 1, byTurn);
}

int dns_EdgeSagFloor(const gml_CoedgeGI& c, double sag) {
    if (c.Type() == 1 || !(sag > 0.0) || !std::isfinite(sag)) return 1;
    double t0 = 0.0, t1 = 0.0;
    dns_internal::Range(&c, t0, t1);
    if (!(t1 != t0) || !std::isfinite(t0) || !std::isfinite(t1)) return 1;
    // Midpoint rule over the samples' spans: each span's length times sqrt(k / (8 sag)) at its
    // middle.
    double count = 0.0;
    for (int k = 0; k < kTurnSamples; ++k) {
        const double a = t0 + (t1 - t0) * k / kTurnSamples, b = t0 + (t1 - t0) * (k + 1) / kTurnSamples;
        gsl_Vector v;
        c.EvaluateCurvature(v, 0.5 * (a + b));
        const double bend = v.Length();
        const double length = std::fabs(c.EdgeLength(std::min(a, b), std::max(a, b)));
        if (std::isfinite(bend) && std::isfinite(length)) count += length * std::sqrt(bend / (8.0 * sag));
    }
    return count < 1e6 ? std::max(1, static_cast<int>(std::ceil(count - 1e-6))) : 1000000;
}

int dns_ElementDensity::FloorEdgesToTheirTurn(const gml_GeometricModel& model) const {
    gml_GeometricModel::CompList edges;
    const int count = model.GetEdgeCoedges(edges);
    int raised = 0;
    for (int i = 0; i < count; ++i) {
        const auto* c = static_cast<const gml_CoedgeGI*>(edges[i]);
        dns_EdgeDensity* d = dns_GetDensity(c);
        if (!d || !(d->EdgeLength() > 0.0) || d->NumElem() == 0 || !c->StartVertex()) continue;
        // A fixed count is the user's own: it stays, coarse as it may be.
        if (d->EDStatus() == SEED_FIXED) continue;
        const int least = dns_EdgeFloor(*c);
        if (MatchCount(*d) >= least) continue;
        d->SetIntproNumElem(least);
        ++raised;
        Poll(i, __LINE__);
    }
    // A loop of two short edges meeting at their ends (a small face where a lead meets a body),
    // each of one element, has two nodes and bounds no triangle: its longest edge the user did
    // not fix takes the elements the loop lacks.
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        const gml_FaceGI* face = model.GetFace(f);
        for (int n = 1; face && n <= face->LoopCount(); ++n) {
            const gml_CoedgeGI* first = face->LoopFirstCoedge(n);
            const int coedges = face->LoopCoedgeCount(n);
            if (!first || coedges < 2) continue;
            int elements = 0;
            dns_EdgeDensity* longest = nullptr;
            const gml_CoedgeGI* c = first;
            for (int k = 0; c && k < coedges; ++k, c = c->Next()) {
                dns_EdgeDensity* d = dns_GetDensity(c);
                if (!d || d->NumElem() == 0) break;
                elements += MatchCount(*d);
                if (d->EDStatus() != SEED_FIXED && (!longest || d->EdgeLength() > longest->EdgeLength())) longest = d;
            }
            if (elements >= 3 || !longest || !(longest->EdgeLength() > 0.0)) continue;
            longest->SetIntproNumElem(MatchCount(*longest) + 3 - elements);
            ++raised;
        }
        Poll(f, __LINE__);
    }
    return raised;
}
