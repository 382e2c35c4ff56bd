#pragma once
// Free meshing of a face with no boundary of its own (every edge a seam or a singular point's
// degenerate edge): a whole sphere (closed round its turn, a singular point at each end across)
// and a whole torus (closed both ways). The face is cut across its turn along circles of the
// parameter that goes round: a sphere into two caps at the circle halfway between its points, a
// torus along one circle into a band whose two sides are that circle. Each piece is meshed in a
// conformal polar plane (its angle the turn, its radius growing as the exponential of the
// distance across over the circle's radius; round a point that is the stereographic plane), so
// the refiner's angles are the surface's and sizes follow the map's scale. The start mesh is
// rows of nodes on circles about the element size apart, zipped by angle; the cut circles' nodes
// are fixed at equal arcs and joined again, so the result is one closed mesh of the face.
#include <array>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "tri/impl/tri_FaceTurn.h"

class gml_FaceGI;

class tri_ClosedFaceRoad {
public:
    // The smallest angle on the surface (degrees) of a triangle the road hands over.
    static constexpr double kSmallestAngle = 10.0;

    tri_ClosedFaceRoad(const gml_FaceGI* face, double size, double sag) : m_Face(face), m_Size(size), m_Sag(sag) {}

    // The smallest size (0: none): the size inside is held to the sag limit no further down.
    void SetSmallestSize(double size) { m_Smallest = size > 0.0 ? size : 0.0; }

    // Whether the face has no edge other than seams and degenerate edges.
    static bool Applies(const gml_FaceGI* face, double size);

    // Nodes on the face, triangles counter-clockwise in the face's parameter plane, whether each
    // node lies on the boundary (only the face's vertices: a pole, where the seams cross). False
    // with the reason when the face is not of this kind or the mesh falls short.
    bool Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles, std::vector<char>& boundary,
             std::string& why);

private:
    // One piece: across from bStart (a singular point or a circle) to the circle at bEnd.
    struct Piece {
        std::vector<gsl_Point> nodes;
        std::vector<std::array<int, 3>> triangles;
        std::vector<int> first, last;  // packed nodes of the start circle (none round a point) and the end one
        std::vector<char> needle;      // by packed node: in the needle round a cusp
    };
    bool FindShape(std::string& why);
    bool MeshPiece(double bStart, double bEnd, bool fromPoint, Piece& piece, std::string& why) const;
    tri_FaceTurn Turn() const { return {m_Face, m_Periodic, m_Period, m_ARef, m_BLow, m_BHigh}; }
    gsl_Point At(double a, double b) const;
    double CircleRadius(double b) const;
    double Across(double a, double from, double to, int chords) const;

    const gml_FaceGI* m_Face;
    double m_Size;
    double m_Sag;
    double m_Smallest = 0.0;
    // The parameter round the turn (0: u, 1: v), its period and the angle's origin; the other's
    // range across, and for a torus its period (0 for a sphere).
    int m_Periodic = 0;
    double m_Period = 0.0, m_ARef = 0.0, m_BLow = 0.0, m_BHigh = 0.0, m_BPeriod = 0.0;
    // The torus's cut and the sphere's middle circle (radial parameter).
    double m_BCut = 0.0;
    // The element size inside, held to the sag limit where the surface bends most.
    double m_Inside = 0.0;
};
