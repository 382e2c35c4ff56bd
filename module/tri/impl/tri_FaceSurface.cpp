#include "tri/impl/tri_FaceSurface.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_SizeLimit.h"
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
// The fewest boundary points whose size field finds the near ones by place, not by a walk.
constexpr std::size_t kManyAnchors = 256;
// The most cubes of the anchors' grid a size looks over before it walks them all.
constexpr double kMostCubes = 8.0;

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
    if (tri_FaceFeet::Serves(face)) m_Feet = std::make_unique<tri_FaceFeet>(face, true);
}

bool tri_FaceSurface::ProjectNear(const tri_Vec3& point, const tri_Vec3& near, tri_Vec3& foot) const {
    if (!m_Feet) return Project(point, foot);
    return m_Feet->Foot(point, &near, foot);
}

bool tri_FaceSurface::NormalNear(const tri_Vec3& point, const tri_Vec3& near, tri_Vec3& normal) const {
    if (!m_Feet) return Normal(point, normal);
    return m_Feet->NormalAt(m_Feet->Find(point, &near), normal);
}

bool tri_FaceSurface::Parameters(const tri_Vec3& point, double& u, double& v) const {
    if (!m_Feet) return false;
    const tri_FaceFeet::UV uv = m_Feet->Find(point);
    u = uv[0], v = uv[1];
    return true;
}

bool tri_FaceSurface::KnownParameters(const tri_Vec3& point, double& u, double& v) const {
    tri_FaceFeet::UV uv{};
    if (!m_Feet || !m_Feet->Known(point, uv)) return false;
    u = uv[0], v = uv[1];
    return true;
}

bool tri_FaceSurface::Project(const tri_Vec3& point, tri_Vec3& foot) const {
    if (m_Plane) {
        const double d = (point[0] - m_Root[0]) * m_Normal[0] + (point[1] - m_Root[1]) * m_Normal[1] +
                         (point[2] - m_Root[2]) * m_Normal[2];
        foot = {point[0] - d * m_Normal[0], point[1] - d * m_Normal[1], point[2] - d * m_Normal[2]};
        return true;
    }
    if (m_Feet) return m_Feet->Foot(point, nullptr, foot);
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
    if (m_Feet) return m_Feet->NormalAt(m_Feet->Find(point), normal);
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
                                     const std::vector<gsl_Point>& points, const std::vector<std::vector<int>>& chains,
                                     const tri_FaceSurface* surface, const tri_SizeLimit* limit)
    : m_Face(face), m_Surface(surface), m_Limit(limit && !limit->Empty() ? limit : nullptr), m_Size(size), m_Sag(sag),
      m_Inside(inside), m_Planar(face.Type() == 1), m_Spacing(points.size(), size), m_Near(inside) {
    for (const auto& c : chains)
        for (std::size_t i = 0; i < c.size(); ++i)
            for (std::size_t j : {i - 1, i + 1})
                if (j < c.size())
                    m_Spacing[c[i]] = std::min(m_Spacing[c[i]], points[c[i]].GetDistance(points[c[j]]));
    for (std::size_t a = 0; a < points.size(); ++a) m_Anchors.emplace_back(tri_Of(points[a]), m_Spacing[a]);
    if (m_Anchors.size() >= kManyAnchors && std::isfinite(inside) && inside > 0.0) {
        m_ByPlace = true;
        m_LeastSpacing = *std::min_element(m_Spacing.begin(), m_Spacing.end());
        for (std::size_t a = 0; a < m_Anchors.size(); ++a) {
            const int i = static_cast<int>(a);
            m_Near.Insert({i, i}, m_Anchors[a].first, m_Anchors[a].first);
        }
    }
}

double tri_FaceSizeField::operator()(const tri_Vec3& x) const {
    double h = m_Inside;
    // On a radius far below the size the sag alone lets a side go round a third of the circle.
    if (!m_Planar && m_Sag > 0.0) {
        double k1 = 0.0, k2 = 0.0, u = 0.0, v = 0.0;
        if (m_Surface && m_Surface->Parameters(x, u, v))
            m_Face.EvalPrincipalCurvatureAtUV(u, v, k1, k2);
        else
            m_Face.EvalPrincipalCurvature(tri_At(x), k1, k2);
        const double bend = std::max(std::fabs(k1), std::fabs(k2));
        if (std::isfinite(bend) && bend > 0.0)
            h = std::min(h, std::max(0.25 * m_Inside, std::min(std::sqrt(8.0 * m_Sag * m_Size / bend), kTurn / bend)));
    }
    // The bound from outside the face, where there is one, over what the face's own anchors give.
    auto limited = [&](double v) { return m_Limit ? std::min(v, m_Limit->At(tri_At(x))) : v; };
    auto walk = [&] {
        for (const auto& [p, s] : m_Anchors) h = std::min(h, s + kGrading * tri_Distance(x, p));
        return h;
    };
    if (!m_ByPlace || !std::isfinite(h)) return limited(walk());
    // The anchors within a reach, the reach grown until none farther can take the size below
    // what the nearer gave (an anchor at d gives at least the least spacing + grading d): the
    // same least as the walk over all, the near ones mostly deciding it at once. A reach of many
    // cubes walks them all.
    for (double reach = m_Near.Cube(); reach <= kMostCubes * m_Near.Cube(); reach *= 2.0) {
        m_Near.Each(x, reach, [&](const tri_SideGrid::Side& side) {
            const auto& [p, s] = m_Anchors[static_cast<std::size_t>(side.first)];
            h = std::min(h, s + kGrading * tri_Distance(x, p));
        });
        if (!(m_LeastSpacing + kGrading * reach < h)) return limited(h);
    }
    return limited(walk());
}

bool tri_TurnsInsideOut(const gml_FaceGI& face, int steps) {
    if (face.IsMultiFace() || steps < 1) return false;
    double lo[2], hi[2];
    face.ParameterRangeUV(lo[0], hi[0], lo[1], hi[1]);
    const int n = steps + 1;
    // The grid's normals, and whether each has one (none at a singular point).
    std::vector<gsl_Vector> normal(static_cast<std::size_t>(n * n));
    std::vector<char> has(normal.size(), 0);
    auto uv = [&](int i, int j) {
        return std::pair<double, double>{lo[0] + (hi[0] - lo[0]) * i / steps, lo[1] + (hi[1] - lo[1]) * j / steps};
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto [u, v] = uv(i, j);
            const auto k = static_cast<std::size_t>(j * n + i);
            has[k] = face.EvaluateNormalChkAtUV(normal[k], u, v) != 0 && normal[k].SquaredLength() > 0.0;
        }
    // Within the face: its surface point's foot on the face (a trimmed face's surface may fold
    // where the face does not reach). Asked only of the points of reversed pairs.
    auto inside = [&](int i, int j) {
        const auto [u, v] = uv(i, j);
        gsl_Point at, foot;
        face.EvaluatePositionAtUV(at, u, v);
        return face.ProjectOntoFace(at, foot);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (const auto& [di, dj] : {std::pair<int, int>{1, 0}, std::pair<int, int>{0, 1}}) {
                if (i + di >= n || j + dj >= n) continue;
                const auto a = static_cast<std::size_t>(j * n + i), b = static_cast<std::size_t>((j + dj) * n + i + di);
                if (has[a] && has[b] && normal[a].Dot(normal[b]) < 0.0 && inside(i, j) && inside(i + di, j + dj)) return true;
            }
    return false;
}
