#pragma once
// A face's quad-dominant mesh as the QMorph mesher left it, and the checks it must pass before
// it stands in the surface: its boundary still the one its triangles had (the neighbouring
// faces meet it there) and no quad folded. A face that fails them is meshed as triangles.

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

class tri_MeshRefiner;
class tri_QMorphMesher;

// The refiner's elements as corner lists in `out`, a quad once for its two triangles (qmorph
// may be null: triangles only); the fourth corner of a triangle is -1. False when the QMorph
// mesher gives an element no corners.
bool FaceElements(const tri_MeshRefiner& refiner, const tri_QMorphMesher* qmorph, std::vector<std::array<int, 4>>& out);

// The refiner's node coordinates by node id (a deleted node's are zero).
std::vector<std::array<double, 3>> FaceNodes(const tri_MeshRefiner& refiner);

// The sides that only one of the elements has, each by its ends' coordinates (the smaller end
// first): the face's boundary as the neighbouring faces see it.
std::set<std::array<double, 6>> FreeSides(const std::vector<std::array<double, 3>>& nodes,
                                          const std::vector<std::array<int, 4>>& elements);

// Whether a quad (corners in order) has a corner turned against its normal, the cross product of
// its diagonals: folded or not convex, inverted for analysis.
template <class P>
bool QuadFolded(const P* const p[4]) {
    double d1[3], d2[3];
    for (int c = 0; c < 3; ++c) d1[c] = double(p[2][c]) - p[0][c], d2[c] = double(p[3][c]) - p[1][c];
    const double normal[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
    for (int c = 0; c < 4; ++c) {
        const P *a = p[(c + 3) % 4], *b = p[c], *e = p[(c + 1) % 4];
        double u[3], w[3];
        for (int x = 0; x < 3; ++x) u[x] = double(b[x]) - a[x], w[x] = double(e[x]) - b[x];
        const double turn[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (turn[0] * normal[0] + turn[1] * normal[1] + turn[2] * normal[2] <= 0.0) return true;
    }
    return false;
}

// Whether a quad (corners in order) goes to the tetrahedra split along its diagonal 0-2 (else
// 1-3): the shorter one.
template <class P>
bool SplitAlong02(const P* const p[4]) {
    double d02 = 0.0, d13 = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double x = double(p[0][c]) - p[2][c], y = double(p[1][c]) - p[3][c];
        d02 += x * x, d13 += y * y;
    }
    return d02 <= d13;
}

// Of every quad of a surface (corners in order, 4 a quad; xyz 3 coordinates a node), whether it
// goes to the tetrahedra split along its diagonal 0-2 (else 1-3): the shorter one, unless a half
// along it has the three corners of an element of another face, or of a half of one, where the
// other's halves have none. A face that reaches round a corner of its neighbour, tangent to it
// there (a tube cut by a plane that touches it), can have a quad over that corner whose half
// along the shorter diagonal is the neighbour's triangle there: the two faces would close a
// pocket of no volume, the side across the corner shared by four triangles.
std::vector<char> QuadSplits(const std::vector<float>& xyz, const std::vector<int>& triangles,
                             const std::vector<int>& faceOfTriangle, const std::vector<int>& quads,
                             const std::vector<int>& faceOfQuad);

// The faces with a triangle of their own (not a quad's half) whose three corners are those of an
// element of another face, with the quads split as QuadSplits splits them: the pocket no other
// diagonal closes, where a face's triangle across a corner of its neighbour lies in the
// neighbour's plane. Meshed as triangles, such a face keeps a node inside that corner.
std::set<int> FacesOfPocketTriangles(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                     const std::vector<int>& faceOfTriangle, const std::vector<int>& quads,
                                     const std::vector<int>& faceOfQuad);

// The smallest corner angle, degrees, of the two triangles a quad (corners in order) is split
// into for the tetrahedra (along 0-2 or 1-3): a long thin quad keeps its corners near 90 degrees,
// but its halves are needles.
template <class P>
double SplitSmallestAngle(const P* const p[4], bool along02) {
    const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
    double least = 180.0;
    for (const auto& h : halves)
        for (int k = 0; k < 3; ++k) {
            const P *a = p[(h[k] + (along02 ? 0 : 1)) % 4], *b = p[(h[(k + 1) % 3] + (along02 ? 0 : 1)) % 4],
                    *c = p[(h[(k + 2) % 3] + (along02 ? 0 : 1)) % 4];
            double u[3], w[3];
            for (int x = 0; x < 3; ++x) u[x] = double(b[x]) - a[x], w[x] = double(c[x]) - a[x];
            const double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
            least = std::min(least, std::atan2(sine, u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) * 180.0 / 3.14159265358979323846);
        }
    return least;
}
template <class P>
double SplitSmallestAngle(const P* const p[4]) {
    return SplitSmallestAngle(p, SplitAlong02(p));
}

// Why the quad-dominant elements of a face cannot stand (empty when they can): `before` is
// FreeSides of its triangles before the QMorph mesher ran.
std::string QuadFaceFault(const std::vector<std::array<double, 3>>& nodes, const std::vector<std::array<int, 4>>& elements,
                          const std::set<std::array<double, 6>>& before);
