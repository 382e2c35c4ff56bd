#include "tri/impl/tri_FineFaceRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <set>
#include <utility>

#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceSurface.h"
#include "tri/impl/tri_StoredFlatness.h"
#include "tri/impl/tri_SurfaceRemesher.h"

namespace {

// Remeshing passes: each moves the sizes about one step towards the target; the fine start is
// within a factor of a few of it.
constexpr int kRemeshRounds = 10;
// Triangles flatter than this after the remeshing (height over their longest side, about two
// degrees at their sharpest corner) lose a free corner where they can.
constexpr double kFlatAfter = 0.02;
// The least height over its longest side, as a part of it, of a triangle the steps make on a
// virtual face of several (below).
constexpr double kVirtualLeastHeight = 1e-3;
// The least cosine of a kept triangle's normal against the surface's at a corner.
constexpr double kKeptAcross = 0.26;
// Passes taking the fine triangulation's own boundary points off, of each kind (below).
constexpr int kTakeOffPasses = 4;
// The parameter steps each way of the search for a surface turned inside out.
constexpr int kFoldSteps = 64;
// The most triangles the face's facets at its inside size may come to, by its area: a face
// whose boundary bends sharply at one point (a pinch left by splitting a solid where its own
// faces crossed) is held to a size a hundred thousand times below the element size there, and
// its faceting would run a second or more before it failed.
constexpr double kMostFineFacets = 2e6;


double SegmentDistance(const tri_Vec3& p, const tri_Vec3& a, const tri_Vec3& b, double* along = nullptr) {
    double ab2 = 0.0, dot = 0.0;
    for (int c = 0; c < 3; ++c) ab2 += (b[c] - a[c]) * (b[c] - a[c]), dot += (b[c] - a[c]) * (p[c] - a[c]);
    const double t = ab2 > 0.0 ? std::clamp(dot / ab2, 0.0, 1.0) : 0.0;
    if (along) *along = t;
    return tri_Distance(p, {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
}

// Turns the triangles alike: each the way of a neighbour across a side it shares, from the
// first of each connected piece.
void TurnAlike(std::vector<std::array<int, 3>>& triangles) {
    // Each side with its triangles, sorted by side and then triangle (a turn swaps two corners
    // of a triangle, which keeps its sides).
    using SideOf = std::pair<std::pair<int, int>, int>;
    std::vector<SideOf> sides;
    sides.reserve(3 * triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = triangles[t][k], b = triangles[t][(k + 1) % 3];
            sides.push_back({{std::min(a, b), std::max(a, b)}, static_cast<int>(t)});
        }
    std::sort(sides.begin(), sides.end());
    // The triangles on the side a-b (at most the first two and whether there are more).
    auto across = [&](int a, int b, int& first, int& second) {
        const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
        auto it = std::lower_bound(sides.begin(), sides.end(), SideOf{key, -1});
        int count = 0;
        for (; it != sides.end() && it->first == key; ++it, ++count) (count == 0 ? first : second) = it->second;
        return count;
    };
    std::vector<char> seen(triangles.size(), 0);
    for (std::size_t start = 0; start < triangles.size(); ++start) {
        if (seen[start]) continue;
        seen[start] = 1;
        std::vector<int> stack{static_cast<int>(start)};
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            for (int k = 0; k < 3; ++k) {
                const int a = triangles[t][k], b = triangles[t][(k + 1) % 3];
                int first = -1, second = -1;
                if (across(a, b, first, second) != 2) continue;
                const int o = first == t ? second : first;
                if (seen[o]) continue;
                seen[o] = 1;
                // The neighbour runs the side b -> a when turned alike.
                const auto& c = triangles[o];
                for (int m = 0; m < 3; ++m)
                    if (c[m] == a && c[(m + 1) % 3] == b) std::swap(triangles[o][1], triangles[o][2]);
                stack.push_back(o);
            }
        }
    }
}

// The triangulation's nodes at one point (a seam's two sides, a pole's fan) joined into one.
void Weld(std::vector<tri_Vec3>& nodes, std::vector<std::array<int, 3>>& triangles, double tol) {
    std::vector<int> order(nodes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return nodes[a][0] < nodes[b][0]; });
    std::vector<int> to(nodes.size());
    std::iota(to.begin(), to.end(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int a = order[i];
        if (to[a] != a) continue;
        for (std::size_t j = i + 1; j < order.size() && nodes[order[j]][0] - nodes[a][0] <= tol; ++j)
            if (to[order[j]] == order[j] && tri_Distance(nodes[a], nodes[order[j]]) <= tol) to[order[j]] = a;
    }
    std::vector<std::array<int, 3>> kept;
    for (auto t : triangles) {
        for (int& k : t) k = to[static_cast<std::size_t>(k)];
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) kept.push_back(t);
    }
    triangles = std::move(kept);
}

// The singular points of the face: the points of its degenerate edges.
std::vector<tri_Vec3> SingularPoints(const gml_FaceGI& face, double size) {
    std::vector<tri_Vec3> out;
    int count = 0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i)
        if (!(coedges[i]->EdgeLength() > 1e-6 * size)) {
            gsl_Point p;
            coedges[i]->StartPoint(p);
            out.push_back(tri_Of(p));
        }
    if (coedges) mem_Free(coedges);
    return out;
}

}  // namespace

