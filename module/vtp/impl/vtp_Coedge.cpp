#include "vtp/impl/vtp_Coedge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Interval.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "cax/impl/cax_BBox.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_Coedge";
#define VTP_COEDGE_FAIL(key) vtp_ThrowFailure(key, kSource, __LINE__)

// Bound of the walks round loops, so that a damaged loop cannot hang them.
constexpr int kMaxWalk = 1000000;

// The child that gave the last accepted foot point, shared by every virtual coedge.
int s_CachedChild = 0;

double T0() { return gsl_Util::GetTolerance(0); }
double T1() { return gsl_Util::GetTolerance(1); }
double T3() { return gsl_Util::GetTolerance(3); }

const gml_CoedgeGI& FirstListed(const vtp_Coedge::ChildList& children) {
    if (children.length() < 1 || !children.at(0) || !children.at(0)->Model())
        VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    return *children.at(0);
}

// The tolerance of a tolerant vertex, else 0.
double VertexTolerance(const gml_VertexGI* v) {
    double tol = 0.0;
    return v && v->IsTolerant(tol) ? tol : 0.0;
}

// The foot tolerance of a child: its edge tolerance when that is above the point tolerance.
double EdgeTolerance(const gml_CoedgeGI* child) {
    double tol = 0.0;
    return child->IsTolerant(tol) && tol > T0() ? tol : T0();
}

// The loop neighbour x of a chain met at the chain's end vertex `at`: where that vertex is
// virtual, the soft edges that virtual faces absorbed are crossed (to the partner, then one step
// on) until a coedge that is not soft is met.
const gml_CoedgeGI* CrossSoftEdges(const gml_CoedgeGI* x, const gml_VertexGI* at,
                                   const gml_CoedgeGI* (gml_CoedgeGI::*step)() const) {
    if (!at || !at->IsVirtual()) return x;
    for (int guard = 0; x && gml_IsSoftVirtTopo(x) && guard < kMaxWalk; ++guard) {
        const gml_CoedgeGI* partner = x->NextOnEdge();
        x = partner ? (partner->*step)() : nullptr;
    }
    return x;
}

}  // namespace

int vtp_Coedge::CachedChildIndex() { return s_CachedChild; }

void vtp_Coedge::SetCachedChildIndex(int index) { s_CachedChild = index; }

// --- construction -------------------------------------------------------------------------------

vtp_Coedge::vtp_Coedge(const ChildList& children)
    : gml_CoedgeGI(*FirstListed(children).Model(), FirstListed(children).CaxRepresentation()) {
    const int n = children.length();
    if (AreChildrenHeadToTail(children))
        for (int i = 0; i < n; ++i) m_Children.append(children.at(i));
    else
        for (int i = n - 1; i >= 0; --i) m_Children.append(children.at(i));
    SetCaxEntity(First()->CaxRepresentation());

    vtp_InKernelBracket([this] {
        MergeDisplayMeshes();
        for (int i = 0; i < m_Children.length(); ++i) vtp_AdoptChild(m_Children.at(i), this, nullptr);
    });

    BuildLengthTables();
    m_CurveType = ComputeCurveType();
    SetPersId(First()->GetPersId());
    SetParentPersId(First()->GetParentPersId());
}

vtp_Coedge::~vtp_Coedge() = default;

bool vtp_Coedge::AreChildrenHeadToTail(const ChildList& children) {
    if (children.length() < 2) return true;
    const gml_VertexGI* end = children.at(0)->EndVertex();
    return end && end == children.at(1)->StartVertex();
}

int vtp_Coedge::ComputeCurveType() const {
    if (!Single()) {
        cax_COEDGE first = CaxCoedgeFromEntity(First()->CaxRepresentation().entity);
        for (int i = 1; i < m_Children.length(); ++i) {
            cax_COEDGE other = CaxCoedgeFromEntity(m_Children.at(i)->CaxRepresentation().entity);
            int same = 0;
            if (cax_Coedge_SameCurve(&first, &other, &same) != 0 || !same) return 4;
        }
    }
    return gml_CoedgeGI::Type();
}

