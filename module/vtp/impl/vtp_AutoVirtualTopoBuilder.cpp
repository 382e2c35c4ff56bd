#include "vtp/impl/vtp_AutoVirtualTopoBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_ShapeQueries.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_SoftValidity.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_AutoVirtualTopoBuilder";
constexpr int kMaxWalk = 1000000;
// A merge may leave no corner whose material angles add up to more than this (about 249.98
// degrees).
constexpr double kMergeCornerLimit = 4.363043877305505;
// Two turning angles this close count as equal when a short chain chooses its end.
constexpr double kEqualTurn = 0.01744;
// The short-chain rule of the restore looks this many edges ahead.
constexpr int kShortChainReach = 11;

double Radians(double degrees) { return degrees / 180.0 * M_PI; }

void Poll(int line) { cmdC_WIP::Get().CheckInterrupt(kSource, line); }

int Index(const gml_GeometricComponent* gc) { return gc ? gc->GetGCIndex() : 0; }

// The coedge's partner on its edge, or null.
const gml_CoedgeGI* Partner(const gml_CoedgeGI* c) {
    const gml_CoedgeGI* p = c ? c->NextOnEdge() : nullptr;
    return p == c ? nullptr : p;
}

// Every coedge of the partner ring, c first.
std::vector<const gml_CoedgeGI*> Ring(const gml_CoedgeGI* c) {
    std::vector<const gml_CoedgeGI*> ring;
    for (const gml_CoedgeGI* p = c; p && static_cast<int>(ring.size()) < kMaxWalk; p = p->NextOnEdge()) {
        ring.push_back(p);
        if (p->NextOnEdge() == c) break;
    }
    return ring;
}

// The coedges the vertex lists for its edges (one per edge).
std::vector<const gml_CoedgeGI*> EdgesAt(const gml_VertexGI* v) {
    std::vector<const gml_CoedgeGI*> out;
    if (!v) return out;
    int n = 0;
    gml_CoedgeGI** items = v->CircuitCoedges(n);
    if (!items) return out;
    for (int i = 0; i < n; ++i)
        if (items[i]) out.push_back(items[i]);
    mem_Free(items);
    return out;
}

// The same with repeated edges left out.
std::vector<const gml_CoedgeGI*> DistinctEdgesAt(const gml_VertexGI* v) {
    std::vector<const gml_CoedgeGI*> out;
    for (const gml_CoedgeGI* c : EdgesAt(v)) {
        bool repeat = false;
        for (const gml_CoedgeGI* k : out) repeat = repeat || c->SameEdge(k);
        if (!repeat) out.push_back(c);
    }
    return out;
}

std::vector<const gml_CoedgeGI*> FaceCoedges(const gml_FaceGI* face) {
    std::vector<const gml_CoedgeGI*> out;
    int n = 0;
    const gml_CoedgeGI** items = gml_GetFaceCoedges(face, n);
    if (!items) return out;
    out.assign(items, items + n);
    mem_Free(items);
    return out;
}

bool IsClosed(const gml_CoedgeGI* c) { return c->StartVertex() == c->EndVertex(); }
bool ClosedAt(const gml_CoedgeGI* c, const gml_VertexGI* v) { return c->StartVertex() == v && c->EndVertex() == v; }

const gml_VertexGI* FarEnd(const gml_CoedgeGI* c, const gml_VertexGI* v) { return gml_GetOtherEndVertex(c, v); }

bool Turning(const gml_VertexGI* v, const gml_CoedgeGI* a, const gml_CoedgeGI* b, double& angle) {
    return AngleBetweenEdgesAtVertex(v, a, b, angle);
}

bool MaterialAngle(const gml_VertexGI* v, const gml_CoedgeGI* c, const gml_FaceGI* face, double& angle) {
    if (!v || !c || !face) return false;
    try {
        angle = gml_GetMaterialAngle(*v, *c, *face);
        return true;
    } catch (gml_NotFoundException) {
        return false;
    }
}

// The sides of a chain: the start vertex of its first coedge and the end vertex of its last.
const gml_VertexGI* ChainStart(const gml_CoedgeList& chain) { return chain.GetCoedge(0)->StartVertex(); }
const gml_VertexGI* ChainEnd(const gml_CoedgeList& chain) { return chain.GetCoedge(chain.Size() - 1)->EndVertex(); }

}  // namespace

// --- construction ------------------------------------------------------------------------------

vtp_AutoVirtualTopoBuilder::SliverRecord::SliverRecord() = default;
vtp_AutoVirtualTopoBuilder::SliverRecord::~SliverRecord() = default;
vtp_AutoVirtualTopoBuilder::SliverRecord::SliverRecord(SliverRecord&&) noexcept = default;
vtp_AutoVirtualTopoBuilder::SliverRecord& vtp_AutoVirtualTopoBuilder::SliverRecord::operator=(
    SliverRecord&&) noexcept = default;

vtp_AutoVirtualTopoBuilder::vtp_AutoVirtualTopoBuilder(const gml_GeometricModel* model, std::uint32_t instance,
                                                       bool mergeShortEdges, bool mergeSmallFaces,
                                                       bool mergeSliverFaces, bool mergeSmallCornerAngles,
                                                       bool mergeRedundantEntities, bool protectSmallBlends,
                                                       double shortEdgeLength, double smallFaceArea,
                                                       double sliverAspectRatio, double smallCornerAngle,
                                                       double featureAngle, double blendMinAngle,
                                                       double blendMaxRadius)
    : m_Model(model),
      m_Instance(instance),
      m_WholeModel(true),
      m_MergeShortEdges(mergeShortEdges),
      m_MergeSmallFaces(mergeSmallFaces),
      m_MergeSliverFaces(mergeSliverFaces),
      m_MergeSmallCornerAngles(mergeSmallCornerAngles),
      m_MergeRedundantEntities(mergeRedundantEntities),
      m_ProtectSmallBlends(protectSmallBlends),
      m_ShortEdgeLength(shortEdgeLength),
      m_SmallFaceArea(smallFaceArea),
      m_SliverAspectRatio(sliverAspectRatio),
      m_SmallCornerAngle(smallCornerAngle),
      m_SmallCornerAngleRad(Radians(smallCornerAngle)),
      m_FeatureAngle(featureAngle),
      m_FeatureAngleRad(Radians(featureAngle)),
      m_BlendMinAngle(blendMinAngle),
      m_BlendMinAngleRad(Radians(blendMinAngle)),
      m_BlendMaxRadius(blendMaxRadius),
      m_BlendRadiusLimit(blendMaxRadius - gsl_Util::GetTolerance(0)),
      m_BlendAngleLimit(gsl_Util::GetTolerance(2) + Radians(blendMinAngle)) {}

vtp_AutoVirtualTopoBuilder::vtp_AutoVirtualTopoBuilder(
    const gml_GeometricModel* model, const CompList& faces, std::uint32_t instance, bool mergeShortEdges,
    bool mergeSmallFaces, bool mergeSliverFaces, bool mergeSmallCornerAngles, bool mergeRedundantEntities,
    bool protectSmallBlends, double shortEdgeLength, double smallFaceArea, double sliverAspectRatio,
    double smallCornerAngle, double featureAngle, double blendMinAngle, double blendMaxRadius)
    : vtp_AutoVirtualTopoBuilder(model, instance, mergeShortEdges, mergeSmallFaces, mergeSliverFaces,
                                 mergeSmallCornerAngles, mergeRedundantEntities, protectSmallBlends,
                                 shortEdgeLength, smallFaceArea, sliverAspectRatio, smallCornerAngle, featureAngle,
                                 blendMinAngle, blendMaxRadius) {
    m_WholeModel = false;
    for (int i = 0; i < faces.length(); ++i) m_Scope.append(faces.at(i));
}

vtp_AutoVirtualTopoBuilder::~vtp_AutoVirtualTopoBuilder() = default;

// --- the run -------------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::IdentifyEntitiesToSoften() {
    if (!m_Model) return;
    if (m_MergeShortEdges) CollectShortEdges();
    if (m_MergeRedundantEntities) {
        RedundantEdges();
        RedundantVertices();
    }
    if (m_MergeSliverFaces) SliverFacePass();
    if (m_MergeSmallCornerAngles) SmallCornerAnglePass();
    if (m_MergeSmallFaces) SmallFacePass();
    CloseDanglingEdges();
    if (m_MergeShortEdges) ShortEdgePass();
    m_RejectedEdges.Clear();
    m_BlendRejectedEdges.Clear();
    CloseDanglingEdges();
    FinalVertexCleanup();
}

