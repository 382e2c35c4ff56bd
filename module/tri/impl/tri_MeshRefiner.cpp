#include "tri/impl/tri_MeshRefiner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Util.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_FaceGI.h"
#include "mut/impl/mut_MesException.h"
#include "tri/impl/tri_RefinerGeom.h"
#include "vtp/impl/vtp_Face.h"

using namespace tri_geom;

namespace {
constexpr const char* kSource = "tri/impl/tri_MeshRefiner";
constexpr int kMaxSwaps = 100000;
}  // namespace

long tri_MeshRefiner::s_SwapTests = 0;
long tri_MeshRefiner::s_Swaps = 0;

tri_MeshRefiner::tri_MeshRefiner() {
    s_SwapTests = 0;
    s_Swaps = 0;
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
    if (m_Mesh || !mesh) return false;
    m_Mesh = CreateMesh(mesh, planar);
    if (!m_Mesh || !m_Mesh->Initialize()) {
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
    for (int e : elems) nodes.push_back(ElemNode(e, (Pos(node, e) + 1) % 3));
    if (!closed) nodes.push_back(ElemNode(elems.back(), (Pos(node, elems.back()) + 2) % 3));
}

std::vector<int> tri_MeshRefiner::ReplaceElements(const std::vector<int>& old,
                                                  const std::vector<std::array<int, 3>>& tris) {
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
            for (std::size_t j = 0; j < tris.size() && adj == bgm_NO_NEIGHBOUR; ++j)
                for (int m = 0; m < 3; ++m)
                    if (j != i && tris[j][m] == b && tris[j][(m + 1) % 3] == a) adj = slots[j];
            if (adj == bgm_NO_NEIGHBOUR) {
                for (const Outer& o : outer) {
                    if (o.a != a || o.b != b) continue;
                    adj = o.elem;
                    if (o.elem >= 0) m_Mesh->SetAdjElem(o.elem, o.side, slots[i]);
                    break;
                }
            }
            m_Mesh->SetAdjElem(slots[i], k, adj < 0 ? bgm_NO_NEIGHBOUR : adj);
        }
    }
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
    return (i1 + 1) % 3 == i2 ? i1 : i2;
}

bool tri_MeshRefiner::ConstrainedElemEdgeByNodes(int node1, int node2) const {
    int e = -1, i1 = -1, i2 = -1;
    if (!m_Mesh->ElementContainingTwoNodes(node1, node2, e, i1, i2)) return false;
    const int side = (i1 + 1) % 3 == i2 ? i1 : i2;
    return ConstrainedElemEdge(e, side);
}

bool tri_MeshRefiner::AdjacentElems(int a, int b) const {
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
    if (native && native->SurfaceNormal()) return *native->SurfaceNormal();
    const gml_FaceGI* surface = m_Face;
    gsl_Point at = n->Coord();
    const auto* virtualFace = m_Face->IsMultiFace() ? dynamic_cast<const vtp_Face*>(m_Face) : nullptr;
    if (virtualFace) {
        const double size = ElemSize(node);
        gsl_Point foot;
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
        if (std::fabs(u - uLow) < tol) u = uLow;
        if (std::fabs(u - uHigh) < tol) u = uHigh;
        if (std::fabs(v - vLow) < tol) v = vLow;
        if (std::fabs(v - vHigh) < tol) v = vHigh;
        if (!surface->IsSingularInU(u) && !surface->IsSingularInV(v) && surface->EvaluateNormalChkAtUV(normal, u, v) == 0)
            normal = gsl_Vector();
    } else if (surface == m_Face && Feet()) {
        const tri_FaceFeet::UV uv = Feet()->Find({at.X(), at.Y(), at.Z()});
        if (surface->EvaluateNormalChkAtUV(normal, uv[0], uv[1]) == 0) normal = gsl_Vector();
    } else {
        if (surface->EvaluateNormal(normal, at) == 0) normal = gsl_Vector();
    }
    if (!native) return normal;
    native->CreateSurfaceNormal(normal);
    return *native->SurfaceNormal();
}

void tri_MeshRefiner::KnowParameters(int node, double u, double v, bool exact) const {
    const tri_FaceFeet* feet = Feet();
    if (!feet || node < 0 || node > LastNode() || !Node(node)) return;
    const gsl_Point& at = NodeCoord(node);
    feet->Know({at.X(), at.Y(), at.Z()}, {u, v}, exact);
}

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
    u = uv[0], v = uv[1];
    return std::isfinite(u) && std::isfinite(v);
}

