// The boundary of a face's facets brought onto the seeds of its edges, then the inside sized.
#include "pmj/impl/pmj_FaceMesher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_MeshEstimate.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_MeshRefiner.h"

// The faces' insides round a bend follow the part seed's own relative sag.
static_assert(kPartSeedSag == tri_kSeedRelativeSag);

int StrayElements(tri_MeshRefiner& r) {
    if (r.Planar()) return 0;
    NodeNormals normalAt(r);
    int stray = 0;
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        const gsl_Vector n = r.TriMesh()->UnitNormal(e);
        for (int k = 0; k < 3; ++k) {
            const gsl_Vector& f = normalAt(r.ElemNode(e, k));
            const double lengths = std::sqrt(n.SquaredLength() * f.SquaredLength());
            if (lengths > 0.0 && std::fabs(n.Dot(f)) < 0.5 * lengths) {
                ++stray;
                break;
            }
        }
    }
    return stray;
}

bool EdgeSeeds(const gml_CoedgeGI& coedge, std::vector<double>& xyz) {
    xyz.clear();
    dns_EdgeDensity* d = dns_GetDensity(&coedge);
    if (!d) return false;
    // The matched (system) seeds when the edge has them, else the user's.
    int n = d->IntproNumElem();
    const double* x = nullptr;
    if (n > 0) {
        x = d->GetIntproSeedPosns();
    } else {
        n = d->NumElem();
        x = d->GetUserSeedPosns();
    }
    if (!x || n < 1) return false;
    xyz.assign(x, x + 3 * (static_cast<std::size_t>(n) + 1));
    // The seeds at the edge's ends are its vertices: the curve ends a tolerance off a tolerant
    // vertex, and the node there is the vertex's, the one every edge and face meeting there
    // puts its end at. A vertex further off than a quarter of the end step (a faulty edge) is
    // left: moved there the seed would pass its neighbour. So is one within a ten-thousandth of
    // the step (rounding, and the export's own digits): the boundary nodes find their anchors
    // a thousandth of the size apart as one place, and the seeds stay exactly as computed.
    const gml_VertexGI* ends[2] = {coedge.StartVertex(), coedge.EndVertex()};
    if (!ends[0] || !ends[1]) return true;
    gsl_Point at[2];
    ends[0]->GetCoords(at[0]);
    ends[1]->GetCoords(at[1]);
    auto distance = [&](std::size_t k, const gsl_Point& p) {
        return std::sqrt((xyz[k] - p.X()) * (xyz[k] - p.X()) + (xyz[k + 1] - p.Y()) * (xyz[k + 1] - p.Y()) +
                         (xyz[k + 2] - p.Z()) * (xyz[k + 2] - p.Z()));
    };
    const std::size_t last = 3 * static_cast<std::size_t>(n);
    // The low-parameter end is the coedge's start or its end, whichever its first seed is nearer.
    const int first = distance(0, at[0]) + distance(last, at[1]) <= distance(0, at[1]) + distance(last, at[0]) ? 0 : 1;
    for (const auto& [k, next, vertex] : {std::array<std::size_t, 3>{0, 3, static_cast<std::size_t>(first)},
                                          std::array<std::size_t, 3>{last, last - 3, static_cast<std::size_t>(1 - first)}}) {
        const gsl_Point& p = at[vertex];
        const double step = std::sqrt((xyz[k] - xyz[next]) * (xyz[k] - xyz[next]) +
                                      (xyz[k + 1] - xyz[next + 1]) * (xyz[k + 1] - xyz[next + 1]) +
                                      (xyz[k + 2] - xyz[next + 2]) * (xyz[k + 2] - xyz[next + 2]));
        const double off = distance(k, p);
        if (off > 0.25 * step || off <= 1e-4 * step) continue;
        xyz[k] = p.X(), xyz[k + 1] = p.Y(), xyz[k + 2] = p.Z();
    }
    return true;
}

