// The automatic virtual topology's builder: construction, the run of its passes and the result,
// the searched components, the marking rules with the blend check, and the redundant entities.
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
// Defaulted here and not in the header because the header only declares gml_CoedgeList, and
// destroying or moving the unique_ptr sides needs the complete type. A moved-from record is left
// with null sides.
vtp_AutoVirtualTopoBuilder::SliverRecord::~SliverRecord() = default;
vtp_AutoVirtualTopoBuilder::SliverRecord::SliverRecord(SliverRecord&&) noexcept = default;
vtp_AutoVirtualTopoBuilder::SliverRecord& vtp_AutoVirtualTopoBuilder::SliverRecord::operator=(
    SliverRecord&&) noexcept = default;

// The derived limits are computed from the parameters, not from other members, so the order of the
// members does not matter to them. With a blendMinAngle of 60 degrees m_BlendMinAngleRad is about
// 1.047, and m_BlendAngleLimit lies above that by the angular tolerance. m_BlendRadiusLimit lies
// below blendMaxRadius by the length tolerance.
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
    // The delegated constructor has set this to true, so it must be turned off here. An empty face
    // list therefore means a search of nothing, not of the whole model.
    m_WholeModel = false;
    for (int i = 0; i < faces.length(); ++i) m_Scope.append(faces.at(i));
}

vtp_AutoVirtualTopoBuilder::~vtp_AutoVirtualTopoBuilder() = default;

// --- the run -------------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::IdentifyEntitiesToSoften() {
    if (!m_Model) return;
    // The passes build on each other through the shared sets. Redundant splits go first, so the
    // later passes find those edges already soft, and MaySoftenEdge accepts a soft edge at once.
    // Short edges are collected here but absorbed only after the face passes.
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
    // Rejections hold only up to here, while approvals stay. After a run the two rejection sets
    // therefore hold no more than what the last two steps add.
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
    // m_SoftEdgeSet has the one coedge that SoftenEdge was given, while m_SoftCoedgeSet has the
    // whole ring. Walking the first one hands out an edge once and not once per coedge.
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
    // An edge between two listed faces comes up twice, once by the coedge of each face. Callers
    // must bear such repeats; RedundantEdges does so by skipping edges that are already soft or
    // rejected.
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
    // A vertex shared by several listed faces is returned once for each of them. The array from
    // Vertices belongs to this loop and is freed after its pointers are copied.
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
    // The three sets are cleared together so that a vertex made hard again keeps no earlier
    // verdict and can be judged afresh.
    const int i = Index(v);
    m_SoftVertexSet.Reset(i);
    m_EligibleVertices.Reset(i);
    m_InvalidVertices.Reset(i);
}

// --- marking rules ---------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::SoftenEdge(const gml_CoedgeGI* c) {
    // The early return keeps one representative per edge: once the ring is marked, a call with the
    // partner coedge finds the edge soft and adds no second bit to m_SoftEdgeSet.
    if (!c || IsSoft(c)) return;
    m_SoftEdgeSet.Set(Index(c));
    for (const gml_CoedgeGI* p : Ring(c)) m_SoftCoedgeSet.Set(Index(p));
    m_SoftEdgeEnds.Set(Index(c->StartVertex()));
    m_SoftEdgeEnds.Set(Index(c->EndVertex()));
    // While the face groups are valid they are extended in place. If they are not, nothing is
    // lost, because a rebuild has to read the soft edges anyway.
    if (m_FaceGroupsValid) JoinFaceGroups(c);
}

void vtp_AutoVirtualTopoBuilder::ApproveEdge(const gml_CoedgeGI* c) {
    for (const gml_CoedgeGI* p : Ring(c)) m_ApprovedEdges.Set(Index(p));
}

void vtp_AutoVirtualTopoBuilder::RejectEdge(const gml_CoedgeGI* c, bool blendOnly) {
    // A blend-only rejection goes into both sets, so m_BlendRejectedEdges stays a subset of
    // m_RejectedEdges and tells which edges failed on the blend check alone.
    for (const gml_CoedgeGI* p : Ring(c)) {
        m_RejectedEdges.Set(Index(p));
        if (blendOnly) m_BlendRejectedEdges.Set(Index(p));
    }
}

