#pragma once
// A face meshed in 3-D from its boundary nodes by an advancing front: the seeds of its edges
// (each one boundary node, exactly at the seed) make the front, and triangles grow inwards from
// its shortest side, each new point put on the surface at the size and kept inside the front,
// until the front closes on itself; the flips and smoothing of the surface remesher then improve
// the inside. Neither a parameter plane nor a triangulation of the face's own is used, so a face
// whose fine triangulation folds over itself (a spline with a bad parameterisation), a seam or
// periodic face and one through a pole go as any other.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_FaceGI;

class tri_FrontFaceRoad {
public:
    // sag: the limit of a chord's distance from its curve or surface, as a fraction of the size.
    explicit tri_FrontFaceRoad(const gml_FaceGI* face, double sag = 0.1) : m_Face(face), m_Sag(sag) {}

    // The seeds of one of the face's coedges, points on its edge's curve, in place of equal arcs.
    void SetSeeds(const gml_CoedgeGI* coedge, std::vector<gsl_Point> points) { m_Seeds[coedge] = std::move(points); }

    // Meshes the face at element size `size`; false with the reason when its boundary does not
    // close into loops, the side of a loop the face lies on cannot be told, or the front cannot
    // close. An earlier result is dropped.
    bool Mesh(double size, std::string& why);

    const std::vector<gsl_Point>& Nodes() const { return m_Nodes; }
    // Turned alike; `NormalSign` says against the face's normal or along it.
    const std::vector<std::array<int, 3>>& Triangles() const { return m_Triangles; }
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