const tri_FaceFeet* tri_MeshRefiner::Feet() const {
    if (!m_Face || m_Planar || !tri_FaceFeet::Serves(*m_Face)) return nullptr;
    if (!m_Feet) m_Feet = std::make_unique<tri_FaceFeet>(*m_Face);
    return m_Feet.get();
}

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

bool tri_MeshRefiner::CheckMesh() const {
    const btr_Mesh* mesh = TriMesh();
    const int numNodes = mesh->NodeArrayLength(), numElems = mesh->ElementArrayLength();
    bool ok = true;
    auto fault = [&]() -> decltype(pnt_debugPrint)& {
        ok = false;
        return pnt_debugPrint;
    };
    // 1. Close node pairs, found through a grid of cells (not by comparing every pair): a close
    // pair lies in one cell or in two neighbouring ones.
    {
        constexpr double kClose = 1e-10;
        struct Key {
            std::int64_t x, y, z;
            bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
        };
        auto hash = [](const Key& k) {
            return static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full ^
                   static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull;
        };
        // Cells much wider than the distance sought: a node needs the neighbouring cell along an
        // axis only when it lies within that distance of the cell's face.
        constexpr double kCell = 1e-8;
        auto cell = [](double c) { return static_cast<std::int64_t>(std::floor(c / kCell)); };
        auto range = [&](double c, std::int64_t k, std::int64_t& lo, std::int64_t& hi) {
            lo = c - static_cast<double>(k) * kCell < kClose ? -1 : 0;
            hi = static_cast<double>(k + 1) * kCell - c < kClose ? 1 : 0;
        };
        // Open addressing: one slot per occupied cell holding the last node put there; the nodes
        // of a cell are chained through `next`.
        std::size_t capacity = 16;
        while (capacity < 2 * static_cast<std::size_t>(numNodes)) capacity *= 2;
        std::vector<Key> keys(capacity);
        std::vector<int> head(capacity, -1), next(static_cast<std::size_t>(numNodes), -1);
        auto slot = [&](const Key& k) {
            std::size_t i = hash(k) & (capacity - 1);
            while (head[i] >= 0 && !(keys[i] == k)) i = (i + 1) & (capacity - 1);
            return i;
        };
        std::vector<std::pair<int, int>> close;
        for (int j = 0; j < numNodes; ++j) {
            if (j % 100 == 0) PollInterrupt(__LINE__);
            const btr_Node* n = mesh->Node(j);
            if (!n) continue;
            const gsl_Point& p = n->Coord();
            const Key key{cell(p.X()), cell(p.Y()), cell(p.Z())};
            std::int64_t x0, x1, y0, y1, z0, z1;
            range(p.X(), key.x, x0, x1);
            range(p.Y(), key.y, y0, y1);
            range(p.Z(), key.z, z0, z1);
            for (std::int64_t dx = x0; dx <= x1; ++dx)
                for (std::int64_t dy = y0; dy <= y1; ++dy)
                    for (std::int64_t dz = z0; dz <= z1; ++dz) {
                        const std::size_t at = slot({key.x + dx, key.y + dy, key.z + dz});
                        for (int i = head[at]; i >= 0; i = next[static_cast<std::size_t>(i)])
                            if (mesh->Node(i)->Coord().GetDistance(p) < kClose) close.emplace_back(i, j);
                    }
            const std::size_t at = slot(key);
            keys[at] = key;
            next[static_cast<std::size_t>(j)] = head[at];
            head[at] = j;
        }
        std::sort(close.begin(), close.end());
        for (const auto& [i, j] : close) {
            fault();
            if (m_Debug) pnt_debugPrint << "\nMesh Error: node " << i << " is too close to node " << j;
        }
    }
    // 2. Elements.
    std::vector<char> used(static_cast<std::size_t>(numNodes), 0);
    for (int e = 0; e < numElems; ++e) {
        if (e % 100 == 0) PollInterrupt(__LINE__);
        const btr_Element* element = mesh->Element(e);
        if (!element) continue;
        const int n[3] = {element->ElemNode(0), element->ElemNode(1), element->ElemNode(2)};
        for (int k : n)
            if (k >= 0 && k < numNodes) used[static_cast<std::size_t>(k)] = 1;
        if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2]) {
            fault();
            Warn("\nMesh Error: an element uses a node more than once\n");
        }
        const bgm_TriElemInfo* info = m_Mesh->ElemInfo(e);
        if (!info) continue;
        const int a[3] = {info->AdjElem(0), info->AdjElem(1), info->AdjElem(2)};
        if ((a[0] >= 0 && (a[0] == a[1] || a[0] == a[2])) || (a[1] >= 0 && a[1] == a[2])) {
            fault();
            Warn("\nMesh Error: some neighbours of an element are the same\n");
        }
        for (int k = 0; k < 3; ++k) {
            if (a[k] < 0) continue;
            const btr_Element* other = a[k] < numElems ? mesh->Element(a[k]) : nullptr;
            const int pos = other ? other->GetIndex(n[(k + 1) % 3]) : -1;
            if (pos < 0 || other->ElemNode((pos + 1) % 3) != n[k]) {
                fault();
                Warn("\nMesh Error: adjacent elements do not share same nodes");
            }
        }
    }
    // 3. Unused nodes.
    for (int j = 0; j < numNodes; ++j) {
        if (!mesh->Node(j) || used[static_cast<std::size_t>(j)]) continue;
        fault();
        if (m_Debug) pnt_debugPrint << "\nMesh Error: unused node " << j << " found in mesh";
    }
    // 4. Gaps: a boundary node whose two boundary sides lead to one and the same node.
    for (int j = 0; j < numNodes; ++j) {
        if (j % 100 == 0) PollInterrupt(__LINE__);
        if (!mesh->Node(j) || !used[static_cast<std::size_t>(j)]) continue;
        const int parent = m_Mesh->ParentElem(j);
        if (parent < 0 || parent >= numElems || !mesh->Element(parent) || mesh->Element(parent)->GetIndex(j) < 0) continue;
        // Non-throwing walks (the mesh may be broken).
        auto walk = [&](bool forward, int& last) {
            int cur = parent;
            for (int steps = 0; steps <= numElems; ++steps) {
                const int k = mesh->Element(cur)->GetIndex(j);
                const int nb = m_Mesh->ElemInfo(cur) ? m_Mesh->ElemInfo(cur)->AdjElem(forward ? k : (k + 2) % 3) : -1;
                if (nb < 0) {
                    last = cur;
                    return true;
                }
                if (nb == parent || nb >= numElems || !mesh->Element(nb) || mesh->Element(nb)->GetIndex(j) < 0)
                    return false;
                cur = nb;
            }
            return false;
        };
        int fwd = -1, bwd = -1;
        if (!walk(true, fwd) || !walk(false, bwd) || fwd == bwd) continue;
        const int after = mesh->NodeId(fwd, (mesh->Element(fwd)->GetIndex(j) + 1) % 3);
        const int before = mesh->NodeId(bwd, (mesh->Element(bwd)->GetIndex(j) + 2) % 3);
        if (after == before) {
            fault();
            if (m_Debug)
                pnt_debugPrint << "\nMesh Error: mesh gap found at node " << j << "; and elements " << fwd << " and "
                               << bwd;
        }
    }
    return ok;
}

