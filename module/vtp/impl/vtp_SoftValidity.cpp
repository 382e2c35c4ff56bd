/*
 * Decides whether an edge or a vertex may be made soft, that is, dropped from the visible
 * topology, and translates between virtual components and what they stand for. The vertex tests
 * share one path: the coedges at the vertex are fetched, mixed free and non-manifold edges are
 * refused, and the distinct edges are sorted into soft and hard. The overloads differ in how they
 * learn which edges are soft: from marks, a bit vector or a list. With no hard edge left the
 * vertex can vanish, with two they must be joinable, and other counts are refused.
 */
#include "vtp/impl/vtp_SoftValidity.h"

#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxVertex.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Vertex.h"

namespace {

// A partner ring longer than this is taken as broken (it never comes back).
constexpr int kMaxRing = 100000;

// The coedges of the vertex's circuits (one per edge), owned.
class CircuitList {
public:
    // Relies on m_Count being declared before m_Items. The count is set to 0 first and then filled
    // by the call; in the other order the 0 would overwrite the number just fetched.
    explicit CircuitList(const gml_VertexGI* v) : m_Items(v ? v->CircuitCoedges(m_Count) : nullptr) {
        // Keeps the count in step with a missing array, so that loops over the list do not run.
        if (!m_Items) m_Count = 0;
    }
    ~CircuitList() {
        if (m_Items) mem_Free(m_Items);
    }
    // The array has one owner; a copy would free it a second time.
    CircuitList(const CircuitList&) = delete;
    CircuitList& operator=(const CircuitList&) = delete;

    int Count() const { return m_Count; }
    gml_CoedgeGI* const* Items() const { return m_Items; }
    gml_CoedgeGI* At(int i) const { return m_Items[i]; }

private:
    int m_Count = 0;
    gml_CoedgeGI** m_Items;
};

// The distinct edges at a vertex, sorted into soft and hard (S3).
struct EdgeSort {
    // One coedge for each hard edge, in the order they were met.
    std::vector<const gml_CoedgeGI*> hard;
    bool softMet = false;
};

// Repeats must go because the tests count edges, not coedges. For coedges a, b and a second coedge
// of a, with a soft, the result is softMet and one hard edge b; counted twice, a hard edge could
// turn a valid pair into three.
template <class IsSoft>
EdgeSort SortEdges(const CircuitList& coedges, IsSoft isSoft) {
    EdgeSort sort;
    std::vector<const gml_CoedgeGI*> kept;
    for (int i = 0; i < coedges.Count(); ++i) {
        const gml_CoedgeGI* c = coedges.At(i);
        if (!c) continue;
        bool repeat = false;
        for (const gml_CoedgeGI* k : kept)
            if (c->SameEdge(k)) {
                repeat = true;
                break;
            }
        if (repeat) continue;
        kept.push_back(c);
        // Only the first coedge met for an edge is asked, and its answer holds for the whole edge.
        if (isSoft(c))
            sort.softMet = true;
        else
            sort.hard.push_back(c);
    }
    return sort;
}

// The common steps of the vertex tests: a vertex without edges is valid (kValid), one where a
// free and a non-manifold edge meet is not (kInvalid); otherwise its edges are sorted (kSorted).
enum class Common { kValid, kInvalid, kSorted };

template <class IsSoft>
Common SortVertexEdges(const gml_VertexGI* v, IsSoft isSoft, EdgeSort& sort) {
    // The array is freed on return, but the sorted result stays usable because it points to the
    // model's coedges and not into the array.
    const CircuitList coedges(v);
    if (coedges.Count() == 0) return Common::kValid;
    // Looks at all coedges, before repeats are dropped. The sort is filled only when this check is
    // passed.
    if (JoinsFreeAndNonManifoldEdges(coedges.Items(), coedges.Count())) return Common::kInvalid;
    sort = SortEdges(coedges, isSoft);
    return Common::kSorted;
}

bool IsClosedEdge(const gml_CoedgeGI* c) { return c->StartVertex() == c->EndVertex(); }

// S4: joining two closed edges, the first ending where the second starts, would leave an edge
// without vertices.
bool TwoEdgeRule(const gml_CoedgeGI* h0, const gml_CoedgeGI* h1) {
    // Two closed edges at the same vertex fail. One closed and one open edge pass this rule, as
    // the joined edge still has an end.
    return !(IsClosedEdge(h0) && IsClosedEdge(h1) && h0->EndVertex() == h1->StartVertex());
}

// S5: a hard edge whose loop neighbour at the vertex lies on the same edge (a spur into the
// face) may not be joined.
bool SpurRule(const gml_VertexGI* v, const gml_CoedgeGI* h0, const gml_CoedgeGI* h1) {
    for (const gml_CoedgeGI* h : {h0, h1}) {
        // A coedge without a face has no loop in a face, so it cannot form a spur.
        if (!h->GetFacePtr()) continue;
        // The neighbour at the vertex lies before a coedge that starts there and after one that
        // ends there. For a coedge from A to B, that is Previous at A and Next at B.
        const gml_CoedgeGI* n = h->StartVertex() == v ? h->Previous() : h->Next();
        // A loop made of a single coedge is its own neighbour and is not taken for a spur.
        if (n && n != h && n->SameEdge(h)) return false;
    }
    return true;
}

// Two hard edges with the angle between them (step 6 of the bit-vector test).
bool TwoHardEdges(const gml_VertexGI* v, const EdgeSort& sort, bool wantAngle, double& angle, bool& angleFound) {
    // The verdict is kept until the angle has been worked out, so a caller that asked for the
    // angle can get it even for edges that may not be joined.
    const bool joinable = TwoEdgeRule(sort.hard[0], sort.hard[1]);
    if (wantAngle) angleFound = AngleBetweenEdgesAtVertex(v, sort.hard[0], sort.hard[1], angle);
    return joinable && SpurRule(v, sort.hard[0], sort.hard[1]);
}

template <class T>
const T* Derived(const gml_GeometricComponent* gc) {
    return dynamic_cast<const T*>(gc);
}

// Appends the children standing for a virtual component (nothing for an unknown kind).
template <class Add>
void AppendChildren(const gml_GeometricComponent* gc, Add add) {
    // The kind selects the case and the cast then confirms the class. Faces and coedges may have
    // several children, cells and vertices have one.
    switch (gc->CompType()) {
        case FACE_TYPE:
            if (const auto* f = Derived<vtp_Face>(gc))
                for (int i = 0; i < f->ChildCount(); ++i) add(f->Child(i));
            break;
        case COEDGE_TYPE:
            if (const auto* c = Derived<vtp_Coedge>(gc))
                for (int i = 0; i < c->ChildCount(); ++i) add(c->Child(i));
            break;
        case CELL_TYPE:
            if (const auto* c = Derived<vtp_Cell>(gc)) add(c->Child());
            break;
        case VERTEX_TYPE:
            if (const auto* v = Derived<vtp_Vertex>(gc)) add(v->Child());
            break;
        default:
            break;
    }
}

// Only the first component is asked, so the whole list is taken to come from one model. A null
// first entry makes the answer false, and flattening then leaves the list as it is.
bool ModelHasVirtualComps(const gml_GeometricComponent* first) {
    if (!first || !first->Model()) return false;
    const gml_VirtualCompIntegrator* integrator = first->Model()->GetVirtualCompIntegrator();
    return integrator && integrator->HasVirtualComps();
}

}  // namespace

