// The refinement passes over the flat arrays (tri_MeshRefinerPlane.h): the front's candidates,
// their insertion, and the Delaunay swaps round each new node.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "bgm/impl/bgm_EnclosingWalk.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_MeshRefinerPlane.h"
#include "tri/impl/tri_NearbyNodes.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;

namespace {
// As the passes on the mesh (tri_MeshRefinerSwap.cpp, tri_MeshRefinerRefine.cpp).
constexpr int kMaxSwaps = 100000;
const double kTan122 = std::tan(1.22);
}  // namespace

int tri_MeshRefiner::PlaneRefinement::MarkActive(std::vector<int>& active) {
    std::vector<int> kept;
    kept.reserve(active.size());
    for (int e : active) {
        Tri& t = T(e);
        if (!(t.flags & kExists) || !(t.flags & kActive)) {
            Unlist(e);
            continue;
        }
        bool stays = false;
        for (int k = 0; k < 3 && !stays; ++k) {
            const int nb = t.adj[k];
            if (nb < 0 || !Active(nb)) continue;
            if (SegmentSide(t, k)) continue;
            const Node &a = N(t.n[k]), &b = N(t.n[(k + 1) % 3]);
            const double dx = a.x - b.x, dy = a.y - b.y;
            stays = std::sqrt(dx * dx + dy * dy) > 1.5 * std::min(MeanSize(a.size, b.size), FieldAt(a, b));
        }
        SetActive(e, stays);
        if (stays) kept.push_back(e);
        else Unlist(e);
    }
    active.swap(kept);
    const int n = static_cast<int>(active.size());
    if (m_R.m_Debug >= 15 && m_R.m_Debug <= 19) pnt_debugPrint << "Number of active elems : " << n;
    return n;
}