// --- swaps

bool tri_MeshRefiner::Swap(int elemA, int elemB, int side, tri_swap_criterion criterion) {
    if (elemA < 0 || elemB < 0) UnexpectedMeshError(__LINE__);
    if (side < 0) {
        side = m_Mesh->ElementSide(elemA, elemB);
    } else if (m_Mesh->AdjElem(elemA, side) != elemB) {
        Warn("Mesh Error: invalid input to Swap()\n");
        UnexpectedMeshError(__LINE__);
    }
    const int e = m_Mesh->ElementSide(elemB, elemA);
    const int f = ElemNode(elemA, side), h = ElemNode(elemA, (side + 1) % 3), l = ElemNode(elemA, (side + 2) % 3);
    const int o = ElemNode(elemB, (e + 2) % 3);
    if (ElemNode(elemB, (e + 1) % 3) != f || ElemNode(elemB, e) != h) {
        Warn("Mesh Error: data corruption detected in Swap()\n");
        UnexpectedMeshError(__LINE__);
    }
    ++s_SwapTests;
    // The Delaunay test first: it reads the four nodes' places, which the test of the side's own
    // nodes and the swap need anyway, and refuses most swaps, whose segment look-up (a node's
    // information elsewhere in memory) is then not made.
    if (criterion == tri_DELAUNAY && !DelaunaySwappable(l, f, o, h)) return false;
    if (m_Mesh->Segment(f, h)) return false;
    if (criterion == tri_SURF_CURVATURE && !SurfCurvatureSwappable(l, f, o, h, elemA, elemB)) return false;
    if (criterion != tri_SURF_CURVATURE) {
        // f and h strictly on either side of the new diagonal. A node on the diagonal's line
        // may come out a rounding error off it: within a relative 1e-10 it counts as on the
        // line, so that no collapsed element is made.
        const double tol = 1e-10 * PointDistance(NodeCoord(l), NodeCoord(o));
        double sf = 0.0, sh = 0.0;
        if (m_Mesh->TestPointAgainstElementSide(l, o, h, &NodeCoord(f), sf) != bgm_TriMesh::OUTSIDE ||
            m_Mesh->TestPointAgainstElementSide(o, l, f, &NodeCoord(h), sh) != bgm_TriMesh::OUTSIDE ||
            std::fabs(sf) <= tol || std::fabs(sh) <= tol)
            return false;
    }
    if (!m_Planar && !CurvedSwappable(l, f, o, h, elemA, elemB, side, e)) return false;

    ++s_Swaps;
    const int outerB1 = m_Mesh->AdjElem(elemB, (e + 1) % 3), outerB2 = m_Mesh->AdjElem(elemB, (e + 2) % 3);
    const int outerA1 = m_Mesh->AdjElem(elemA, (side + 1) % 3);
    btr_Element* a = Element(elemA);
    btr_Element* b = Element(elemB);
    a->SetNode(side, f);
    a->SetNode((side + 1) % 3, o);
    a->SetNode((side + 2) % 3, l);
    b->SetNode(0, l);
    b->SetNode(1, o);
    b->SetNode(2, h);
    m_Mesh->SetAdjElem(elemA, side, outerB1);
    m_Mesh->SetAdjElem(elemA, (side + 1) % 3, elemB);
    m_Mesh->SetAdjElem(elemB, 0, elemA);
    m_Mesh->SetAdjElem(elemB, 1, outerB2);
    m_Mesh->SetAdjElem(elemB, 2, outerA1);
    if (outerB1 >= 0) m_Mesh->SetAdjElem(outerB1, m_Mesh->ElementSide(outerB1, elemB), elemA);
    if (outerA1 >= 0) m_Mesh->SetAdjElem(outerA1, m_Mesh->ElementSide(outerA1, elemA), elemB);
    m_Mesh->ElemInfo(elemA)->SetActive(true);
    m_Mesh->ElemInfo(elemB)->SetActive(true);
    Touch(elemA);
    Touch(elemB);
    if (m_Mesh->ParentElem(f) == elemB) SetParentElem(f, elemA);
    if (m_Mesh->ParentElem(h) == elemA) SetParentElem(h, elemB);
    return true;
}