void vtp_AutoVirtualTopoBuilder::GetSoftVertices(CompList& out) const {
    if (!m_Model) return;
    for (omi_BlkBitVectTrav t(m_SoftVertexSet); t.More(); t.Next())
        if (gml_VertexGI* v = m_Model->GetVertex(t.Current())) out.append(v);
}

void vtp_AutoVirtualTopoBuilder::GetSoftEdges(CompList& out) const {
    if (!m_Model) return;
    for (omi_BlkBitVectTrav t(m_SoftEdgeSet); t.More(); t.Next())
        if (gml_CoedgeGI* c = m_Model->GetCoedge(t.Current())) out.append(c);
}

void vtp_AutoVirtualTopoBuilder::GetSoftGCs(CompList& out) const {
    GetSoftVertices(out);
    GetSoftEdges(out);
}

void vtp_AutoVirtualTopoBuilder::Milestone(const char* text) const {
    cmdC_WIP::Get().Milestone(atr_String(m_GenericProgress ? "Searching for entities to ignore..." : text));
}

// --- the searched components -----------------------------------------------------------------------

std::vector<const gml_FaceGI*> vtp_AutoVirtualTopoBuilder::ScopeFaces() const {
    std::vector<const gml_FaceGI*> out;
    const CompList& list = m_WholeModel ? m_Model->GetComps(FACE_TYPE) : m_Scope;
    for (int i = 0; i < list.length(); ++i)
        if (const auto* f = dynamic_cast<const gml_FaceGI*>(list.at(i))) out.push_back(f);
    return out;
}

std::vector<const gml_CoedgeGI*> vtp_AutoVirtualTopoBuilder::ScopeCoedges() const {
    std::vector<const gml_CoedgeGI*> out;
    if (m_WholeModel) {
        const CompList& list = m_Model->GetComps(COEDGE_TYPE);
        for (int i = 0; i < list.length(); ++i)
            if (const auto* c = dynamic_cast<const gml_CoedgeGI*>(list.at(i))) out.push_back(c);
        return out;
    }
    for (const gml_FaceGI* f : ScopeFaces())
        for (const auto& loop : LoopsOf(f)) out.insert(out.end(), loop.begin(), loop.end());
    return out;
}

std::vector<const gml_VertexGI*> vtp_AutoVirtualTopoBuilder::ScopeVertices() const {
    std::vector<const gml_VertexGI*> out;
    if (m_WholeModel) {
        const CompList& list = m_Model->GetComps(VERTEX_TYPE);
        for (int i = 0; i < list.length(); ++i)
            if (const auto* v = dynamic_cast<const gml_VertexGI*>(list.at(i))) out.push_back(v);
        return out;
    }
    for (const gml_FaceGI* f : ScopeFaces()) {
        int n = 0;
        gml_VertexGI** items = f->Vertices(n);
        if (!items) continue;
        for (int i = 0; i < n; ++i)
            if (items[i]) out.push_back(items[i]);
        mem_Free(items);
    }
    return out;
}

// --- sets ------------------------------------------------------------------------------------------

bool vtp_AutoVirtualTopoBuilder::IsSoft(const gml_CoedgeGI* c) const { return m_SoftCoedgeSet.Test(Index(c)); }
bool vtp_AutoVirtualTopoBuilder::IsRejected(const gml_CoedgeGI* c) const { return m_RejectedEdges.Test(Index(c)); }
bool vtp_AutoVirtualTopoBuilder::IsSoftVertex(const gml_VertexGI* v) const { return m_SoftVertexSet.Test(Index(v)); }

void vtp_AutoVirtualTopoBuilder::DropVertex(const gml_VertexGI* v) {
    const int i = Index(v);
    m_SoftVertexSet.Reset(i);
    m_EligibleVertices.Reset(i);
    m_InvalidVertices.Reset(i);
}

// --- marking rules ---------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::SoftenEdge(const gml_CoedgeGI* c) {
    if (!c || IsSoft(c)) return;
    m_SoftEdgeSet.Set(Index(c));
    for (const gml_CoedgeGI* p : Ring(c)) m_SoftCoedgeSet.Set(Index(p));
    m_SoftEdgeEnds.Set(Index(c->StartVertex()));
    m_SoftEdgeEnds.Set(Index(c->EndVertex()));
    if (m_FaceGroupsValid) JoinFaceGroups(c);
}

void vtp_AutoVirtualTopoBuilder::ApproveEdge(const gml_CoedgeGI* c) {
    for (const gml_CoedgeGI* p : Ring(c)) m_ApprovedEdges.Set(Index(p));
}

void vtp_AutoVirtualTopoBuilder::RejectEdge(const gml_CoedgeGI* c, bool blendOnly) {
    for (const gml_CoedgeGI* p : Ring(c)) {
        m_RejectedEdges.Set(Index(p));
        if (blendOnly) m_BlendRejectedEdges.Set(Index(p));
    }
}

void vtp_AutoVirtualTopoBuilder::UnsoftenEdge(const gml_CoedgeGI* c) {
    if (!c) return;
    for (const gml_CoedgeGI* p : Ring(c)) {
        m_SoftCoedgeSet.Reset(Index(p));
        m_SoftEdgeSet.Reset(Index(p));
        m_FaceMergeEdges.Reset(Index(p));
    }
    m_FaceGroupsValid = false;
    for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()}) {
        if (!v || !IsSoftVertex(v)) continue;
        std::vector<const gml_CoedgeGI*> hard;
        for (const gml_CoedgeGI* e : EdgesAt(v))
            if (!IsSoft(e)) hard.push_back(e);
        // With two hard edges left the vertex stays soft when the restored edge and the other one
        // run on smoothly (the rule by which every other step makes a vertex soft).
        if (hard.size() == 2) {
            const gml_CoedgeGI* other = hard[0]->SameEdge(c) ? hard[1] : hard[0];
            double angle = 0.0;
            if (!other->SameEdge(c) && Turning(v, c, other, angle) && angle < m_FeatureAngleRad) continue;
        }
        DropVertex(v);
    }
}

bool vtp_AutoVirtualTopoBuilder::MaySoftenEdge(const gml_CoedgeGI* c, bool skipBlendCheck, bool blendAreaShortcut) {
    if (!c) return false;
    if (IsSoft(c) || m_ApprovedEdges.Test(Index(c))) return true;
    double angle = 0.0;
    bool measured = false;
    if (!vtp_IsCoedgeValidAsSoft(c, true, angle, measured) || (measured && !(angle < m_FeatureAngleRad))) {
        RejectEdge(c, false);
        return false;
    }
    if (skipBlendCheck || PassesBlendCheck(c, blendAreaShortcut)) {
        ApproveEdge(c);
        return true;
    }
    RejectEdge(c, true);
    return false;
}

bool vtp_AutoVirtualTopoBuilder::BlendData(const gml_FaceGI* face, const gsl_Point& point, double& radius,
                                           double& angle) {
    return gml_GetBlendData(face, point, true, radius, angle);
}

bool vtp_AutoVirtualTopoBuilder::IsSmallBlendFace(const gml_FaceGI* face, const gsl_Point& point, bool& isBlend,
                                                  double& radius) {
    isBlend = false;
    radius = -1.0;
    const int i = Index(face);
    if (!face || i <= 0) return false;
    if (m_BlendRadii.empty()) m_BlendRadii.assign(static_cast<std::size_t>(m_Model->NumberOfFaces()) + 1, 0.0);
    if (static_cast<std::size_t>(i) >= m_BlendRadii.size()) m_BlendRadii.resize(static_cast<std::size_t>(i) + 1, 0.0);
    if (!m_BlendTestedFaces.Test(i)) {
        m_BlendTestedFaces.Set(i);
        double r = 0.0, subtended = 0.0;
        if (BlendData(face, point, r, subtended)) {
            m_BlendFaces.Set(i);
            m_BlendRadii[static_cast<std::size_t>(i)] = r;
            if (r < m_BlendRadiusLimit && subtended > m_BlendAngleLimit) m_SmallBlendFaces.Set(i);
        } else {
            m_BlendRadii[static_cast<std::size_t>(i)] = -1.0;
        }
    }
    isBlend = m_BlendFaces.Test(i);
    radius = m_BlendRadii[static_cast<std::size_t>(i)];
    return m_SmallBlendFaces.Test(i);
}

