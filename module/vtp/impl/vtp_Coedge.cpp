// The virtual coedge: construction, the children's back pointers, the base component's operations,
// the navigation round loops and along the chain, and its own operations. Its parameters and the foot
// search are in vtp_CoedgeParameters.cpp, its evaluation and facets in vtp_CoedgeGeometry.cpp.
#include "vtp/impl/vtp_Coedge.h"

#include <limits>
#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxPersAttrib.h"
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
// A macro rather than a function, so that __LINE__ gives the line of the failing check.
#define VTP_COEDGE_FAIL(key) vtp_ThrowFailure(key, kSource, __LINE__)

// Bound of the walks round loops, so that a damaged loop cannot hang them.
constexpr int kMaxWalk = 1000000;

double T0() { return gsl_Util::GetTolerance(0); }

const gml_CoedgeGI& FirstListed(const vtp_Coedge::ChildList& children) {
    // Runs inside the constructor's initializer list, so an empty list, a null first child or a
    // child without a model throws before the base class is built from it.
    if (children.length() < 1 || !children.at(0) || !children.at(0)->Model())
        VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    return *children.at(0);
}

// The loop neighbour x of a chain met at the chain's end vertex `at`: where that vertex is
// virtual, the soft edges that virtual faces absorbed are crossed (to the partner, then one step
// on) until a coedge that is not soft is met.
const gml_CoedgeGI* CrossSoftEdges(const gml_CoedgeGI* x, const gml_VertexGI* at,
                                   const gml_CoedgeGI* (gml_CoedgeGI::*step)() const) {
    // At a vertex that is not virtual the neighbour is returned as it is, even if it is soft.
    if (!at || !at->IsVirtual()) return x;
    // Each round moves from the soft coedge to its partner in the adjoining face and takes one
    // step there in the same direction. A soft coedge without a partner ends the walk with null.
    for (int guard = 0; x && gml_IsSoftVirtTopo(x) && guard < kMaxWalk; ++guard) {
        const gml_CoedgeGI* partner = x->NextOnEdge();
        x = partner ? (partner->*step)() : nullptr;
    }
    return x;
}

}  // namespace

// --- construction -------------------------------------------------------------------------------

vtp_Coedge::vtp_Coedge(const ChildList& children)
    : gml_CoedgeGI(*FirstListed(children).Model(), FirstListed(children).CaxRepresentation()) {
    const int n = children.length();
    // Children are stored in the order the chain is traversed. For a from v1 to v2 and b from v2
    // to v3, the list a, b is kept; the list b, a fails the test, since b ends at v3 and a starts
    // at v1, and is reversed. First(), Last() and the length tables depend on this order.
    if (AreChildrenHeadToTail(children))
        for (int i = 0; i < n; ++i) m_Children.append(children.at(i));
    else
        for (int i = n - 1; i >= 0; --i) m_Children.append(children.at(i));
    // The base was built on the first listed child's entity, which after a reversal belongs to the
    // last child of the chain, so the entity is set again from the stored order.
    SetCaxEntity(First()->CaxRepresentation());

    vtp_InKernelBracket([this] {
        MergeDisplayMeshes();
        // The null original makes each child entity keep the original it already records.
        for (int i = 0; i < m_Children.length(); ++i) vtp_AdoptChild(m_Children.at(i), this, nullptr);
    });

    // Needs the final child order, since the tables hold running lengths along the chain.
    BuildLengthTables();
    m_CurveType = ComputeCurveType();
    SetPersId(First()->GetPersId());
    SetParentPersId(First()->GetParentPersId());
}

vtp_Coedge::~vtp_Coedge() = default;

bool vtp_Coedge::AreChildrenHeadToTail(const ChildList& children) {
    // Only the first two children are compared, so the list must already be a connected chain,
    // given either forwards or exactly backwards. In a closed chain of two, both orders pass and
    // the given one is kept.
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
            // Type 4 marks a chain whose children do not all lie on one curve; CommonCurve tests
            // for it. A failed kernel query counts as a different curve.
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
    // A second pass, because the total is known only after the first. Lengths 2, 3 and 5 give
    // cumulative ends 2, 5, 10 and normalized ends 0.2, 0.5, 1.0.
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
        // Folds the chain into one mesh edge: each later child's nodes go to the first child's
        // edge in chain order, then its own edge is emptied so that the nodes are not held twice.
        // A child that maps to the first edge itself is skipped, or the nodes just gathered there
        // would be emptied.
        if (first >= 0)
            for (int i = 1; i < n; ++i) {
                const int edge = cax_DisplayMesh_FindEdge(merged, m_Children.at(i)->CaxRepresentation().entity);
                if (edge < 0 || edge == first) continue;
                cax_DisplayMesh_AddEdgeNodes(merged, edge, first);
                cax_DisplayMesh_SetEdgeData(merged, edge, 0, nullptr);
            }
    }
    // Null when no child had a mesh or the merge gave none.
    SetDisplayMesh(merged);
}

// --- back pointers --------------------------------------------------------------------------------

void vtp_Coedge::ReleaseChildren(bool keepLink) { vtp_ReleaseChildren(m_Children, this, keepLink); }

// The true asks for a separate modifying bracket for each child's back pointer change.
void vtp_Coedge::ClaimChildren() { vtp_ClaimChildren(m_Children, this, true); }

void vtp_Coedge::ForgetChildren() { vtp_ForgetChildren(m_Children); }

