#pragma once
// Free triangle meshing of one face at a uniform element size: the face's conforming Delaunay
// triangulation in its stretched parameter plane is the start mesh; boundary nodes go on the
// edges' curves, at the seeds given for an edge or else at equal arcs about the element size
// apart (so a round hole is meshed as its circle, not as the polygon of the triangulation's
// boundary points); then the triangle refiner fills the inside to the size and smooths it. The refiner works in the virtual plane, so faces whose
// virtual plane is a uniform stretch of the surface (planes, cylinders) keep their quality on the
// surface; nodes are mapped back to the surface at the end.
// That road is tri_ParamPlaneRoad; a face without a parameter plane of its own takes one of the
// others (tri_ClosedFaceRoad, tri_PolarFaceRoad, tri_SeamBandRoad), chosen in Mesh.
//
// The result is packed: node positions on the face (boundary nodes exactly on their edges'
// curves), triangles counter-clockwise in the parameter plane.
#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_FaceGI;
class tri_SizeLimit;

class tri_FreeFaceMesher {
public:
    // sag: the limit of a boundary chord's distance from its curve, as a fraction of the element
    // size; boundary nodes come closer than the size where the curve bends more.
    // area: on a planar face, the largest share of its area the meshed area may miss (the
    // segments its curved edges' chords cut off; 0, the default, for no bound): the chords of
    // every curved edge without seeds sag alike, no more than that share allows. Without it a
    // round hole costs the plate its chords' segments at the size: 1.2e-3 of a plate with a
    // hundred holes of radius 1.5 at a hundred thousand triangles, 1.2e-4 at a million. The sizes
    // inside grow back from the closer boundary nodes to the element size over a band around
    // each hole; the bound is not the default as that band costs such a plate 71 % more triangles
    // at a hundred thousand (none at a million) for a bound of 1e-4, and for 1e-5 49 % more at
    // half a million, 19 % at a million.
    explicit tri_FreeFaceMesher(const gml_FaceGI* face, double sag = 0.1, double area = 0.0)
        : m_Face(face), m_Sag(sag), m_Area(area) {}

    // The seeds of one of the face's coedges: points on its edge's curve (its ends may be left
    // out), where that edge's nodes go in place of equal arcs. Kept for later calls.
    void SetSeeds(const gml_CoedgeGI* coedge, std::vector<gsl_Point> points) { m_Seeds[coedge] = std::move(points); }

    // Whether each place on an edge (a seed or an equal arc) takes only the triangulation point
    // nearest it, the others deleted, rather than the points in turn taking the next free place.
    // Off by default; a face whose boundary fails the other way is tried again with it on.
    void SetOneClaimPerPlace(bool on) { m_OneClaimPerPlace = on; }

    // The smallest size inside the face (model units; 0, the default, for none): the sizes the
    // refiner grows from short boundary sides start no smaller (see tri_MeshRefiner's
    // SetSmallestSize). The boundary nodes stay at their seeds whatever their spacing.
    void SetSmallestSize(double size) { m_Smallest = size; }

    // A bound on the sizes inside the face (model units; null, the default, for none; it must
    // outlive Mesh): the sizes of the face's parameter plane road keep to it, the refiner's
    // front stepping down to it; where it does not bind the face meshes as without it.
    void SetSizeLimit(const tri_SizeLimit* limit) { m_Limit = limit; }

    // Meshes the face at element size `size` (model units); false with the reason in why when the
    // face cannot be triangulated or the refiner fails. An earlier result is dropped first.
    bool Mesh(double size, std::string& why);

    const std::vector<gsl_Point>& Nodes() const { return m_Nodes; }
    const std::vector<std::array<int, 3>>& Triangles() const { return m_Triangles; }
    // Whether each node lies on the face's boundary (on an edge or at a vertex).
    const std::vector<char>& OnBoundary() const { return m_OnBoundary; }
    // The face's parameters of each node where the road through the parameter plane made the
    // mesh (empty after the other roads): an inside node is the surface's point at its
    // parameters; a boundary node, put on its curve, lies near the surface's point at them.
    const std::vector<std::array<double, 2>>& Params() const { return m_Params; }

private:
    const gml_FaceGI* m_Face;
    double m_Sag;
    double m_Area;
    bool m_OneClaimPerPlace = false;
    double m_Smallest = 0.0;
    const tri_SizeLimit* m_Limit = nullptr;
    std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>> m_Seeds;
    std::vector<gsl_Point> m_Nodes;
    std::vector<std::array<int, 3>> m_Triangles;
    std::vector<char> m_OnBoundary;
    std::vector<std::array<double, 2>> m_Params;
};
