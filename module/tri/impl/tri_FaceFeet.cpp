/*
 * Finds the surface parameters of points and remembers them. Find tries the cheapest source first:
 * parameters kept for the exact point, a start left by Know or Carry, the foot of a given near
 * point, the closest foot in the grid, and last the search over the whole surface. Whatever it
 * finds goes through Keep, which feeds both the exact memory and the grid, so each answer helps
 * later ones. The memories are mutable, so const calls write to them, and a pointer from Kept or
 * Nearby should be copied from before anything more is kept.
 */
#include "tri/impl/tri_FaceFeet.h"

#include <cmath>
#include <utility>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_FaceGI.h"

namespace {

// Points whose parameters one generation keeps.
constexpr std::size_t kKeptPoints = 1u << 17;
// How far the iteration from a known foot may go past the face's parameter box, as a share of
// its span: feet on the boundary's seeds lie on the box's rim.
constexpr double kRangeMargin = 1e-3;
// The grid of latest feet: cubes across the face's box. A start is a few cubes away at most, so
// that the iteration from it stays on the same sheet of the surface.
constexpr double kCubesAcross = 64.0;

}  // namespace

bool tri_FaceFeet::Serves(const gml_FaceGI& face) {
    const int type = face.Type();
    return !face.IsMultiFace() && type != 1 && type != 2 && type != 3 && type != 4;
}

tri_FaceFeet::tri_FaceFeet(const gml_FaceGI& face, bool startNearby) : m_Face(face) {
    double r[4] = {0, 0, 0, 0};
    face.ParameterRangeUV(r[0], r[1], r[2], r[3]);
    const double du = r[1] - r[0], dv = r[3] - r[2];
    // An unbounded or reversed range leaves m_HasRange false: iterations then run without bounds
    // and Find passes over the grid. A range of 0 to 2 becomes -0.002 to 2.002.
    if (std::isfinite(du) && std::isfinite(dv) && du >= 0.0 && dv >= 0.0) {
        m_Range[0] = r[0] - kRangeMargin * du, m_Range[1] = r[1] + kRangeMargin * du;
        m_Range[2] = r[2] - kRangeMargin * dv, m_Range[3] = r[3] + kRangeMargin * dv;
        m_HasRange = true;
    }
    if (!startNearby) return;
    double across = face.GetBBox().Size();
    if (!(across > 0.0) && m_HasRange) {
        // No box kept on the face: the span of points across its parameter box.
        gsl_BBox box;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                gsl_Point p;
                m_Face.EvaluatePositionAtUV(p, r[0] + 0.25 * i * du, r[2] + 0.25 * j * dv);
                if (std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z())) box.Add(p);
            }
        across = box.Size();
    }
    // A cube left at 0 turns the grid off, as Keep and Nearby both test for it. A size of 128
    // gives cubes of 2.
    if (std::isfinite(across) && across > 0.0) m_Cube = across / kCubesAcross;
}

tri_FaceFeet::Cell tri_FaceFeet::CellOf(const Point& p) const {
    // Floor, not a plain cast, keeps the cells equal across zero: with cubes of 2, -1 falls in
    // cell -1 and 1 in cell 0, where a cast would put both in 0. The cube must be positive.
    return {static_cast<std::int64_t>(std::floor(p[0] / m_Cube)), static_cast<std::int64_t>(std::floor(p[1] / m_Cube)),
            static_cast<std::int64_t>(std::floor(p[2] / m_Cube))};
}

const tri_FaceFeet::Latest* tri_FaceFeet::Nearby(const Point& p) const {
    if (!(m_Cube > 0.0) || m_Latest.empty()) return nullptr;
    const Cell c = CellOf(p);
    const Latest* best = nullptr;
    double nearest = 0.0;
    for (std::int64_t i = -1; i <= 1; ++i)
        for (std::int64_t j = -1; j <= 1; ++j)
            for (std::int64_t k = -1; k <= 1; ++k) {
                const auto it = m_Latest.find({c[0] + i, c[1] + j, c[2] + k});
                if (it == m_Latest.end()) continue;
                const Point& q = it->second.point;
                const double d = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]);
                if (!best || d < nearest) best = &it->second, nearest = d;
            }
    return best;
}