void vtp_Coedge::BuildLengthTables() {
    double total = 0.0;
    for (int i = 0; i < m_Children.length(); ++i) {
        total += m_Children.at(i)->EdgeLength();
        m_CumLengths.Append(total);
    }
    for (int i = 0; i < m_CumLengths.Size(); ++i) m_NormEnds.Append(m_CumLengths[i] / total);
}

void vtp_Coedge::MergeDisplayMeshes() {
    const int n = m_Children.length();
    cax_VoidArray meshes = cax_CreateVoidArray(n);
    int found = 0;
    for (int i = 0; i < n; ++i)
        if (cax_DisplayMesh* mesh = m_Children.at(i)->GetDisplayMesh()) meshes.items[found++] = mesh;
    meshes.count = found;
    cax_DisplayMesh* merged = found > 0 ? cax_DisplayMesh_AddMeshes(&meshes) : nullptr;
    cax_ClearVoidArray(&meshes);
    if (merged) {
        const int first = cax_DisplayMesh_FindEdge(merged, First()->CaxRepresentation().entity);
        if (first >= 0)
            for (int i = 1; i < n; ++i) {
                const int edge = cax_DisplayMesh_FindEdge(merged, m_Children.at(i)->CaxRepresentation().entity);
                if (edge < 0 || edge == first) continue;
                cax_DisplayMesh_AddEdgeNodes(merged, edge, first);
                cax_DisplayMesh_SetEdgeData(merged, edge, 0, nullptr);
            }
    }
    SetDisplayMesh(merged);
}

// --- back pointers --------------------------------------------------------------------------------

void vtp_Coedge::ReleaseChildren(bool keepLink) { vtp_ReleaseChildren(m_Children, this, keepLink); }

void vtp_Coedge::ClaimChildren() { vtp_ClaimChildren(m_Children, this, true); }

void vtp_Coedge::ForgetChildren() { vtp_ForgetChildren(m_Children); }