double vtp_AutoVirtualTopoBuilder::CurvatureRadiusAtEdge(const gml_FaceGI* face, const gml_CoedgeGI* c) const {
    gsl_Point mid;
    c->EvaluateMidPoint(mid);
    double k1 = 0.0, k2 = 0.0;
    face->EvalPrincipalCurvature(mid, k1, k2);
    if (std::fabs(k1) < 1e-6 && std::fabs(k2) < 1e-6) return -1.0;
    return 1.0 / std::max(k1, k2);
}

bool vtp_AutoVirtualTopoBuilder::PassesBlendCheck(const gml_CoedgeGI* c, bool blendAreaShortcut) {
    if (!m_ProtectSmallBlends) return true;
    const gml_FaceGI* f1 = c ? c->GetFacePtr() : nullptr;
    const gml_CoedgeGI* p = Partner(c);
    if (!f1 || !p || p->NextOnEdge() != c) return false;
    const gml_FaceGI* f2 = p->GetFacePtr();
    if (!f2) return false;
    if (blendAreaShortcut && m_MergeSmallFaces) {
        const double a1 = FaceArea(f1), a2 = FaceArea(f2);
        const double t = 0.05 * m_SmallFaceArea;
        if ((a1 < t || a2 < t) && (20.0 * a2 < a1 || a2 > 20.0 * a1)) return true;
    }
    gsl_Point mid;
    c->EvaluateMidPoint(mid);
    bool blend1 = false, blend2 = false;
    double r1 = -1.0, r2 = -1.0;
    const bool small1 = IsSmallBlendFace(f1, mid, blend1, r1);
    const bool small2 = IsSmallBlendFace(f2, mid, blend2, r2);
    if (!small1 && !small2) return true;
    if (blend1 && !blend2) r2 = CurvatureRadiusAtEdge(f2, c);
    if (blend2 && !blend1) r1 = CurvatureRadiusAtEdge(f1, c);
    if (r1 > 0.0 && r2 > 0.0 && gsl_RealEqual(r1, r2, 0.33 * r1)) {
        bool same = false;
        return gml_SameCurvatureSense(c, p, same) && same;
    }
    return false;
}

// --- vertex rules ----------------------------------------------------------------------------------

int vtp_AutoVirtualTopoBuilder::HardValence(const gml_VertexGI* v) const {
    int n = 0;
    for (const gml_CoedgeGI* e : EdgesAt(v))
        if (!IsSoft(e)) ++n;
    return n;
}

bool vtp_AutoVirtualTopoBuilder::IsFullySoftVertex(const gml_VertexGI* v) const { return HardValence(v) == 0; }

bool vtp_AutoVirtualTopoBuilder::IsDanglingVertex(const gml_VertexGI* v, bool allowClosed) const {
    // A vertex no soft edge ever ended at has no soft edge.
    if (!v || !m_SoftEdgeEnds.Test(Index(v))) return false;
    const gml_CoedgeGI* hard = nullptr;
    int hardCount = 0, softCount = 0;
    for (const gml_CoedgeGI* e : EdgesAt(v)) {
        if (IsSoft(e)) {
            ++softCount;
        } else {
            ++hardCount;
            hard = e;
        }
    }
    return hardCount == 1 && softCount >= 1 && (allowClosed || !IsClosed(hard));
}

bool vtp_AutoVirtualTopoBuilder::VertexValid(const gml_VertexGI* v, double& angle) const {
    bool computed = false;
    angle = 0.0;
    return vtp_IsVertexValidAsSoft(m_SoftCoedgeSet, v, true, m_MergeRedundantEntities, m_MergeRedundantEntities,
                                   angle, computed) &&
           computed && m_FeatureAngleRad > angle;
}

bool vtp_AutoVirtualTopoBuilder::RestoreChain(const gml_CoedgeGI* c, const gml_VertexGI* v) {
    bool any = false;
    for (int guard = 0; guard < kMaxWalk; ++guard) {
        const gml_CoedgeGI* e = ChooseRestoredEdge(c, v);
        if (!e) break;
        UnsoftenEdge(e);
        any = true;
        const gml_VertexGI* w = FarEnd(e, v);
        if (w == v || !IsDanglingVertex(w, false)) break;
        c = e;
        v = w;
    }
    return any;
}

const gml_CoedgeGI* vtp_AutoVirtualTopoBuilder::ChooseRestoredEdge(const gml_CoedgeGI* c,
                                                                   const gml_VertexGI* v) const {
    if (!c || !v) return nullptr;
    std::vector<const gml_CoedgeGI*> candidates;
    for (const gml_CoedgeGI* e : EdgesAt(v))
        if (!e->SameEdge(c)) candidates.push_back(e);

    if (m_MergeShortEdges) {
        // A chain of soft tangent short edges from v that reaches a vertex not fully soft.
        bool reaches = false;
        const gml_CoedgeGI* previous = c;
        const gml_VertexGI* at = v;
        for (int step = 0; step < kShortChainReach && !reaches; ++step) {
            const gml_CoedgeGI* next = nullptr;
            double best = -1.0;
            for (const gml_CoedgeGI* e : EdgesAt(at)) {
                double a = 0.0;
                if (e->SameEdge(previous) || !IsSoft(e) || !(e->EdgeLength() < m_ShortEdgeLength) ||
                    ClosedAt(e, at) || !Turning(at, previous, e, a) || !(a < m_FeatureAngleRad))
                    continue;
                if (a > best) {
                    best = a;
                    next = e;
                }
            }
            if (!next) break;
            at = FarEnd(next, at);
            previous = next;
            reaches = !IsFullySoftVertex(at);
        }
        const bool allSoft = std::all_of(candidates.begin(), candidates.end(),
                                         [this](const gml_CoedgeGI* e) { return IsSoft(e); });
        if (reaches && allSoft) {
            const gml_CoedgeGI* choice = nullptr;
            for (const gml_CoedgeGI* e : candidates) {
                double a = 0.0;
                if (ClosedAt(e, v) || !(e->EdgeLength() < m_ShortEdgeLength) || !Turning(v, c, e, a) ||
                    !(a < m_FeatureAngleRad))
                    continue;
                if (!choice || e->EdgeLength() < choice->EdgeLength()) choice = e;
            }
            if (choice) return choice;
        }
    }

    const gml_CoedgeGI* choice = nullptr;
    double bestScore = M_PI;
    bool taken = false;
    for (const gml_CoedgeGI* e : candidates) {
        if (!IsSoft(e) || ClosedAt(e, v)) continue;
        bool merged = false;
        for (const gml_CoedgeGI* p : Ring(e)) merged = merged || m_FaceMergeEdges.Test(Index(p));
        double a = 0.0;
        if (!merged || !Turning(v, c, e, a) || !(a > m_SmallCornerAngleRad)) continue;
        const double score = std::fabs(a - M_PI);
        if (!taken) {
            if (IsFullySoftVertex(FarEnd(e, v))) continue;
            choice = e;
            bestScore = score;
            taken = true;
        } else if (score < bestScore) {
            choice = e;
            bestScore = score;
        }
    }
    return choice;
}

// --- redundant entities ----------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::CollectShortEdges() {
    CompList found;
    if (m_WholeModel)
        gml_GetShortEdges(*m_Model, m_ShortEdgeLength, found);
    else
        gml_GetShortEdges(m_Scope, m_ShortEdgeLength, found);
    for (int i = 0; i < found.length(); ++i) m_ShortEdges.Set(Index(found.at(i)));
}

void vtp_AutoVirtualTopoBuilder::RedundantEdges() {
    for (const gml_CoedgeGI* c : ScopeCoedges()) {
        if (IsSoft(c) || IsRejected(c)) continue;
        const gml_CoedgeGI* p = Partner(c);
        if (!p || p->NextOnEdge() != c) {
            RejectEdge(c, false);
            continue;
        }
        const gml_FaceGI* f1 = c->GetFacePtr();
        const gml_FaceGI* f2 = p->GetFacePtr();
        if (!f1 || !f2 || !(f1 == f2 || f1->CommonSurface(*f2))) continue;
        bool ok = false;
        if (gml_VerifyFaceTopologyOneLoop(f1, 4, false, ok) && ok && f1->Type() != 6) {
            RejectEdge(c, false);
            continue;
        }
        SoftenEdge(c);
        ApproveEdge(c);
    }
}

