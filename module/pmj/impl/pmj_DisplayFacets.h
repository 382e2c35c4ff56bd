#pragma once
// The surface from the faces' display facets: how a face is faceted, the facets of one face, the
// kind of a face's surface in words, and the joining of faces' triangles into one surface.

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pmj/impl/pmj_PartJob.h"
#include "cax/impl/cax_DisplayMesh.h"

class gml_FaceGI;

// How a face is faceted: the display facets with the element size as longest side; coarse
// (planes: no bound on the sides; curved faces: sides bounded by a sag of a tenth of the size, as
// the curvature seeding bounds the seeds', which leaves long thin facets along straight rulings);
// or fine (curved faces: three element sizes as longest side, for faces the refiner cannot fill
// soundly from long thin facets, such as a hole's wall that closes round on itself); or closed
// (a face with no edges, such as a full sphere or torus: the refiner advances its fronts from
// elements already at the size, and such a face has no boundary to start from, so its facets
// are made at half the size and thinned to it, which leaves such elements everywhere).
enum class Facets { kDisplay, kCoarse, kFine, kClosed };

// The facets of one face. A face faceted alone divides its edges for itself: its neighbours'
// facets need not meet it at the same edge nodes (FacetsOfModel's do). Null when the face could
// not be faceted.
cax_DisplayMesh* FacetsOf(gml_FaceGI* face, double size, bool& planar, Facets how);

// Whether two facet meshes hold the same nodes (positions, normals, flags, parameters and native
// records) and the same triangles: a road started from either makes the same mesh.
bool SameFacets(const cax_DisplayMesh& a, const cax_DisplayMesh& b);

// The engine's meshes of the faces' facets (`how`, each face at its size) made ahead on the
// kernel's facet threads, for the FacetsOf calls of the same faces, sizes and kind that follow:
// their facets are the same as without. Nothing is done on one thread. What is not taken goes
// when a PremeshedFacets ends.
void PremeshFacetsOf(const std::vector<std::pair<gml_FaceGI*, double>>& faces, Facets how);
struct PremeshedFacets {
    PremeshedFacets() = default;
    PremeshedFacets(const PremeshedFacets&) = delete;
    PremeshedFacets& operator=(const PremeshedFacets&) = delete;
    ~PremeshedFacets();
};

// The display facets of all the model's faces (kDisplay) in one faceting run, so that faces
// meet at the same edge nodes; model face f's triangles are the ranges ranges[f - 1] (a virtual
// face's children each a range). Null when the run failed.
class gml_GeometricModel;
cax_DisplayMesh* FacetsOfModel(gml_GeometricModel& model, double size,
                               std::vector<std::vector<std::pair<int, int>>>& ranges);

// The kind of a face's surface, in words.
std::string SurfaceName(const gml_FaceGI& face);

// Joins the triangles of the faces into one surface: nodes at the same point become one node,
// triangles turned the way of the face's normals.
class SurfaceJoiner {
public:
    explicit SurfaceJoiner(SurfaceMesh& out) : m_Out(out) {}

    // Whether a node stands at the point.
    bool Has(const double* p) const {
        return m_Ids.count({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}) > 0;
    }

    int Node(const double* p) {
        const std::array<float, 3> key = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        auto it = m_Ids.emplace(key, m_Out.Nodes()).first;
        if (it->second == m_Out.Nodes()) m_Out.xyz.insert(m_Out.xyz.end(), key.begin(), key.end());
        return it->second;
    }