void tri_MeshRefiner::PlaneRefinement::Candidates(const std::vector<int>& active) {
    int visited = 0;
    auto target = [&](const Tri& t, int side) {
        const double a = N(t.n[side]).size, b = N(t.n[(side + 1) % 3]).size;
        if (a <= 0.0 || b <= 0.0) m_R.UnexpectedMeshError(__LINE__);
        return std::min((a + b) / 2.0, FieldAt(N(t.n[side]), N(t.n[(side + 1) % 3])));
    };
    auto ideal = [&](const Tri& t, int side, double size) {
        return IdealPointOnSide(P(t.n[side]), P(t.n[(side + 1) % 3]), P(t.n[(side + 2) % 3]), size);
    };
    for (int e : active) {
        if (visited++ % 100 == 0) m_R.PollInterrupt(__LINE__);
        Tri& t = T(e);
        if (!(t.flags & kExists) || !(t.flags & kActive)) continue;
        int front[3], fronts = 0;
        for (int k = 0; k < 3; ++k) {
            const int nb = t.adj[k];
            if (nb < 0 || SegmentSide(t, k) || !Active(nb)) front[fronts++] = k;
        }
        if (fronts == 0) continue;
        if (fronts == 3) {
            SetActive(e, false);
            continue;
        }
        V3 point;
        int side = front[0];
        if (fronts == 1) {
            point = ideal(t, side, target(t, side));
        } else {
            const int s1 = front[0], s2 = front[1];
            const int common = (s1 + 1) % 3 == s2 ? s2 : s1;
            if (AngleBelow(P(t.n[common]), P(t.n[(common + 1) % 3]), P(t.n[(common + 2) % 3]), kTan122)) {
                SetActive(e, false);
                continue;
            }
            const double t1 = target(t, s1), t2 = target(t, s2);
            const V3 p1 = ideal(t, s1, t1), p2 = ideal(t, s2, t2);
            point = V3{(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0, (p1.z + p2.z) / 2.0};
            side = t1 > t2 ? s2 : s1;
        }
        m_Candidates.push_back({point, e, t.n[side], t.n[(side + 1) % 3]});
    }
}

int tri_MeshRefiner::PlaneRefinement::Locate(const V3& p, int start) const {
    // EnclosingElementByFastAndExactMatch over the arrays (its warnings are the background
    // mesh's debug output, which the refinement on the mesh would print).
    struct Access {
        const PlaneRefinement& f;
        const V3& p;
        void Corners(int e, int nodes[3]) const {
            const Tri& t = f.T(e);
            nodes[0] = t.n[0], nodes[1] = t.n[1], nodes[2] = t.n[2];
        }
        int Adj(int e, int k) const { return f.T(e).adj[k]; }
        int SideTo(int e, int adj) const { return f.Side(e, adj); }
        bgm_TriMesh::containment Test(int a, int b, int c) const {
            const PlaneNode &A = f.N(a), &B = f.N(b), &C = f.N(c);
            return bgm_TriMesh::SideInPlane(A.x, A.y, B.x, B.y, C.x, C.y, p.x, p.y);
        }
        bool Exists(int e) const { return f.T(e).Exists(); }
        void Poll(int line) const { f.m_R.PollInterrupt(line); }
        void Warn(const char* message) const {
            if (bgm_TriMesh::DebugLevel()) pnt_debugPrint << message;
        }
        [[noreturn]] void Error(int line, const char*) const { f.m_R.UnexpectedMeshError(line); }
    };
    return bgm_EnclosingWalk(Access{*this, p}, start);
}

bool tri_MeshRefiner::PlaneRefinement::TooCloseToNodes(const V3& p, int elem, double size, int sideNode1,
                                                       int sideNode2) const {
    struct Access {
        const PlaneRefinement& f;
        int Node(int e, int k) const { return f.T(e).n[k]; }
        int Adj(int e, int k) const { return f.T(e).adj[k]; }
        int SideTo(int e, int adj) const { return f.Side(e, adj); }
        double X(int n) const { return f.N(n).x; }
        double Y(int n) const { return f.N(n).y; }
        double Z(int) const { return 0.0; }
        double Size(int n) const { return f.N(n).size; }
    };
    return tri_TooCloseToNearbyNodes(Access{*this}, p.x, p.y, 0.0, elem, size, sideNode1, sideNode2);
}

int tri_MeshRefiner::PlaneRefinement::Insert(const V3& p, int elem, double size) {
    // InsertPoint: elem split into three at the new node.
    const Tri old = T(elem);
    const int a = old.n[0], b = old.n[1], c = old.n[2];
    const int gab = old.adj[0], gbc = old.adj[1], gca = old.adj[2];
    const int node = static_cast<int>(m_N.size());
    m_N.push_back({p.x, p.y, size, elem, 1, bgm_INTERIOR_NODE, 0});
    const int x = static_cast<int>(m_T.size()), y = x + 1;
    // The sides kept from the old element keep their segment marks: ab in elem, bc in x, ca in y.
    const auto seg = [&](int k) { return static_cast<std::uint8_t>((old.flags & (kSegment0 << k)) ? kSegment0 << 1 : 0); };
    m_T.push_back({{node, b, c}, {elem, gbc, y}, static_cast<std::uint8_t>(kExists | kActive | seg(1))});
    m_T.push_back({{node, c, a}, {x, gca, elem}, static_cast<std::uint8_t>(kExists | kActive | seg(2))});
    T(elem) = {{node, a, b}, {y, gab, x}, static_cast<std::uint8_t>(kExists | kActive | seg(0))};
    if (gbc >= 0) T(gbc).adj[Side(gbc, elem)] = x;
    if (gca >= 0) T(gca).adj[Side(gca, elem)] = y;
    Touch(elem);
    Touch(x);
    Touch(y);
    if (N(c).parent == elem) N(c).parent = x;
    return node;
}

bool tri_MeshRefiner::PlaneRefinement::Swap(int elemA, int elemB, int side) {
    // Swap under the Delaunay criterion in the plane.
    if (T(elemA).adj[side] != elemB) m_R.UnexpectedMeshError(__LINE__);
    const int e = Side(elemB, elemA);
    Tri &A = T(elemA), &B = T(elemB);
    const int f = A.n[side], h = A.n[(side + 1) % 3], l = A.n[(side + 2) % 3];
    const int o = B.n[(e + 2) % 3];
    if (B.n[(e + 1) % 3] != f || B.n[e] != h) m_R.UnexpectedMeshError(__LINE__);
    ++s_SwapTests;
    const Node &nl = N(l), &nf = N(f), &no = N(o), &nh = N(h);
    const int plane = PlaneDelaunaySwap(nl.x, nl.y, nf.x, nf.y, no.x, no.y, nh.x, nh.y);
    if (!(plane >= 0 ? plane == 1 : SwapInSpace(l, f, o, h))) return false;
    if (SegmentSide(A, side)) return false;
    {
        // f and h strictly on either side of the new diagonal l-o (Swap's test): its length,
        // one square root, serves both side tests and the tolerance (the distance of l and o).
        const double length = bgm_TriMesh::SideLengthInPlane(nl.x, nl.y, no.x, no.y);
        const double tol = 1e-10 * length;
        double sf = 0.0, sh = 0.0;
        if (bgm_TriMesh::SideInPlane(nl.x, nl.y, no.x, no.y, nh.x, nh.y, nf.x, nf.y, length, sf) != bgm_TriMesh::OUTSIDE ||
            bgm_TriMesh::SideInPlane(no.x, no.y, nl.x, nl.y, nf.x, nf.y, nh.x, nh.y, length, sh) != bgm_TriMesh::OUTSIDE ||
            std::fabs(sf) <= tol || std::fabs(sh) <= tol)
            return false;
    }
    ++s_Swaps;
    const int outerB1 = B.adj[(e + 1) % 3], outerB2 = B.adj[(e + 2) % 3];
    const int outerA1 = A.adj[(side + 1) % 3];
    // Segment marks: A's side `side` becomes f-o (B's side e + 1), A's side + 2 stays l-f; B's
    // side 1 becomes o-h (B's side e + 2) and its side 2 h-l (A's side + 1); the diagonal l-o is
    // none (a segment is never swapped and every segment is a side).
    const bool segFO = SegmentSide(B, (e + 1) % 3), segLF = SegmentSide(A, (side + 2) % 3);
    const bool segOH = SegmentSide(B, (e + 2) % 3), segHL = SegmentSide(A, (side + 1) % 3);
    A.n[side] = f;
    A.n[(side + 1) % 3] = o;
    A.n[(side + 2) % 3] = l;
    A.adj[side] = outerB1;
    A.adj[(side + 1) % 3] = elemB;
    A.flags = static_cast<std::uint8_t>(kExists | kActive | (segFO ? kSegment0 << side : 0) |
                                        (segLF ? kSegment0 << ((side + 2) % 3) : 0));
    B.n[0] = l;
    B.n[1] = o;
    B.n[2] = h;
    B.adj[0] = elemA;
    B.adj[1] = outerB2;
    B.adj[2] = outerA1;
    B.flags = static_cast<std::uint8_t>(kExists | kActive | (segOH ? kSegment0 << 1 : 0) | (segHL ? kSegment0 << 2 : 0));
    if (outerB1 >= 0) T(outerB1).adj[Side(outerB1, elemB)] = elemA;
    if (outerA1 >= 0) T(outerA1).adj[Side(outerA1, elemA)] = elemB;
    Touch(elemA);
    Touch(elemB);
    if (N(f).parent == elemB) N(f).parent = elemA;
    if (N(h).parent == elemA) N(h).parent = elemB;
    return true;
}

int tri_MeshRefiner::PlaneRefinement::OptimalByOppSwaps(int node) {
    // MakeNodeOptimalByOppSwaps: FanStart, then round the node swapping each opposite side.
    const int parent = N(node).parent;
    if (parent < 0) m_R.UnexpectedMeshError(__LINE__);
    const long elems = static_cast<long>(m_T.size());
    int start = parent;
    {
        int cur = parent;
        bool found = false;
        for (long steps = 0; steps <= elems + 1 && !found; ++steps) {
            const int nb = T(cur).adj[(Pos(node, cur) + 2) % 3];
            if (nb < 0 || nb == parent) {
                start = nb < 0 ? cur : parent;
                found = true;
            } else {
                cur = nb;
            }
        }
        if (!found) m_R.UnexpectedMeshError(__LINE__);
    }
    int cur = start, swaps = 0;
    const long limit = 4L * elems + 16;
    for (long steps = 0;; ++steps) {
        if (steps > limit + 2L * swaps) m_R.UnexpectedMeshError(__LINE__);
        const int k = Pos(node, cur);
        const int opposite = (k + 1) % 3;
        const int nb = T(cur).adj[opposite];
        if (nb >= 0 && Swap(cur, nb, opposite)) {
            if (++swaps >= kMaxSwaps) {
                if (m_R.m_Debug) pnt_debugPrint << "\nMesh Error: excessive swaps (unfinished) at node " << node << "\n";
                m_R.UnexpectedMeshError(__LINE__);
            }
            if (cur == start) start = nb;
            cur = nb;
            continue;
        }
        const int next = T(cur).adj[k];
        if (next < 0 || next == start) return swaps;
        cur = next;
    }
}

bool tri_MeshRefiner::PlaneRefinement::TryInsert(const V3& p, int owner, int sideNode1, int sideNode2) {
    const int e = Locate(p, owner);
    if (e < 0 || !Active(e)) return false;
    const Tri& t = T(e);
    double size = 0.0;
    if (m_R.m_SizeField) {
        size = m_R.BoundAt(gsl_Point(p.x, p.y, p.z));
    } else {
        const Node &a = N(t.n[0]), &b = N(t.n[1]), &c = N(t.n[2]);
        if (a.size <= 0.0 || b.size <= 0.0 || c.size <= 0.0) m_R.UnexpectedMeshError(__LINE__);
        size = PlaneInterpolatedSize(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y, a.size, b.size, c.size);
        if (m_R.m_SizeFloor) size = std::max(size, m_R.FloorAt(gsl_Point(p.x, p.y, p.z)));
        if (m_R.m_SizeCap) size = std::min(size, m_R.BoundAt(gsl_Point(p.x, p.y, p.z)));
    }
    for (int k = 0; k < 3; ++k)
        if ((t.adj[k] < 0 || SegmentSide(t, k)) && CloseToSide(P(t.n[k]), P(t.n[(k + 1) % 3]), p)) return false;
    if (TooCloseToNodes(p, e, size, sideNode1, sideNode2)) return false;
    // A candidate on a side of its element would make a collapsed element.
    for (int k = 0; k < 3; ++k) {
        const Node &a = N(t.n[k]), &b = N(t.n[(k + 1) % 3]), &c = N(t.n[(k + 2) % 3]);
        double s = 0.0;
        bgm_TriMesh::SideInPlane(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y, s);
        if (std::fabs(s) <= 1e-10 * size) return false;
    }
    const int node = Insert(p, e, size);
    OptimalByOppSwaps(node);
    // The element of the new node on the owner's front side leaves the front: the walk round the
    // node forward from its parent element, and on meeting the boundary backward from it (the
    // node's elements as Fan gives them; the side is in one of them at most).
    const int parent = N(node).parent;
    const long limit = static_cast<long>(m_T.size()) + 1;
    for (const int way : {0, 2}) {
        int cur = parent;
        for (long steps = 0;; ++steps) {
            if (steps > limit) m_R.UnexpectedMeshError(__LINE__);
            const int k = Pos(node, cur);
            const Tri& f = T(cur);
            if (f.n[(k + 1) % 3] == sideNode1 && f.n[(k + 2) % 3] == sideNode2) {
                SetActive(cur, false);
                return true;
            }
            const int nb = f.adj[(k + way) % 3];
            if (nb == parent) return true;
            if (nb < 0) break;
            cur = nb;
        }
    }
    return true;
}

void tri_MeshRefiner::PlaneRefinement::Refine(int maxIterations) {
    std::vector<int> active;
    m_Listed.assign(m_T.size(), 0);
    for (int e = 0; e < static_cast<int>(m_T.size()); ++e)
        if ((T(e).flags & kExists) && Active(e)) {
            active.push_back(e);
            m_Listed[static_cast<std::size_t>(e)] = 1;
        }
    for (int iteration = 1; iteration <= maxIterations; ++iteration) {
        m_R.PollInterrupt(__LINE__);
        MergeTouched(active, m_Touched);
        if (MarkActive(active) == 0) break;
        m_Candidates.clear();
        Candidates(active);
        if (m_R.m_Debug)
            pnt_debugPrint << "\nRefinement iter: " << iteration << "\n" << m_Candidates.size() << "  points created\n";
        int inserted = 0;
        for (std::size_t i = 0; i < m_Candidates.size(); ++i) {
            if (i % 100 == 0) m_R.PollInterrupt(__LINE__);
            const Candidate& c = m_Candidates[i];
            if (TryInsert(c.p, c.owner, c.side1, c.side2)) ++inserted;
        }
        if (m_R.m_Debug) pnt_debugPrint << inserted << " points inserted\n";
        if (inserted == 0) break;
        if (m_R.m_MostNodes > 0 && m_N.size() > static_cast<std::size_t>(m_R.m_MostNodes)) {
            m_R.m_Overgrown = true;
            break;
        }
    }
    m_Candidates = std::vector<Candidate>();
    m_Listed = std::vector<char>();
    m_Touched = std::vector<int>();
}

void tri_MeshRefiner::PlaneRefinement::RefineToField(int maxIterations) {
    Refine(maxIterations);
    if (m_R.m_Overgrown || (!m_R.m_SizeField && !m_R.m_SizeCap)) return;
    // Fronts that meet where the field or cap falls inside the face (a bound set from outside it, far
    // from the boundary) leave elements there at the sizes they came with: every element goes
    // again, those no longer than the field asks standing as the fronts of the others.
    for (int e = 0; e < static_cast<int>(m_T.size()); ++e)
        if (T(e).flags & kExists) SetActive(e, true);
    Refine(maxIterations);
}