void vtp_AutoVirtualTopoBuilder::RedundantVertices() {
    for (const gml_VertexGI* v : ScopeVertices()) {
        if (IsSoftVertex(v)) continue;
        const std::vector<const gml_CoedgeGI*> edges = EdgesAt(v);
        if (edges.empty()) {
            m_SoftVertexSet.Set(Index(v));
            continue;
        }
        if (edges.size() != 2 || edges[0] == edges[1] || edges[0]->SameEdge(edges[1]) ||
            !edges[0]->CommonCurve(*edges[1]))
            continue;
        if (edges[0]->Type() == 3) {
            if (const gml_FaceGI* face = edges[0]->GetFacePtr()) {
                double angle = 0.0;
                if (!gml_GetCornerAngle(v, edges[0], face, angle) || !(angle > 1.0)) continue;
            }
        }
        m_SoftVertexSet.Set(Index(v));
        m_EligibleVertices.Set(Index(v));
    }
}

// --- closing dangling edges and the final clean-up ---------------------------------------------------

void vtp_AutoVirtualTopoBuilder::CloseDanglingEdges() {
    const CompList& coedges = m_Model->GetComps(COEDGE_TYPE);
    // A coedge accepted at a dangling vertex: approved already, or a clean edge between two faces
    // meeting smoothly.
    const auto accepted = [this](const gml_CoedgeGI* c) {
        if (m_ApprovedEdges.Test(Index(c))) return true;
        double angle = 0.0;
        bool measured = false;
        return Partner(c) && vtp_IsCoedgeValidAsSoft(c, true, angle, measured) && measured &&
               angle < m_FeatureAngleRad;
    };
    for (int i = 0; i < coedges.length(); ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(coedges.at(i));
        if (!c || (!m_MergeRedundantEntities && gml_IsScratch(c))) continue;
        for (int guard = 0; c && guard < kMaxWalk; ++guard) {
            if (IsSoft(c)) break;
            const gml_VertexGI* s = c->StartVertex();
            const gml_VertexGI* e = c->EndVertex();
            const bool sd = IsDanglingVertex(s, false), ed = IsDanglingVertex(e, false);
            const auto endWalk = [&] {
                const bool restored = sd && RestoreChain(c, s);
                if (!restored && ed) RestoreChain(c, e);
            };
            const gml_VertexGI* from = nullptr;
            if (IsRejected(c)) {
                if (!sd && !ed) break;
                const gml_CoedgeGI* p = Partner(c);
                const gml_FaceGI* f1 = c->GetFacePtr();
                const gml_FaceGI* f2 = p ? p->GetFacePtr() : nullptr;
                bool ok = false;
                if (!f1 || !f2 || !(f1 == f2 || f1->CommonSurface(*f2)) ||
                    !gml_VerifyFaceTopologyOneLoop(f1, 4, false, ok) || !ok) {
                    endWalk();
                    break;
                }
                SoftenEdge(c);
                if (sd && ed) break;
                from = sd ? e : s;
            } else {
                if (!sd && !ed) break;
                bool atStart = false, atEnd = false;
                if (sd) {
                    if (!accepted(c)) {
                        RejectEdge(c, false);
                        RestoreChain(c, s);
                        break;
                    }
                    ApproveEdge(c);
                    atStart = true;
                }
                if (ed) {
                    if (!accepted(c)) {
                        RejectEdge(c, false);
                        endWalk();
                        break;
                    }
                    ApproveEdge(c);
                    atEnd = true;
                }
                SoftenEdge(c);
                if (atStart && atEnd) break;
                from = atStart ? e : s;
            }
            // Move on along the only other hard edge at the far vertex.
            const gml_CoedgeGI* next = nullptr;
            int hard = 0;
            for (const gml_CoedgeGI* x : EdgesAt(from)) {
                if (IsSoft(x) || x->SameEdge(c)) continue;
                ++hard;
                next = x;
            }
            c = hard == 1 ? next : nullptr;
        }
    }
}

void vtp_AutoVirtualTopoBuilder::FinalVertexCleanup() {
    std::vector<int> drop;
    for (omi_BlkBitVectTrav t(m_SoftVertexSet); t.More(); t.Next()) {
        const int n = HardValence(m_Model->GetVertex(t.Current()));
        if (n != 0 && n != 2) drop.push_back(t.Current());
    }
    for (int i : drop) DropVertex(m_Model->GetVertex(i));
    std::vector<int> edges;
    for (omi_BlkBitVectTrav t(m_SoftEdgeSet); t.More(); t.Next()) edges.push_back(t.Current());
    for (int i : edges) {
        const gml_CoedgeGI* c = m_Model->GetCoedge(i);
        if (!c) continue;
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()}) {
            const int vi = Index(v);
            if (!v || IsSoftVertex(v)) continue;
            if (m_EligibleVertices.Test(vi)) m_SoftVertexSet.Set(vi);
            if (m_InvalidVertices.Test(vi)) continue;
            double angle = 0.0;
            if (VertexValid(v, angle)) {
                m_SoftVertexSet.Set(vi);
                m_EligibleVertices.Set(vi);
            } else {
                m_InvalidVertices.Set(vi);
            }
        }
    }
}

// --- chains ---------------------------------------------------------------------------------------

vtp_AutoVirtualTopoBuilder::ChainTrial vtp_AutoVirtualTopoBuilder::TryChain(const gml_CoedgeList& chain,
                                                                            bool retryMode,
                                                                            bool blendAreaShortcut) {
    ChainTrial trial;
    for (int i = 0; i < chain.Size(); ++i) {
        const gml_CoedgeGI* c = chain.GetCoedge(i);
        const bool blendRejected = m_BlendRejectedEdges.Test(Index(c));
        // A retry looks again at the edges the blend check alone refused, besides the fresh ones.
        if (IsRejected(c) && !(retryMode && blendRejected)) continue;
        if (IsSoft(c)) {
            ++trial.count;
            trial.any = true;
            continue;
        }
        double angle = 0.0;
        bool measured = false;
        if (!vtp_IsCoedgeValidAsSoft(c, true, angle, measured) || (measured && angle > m_FeatureAngleRad)) {
            RejectEdge(c, false);
            continue;
        }
        if (PassesBlendCheck(c, blendAreaShortcut)) {
            if (blendRejected)
                for (const gml_CoedgeGI* p : Ring(c)) {
                    m_RejectedEdges.Reset(Index(p));
                    m_BlendRejectedEdges.Reset(Index(p));
                }
            ApproveEdge(c);
            ++trial.count;
            trial.any = true;
            if (measured && angle > trial.maxAngle) trial.maxAngle = angle;
        } else {
            RejectEdge(c, true);
        }
    }
    return trial;
}

void vtp_AutoVirtualTopoBuilder::EndsStayValid(const gml_CoedgeList& chain, int& validEnds, int& softAtEnds) const {
    validEnds = 0;
    softAtEnds = 0;
    if (chain.Size() == 0) return;
    const struct {
        const gml_VertexGI* v;
        const gml_CoedgeGI* own;
    } ends[2] = {{ChainStart(chain), chain.GetCoedge(0)}, {ChainEnd(chain), chain.GetCoedge(chain.Size() - 1)}};
    for (const auto& end : ends) {
        std::vector<const gml_CoedgeGI*> hard;
        for (const gml_CoedgeGI* e : EdgesAt(end.v)) {
            if (IsSoft(e)) {
                ++softAtEnds;
                continue;
            }
            if (e->SameEdge(end.own)) continue;
            hard.push_back(e);
        }
        bool valid = hard.size() < 2;
        if (hard.size() == 2) {
            double angle = 0.0;
            valid = end.v && end.v->GetAngleBetweenEdges(hard[0], hard[1], angle) && angle < m_FeatureAngleRad;
        }
        if (valid) ++validEnds;
    }
}