// A hit in the older generation is not moved to the newer, so it goes at the next turnover however
// often it is used.
const tri_FaceFeet::UV* tri_FaceFeet::Kept(const Point& p) const {
    if (auto it = m_Kept.find(p); it != m_Kept.end()) return &it->second;
    if (auto it = m_Older.find(p); it != m_Older.end()) return &it->second;
    return nullptr;
}

void tri_FaceFeet::Keep(const Point& p, const UV& uv) const {
    // At most two generations of 131072 points are held. The turnover drops the older one whole,
    // with no record of use for each point.
    if (m_Kept.size() >= kKeptPoints) {
        m_Older = std::move(m_Kept);
        m_Kept = Memory();
    }
    m_Kept[p] = uv;
    // Each cell holds one foot, the latest replacing the one before, and the turnover above does
    // not empty the grid.
    if (m_Cube > 0.0 && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
        m_Latest[CellOf(p)] = {p, uv};
}

tri_FaceFeet::UV tri_FaceFeet::Find(const Point& point, const Point* near) const {
    if (const UV* k = Kept(point)) return *k;
    const gsl_Point at(point[0], point[1], point[2]);
    gsl_Point uv;
    const auto start = m_Starts.find(point);
    if (start != m_Starts.end()) {
        // Copied before the erase, which ends the iterator's life. The start is spent here because
        // the result is kept below.
        const UV from = start->second;
        m_Starts.erase(start);
        m_Face.EvaluateParametersNear(uv, at, gsl_Point(from[0], from[1], 0.0), m_HasRange ? m_Range : nullptr);
    } else if (near) {
        // Goes one level deep at most, since this call passes no near point. The near point's foot
        // is kept too, so further points moved from it cost an iteration each.
        const UV from = Find(*near);
        m_Face.EvaluateParametersNear(uv, at, gsl_Point(from[0], from[1], 0.0), m_HasRange ? m_Range : nullptr);
    } else if (const Latest* from = m_HasRange ? Nearby(point) : nullptr) {
        // The iteration from a foot nearby, held to the face's box; the search where it fails.
        const UV start = from->uv;
        m_Face.EvaluateParametersNear(uv, at, gsl_Point(start[0], start[1], 0.0), m_Range);
    } else {
        m_Face.EvaluateParameters(uv, at);
    }
    const UV found{uv.X(), uv.Y()};
    Keep(point, found);
    return found;
}

void tri_FaceFeet::Know(const Point& point, const UV& uv, bool exact) const {
    if (!(std::isfinite(uv[0]) && std::isfinite(uv[1]))) return;
    if (exact) {
        Keep(point, uv);
        return;
    }
    // A start never displaces parameters already kept, while exact ones above replace them.
    if (!Kept(point)) m_Starts[point] = uv;
}

void tri_FaceFeet::Carry(const Point& from, const Point& to, bool moved) const {
    if (from == to || Kept(to)) return;
    // Kept parameters stay with `from` even when moved is set; only a start is taken away from it.
    if (const UV* k = Kept(from)) {
        m_Starts[to] = *k;
        return;
    }
    const auto start = m_Starts.find(from);
    if (start == m_Starts.end()) return;
    // Copied first, because both the erase and the insertion of `to` can invalidate the iterator.
    const UV uv = start->second;
    if (moved) m_Starts.erase(start);
    m_Starts[to] = uv;
}

bool tri_FaceFeet::FootAt(const UV& uv, Point& foot) const {
    gsl_Point f;
    m_Face.EvaluatePositionAtUV(f, uv[0], uv[1]);
    foot = {f.X(), f.Y(), f.Z()};
    if (!(std::isfinite(foot[0]) && std::isfinite(foot[1]) && std::isfinite(foot[2]))) return false;
    // A later Find of this foot's exact coordinates returns uv without a search.
    Keep(foot, uv);
    return true;
}

bool tri_FaceFeet::NormalAt(const UV& uv, Point& normal) const {
    gsl_Vector n;
    if (m_Face.EvaluateNormalChkAtUV(n, uv[0], uv[1]) == 0) return false;
    const double l = n.Length();
    if (!(l > 0.0)) return false;
    normal = {n.StoredX() / l, n.StoredY() / l, n.StoredZ() / l};
    return true;
}
