#pragma once
// What a road that meshes a face on its surface (tri_FineFaceRoad, tri_FrontFaceRoad) takes and
// gives: the seeds of the face's coedges in, nodes on the surface and triangles turned alike
// out, each seed one boundary node exactly at it.
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_FaceGI;
class tri_FaceSurface;
class tri_SizeLimit;
class tri_SurfaceRemesher;

class tri_SurfaceRoad {
public:
    // sag: the limit of a chord's distance from its curve or surface, as a fraction of the
    // element size (edges without seeds, and the size inside a curved face).
    tri_SurfaceRoad(const gml_FaceGI* face, double sag) : m_Face(face), m_Sag(sag) {}
    virtual ~tri_SurfaceRoad() = default;

    // The seeds of one of the face's coedges, points on its edge's curve, in place of equal arcs.
    void SetSeeds(const gml_CoedgeGI* coedge, std::vector<gsl_Point> points) { m_Seeds[coedge] = std::move(points); }
    // A bound on the sizes inside the face (model units; null for none; it must outlive Mesh).
    void SetSizeLimit(const tri_SizeLimit* limit) { m_Limit = limit; }
    // The smallest size inside the face (model units; 0, the default, for none): the size the
    // face's bend holds the inside to goes no lower. The boundary nodes stay at their seeds, and
    // the inside still grades down to seeds closer than it.
    void SetSmallestSize(double size) { m_SmallestSize = size > 0.0 && std::isfinite(size) ? size : 0.0; }

    // Meshes the face at element size `size`; false with the reason. An earlier result is dropped.
    virtual bool Mesh(double size, std::string& why) = 0;

    const std::vector<gsl_Point>& Nodes() const { return m_Nodes; }
    // Turned alike; `NormalSign` says against the face's normal or along it.
    const std::vector<std::array<int, 3>>& Triangles() const { return m_Triangles; }
    // Whether each node is a boundary node (at a seed, a vertex or an equal arc of an edge).
    const std::vector<char>& OnBoundary() const { return m_OnBoundary; }
    // By node, the face's parameters of its point where the road's surface kept them (its feet
    // on a spline face), else NaN; empty where the road kept none.
    const std::vector<std::array<double, 2>>& Params() const { return m_Params; }
    int NormalSign() const { return m_Sign; }
    // The smallest angle of the mesh, degrees.
    double SmallestAngle() const { return m_Smallest; }

protected:
    // Drops an earlier result; false with the reason when the size is not positive.
    bool Start(double size, std::string& why);
    // Drops the result (one the road then refuses).
    void Drop();
    // Takes the remesher's living nodes and triangles as the result, the remesher's nodes
    // `boundary` (gone ones left out) its boundary nodes; false when no triangle is left.
    // `surface`, the road's, gives the nodes' parameters it kept; `renumbered`, when given, gets
    // each remesher node's number in the result (-1 for a gone one).
    bool Finish(const tri_SurfaceRemesher& r, const std::vector<int>& boundary, std::string& why,
                const tri_FaceSurface* surface = nullptr, std::vector<int>* renumbered = nullptr);

    const gml_FaceGI* m_Face;
    double m_Sag;
    const tri_SizeLimit* m_Limit = nullptr;
    double m_SmallestSize = 0.0;
    std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>> m_Seeds;

private:
    std::vector<gsl_Point> m_Nodes;
    std::vector<std::array<int, 3>> m_Triangles;
    std::vector<char> m_OnBoundary;
    std::vector<std::array<double, 2>> m_Params;
    int m_Sign = 1;
    double m_Smallest = 0.0;
};