// --- the edge test -------------------------------------------------------------------------------

bool vtp_IsCoedgeValidAsSoft(const gml_CoedgeGI* c, bool wantAngle, double& angle, bool& angleFound) {
    angleFound = false;
    if (!c) return false;
    int n = 0;
    const gml_FaceGI** faces = gml_GetFacesAroundEdge(c, n);
    // Only the number of faces is needed, so the array is given back at once.
    if (faces) mem_Free(faces);
    // An edge without faces has nothing to merge, and one with more than two cannot disappear into
    // a single face.
    if (n == 0 || n > 2) return false;
    const gml_CoedgeGI* p = c->NextOnEdge();
    // An edge whose ring holds only c has no partner.
    if (p == c) p = nullptr;
    // With one face, the edge is valid only if that face meets it twice, as along a seam. A free
    // border has no partner and is refused.
    if (n == 1) return p != nullptr;
    // With two faces the ring must be exactly c, p and back to c; a third coedge on the edge makes
    // it invalid.
    if (!p || p->NextOnEdge() != c) return false;
    // A failed angle is reported through angleFound alone and does not make the edge invalid.
    if (wantAngle) angleFound = c->ApproxAngleBetweenFaces(*p, angle);
    return true;
}

// --- shared helpers --------------------------------------------------------------------------