bool tri_MeshRefiner::DelaunaySwappable(int node1, int node2, int node3, int node4) const {
    const gsl_Point &p1 = NodeCoord(node1), &p2 = NodeCoord(node2), &p3 = NodeCoord(node3), &p4 = NodeCoord(node4);
    if (m_Planar && p1.Z() == 0.0 && p2.Z() == 0.0 && p3.Z() == 0.0 && p4.Z() == 0.0) {
        const int swap = PlaneDelaunaySwap(p1.X(), p1.Y(), p2.X(), p2.Y(), p3.X(), p3.Y(), p4.X(), p4.Y());
        if (swap >= 0) return swap == 1;
    }
    return DelaunaySwapInSpace(At(p1), At(p2), At(p3), At(p4), m_Planar);
}

double tri_MeshRefiner::SpanningAngleReductionBySwap(int node1, int node2, int node3, int node4) {
    const gsl_Vector n1 = SurfaceNormalAtNode(node1), n2 = SurfaceNormalAtNode(node2);
    const gsl_Vector n3 = SurfaceNormalAtNode(node3), n4 = SurfaceNormalAtNode(node4);
    auto angle = [&](int a, const gsl_Vector& na, int b, const gsl_Vector& nb) {
        const bool undefined = (Node(a)->ParentType() == btr_VERTEX && na.Length() == 0.0) ||
                               (Node(b)->ParentType() == btr_VERTEX && nb.Length() == 0.0);
        return undefined ? 0.0 : Angle(FromVector(na), FromVector(nb));
    };
    return angle(node2, n2, node4, n4) - angle(node1, n1, node3, n3);
}

double tri_MeshRefiner::SurfNormalDeviationReductionBySwap(int node1, int node2, int node3, int node4, int elemA,
                                                           int elemB) {
    const V3 n1 = FromVector(SurfaceNormalAtNode(node1)), n2 = FromVector(SurfaceNormalAtNode(node2));
    const V3 n3 = FromVector(SurfaceNormalAtNode(node3)), n4 = FromVector(SurfaceNormalAtNode(node4));
    const V3 ea = FromVector(TriMesh()->UnitNormal(elemA)), eb = FromVector(TriMesh()->UnitNormal(elemB));
    auto triNormal = [&](int a, int b, int c) {
        const gsl_Point& pa = NodeCoord(a);
        return Unit(Cross(Sub(NodeCoord(b), pa), Sub(NodeCoord(c), pa)));
    };
    const V3 f1 = triNormal(node1, node2, node3), f2 = triNormal(node1, node3, node4);
    const V3 sa = Add(Add(n1, n2), n4), sb = Add(Add(n2, n3), n4), s1 = Add(Add(n1, n2), n3), s2 = Add(Add(n1, n3), n4);
    for (const V3& s : {sa, sb, s1, s2})
        if (Len(s) < 1e-8) return 0.0;
    return std::max(Angle(sa, ea), Angle(sb, eb)) - std::max(Angle(s1, f1), Angle(s2, f2));
}

