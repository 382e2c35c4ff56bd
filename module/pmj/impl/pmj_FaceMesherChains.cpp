// The fit's chains: each coedge of the face claims the run of the facets' boundary sides along it,
// and its seeds are put on that run, the facets' nodes between them marked to go.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "pmj/impl/pmj_FaceMesherFitter.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace pmj_fit {

namespace {

// Distance from p to the segment a-b, with the fraction of the foot along it in t.
double SegmentDistance(const Vec& p, const Vec& a, const Vec& b, double& t) {
    double ab[3], ap[3], len2 = 0.0, dot = 0.0;
    for (int c = 0; c < 3; ++c) {
        ab[c] = b[c] - a[c];
        ap[c] = p[c] - a[c];
        len2 += ab[c] * ab[c];
        dot += ab[c] * ap[c];
    }
    // The foot is held to the segment, so a point past an end measures to that end: with a =
    // (0,0,0), b = (4,0,0) and p = (6,3,0), dot / len2 = 24 / 16 is cut to 1 and the distance is
    // about 3.61, not 3. Where a and b coincide t is 0, which avoids dividing by zero.
    t = len2 > 0.0 ? std::clamp(dot / len2, 0.0, 1.0) : 0.0;
    const Vec foot = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
    return Distance(p, foot);
}

// Splits the flat coordinates into points and sums the chord lengths between them, so along[i]
// never falls and along.back() is the whole polyline's length. EdgeSeeds succeeds with two points
// or more, so there is at least one segment.
bool SeedsOf(const gml_CoedgeGI& coedge, Seeds& seeds) {
    std::vector<double> x;
    if (!EdgeSeeds(coedge, x)) return false;
    const int n = static_cast<int>(x.size() / 3) - 1;
    seeds.points.resize(static_cast<std::size_t>(n) + 1);
    seeds.along.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int i = 0; i <= n; ++i) seeds.points[i] = {x[3 * i], x[3 * i + 1], x[3 * i + 2]};
    for (int i = 1; i <= n; ++i) seeds.along[i] = seeds.along[i - 1] + Distance(seeds.points[i - 1], seeds.points[i]);
    return true;
}

// The lesser node comes first, so a side claimed while walking one way is also found claimed from
// the other.
std::pair<int, int> Key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

}  // namespace

// Finds the vertices' nodes at the first call and keeps them. FindBoundary must have run by then,
// and the nodes must still be where the facets put them, as they are while MatchChains walks,
// before PlaceSeeds moves any.
bool Fitter::AtVertex(int node) const {
    if (!m_VertexNodesFound) {
        m_VertexNodesFound = true;
        int count = 0;
        gml_CoedgeGI** coedges = m_Face.Coedges(count);
        for (int i = 0; i < count; ++i)
            for (const gml_VertexGI* v : {coedges[i]->StartVertex(), coedges[i]->EndVertex()}) {
                if (!v) continue;
                gsl_Point p;
                v->GetCoords(p);
                int nearest = -1;
                double best = std::numeric_limits<double>::max();
                for (int n : m_Boundary)
                    if (const double d = Distance(Of(r.NodeCoord(n)), Of(p)); d < best) best = d, nearest = n;
                if (nearest >= 0) m_VertexNodes.insert(nearest);
            }
        if (coedges) mem_Free(coedges);
    }
    return m_VertexNodes.count(node) > 0;
}

// A side with no element across it is a boundary side, and the corner order of its triangle gives
// its direction. The tables describe the facets as they start: nodes that PlaceSeeds inserts later
// have no entry, which is why KeptLoops builds its own.
void Fitter::FindBoundary() {
    bgm_TriMesh* mesh = r.BackgroundMesh();
    m_Next.assign(static_cast<std::size_t>(r.LastNode() + 1), -1);
    m_Prev = m_Next;
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        for (int k = 0; k < 3; ++k) {
            if (mesh->AdjElem(e, k) >= 0) continue;
            const int a = r.ElemNode(e, k), b = r.ElemNode(e, (k + 1) % 3);
            m_Next[a] = b;
            m_Prev[b] = a;
        }
    }
    for (int n = 0; n <= r.LastNode(); ++n)
        if (r.Node(n) && m_Next[n] >= 0) {
            m_Boundary.push_back(n);
            r.SetNodeType(n, bgm_BOUNDARY_NODE);
        }
}