int vtp_AutoVirtualTopoBuilder::ChooseChain(const gml_CoedgeList& a, const ChainTrial& ta, const gml_CoedgeList& b,
                                            const ChainTrial& tb, const gml_FaceGI* sliverFace) const {
    if (!ta.any && !tb.any) return 0;
    if (ta.any != tb.any) return ta.any ? 1 : 2;
    const bool fullA = ta.count == a.Size(), fullB = tb.count == b.Size();
    if (fullA != fullB) return fullA ? 1 : 2;
    int eA = 0, sA = 0, eB = 0, sB = 0;
    EndsStayValid(a, eA, sA);
    EndsStayValid(b, eB, sB);
    if (eA != eB) return eA > eB ? 1 : 2;
    if (sliverFace) {
        if (a.Size() != b.Size()) return a.Size() < b.Size() ? 1 : 2;
        const auto bordersCandidate = [&](const gml_CoedgeList& chain) {
            for (int i = 0; i < chain.Size(); ++i) {
                const gml_CoedgeGI* c = chain.GetCoedge(i);
                const gml_CoedgeGI* p = Partner(c);
                for (const gml_FaceGI* f : {c->GetFacePtr(), p ? p->GetFacePtr() : nullptr})
                    if (f && f != sliverFace && m_SliverCandidates.Test(Index(f))) return true;
            }
            return false;
        };
        const bool bA = bordersCandidate(a), bB = bordersCandidate(b);
        if (bA != bB) return bA ? 1 : 2;
    }
    const double h = 0.1 * m_FeatureAngleRad;
    const double mA = ta.maxAngle, mB = tb.maxAngle;
    if ((mA < h && mB < h) || gsl_RealEqual(mA, mB, 0.1 * mA)) {
        if (sA != sB) return sA > sB ? 1 : 2;
        return mA < mB ? 1 : 2;
    }
    return mA < mB ? 1 : 2;
}

// --- sliver faces ---------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::HandleSliver(const SliverRecord& record) {
    const gml_CoedgeList* a = nullptr;
    const gml_CoedgeList* b = nullptr;
    const gml_CoedgeList* s1 = nullptr;
    const gml_CoedgeList* s2 = nullptr;
    const auto side = [&record](int i) { return record.sides[i].get(); };
    switch (record.kind) {
        case 4:
            if (record.longPair) {
                a = side(0), b = side(2), s1 = side(1), s2 = side(3);
            } else {
                a = side(1), b = side(3), s1 = side(0), s2 = side(2);
            }
            break;
        case 2:
            if (!record.longPair) return;
            a = side(0), b = side(1);
            break;
        case 3:
            if (record.closed) {
                if (!record.longPair) return;
                a = side(0), b = side(2);
            } else {
                const double l0 = side(0)->Length(), l1 = side(1)->Length(), l2 = side(2)->Length();
                if (l0 < l1 && l2 > l0) {
                    a = side(1), b = side(2), s1 = side(0);
                } else if (l0 > l1 && l2 > l1) {
                    a = side(0), b = side(2), s1 = side(1);
                } else {
                    a = side(0), b = side(1), s1 = side(2);
                }
            }
            break;
        default:
            return;
    }
    if (!a || !b) return;

    // A sliver with a tiny side is merged as if small blends were not protected; the option is
    // set again when the face is done, however it ends.
    bool lifted = false;
    if (m_ProtectSmallBlends && m_MergeShortEdges) {
        const double tiny = 0.05 * m_ShortEdgeLength;
        if (s1)
            lifted = s1->Length() < tiny;
        if (!lifted && s2) lifted = s2->Length() < tiny;
    }
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_ProtectSmallBlends, m_ProtectSmallBlends};
    if (lifted) m_ProtectSmallBlends = false;

    const ChainTrial ta = TryChain(*a, lifted, false);
    const ChainTrial tb = TryChain(*b, lifted, false);
    const int choice = ChooseChain(*a, ta, *b, tb, record.face);
    if (choice == 0) return;
    const gml_CoedgeList& chosen = choice == 1 ? *a : *b;
    for (int i = 0; i < chosen.Size(); ++i)
        if (!IsRejected(chosen.GetCoedge(i))) SoftenEdge(chosen.GetCoedge(i));
}

void vtp_AutoVirtualTopoBuilder::SliverFacePass() {
    Milestone("Merging sliver faces...");
    std::vector<SliverRecord> records;
    std::vector<int> recordOfFace;   // by face index, -1 for none
    m_SliverCandidates.Clear();
    for (const gml_FaceGI* face : ScopeFaces()) {
        Poll(1923);
        double ratio = 0.0;
        int kind = 0;
        bool closed = false, longPair = false;
        gml_CoedgeList* sides[4] = {nullptr, nullptr, nullptr, nullptr};
        const bool ok = gml_GetAspectRatio(face, ratio, kind, sides, closed, longPair);
        SliverRecord record;
        for (int i = 0; i < 4; ++i) record.sides[i].reset(sides[i]);
        if (!ok || !(ratio > m_SliverAspectRatio)) continue;
        record.face = face;
        record.kind = kind;
        record.closed = closed;
        record.longPair = longPair;
        const int fi = Index(face);
        if (fi > 0) {
            if (static_cast<int>(recordOfFace.size()) <= fi) recordOfFace.resize(static_cast<std::size_t>(fi) + 1, -1);
            recordOfFace[static_cast<std::size_t>(fi)] = static_cast<int>(records.size());
            m_SliverCandidates.Set(fi);
        }
        records.push_back(std::move(record));
    }

    omi_BlkBitVect visited;
    int visitedCount = 0;
    const int n = static_cast<int>(records.size());
    const auto unvisited = [&](int i) { return !visited.Test(Index(records[static_cast<std::size_t>(i)].face)); };
    const auto hasHardEnd = [&](const SliverRecord& r) {
        for (int k : {0, 2}) {
            const gml_CoedgeList* chain = r.sides[k].get();
            if (!chain || chain->Size() == 0) continue;
            for (const gml_VertexGI* v : {ChainStart(*chain), ChainEnd(*chain)}) {
                int hard = 0;
                for (const gml_CoedgeGI* e : DistinctEdgesAt(v))
                    if (!IsSoft(e)) ++hard;
                if (hard == 2 || hard == 3) return true;
            }
        }
        return false;
    };
    const auto qualifies = [&](int i) {
        const SliverRecord& r = records[static_cast<std::size_t>(i)];
        return unvisited(i) && (r.kind != 4 || hasHardEnd(r));
    };
    const auto scan = [&](int from) {
        for (int i = from; i < n; ++i)
            if (qualifies(i)) return i;
        for (int i = 0; i < std::min(from, n); ++i)
            if (qualifies(i)) return i;
        for (int i = 0; i < n; ++i)
            if (unvisited(i)) return i;
        return -1;
    };
    const auto acrossShortSides = [&](const SliverRecord& r) {
        const int shortSides[2] = {r.longPair ? 1 : 0, r.longPair ? 3 : 2};
        for (int k : shortSides) {
            const gml_CoedgeList* chain = r.sides[k].get();
            if (!chain) continue;
            for (int i = 0; i < chain->Size(); ++i) {
                const gml_CoedgeGI* p = Partner(chain->GetCoedge(i));
                if (!p) break;
                const int fi = Index(p->GetFacePtr());
                if (fi > 0 && fi < static_cast<int>(recordOfFace.size()) && recordOfFace[static_cast<std::size_t>(fi)] >= 0 &&
                    !visited.Test(fi))
                    return recordOfFace[static_cast<std::size_t>(fi)];
            }
        }
        return -1;
    };

    int current = n > 0 ? scan(0) : -1;
    while (current >= 0 && visitedCount < n) {
        const SliverRecord& r = records[static_cast<std::size_t>(current)];
        HandleSliver(r);
        Poll(1610);
        visited.Set(Index(r.face));
        ++visitedCount;
        int next = r.kind == 4 ? acrossShortSides(r) : -1;
        if (next < 0) next = scan(current + 1);
        current = next;
    }
}

// --- small corner angles -----------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::SoftenFromCorner(const gml_CoedgeList& chain, const gml_VertexGI* v) {
    if (chain.Size() == 0) return;
    const gml_CoedgeGI* first = chain.GetCoedge(0);
    if (IsClosed(first)) {
        if (!IsRejected(first)) SoftenEdge(first);
        return;
    }
    if (v == first->StartVertex() || v == first->EndVertex()) {
        for (int i = 0; i < chain.Size() && !IsRejected(chain.GetCoedge(i)); ++i) SoftenEdge(chain.GetCoedge(i));
    } else {
        for (int i = chain.Size() - 1; i >= 0 && !IsRejected(chain.GetCoedge(i)); --i) SoftenEdge(chain.GetCoedge(i));
    }
}