bool tri_MeshRefiner::CurvatureSwapTable(double hi, double lo, double maxOppositeAngle) {
    if (hi < 0.349) return false;
    struct Row {
        double hi, lo, angle;
    };
    static const Row kRows[] = {
        {-1e300, -0.1745, 2.094}, {0.8725, -0.349, 2.443}, {1.5705, -0.698, 2.792}, {2.443, -1.047, 2.9665}};
    for (const Row& row : kRows)
        if (hi > row.hi && lo > row.lo && maxOppositeAngle <= row.angle) return true;
    return false;
}

bool tri_MeshRefiner::SurfCurvatureSwappable(int node1, int node2, int node3, int node4, int elemA, int elemB) {
    const double a = SpanningAngleReductionBySwap(node1, node2, node3, node4);
    const double b = SurfNormalDeviationReductionBySwap(node1, node2, node3, node4, elemA, elemB);
    const double hi = std::max(a, b), lo = std::min(a, b);
    if (hi < 0.349) return false;
    const gsl_Point &p1 = NodeCoord(node1), &p2 = NodeCoord(node2), &p3 = NodeCoord(node3), &p4 = NodeCoord(node4);
    const double m = std::max(Angle(Sub(p1, p2), Sub(p3, p2)), Angle(Sub(p1, p4), Sub(p3, p4)));
    return CurvatureSwapTable(hi, lo, m);
}

bool tri_MeshRefiner::CurvedSwappable(int node1, int node2, int node3, int node4, int, int, int, int) const {
    int e = -1, i1 = -1, i3 = -1;
    if (m_Mesh->ElementContainingTwoNodes(node1, node3, e, i1, i3)) {
        Warn("Mesh Warning: skipped a swap to prevent collapsed topology\n");
        return false;
    }
    for (int n : {node2, node4}) {
        int first = -1, last = -1;
        if (m_Mesh->Valency(n, first, last) == 3 && first == last) {
            Warn("Mesh Warning: skipped a swap to prevent collapsed topology (inadequate valancy)\n");
            return false;
        }
    }
    return true;
}

// --- optimal nodes

int tri_MeshRefiner::MakeNodeOptimalByOppSwaps(int node, tri_swap_criterion criterion) {
    bool closed = false;
    int start = FanStart(node, closed);
    int cur = start, swaps = 0;
    const long limit = 4L * TriMesh()->ElementArrayLength() + 16;
    for (long steps = 0;; ++steps) {
        if (steps > limit + 2L * swaps) UnexpectedMeshError(__LINE__);
        const int k = Pos(node, cur);
        const int opposite = (k + 1) % 3;
        const int nb = m_Mesh->AdjElem(cur, opposite);
        if (nb >= 0 && Swap(cur, nb, opposite, criterion)) {
            if (++swaps >= kMaxSwaps) {
                if (m_Debug) pnt_debugPrint << "\nMesh Error: excessive swaps (unfinished) at node " << node << "\n";
                UnexpectedMeshError(__LINE__);
            }
            if (cur == start) start = nb;
            cur = nb;
            continue;
        }
        const int next = m_Mesh->AdjElem(cur, k);
        if (next < 0 || next == start) return swaps;
        cur = next;
    }
}

int tri_MeshRefiner::MakeInteriorNodeOptimalByAdjSwaps(int node, tri_swap_criterion criterion) {
    int valency = m_Mesh->Valency(node);
    if (valency == 3) return 0;
    if (valency < 3) UnexpectedMeshError(__LINE__);
    int cur = m_Mesh->ParentElem(node), swaps = 0;
    for (;;) {
        int passStart = cur;
        int passSwaps = 0;
        // A pass may go round the node several times: a swap that takes the start element away
        // makes the element the walk stands in the new start. Between two swaps, though, the
        // walk comes back to the start within one round of the node's elements.
        for (int steps = 0;; ++steps) {
            if (steps > valency + 1) UnexpectedMeshError(__LINE__);
            const int k = Pos(node, cur);
            const int nb = m_Mesh->AdjElem(cur, k);
            if (nb < 0) UnexpectedMeshError(__LINE__);
            if (Swap(cur, nb, k, criterion)) {
                ++passSwaps;
                if (Element(passStart)->GetIndex(node) < 0) passStart = cur;
                ++swaps;
                if (swaps > kMaxSwaps) {
                    if (m_Debug) pnt_debugPrint << "\nMesh Error: excessive swaps (unfinished) at node " << node << "\n";
                    UnexpectedMeshError(__LINE__);
                }
                if (--valency <= 3) return swaps;
                steps = -1;
                continue;
            }
            cur = nb;
            if (nb == passStart) break;
        }
        if (passSwaps == 0) return swaps;
    }
}