    // Adds the triangle of the nodes unless merging collapsed it; flipped when its turn is
    // against the normal.
    void Triangle(int face, int a, int b, int c, const double* normal) {
        int v[3] = {a, b, c};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) return;
        // The turn: (x1 - x0) x (x2 - x0).
        if (Turn(v[0], v[1], v[0], v[2], normal) < 0) std::swap(v[1], v[2]);
        m_Out.triangles.insert(m_Out.triangles.end(), v, v + 3);
        m_Out.faceOfTriangle.push_back(face);
    }

    // Adds the quad of the nodes (v[0..3]), turned the other way when its turn is against the
    // normal.
    void Quad(int face, const int* v, const double* normal) {
        int q[4] = {v[0], v[1], v[2], v[3]};
        // The turn: the diagonals' (x2 - x0) x (x3 - x1).
        if (Turn(q[0], q[2], q[1], q[3], normal) < 0) std::swap(q[1], q[3]);
        m_Out.quads.insert(m_Out.quads.end(), q, q + 4);
        m_Out.faceOfQuad.push_back(face);
    }

    // The display facets of a face as they are: the mesh's triangles from `first` to before
    // `end` (all of them by default). Two triangles on the same three nodes turned against each
    // other (the faceter folds a face narrower than its tolerance so) enclose nothing: both go,
    // which leaves the sides they doubled to the face's other triangles.
    void AddFacets(int face, const cax_DisplayMesh& mesh, int first = 0, int end = -1) {
        if (end < 0 || end > mesh.elementCount) end = mesh.elementCount;
        std::vector<std::array<int, 3>> tris;
        std::vector<std::array<double, 3>> normals;
        std::map<std::array<int, 3>, std::vector<std::size_t>> byNodes;   // sorted nodes -> triangles
        for (int t = first; t < end; ++t) {
            std::array<int, 3> v;
            std::array<double, 3> normal = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const int n = mesh.elements[3 * t + k];
                const double p[3] = {mesh.positions[3 * n], mesh.positions[3 * n + 1], mesh.positions[3 * n + 2]};
                for (int c = 0; c < 3; ++c) normal[c] += mesh.normals[3 * n + c];
                v[static_cast<std::size_t>(k)] = Node(p);
            }
            std::array<int, 3> key = v;
            std::sort(key.begin(), key.end());
            byNodes[key].push_back(tris.size());
            tris.push_back(v);
            normals.push_back(normal);
        }
        std::vector<char> dropped(tris.size(), 0);
        for (const auto& [key, list] : byNodes)
            for (std::size_t i = 0; i < list.size(); ++i)
                for (std::size_t j = i + 1; j < list.size() && !dropped[list[i]]; ++j)
                    if (!dropped[list[j]] && Opposite(tris[list[i]], tris[list[j]])) dropped[list[i]] = dropped[list[j]] = 1;
        for (std::size_t t = 0; t < tris.size(); ++t)
            if (!dropped[t]) Triangle(face, tris[t][0], tris[t][1], tris[t][2], normals[t].data());
    }

private:
    SurfaceMesh& m_Out;

    // Whether b is a on the same nodes, turned the other way.
    static bool Opposite(const std::array<int, 3>& a, const std::array<int, 3>& b) {
        for (int k = 0; k < 3; ++k)
            if (b[static_cast<std::size_t>(k)] == a[0])
                return b[static_cast<std::size_t>((k + 1) % 3)] == a[2] && b[static_cast<std::size_t>((k + 2) % 3)] == a[1];
        return false;
    }

    std::map<std::array<float, 3>, int> m_Ids;

    // (x[b] - x[a]) x (x[d] - x[c]), dotted with the normal.
    double Turn(int a, int b, int c, int d, const double* normal) const {
        const float *xa = &m_Out.xyz[3 * static_cast<std::size_t>(a)], *xb = &m_Out.xyz[3 * static_cast<std::size_t>(b)];
        const float *xc = &m_Out.xyz[3 * static_cast<std::size_t>(c)], *xd = &m_Out.xyz[3 * static_cast<std::size_t>(d)];
        double u[3], w[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = static_cast<double>(xb[k]) - xa[k];
            w[k] = static_cast<double>(xd[k]) - xc[k];
        }
        return (u[1] * w[2] - u[2] * w[1]) * normal[0] + (u[2] * w[0] - u[0] * w[2]) * normal[1] +
               (u[0] * w[1] - u[1] * w[0]) * normal[2];
    }
};