void vtp_AutoVirtualTopoBuilder::SmallCornerAnglePass() {
    Milestone("Merging faces with small corner angle...");
    for (const gml_FaceGI* face : ScopeFaces()) {
        Poll(m_WholeModel ? 3812 : 3824);
        for (const std::vector<const gml_CoedgeGI*>& loop : LoopsOf(face)) {
            const int size = static_cast<int>(loop.size());
            for (int i = 0; i < size; ++i) {
                const gml_CoedgeGI* c = loop[static_cast<std::size_t>(i)];
                const gml_CoedgeGI* before = loop[static_cast<std::size_t>((i + size - 1) % size)];
                if (c == before || c->SameEdge(before)) continue;
                const gml_VertexGI* v = c->StartVertex();
                double material = 0.0;
                if (!MaterialAngle(v, c, face, material)) continue;
                if (!(material < m_SmallCornerAngleRad || material > 2.0 * M_PI - m_SmallCornerAngleRad)) continue;

                // Chain A runs on from c while each coedge turns smoothly from the one before.
                gml_CoedgeList a(*c);
                std::vector<bool> inA(static_cast<std::size_t>(size), false);
                inA[static_cast<std::size_t>(i)] = true;
                for (int k = 1; k < size; ++k) {
                    const gml_CoedgeGI* prev = loop[static_cast<std::size_t>((i + k - 1) % size)];
                    const gml_CoedgeGI* next = loop[static_cast<std::size_t>((i + k) % size)];
                    double turn = 0.0;
                    if (!Turning(prev->EndVertex(), prev, next, turn) || !(turn < m_FeatureAngleRad)) break;
                    a.Append(*next);
                    inA[static_cast<std::size_t>((i + k) % size)] = true;
                }
                if (ChainEnd(a) == v) {
                    if (TryChain(a, false, false).any) SoftenFromCorner(a, v);
                    continue;
                }
                // Chain B runs back from the coedge before c.
                const int bi = (i + size - 1) % size;
                if (inA[static_cast<std::size_t>(bi)]) continue;
                gml_CoedgeList b(*loop[static_cast<std::size_t>(bi)]);
                for (int k = 1; k < size; ++k) {
                    const int at = (bi - k + size * 2) % size;
                    const gml_CoedgeGI* later = loop[static_cast<std::size_t>((at + 1) % size)];
                    const gml_CoedgeGI* earlier = loop[static_cast<std::size_t>(at)];
                    if (at == i || inA[static_cast<std::size_t>(at)]) break;
                    double turn = 0.0;
                    if (!Turning(later->StartVertex(), earlier, later, turn) || !(turn < m_FeatureAngleRad)) break;
                    b.Append(*earlier);
                }
                const ChainTrial ta = TryChain(a, false, false);
                const ChainTrial tb = TryChain(b, false, false);
                const int choice = ChooseChain(a, ta, b, tb, nullptr);
                if (choice != 0) SoftenFromCorner(choice == 1 ? a : b, v);
            }
        }
    }
}

// --- small faces ----------------------------------------------------------------------------------

double vtp_AutoVirtualTopoBuilder::FaceArea(const gml_FaceGI* face) const {
    const int i = Index(face);
    if (i <= 0) return face ? face->GetFacetsArea() : 0.0;
    if (static_cast<int>(m_FaceAreas.size()) <= i) m_FaceAreas.resize(static_cast<std::size_t>(i) + 1, -1.0);
    double& area = m_FaceAreas[static_cast<std::size_t>(i)];
    if (area < 0.0) area = face->GetFacetsArea();
    return area;
}

const std::vector<const gml_CoedgeGI*>& vtp_AutoVirtualTopoBuilder::CoedgesOf(const gml_FaceGI* face) const {
    static const std::vector<const gml_CoedgeGI*> none;
    const int i = Index(face);
    if (i <= 0) return none;
    if (static_cast<int>(m_FaceCoedges.size()) <= i) m_FaceCoedges.resize(static_cast<std::size_t>(i) + 1);
    auto& slot = m_FaceCoedges[static_cast<std::size_t>(i)];
    if (!slot) slot = std::make_unique<std::vector<const gml_CoedgeGI*>>(FaceCoedges(face));
    return *slot;
}

std::vector<std::vector<const gml_CoedgeGI*>> vtp_AutoVirtualTopoBuilder::LoopsOf(const gml_FaceGI* face) const {
    // The face lists its coedges loop by loop, each loop from its first coedge.
    std::vector<std::vector<const gml_CoedgeGI*>> loops;
    omi_BlkBitVect seen;
    for (const gml_CoedgeGI* c : CoedgesOf(face)) {
        if (seen.Test(Index(c))) continue;
        loops.push_back(gml_LoopCoedges(c));
        for (const gml_CoedgeGI* k : loops.back()) seen.Set(Index(k));
    }
    return loops;
}

int vtp_AutoVirtualTopoBuilder::FaceGroup(int face) const {
    int root = face;
    while (m_FaceGroups[static_cast<std::size_t>(root)] != root) root = m_FaceGroups[static_cast<std::size_t>(root)];
    while (m_FaceGroups[static_cast<std::size_t>(face)] != root) {
        const int next = m_FaceGroups[static_cast<std::size_t>(face)];
        m_FaceGroups[static_cast<std::size_t>(face)] = root;
        face = next;
    }
    return root;
}

// Joins the face of every coedge of the soft edge's ring with the face of the coedge after it,
// as a walk across soft coedges to their partners' faces would.
void vtp_AutoVirtualTopoBuilder::JoinFaceGroups(const gml_CoedgeGI* c) {
    for (const gml_CoedgeGI* p : Ring(c)) {
        const gml_CoedgeGI* q = Partner(p);
        const int a = Index(p->GetFacePtr()), b = q ? Index(q->GetFacePtr()) : 0;
        if (a <= 0 || b <= 0 || a >= static_cast<int>(m_FaceGroups.size()) || b >= static_cast<int>(m_FaceGroups.size()))
            continue;
        const int ra = FaceGroup(a), rb = FaceGroup(b);
        if (ra == rb) continue;
        m_FaceGroups[static_cast<std::size_t>(rb)] = ra;
        m_GroupAreas[static_cast<std::size_t>(ra)] += m_GroupAreas[static_cast<std::size_t>(rb)];
    }
}

void vtp_AutoVirtualTopoBuilder::RebuildFaceGroups() const {
    const CompList& faces = m_Model->GetComps(FACE_TYPE);
    int size = 1;
    for (int i = 0; i < faces.length(); ++i) size = std::max(size, Index(faces.at(i)) + 1);
    m_FaceGroups.assign(static_cast<std::size_t>(size), 0);
    m_GroupAreas.assign(static_cast<std::size_t>(size), 0.0);
    for (int i = 0; i < size; ++i) m_FaceGroups[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < faces.length(); ++i) {
        const auto* f = dynamic_cast<const gml_FaceGI*>(faces.at(i));
        if (f && Index(f) > 0) m_GroupAreas[static_cast<std::size_t>(Index(f))] = FaceArea(f);
    }
    m_FaceGroupsValid = true;
    auto* self = const_cast<vtp_AutoVirtualTopoBuilder*>(this);
    for (omi_BlkBitVectTrav t(m_SoftEdgeSet); t.More(); t.Next())
        if (const gml_CoedgeGI* c = m_Model->GetCoedge(t.Current())) self->JoinFaceGroups(c);
}

double vtp_AutoVirtualTopoBuilder::VirtualFaceArea(const gml_FaceGI* face) const {
    if (!face) return 0.0;
    if (!m_FaceGroupsValid) RebuildFaceGroups();
    const int i = Index(face);
    if (i <= 0 || i >= static_cast<int>(m_FaceGroups.size())) return FaceArea(face);
    return m_GroupAreas[static_cast<std::size_t>(FaceGroup(i))];
}

void vtp_AutoVirtualTopoBuilder::StartCluster(const gml_FaceGI* face) {
    m_Cluster.assign(1, face);
    m_ClusterSet.Clear();
    m_AddedAroundVertices.Clear();
    m_ClusterArea = VirtualFaceArea(face);
}