bool JoinsFreeAndNonManifoldEdges(gml_CoedgeGI* const* coedges, int count) {
    if (!coedges || count <= 0) return false;
    bool free = false, nonManifold = false;
    for (int i = 0; i < count; ++i) {
        const gml_CoedgeGI* c = coedges[i];
        // Wire edges count neither as free nor as non-manifold.
        if (!c || c->IsWire()) continue;
        if (c->SingleCoedge()) {
            free = true;
            continue;
        }
        int ring = 1;
        // Counts the coedges around the edge. The ring c, p, q and back to c gives 3, which is
        // non-manifold, while 2 is an ordinary edge. A ring that never returns to c is cut off by
        // the limit and also counts as non-manifold.
        for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c && ring <= kMaxRing; p = p->NextOnEdge()) ++ring;
        if (ring > 2) nonManifold = true;
    }
    return free && nonManifold;
}

bool AngleBetweenEdgesAtVertex(const gml_VertexGI* v, const gml_CoedgeGI* c1, const gml_CoedgeGI* c2,
                               double& angle) {
    if (!v || !c1 || !c2) return false;
    // The angle is measured on the child that reaches this vertex, since a virtual coedge may run
    // over several children. Without such a child there is no angle and the caller's value is left
    // alone.
    if (const auto* virt = dynamic_cast<const vtp_Coedge*>(c1)) c1 = virt->GetChildAtVertex(v);
    if (const auto* virt = dynamic_cast<const vtp_Coedge*>(c2)) c2 = virt->GetChildAtVertex(v);
    if (!c1 || !c2) return false;
    return v->GetAngleBetweenEdges(c1, c2, angle);
}

const gml_FaceGI* HostFaceOfVertex(const gml_VertexGI* v) {
    if (!v) return nullptr;
    cax_VERTEX kernelVertex = CaxVertexFromEntity(v->CaxRepresentation().entity);
    // A virtual vertex whose child still has edges is tried through one of its coedges. If that
    // leads to a component, its face is the answer even when null; otherwise the kernel is asked
    // for the hosting face below.
    if (const auto* virt = dynamic_cast<const vtp_Vertex*>(v); virt && virt->Child() && virt->Child()->CircuitCount() > 0) {
        cax_COEDGE coedge{nullptr};
        if (cax_Vertex_GetCoedgeOnCircuit(&kernelVertex, 1, &coedge) == 0 && coedge.coedge) {
            const auto* c =
                dynamic_cast<const gml_CoedgeGI*>(gml_GeometricComponent::GetFromBackPointer(CaxEntity(coedge), false));
            if (c) return c->GetFacePtr();
        }
    }
    cax_FACE face{nullptr};
    // A nonzero result from the kernel call is a failure and is treated like a vertex without a
    // host.
    if (cax_Vertex_GetFaceHostingVertex(&kernelVertex, &face) != 0 || !face.face) return nullptr;
    return dynamic_cast<const gml_FaceGI*>(gml_GeometricComponent::GetFromBackPointer(CaxEntity(face), false));
}

// --- the vertex tests ----------------------------------------------------------------------------

bool vtp_IsVertexValidAsSoft(const gml_VertexGI* v) {
    if (!v) return false;
    EdgeSort sort;
    const Common common = SortVertexEdges(v, [](const gml_CoedgeGI* c) { return gml_IsSoftVirtTopo(c); }, sort);
    // Settles both early outcomes at once: no edges gives true, the forbidden mixture gives false.
    if (common != Common::kSorted) return common == Common::kValid;
    if (sort.hard.empty()) return true;
    // This form checks the closed-edge rule only; the spur rule and the angle belong to the forms
    // below.
    return sort.hard.size() == 2 && TwoEdgeRule(sort.hard[0], sort.hard[1]);
}

// allowA and allowB relax the demand that a soft edge be met. With one soft and two hard edges
// neither flag matters. With two hard edges and no soft one, allowB must be set; three hard edges
// fail whatever the flags.
bool vtp_IsVertexValidAsSoft(const omi_BlkBitVect& softEdges, const gml_VertexGI* v, bool wantAngle, bool allowA,
                             bool allowB, double& angle, bool& angleFound) {
    angleFound = false;
    if (!v) return false;
    EdgeSort sort;
    // An edge is soft here if the bit of the coedge met for it is set. A negative index cannot be
    // looked up and makes the edge hard.
    const Common common = SortVertexEdges(
        v, [&softEdges](const gml_CoedgeGI* c) { return c->GetGCIndex() >= 0 && softEdges.Test(c->GetGCIndex()); }, sort);
    if (common != Common::kSorted) return common == Common::kValid;
    if (!sort.softMet && !allowA && !allowB) return false;
    if (sort.hard.empty()) {
        // With nothing hard left there is no bend to measure, so 0 is reported as found even if no
        // angle was asked for.
        angle = 0.0;
        angleFound = true;
        return sort.softMet || allowA;
    }
    if (!sort.softMet && !allowB) return false;
    if (sort.hard.size() != 2) return false;
    return TwoHardEdges(v, sort, wantAngle, angle, angleFound);
}