int tri_MeshRefiner::MakeBoundaryNodeDelaunayOptimalByAdjSwaps(int node) {
    int cur = GetBoundaryElement(node, false), swaps = 0;
    bool forward = true;
    for (;;) {
        const int sweepStart = cur;
        int sweepSwaps = 0;
        for (long steps = 0;; ++steps) {
            if (steps > 4L * TriMesh()->ElementArrayLength() + 16) UnexpectedMeshError(__LINE__);
            const int k = Pos(node, cur);
            const int side = forward ? k : (k + 2) % 3;
            const int nb = m_Mesh->AdjElem(cur, side);
            if (nb < 0) break;
            if (Swap(cur, nb, side, tri_DELAUNAY)) {
                ++sweepSwaps;
                if (++swaps >= kMaxSwaps) {
                    if (m_Debug) pnt_debugPrint << "\nMesh Error: excessive swaps (unfinished) at node " << node << "\n";
                    UnexpectedMeshError(__LINE__);
                }
                // Forward, the element keeps the node and shows a new side; backward, the node
                // has moved to the other element, which leads on to the next side.
                if (!forward) cur = nb;
                continue;
            }
            cur = nb;
            if (cur == sweepStart) UnexpectedMeshError(__LINE__);
        }
        if (sweepSwaps == 0) return swaps;
        forward = !forward;
    }
}

int tri_MeshRefiner::MakeNodeDelaunayOptimalByAdjSwaps(int node) {
    if (m_Mesh->InsideNode(node)) return MakeInteriorNodeOptimalByAdjSwaps(node, tri_DELAUNAY);
    return MakeBoundaryNodeDelaunayOptimalByAdjSwaps(node);
}

int tri_MeshRefiner::MakeAllNodesOptimal(tri_swap_criterion criterion) {
    int total = 0, previous = -1, repeats = 0, pass = 0;
    bool ended = false;
    while (!ended && pass < 100) {
        int sum = 0;
        for (int n = 0; n <= LastNode(); ++n) {
            if (n % 100 == 0) PollInterrupt(__LINE__);
            if (!Node(n) || m_Mesh->ParentElem(n) < 0) continue;
            sum += MakeNodeOptimalByOppSwaps(n, criterion);
        }
        ++pass;
        total += sum;
        if (m_Debug > 9) pnt_debugPrint << "Nodal swaps, Iter " << pass << ":  " << sum << " swaps\n";
        if (sum == previous && ++repeats >= 6) {
            Warn("Mesh Warning: optimal swaps do not converge; cycling detected.\n");
            ended = true;
        }
        previous = sum;
        if (sum <= 0) ended = true;
    }
    if (m_Debug > 9) pnt_debugPrint << "Total swaps done to make all nodes optimal: " << total;
    if (!ended) {
        Warn("Mesh Error: optimal swaps do not converge\n");
        UnexpectedMeshError(__LINE__);
    }
    return total;
}

