/*
 * Answers size queries at points from a set of tetrahedra. Nodes and tetrahedra first gather in
 * flat input lists; Finalize checks them, links tetrahedra across shared faces and works out face
 * planes and heights, after which nothing more can be added. A query walks on from the tetrahedron
 * where the previous one ended, and SizeAt blends the values at the four nodes of the one it
 * reaches. Weights are kept negated: inside a tetrahedron they lie between -1 and 0 and sum to -1,
 * so SizeAt changes the sign at the end.
 */
#include "bgm/impl/bgm_TetMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/omu/omu_VaryMatrixUint.h"
#include "app/pnt/pnt_DebugPrint.h"

namespace {

// Nodes of the face opposite node k, in order.
int FaceNode(int k, int i) { return (k + 1 + i) % 4; }

}  // namespace

bgm_TetMesh::bgm_TetMesh(int nodes, int tets, int debug) : m_Debug(debug) {
    m_NodeInput.reserve(static_cast<std::size_t>(std::max(nodes, 0)) * 4);
    m_TetInput.reserve(static_cast<std::size_t>(std::max(tets, 0)) * 4);
}

bgm_TetMesh::~bgm_TetMesh() = default;

// A node's index is its place in the order of adding, from 0. AddTet takes these numbers
// unchecked, so a tetrahedron may come before its nodes.
bool bgm_TetMesh::AddNode(const gsl_Point* p, float size) {
    if (m_Finalized) return false;
    m_NodeInput.insert(m_NodeInput.end(), {static_cast<float>(p->X()), static_cast<float>(p->Y()),
                                           static_cast<float>(p->Z()), size});
    return true;
}

bool bgm_TetMesh::AddTet(int a, int b, int c, int d) {
    if (m_Finalized) return false;
    m_TetInput.insert(m_TetInput.end(), {a, b, c, d});
    return true;
}

