#pragma once
// Free meshing of a face closed round its surface between two loops that go round it (a seam
// edge of its own, if any, is no boundary here: no other face meets it there), and any number of
// loops inside the band (a slot through the wall), in its unrolled plane (tri_BandPlane): the
// arc length round the turn one way, the arc length across the other. The turn is the one the
// boundary winds round, not the surface's parameter range (a surface of revolution trimmed to a
// band reports its whole range). The band is cut along a seam line from a node of one loop to the
// node of the other nearest it round the turn, clear of the loops inside; the cut band is one
// polygon whose holes are those loops, the seam's nodes on both of its sides at the same places;
// its ears are the start mesh, the triangle refiner fills it to the size and smooths it, and the
// seam's two sides are joined again into one line of nodes inside the face. Where the band
// narrows to a pinch the plane does too, and only the boundary's nodes stand there.
//
// The polar road's conformal plane (tri_PolarFaceRoad) holds the angles only for triangles small
// against the circle's radius: its scale grows as the exponential of the distance across over
// that radius, 2.5 times across one triangle of a size equal to it, where the unrolled plane
// keeps a cylinder's lengths at any size.
#include <array>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "tri/impl/tri_BandPlane.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceTurn.h"

class gml_FaceGI;
class tri_MeshRefiner;

class tri_SeamBandRoad {
public:
    // The smallest angle on the surface (degrees) of a triangle the road hands over.
    static constexpr double kSmallestAngle = 10.0;
    // The least where the band pinches and its boundary nodes alone make the triangles there.
    static constexpr double kPinchAngle = 1.0;
    // The least number of sides round the turn inside the band: a side no longer than an eighth
    // of the length round turns the surface's normal by 45 degrees at most, well inside the 60
    // the job's check of a face's triangles allows (a sixth leaves the pins' meshes so coarse
    // that the tetrahedra round them lose quality).
    static constexpr int kSidesRoundTurn = 8;

    tri_SeamBandRoad(const gml_FaceGI* face, double size, double sag, const tri_SeedMap& seeds)
        : m_Face(face), m_Size(size), m_Sag(sag), m_Seeds(seeds) {}

    // The smallest size (0: none): the size inside is held to the sag limit no further down.
    void SetSmallestSize(double size) { m_Smallest = size > 0.0 ? size : 0.0; }

    // Nodes on the face, triangles counter-clockwise in the face's parameter plane, whether each
    // node lies on the boundary (the seam's nodes do not). False with the reason when the face
    // is not of this kind or the mesh falls short.
    bool Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles, std::vector<char>& boundary,
             std::string& why);

private:
    bool FindBand(const std::vector<gsl_Point>& points, const std::vector<std::vector<int>>& loops, std::string& why);
    bool AtPinch(double x, const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) const;
    void SmoothSeam(tri_MeshRefiner& refiner, const std::vector<int>& left, const std::vector<int>& right) const;

    const gml_FaceGI* m_Face;
    double m_Size;
    double m_Sag;
    double m_Smallest = 0.0;
    const tri_SeedMap& m_Seeds;
    // The parameter round the turn (0: u, 1: v), its period and origin; the other parameter's
    // range across, as the face's boundary spans it.
    tri_FaceTurn m_Band;
    // The unrolled plane, its x taken from the cut (x 0 there).
    tri_BandPlane m_Plane;
    double m_Turn = 0.0;
    double m_CutX = 0.0;
    // The boundary points' parameters, from the face.
    std::vector<gsl_Point> m_UV;
};