// The coedges are matched in turn, each taking its sides out of reach of those after it, so their
// order can decide who gets which run.
bool Fitter::MatchChains(std::string& why) {
    int count = 0;
    gml_CoedgeGI** coedges = m_Face.Coedges(count);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        Chain c;
        c.coedge = coedges[i];
        if (!SeedsOf(*c.coedge, c.seeds)) {
            why = "an edge of the face has no seeds";
            ok = false;
        } else if (!Walk(c)) {
            why = "the facets' boundary does not follow an edge of the face";
            ok = false;
        } else {
            m_Chains.push_back(std::move(c));
        }
    }
    // Only the array goes here; the chains keep their coedge pointers, which PlaceSeeds still
    // uses.
    if (coedges) mem_Free(coedges);
    if (!ok) return false;
    // Each boundary side must belong to some chain. A side left over would get no seeds, and its
    // nodes would be neither kept nor marked to go.
    for (int n : m_Boundary) {
        const bool used = m_Claimed.count(Key(n, m_Next[n])) > 0;
        if (!used) {
            why = "the facets' boundary has sides on no edge of the face";
            return false;
        }
    }
    return true;
}

// Besides the distance, gives the length along the polyline of the nearest point: with seeds at 0,
// 2 and 5, a foot halfway along the second segment gives 2 + 0.5 * 3 = 3.5.
double Fitter::ToSeeds(const Vec& p, const Seeds& s, double& along) {
    double best = std::numeric_limits<double>::max();
    for (int j = 0; j < s.Elements(); ++j) {
        double t = 0.0;
        const double d = SegmentDistance(p, s.points[j], s.points[j + 1], t);
        if (d < best) {
            best = d;
            along = s.along[j] + t * (s.along[j + 1] - s.along[j]);
        }
    }
    return best;
}

int Fitter::Step(int n, bool forward) const {
    const int next = forward ? m_Next[n] : m_Prev[n];
    return next < 0 || m_Claimed.count(Key(n, next)) ? -1 : next;
}

// The walk steps before it tests for the last seed, so a closed edge, whose first and last seeds
// coincide, goes round and may end on its start node. It fails on reaching a claimed side, and
// nodes then holds a partial run.
bool Fitter::Follow(int start, bool forward, const Seeds& s, std::vector<int>& nodes) const {
    nodes = {start};
    int cur = start;
    for (std::size_t steps = 0; steps <= m_Boundary.size(); ++steps) {
        const int next = Step(cur, forward);
        if (next < 0) return false;
        nodes.push_back(next);
        cur = next;
        double off = Distance(Of(r.NodeCoord(cur)), s.points.back());
        if (off > m_Tol) continue;
        // With nearest ends the walk goes on while the next node is nearer the last seed: at
        // distances 0.8, 0.3, 0.1 and 0.4, all within tolerance, it ends at 0.1. It also stops at
        // a vertex's own node, so as not to run into the next edge, and before coming back to the
        // start.
        for (int on = m_NearestEnds ? Step(cur, forward) : -1;
             on >= 0 && on != start && !AtVertex(cur) && nodes.size() <= m_Boundary.size(); on = Step(cur, forward)) {
            const double nearer = Distance(Of(r.NodeCoord(on)), s.points.back());
            if (nearer >= off) break;
            nodes.push_back(on);
            cur = on;
            off = nearer;
        }
        return true;
    }
    return false;
}

