#pragma once
// A face meshed without a parameter plane: the kernel's fine triangulation of the face, its
// boundary replaced by the seeds of the face's edges (each seed a boundary node, exactly at the
// seed, no two seeds at one node, the triangulation's own boundary points taken off), then
// remeshed to the size on the surface by local operations (tri_SurfaceRemesher). A face closed
// round on itself has its seam joined inside the mesh; a cone or sphere through a pole keeps
// its pole as a fixed inside node. Neither the triangulation's chords nor the surface's
// parameterisation have to be fit: every node moved or made is put on the surface, and
// triangles that cut across the face are refused by the remesher's every step.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_FaceGI;

class tri_FineFaceRoad {
public:
    // sag: the limit of a chord's distance from its curve or surface, as a fraction of the
    // element size (edges without seeds, and the size inside a curved face).
    explicit tri_FineFaceRoad(const gml_FaceGI* face, double sag = 0.1) : m_Face(face), m_Sag(sag) {}

    // The seeds of one of the face's coedges, points on its edge's curve, in place of equal arcs.
    void SetSeeds(const gml_CoedgeGI* coedge, std::vector<gsl_Point> points) { m_Seeds[coedge] = std::move(points); }

    // Meshes the face at element size `size`; false with the reason when the face cannot be
    // faceted, a seed cannot be put on the triangulation's boundary, a point of that boundary
    // cannot be taken off or triangles stray from the surface. An earlier result is dropped.
    bool Mesh(double size, std::string& why);

    const std::vector<gsl_Point>& Nodes() const { return m_Nodes; }
    // Turned alike; `NormalSign` says against the face's normal or along it.
    const std::vector<std::array<int, 3>>& Triangles() const { return m_Triangles; }
    // Whether each node is a boundary node (at a seed, a vertex or an equal arc of an edge).
    const std::vector<char>& OnBoundary() const { return m_OnBoundary; }
    int NormalSign() const { return m_Sign; }
    // The smallest angle of the mesh, degrees.
    double SmallestAngle() const { return m_Smallest; }

private:
    const gml_FaceGI* m_Face;
    double m_Sag;
    std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>> m_Seeds;
    std::vector<gsl_Point> m_Nodes;
    std::vector<std::array<int, 3>> m_Triangles;
    std::vector<char> m_OnBoundary;
    int m_Sign = 1;
    double m_Smallest = 0.0;
};
