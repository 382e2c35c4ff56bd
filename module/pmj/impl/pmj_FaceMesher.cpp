// The boundary of a face's facets brought onto the seeds of its edges, then the inside sized: the
// entry points and the fit's course (its chains and seeds, and its sizes, in files of their own).
#include "pmj/impl/pmj_FaceMesher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_MeshEstimate.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "pmj/impl/pmj_FaceMesherFitter.h"
#include "tri/impl/tri_MeshRefiner.h"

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

// Rounds of interior smoothing and Delaunay swaps once the face is sized.
constexpr int kSmoothingRounds = 5;
// Refinement iterations: each one advances the inserted points by about one element from the
// boundary, so a cap far above the elements across any face.
constexpr int kRefineIterations = 2000;
// The nodes a face's fit may always make, whatever its estimate.
constexpr double kFewestMostNodes = kFitFewestMostNodes;

}  // namespace

namespace pmj_fit {

bool Fitter::Fit(std::string& why) {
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

std::vector<std::vector<Vec>> Fitter::KeptLoops() const {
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

Vec Fitter::ElementsNormal() const {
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

bool Fitter::DeleteFacetEdgeNodes(std::string& why) {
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

void Fitter::Smooth() {
    for (int round = 0; round < kSmoothingRounds; ++round) {
        r.SmoothAllInteriorNodes();
        if (r.MakeAllNodesOptimal(tri_DELAUNAY) == 0) break;
    }
}

}  // namespace pmj_fit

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
            const double span =
                pmj_fit::Distance({xyz[k - 3], xyz[k - 2], xyz[k - 1]}, {xyz[k], xyz[k + 1], xyz[k + 2]});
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
    pmj_fit::Fitter fitter(refiner, face, size, sag, fillFirst, outdo,
                           smallest > 0.0 && std::isfinite(smallest) ? smallest : 0.0, nearestEnds, endOff);
    return fitter.Run(why);
}