void vtp_AutoVirtualTopoBuilder::UnsoftenEdge(const gml_CoedgeGI* c) {
    if (!c) return;
    // The whole ring is cleared because the representative in m_SoftEdgeSet may be a different
    // coedge from c. The approval is left in place, so MaySoftenEdge would still accept this edge.
    for (const gml_CoedgeGI* p : Ring(c)) {
        m_SoftCoedgeSet.Reset(Index(p));
        m_SoftEdgeSet.Reset(Index(p));
        m_FaceMergeEdges.Reset(Index(p));
    }
    // Joined groups cannot be split again, since a union-find keeps no record of which edge joined
    // them, so they are marked for a rebuild.
    m_FaceGroupsValid = false;
    // The edge is already hard here, so it counts among the hard edges of its ends. On a closed
    // edge both ends are the same vertex, and the second turn skips it if the first dropped it.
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
    // An earlier approval is final, even one given with skipBlendCheck: a later call that asks for
    // the blend check returns here without making it. An earlier rejection is not looked at, so
    // such an edge is tested again.
    if (IsSoft(c) || m_ApprovedEdges.Test(Index(c))) return true;
    double angle = 0.0;
    bool measured = false;
    // An angle that was not measured does not count against the edge. A measured one must be
    // strictly below the feature angle, and the negated test also refuses NaN.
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
    // Indices start at 1, so the array has one slot more than there are faces, and slot 0 stays
    // unused.
    if (m_BlendRadii.empty()) m_BlendRadii.assign(static_cast<std::size_t>(m_Model->NumberOfFaces()) + 1, 0.0);
    if (static_cast<std::size_t>(i) >= m_BlendRadii.size()) m_BlendRadii.resize(static_cast<std::size_t>(i) + 1, 0.0);
    // The blend query is made once per face, at the point of the first question; later calls
    // ignore their point and return the recorded answer. A failed query is recorded too, as radius
    // -1, so it is not repeated.
    if (!m_BlendTestedFaces.Test(i)) {
        m_BlendTestedFaces.Set(i);
        double r = 0.0, subtended = 0.0;
        if (BlendData(face, point, r, subtended)) {
            m_BlendFaces.Set(i);
            m_BlendRadii[static_cast<std::size_t>(i)] = r;
            // With a blendMaxRadius of 2 and a blendMinAngle of 60 degrees, a blend of radius 1.5
            // that subtends 90 degrees (1.571 against about 1.047) is small. One of radius 2 is
            // not, because the limit lies a tolerance below 2.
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
    // Both curvatures below 1e-6 means flat, as on a plane. The -1 then fails the positive-radius
    // test in PassesBlendCheck.
    if (std::fabs(k1) < 1e-6 && std::fabs(k2) < 1e-6) return -1.0;
    return 1.0 / std::max(k1, k2);
}

bool vtp_AutoVirtualTopoBuilder::PassesBlendCheck(const gml_CoedgeGI* c, bool blendAreaShortcut) {
    if (!m_ProtectSmallBlends) return true;
    const gml_FaceGI* f1 = c ? c->GetFacePtr() : nullptr;
    const gml_CoedgeGI* p = Partner(c);
    // The partner must lead straight back to c, so the edge has exactly two coedges. A free edge
    // or one shared by three faces fails whenever blends are protected.
    if (!f1 || !p || p->NextOnEdge() != c) return false;
    const gml_FaceGI* f2 = p->GetFacePtr();
    if (!f2) return false;
    if (blendAreaShortcut && m_MergeSmallFaces) {
        const double a1 = FaceArea(f1), a2 = FaceArea(f2);
        // Lets a tiny face merge into a much larger neighbour whatever the blends. With
        // m_SmallFaceArea 10 the threshold t is 0.5: areas 0.4 and 9 pass, since 9 is more than 20
        // times 0.4, but 0.4 and 6 go on to the blend check.
        const double t = 0.05 * m_SmallFaceArea;
        if ((a1 < t || a2 < t) && (20.0 * a2 < a1 || a2 > 20.0 * a1)) return true;
    }
    gsl_Point mid;
    c->EvaluateMidPoint(mid);
    bool blend1 = false, blend2 = false;
    double r1 = -1.0, r2 = -1.0;
    const bool small1 = IsSmallBlendFace(f1, mid, blend1, r1);
    const bool small2 = IsSmallBlendFace(f2, mid, blend2, r2);
    // Only small blends are protected, so an edge between two large blends passes here without any
    // comparison of radii.
    if (!small1 && !small2) return true;
    // A neighbour that is no blend has -1 as its radius, so its curvature at the edge stands in.
    // Beside a plane that is -1 again, and the edge between a small fillet and a plane is refused.
    if (blend1 && !blend2) r2 = CurvatureRadiusAtEdge(f2, c);
    if (blend2 && !blend1) r1 = CurvatureRadiusAtEdge(f1, c);
    // The tolerance is a third of r1: with r1 = 3 it is 0.99, so 3.9 matches and 4.1 does not.
    // Radii alike are not enough; both faces must also curve to the same side, and a failed query
    // counts as no.
    if (r1 > 0.0 && r2 > 0.0 && gsl_RealEqual(r1, r2, 0.33 * r1)) {
        bool same = false;
        return gml_SameCurvatureSense(c, p, same) && same;
    }
    return false;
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
        // Merging needs exactly two coedges on the edge, so any other edge is rejected for the
        // passes that follow.
        if (!p || p->NextOnEdge() != c) {
            RejectEdge(c, false);
            continue;
        }
        const gml_FaceGI* f1 = c->GetFacePtr();
        const gml_FaceGI* f2 = p->GetFacePtr();
        // Faces on different surfaces are passed over without a rejection, which leaves the edge
        // open to the later passes. The same face on both sides counts as a common surface.
        if (!f1 || !f2 || !(f1 == f2 || f1->CommonSurface(*f2))) continue;
        bool ok = false;
        if (gml_VerifyFaceTopologyOneLoop(f1, 4, false, ok) && ok && f1->Type() != 6) {
            RejectEdge(c, false);
            continue;
        }
        // Softened without MaySoftenEdge, so neither the feature angle nor the blend check is
        // asked. The approval makes later questions about the edge succeed even if it is restored.
        SoftenEdge(c);
        ApproveEdge(c);
    }
}

void vtp_AutoVirtualTopoBuilder::RedundantVertices() {
    for (const gml_VertexGI* v : ScopeVertices()) {
        if (IsSoftVertex(v)) continue;
        const std::vector<const gml_CoedgeGI*> edges = EdgesAt(v);
        // A vertex with no edges is made soft straight away, but unlike the ones below it is not
        // entered as eligible.
        if (edges.empty()) {
            m_SoftVertexSet.Set(Index(v));
            continue;
        }
        // Two entries can be the same edge when it closes on this vertex; that is no split of a
        // curve, so the vertex stays.
        if (edges.size() != 2 || edges[0] == edges[1] || edges[0]->SameEdge(edges[1]) ||
            !edges[0]->CommonCurve(*edges[1]))
            continue;
        // For this curve type a common curve is not enough: the two edges must also meet at a
        // corner angle above 1.0. At 0.5, or when the angle cannot be computed, the vertex stays
        // hard. An edge without a face skips the test.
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