void vtp_AutoVirtualTopoBuilder::AddToCluster(const gml_FaceGI* face) {
    m_Cluster.push_back(face);
    m_ClusterSet.Set(Index(face));
    m_ClusterArea += FaceArea(face);
}

void vtp_AutoVirtualTopoBuilder::SmallFacePass() {
    Milestone("Merging small faces...");
    cow_List<gml_InstanceGC> small;
    if (m_WholeModel)
        gml_GetSmallFaces(*m_Model, m_Instance, m_SmallFaceArea, small);
    else
        gml_GetSmallFaces(m_Scope, m_Instance, m_SmallFaceArea, small);
    m_RejectedEdges.Clear();
    m_BlendRejectedEdges.Clear();
    for (int i = 0; i < small.Size(); ++i) {
        Poll(2161);
        const auto* q = dynamic_cast<const gml_FaceGI*>(small[i].Component());
        if (!q) continue;
        StartCluster(q);
        for (std::size_t k = 0; k < m_Cluster.size() && m_ClusterArea < m_SmallFaceArea; ++k) GrowFrom(m_Cluster[k]);
        for (std::size_t k = 1; k < m_Cluster.size(); ++k) SoftenInside(m_Cluster[k]);
    }
}

void vtp_AutoVirtualTopoBuilder::GrowFrom(const gml_FaceGI* face) {
    if (MergeAcrossBestEdge(face)) return;
    for (const gml_CoedgeGI* c : CoedgesOf(face)) {
        const gml_CoedgeGI* p = Partner(c);
        if (!p || IsRejected(c)) continue;
        if (!MaySoftenEdge(c, false, true)) continue;
        if (!IsSoft(c)) m_FaceMergeEdges.Set(Index(c));
        SoftenEdge(c);
        const gml_FaceGI* across = p->GetFacePtr();
        if (across && across != face && !m_ClusterSet.Test(Index(across))) AddToCluster(across);
    }
    AbsorbAroundVertices(face);
}

bool vtp_AutoVirtualTopoBuilder::MergeAcrossBestEdge(const gml_FaceGI* face) {
    const gml_CoedgeGI* best = nullptr;
    const gml_FaceGI* bestFace = nullptr;
    double lb = 0.0, cb = 0.0;
    for (const gml_CoedgeGI* c : CoedgesOf(face)) {
        const gml_CoedgeGI* p = Partner(c);
        if (!p || IsRejected(c) || !MaySoftenEdge(c, false, true)) continue;
        const gml_FaceGI* f2 = p->GetFacePtr();
        if (!f2) continue;
        const double combined = VirtualFaceArea(f2) + m_ClusterArea;
        if (!(combined > m_SmallFaceArea)) continue;
        const double length = c->EdgeLength();
        if (best && !(length > 1.5 * lb || (0.667 * lb < length && length <= 1.5 * lb && combined < cb))) continue;
        if (c->Next() == c) {
            best = c;
            bestFace = f2;
            continue;
        }
        const gml_VertexGI* vs = c->StartVertex();
        const gml_VertexGI* ve = c->EndVertex();
        double mS = 0.0, mE = 0.0, pS = 0.0, pE = 0.0;
        bool ok = MaterialAngle(vs, c, face, mS) && c->Next() && MaterialAngle(ve, c->Next(), face, mE);
        if (ok) {
            if (p->StartVertex() == ve) {
                ok = MaterialAngle(ve, p, f2, pE) && p->Next() && MaterialAngle(vs, p->Next(), f2, pS);
            } else {
                ok = MaterialAngle(vs, p, f2, pS) && MaterialAngle(ve, p, f2, pE);
            }
        }
        if (!ok || mS > kMergeCornerLimit || mE > kMergeCornerLimit || mS + pS > kMergeCornerLimit ||
            mE + pE > kMergeCornerLimit)
            continue;
        best = c;
        bestFace = f2;
        lb = length;
        cb = combined;
    }
    if (!best) return false;
    if (!IsSoft(best)) m_FaceMergeEdges.Set(Index(best));
    SoftenEdge(best);
    if (!m_ClusterSet.Test(Index(bestFace))) AddToCluster(bestFace);
    return true;
}

void vtp_AutoVirtualTopoBuilder::AbsorbAroundVertices(const gml_FaceGI* face) {
    int n = 0;
    gml_VertexGI** vertices = face->Vertices(n);
    if (!vertices) return;
    std::vector<const gml_VertexGI*> list(vertices, vertices + n);
    mem_Free(vertices);
    for (const gml_VertexGI* v : list) {
        if (!v) continue;
        std::vector<const gml_FaceGI*> around;
        for (const gml_CoedgeGI* e : EdgesAt(v))
            for (const gml_CoedgeGI* p : Ring(e)) {
                const gml_FaceGI* f = p->GetFacePtr();
                if (f && std::find(around.begin(), around.end(), f) == around.end()) around.push_back(f);
            }
        int inCluster = m_ClusterSet.Test(Index(face)) ? 0 : 1;
        for (const gml_FaceGI* f : around)
            if (m_ClusterSet.Test(Index(f))) ++inCluster;
        if (inCluster <= 2) continue;
        for (const gml_FaceGI* f : around)
            if (!m_ClusterSet.Test(Index(f))) {
                AddToCluster(f);
                m_AddedAroundVertices.Set(Index(f));
            }
    }
}

void vtp_AutoVirtualTopoBuilder::SoftenInside(const gml_FaceGI* face) {
    // The coedges of the face across which a cluster face lies. A large face (the one the small
    // faces sit in) is reached from the other cluster faces' side, its own coedges being many.
    const std::vector<const gml_CoedgeGI*>& all = CoedgesOf(face);
    std::vector<const gml_CoedgeGI*> own;
    std::vector<const gml_CoedgeGI*> others;
    omi_BlkBitVect seenFaces;
    seenFaces.Set(Index(face));
    for (const gml_FaceGI* g : m_Cluster) {
        if (!g || seenFaces.Test(Index(g)) || !m_ClusterSet.Test(Index(g))) continue;
        seenFaces.Set(Index(g));
        for (const gml_CoedgeGI* c : CoedgesOf(g)) others.push_back(c);
        if (others.size() >= all.size()) break;
    }
    if (others.size() >= all.size()) {
        own = all;
    } else {
        omi_BlkBitVect taken;
        for (const gml_CoedgeGI* p : others)
            for (const gml_CoedgeGI* c : Ring(p))
                if (c->GetFacePtr() == face) taken.Set(Index(c));
        // In the face's own order.
        for (const gml_CoedgeGI* c : all)
            if (taken.Test(Index(c))) own.push_back(c);
    }
    for (const gml_CoedgeGI* c : own) {
        if (IsSoft(c) || IsRejected(c)) continue;
        const gml_CoedgeGI* p = Partner(c);
        const gml_FaceGI* across = p ? p->GetFacePtr() : nullptr;
        if (!across || !m_ClusterSet.Test(Index(across))) continue;
        bool shortRing = false;
        for (const gml_CoedgeGI* r : Ring(c)) shortRing = shortRing || m_ShortEdges.Test(Index(r));
        if (shortRing || !MaySoftenEdge(c, false, true)) continue;
        m_FaceMergeEdges.Set(Index(c));
        SoftenEdge(c);
    }
}

// --- short edges ----------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::ShortEdgePass() {
    Milestone("Merging short edges...");
    std::vector<int> indices;
    for (omi_BlkBitVectTrav t(m_ShortEdges); t.More(); t.Next()) indices.push_back(t.Current());
    for (int i : indices) {
        Poll(2667);
        AbsorbShortEdge(m_Model->GetCoedge(i));
    }
}