bool tri_FineFaceRoad::Mesh(double size, std::string& why) {
    if (!Start(size, why)) return false;
    // The boundary points: every seed and vertex once, each edge's in order along it. A face
    // with no edges of its own (a whole sphere) has none, and is remeshed all the same.
    std::vector<gsl_Point> points;
    std::vector<std::vector<int>> chains;
    if (!tri_FaceBoundaryPoints(m_Face, size, m_Sag, m_Seeds, points, chains, why) && !points.empty()) return false;
    const bool planar = m_Face->Type() == 1;
    // Faceted at the size inside (held to the sag limit on a curved face): the start already
    // lies along the surface as closely as the mesh will.
    const double inside = tri_InsideSizeAlongChains(m_Face, points, chains, size, m_Sag);
    const double facets = tri_TrianglesInArea(tri_FaceAreaForCounts(*m_Face), inside);
    if (!(facets <= kMostFineFacets)) {
        char text[160];
        std::snprintf(text, sizeof text, "its facets at the size %.3g inside would be about %.3g triangles", inside, facets);
        why = text;
        return false;
    }
    std::unique_ptr<btr_Mesh> fine(m_Face->ComputeTriMesh(planar ? 3 : 1, inside));
    if (!fine || fine->NumElements() == 0) {
        why = "the face cannot be faceted";
        return false;
    }
    std::vector<tri_Vec3> nodes(static_cast<std::size_t>(fine->NodeArrayLength()), tri_Vec3{0, 0, 0});
    for (int n = 0; n < fine->NodeArrayLength(); ++n)
        if (btr_Node* node = fine->Node(n)) nodes[static_cast<std::size_t>(n)] = tri_Of(node->Coord());
    std::vector<std::array<int, 3>> triangles;
    for (int e = 0; e < fine->ElementArrayLength(); ++e)
        if (btr_Element* t = fine->Element(e)) triangles.push_back({t->ElemNode(0), t->ElemNode(1), t->ElemNode(2)});
    fine.reset();
    Weld(nodes, triangles, 1e-6 * size);
    TurnAlike(triangles);

    const tri_FaceSurface surface(*m_Face, size);
    const std::size_t triangleCount = triangles.size();
    tri_SurfaceRemesher r(surface, std::move(nodes), std::move(triangles));
    // On a virtual face of several, a node put next to the face's straight edge, where a round
    // the face holds meets that edge along the tangent, leaves a triangle turned along the surface
    // that only its height tells. The roads refuse a mesh at a millionth; the steps hold to a
    // thousandth, as a node a hair off the edge (splits of long sides beside it, in rows) leaves
    // the tetrahedra slivers they spend minutes round. Faces of one surface keep the
    // remesher's own.
    if (m_Face->IsMultiFace()) r.SetLeastHeight(kVirtualLeastHeight);
    // Where the kernel's triangulation itself strays from the surface (a spline whose parameter
    // plane overlaps itself folds it), the reason says so. Where the surface itself turns inside
    // out, that is the cause, however few of the triangles stray: a loft's side turned inside
    // out in four bands up a long face strays in 1214 of its 71 657, under the share that
    // refuses a fold, and the remeshing ran twenty seconds (the face at the element size and
    // again at the part's sag) to leave 553 stray all the same.
    const int strayAtStart = r.StrayTriangles();
    const bool manyStray = strayAtStart > std::max(20, static_cast<int>(triangleCount / 20));
    const bool insideOut = strayAtStart > 20 && tri_TurnsInsideOut(*m_Face, kFoldSteps);
    if (manyStray || insideOut) {
        const std::string stray = "(" + std::to_string(strayAtStart) + " of its " + std::to_string(triangleCount) +
                                  " triangles stray from the surface)";
        why = insideOut ? "its surface turns inside out (its normal reverses between neighbouring parameters) and its fine "
                          "triangulation folds with it " + stray
                        : "its fine triangulation folds over itself " + stray;
        return false;
    }
    // A pole stays where it is: the surface has no normal there to smooth it by.
    for (const tri_Vec3& s : SingularPoints(*m_Face, size)) {
        int best = -1;
        double nearest = 1e-3 * size;
        for (int n = 0; n < r.NodeCount(); ++n)
            if (r.Alive(n) && tri_Distance(r.Position(n), s) <= nearest) nearest = tri_Distance(r.Position(n), s), best = n;
        if (best >= 0) r.MoveTo(best, s), r.Fix(best);
    }

    // Each boundary point takes a boundary node of the triangulation close to it (closer than a
    // third of its spacing, not taken already) or splits the boundary side nearest it.
    // The remeshing's inside holds to the smallest size where the faceting's went below it.
    std::vector<int> collapsed;
    const double held = tri_InsideSizeAlongChains(m_Face, points, chains, size, m_Sag, m_SmallestSize, &collapsed);
    const tri_FaceSizeField want(*m_Face, size, m_Sag, held, points, chains, &surface, m_Limit);
    const std::vector<double>& spacing = want.Spacing();
    std::vector<int> nodeOf(points.size(), -1);
    // The boundary's sides change only where a seed splits a side or is attached by a triangle of
    // its own; a node moved onto a seed leaves them as they were (a pass over every triangle per
    // seed is what a face of thousands of seeds cannot afford).
    std::vector<std::pair<int, int>> sides = r.BoundarySides();
    for (std::size_t a = 0; a < points.size(); ++a) {
        const tri_Vec3 p = tri_Of(points[a]);
        int best = -1;
        double nearest = std::numeric_limits<double>::max();
        std::pair<int, int> side{-1, -1};
        double sideDistance = std::numeric_limits<double>::max(), along = 0.0;
        for (const auto& [x, y] : sides) {
            for (int n : {x, y})
                if (!r.Fixed(n) && tri_Distance(r.Position(n), p) < nearest) nearest = tri_Distance(r.Position(n), p), best = n;
            double t = 0.0;
            const double d = SegmentDistance(p, r.Position(x), r.Position(y), &t);
            if (d < sideDistance) sideDistance = d, side = {x, y}, along = t;
        }
        // A node close by is moved onto the seed; else the nearest side is split there when the
        // seed falls within it; else the nearest free end of that side is moved there.
        int node = -1;
        if (best >= 0 && nearest < spacing[a] / 3.0 && r.Relocate(best, p)) node = best;
        bool reshaped = false;
        if (node < 0 && side.first >= 0 && along > 1e-3 && along < 1.0 - 1e-3) {
            node = r.SplitAt(side.first, side.second, p, true);
            // The side's one triangle (x, y, o) became (x, m, o) and (m, y, o): the boundary
            // side x-y is now x-m and m-y, the same way round, and no other side changed.
            const auto at = std::find(sides.begin(), sides.end(), side);
            if (node >= 0 && at != sides.end()) {
                *at = {side.first, node};
                sides.insert(at + 1, {node, side.second});
            } else if (node >= 0) {
                reshaped = true;
            }
        }
        if (node < 0 && side.first >= 0)
            for (int end : along < 0.5 ? std::array<int, 2>{side.first, side.second} : std::array<int, 2>{side.second, side.first})
                if (node < 0 && !r.Fixed(end) && r.Relocate(end, p)) node = end;
        if (node < 0 && best >= 0 && r.Relocate(best, p)) node = best;
        // A seed outside the triangulation past a node already taken (the faceter cut the corner
        // of a short edge): joined to one of the sides nearest it by a triangle of its own.
        if (node < 0) {
            std::vector<std::pair<double, std::pair<int, int>>> near;
            for (const auto& [x, y] : sides) near.push_back({SegmentDistance(p, r.Position(x), r.Position(y)), {x, y}});
            std::sort(near.begin(), near.end());
            for (std::size_t i = 0; i < near.size() && i < 4 && node < 0; ++i)
                node = r.AttachAt(near[i].second.first, near[i].second.second, p);
            reshaped = node >= 0;
        }
        if (node < 0) {
            why = "a seed of the face's edges could not be put on the boundary of its fine triangulation";
            return false;
        }
        r.Fix(node);
        nodeOf[a] = node;
        if (reshaped) sides = r.BoundarySides();
    }
    // A corner where the surface's parameterisation collapses has a normal that points anywhere
    // (straight across the face's own beside it): its triangles go by their other corners'.
    for (int a : collapsed) r.ForgetNormal(nodeOf[static_cast<std::size_t>(a)]);

    // The triangulation's own boundary points go, each onto a neighbour along the boundary;
    // passes repeat while some go (one going frees another), with the inside smoothed between.
    // Points the first passes leave sit where a triangle of their fan is turned over already
    // (the faceter's slivers across a round far narrower than they are long, folded as the seeds
    // moved their corners): the last passes let a collapse turn triangles so long as no more turn
    // against the fan than back with it.
    int left = 0;
    for (int attempt = 0; attempt < 2 * kTakeOffPasses; ++attempt) {
        const bool acrossFolds = attempt >= kTakeOffPasses;
        int gone = 0;
        left = 0;
        for (int n = 0; n < r.NodeCount(); ++n) {
            if (!r.Alive(n) || r.Fixed(n)) continue;
            std::vector<int> next = r.BoundaryNeighbours(n);
            if (next.empty()) continue;
            std::sort(next.begin(), next.end(), [&](int a, int b) {
                return tri_Distance(r.Position(a), r.Position(n)) < tri_Distance(r.Position(b), r.Position(n));
            });
            bool done = false;
            for (int m : next)
                if (!done && r.CollapseOnto(n, m, true, acrossFolds)) done = true;
            // Its fan in the way: its inside sides flipped away first.
            if (!done && attempt > 0 && r.ClearFan(n) > 0)
                for (int m : next)
                    if (!done && r.CollapseOnto(n, m, true, acrossFolds)) done = true;
            if (!done && attempt > 0) done = r.CutEar(n);
            // An inside neighbour past the chord its going would leave (the boundary bends
            // in there): that neighbour onto it first.
            if (!done && attempt > 0) done = r.CollapseWithInsideNeighbour(n, next, acrossFolds);
            done ? ++gone : ++left;
        }
        if (left == 0) break;
        if (gone == 0 && acrossFolds) break;
        r.Improve(1);
    }
    // What every pass left (a point between seeds far apart along a narrow round, its fan full
    // of inside nodes the seeds' chord cuts off): its cavity emptied and filled again.
    if (left > 0) {
        for (int n = 0; n < r.NodeCount(); ++n)
            if (r.Alive(n) && !r.Fixed(n) && r.OnBoundary(n) && r.RefillWithout(n)) --left;
        if (left == 0) r.Improve(1);
    }
    if (left > 0) {
        why = std::to_string(left) + " point" + (left > 1 ? "s" : "") +
              " of the fine triangulation on the face's edges could not be taken off";
        return false;
    }
    for (int n = 0; n < r.NodeCount(); ++n)
        if (r.Alive(n) && !r.Fixed(n) && r.OnBoundary(n)) {
            why = "points of the fine triangulation on the face's edges could not be taken off";
            return false;
        }
    // The boundary is now the chains' sides and nothing else.
    std::set<std::pair<int, int>> wanted;
    for (const auto& c : chains)
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            const int a = nodeOf[c[i]], b = nodeOf[c[i + 1]];
            wanted.emplace(std::min(a, b), std::max(a, b));
        }
    for (const auto& [a, b] : r.BoundarySides())
        if (!wanted.erase({std::min(a, b), std::max(a, b)})) {
            why = "the boundary of the face's fine triangulation does not follow its edges";
            return false;
        }
    if (!wanted.empty()) {
        why = "the boundary of the face's fine triangulation misses " + std::to_string(wanted.size()) +
              " side" + (wanted.size() > 1 ? "s" : "") + " between seeds of its edges";
        return false;
    }

    // The size wanted at a point: the element size inside (held on a curved face to the sag
    // limit), graded up from the seeds' spacing at the boundary.
    r.Remesh(want, kRemeshRounds);
    // On a virtual face of several, a side split next to the boundary where a round the face
    // holds meets it puts its middle on the round, a hair off the boundary side: a triangle
    // with no height that no flip mends (its long side is the boundary's), and that leaves the
    // tetrahedra slivers to work round.
    if (m_Face->IsMultiFace() && r.CollapseFlat(kFlatAfter) > 0) r.Improve(1);
    // The steps hold every triangle within 60 degrees of the surface; the few the boundary's
    // clean-up left past that and the repair could not bring back are kept up to 75 degrees
    // (still turned along the surface), past that the face is refused.
    if (const int stray = r.StrayTriangles(kKeptAcross)) {
        why = std::to_string(stray) + " triangle" + (stray > 1 ? "s" : "") + " stray from the face's surface" +
              (strayAtStart > 0 ? " (" + std::to_string(strayAtStart) + " of its fine triangulation did)" : "");
        return false;
    }

    return Finish(r, nodeOf, why, &surface);
}