bool vtp_IsVertexValidAsSoft(const omi_BlkBitVect& softEdges, const gml_VertexGI* v, bool wantAngle, double& angle,
                             bool& angleFound) {
    return vtp_IsVertexValidAsSoft(softEdges, v, wantAngle, true, true, angle, angleFound);
}

bool vtp_IsVertexValidAsSoft(const cow_List<gml_InstanceGC>& softEdges, const gml_VertexGI* v, bool wantAngle,
                             double& angle, bool& angleFound) {
    angleFound = false;
    if (!v) return false;
    // Compares by edge and not by pointer, so listing any one coedge of an edge makes the edge
    // soft. Null entries and other kinds in the list are ignored.
    auto listed = [&softEdges](const gml_CoedgeGI* c) {
        for (const gml_InstanceGC& item : softEdges) {
            const gml_GeometricComponent* gc = item.Component();
            if (gc && gc->CompType() == COEDGE_TYPE && c->SameEdge(gc)) return true;
        }
        return false;
    };
    EdgeSort sort;
    const Common common = SortVertexEdges(v, listed, sort);
    if (common != Common::kSorted) return common == Common::kValid;
    // Unlike the bit-vector form, this leaves angleFound false when no hard edge remains.
    if (sort.hard.empty()) return true;
    if (sort.hard.size() != 2) return false;
    return TwoHardEdges(v, sort, wantAngle, angle, angleFound);
}

// --- flattening and host lookup --------------------------------------------------------------

void vtp_FlattenVirtualComponents(omu_ObjVarray<gml_GeometricComponent>& comps) {
    if (comps.isEmpty() || !ModelHasVirtualComps(comps.at(0))) return;
    omu_ObjVarray<gml_GeometricComponent> flat;
    bool virtualMet = false;
    for (int i = 0; i < comps.length(); ++i) {
        gml_GeometricComponent* gc = comps.at(i);
        // Real components, and null entries too, keep their place in the order.
        if (!gc || !gc->IsVirtual()) {
            flat.append(gc);
            continue;
        }
        virtualMet = true;
        // Children take the place of their virtual component. A list f1, V, f4, where V stands for
        // f2 and f3, becomes f1, f2, f3, f4. Children also listed on their own are not merged.
        AppendChildren(gc, [&flat](gml_GeometricComponent* child) { flat.append(child); });
    }
    // Without a virtual component the caller's list is not rewritten.
    if (!virtualMet) return;
    comps.clear();
    for (int i = 0; i < flat.length(); ++i) comps.append(flat.at(i));
}

void vtp_FlattenVirtualComponents(cow_List<gml_InstanceGC>& comps) {
    if (comps.IsEmpty() || !ModelHasVirtualComps(comps[0].Component())) return;
    cow_List<gml_InstanceGC> flat;
    bool virtualMet = false;
    for (const gml_InstanceGC& item : comps) {
        const gml_GeometricComponent* gc = item.Component();
        if (!gc || !gc->IsVirtual()) {
            flat.Append(item);
            continue;
        }
        virtualMet = true;
        // Each child inherits the instance of the virtual component it replaces.
        const std::uint32_t instance = item.InstanceId();
        AppendChildren(gc, [&flat, instance](const gml_GeometricComponent* child) {
            flat.Append(gml_InstanceGC(child, instance));
        });
    }
    if (!virtualMet) return;
    comps.Resize(0);
    for (const gml_InstanceGC& item : flat) comps.Append(item);
}

const gml_GeometricComponent* vtp_GetHostGCFromIgnoredGC(const gml_GeometricComponent* gc) {
    if (!gc || !gc->Model()) return nullptr;
    const gml_GeometricModel* model = gc->Model();
    const gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator();
    if (!integrator) return nullptr;
    const int index = gc->GetGCIndex();
    switch (gc->CompType()) {
        case VERTEX_TYPE: {
            int host = 0;
            // The coedge is asked first, so a vertex absorbed into a virtual coedge reports that
            // and not a face. Each lookup gives an index, which the model turns into the
            // component.
            if (integrator->GetHostVirtualCoedge(index, host)) return model->GetCoedge(host);
            if (integrator->GetHostVirtualFace(index, host)) return model->GetFace(host);
            return nullptr;
        }
        case COEDGE_TYPE:
            // Takes two steps, from coedge to soft edge and from soft edge to the face that
            // absorbed it.
            return model->GetFace(integrator->SoftEdgeToFace(integrator->CoedgeToSoftEdge(index)));
        default:
            return nullptr;
    }
}