void vtp_Coedge::SetOriginalGC(gml_GeometricComponent* original, bool alsoChildren) {
    // The setters of the children and of the base also name their own object in the entity's
    // back pointer: every child entity must go on naming what it named (this coedge while it is
    // in use, the child while it is released), now with the new original.
    const int n = m_Children.length();
    std::vector<void*> named(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        cax_ENTITY entity = m_Children.at(i)->CaxRepresentation();
        if (entity.entity) cax_BackPointer_Get(&entity, &named[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < n; ++i) m_Children.at(i)->SetOriginalGC(original, alsoChildren);
    gml_GeometricComponent::SetOriginalGC(original, alsoChildren);
    for (int i = 0; i < n; ++i) {
        cax_ENTITY entity = m_Children.at(i)->CaxRepresentation();
        if (entity.entity && named[static_cast<std::size_t>(i)])
            cax_BackPointer_Change(&entity, named[static_cast<std::size_t>(i)], static_cast<void*>(original), 0);
    }
}

gml_GeometricComponent* vtp_Coedge::Clone(gml_GeometricModel& target, cax_ENTITY) const {
    gml_VirtualCompIntegrator* integrator = target.GetVirtualCompIntegrator();
    if (!integrator) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    const gml_VirtualCompIntegrator::CompList& available = integrator->ChildComps(COEDGE_TYPE);
    ChildList children;
    for (int i = 0; i < m_Children.length(); ++i) {
        const int index = m_Children.at(i)->GetGCIndex();
        gml_CoedgeGI* child = index >= 1 && index <= available.length()
                                  ? dynamic_cast<gml_CoedgeGI*>(available.at(index - 1))
                                  : nullptr;
        if (!child) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
        children.append(child);
    }
    auto* copy = new vtp_Coedge(children);
    copy->SetSense(IncreasingParameter());
    auto* self = const_cast<vtp_Coedge*>(this);
    // A full copy keeps its components' originals; a bare copy keeps no bookkeeping.
    if (!target.IsBareCopy())
        for (int i = 0; i < copy->ChildCount(); ++i) copy->Child(i)->SetOriginalGC(self, false);
    copy->SetOriginalGC(self, false);
    return copy;
}

// --- the base component's operations ------------------------------------------------------------

cax_BBox vtp_Coedge::GetCaxBox() const {
    cax_BBox box = First()->GetCaxBox();
    for (int i = 1; i < m_Children.length(); ++i) cax_BBox_AddBBox(&box, m_Children.at(i)->GetCaxBox());
    return box;
}

bool vtp_Coedge::CommonChildVirtTopoId(int& common) const {
    common = 0;
    for (int i = 0; i < m_Children.length(); ++i) {
        int id = 0;
        if (!gml_IsChildVirtTopo(m_Children.at(i), id) || (i > 0 && id != common)) return false;
        common = id;
    }
    return true;
}

int vtp_Coedge::GetModOpId(bool base) const {
    int common = 0;
    if (Single() || base || !CommonChildVirtTopoId(common)) return gml_CoedgeGI::GetModOpId(base);
    return common;
}

int vtp_Coedge::GetMaskedModOpId(bool base) const {
    if (Single() || base) return gml_CoedgeGI::GetMaskedModOpId(base);
    int common = 0;
    if (!CommonChildVirtTopoId(common)) return gml_CoedgeGI::GetMaskedModOpId(true);
    cax_ENTITY entity = CaxRepresentation();
    int raw = 0, featureId = 0, flag = 0;
    if (entity.entity) cax_ModOp_Get(&entity, &raw);
    cax_PersAttrib_DecodeFeatureId(raw, &featureId, &flag);
    return common * 2 + (flag ? 1 : 0);
}

gsl_Point vtp_Coedge::GetArbitraryPointIn() const {
    if (Single()) return gml_CoedgeGI::GetArbitraryPointIn();
    return (m_Sense ? First() : Last())->GetArbitraryPointIn();
}

int vtp_Coedge::PointContainment(const gsl_Point* point) const {
    if (!point) return 1;
    for (int i = 0; i < m_Children.length(); ++i)
        if (m_Children.at(i)->PointContainment(point) == 0) return 0;
    const double tol = T0();
    gsl_Point a, b;
    StartPoint(a);
    EndPoint(b);
    if (point->GetDistance(a) < tol || point->GetDistance(b) < tol) return 2;
    for (int i = 0; i < m_Children.length(); ++i) {
        m_Children.at(i)->StartPoint(a);
        m_Children.at(i)->EndPoint(b);
        if (point->GetDistance(a) < tol || point->GetDistance(b) < tol) return 0;
    }
    return 1;
}

bool vtp_Coedge::GetClosestPoint(const gsl_Point& point, gsl_Point& closest) const {
    // No bound: a virtual coedge answers at any distance, as the real coedge it stands for.
    double bound = std::numeric_limits<double>::max();
    bool found = false;
    for (int i = 0; i < m_Children.length(); ++i) {
        gsl_Point q;
        if (!m_Children.at(i)->GetClosestPoint(point, q)) continue;
        const double d = point.GetDistance(q);
        if (d < bound) {
            bound = d;
            closest = q;
            found = true;
        }
    }
    return found;
}

// --- navigation ------------------------------------------------------------------------------------

const gml_CoedgeGI* vtp_Coedge::Next() const {
    return CrossSoftEdges(Last()->Next(), EndVertex(), &gml_CoedgeGI::Next);
}

const gml_CoedgeGI* vtp_Coedge::Previous() const {
    return CrossSoftEdges(First()->Previous(), StartVertex(), &gml_CoedgeGI::Previous);
}

const gml_CoedgeGI* vtp_Coedge::NextOnCell(const gml_CellGI& cell) const {
    return (m_Sense ? First() : Last())->NextOnCell(cell);
}

gml_CoedgeGI* vtp_Coedge::NextOnEdge() const { return (m_Sense ? First() : Last())->NextOnEdge(); }

const gml_VertexGI* vtp_Coedge::StartVertex() const { return First()->StartVertex(); }

const gml_VertexGI* vtp_Coedge::EndVertex() const { return Last()->EndVertex(); }

bool vtp_Coedge::SameEdge(const gml_GeometricComponent* other) const {
    const auto* o = dynamic_cast<const vtp_Coedge*>(other);
    if (!o) return false;
    const gml_CoedgeGI* mine = o->Sense() == m_Sense ? First() : Last();
    return mine->SameEdge(o->First());
}

bool vtp_Coedge::CommonVertex(const gml_CoedgeGI* other, const gml_VertexGI*& vertex) const {
    if (other && other == Next()) {
        vertex = other->StartVertex();
        return true;
    }
    if (other && other == Previous()) {
        vertex = other->EndVertex();
        return true;
    }
    vertex = nullptr;
    return false;
}

bool vtp_Coedge::CommonCurve(const gml_CoedgeGI& other) const {
    if (Single() || m_CurveType != 4) return gml_CoedgeGI::CommonCurve(other);
    return false;
}

// --- lengths, points and parameters -----------------------------------------------------------

double vtp_Coedge::EdgeLength(double a, double b) const {
    if (Single()) return gml_CoedgeGI::EdgeLength(a, b);
    return EdgeLength() * std::fabs(a - b);
}

double vtp_Coedge::EdgeLength() const { return m_CumLengths.Last(); }

void vtp_Coedge::StartPoint(gsl_Point& p) const { First()->StartPoint(p); }

void vtp_Coedge::EndPoint(gsl_Point& p) const { Last()->EndPoint(p); }

double vtp_Coedge::LengthParam(double t0, double length) const {
    if (Single()) return gml_CoedgeGI::LengthParam(t0, length);
    const double total = EdgeLength();
    return m_Sense ? (t0 * total + length) / total : (t0 * total - length) / total;
}

int vtp_Coedge::GetEdgeType(const gml_CellGI& cell, double a, double b) const {
    const int first = First()->GetEdgeType(cell, a, b);
    for (int i = 1; i < m_Children.length(); ++i)
        if (m_Children.at(i)->GetEdgeType(cell, a, b) != first) return 3;
    return first;
}

double vtp_Coedge::MatAngleParam(const gml_CellGI& cell, double t) const {
    if (Single()) return gml_CoedgeGI::MatAngleParam(cell, t);
    double local = 0.0;
    const gml_CoedgeGI* child = GetChildAndLocalParam(FlipBySense(t), local);
    return child->MatAngleParam(cell, local);
}

bool vtp_Coedge::IsEdgeRevolved(gsl_Vector& axis, gsl_Point& point) const {
    return m_CurveType == 2 && gml_CoedgeGI::IsEdgeRevolved(axis, point);
}

bool vtp_Coedge::ArcCenter(gsl_Point& centre) const {
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::ArcCenter(centre);
}

bool vtp_Coedge::RadiusRatio(double& ratio) const {
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::RadiusRatio(ratio);
}

bool vtp_Coedge::ArcNormal(gsl_Vector& normal) const {
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::ArcNormal(normal);
}

bool vtp_Coedge::MajorAxis(gsl_Vector& axis) const {
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::MajorAxis(axis);
}

void vtp_Coedge::VirtualTopoFtrListOwner(bool& single, bool& two) const {
    single = false;
    two = false;
    if (Single()) return;
    for (int i = 0; i < m_Children.length() && !(single && two); ++i) {
        bool a = false, b = false;
        gml_VirtTopoFtrListOwner(m_Children.at(i), true, a, b);
        single = single || a;
        two = two || b;
    }
}

// --- mapping parameters to children ---------------------------------------------------------------

const gml_CoedgeGI* vtp_Coedge::GetChildAndLocalParam(double s, double& local) const {
    const double t1 = T1();
    double prev = 0.0, prevLength = 0.0;
    for (int i = 0; i < m_Children.length(); ++i) {
        const double end = m_NormEnds[i];
        if (prev < s + t1 && s < end + t1) {
            const gml_CoedgeGI* child = m_Children.at(i);
            gsl_Point range;
            child->ParameterRange(range);
            const double share = end - prev;
            const double d = share > 0.0 ? std::clamp((s - prev) / share, 0.0, 1.0) : 0.0;
            local = child->LengthParam(range.X(), d * (m_CumLengths[i] - prevLength));
            return child;
        }
        prev = end;
        prevLength = m_CumLengths[i];
    }
    VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
}

int vtp_Coedge::ChildPosition(const gml_CoedgeGI* coedge) const {
    const int found = m_Children.findFirst(coedge);
    if (found < m_Children.length()) return found;
    for (int i = 0; i < m_Children.length(); ++i)
        if (m_Children.at(i)->SameEdge(coedge)) return i;
    return -1;
}

double vtp_Coedge::UnitOnChild(const gml_CoedgeGI* child, double x) {
    gsl_Point range;
    child->ParameterRange(range);
    const double start = range.X(), end = range.Y();
    if (gsl_RealEqual(x, start, 1e-8)) return 0.0;
    if (gsl_RealEqual(x, end, 1e-8)) return 1.0;
    // Signed: a parameter before the child's start lies outside it (below 0), not inside.
    return (x - start) / (end - start);
}

double vtp_Coedge::VirtualFromChildUnit(int i, double u) const {
    const double t3 = T3();
    if (u + t3 < 0.0 || u - t3 > 1.0 || std::isnan(u)) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    const double prev = i > 0 ? m_NormEnds[i - 1] : 0.0;
    return FlipBySense(prev + (m_NormEnds[i] - prev) * u);
}

double vtp_Coedge::EvaluateParameter(const gml_CoedgeGI* child, double childParam) const {
    if (Single()) return childParam;
    const int i = child ? ChildPosition(child) : -1;
    if (i < 0) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    return VirtualFromChildUnit(i, UnitOnChild(m_Children.at(i), childParam));
}

double vtp_Coedge::EvaluateParameter(const gml_VertexGI* v) const {
    if (Single() || !v) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    for (int i = 0; i + 1 < m_Children.length(); ++i)
        if (m_Children.at(i)->EndVertex() == v) return FlipBySense(m_NormEnds[i]);
    VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
}

double vtp_Coedge::EvaluateParameter(const gsl_Point& p) const {
    if (Single()) return gml_CoedgeGI::EvaluateParameter(p);
    double r = T0();
    const double startTol = VertexTolerance(StartVertex());
    if (startTol > T0()) r = startTol;
    gsl_Point end;
    StartPoint(end);
    if (p.GetDistance(end) < r) return FlipBySense(0.0);
    const double endTol = VertexTolerance(EndVertex());
    if (endTol > T0()) r = endTol;
    EndPoint(end);
    if (p.GetDistance(end) < r) return FlipBySense(1.0);

    for (int i = 0; i < m_Children.length(); ++i) {
        const gml_CoedgeGI* child = m_Children.at(i);
        const int code = child->PointContainment(&p);
        if (code == 0 || code == 2) return VirtualFromChildUnit(i, UnitOnChild(child, child->EvaluateParameter(p)));
    }
    gsl_Point guess, foot;
    double param = 0.0;
    if (!FootParam(p, guess, foot, param, false)) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    return param;
}

// --- the foot search -------------------------------------------------------------------------------

bool vtp_Coedge::IsParamOnChild(const gml_CoedgeGI* child, double x) const {
    if (!child || ChildPosition(child) < 0) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    const double u = UnitOnChild(child, x), t3 = T3();
    return u >= -t3 && u <= 1.0 + t3;
}

bool vtp_Coedge::IsFootOnChild(const gml_CoedgeGI* child, const gsl_Point& foot, double param,
                               bool containment) const {
    if (!containment) return IsParamOnChild(child, param);
    // The foot lies on the child's curve, so where the curve does not wrap round its parameter
    // tells the kernel's point classification (far dearer than the foot itself) beforehand:
    // inside the child's range the foot is on the child; outside it, it is off the child unless
    // it lies at one of the child's ends.
    gsl_Point range;
    child->ParameterRange(range);
    const double span = range.Y() - range.X();
    const double v = span != 0.0 ? (param - range.X()) / span : -1.0;
    if (v >= 0.0 && v <= 1.0) return true;
    if (!child->IsCurvePeriodic()) {
        gsl_Point a, b;
        child->StartPoint(a);
        child->EndPoint(b);
        return foot.GetDistance(a) < T0() || foot.GetDistance(b) < T0();
    }
    return child->PointContainment(&foot) != 1;
}

const gml_CoedgeGI* vtp_Coedge::FindFoot(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot,
                                         double& param, bool useGuess, bool containment) const {
    const int n = m_Children.length();
    double best = std::numeric_limits<double>::max();
    double bestRejected = std::numeric_limits<double>::max();
    if (s_CachedChild < 0 || s_CachedChild >= n) s_CachedChild = 0;
    const int k = s_CachedChild;
    const gml_CoedgeGI* result = m_Children.at(k);

    bool accepted = false;
    if (result->FootParam(p, guess, foot, param, useGuess)) {
        const double d = p.GetDistance(foot);
        if (IsFootOnChild(result, foot, param, containment)) {
            best = d;
            accepted = d <= EdgeTolerance(result);
        } else {
            bestRejected = d;
        }
    }
    for (int j = 0; j < n && !accepted; ++j) {
        if (j == k) continue;
        const gml_CoedgeGI* child = m_Children.at(j);
        gsl_Point scratch;
        double scratchParam = 0.0;
        if (!child->FootParam(p, guess, scratch, scratchParam, useGuess)) continue;
        const double d = p.GetDistance(scratch);
        if (IsFootOnChild(child, scratch, scratchParam, containment)) {
            if (d < best) {
                best = d;
                foot = scratch;
                param = scratchParam;
                s_CachedChild = j;
                result = child;
            }
            if (best <= EdgeTolerance(child)) break;
        } else {
            bestRejected = std::min(bestRejected, d);
        }
    }
    if (!accepted && containment && bestRejected < best) {
        if (!IsParamOnChild(result, param)) return FindFoot(p, guess, foot, param, true, false);
    } else if (!accepted && best > 1e10) {
        return nullptr;
    }
    // A foot at one end of a child (IsFootOnChild takes it there) may have its parameter a
    // rounding past that end, which the virtual parameter would refuse: it is the end's.
    const double u = UnitOnChild(result, param);
    if (u < 0.0 || u > 1.0) {
        gsl_Point range, a, b;
        result->ParameterRange(range);
        result->StartPoint(a);
        result->EndPoint(b);
        if (foot.GetDistance(a) < T0())
            param = range.X();
        else if (foot.GetDistance(b) < T0())
            param = range.Y();
    }
    param = EvaluateParameter(result, param);
    return result;
}

// --- evaluation ------------------------------------------------------------------------------------

void vtp_Coedge::EvaluatePosition(gsl_Point& p, double t) const {
    if (Single()) return gml_CoedgeGI::EvaluatePosition(p, t);
    double local = 0.0;
    GetChildAndLocalParam(FlipBySense(t), local)->EvaluatePosition(p, local);
}

void vtp_Coedge::EvaluatePositionNormParam(gsl_Point& p, double& t, double s) const {
    if (Single()) return gml_CoedgeGI::EvaluatePositionNormParam(p, t, s);
    t = s;
    EvaluatePosition(p, s);
}

bool vtp_Coedge::EvaluateNormParam(const gsl_Point& p, double& s) const {
    if (Single()) return gml_CoedgeGI::EvaluateNormParam(p, s);
    s = EvaluateParameter(p);
    return true;
}

void vtp_Coedge::EvaluateMidPoint(gsl_Point& p) const {
    if (Single()) return gml_CoedgeGI::EvaluateMidPoint(p);
    EvaluatePosition(p, 0.5);
}

bool vtp_Coedge::FootParam(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot, double& t,
                           bool useGuess) const {
    if (Single()) return gml_CoedgeGI::FootParam(p, guess, foot, t, true);
    return FindFoot(p, guess, foot, t, useGuess, true) != nullptr;
}

void vtp_Coedge::EvaluateTangent(gsl_Vector& v, double t) const {
    if (Single()) return gml_CoedgeGI::EvaluateTangent(v, t);
    double local = 0.0;
    GetChildAndLocalParam(FlipBySense(t), local)->EvaluateTangent(v, local);
}

void vtp_Coedge::EvaluateCurvature(gsl_Vector& v, double t) const {
    if (Single()) return gml_CoedgeGI::EvaluateCurvature(v, t);
    double local = 0.0;
    GetChildAndLocalParam(FlipBySense(t), local)->EvaluateCurvature(v, local);
}

void vtp_Coedge::ParameterRange(gsl_Point& range) const {
    if (Single()) return gml_CoedgeGI::ParameterRange(range);
    if (m_Sense)
        range.Set(0.0, 1.0, 0.0);
    else
        range.Set(1.0, 0.0, 0.0);
}

bool vtp_Coedge::IncreasingParameter() const { return Single() ? gml_CoedgeGI::IncreasingParameter() : m_Sense; }

bool vtp_Coedge::HasPcurve() const { return Single() && gml_CoedgeGI::HasPcurve(); }

void vtp_Coedge::PcurveParamRange(gsl_Interval& range) const {
    if (!Single()) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    gml_CoedgeGI::PcurveParamRange(range);
}

void vtp_Coedge::EvalPcurvePositionUV(gsl_Point& uv, double t) const {
    if (!Single()) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    gml_CoedgeGI::EvalPcurvePositionUV(uv, t);
}

bool vtp_Coedge::IsPeriodic() const {
    if (!Single() && m_CurveType == 4) return false;
    if (!gml_CoedgeGI::IsCurvePeriodic()) return false;
    return StartVertex() == EndVertex();
}

bool vtp_Coedge::IsCurvePeriodic() const {
    return (Single() || m_CurveType != 4) && gml_CoedgeGI::IsCurvePeriodic();
}

bool vtp_Coedge::IsCurveClosed() const {
    for (int i = 0; i < m_Children.length(); ++i)
        if (m_Children.at(i)->IsCurveClosed()) return true;
    return false;
}

bool vtp_Coedge::IsSeam() const {
    for (int i = 0; i < m_Children.length(); ++i)
        if (!m_Children.at(i)->IsSeam()) return false;
    return true;
}

// --- intersections and facets ----------------------------------------------------------------

int vtp_Coedge::CircleIntersect(const gsl_Vector& normal, const gsl_Point& centre, const gsl_Vector& radius,
                                gsl_Point**& points) const {
    if (!Single()) VTP_COEDGE_FAIL(vtp_kUnsupportedFunctionCalled);
    return gml_CoedgeGI::CircleIntersect(normal, centre, radius, points);
}

int vtp_Coedge::SphereIntersect(const gsl_Point& centre, double radius, gsl_Point**& points) const {
    if (!Single()) VTP_COEDGE_FAIL(vtp_kUnsupportedFunctionCalled);
    return gml_CoedgeGI::SphereIntersect(centre, radius, points);
}

void vtp_Coedge::GetIntervalFacets(double a, double b, double tol, cls_xo1DArrayList<gsl_Point>& points,
                                   cow_List<float>& params) const {
    if (Single()) return gml_CoedgeGI::GetIntervalFacets(a, b, tol, points, params);
    const bool whole = (gsl_RealEqual(a, 0.0, 1e-8) && gsl_RealEqual(b, 1.0, 1e-8)) ||
                       (gsl_RealEqual(a, 1.0, 1e-8) && gsl_RealEqual(b, 0.0, 1e-8));
    if (!whole) VTP_COEDGE_FAIL(vtp_kUnsupportedFunctionCalled);
    GetFacets(tol, points);
    for (const gsl_Point& q : points.Items()) params.Append(static_cast<float>(EvaluateParameter(q)));
}

void vtp_Coedge::GetFacets(double tol, cls_xo1DArrayList<gsl_Point>& points) const {
    std::vector<gsl_Point> all;
    for (int i = 0; i < m_Children.length(); ++i) {
        cls_xo1DArrayList<gsl_Point> piece;
        m_Children.at(i)->GetFacets(tol, piece);
        const auto& items = piece.Items();
        const std::size_t skip = i > 0 && !items.empty() ? 1 : 0;
        all.insert(all.end(), items.begin() + static_cast<std::ptrdiff_t>(skip), items.end());
    }
    points.Items() = std::move(all);
}

int vtp_Coedge::NumSegments() const {
    if (Single()) return gml_CoedgeGI::NumSegments();
    int total = 0;
    for (int i = 0; i < m_Children.length(); ++i) total += m_Children.at(i)->NumSegments();
    return total;
}

cax_PersId vtp_Coedge::GetStartPersId() const {
    const gml_VertexGI* v = First()->StartVertex();
    return v ? v->GetPersId() : cax_PersId{0, 0};
}

cax_PersId vtp_Coedge::GetEndPersId() const {
    const gml_VertexGI* v = Last()->EndVertex();
    return v ? v->GetPersId() : cax_PersId{0, 0};
}

bool vtp_Coedge::ApproxAngleBetweenFaces(const gml_CoedgeGI& other, double& angle) const {
    if (other.NextOnEdge() == &other) return false;
    angle = 0.0;
    const auto* o = dynamic_cast<const vtp_Coedge*>(&other);
    if (!o) return false;
    for (int i = 0; i < m_Children.length(); ++i) {
        const gml_CoedgeGI* mine = m_Children.at(i);
        const gml_CoedgeGI* partner = nullptr;
        for (int j = 0; j < o->ChildCount() && !partner; ++j)
            if (mine->SameEdge(o->Child(j))) partner = o->Child(j);
        double a = 0.0;
        if (!partner || !mine->ApproxAngleBetweenFaces(*partner, a)) return false;
        angle = std::max(angle, a);
    }
    return true;
}

// --- own operations ---------------------------------------------------------------------------------

bool vtp_Coedge::GetChainMassProp(gsl_Point& centroid, double& length) const {
    double x = 0.0, y = 0.0, z = 0.0, total = 0.0;
    for (int i = 0; i < m_Children.length(); ++i) {
        gsl_Point c;
        double l = 0.0;
        m_Children.at(i)->GetMassProp(c, l, 1e-6);
        x += c.X() * l;
        y += c.Y() * l;
        z += c.Z() * l;
        total += l;
    }
    if (total > T0()) {
        x /= total;
        y /= total;
        z /= total;
    }
    centroid.Set(x, y, z);
    length = total;
    return true;
}

const gml_CoedgeGI* vtp_Coedge::GetChildAtVertex(const gml_VertexGI* v) const {
    if (!v) return nullptr;
    if (v == StartVertex()) return First();
    if (v == EndVertex()) return Last();
    return nullptr;
}
