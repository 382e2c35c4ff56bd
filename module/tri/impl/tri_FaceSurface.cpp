#include "tri/impl/tri_FaceSurface.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_FaceGI.h"
#include "vtp/impl/vtp_Face.h"

namespace {

// The most a side may turn the surface's normal, radians.
constexpr double kTurn = 0.5;
// The most a virtual face's normal may turn over one element, radians, for a face among its
// several to give its normal: past that (a round of under half the element size merged into its
// neighbours) no triangle of the mesh follows the round, and its normal would refuse them all.
constexpr double kTightBend = 2.0;
// How fast the size may grow away from the boundary, per unit of distance.
constexpr double kGrading = 0.5;


}  // namespace

tri_FaceSurface::tri_FaceSurface(const gml_FaceGI& face, double size)
    : m_Face(face), m_Virtual(face.IsMultiFace() ? dynamic_cast<const vtp_Face*>(&face) : nullptr), m_Size(size) {
    gsl_Point root;
    gsl_Vector normal;
    if (!face.IsMultiFace() && face.Type() == 1 && face.GetPlaneSurfaceData(root, normal) && normal.Length() > 0.0) {
        m_Plane = true;
        const double l = normal.Length();
        m_Root = tri_Of(root);
        m_Normal = {normal.StoredX() / l, normal.StoredY() / l, normal.StoredZ() / l};
    }
}

bool tri_FaceSurface::Project(const tri_Vec3& point, tri_Vec3& foot) const {
    if (m_Plane) {
        const double d = (point[0] - m_Root[0]) * m_Normal[0] + (point[1] - m_Root[1]) * m_Normal[1] +
                         (point[2] - m_Root[2]) * m_Normal[2];
        foot = {point[0] - d * m_Normal[0], point[1] - d * m_Normal[1], point[2] - d * m_Normal[2]};
        return true;
    }
    gsl_Point uv, f;
    if (m_Virtual) {
        // A virtual face of several: the foot on the face that holds it. The nearest of their
        // surfaces alone would do no more than a face's own surface does (which the roads keep to
        // by the turn of their triangles), and past a face's edge, where the next face meets it
        // along the tangent (a round between two planes), a surface that goes on beyond it turns
        // the way its face does: a node moved there stays turned along it and walks off the
        // virtual face, or onto its boundary.
        if (!m_Virtual->GetChildFaceContainingProjectedPoint(tri_At(point), f, -1.0)) return false;
    } else {
        m_Face.EvaluateParameters(uv, tri_At(point));
        m_Face.EvaluatePositionAtUV(f, uv.X(), uv.Y());
    }
    foot = tri_Of(f);
    return std::isfinite(foot[0]) && std::isfinite(foot[1]) && std::isfinite(foot[2]);
}

bool tri_FaceSurface::Normal(const tri_Vec3& point, tri_Vec3& normal) const {
    if (m_Plane) {
        normal = m_Normal;
        return true;
    }
    gsl_Vector n;
    if (m_Virtual) {
        // The normal of the face that holds the point's foot, for the same reason.
        gsl_Point foot;
        const gml_FaceGI* child = m_Virtual->GetChildFaceContainingProjectedPoint(tri_At(point), foot, -1.0);
        if (!child || child->EvaluateNormal(n, foot) == 0) return false;
        // The triangles there are judged by the normals of their other corners, or against
        // their neighbours.
        if (m_Size > 0.0 && m_Virtual->ChildCount() > 1) {
            double k1 = 0.0, k2 = 0.0;
            child->EvalPrincipalCurvature(foot, k1, k2);
            if (std::max(std::fabs(k1), std::fabs(k2)) * m_Size > kTightBend) return false;
        }
    } else if (m_Face.EvaluateNormal(n, tri_At(point)) == 0) {
        return false;
    }
    const double l = n.Length();
    if (!(l > 0.0)) return false;
    normal = {n.StoredX() / l, n.StoredY() / l, n.StoredZ() / l};
    return true;
}

tri_FaceSizeField::tri_FaceSizeField(const gml_FaceGI& face, double size, double sag, double inside,
                                     const std::vector<gsl_Point>& points, const std::vector<std::vector<int>>& chains)
    : m_Face(face), m_Size(size), m_Sag(sag), m_Inside(inside), m_Planar(face.Type() == 1), m_Spacing(points.size(), size) {
    for (const auto& c : chains)
        for (std::size_t i = 0; i < c.size(); ++i)
            for (std::size_t j : {i - 1, i + 1})
                if (j < c.size())
                    m_Spacing[c[i]] = std::min(m_Spacing[c[i]], points[c[i]].GetDistance(points[c[j]]));
    for (std::size_t a = 0; a < points.size(); ++a) m_Anchors.emplace_back(tri_Of(points[a]), m_Spacing[a]);
}

double tri_FaceSizeField::operator()(const tri_Vec3& x) const {
    double h = m_Inside;
    // On a radius far below the size the sag alone lets a side go round a third of the circle.
    if (!m_Planar && m_Sag > 0.0) {
        double k1 = 0.0, k2 = 0.0;
        m_Face.EvalPrincipalCurvature(tri_At(x), k1, k2);
        const double bend = std::max(std::fabs(k1), std::fabs(k2));
        if (std::isfinite(bend) && bend > 0.0)
            h = std::min(h, std::max(0.25 * m_Inside, std::min(std::sqrt(8.0 * m_Sag * m_Size / bend), kTurn / bend)));
    }
    for (const auto& [p, s] : m_Anchors) h = std::min(h, s + kGrading * tri_Distance(x, p));
    return h;
}