int tri_MeshRefiner::FindEnclosingElementByAdjSwaps(int elem, int side, const gsl_Point* p) {
    const int c = ElemNode(elem, side), e = ElemNode(elem, (side + 1) % 3), f = ElemNode(elem, (side + 2) % 3);
    using C = bgm_TriMesh::containment;
    if (m_Mesh->TestPointAgainstElementSide(c, e, f, p) != C::INSIDE) return -1;
    // The element that holds the side c -> e, with its apex.
    auto holding = [&](int a, int b, int& m) {
        for (int cand : {a, b}) {
            if (cand < 0 || !Element(cand)) continue;
            const int kc = Element(cand)->GetIndex(c);
            if (kc >= 0 && ElemNode(cand, (kc + 1) % 3) == e) {
                m = ElemNode(cand, (kc + 2) % 3);
                return cand;
            }
        }
        UnexpectedMeshError(__LINE__);
    };
    int cur = elem, m = f;
    if (m_Mesh->TestPointAgainstElementSide(f, c, e, p) == C::OUTSIDE) {
        for (int n = 0; n < kMaxSwaps; ++n) {
            const int s = (Pos(c, cur) + 2) % 3;  // m -> c
            const int nb = m_Mesh->AdjElem(cur, s);
            if (nb < 0 || !Swap(cur, nb, s, tri_UNCONDITIONAL)) return -1;
            cur = holding(cur, nb, m);
            if (m_Mesh->TestPointAgainstElementSide(e, m, c, p) == C::OUTSIDE) return -1;
            if (m_Mesh->TestPointAgainstElementSide(m, c, e, p) != C::OUTSIDE) return cur;
        }
        UnexpectedMeshError(__LINE__);
    }
    for (int n = 0; n < kMaxSwaps; ++n) {
        if (m_Mesh->TestPointAgainstElementSide(e, m, c, p) != C::OUTSIDE) return cur;
        const int ke = Pos(e, cur);
        const int nb = m_Mesh->AdjElem(cur, ke);  // e -> m
        if (nb < 0 || !Swap(cur, nb, ke, tri_UNCONDITIONAL)) return -1;
        cur = holding(cur, nb, m);
        if (m_Mesh->TestPointAgainstElementSide(m, c, e, p) == C::OUTSIDE) return -1;
    }
    UnexpectedMeshError(__LINE__);
}

// --- edge recovery

bool tri_MeshRefiner::ShiftNode(int node, const gsl_Vector& dir, double by) {
    const V3 d = Unit(FromVector(dir));
    const gsl_Point from = NodeCoord(node);
    const gsl_Point moved = Moved(from, Scale(d, by));
    gsl_Point projected;
    ProjectOntoFace(&moved, &projected, ElemSize(node), false, &from);
    if (MoveInteriorNode(node, &projected)) {
        if (m_Debug > 1) pnt_debugPrint << "Shifted a node during edge recovery.\n";
        return true;
    }
    Warn("Mesh Warning: can't shift a node during edge recovery.\n");
    return false;
}

bool tri_MeshRefiner::RecoverElemEdge(int node1, int node2) {
    const double x = 0.2 * (ElemSize(node1) + ElemSize(node2)) / 2.0;
    std::deque<std::array<int, 2>> list;
    if (m_Debug == 2) pnt_debugPrint << "\nStart recovering an element edge...\n";
    bool exists = false;
    int elem = -1;
    if (!FindFirstIntersectingEdge(node1, node2, x, exists, elem, list)) return false;
    if (exists) return true;
    return CollectIntersectingEdges(node1, node2, elem, x, list) && SwapOutIntersectingElemEdges(node1, node2, list);
}

bool tri_MeshRefiner::FindFirstIntersectingEdge(int node1, int node2, double x, bool& exists, int& elem,
                                                std::deque<std::array<int, 2>>& list) {
    exists = false;
    std::vector<int> fan;
    bool closed = false;
    Fan(node1, fan, closed);
    for (int e : fan)
        if (ElemNode(e, (Pos(node1, e) + 1) % 3) == node2) exists = true;
    if (ElemNode(fan.front(), (Pos(node1, fan.front()) + 2) % 3) == node2) exists = true;
    if (exists) return true;
    const gsl_Point& p1 = NodeCoord(node1);
    const V3 t = Sub(NodeCoord(node2), p1);
    V3 q{};
    bool haveQ = false;
    for (int e : fan) {
        const int k = Pos(node1, e);
        const int d = ElemNode(e, (k + 1) % 3), c = ElemNode(e, (k + 2) % 3);
        const V3 pd = Sub(NodeCoord(d), p1), pc = Sub(NodeCoord(c), p1);
        if (!m_Planar || !haveQ) {
            q = Unit(Cross(t, Cross(pd, pc)));
            haveQ = true;
        }
        const double s = Dot(q, pd), r = Dot(q, pc);
        if (s < 0.0 || r > 0.0) continue;
        if (ConstrainedElemEdgeByNodes(c, d)) return false;
        if (x > s && !m_Mesh->FixedNode(d) && m_Mesh->NodeType(d) != bgm_BOUNDARY_NODE) ShiftNode(d, ToVector(q), x - s);
        if (x > -r && !m_Mesh->FixedNode(c) && m_Mesh->NodeType(c) != bgm_BOUNDARY_NODE)
            ShiftNode(c, ToVector(Scale(q, -1.0)), x + r);
        list.push_back({d, c});
        elem = e;
        return true;
    }
    return false;
}

