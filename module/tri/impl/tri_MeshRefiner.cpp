// The refiner's setup and errors, the walks round a node, element replacement, and the queries
// of the mesh and of the face under it (normals, parameters, projection).
#include "tri/impl/tri_MeshRefiner.h"

#include <algorithm>
#include <cmath>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Util.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_FaceGI.h"
#include "mut/impl/mut_MesException.h"
#include "vtp/impl/vtp_Face.h"

namespace {
constexpr const char* kSource = "tri/impl/tri_MeshRefiner";
}  // namespace

// Both counters belong to the class, not to one refiner: constructing another refiner sets them
// back to zero, so a printed total runs from the latest construction.
long tri_MeshRefiner::s_SwapTests = 0;
long tri_MeshRefiner::s_Swaps = 0;

tri_MeshRefiner::tri_MeshRefiner() {
    s_SwapTests = 0;
    s_Swaps = 0;
    // The flag is read once here and handed to bgm_TriMesh through a class-wide setter, so the
    // latest refiner constructed decides the setting for the background meshes as well.
    m_Debug = typ_DebugFlags::GetDebugFlags(824);
    bgm_TriMesh::SetDebug(m_Debug);
}

tri_MeshRefiner::~tri_MeshRefiner() {
    // The triangle mesh is the caller's: take it back before the background mesh goes.
    if (m_Mesh) m_Mesh->ReleaseMesh();
    delete m_Mesh;
}

bgm_TriMesh* tri_MeshRefiner::CreateMesh(btr_Mesh* mesh, bool planar) { return new bgm_TriMesh(mesh, planar); }

bool tri_MeshRefiner::Initialize(btr_Mesh* mesh, bool planar, const gml_FaceGI* face) {
    // A refiner takes one mesh in its life: once m_Mesh is set, a second call is refused and
    // changes nothing.
    if (m_Mesh || !mesh) return false;
    m_Mesh = CreateMesh(mesh, planar);
    if (!m_Mesh || !m_Mesh->Initialize()) {
        // The triangle mesh stays the caller's on failure too, so it is released from the
        // background mesh before that is deleted. Clearing the pointer lets Initialize be tried
        // again and keeps the destructor from deleting twice.
        if (m_Mesh) m_Mesh->ReleaseMesh();
        delete m_Mesh;
        m_Mesh = nullptr;
        return false;
    }
    m_Planar = planar;
    m_Face = face;
    m_Feet.reset();
    return true;
}

void tri_MeshRefiner::Debug() const {
    if (m_Mesh) m_Mesh->Debug();
}

void tri_MeshRefiner::PrintStatistics() const {
    pnt_debugPrint << "\nCumulative no. of swap tests: " << s_SwapTests << "\n";
    pnt_debugPrint << "Cumulative no. of swaps: " << s_Swaps << "\n\n";
}

// Has to end in a throw: FanStart and GetBoundaryElement have no value to return after calling it,
// and other callers go on to use indices it has just rejected. The debug flag governs the message
// alone, not the exception.
void tri_MeshRefiner::UnexpectedMeshError(int line) const {
    if (m_Debug) pnt_debugPrint << "\nUnexpected Mesh Error.\n";
    mut_MesException(atr_String(""), false).Throw(kSource, line);
}

void tri_MeshRefiner::Warn(const char* message) const {
    if (m_Debug) pnt_debugPrint << message;
}

void tri_MeshRefiner::PollInterrupt(int line) const { cmdC_WIP::Get().CheckInterrupt(kSource, line); }

// --- walks around a node

int tri_MeshRefiner::FanStart(int node, bool& closed) const {
    const int parent = m_Mesh->ParentElem(node);
    if (parent < 0) UnexpectedMeshError(__LINE__);
    int cur = parent;
    // Bounds the walk so that inconsistent adjacency ends in an error and not in an endless loop.
    // A sound fan cannot hold more elements than the array has slots.
    const int limit = TriMesh()->ElementArrayLength() + 1;
    for (int steps = 0; steps <= limit; ++steps) {
        const int nb = m_Mesh->AdjElem(cur, (Pos(node, cur) + 2) % 3);
        if (nb < 0) {
            closed = false;
            return cur;
        }
        if (nb == parent) {
            closed = true;
            return parent;
        }
        cur = nb;
    }
    UnexpectedMeshError(__LINE__);
}

