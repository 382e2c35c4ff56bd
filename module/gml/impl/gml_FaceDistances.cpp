// Distances from a face to the faces of other parts (placed by a transform): the directional
// distance over the two display meshes, with an analytic reference for planes and cylinders
// that ends the search as soon as a pair of triangles reaches it; the kernel's distance up to
// a face; the distance from a point.
#include <cmath>

#include "aci/impl/aci_caxFaceOrient.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "app/gsl/gsl_DirectionalDistance.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_FaceGI.h"

namespace {

// Tolerances of the core-geometry singleton: the point tolerance and the angular tolerance.
double PointTol() { return gsl_Util::GetTolerance(0); }
double AngleTol() { return gsl_Util::GetTolerance(4); }

struct Plane {
    gsl_Point root;
    gsl_Vector normal;   // unit
};
struct Cylinder {
    gsl_Point root;
    gsl_Vector axis;   // unit
    double radius;
};

bool PlaneOf(const gml_FaceGI& face, const gsl_Matrix* m, Plane& out) {
    if (face.Type() != 1 || !face.GetPlaneSurfaceData(out.root, out.normal)) return false;
    if (m) {
        out.root = m->Transform(out.root);
        out.normal = m->Transform(out.normal);
    }
    return out.normal.Normalize();
}

// A circular cylinder: a cone whose half angle is below the angular tolerance and whose base is
// a circle (the radius is the length of the base's major axis).
bool CylinderOf(const gml_FaceGI& face, const gsl_Matrix* m, Cylinder& out) {
    if (face.Type() != 2) return false;
    gsl_Vector major;
    double ratio = 0.0, sine = 0.0, cosine = 0.0;
    if (!face.GetConeSurfaceData(out.root, out.axis, major, ratio, sine, cosine)) return false;
    if (!(AngleTol() > std::fabs(sine)) || std::fabs(std::fabs(ratio) - 1.0) > 1e-6) return false;
    out.radius = major.Length();
    if (m) {
        out.root = m->Transform(out.root);
        out.axis = m->Transform(out.axis);
    }
    return out.axis.Normalize() && out.radius > 0.0;
}

// Distance along the unit direction from the plane to the cylinder lying parallel to it.
bool PlaneToCylinder(const Plane& p, const Cylinder& c, const gsl_Vector& u, double& a) {
    if (!p.normal.IsOrthogonal(c.axis, AngleTol())) return false;
    const double along = std::fabs(p.normal.Dot(u));
    if (along <= AngleTol()) return false;   // moving parallel to the plane
    const double d = std::fabs(gsl_Vector(p.root, c.root).Dot(p.normal));
    if (!(d - PointTol() > c.radius)) return false;
    a = d / along - c.radius;
    return true;
}

// The distance the faces' surfaces give, when the pair of surfaces has one.
bool AnalyticReference(const gml_FaceGI& self, const gml_FaceGI& other, const gsl_Matrix& m, const gsl_Vector& u,
                       double& a) {
    Plane p, q;
    Cylinder c;
    if (PlaneOf(self, nullptr, p)) {
        if (PlaneOf(other, &m, q)) {
            if (!p.normal.IsOn(q.normal)) return false;
            const double along = std::fabs(p.normal.Dot(u));
            if (along <= AngleTol()) return false;
            // The planes' separation measured along the motion.
            a = std::fabs(gsl_Vector(p.root, q.root).Dot(p.normal)) / along;
            return true;
        }
        return CylinderOf(other, &m, c) && PlaneToCylinder(p, c, u, a);
    }
    return CylinderOf(self, nullptr, c) && PlaneOf(other, &m, q) && PlaneToCylinder(q, c, u, a);
}

bool Corners(const cax_DisplayMesh& mesh, int t, int out[3]) {
    for (int k = 0; k < 3; ++k) {
        out[k] = mesh.elements[3 * t + k];
        if (out[k] < 0 || out[k] >= mesh.nodeCount) return false;
    }
    return true;
}

gsl_Point NodeOf(const cax_DisplayMesh& mesh, int n) {
    const float* p = mesh.positions + 3 * n;
    return gsl_Point(p[0], p[1], p[2]);
}

}  // namespace

bool gml_FaceGI::GetDirectionalDistance(const gml_FaceGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                        const bool* flags, double& dist, gsl_Point* point) const {
    const cax_DisplayMesh* mine = GetDisplayMesh();
    const cax_DisplayMesh* theirs = other.GetDisplayMesh();
    if (!mine || !theirs || !mine->elements || !theirs->elements) return false;
    const gsl_Vector u = dir.NormalizedCopy();
    double reference = 0.0;
    const bool known = u.Length() > 0.0 && AnalyticReference(*this, other, m, u, reference);
    const double tol = PointTol();

    bool any = false;
    int a[3], b[3];
    for (int i = 0; i < mine->elementCount; ++i) {
        if (!Corners(*mine, i, a)) continue;
        const gsl_Point a0 = NodeOf(*mine, a[0]), a1 = NodeOf(*mine, a[1]), a2 = NodeOf(*mine, a[2]);
        for (int j = 0; j < theirs->elementCount; ++j) {
            if (!Corners(*theirs, j, b)) continue;
            const gsl_Point b0 = m.Transform(NodeOf(*theirs, b[0]));
            const gsl_Point b1 = m.Transform(NodeOf(*theirs, b[1]));
            const gsl_Point b2 = m.Transform(NodeOf(*theirs, b[2]));
            if (gsl_TriTriMinDirectionalDist(dir, a0, a1, a2, b0, b1, b2, flags, 0, point, dist)) any = true;
            if (any && known && std::fabs(reference - std::fabs(dist)) < tol) return true;
        }
    }
    return any;
}

bool gml_FaceGI::GetDirectionalDistanceFromEdges(const gml_FaceGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                                 const bool*, double& dist) const {
    gsl_Point root;
    gsl_Vector normal;
    GetPlaneSurfaceData(root, normal);
    cax_ENTITY self = CaxRepresentation();
    cax_ENTITY target = other.CaxRepresentation();
    cax_Point p = GslToCax(root);
    cax_Vector n = GslToCax(normal);
    cax_Vector d = GslToCax(dir);
    cax_Transform t = GslToCax(m);
    return cax_Face_DistanceUpToFace(&self, &p, &n, &d, &target, &t, PointTol(), &dist) == 0;
}

bool gml_FaceGI::GetDistanceFromPoint(const gsl_Point& p, const gsl_Matrix& m, double& dist) const {
    const gsl_Point q = m.IsIdentity() ? p : m.InverseRigidTransform().Transform(p);
    cax_FACE f = Face();
    cax_Point c = GslToCax(q);
    return cax_Face_DistanceFromPoint(&f, &c, &dist) == 0;
}