void vtp_AutoVirtualTopoBuilder::AbsorbShortEdge(const gml_CoedgeGI* c) {
    if (!c || IsSoft(c) || IsClosed(c)) return;
    gml_CoedgeList chain(*c);
    const gml_VertexGI* s = c->StartVertex();
    const gml_VertexGI* e = c->EndVertex();
    double length = c->EdgeLength();
    for (int guard = 0; length < m_ShortEdgeLength && guard < kMaxWalk; ++guard) {
        // Grow through ends that are soft already.
        bool grew = false;
        if (IsSoftVertex(s)) {
            const gml_CoedgeGI* n = gml_GetNextPrevCoedge(chain.GetCoedge(0), s);
            if (!n) return;
            length += n->EdgeLength();
            if (length > m_ShortEdgeLength) return;
            chain.Insert(*n);
            s = FarEnd(n, s);
            grew = true;
        }
        if (IsSoftVertex(e)) {
            const gml_CoedgeGI* n = gml_GetNextPrevCoedge(chain.GetCoedge(chain.Size() - 1), e);
            if (!n) return;
            length += n->EdgeLength();
            if (length > m_ShortEdgeLength) return;
            chain.Append(*n);
            e = FarEnd(n, e);
            grew = true;
        }
        if (s == e) return;
        if (grew) continue;

        double aS = 0.0, aE = 0.0;
        const bool validS = VertexValid(s, aS);
        const bool validE = VertexValid(e, aE);
        if (validS) m_EligibleVertices.Set(Index(s));
        if (validE) m_EligibleVertices.Set(Index(e));
        const gml_VertexGI* taken = nullptr;
        if (validS && validE) {
            if (gsl_RealEqual(aS, aE, kEqualTurn)) {
                const gml_CoedgeGI* beyondS = gml_GetNextPrevCoedge(chain.GetCoedge(0), s);
                const gml_CoedgeGI* beyondE = gml_GetNextPrevCoedge(chain.GetCoedge(chain.Size() - 1), e);
                const double ls = beyondS ? beyondS->EdgeLength() : std::numeric_limits<double>::infinity();
                const double le = beyondE ? beyondE->EdgeLength() : std::numeric_limits<double>::infinity();
                taken = le > ls ? s : e;
            } else {
                taken = aE <= aS ? e : s;
            }
        } else if (validS) {
            taken = s;
        } else if (validE) {
            taken = e;
        }
        if (taken) {
            m_SoftVertexSet.Set(Index(taken));
            continue;
        }

        const bool tiny = c->EdgeLength() < 0.05 * m_ShortEdgeLength;
        const gml_CoedgeGI* added = nullptr;
        bool atFront = false;
        if (!MakeEndSoft(s, e, tiny, chain, added, atFront)) {
            SoftenChainThrough(chain, s, e);
            return;
        }
        length += added->EdgeLength();
        if (length > m_ShortEdgeLength) return;
        if (atFront)
            s = FarEnd(added, s);
        else
            e = FarEnd(added, e);
        if (s == e) return;
    }
}

namespace {

// The face of smallest facet area around the vertex (faces of every coedge of every edge there),
// the first on ties, leaving out `skip`; area infinity when there is none.
template <class Area>
const gml_FaceGI* SmallestFaceAround(const gml_VertexGI* v, const gml_FaceGI* skip, const Area& areaOf, double& area) {
    const gml_FaceGI* best = nullptr;
    area = std::numeric_limits<double>::infinity();
    for (const gml_CoedgeGI* e : EdgesAt(v))
        for (const gml_CoedgeGI* p : Ring(e)) {
            const gml_FaceGI* f = p->GetFacePtr();
            if (!f || f == skip) continue;
            const double a = areaOf(f);
            if (a < area) {
                area = a;
                best = f;
            }
        }
    return best;
}

}  // namespace

bool vtp_AutoVirtualTopoBuilder::MakeEndSoft(const gml_VertexGI* s, const gml_VertexGI* e, bool tiny,
                                             gml_CoedgeList& chain, const gml_CoedgeGI*& added, bool& atFront) {
    added = nullptr;
    atFront = false;
    double areaS = 0.0, areaE = 0.0;
    const auto areaOf = [this](const gml_FaceGI* f) { return FaceArea(f); };
    const gml_FaceGI* fs = SmallestFaceAround(s, nullptr, areaOf, areaS);
    const gml_FaceGI* fe = SmallestFaceAround(e, nullptr, areaOf, areaE);
    if (fs && fs == fe) {
        SmallestFaceAround(s, fs, areaOf, areaS);
        SmallestFaceAround(e, fs, areaOf, areaE);
    }
    bool triedS = false;
    if (areaE > areaS) {
        triedS = true;
        if (const gml_CoedgeGI* n = SoftenAroundVertex(s, chain.GetCoedge(0), tiny)) {
            chain.Insert(*n);
            added = n;
            atFront = true;
            return true;
        }
    }
    if (const gml_CoedgeGI* n = SoftenAroundVertex(e, chain.GetCoedge(chain.Size() - 1), tiny)) {
        chain.Append(*n);
        added = n;
        return true;
    }
    if (!triedS)
        if (const gml_CoedgeGI* n = SoftenAroundVertex(s, chain.GetCoedge(0), tiny)) {
            chain.Insert(*n);
            added = n;
            atFront = true;
            return true;
        }
    return false;
}

const gml_CoedgeGI* vtp_AutoVirtualTopoBuilder::SoftenAroundVertex(const gml_VertexGI* v, const gml_CoedgeGI* c,
                                                                   bool tiny) {
    std::vector<const gml_CoedgeGI*> softenable, refused;
    for (const gml_CoedgeGI* edge : DistinctEdgesAt(v)) {
        if (IsSoft(edge) || edge->SameEdge(c)) continue;
        if (IsRejected(edge) && (!tiny || !m_BlendRejectedEdges.Test(Index(edge)))) {
            refused.push_back(edge);
            continue;
        }
        if (MaySoftenEdge(edge, tiny, false))
            softenable.push_back(edge);
        else
            refused.push_back(edge);
    }
    if (refused.size() == 1) {
        double angle = 0.0;
        if (!Turning(v, c, refused[0], angle) || !(angle < m_FeatureAngleRad)) return nullptr;
        for (const gml_CoedgeGI* edge : softenable) SoftenEdge(edge);
        m_SoftVertexSet.Set(Index(v));
        return refused[0];
    }
    if (!refused.empty()) return nullptr;
    const gml_CoedgeGI* continuation = nullptr;
    double best = m_FeatureAngleRad;
    for (const gml_CoedgeGI* edge : softenable) {
        double angle = 0.0;
        if (Turning(v, c, edge, angle) && angle < best) {
            best = angle;
            continuation = edge;
        }
    }
    if (!continuation) return nullptr;
    for (const gml_CoedgeGI* edge : softenable)
        if (edge != continuation) SoftenEdge(edge);
    m_SoftVertexSet.Set(Index(v));
    return continuation;
}

void vtp_AutoVirtualTopoBuilder::SoftenChainThrough(const gml_CoedgeList& chain, const gml_VertexGI* s,
                                                    const gml_VertexGI* e) {
    const bool twoS = HardValence(s) == 2, twoE = HardValence(e) == 2;
    if (!twoS && !twoE) return;
    for (int i = 0; i < chain.Size(); ++i)
        if (!MaySoftenEdge(chain.GetCoedge(i), false, false)) return;
    std::vector<const gml_CoedgeGI*> extension;
    bool found = twoS && ExtendThroughValenceTwo(chain.GetCoedge(0), s, extension);
    if (!found && twoE) {
        extension.clear();
        found = ExtendThroughValenceTwo(chain.GetCoedge(chain.Size() - 1), e, extension);
    }
    if (!found) return;
    for (int i = 0; i < chain.Size(); ++i) SoftenEdge(chain.GetCoedge(i));
    for (const gml_CoedgeGI* x : extension) SoftenEdge(x);
}

bool vtp_AutoVirtualTopoBuilder::ExtendThroughValenceTwo(const gml_CoedgeGI* c, const gml_VertexGI* v,
                                                         std::vector<const gml_CoedgeGI*>& extension) {
    omi_BlkBitVect met;
    met.Set(Index(v));
    const gml_CoedgeGI* current = c;
    const gml_VertexGI* at = v;
    for (int guard = 0; guard < kMaxWalk; ++guard) {
        const gml_CoedgeGI* next = gml_GetNextPrevCoedge(current, at);
        if (!next || IsSoft(next) || next->SameEdge(current)) {
            next = nullptr;
            for (const gml_CoedgeGI* x : EdgesAt(at))
                if (!IsSoft(x) && !x->SameEdge(current)) {
                    next = x;
                    break;
                }
        }
        if (!next || !MaySoftenEdge(next, false, false)) return false;
        extension.push_back(next);
        at = FarEnd(next, at);
        if (met.Test(Index(at)) || HardValence(at) != 2) return true;
        met.Set(Index(at));
        current = next;
    }
    return false;
}