// Lists the elements round the node in forward order, each reached over the side that starts at
// the node in the one before. An open fan runs from one boundary side of the node to the other.
void tri_MeshRefiner::Fan(int node, std::vector<int>& elems, bool& closed) const {
    elems.clear();
    const int limit = TriMesh()->ElementArrayLength() + 1;
    // Most nodes are surrounded: one walk forward from the parent element comes back to it, and
    // that is the fan FanStart would give. A walk that meets the boundary starts again from the
    // backward boundary element.
    const int parent = m_Mesh->ParentElem(node);
    if (parent < 0) UnexpectedMeshError(__LINE__);
    for (int steps = 0, cur = parent; steps <= limit; ++steps) {
        elems.push_back(cur);
        const int nb = m_Mesh->AdjElem(cur, Pos(node, cur));
        if (nb == parent) {
            closed = true;
            return;
        }
        if (nb < 0) break;
        cur = nb;
    }
    // The partial walk is thrown away because it began somewhere in the middle of an open fan and
    // would lack the elements behind the parent. FanStart also sets closed for this case.
    elems.clear();
    const int start = FanStart(node, closed);
    int cur = start;
    for (int steps = 0; steps <= limit; ++steps) {
        elems.push_back(cur);
        const int nb = m_Mesh->AdjElem(cur, Pos(node, cur));
        if (nb < 0 || nb == start) return;
        cur = nb;
    }
    UnexpectedMeshError(__LINE__);
}

void tri_MeshRefiner::Neighbours(int node, std::vector<int>& nodes, bool& closed) const {
    // A buffer kept between calls: smoothing asks for the neighbours of every node.
    std::vector<int>& elems = m_NeighbourFan;
    Fan(node, elems, closed);
    nodes.clear();
    // An element (n, a, b) gives a; crossing its side n-a leads to (n, c, a), which gives c. So a
    // closed ring names each neighbour once, in fan order.
    for (int e : elems) nodes.push_back(ElemNode(e, (Pos(node, e) + 1) % 3));
    if (!closed) nodes.push_back(ElemNode(elems.back(), (Pos(node, elems.back()) + 2) % 3));
}

