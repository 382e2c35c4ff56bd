// Smoothing: every free interior node moves to the mean of its neighbours, three passes at most.
#include <cmath>
#include <cstddef>
#include <functional>
#include <typeinfo>
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_MeshRefiner.h"

// The passes over the flat copies: xy two coordinates a node slot, the moving nodes in order with
// each one's ring (from start[i] to start[i + 1] in ring) in the order of its fan, so that two
// neighbours next to each other (the last and the first too) are an element's far side. sizeOf
// gives a node's element size for the debug output.
void tri_MeshRefiner::SmoothRings(std::vector<double>& xy, const std::vector<int>& moving, const std::vector<int>& start,
                                  const std::vector<int>& ring, const std::function<double(int)>& sizeOf) const {
    for (int pass = 1; pass <= 3; ++pass) {
        if (m_Debug) pnt_debugPrint << "Smoothing iteration: " << pass;
        PollInterrupt(__LINE__);
        bool converged = true;
        for (std::size_t i = 0; i < moving.size(); ++i) {
            const auto n = static_cast<std::size_t>(moving[i]);
            const double px = xy[2 * n], py = xy[2 * n + 1];
            double gx = 0, gy = 0;
            const int* first = ring.data() + start[i];
            const int count = start[i + 1] - start[i];
            for (int j = 0; j < count; ++j) {
                gx += xy[2 * static_cast<std::size_t>(first[j])];
                gy += xy[2 * static_cast<std::size_t>(first[j]) + 1];
            }
            gx /= count, gy /= count;
            // The mean length of the node's sides decides only whether the pass converged (and
            // the debug output): once a node of the pass has moved far, the rest need it not.
            if (converged || (pass == 1 && m_Debug)) {
                double l = 0;
                for (int j = 0; j < count; ++j) {
                    const double qx = xy[2 * static_cast<std::size_t>(first[j])], qy = xy[2 * static_cast<std::size_t>(first[j]) + 1];
                    l += std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
                }
                l /= count;
                if (pass == 1 && m_Debug) {
                    const double size = sizeOf(moving[i]);
                    if (size > 0.0 && std::fabs(l - size) / size > 0.7)
                        pnt_debugPrint << "Mesh Warning: node " << moving[i] << " has a large size mismatch factor of "
                                       << std::fabs(l - size) / size;
                }
                if (std::sqrt((gx - px) * (gx - px) + (gy - py) * (gy - py)) > 0.1 * l) converged = false;
            }
            // The move folds no element when the turns of the elements round the node at the new
            // place are all one strict sign (as MoveInteriorNode decides for a closed fan).
            int sign = 0;
            bool folds = false;
            for (int j = 0; j < count && !folds; ++j) {
                // The fan's element j + 1 has c its next neighbour and d this one.
                const auto c = static_cast<std::size_t>(first[(j + 1) % count]), d = static_cast<std::size_t>(first[j]);
                const double turn = (xy[2 * c] - gx) * (xy[2 * d + 1] - gy) - (xy[2 * c + 1] - gy) * (xy[2 * d] - gx);
                const int s = turn > 0.0 ? 1 : turn < 0.0 ? -1 : 0;
                folds = s == 0 || (sign != 0 && s != sign);
                sign = s;
            }
            if (folds) continue;
            xy[2 * n] = gx;
            xy[2 * n + 1] = gy;
        }
        if (converged) break;
    }
}