namespace {

using Vec = std::array<double, 3>;

// Rounds of interior smoothing and Delaunay swaps once the face is sized.
constexpr int kSmoothingRounds = 5;
// Refinement iterations: each one advances the inserted points by about one element from the
// boundary, so a cap far above the elements across any face.
constexpr int kRefineIterations = 2000;
// The nodes a face's fit may always make, whatever its estimate.
constexpr double kFewestMostNodes = kFitFewestMostNodes;

Vec Of(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }

double Distance(const Vec& a, const Vec& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Distance from p to the segment a-b, with the fraction of the foot along it in t.
double SegmentDistance(const Vec& p, const Vec& a, const Vec& b, double& t) {
    double ab[3], ap[3], len2 = 0.0, dot = 0.0;
    for (int c = 0; c < 3; ++c) {
        ab[c] = b[c] - a[c];
        ap[c] = p[c] - a[c];
        len2 += ab[c] * ab[c];
        dot += ab[c] * ap[c];
    }
    t = len2 > 0.0 ? std::clamp(dot / len2, 0.0, 1.0) : 0.0;
    const Vec foot = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
    return Distance(p, foot);
}

// The seeds of a coedge: points from the edge's low-parameter end, with the length along their
// polyline at each.
struct Seeds {
    std::vector<Vec> points;
    std::vector<double> along;
    int Elements() const { return static_cast<int>(points.size()) - 1; }
};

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

std::pair<int, int> Key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

struct Chain {
    const gml_CoedgeGI* coedge = nullptr;
    Seeds seeds;
    std::vector<int> nodes;  // the facets' boundary nodes from the seeds' first point to the last
};

class Fitter {
public:
    Fitter(tri_MeshRefiner& refiner, const gml_FaceGI& face, double size, double sag, bool fillFirst, double outdo,
           double smallest, bool nearestEnds, bool* endOff)
        : r(refiner), m_Face(face), m_Size(size), m_Sag(sag), m_Tol(1e-3 * size), m_FillFirst(fillFirst),
          m_Outdo(outdo), m_Smallest(smallest), m_NearestEnds(nearestEnds), m_EndOff(endOff) {}

    FitEnd Run(std::string& why) { return Fit(why) ? FitEnd::kFitted : m_Outdone ? FitEnd::kOutdone : FitEnd::kFailed; }

private:
    bool Fit(std::string& why) {
        FindBoundary();
        if (!MatchChains(why)) return false;
        for (Chain& c : m_Chains)
            if (!PlaceSeeds(c, why)) return false;
        // The boundary is the fit's from here on: refinement and smoothing move and add inside
        // nodes only, and the facets' edge nodes between the seeds go.
        if (m_Outdo >= 0.0 && r.Planar() && PlaneCornerBound(KeptLoops(), ElementsNormal()) <= m_Outdo) {
            m_Outdone = true;
            return false;
        }
        if (m_FillFirst) {
            // The inside is filled while the facets' edge nodes still hold the face's shape; then
            // those go and the elements they leave are refined again.
            AssignSizes();
            r.RefineMesh(kRefineIterations);
            if (r.Overgrown()) {
                why = "its refinement grew past " + std::to_string(r.LastNode()) + " nodes, more than the face needs";
                return false;
            }
            if (!DeleteFacetEdgeNodes(why)) return false;
            AssignSizes();
        } else {
            // The facets' edge nodes go first, and the inside is thinned to the sizes.
            if (!DeleteFacetEdgeNodes(why)) return false;
            AssignSizes();
            r.MakeAllNodesOptimal(tri_DELAUNAY);
            r.DeleteExcessInteriorFaceNodes();
        }
        r.RefineMesh(kRefineIterations);
        if (r.Overgrown()) {
            why = "its refinement grew past " + std::to_string(r.LastNode()) + " nodes, more than the face needs";
            return false;
        }
        Smooth();
        if (const int stray = StrayElements(r)) {
            why = std::to_string(stray) + " triangle" + (stray > 1 ? "s" : "") + " cut across the face";
            return false;
        }
        if (!r.CheckMesh()) {
            why = "the refined mesh is inconsistent";
            return false;
        }
        return true;
    }

    tri_MeshRefiner& r;
    const gml_FaceGI& m_Face;
    double m_Size;
    double m_Sag;
    double m_Tol;
    bool m_FillFirst;
    double m_Outdo;
    double m_Smallest;   // 0: none
    bool m_NearestEnds;  // chains end at the nodes nearest their vertices (Follow)
    bool* m_EndOff;      // set where a chain's end could not be put on its vertex
    bool m_Outdone = false;
    // Boundary sides of the facets, by element turn: m_Next[a] == b for the side a -> b.
    std::vector<int> m_Next, m_Prev;
    std::vector<int> m_Boundary;
    std::vector<Chain> m_Chains;
    std::set<std::pair<int, int>> m_Claimed;
    std::set<int> m_Keep;    // seeds and vertices
    std::set<int> m_Delete;  // facet nodes on edges, to go
    std::map<int, double> m_BoundarySize;  // target size of each boundary node, from the seeds
    // The boundary node nearest each vertex of the face, found when first asked for.
    mutable std::set<int> m_VertexNodes;
    mutable bool m_VertexNodesFound = false;

    bool AtVertex(int node) const {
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

    // The loops of the boundary nodes that stay (the seeds and the vertices), each in the turn of
    // the elements, as the boundary's sides run now; none when a loop does not close.
    std::vector<std::vector<Vec>> KeptLoops() const {
        bgm_TriMesh* mesh = r.BackgroundMesh();
        std::vector<int> next(static_cast<std::size_t>(r.LastNode() + 1), -1);
        for (int e = 0; e <= r.LastElement(); ++e) {
            if (!r.Element(e)) continue;
            for (int k = 0; k < 3; ++k)
                if (mesh->AdjElem(e, k) < 0) next[r.ElemNode(e, k)] = r.ElemNode(e, (k + 1) % 3);
        }
        std::vector<std::vector<Vec>> loops;
        std::vector<char> seen(next.size(), 0);
        for (int start : m_Keep) {
            if (start < 0 || start >= static_cast<int>(next.size()) || next[start] < 0 || seen[start]) continue;
            std::vector<Vec> loop;
            int at = start;
            for (std::size_t steps = 0; steps <= next.size(); ++steps) {
                if (m_Keep.count(at)) loop.push_back(Of(r.NodeCoord(at))), seen[at] = 1;
                at = next[at];
                if (at < 0 || at == start) break;
            }
            if (at != start) return {};
            loops.push_back(std::move(loop));
        }
        return loops;
    }

    // The sum of the elements' normals, each as long as twice its area: the plane's normal the
    // way the elements turn.
    Vec ElementsNormal() const {
        Vec n = {0.0, 0.0, 0.0};
        for (int e = 0; e <= r.LastElement(); ++e) {
            if (!r.Element(e)) continue;
            const Vec a = Of(r.NodeCoord(r.ElemNode(e, 0))), b = Of(r.NodeCoord(r.ElemNode(e, 1))),
                      c = Of(r.NodeCoord(r.ElemNode(e, 2)));
            const Vec u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            n[0] += u[1] * w[2] - u[2] * w[1], n[1] += u[2] * w[0] - u[0] * w[2], n[2] += u[0] * w[1] - u[1] * w[0];
        }
        return n;
    }

    // The radius of a cylinder, sphere or torus tube.
    bool ConstantRadius(double& radius) const {
        gsl_Point centre;
        switch (m_Face.Type()) {
            case 2: {
                gsl_Vector axis, major;
                double ratio = 0.0, sine = 0.0, cosine = 0.0;
                if (!m_Face.GetConeSurfaceData(centre, axis, major, ratio, sine, cosine)) return false;
                if (std::fabs(sine) > 1e-9 || ratio != 1.0) return false;
                radius = major.Length();
                break;
            }
            case 3:
                if (!m_Face.GetSphereSurfaceData(centre, radius)) return false;
                break;
            case 4: {
                gsl_Vector axis;
                double major = 0.0;
                if (!m_Face.GetTorusSurfaceData(centre, axis, major, radius)) return false;
                break;
            }
            default: return false;
        }
        radius = std::fabs(radius);
        return radius > 0.0;
    }

    void FindBoundary() {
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

    // Each coedge of the face claims the chain of boundary sides from a node at its first seed
    // to one at its last, starting the way that follows its first seed segment.
    bool MatchChains(std::string& why) {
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
        if (coedges) mem_Free(coedges);
        if (!ok) return false;
        for (int n : m_Boundary) {
            const bool used = m_Claimed.count(Key(n, m_Next[n])) > 0;
            if (!used) {
                why = "the facets' boundary has sides on no edge of the face";
                return false;
            }
        }
        return true;
    }

    // The distance from p to the seed polyline, with the length along it of the nearest point.
    static double ToSeeds(const Vec& p, const Seeds& s, double& along) {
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

    // The next boundary node one way from `n`, or -1 where the side there is taken or missing.
    int Step(int n, bool forward) const {
        const int next = forward ? m_Next[n] : m_Prev[n];
        return next < 0 || m_Claimed.count(Key(n, next)) ? -1 : next;
    }

    // The nodes from `start` along the boundary one way until a node at the last seed; false
    // when the way runs into a claimed side or does not get there. The tolerance is the face's,
    // not the edge's: along an edge shorter than a few tolerances the facets can put a node
    // inside it within the tolerance of its end, and the node at the vertex comes a step later.
    // Ending there, the chain's end cannot be moved onto the vertex past the vertex's own node,
    // and that node is left to the next edge's chain as one between its seeds, to go with the
    // facets' edge nodes: the face's mesh then has no node at the vertex. With m_NearestEnds the
    // chain goes on from a node that is no vertex's to the nearer ones; a vertex's own node ends
    // it (an edge shorter than the tolerance beyond it keeps its side).
    bool Follow(int start, bool forward, const Seeds& s, std::vector<int>& nodes) const {
        nodes = {start};
        int cur = start;
        for (std::size_t steps = 0; steps <= m_Boundary.size(); ++steps) {
            const int next = Step(cur, forward);
            if (next < 0) return false;
            nodes.push_back(next);
            cur = next;
            double off = Distance(Of(r.NodeCoord(cur)), s.points.back());
            if (off > m_Tol) continue;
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

    // The coedge's chain: of the ways from a node at its first seed to one at its last, the one
    // that keeps nearest the seeds' polyline (its nodes and the middles of its sides); of two
    // about as near (both ways round a closed edge), the one that starts forward along it.
    bool Walk(Chain& c) {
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
                    worst = std::max(worst, ToSeeds(mid, s, along));
                    if (i > 0) worst = std::max(worst, ToSeeds(a, s, along));
                }
                ToSeeds(Of(r.NodeCoord(nodes[1])), s, along);
                const bool backward = nodes.size() > 2 && along > s.along.back() / 2;
                const bool better = worst < best - m_Tol || (worst < best + m_Tol && bestBackward && !backward);
                if (c.nodes.empty() || better) {
                    best = worst;
                    bestBackward = backward;
                    c.nodes = nodes;
                }
            }
        }
        if (c.nodes.empty()) return false;
        for (std::size_t i = 0; i + 1 < c.nodes.size(); ++i) m_Claimed.insert(Key(c.nodes[i], c.nodes[i + 1]));
        return true;
    }

    // Inserts the inner seeds between the chain's nodes, in order along the edge; a facet node
    // that lies on a seed is moved there and kept.
    bool PlaceSeeds(Chain& c, std::string& why) {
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
                along = 0.0;
            } else if (i + 1 == c.nodes.size()) {
                along = s.along.back();
            } else {
                const Vec p = Of(r.NodeCoord(c.nodes[i]));
                double best = std::numeric_limits<double>::max();
                int bestSegment = segment;
                double bestT = 0.0;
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
                const gsl_Point& p = Distance(Of(ends[0]), at) <= Distance(Of(ends[1]), at) ? ends[0] : ends[1];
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
            const int j = static_cast<int>(std::upper_bound(s.along.begin(), s.along.end(), e.along) - s.along.begin()) - 1;
            const int seg = std::clamp(j, 0, n - 1);
            double h = spacing(seg);
            // A seed between two segments: the mean of both.
            if (e.seed && seg > 0 && std::fabs(e.along - s.along[seg]) <= m_Tol) h = 0.5 * (h + spacing(seg - 1));
            auto [it, fresh] = m_BoundarySize.emplace(e.node, h);
            if (!fresh) it->second = std::min(it->second, h);
        }
        for (const Entry& e : list)
            if (!e.seed && !m_Keep.count(e.node)) m_Delete.insert(e.node);
        return true;
    }

    // The facets' nodes on edges go; passes repeat while some go, as one deletion can free
    // another.
    bool DeleteFacetEdgeNodes(std::string& why) {
        for (int n : m_Keep) m_Delete.erase(n);
        while (!m_Delete.empty()) {
            std::vector<int> left;
            for (int n : m_Delete)
                if (!r.Node(n) || !r.DeleteExteriorEdgeNode(n)) left.push_back(n);
            for (auto it = left.begin(); it != left.end();)
                it = r.Node(*it) ? std::next(it) : left.erase(it);
            if (left.size() == m_Delete.size()) {
                why = std::to_string(left.size()) + " facet node" + (left.size() > 1 ? "s" : "") +
                      " on the face's edges could not be deleted";
                return false;
            }
            m_Delete = std::set<int>(left.begin(), left.end());
        }
        return true;
    }

    // Boundary nodes take the length of their sides as size, the inside the element size (held
    // to the curvature limit on curved faces).
    void AssignSizes() {
        bgm_TriMesh* mesh = r.BackgroundMesh();
        std::vector<double> sum(static_cast<std::size_t>(r.LastNode() + 1), 0.0);
        std::vector<int> count(sum.size(), 0);
        for (int e = 0; e <= r.LastElement(); ++e) {
            if (!r.Element(e)) continue;
            for (int k = 0; k < 3; ++k) {
                if (mesh->AdjElem(e, k) >= 0) continue;
                const int a = r.ElemNode(e, k), b = r.ElemNode(e, (k + 1) % 3);
                const double len = r.NodeCoord(a).GetDistance(r.NodeCoord(b));
                sum[a] += len, sum[b] += len;
                ++count[a], ++count[b];
            }
        }
        for (int n = 0; n <= r.LastNode(); ++n) {
            if (!r.Node(n)) continue;
            if (count[n] > 0) {
                r.SetNodeType(n, bgm_BOUNDARY_NODE);
                r.SetFixedNode(n, true);
                const auto known = m_BoundarySize.find(n);
                r.SetElemSize(n, std::min(m_Size, known != m_BoundarySize.end() ? known->second : sum[n] / count[n]));
            } else if (r.ElemSize(n) <= 0.0 || r.ElemSize(n) > m_Size) {
                r.SetElemSize(n, 0.0);
            }
        }
        r.AssignSizesToInteriorNodes(m_Size, true);
        // Curved faces: every target size held to the side whose sag is the seeds' limit (so the
        // inside follows the curvature as the edges do); faces of no constant radius get the
        // refiner's own local curvature limit inside.
        double radius = 0.0;
        if (!r.Planar()) {
            if (ConstantRadius(radius)) {
                // A face that turns round (a ball, a pin) is held to the seeds' side round its
                // bend as well, which its edges need not carry.
                std::vector<gsl_Point> boundary;
                for (int n = 0; m_Smallest > 0.0 && n <= r.LastNode(); ++n)
                    if (r.Node(n) && count[n] > 0) boundary.push_back(r.NodeCoord(n));
                double cap = std::sqrt(8.0 * radius * m_Sag * m_Size);
                if (m_Smallest > 0.0 && tri_TurnsRound(&m_Face, boundary))
                    cap = std::min(cap, tri_RoundSide(1.0 / radius, m_Smallest));
                for (int n = 0; n <= r.LastNode(); ++n)
                    if (r.Node(n) && r.ElemSize(n) > cap) r.SetElemSize(n, cap);
            } else {
                r.AdjustSizesByCurvature();
                // The refiner's own limit ties the side to the radius alone; a thin wall's sag
                // limit (tighter than the part's) holds too, by the face's largest principal
                // curvature at each node (a revolved spline bends most round its axis, which the
                // start facets may span in a few sides).
                for (int n = 0; m_Sag < kPartSeedSag && n <= r.LastNode(); ++n) {
                    if (!r.Node(n) || r.ElemSize(n) <= 0.0) continue;
                    // At the parameters the refiner's curvature limit just looked up (a search
                    // over a spline of many poles for each node was most of such a fit's time).
                    double k1 = 0.0, k2 = 0.0, u = 0.0, v = 0.0;
                    if (&m_Face == r.Face() && r.NodeParameters(n, u, v))
                        m_Face.EvalPrincipalCurvatureAtUV(u, v, k1, k2);
                    else
                        m_Face.EvalPrincipalCurvature(r.NodeCoord(n), k1, k2);
                    const double bend = std::max(std::fabs(k1), std::fabs(k2));
                    if (!std::isfinite(bend) || !(bend > 0.0)) continue;
                    const double cap = std::sqrt(8.0 * m_Sag * m_Size / bend);
                    if (r.ElemSize(n) > cap) r.SetElemSize(n, cap);
                }
            }
        }
    }

    // Smoothing and swapping feed each other: a few rounds take most of the small angles left by
    // the first.
    void Smooth() {
        for (int round = 0; round < kSmoothingRounds; ++round) {
            r.SmoothAllInteriorNodes();
            if (r.MakeAllNodesOptimal(tri_DELAUNAY) == 0) break;
        }
    }
};

}  // namespace

int FitMostNodes(const gml_FaceGI& face, double size) {
    // The estimate's count: the area's triangles at the size and, as the part's estimate counts
    // them, a band along each seed span shorter than the size; half as many nodes.
    int count = 0;
    double band = 0.0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        std::vector<double> xyz;
        if (!EdgeSeeds(*coedges[i], xyz)) continue;
        for (std::size_t k = 3; k + 2 < xyz.size(); k += 3) {
            const double span = Distance({xyz[k - 3], xyz[k - 2], xyz[k - 1]}, {xyz[k], xyz[k + 1], xyz[k + 2]});
            band += kBandTriangles * (1.0 - std::min(span, size) / size);
        }
    }
    if (coedges) mem_Free(coedges);
    const double area = tri_FaceAreaForCounts(face);
    const double triangles = (std::isfinite(area) && area > 0.0 ? area / (0.4330127018922193 * size * size) : 0.0) + band;
    const double most = 10.0 * 0.5 * triangles + kFewestMostNodes;
    return most < 1e9 ? static_cast<int>(most) : 1000000000;
}

FitEnd FitFaceToSeeds(tri_MeshRefiner& refiner, const gml_FaceGI& face, double size, double sag, bool fillFirst,
                      std::string& why, int mostNodes, double outdo, double smallest, bool nearestEnds, bool* endOff) {
    refiner.SetMostNodes(mostNodes > 0 ? mostNodes : FitMostNodes(face, size));
    if (endOff) *endOff = false;
    Fitter fitter(refiner, face, size, sag, fillFirst, outdo, smallest > 0.0 && std::isfinite(smallest) ? smallest : 0.0,
                  nearestEnds, endOff);
    return fitter.Run(why);
}