// Puts tris in the place of the old elements and mends adjacency and parent elements round them.
// The new triangles must be wound like the old ones, since sides are matched by direction. Returns
// the element index of each triangle, in the order of tris.
std::vector<int> tri_MeshRefiner::ReplaceElements(const std::vector<int>& old,
                                                  const std::vector<std::array<int, 3>>& tris) {
    // A directed side a-b on the rim of the old patch, the element beyond it (negative on the
    // boundary) and that element's side facing the patch. All of it is gathered before any slot is
    // rewritten, while the old adjacency can still be read.
    struct Outer {
        int a, b, elem, side;
    };
    std::vector<Outer> outer;
    std::vector<int> nodes;
    for (int e : old) {
        for (int k = 0; k < 3; ++k) {
            nodes.push_back(ElemNode(e, k));
            const int nb = m_Mesh->AdjElem(e, k);
            if (std::find(old.begin(), old.end(), nb) != old.end()) continue;
            outer.push_back({ElemNode(e, k), ElemNode(e, (k + 1) % 3), nb, nb >= 0 ? m_Mesh->ElementSide(nb, e) : -1});
        }
    }
    std::vector<int> slots;
    // Old slots are used again first. A swap (two for two) adds and deletes nothing, splitting one
    // triangle into three keeps its slot and adds two, and going from three to one deletes two.
    for (std::size_t i = 0; i < tris.size(); ++i) {
        if (i < old.size()) {
            slots.push_back(old[i]);
        } else {
            const int e = m_Mesh->AddElement(new btr_Element(-1, -1, -1));
            if (e < 0) UnexpectedMeshError(__LINE__);
            slots.push_back(e);
        }
    }
    for (std::size_t i = tris.size(); i < old.size(); ++i) m_Mesh->DeleteElement(old[i]);
    for (std::size_t i = 0; i < tris.size(); ++i) {
        btr_Element* element = Element(slots[i]);
        for (int k = 0; k < 3; ++k) element->SetNode(k, tris[i][k]);
        m_Mesh->ElemInfo(slots[i])->SetActive(true);
        Touch(slots[i]);
    }
    for (std::size_t i = 0; i < tris.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const int a = tris[i][k], b = tris[i][(k + 1) % 3];
            int adj = bgm_NO_NEIGHBOUR;
            // A side shared by two new triangles appears as a-b in one and b-a in the other, so
            // the partner is sought in reverse. Sides without a partner are looked up in the old
            // rim, where the direction is the same.
            for (std::size_t j = 0; j < tris.size() && adj == bgm_NO_NEIGHBOUR; ++j)
                for (int m = 0; m < 3; ++m)
                    if (j != i && tris[j][m] == b && tris[j][(m + 1) % 3] == a) adj = slots[j];
            if (adj == bgm_NO_NEIGHBOUR) {
                for (const Outer& o : outer) {
                    if (o.a != a || o.b != b) continue;
                    adj = o.elem;
                    // The element outside may still point at an old slot that now holds another
                    // triangle or was deleted, so its side is turned to the new one.
                    if (o.elem >= 0) m_Mesh->SetAdjElem(o.elem, o.side, slots[i]);
                    break;
                }
            }
            m_Mesh->SetAdjElem(slots[i], k, adj < 0 ? bgm_NO_NEIGHBOUR : adj);
        }
    }
    // A corner shared by several old elements comes up more than once, which does no harm. A
    // parent that still contains the node is kept; otherwise the first new triangle with the node
    // takes over, and a node in none of them is left at -1.
    for (int n : nodes) {
        bgm_NodeInfo* info = m_Mesh->NodeInfo(n);
        if (!info) continue;
        const int parent = info->ParentElem();
        if (parent >= 0 && Element(parent) && Element(parent)->GetIndex(n) >= 0) continue;
        info->SetParentElem(-1);
        for (std::size_t i = 0; i < tris.size(); ++i)
            if (tris[i][0] == n || tris[i][1] == n || tris[i][2] == n) {
                info->SetParentElem(slots[i]);
                break;
            }
    }
    return slots;
}

// --- queries

int tri_MeshRefiner::GetBoundaryElement(int node, bool forward, int start) const {
    if (start < 0) start = m_Mesh->ParentElem(node);
    if (start < 0) UnexpectedMeshError(__LINE__);
    int cur = start;
    const int limit = TriMesh()->ElementArrayLength() + 1;
    for (int steps = 0; steps <= limit; ++steps) {
        const int k = Pos(node, cur);
        const int nb = m_Mesh->AdjElem(cur, forward ? k : (k + 2) % 3);
        if (nb < 0) return cur;
        if (nb == start) break;
        cur = nb;
    }
    UnexpectedMeshError(__LINE__);
}

bool tri_MeshRefiner::ConstrainedElemEdge(int elem, int side) const {
    // Indices out of range and empty slots count as unconstrained, so callers may pass the result
    // of a failed search.
    if (side < 0 || side > 2 || elem < 0 || elem > LastElement() || !Element(elem)) return false;
    if (m_Mesh->AdjElem(elem, side) < 0) return true;
    return m_Mesh->Segment(ElemNode(elem, side), ElemNode(elem, (side + 1) % 3));
}

