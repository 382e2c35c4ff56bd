#pragma once
// Helpers of the merger tests: node positions, their comparison and exception reasons.

#include <cmath>
#include <string>

#include "app/gsl/gsl_Point.h"
#include "msh/impl/msh_Mesh.h"
#include "mut/impl/mut_MesException.h"

namespace msh_test {

inline gsl_Point At(const msh_Mesh& mesh, unsigned node) {
    float xyz[3] = {0, 0, 0};
    mesh.GetNodeData().GetNodalCoord(node, xyz);
    return gsl_Point(xyz[0], xyz[1], xyz[2]);
}

inline bool Near(const gsl_Point& a, const gsl_Point& b, double tol = 1e-5) {
    return std::fabs(a.X() - b.X()) < tol && std::fabs(a.Y() - b.Y()) < tol && std::fabs(a.Z() - b.Z()) < tol;
}

// The first node of the mesh at the point; -1 when none.
inline int NodeAt(const msh_Mesh& mesh, const gsl_Point& p, double tol = 1e-5) {
    for (unsigned m = 0; m < mesh.GetNumNodes(); ++m)
        if (Near(At(mesh, m), p, tol)) return static_cast<int>(m);
    return -1;
}

inline std::string Reason(const mut_MesException& e) { return e.AsString().AsStdString(); }

}  // namespace msh_test