// In the plane z = 0 (the free mesher's virtual plane) the passes run over a copy of the nodes'
// places and of each free node's ring of neighbours, made with one walk round each node: the
// passes then read two flat arrays, not the mesh's elements and nodes, and the places go back to
// the nodes at the end. Topology does not change while smoothing, so the rings hold throughout,
// and each node still sees its neighbours' new places within a pass, as the walks would. Only
// the refiner's own node moves are taken so (a subclass's move may keep more than the place).
bool tri_MeshRefiner::SmoothPlaneNodes() {
    if (!m_Planar || typeid(*this) != typeid(tri_MeshRefiner)) return false;
    const int last = LastNode();
    std::vector<double> xy(2 * static_cast<std::size_t>(last + 1), 0.0);
    for (int n = 0; n <= last; ++n) {
        if (!Node(n)) continue;
        const gsl_Point& p = NodeCoord(n);
        if (p.Z() != 0.0) return false;
        xy[2 * static_cast<std::size_t>(n)] = p.X();
        xy[2 * static_cast<std::size_t>(n) + 1] = p.Y();
    }
    // The free nodes and their rings, in node order; a ring in the order of the fan, so that two
    // neighbours next to each other (the last and the first too) are an element's far side.
    std::vector<int> moving, start{0}, ring;
    std::vector<int> around;
    // Room held but not written takes no memory: enough for the usual six neighbours and more,
    // so that the rings are not copied as they grow.
    moving.reserve(static_cast<std::size_t>(NumNodes()));
    start.reserve(static_cast<std::size_t>(NumNodes()) + 1);
    ring.reserve(8 * static_cast<std::size_t>(NumNodes()));
    for (int n = 0; n <= last; ++n) {
        if (!Node(n) || m_Mesh->NodeType(n) != bgm_INTERIOR_NODE || m_Mesh->FixedNode(n)) continue;
        if (m_Mesh->ParentElem(n) < 0) continue;
        bool closed = false;
        Neighbours(n, around, closed);
        if (!closed) UnexpectedMeshError(__LINE__);
        moving.push_back(n);
        ring.insert(ring.end(), around.begin(), around.end());
        start.push_back(static_cast<int>(ring.size()));
    }
    SmoothRings(xy, moving, start, ring, [this](int n) { return ElemSize(n); });
    for (int n : moving) {
        const auto i = static_cast<std::size_t>(n);
        if (xy[2 * i] != NodeCoord(n).X() || xy[2 * i + 1] != NodeCoord(n).Y())
            Node(n)->SetCoord(gsl_Point(xy[2 * i], xy[2 * i + 1], 0.0));
    }
    return true;
}

// --- smoothing

void tri_MeshRefiner::SmoothAllInteriorNodes() {
    if (SmoothPlaneNodes()) return;
    std::vector<int> around;
    struct Forget {
        int& node;
        ~Forget() { node = -1; }
    } forget{m_WalkedNode};
    for (int pass = 1; pass <= 3; ++pass) {
        if (m_Debug) pnt_debugPrint << "Smoothing iteration: " << pass;
        PollInterrupt(__LINE__);
        bool converged = true;
        for (int n = 0; n <= LastNode(); ++n) {
            if (!Node(n) || m_Mesh->NodeType(n) != bgm_INTERIOR_NODE || m_Mesh->FixedNode(n)) continue;
            if (m_Mesh->ParentElem(n) < 0) continue;
            bool closed = false;
            Neighbours(n, around, closed);
            if (!closed) UnexpectedMeshError(__LINE__);
            const gsl_Point& p = NodeCoord(n);
            double gx = 0, gy = 0, gz = 0, l = 0;
            for (int j : around) {
                const gsl_Point& q = NodeCoord(j);
                gx += q.X(), gy += q.Y(), gz += q.Z();
                const double dx = q.X() - p.X(), dy = q.Y() - p.Y(), dz = q.Z() - p.Z();
                l += std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            const double count = static_cast<double>(around.size());
            const gsl_Point g(gx / count, gy / count, gz / count);
            l /= count;
            const double size = ElemSize(n);
            if (pass == 1 && m_Debug && size > 0.0 && std::fabs(l - size) / size > 0.7)
                pnt_debugPrint << "Mesh Warning: node " << n << " has a large size mismatch factor of "
                               << std::fabs(l - size) / size;
            if (m_Planar) {
                if (g.GetDistance(p) > 0.1 * l) converged = false;
                m_WalkedNode = n;
                MoveInteriorNode(n, &g);
                m_WalkedNode = -1;
                continue;
            }
            if (g.GetDistance(p) < 0.05 * l) continue;
            gsl_Point projected;
            ProjectOntoFace(&g, &projected, size, false, &p);
            if (projected.GetDistance(p) > 0.1 * l) {
                converged = false;
                if (g.GetDistance(projected) > 0.3 * l) {
                    if (m_Debug)
                        pnt_debugPrint << "Mesh Warning: node " << n
                                       << " is not moved by smoothing, to avoid excessive projection.\n";
                    continue;
                }
            }
            MoveInteriorNode(n, &projected);
        }
        if (converged) break;
    }
}

