#include "pmj/impl/pmj_BoundaryAnchors.h"

#include <algorithm>
#include <limits>

#include "tri/impl/tri_PointGrid.h"

std::string BoundaryAnchors::Why() const {
    if (off > 0) return std::to_string(off) + " boundary node" + (off > 1 ? "s are" : " is") + " at no seed of the face's edges";
    if (twice > 0) return "two boundary nodes stand at one seed of the face's edges";
    if (missing > 0)
        return std::to_string(missing) + " seed" + (missing > 1 ? "s" : "") + " of the face's edges ha" +
               (missing > 1 ? "ve" : "s") + " no boundary node";
    return {};
}

double AnchorReach(double size, double shortestStep) {
    const double reach = 1e-3 * size;
    return shortestStep > 0.0 ? std::min(reach, 0.25 * shortestStep) : reach;
}

double ShortestStepAcrossEdges(const std::vector<std::vector<gsl_Point>>& edges, double within, double same) {
    if (!(within > 0.0)) return 0.0;
    tri_PointGrid grid(within);
    std::vector<std::size_t> edgeOf;
    for (std::size_t e = 0; e < edges.size(); ++e)
        for (const gsl_Point& p : edges[e]) grid.Add(p, edgeOf.size()), edgeOf.push_back(e);
    double shortest = 0.0;
    for (std::size_t e = 0; e < edges.size(); ++e)
        for (std::size_t k = 1; k + 1 < edges[e].size(); ++k)
            grid.ForNear(edges[e][k], within, [&](std::size_t a, double d) {
                if (edgeOf[a] != e && d > same) shortest = shortest > 0.0 ? std::min(shortest, d) : d;
            });
    return shortest;
}

BoundaryAnchors PutAtAnchors(const std::vector<gsl_Point>& nodes, const std::vector<char>& boundary,
                             const std::vector<gsl_Point>& anchors, const std::vector<char>& required, double reach,
                             const std::vector<gsl_Point>& apart) {
    BoundaryAnchors out;
    out.points = nodes;
    tri_PointGrid grid(reach);
    for (std::size_t a = 0; a < anchors.size(); ++a) grid.Add(anchors[a], a);
    // The vertex of `apart` each anchor within reach of one stands at (the nearest), else none.
    const std::size_t none = apart.size();
    std::vector<std::size_t> vertexOf(anchors.size(), none);
    for (std::size_t a = 0; a < anchors.size() && !apart.empty(); ++a) {
        double best = reach;
        for (std::size_t v = 0; v < apart.size(); ++v)
            if (const double d = apart[v].GetDistance(anchors[a]); d <= best) best = d, vertexOf[a] = v;
    }
    auto samePlace = [&](std::size_t a, std::size_t b) {
        return vertexOf[a] == none || vertexOf[b] == none || apart[vertexOf[a]].GetDistance(apart[vertexOf[b]]) == 0.0;
    };
    // The anchor at which the node that took each anchor stands (`free`: not taken yet).
    const std::size_t free = anchors.size();
    std::vector<std::size_t> takenAt(anchors.size(), free);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (n >= boundary.size() || !boundary[n] || anchors.empty()) continue;
        // The nearest anchor within reach, the first listed of equally near ones.
        double best = std::numeric_limits<double>::max();
        std::size_t at = anchors.size();
        grid.ForNear(nodes[n], reach, [&](std::size_t a, double d) {
            if (d < best || (d == best && a < at)) best = d, at = a;
        });
        if (at == anchors.size()) {
            ++out.off;
            continue;
        }
        out.points[n] = anchors[at];
        // Every listing of that place is taken with it: two nodes there would be joined into one
        // with the neighbours. A node at another of the `apart` vertices within reach is not a
        // second one there: the weld joins the two as it joins the neighbour's.
        grid.ForNear(anchors[at], reach, [&](std::size_t a, double) {
            if (takenAt[a] == free)
                takenAt[a] = at;
            else if (samePlace(takenAt[a], at))
                ++out.twice;
        });
    }
    // And every seed has its node, or the face on the edge's other side would meet none there.
    for (std::size_t a = 0; a < anchors.size(); ++a)
        out.missing += takenAt[a] == free && a < required.size() && required[a] ? 1 : 0;
    return out;
}
