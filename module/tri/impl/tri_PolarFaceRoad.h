#pragma once
// Free meshing of the faces that have no parameter plane of their own: a face with one singular
// point (a cone's apex, a sphere's pole: one side of its parameter plane is that point), and a
// face closed round its surface between two loops that go round it without a seam (a hole's
// wall, a band of a sphere or torus). Such a face is meshed in a polar plane whose angle is the
// parameter that goes round. Round a point the radius is the distance from it along the surface:
// radial lengths are the surface's, the circles keep their share of the turn, so a cone's are
// shortened by the sine of its half angle. On a ring the radius grows as the exponential of the
// distance across over the circle's radius: the map is conformal, angles are the surface's and
// sizes follow the map's scale. A triangle below the smallest angle on the surface refuses the
// face. The face's boundary (its edges other than seams and the point's degenerate edge) must
// wind once round the origin per loop; the start mesh is the fan from the point or the band
// zipped between the two loops, then the triangle refiner fills it to the size and smooths it.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_FaceGI;

class tri_PolarFaceRoad {
public:
    using SeedMap = std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>>;
    // The smallest angle on the surface (degrees) of a triangle the road hands over.
    static constexpr double kSmallestAngle = 10.0;

    tri_PolarFaceRoad(const gml_FaceGI* face, double size, double sag, const SeedMap& seeds)
        : m_Face(face), m_Size(size), m_Sag(sag), m_Seeds(seeds) {}

    // The smallest size (0: none): the size inside is held to the sag limit no further down.
    void SetSmallestSize(double size) { m_Smallest = size > 0.0 ? size : 0.0; }

    // Nodes on the face, triangles counter-clockwise in the face's parameter plane (as the free
    // face mesher gives them), whether each node lies on the boundary (the point itself counts:
    // it is the face's vertex). False with the reason when the face is not of this kind or the
    // mesh falls short.
    bool Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles, std::vector<char>& boundary,
             std::string& why);

    // The face's one singular point where its parameter plane closes to a point (a cone's apex, a
    // sphere's pole) and the face reaches it; false when it has none or more than one.
    bool SingularPoint(gsl_Point& point) {
        std::string why;
        if (!FindApex(why)) return false;
        point = m_Apex;
        return true;
    }

private:
    // A point of the face in the polar plane and back.
    gsl_Point ToPlane(const gsl_Point& onFace) const;
    gsl_Point ToFace(const gsl_Point& plane) const;
    double RadiusAt(double b) const;
    double ParamAtRadius(double rho) const;
    double ScaleAt(double b) const;
    bool FindApex(std::string& why);
    bool FindRing(std::string& why);

    const gml_FaceGI* m_Face;
    double m_Size;
    double m_Sag;
    double m_Smallest = 0.0;
    const SeedMap& m_Seeds;
    // The periodic parameter (0: u, 1: v), its period and the origin of the angle; the radial
    // parameter runs from m_BApex (the point) to m_BFar.
    int m_Periodic = 0;
    double m_Period = 0.0, m_ARef = 0.0, m_BApex = 0.0, m_BFar = 0.0;
    gsl_Point m_Apex;
    // The plane's radius at equal steps of the radial parameter: round a point the arc length
    // from it; on a ring conformal (below), with the circles' own radii.
    std::vector<double> m_Radius;
    std::vector<double> m_Circle;
    bool m_Ring = false;
};