int tri_MeshRefiner::SideJoining(int node1, int node2, int& elem, const char* missing) const {
    int i1 = -1, i2 = -1;
    if (!m_Mesh->ElementContainingTwoNodes(node1, node2, elem, i1, i2)) {
        if (missing) Warn(missing);
        UnexpectedMeshError(__LINE__);
    }
    // Side k runs from corner k to k + 1, and the nodes may come in either order: corners 2 and 0
    // give side 2, and so do 0 and 2.
    return (i1 + 1) % 3 == i2 ? i1 : i2;
}

bool tri_MeshRefiner::ConstrainedElemEdgeByNodes(int node1, int node2) const {
    int e = -1, i1 = -1, i2 = -1;
    // Unlike SideJoining, two nodes that share no element are an ordinary answer here, not an
    // error.
    if (!m_Mesh->ElementContainingTwoNodes(node1, node2, e, i1, i2)) return false;
    const int side = (i1 + 1) % 3 == i2 ? i1 : i2;
    return ConstrainedElemEdge(e, side);
}

bool tri_MeshRefiner::AdjacentElems(int a, int b) const {
    // Needed because boundary sides hold negative neighbours: without it, a negative b could match
    // the boundary side of a.
    if (a < 0 || b < 0) return false;
    for (int k = 0; k < 3; ++k)
        if (m_Mesh->AdjElem(a, k) == b) return true;
    return false;
}

double tri_MeshRefiner::InteriorAngle(int node) const {
    std::vector<int> elems;
    bool closed = false;
    Fan(node, elems, closed);
    double sum = 0.0;
    for (int e : elems) sum += TriMesh()->ElementAngle(e, Pos(node, e));
    return sum;
}

gsl_Vector tri_MeshRefiner::SurfaceNormalAtNode(int node) {
    if (!m_Face) return {};
    btr_Node* n = Node(node);
    auto* native = n->IsNative() ? static_cast<btr_NativeNode*>(n) : nullptr;
    // A native node keeps the first normal worked out for it, even an empty one after a failed
    // evaluation, and later calls return it without looking at the node's position again.
    if (native && native->SurfaceNormal()) return *native->SurfaceNormal();
    const gml_FaceGI* surface = m_Face;
    gsl_Point at = n->Coord();
    const auto* virtualFace = m_Face->IsMultiFace() ? dynamic_cast<const vtp_Face*>(m_Face) : nullptr;
    if (virtualFace) {
        const double size = ElemSize(node);
        gsl_Point foot;
        // On a face made of several, the normal comes from the child nearest the node, taken at
        // the foot on that child. Without a child found, the whole face and the node's own
        // position are used.
        const gml_FaceGI* child = virtualFace->GetChildSurfaceClosestToPoint(at, foot, size > 0.0 ? 0.01 * size : -1.0);
        if (child) {
            surface = child;
            at = foot;
        }
    }
    gsl_Vector normal;
    const int type = surface->Type();
    if (n->ParentType() == btr_VERTEX && (type == 2 || (type == 5 && surface->GetSplineSurfType() == 1))) {
        gsl_Point uv;
        surface->EvaluateParameters(uv, at);
        double u = uv.X(), v = uv.Y(), uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
        surface->ParameterRangeUV(uLow, uHigh, vLow, vHigh);
        const double tol = std::max(gsl_Util::GetTolerance(), 1e-9);
        // Parameters within the tolerance of an end of the range are set exactly to it, so that
        // the singularity tests below see the end itself and not a value such as uLow + 1e-10.
        if (std::fabs(u - uLow) < tol) u = uLow;
        if (std::fabs(u - uHigh) < tol) u = uHigh;
        if (std::fabs(v - vLow) < tol) v = vLow;
        if (std::fabs(v - vHigh) < tol) v = vHigh;
        if (!surface->IsSingularInU(u) && !surface->IsSingularInV(v) && surface->EvaluateNormalChkAtUV(normal, u, v) == 0)
            normal = gsl_Vector();
    } else if (surface == m_Face && Feet()) {
        // These parameters belong to m_Face, hence the test above that no child has taken its
        // place.
        const tri_FaceFeet::UV uv = Feet()->Find({at.X(), at.Y(), at.Z()});
        if (surface->EvaluateNormalChkAtUV(normal, uv[0], uv[1]) == 0) normal = gsl_Vector();
    } else {
        if (surface->EvaluateNormal(normal, at) == 0) normal = gsl_Vector();
    }
    if (!native) return normal;
    native->CreateSurfaceNormal(normal);
    return *native->SurfaceNormal();
}

