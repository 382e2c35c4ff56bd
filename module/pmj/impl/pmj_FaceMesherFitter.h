#pragma once
// The fit of a face's facets to its edges' seeds, shared by pmj_FaceMesher.cpp (its course),
// pmj_FaceMesherChains.cpp and pmj_FaceMesherSizes.cpp (not for use outside the module).
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "pmj/impl/pmj_FaceMesher.h"

class gml_CoedgeGI;
class gml_FaceGI;
class tri_MeshRefiner;

namespace pmj_fit {

using Vec = std::array<double, 3>;

inline Vec Of(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }

inline double Distance(const Vec& a, const Vec& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The seeds of a coedge: points from the edge's low-parameter end, with the length along their
// polyline at each.
struct Seeds {
    std::vector<Vec> points;
    std::vector<double> along;
    int Elements() const { return static_cast<int>(points.size()) - 1; }
};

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
    bool Fit(std::string& why);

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

    bool AtVertex(int node) const;

    // The loops of the boundary nodes that stay (the seeds and the vertices), each in the turn of
    // the elements, as the boundary's sides run now; none when a loop does not close.
    std::vector<std::vector<Vec>> KeptLoops() const;

    // The sum of the elements' normals, each as long as twice its area: the plane's normal the
    // way the elements turn.
    Vec ElementsNormal() const;

    // The radius of a cylinder, sphere or torus tube.
    bool ConstantRadius(double& radius) const;

    void FindBoundary();

    // Each coedge of the face claims the chain of boundary sides from a node at its first seed
    // to one at its last, starting the way that follows its first seed segment.
    bool MatchChains(std::string& why);

    // The distance from p to the seed polyline, with the length along it of the nearest point.
    static double ToSeeds(const Vec& p, const Seeds& s, double& along);

    // The next boundary node one way from `n`, or -1 where the side there is taken or missing.
    int Step(int n, bool forward) const;

    // The nodes from `start` along the boundary one way until a node at the last seed; false
    // when the way runs into a claimed side or does not get there. The tolerance is the face's,
    // not the edge's: along an edge shorter than a few tolerances the facets can put a node
    // inside it within the tolerance of its end, and the node at the vertex comes a step later.
    // Ending there, the chain's end cannot be moved onto the vertex past the vertex's own node,
    // and that node is left to the next edge's chain as one between its seeds, to go with the
    // facets' edge nodes: the face's mesh then has no node at the vertex. With m_NearestEnds the
    // chain goes on from a node that is no vertex's to the nearer ones; a vertex's own node ends
    // it (an edge shorter than the tolerance beyond it keeps its side).
    bool Follow(int start, bool forward, const Seeds& s, std::vector<int>& nodes) const;

    // The coedge's chain: of the ways from a node at its first seed to one at its last, the one
    // that keeps nearest the seeds' polyline (its nodes and the middles of its sides); of two
    // about as near (both ways round a closed edge), the one that starts forward along it.
    bool Walk(Chain& c);

    // Inserts the inner seeds between the chain's nodes, in order along the edge; a facet node
    // that lies on a seed is moved there and kept.
    bool PlaceSeeds(Chain& c, std::string& why);

    // The facets' nodes on edges go; passes repeat while some go, as one deletion can free
    // another.
    bool DeleteFacetEdgeNodes(std::string& why);

    // Boundary nodes take the length of their sides as size, the inside the element size (held
    // to the curvature limit on curved faces).
    void AssignSizes();

    // Smoothing and swapping feed each other: a few rounds take most of the small angles left by
    // the first.
    void Smooth();
};

}  // namespace pmj_fit