// Tries both ways from every boundary node near the first seed and keeps the run whose worst
// distance from the seed polyline is least.
bool Fitter::Walk(Chain& c) {
    const Seeds& s = c.seeds;
    double best = std::numeric_limits<double>::max();
    bool bestBackward = true;
    std::vector<int> nodes;
    for (int n : m_Boundary) {
        const double off = Distance(Of(r.NodeCoord(n)), s.points.front());
        if (off > m_Tol) continue;
        for (bool f : {true, false}) {
            // A node the way goes on to that lies nearer the first seed starts the chain,
            // not this one (an end of the edge before, or a vertex of an edge shorter than
            // the tolerance, the way running along that edge).
            const int on = m_NearestEnds ? Step(n, f) : -1;
            if (on >= 0 && Distance(Of(r.NodeCoord(on)), s.points.front()) < off) continue;
            if (!Follow(n, f, s, nodes)) continue;
            double worst = 0.0, along = 0.0;
            for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
                const Vec a = Of(r.NodeCoord(nodes[i])), b = Of(r.NodeCoord(nodes[i + 1]));
                const Vec mid = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
                // Midpoints are measured as well as nodes, because two edges between the same
                // vertices, such as an arc and its chord, can each be a single side with the same
                // end nodes.
                worst = std::max(worst, ToSeeds(mid, s, along));
                if (i > 0) worst = std::max(worst, ToSeeds(a, s, along));
            }
            ToSeeds(Of(r.NodeCoord(nodes[1])), s, along);
            // On a closed edge both ways round fit equally well; the first node after the start
            // tells them apart. On a length of 12, a node at 1 is forward and one at 11 is
            // backward. In a run of two nodes that node is the end itself, so the test is skipped.
            const bool backward = nodes.size() > 2 && along > s.along.back() / 2;
            // A run wins by more than the tolerance, or, when about as good, by going forward
            // where the best so far goes backward. Differences within the tolerance thus can't
            // decide the direction.
            const bool better = worst < best - m_Tol || (worst < best + m_Tol && bestBackward && !backward);
            if (c.nodes.empty() || better) {
                best = worst;
                bestBackward = backward;
                c.nodes = nodes;
            }
        }
    }
    if (c.nodes.empty()) return false;
    // Where two coedges run along the same edge, as at a seam, their seeds are alike; claiming the
    // sides makes the second take the other run.
    for (std::size_t i = 0; i + 1 < c.nodes.size(); ++i) m_Claimed.insert(Key(c.nodes[i], c.nodes[i + 1]));
    return true;
}