void vtp_Coedge::SetOriginalGC(gml_GeometricComponent* original, bool alsoChildren) {
    // The setters of the children and of the base also name their own object in the entity's
    // back pointer: every child entity must go on naming what it named (this coedge while it is
    // in use, the child while it is released), now with the new original.
    const int n = m_Children.length();
    // Filled before any setter runs, since the setters overwrite what is saved here. An entry
    // stays null for a child without an entity, and the last loop then leaves that child alone.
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
        // The children are found by their component index, so the target's child list must be
        // numbered like this model's. A missing child throws before the copy is created.
        const int index = m_Children.at(i)->GetGCIndex();
        gml_CoedgeGI* child = index >= 1 && index <= available.length()
                                  ? dynamic_cast<gml_CoedgeGI*>(available.at(index - 1))
                                  : nullptr;
        if (!child) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
        children.append(child);
    }
    auto* copy = new vtp_Coedge(children);
    // The sense is copied explicitly, because the constructor receives only the children and many
    // methods here choose between First() and Last() by it.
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
        // The first child sets the id and the others must match it: 7, 7, 7 gives 7, but 7, 7, 9
        // returns false with 7 left in common, so callers must test the result before using it.
        if (!gml_IsChildVirtTopo(m_Children.at(i), id) || (i > 0 && id != common)) return false;
        common = id;
    }
    return true;
}

int vtp_Coedge::GetModOpId(bool base) const {
    int common = 0;
    // The order matters: the children are asked only for a real chain and a non-base query, and
    // common is used only when they all agree.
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
    // The shared id moves up one bit and the flag decoded from this entity's own id takes the low
    // bit. An id of 12 gives 25 with the flag set and 24 without it.
    return common * 2 + (flag ? 1 : 0);
}

gsl_Point vtp_Coedge::GetArbitraryPointIn() const {
    if (Single()) return gml_CoedgeGI::GetArbitraryPointIn();
    return (m_Sense ? First() : Last())->GetArbitraryPointIn();
}

int vtp_Coedge::PointContainment(const gsl_Point* point) const {
    if (!point) return 1;
    // Returns 0 for a point on the chain, 2 at one of its ends and 1 elsewhere or for null. A
    // point inside any child settles it at once.
    for (int i = 0; i < m_Children.length(); ++i)
        if (m_Children.at(i)->PointContainment(point) == 0) return 0;
    const double tol = T0();
    gsl_Point a, b;
    StartPoint(a);
    EndPoint(b);
    // The chain's ends must be tested before the children's, because the outer ends belong to
    // children too and would otherwise come back as 0. For children from a to b and b to c, points
    // a and c give 2 while the joint b gives 0 in the loop below.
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
        // The bound shrinks to the best distance so far, and the strict comparison keeps the
        // earlier child on a tie. If no child answers, closest is left untouched.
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
    // The neighbour comes from the last child, as the inner joints of the chain are not loop
    // neighbours of the whole. Previous() mirrors this from the first child and the start vertex.
    return CrossSoftEdges(Last()->Next(), EndVertex(), &gml_CoedgeGI::Next);
}

const gml_CoedgeGI* vtp_Coedge::Previous() const {
    return CrossSoftEdges(First()->Previous(), StartVertex(), &gml_CoedgeGI::Previous);
}

const gml_CoedgeGI* vtp_Coedge::NextOnCell(const gml_CellGI& cell) const {
    return (m_Sense ? First() : Last())->NextOnCell(cell);
}

// Coedges of opposite sense run along the same chain in opposite orders. Taking the first child
// for a true sense and the last for a false one lets both sides answer from the same underlying
// edge.
gml_CoedgeGI* vtp_Coedge::NextOnEdge() const { return (m_Sense ? First() : Last())->NextOnEdge(); }

const gml_VertexGI* vtp_Coedge::StartVertex() const { return First()->StartVertex(); }

const gml_VertexGI* vtp_Coedge::EndVertex() const { return Last()->EndVertex(); }

bool vtp_Coedge::SameEdge(const gml_GeometricComponent* other) const {
    const auto* o = dynamic_cast<const vtp_Coedge*>(other);
    if (!o) return false;
    // With equal senses both chains begin on the same edge, so first is compared with first. With
    // opposite senses the other's first child lies on this chain's last edge. A coedge that is not
    // virtual never matches.
    const gml_CoedgeGI* mine = o->Sense() == m_Sense ? First() : Last();
    return mine->SameEdge(o->First());
}

bool vtp_Coedge::CommonVertex(const gml_CoedgeGI* other, const gml_VertexGI*& vertex) const {
    // Next is tested before Previous, so in a loop of two coedges, where the other is both, the
    // vertex at this coedge's end is reported. The null test keeps a null argument from matching a
    // missing neighbour.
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
    // A chain over several curves shares its curve with no other coedge. A single child is left to
    // the base test whatever its type.
    if (Single() || m_CurveType != 4) return gml_CoedgeGI::CommonCurve(other);
    return false;
}

// --- own operations ---------------------------------------------------------------------------------

bool vtp_Coedge::GetChainMassProp(gsl_Point& centroid, double& length) const {
    double x = 0.0, y = 0.0, z = 0.0, total = 0.0;
    for (int i = 0; i < m_Children.length(); ++i) {
        gsl_Point c;
        double l = 0.0;
        m_Children.at(i)->GetMassProp(c, l, 1e-6);
        // Centroids are weighted by length: lengths 2 and 6 with x at 1 and 5 give (2 + 30) / 8 =
        // 4.
        x += c.X() * l;
        y += c.Y() * l;
        z += c.Z() * l;
        total += l;
    }
    // Guards the division against a chain of practically no length.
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
    // Only the chain's two ends have an answer; a joint between children gives null. On a closed
    // chain both tests would hold, and the first child is returned.
    if (v == StartVertex()) return First();
    if (v == EndVertex()) return Last();
    return nullptr;
}
