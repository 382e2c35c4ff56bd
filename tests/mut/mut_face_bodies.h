#pragma once
// Kernel bodies for the tests of the mesher utilities' face services, kept apart from the
// geometric model's headers (the kernel's entity-type constants and the model's component kinds
// share names).

#include <utility>
#include <vector>

class BODY;

namespace mut_test {

// One boundary piece in the plane z = 0: a line from `from` to `to`, or with `arc` a circular
// arc from `from` to `to` about `centre`, counter-clockwise unless `clockwise`.
struct Piece {
    double fromX, fromY, toX, toY;
    bool arc = false;
    double centreX = 0, centreY = 0;
    bool clockwise = false;
    // Otherwise, when not empty: a spline from `from` through these points to `to`, of degree 1
    // (a polyline) with `polyline`, else a cubic.
    std::vector<std::pair<double, double>> through = {};
    bool polyline = false;
};

Piece Arc(double fromX, double fromY, double toX, double toY, double centreX, double centreY, bool clockwise = false);
std::vector<Piece> Polygon(const std::vector<std::pair<double, double>>& corners);

// Starts the modeller with the attribute classes registered (once).
void Start();
// A planar sheet face bounded by the pieces, in a body of its own; null when the kernel refused.
BODY* BoundaryBody(const std::vector<Piece>& boundary);
// A face of the surface kind in a body of its own: 0 cylinder, 1 circular cone, 2 elliptic
// cylinder, 3 elliptic cone, 4 torus (radii 3, 1), 5 torus (1, 2), 6 torus (2, 2), 7 sphere, 8 plane,
// 9 a filling (spline) surface over four points not in a plane.
BODY* SurfaceFace(int which);
BODY* Block();           // [0, 10]^3
BODY* PlateWithHole();   // [-5, 5]^2 x [-1, 1] with a hole of radius 2 along z

}  // namespace mut_test