// An index out of range ends the call before anything has changed, so the lists stay open and
// Finalize can be called again once the nodes are there.
bool bgm_TetMesh::Finalize() {
    if (m_Finalized) return false;
    const int numNodes = static_cast<int>(m_NodeInput.size() / 4);
    const int numTets = static_cast<int>(m_TetInput.size() / 4);
    // A negative index would read before the node array: refused like one beyond it.
    for (int index : m_TetInput)
        if (index < 0 || index >= numNodes) return false;
    m_Nodes.resize(static_cast<std::size_t>(numNodes));
    for (int i = 0; i < numNodes; ++i) {
        const float* v = &m_NodeInput[4 * static_cast<std::size_t>(i)];
        m_Nodes[static_cast<std::size_t>(i)] = {v[0], v[1], v[2], v[3]};
    }
    m_Tets.resize(static_cast<std::size_t>(numTets));
    for (int t = 0; t < numTets; ++t) {
        Tet& tet = m_Tets[static_cast<std::size_t>(t)];
        for (int k = 0; k < 4; ++k) {
            tet.nodes[k] = m_TetInput[4 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k)];
            tet.nbr[k] = -1;
            tet.height[k] = -1.0f;
            for (float& v : tet.plane[k]) v = -1.0f;
        }
    }
    std::vector<float>().swap(m_NodeInput);
    std::vector<int>().swap(m_TetInput);
    m_Finalized = true;

    // One row per node with the tetrahedra that use it. Another tetrahedron on a face must contain
    // the face's first node, so row f[0] is enough to find it.
    omu_VaryMatrixUint tetsAt(numNodes, 6);
    for (int t = 0; t < numTets; ++t)
        for (int k = 0; k < 4; ++k) tetsAt.Append(m_Tets[static_cast<std::size_t>(t)].nodes[k], static_cast<unsigned>(t));

    for (int t = 0; t < numTets; ++t) {
        for (int k = 0; k < 4; ++k) {
            Tet& tet = m_Tets[static_cast<std::size_t>(t)];
            // Already linked from the other side: a match fills both tetrahedra.
            if (tet.nbr[k] != -1) continue;
            const int f[3] = {tet.nodes[FaceNode(k, 0)], tet.nodes[FaceNode(k, 1)], tet.nodes[FaceNode(k, 2)]};
            for (int i = 0; i < tetsAt.RowLength(f[0]) && tet.nbr[k] == -1; ++i) {
                const int u = static_cast<int>(tetsAt.Entry(f[0], i));
                if (u == t) continue;
                Tet& other = m_Tets[static_cast<std::size_t>(u)];
                for (int j = 0; j < 4; ++j) {
                    int shared = 0;
                    for (int m = 0; m < 3; ++m) {
                        const int n = other.nodes[FaceNode(j, m)];
                        if (n == f[0] || n == f[1] || n == f[2]) ++shared;
                    }
                    if (shared == 3) {
                        tet.nbr[k] = u;
                        other.nbr[j] = t;
                        break;
                    }
                }
            }
        }
    }

    const double tol = gsl_Util::GetTolerance();
    int degenerate = 0;
    for (Tet& tet : m_Tets) {
        for (int k = 0; k < 4; ++k) {
            const Node &a = m_Nodes[static_cast<std::size_t>(tet.nodes[FaceNode(k, 0)])],
                       &b = m_Nodes[static_cast<std::size_t>(tet.nodes[FaceNode(k, 1)])],
                       &c = m_Nodes[static_cast<std::size_t>(tet.nodes[FaceNode(k, 2)])],
                       &p = m_Nodes[static_cast<std::size_t>(tet.nodes[k])];
            const double ca[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
            const double ba[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
            double n[3] = {ca[1] * ba[2] - ca[2] * ba[1], ca[2] * ba[0] - ca[0] * ba[2], ca[0] * ba[1] - ca[1] * ba[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            double d = 0.0, dist = 0.0;
            if (len > 0.0) {
                for (double& v : n) v /= len;
                d = -(n[0] * a.x + n[1] * a.y + n[2] * a.z);
                dist = n[0] * p.x + n[1] * p.y + n[2] * p.z + d;
            }
            // A face without area, or a node within tolerance of its opposite face, makes the
            // whole tetrahedron flat. Setting all four heights to 0 lets the walk test height[0]
            // alone and keeps such a tetrahedron away from the division in Weights.
            if (len == 0.0 || std::fabs(dist) < tol) {
                for (float& h : tet.height) h = 0.0f;
                ++degenerate;
                break;
            }
            // Taking the sign from the opposite node makes the result independent of node order.
            // For a face in z = 0 with that node at z = 2 the height is 2 and the stored normal
            // points to -z: a point at z = 1 gets weight -0.5, one at z = -1 gets 0.5 and is
            // outside.
            const double s = dist > 0.0 ? -1.0 : 1.0;  // the opposite node at negative distance
            for (int i = 0; i < 3; ++i) tet.plane[k][i] = static_cast<float>(s * n[i]);
            tet.plane[k][3] = static_cast<float>(s * d);
            tet.height[k] = static_cast<float>(std::fabs(dist));
        }
    }
    if (m_Debug && degenerate) pnt_debugPrint << "Warning: " << degenerate << " zero-volume elements found.\n";
    return true;
}

// Needs non-zero heights, so the walk passes over degenerate tetrahedra first. A node has -1 for
// itself and 0 for the other three; the centroid has -0.25 four times.
void bgm_TetMesh::Weights(const Tet& t, const gsl_Point& p, double w[4]) const {
    for (int i = 0; i < 4; ++i)
        w[i] = (t.plane[i][0] * p.X() + t.plane[i][1] * p.Y() + t.plane[i][2] * p.Z() + t.plane[i][3]) / t.height[i];
}

// Each step visits a tetrahedron not seen before, so the walk ends after at most NumTets() steps.
// It moves m_Last although const, so the path of a query depends on the one before.
int bgm_TetMesh::FindEnclosingTet(const gsl_Point& p, double w[4], bool& found) const {
    found = false;
    const int numTets = NumTets();
    if (numTets == 0) {
        if (m_Debug) pnt_debugPrint << "ERROR: Failed to find enclosing tet!\n";
        return -1;
    }
    const double tol = gsl_Util::GetTolerance();
    if (m_Last < 0 || m_Last >= numTets) m_Last = 0;
    std::vector<char> visited(static_cast<std::size_t>(numTets), 0);
    int cur = m_Last, closest = -1;
    double bestSpread = std::numeric_limits<double>::infinity();
    for (int steps = 0; steps < numTets; ++steps) {
        if (cur < 0) {
            // Dead end: take the unvisited tetrahedron nearest in numbering to the last one, lower
            // index first, as in 4, 6, 3, 7 around 5. This also carries the walk to parts of the
            // mesh not joined by faces.
            for (int dist = 1; cur < 0; ++dist) {
                const int lo = m_Last - dist, hi = m_Last + dist;
                if (lo < 0 && hi >= numTets) break;
                if (lo >= 0 && !visited[static_cast<std::size_t>(lo)])
                    cur = lo;
                else if (hi < numTets && !visited[static_cast<std::size_t>(hi)])
                    cur = hi;
            }
            if (cur < 0) break;
        }
        m_Last = cur;
        visited[static_cast<std::size_t>(cur)] = 1;
        const Tet& t = m_Tets[static_cast<std::size_t>(cur)];
        if (t.height[0] < tol) {  // degenerate: walk on to a neighbour
            int next = -1;
            for (int k = 0; k < 4 && next < 0; ++k)
                if (t.nbr[k] >= 0 && !visited[static_cast<std::size_t>(t.nbr[k])]) next = t.nbr[k];
            cur = next;
            continue;
        }
        Weights(t, p, w);
        int order[4] = {0, 1, 2, 3};
        std::sort(order, order + 4, [&](int a, int b) { return w[a] < w[b]; });
        const double smallest = w[order[0]], largest = w[order[3]];
        // Barycentric weights from -0.01 to 1.01 count as inside, so rounding does not lose a
        // point on a shared face.
        if (smallest > -1.01 && largest < 0.01) {
            found = true;
            return cur;
        }
        if (smallest > -1.35 && largest < 0.35) {
            // Farther out, up to 0.35 of a height, the tetrahedron is taken only if no face the
            // point is beyond has a neighbour, that is, at the mesh boundary. The weights sum to
            // -1, so the smallest is negative and order[0] needs no look.
            bool open = false;
            for (int i = 3; i >= 1 && w[order[i]] > 0.0; --i)
                if (t.nbr[order[i]] >= 0) open = true;
            if (!open) {
                for (int i = 0; i < 4; ++i) w[i] = std::clamp(w[i], -1.0, 0.0);
                if (m_Debug > 1) pnt_debugPrint << "Chose close enclosing element (L=" << largest << ")\n";
                found = true;
                return cur;
            }
        }
        // The spread is 0 at the centroid and grows with distance in units of the tetrahedron's
        // own heights; the smallest one seen marks the closest match.
        if (largest - smallest < bestSpread) {
            bestSpread = largest - smallest;
            closest = cur;
        }
        // Leaves by the face with the largest weight first, but tries the others too, even those
        // with the point on their inner side.
        int next = -1;
        for (int i = 3; i >= 0 && next < 0; --i) {
            const int nb = t.nbr[order[i]];
            if (nb >= 0 && !visited[static_cast<std::size_t>(nb)]) next = nb;
        }
        cur = next;
    }
    if (closest < 0) {
        if (m_Debug) pnt_debugPrint << "ERROR: Failed to find enclosing tet!\n";
        return -1;
    }
    // w still holds the last tetrahedron visited, so it is worked out again for the closest.
    // Clamping and rescaling turn 0.6, -0.5, -0.5, -0.6 into 0, -0.3125, -0.3125, -0.375, so the
    // size becomes an average of the node values and not an extrapolation.
    Weights(m_Tets[static_cast<std::size_t>(closest)], p, w);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) sum += (w[i] = std::clamp(w[i], -1.0, 0.0));
    if (std::fabs(sum) > tol)
        for (int i = 0; i < 4; ++i) w[i] /= std::fabs(sum);
    if (m_Debug)
        pnt_debugPrint << "Warning: Failed to find enclosing tet after traversing entire mesh.\n"
                       << "         Using closest match: " << closest << "\n";
    return closest;
}

// Weights of -0.25 with node values 1, 2, 3 and 4 sum to -2.5 and give 2.5. With the closest match
// the size is set although the result is false.
template <class NodeValue>
bool bgm_TetMesh::SizeAt(const gsl_Point& p, float& size, NodeValue value) const {
    double w[4];
    bool found = false;
    const int t = FindEnclosingTet(p, w, found);
    if (t < 0) {
        size = -999.0f;
        return false;
    }
    double s = 0.0;
    for (int i = 0; i < 4; ++i) s += w[i] * value(t, m_Tets[static_cast<std::size_t>(t)].nodes[i]);
    size = static_cast<float>(-s);
    return found;
}

bool bgm_TetMesh::TargetSizeAtCoord(const gsl_Point& p, float& size) const {
    return SizeAt(p, size, [&](int, int node) { return double(m_Nodes[static_cast<std::size_t>(node)].size); });
}

double bgm_TetMesh::MeanNeighbourDistance(int tet, int node) const {
    // The tetrahedra around the node: reached from tet through faces that contain the node.
    std::vector<int> around = {tet}, others;
    // The list grows while it is walked, so the loop goes by index; iterators would not survive
    // push_back. Zero-volume tetrahedra have neighbours too and take part. A node whose only
    // tetrahedron has edges of 1, 2 and 3 there gives 2.
    for (std::size_t i = 0; i < around.size(); ++i) {
        const Tet& t = m_Tets[static_cast<std::size_t>(around[i])];
        for (int k = 0; k < 4; ++k) {
            const int n = t.nodes[k];
            if (n != node && std::find(others.begin(), others.end(), n) == others.end()) others.push_back(n);
            if (n == node) continue;  // the face opposite the node does not contain it
            const int nb = t.nbr[k];
            if (nb >= 0 && std::find(around.begin(), around.end(), nb) == around.end()) around.push_back(nb);
        }
    }
    const Node& c = m_Nodes[static_cast<std::size_t>(node)];
    double sum = 0.0;
    for (int n : others) {
        const Node& o = m_Nodes[static_cast<std::size_t>(n)];
        sum += std::sqrt((double(o.x) - c.x) * (double(o.x) - c.x) + (double(o.y) - c.y) * (double(o.y) - c.y) +
                         (double(o.z) - c.z) * (double(o.z) - c.z));
    }
    return others.empty() ? 0.0 : sum / static_cast<double>(others.size());
}

// Works out the means at the four nodes anew in each query; nothing is stored.
bool bgm_TetMesh::ActualSizeAtCoord(const gsl_Point& p, float& size) const {
    return SizeAt(p, size, [&](int tet, int node) { return MeanNeighbourDistance(tet, node); });
}
