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
#include "vtp/impl/vtp_AutoVirtualTopoWalks.h"

using namespace vtp_walks;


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