bool tri_MeshRefiner::CollectIntersectingEdges(int node1, int node2, int elem, double x,
                                               std::deque<std::array<int, 2>>& list) {
    const gsl_Point& p1 = NodeCoord(node1);
    const V3 t = Sub(NodeCoord(node2), p1);
    int r = list.front()[0], q = list.front()[1], prev = node1, cur = elem, shifted = 0;
    V3 qv{};
    bool haveQ = false;
    for (int rows = 1;; ++rows) {
        int e = -1, iq = -1;
        // The element beyond the side q-r (the one running r -> q ... q -> r from cur's side).
        const int kq = Pos(q, cur);
        const int side = ElemNode(cur, (kq + 1) % 3) == r ? kq : (kq + 2) % 3;
        e = m_Mesh->AdjElem(cur, side);
        if (e < 0) return false;
        iq = Pos(q, e);
        (void)iq;
        int h = -1;
        for (int k = 0; k < 3; ++k)
            if (ElemNode(e, k) != q && ElemNode(e, k) != r) h = ElemNode(e, k);
        if (h < 0) UnexpectedMeshError(__LINE__);
        if (h == node2) break;
        if (!m_Planar || !haveQ) {
            const gsl_Point& pq = NodeCoord(q);
            qv = Unit(Cross(t, Cross(Sub(NodeCoord(r), pq), Sub(NodeCoord(prev), pq))));
            haveQ = true;
        }
        const double dist = Dot(qv, Sub(NodeCoord(h), p1));
        if (x - std::fabs(dist) > 0.0 && !m_Mesh->FixedNode(h) && m_Mesh->NodeType(h) != bgm_BOUNDARY_NODE) {
            ShiftNode(h, ToVector(Scale(qv, dist < 0.0 ? -1.0 : 1.0)), x - std::fabs(dist));
            ++shifted;
        }
        if (dist < 0.0) {
            prev = r;
            r = h;
        } else {
            prev = q;
            q = h;
        }
        cur = e;
        if (ConstrainedElemEdgeByNodes(q, r)) return false;
        list.push_back({r, q});
        if (rows >= 999) {
            Warn("Mesh Error: infinite loop detected during edge recovery.\n");
            return false;
        }
    }
    if (shifted > 0 && m_Debug) pnt_debugPrint << shifted << " more nodes shifted during edge recovery.\n ";
    return true;
}

bool tri_MeshRefiner::SwapOutIntersectingElemEdges(int node1, int node2, std::deque<std::array<int, 2>>& list) {
    if (m_Debug == 2) pnt_debugPrint << "No. of intersecting edges found for edge recovery: " << list.size();
    const long limit = 10L * static_cast<long>(list.size());
    const gsl_Point& p1 = NodeCoord(node1);
    const V3 t = Sub(NodeCoord(node2), p1);
    V3 normal{};
    bool haveNormal = false;
    long k = 0;
    while (!list.empty()) {
        if (++k >= limit) {
            Warn("Mesh Error: infinite loop detected during edge recovery.\n");
            return false;
        }
        if (m_Debug == 2) pnt_debugPrint << "Iter " << k << ":  " << list.size() << " intersecting edges to be swapped out.\n";
        int b = list.front()[0], c = list.front()[1];
        list.pop_front();
        int e = -1, ib = -1, ic = -1;
        if (!m_Mesh->ElementContainingTwoNodes(b, c, e, ib, ic)) continue;
        if ((ib + 1) % 3 != ic) std::swap(b, c), std::swap(ib, ic);
        const int f = ElemNode(e, (ib + 2) % 3);
        const int nb = m_Mesh->AdjElem(e, ib);
        const int h = nb >= 0 ? ElemNode(nb, (m_Mesh->ElementSide(nb, e) + 2) % 3) : -1;
        if (nb < 0 || !Swap(e, nb, ib, tri_UNCONDITIONAL)) {
            list.push_back({b, c});
            continue;
        }
        if (f == node1 || f == node2 || h == node1 || h == node2) continue;
        if (!m_Planar || !haveNormal) {
            const gsl_Point& pb = NodeCoord(b);
            normal = Cross(Sub(NodeCoord(c), pb), Sub(NodeCoord(f), pb));
            haveNormal = true;
        }
        const V3 q = Cross(t, normal);
        const double dh = Dot(q, Sub(NodeCoord(h), p1)), df = Dot(q, Sub(NodeCoord(f), p1));
        if ((dh >= 0.0 && df < 0.0) || (df >= 0.0 && dh < 0.0)) {
            if (ConstrainedElemEdgeByNodes(f, h)) return false;
            list.push_back({h, f});
        }
    }
    if (m_Debug == 2) pnt_debugPrint << "No. of swaps applied for edge recovery: " << k;
    return true;
}
