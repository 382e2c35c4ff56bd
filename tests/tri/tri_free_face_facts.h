#pragma once
// What the free face mesher's suites measure of its mesh: area, smallest angle, boundary sides
// and how the triangles turn.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FreeFaceMesher.h"

namespace tri_face_facts {

inline double Angle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
    const double v[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::atan2(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) *
           180.0 / M_PI;
}

struct Facts {
    double area = 0.0;
    double smallest = 180.0;
    int up = 0, down = 0;  // triangles by the sign of their normal along `axis`
    // Boundary sides (packed node pairs), found as the sides of one triangle only.
    std::vector<std::pair<int, int>> boundary;
};

inline Facts Measure(const tri_FreeFaceMesher& m, int axis) {
    Facts f;
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : m.Triangles()) {
        const gsl_Point &a = m.Nodes()[t[0]], &b = m.Nodes()[t[1]], &c = m.Nodes()[t[2]];
        const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
        const double v[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        f.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        (n[axis] > 0.0 ? f.up : f.down) += 1;
        f.smallest = std::min({f.smallest, Angle(a, b, c), Angle(b, c, a), Angle(c, a, b)});
        for (int k = 0; k < 3; ++k) ++uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
    }
    for (const auto& [side, count] : uses)
        if (count == 1) f.boundary.push_back(side);
    return f;
}

// The sign of the triangles' normals against the face's (+1 all along it, -1 all against it, 0
// mixed).
inline int Turn(const tri_FreeFaceMesher& m, const gml_FaceGI& face) {
    int up = 0, down = 0;
    for (const auto& t : m.Triangles()) {
        const gsl_Point &a = m.Nodes()[t[0]], &b = m.Nodes()[t[1]], &c = m.Nodes()[t[2]];
        const gsl_Point mid((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
        gsl_Vector n;
        face.EvaluateNormal(n, mid);
        const gsl_Vector s = gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z())
                                 .Cross(gsl_Vector(c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()));
        (s.Dot(n) > 0.0 ? up : down) += 1;
    }
    return down == 0 ? 1 : up == 0 ? -1 : 0;
}

}  // namespace tri_face_facts