bool Fitter::PlaceSeeds(Chain& c, std::string& why) {
    const Seeds& s = c.seeds;
    const int n = s.Elements();
    // Length along the seed polyline of each chain node, never going back.
    struct Entry {
        int node;
        double along;
        bool seed;
    };
    std::vector<Entry> list;
    int segment = 0;
    double previous = 0.0;
    for (std::size_t i = 0; i < c.nodes.size(); ++i) {
        double along = 0.0;
        if (i == 0) {
            // The ends are set, not projected: on a closed edge either end could project to length
            // 0 or to the full length.
            along = 0.0;
        } else if (i + 1 == c.nodes.size()) {
            along = s.along.back();
        } else {
            const Vec p = Of(r.NodeCoord(c.nodes[i]));
            double best = std::numeric_limits<double>::max();
            int bestSegment = segment;
            double bestT = 0.0;
            // Starting at the last node's segment keeps a node from matching a stretch already
            // passed where the edge comes back near itself.
            for (int j = segment; j < n; ++j) {
                double t = 0.0;
                const double d = SegmentDistance(p, s.points[j], s.points[j + 1], t);
                if (d < best) {
                    best = d;
                    bestSegment = j;
                    bestT = t;
                }
            }
            segment = bestSegment;
            along = s.along[segment] + bestT * (s.along[segment + 1] - s.along[segment]);
        }
        // Within one segment a projection can still fall back, say from 3.0 to 2.8; it is then
        // held at 3.0, as the search for each seed's place needs the list in rising order.
        previous = std::max(previous, along);
        list.push_back({c.nodes[i], previous, i == 0 || i + 1 == c.nodes.size()});
    }
    // The ends are the face's vertices: put exactly at the vertex points, so that every face
    // at a vertex has its node at the same point.
    gsl_Point ends[2];
    const gml_VertexGI* start = c.coedge->StartVertex();
    const gml_VertexGI* end = c.coedge->EndVertex();
    const bool vertices = start && end;
    if (vertices) {
        start->GetCoords(ends[0]);
        end->GetCoords(ends[1]);
    }
    for (const bool first : {true, false}) {
        const int node = first ? list.front().node : list.back().node;
        if (vertices) {
            const Vec at = Of(r.NodeCoord(node));
            // The chain runs the seeds' way, which may be against the coedge, so each end takes
            // the nearer vertex and not start or end by position.
            const gsl_Point& p = Distance(Of(ends[0]), at) <= Distance(Of(ends[1]), at) ? ends[0] : ends[1];
            // A refused move doesn't fail the fit: the node stays fixed where it is, and the flag
            // lets Refine try again with nearest ends.
            if (!r.MoveEdgeNode(node, &p) && m_EndOff) *m_EndOff = true;
        }
        m_Keep.insert(node);
        r.SetFixedNode(node, true);
    }
    std::size_t at = 0;
    for (int j = 1; j < n; ++j) {
        const double target = s.along[j];
        while (at + 2 < list.size() && list[at + 1].along <= target) ++at;
        // The seed falls between list[at] and list[at + 1].
        const double spacing = std::min(s.along[j] - s.along[j - 1], s.along[j + 1] - s.along[j]);
        const gsl_Point p(s.points[j][0], s.points[j][1], s.points[j][2]);
        int reuse = -1;
        // A facet node within a twentieth of the smaller neighbouring spacing (0.1 for spacings 2
        // and 3) is moved onto the seed, since a new node beside it would leave a tiny side. If
        // the move is refused, the seed is inserted instead.
        for (std::size_t k : {at, at + 1})
            if (!list[k].seed && Distance(Of(r.NodeCoord(list[k].node)), s.points[j]) < 0.05 * spacing &&
                r.MoveEdgeNode(list[k].node, &p))
                reuse = static_cast<int>(k);
        if (reuse >= 0) {
            list[static_cast<std::size_t>(reuse)].seed = true;
            list[static_cast<std::size_t>(reuse)].along = target;
            m_Keep.insert(list[static_cast<std::size_t>(reuse)].node);
            r.SetFixedNode(list[static_cast<std::size_t>(reuse)].node, true);
            at = static_cast<std::size_t>(reuse);
            continue;
        }
        // The two list entries must be neighbours on the boundary. The last entry counts as a seed
        // and is never reused, so at + 1 stays within the list.
        const int node = r.InsertExteriorEdgeNode(list[at].node, list[at + 1].node, &p);
        if (node < 0) {
            why = "seed " + std::to_string(j) + " of an edge could not be put on the face's boundary";
            return false;
        }
        m_Keep.insert(node);
        r.SetFixedNode(node, true);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at) + 1, {node, target, true});
        ++at;
    }
    // Target sizes along the edge: the seed spacing where each node lies.
    auto spacing = [&](int j) { return s.along[j + 1] - s.along[j]; };
    for (const Entry& e : list) {
        // With seeds at 0, 2 and 5, the seed at 2 falls in segment 1 and gets the mean of 3 and 2,
        // 2.5; the end at 5 is clamped to segment 1 and gets 3.
        const int j = static_cast<int>(std::upper_bound(s.along.begin(), s.along.end(), e.along) - s.along.begin()) - 1;
        const int seg = std::clamp(j, 0, n - 1);
        double h = spacing(seg);
        // A seed between two segments: the mean of both.
        if (e.seed && seg > 0 && std::fabs(e.along - s.along[seg]) <= m_Tol) h = 0.5 * (h + spacing(seg - 1));
        // A vertex's node is in more than one chain and keeps the smallest size that any of them
        // gives it.
        auto [it, fresh] = m_BoundarySize.emplace(e.node, h);
        if (!fresh) it->second = std::min(it->second, h);
    }
    // Only marked here; DeleteFacetEdgeNodes removes them later, after sparing those that another
    // chain kept.
    for (const Entry& e : list)
        if (!e.seed && !m_Keep.count(e.node)) m_Delete.insert(e.node);
    return true;
}

}  // namespace pmj_fit