// The parameters are filed under the node's present coordinates, not its number, so the node must
// already be in its place.
void tri_MeshRefiner::KnowParameters(int node, double u, double v, bool exact) const {
    const tri_FaceFeet* feet = Feet();
    if (!feet || node < 0 || node > LastNode() || !Node(node)) return;
    const gsl_Point& at = NodeCoord(node);
    feet->Know({at.X(), at.Y(), at.Z()}, {u, v}, exact);
}

// Call after the node has its new coordinates, with the old position in from: the new one is read
// from the node.
void tri_MeshRefiner::CarryParameters(const gsl_Point& from, int node, bool moved) const {
    const tri_FaceFeet* feet = Feet();
    if (!feet || node < 0 || node > LastNode() || !Node(node)) return;
    const gsl_Point& at = NodeCoord(node);
    feet->Carry({from.X(), from.Y(), from.Z()}, {at.X(), at.Y(), at.Z()}, moved);
}

bool tri_MeshRefiner::NodeParameters(int node, double& u, double& v) const {
    const tri_FaceFeet* feet = Feet();
    if (!feet || node < 0 || node > LastNode() || !Node(node)) return false;
    const gsl_Point& at = NodeCoord(node);
    const tri_FaceFeet::UV uv = feet->Find({at.X(), at.Y(), at.Z()});
    // Both are written even when the result is false because one of them is not finite.
    u = uv[0], v = uv[1];
    return std::isfinite(u) && std::isfinite(v);
}

// Made at the first request and kept until Initialize drops it. Null for a planar mesh, without a
// face, or for a face tri_FaceFeet does not serve, so callers have to test it.
const tri_FaceFeet* tri_MeshRefiner::Feet() const {
    if (!m_Face || m_Planar || !tri_FaceFeet::Serves(*m_Face)) return nullptr;
    if (!m_Feet) m_Feet = std::make_unique<tri_FaceFeet>(*m_Face);
    return m_Feet.get();
}

// Writes the point of the face for p to out, or p itself when the mesh is planar, there is no face
// or no child is found. The flag matters for faces made of several, near for the others.
void tri_MeshRefiner::ProjectOntoFace(const gsl_Point* p, gsl_Point* out, double size, bool flag,
                                      const gsl_Point* near) const {
    if (!m_Face || m_Planar) {
        *out = *p;
        return;
    }
    const auto* face = m_Face->IsMultiFace() ? dynamic_cast<const vtp_Face*>(m_Face) : nullptr;
    if (face) {
        const double tol = size > 0.0 ? 0.1 * size : -1.0;
        const int children = face->ChildCount(), elems = NumElements();
        // The flag lowers the limits for going over to the closest-point search: with 150 children
        // and 2000 elements it is used when the flag is set, and the containing-child search when
        // not.
        const bool closest = flag ? (children > 100 || elems >= 1500) : (children > 200 || elems >= 5000);
        gsl_Point foot = *p;
        const gml_FaceGI* child = closest ? face->GetChildSurfaceClosestToPoint(*p, foot, tol)
                                          : face->GetChildFaceContainingProjectedPoint(*p, foot, tol);
        *out = child ? foot : *p;
        return;
    }
    const tri_FaceFeet* feet = Feet();
    const tri_FaceFeet::Point at{p->X(), p->Y(), p->Z()};
    tri_FaceFeet::Point from{}, foot{};
    if (near) from = {near->X(), near->Y(), near->Z()};
    if (feet && feet->Foot(at, near ? &from : nullptr, foot))
        *out = gsl_Point(foot[0], foot[1], foot[2]);
    else
        m_Face->ProjectOntoSurf(*p, *out);
}
