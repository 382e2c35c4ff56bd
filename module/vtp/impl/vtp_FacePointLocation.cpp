// Point location on a virtual face: the child whose surface is closest to a point, the child
// holding the projection of a point, the closest point and the projections. Built for faces of
// many children: the child found last is tried first, boxes reject children cheaply, and in/out
// and closest-approach tests run only on the few survivors.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "aci/impl/aci_caxFaceQuery.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "vtp/impl/vtp_Face.h"

namespace {

// The child index the searches found last, shared by every virtual face.
int s_CachedFaceIndex = 0;

constexpr double kDefaultTol = 0.001;
constexpr double kFirstLoosening = 0.15;
constexpr double kSecondLoosening = 0.5;
// Faces with more coedges than this get no in/out test (walking their loops costs too much).
constexpr int kLargeFaceCoedges = 50;

bool Debug() { return typ_DebugFlags::GetDebugFlags(810) > 0; }

// The point lies outside the child's box grown on each axis by factor times the larger of that
// axis's extent and the mean extent.
bool IsOutsideLoosenedBox(const gsl_Point& p, const gml_FaceGI* child, double factor) {
    const gsl_BBox box = child->GetBBox();
    if (box.IsEmpty()) return false;
    const double lo[3] = {box.Min().X(), box.Min().Y(), box.Min().Z()};
    const double hi[3] = {box.Max().X(), box.Max().Y(), box.Max().Z()};
    const double mean = ((hi[0] - lo[0]) + (hi[1] - lo[1]) + (hi[2] - lo[2])) / 3.0;
    for (int a = 0; a < 3; ++a) {
        const double grow = factor * std::max(hi[a] - lo[a], mean);
        if (p[a] < lo[a] - grow || p[a] > hi[a] + grow) return true;
    }
    return false;
}

// The point lies outside the child's box grown by a twentieth of its largest extent and the
// tolerance: it cannot lie on the child, so the child's in/out test would say outside. (The box
// of a faceted face may fall short of the face by the facets' chord error; the margin covers it.)
bool IsClearlyOutsideBox(const gsl_Point& p, const gml_FaceGI* child, double tol) {
    const gsl_BBox box = child->GetBBox();
    if (box.IsEmpty()) return false;
    const gsl_Point& lo = box.Min();
    const gsl_Point& hi = box.Max();
    const double extent = std::max({hi.X() - lo.X(), hi.Y() - lo.Y(), hi.Z() - lo.Z()});
    const double margin = 0.05 * extent + tol;
    for (int a = 0; a < 3; ++a)
        if (p[a] < lo[a] - margin || p[a] > hi[a] + margin) return true;
    return false;
}

// The child's in/out test of a point on its surface: 1 (outside) without asking the kernel when
// the point is clearly outside the child's box.
int Containment(const gml_FaceGI* child, const gsl_Point& x, double tol) {
    if (IsClearlyOutsideBox(x, child, tol)) return 1;
    return child->PointContainment(&x);
}

// The point lies farther than `distance` from the child's box along some axis, so no point of
// the child lies within that distance.
bool IsFartherFromBoxThan(const gsl_Point& p, const gml_FaceGI* child, double distance) {
    const gsl_BBox box = child->GetBBox();
    if (box.IsEmpty()) return false;
    for (int a = 0; a < 3; ++a)
        if (p[a] < box.Min()[a] - distance || p[a] > box.Max()[a] + distance) return true;
    return false;
}

// The foot of p on the child's surface and its distance.
double SurfaceFoot(const gml_FaceGI* child, const gsl_Point& p, gsl_Point& foot) {
    foot = p;
    child->ProjectOntoSurf(p, foot);
    return p.GetDistance(foot);
}

// The true closest point of p on the bounded face; false when the kernel fails.
bool FaceClosestPoint(const gml_FaceGI* child, const gsl_Point& p, gsl_Point& out) {
    cax_FACE face = CaxFaceFromEntity(child->CaxRepresentation().entity);
    cax_Point in = GslToCax(p);
    cax_Point cp{0, 0, 0};
    if (cax_Face_ClosestPoint(&face, &in, &cp) != 0) return false;
    if (!std::isfinite(cp.x) || !std::isfinite(cp.y) || !std::isfinite(cp.z)) return false;
    out = CaxToGsl(cp);
    return true;
}

void PrintRestart(int pass) {
    if (!Debug()) return;
    if (pass == 0)
        pnt_debugPrint << "All child faces fast-rejected by bbox. Restart the search...\n";
    else if (pass == 1)
        pnt_debugPrint << "All child faces still fast-rejected by already loosen bbox. "
                       << "All faces will be examined.\n";
}

void SortByDistance(std::vector<vtp_Face::vtp_DistMap>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const vtp_Face::vtp_DistMap& a, const vtp_Face::vtp_DistMap& b) {
                         return a.distance < b.distance;
                     });
}

// The same, with candidates of equal distance (children on one surface) ordered so that those
// whose box holds their projection come first: the in/out tests then usually stop at the first.
void SortByDistanceInBoxFirst(std::vector<vtp_Face::vtp_DistMap>& records, const omu_ObjVarray<gml_FaceGI>& children,
                              double tol) {
    std::vector<std::pair<vtp_Face::vtp_DistMap, bool>> keyed;
    keyed.reserve(records.size());
    for (const vtp_Face::vtp_DistMap& r : records)
        keyed.emplace_back(r, !IsClearlyOutsideBox(r.point, children.at(r.child), tol));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.distance != b.first.distance) return a.first.distance < b.first.distance;
        return a.second && !b.second;
    });
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = keyed[i].first;
}

// The face's normal at x is along the line from p to x (within t of 1 or -1 in the dot product
// of the unit vectors); false when there is no normal there.
bool IsPerpendicularFoot(const gml_FaceGI* face, const gsl_Point& p, const gsl_Point& x, double t) {
    gsl_Vector n;
    if (face->EvaluateNormal(n, x) == 0) return false;
    gsl_Vector u(p, x);
    if (!u.Normalize() || !n.Normalize()) return false;
    const double dot = u.Dot(n);
    return gsl_RealEqual(dot, 1.0, t) || gsl_RealEqual(dot, -1.0, t);
}

// The foot of p on the coedge, kept within the coedge's parameter range.
gsl_Point BoundedFoot(const gml_CoedgeGI* coedge, const gsl_Point& p) {
    gsl_Point foot, guess;
    double t = 0.0;
    coedge->FootParam(p, guess, foot, t, false);
    gsl_Point range;
    coedge->ParameterRange(range);
    const double lo = std::min(range.X(), range.Y());
    const double hi = std::max(range.X(), range.Y());
    if (t < lo)
        coedge->EvaluatePosition(foot, lo);
    else if (t > hi)
        coedge->EvaluatePosition(foot, hi);
    return foot;
}

// The acceptance radius (squared) of a child: points this near lie on it.
double OnRadius(const gml_FaceGI* child) { return std::max(child->GetBBox().Diag() * 1e-8, 1e-12); }

}  // namespace

int vtp_Face::CachedFaceIndex() { return s_CachedFaceIndex; }
void vtp_Face::SetCachedFaceIndex(int index) { s_CachedFaceIndex = index; }

int vtp_Face::ValidCachedIndex() const {
    if (s_CachedFaceIndex < 0 || s_CachedFaceIndex >= m_Children.length()) s_CachedFaceIndex = 0;
    return s_CachedFaceIndex;
}

gml_FaceGI* vtp_Face::GetChildSurfaceClosestToPoint(const gsl_Point& p, gsl_Point& projection, double tol) const {
    if (tol <= 0.0) tol = kDefaultTol;
    const int k = ValidCachedIndex();
    const int n = m_Children.length();
    int result = k;
    gsl_Point foot;
    double best = SurfaceFoot(m_Children.at(k), p, foot);
    projection = foot;
    if (best <= tol) return m_Children.at(k);

    int tests = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const double factor = pass == 0 ? kFirstLoosening : kSecondLoosening;
        for (int i = 0; i < n; ++i) {
            if (i == k) continue;
            const gml_FaceGI* child = m_Children.at(i);
            if (pass < 2 && IsOutsideLoosenedBox(p, child, factor)) continue;
            ++tests;
            const double d = SurfaceFoot(child, p, foot);
            if (d < best) {
                best = d;
                result = i;
                projection = foot;
            }
            if (best <= tol) {
                s_CachedFaceIndex = result;
                return m_Children.at(result);
            }
        }
        if (tests > 1 || pass == 2) break;
        if (!IsOutsideLoosenedBox(p, m_Children.at(result), factor)) break;
        PrintRestart(pass);
    }
    s_CachedFaceIndex = result;
    return m_Children.at(result);
}

gml_FaceGI* vtp_Face::GetChildFaceContainingProjectedPoint(const gsl_Point& p, gsl_Point& projection,
                                                          double tol) const {
    if (Single()) {
        gml_FaceGI* child = m_Children.at(0);
        return child->ProjectOntoFace(p, projection) ? child : nullptr;
    }
    if (tol <= 0.0) tol = kDefaultTol;
    const int k = ValidCachedIndex();
    const int n = m_Children.length();
    auto isLarge = [this](int i) { return m_ChildCoedgeCounts[static_cast<std::size_t>(i)] > kLargeFaceCoedges; };
    bool large = isLarge(k);

    std::vector<vtp_DistMap> candidates;
    candidates.reserve(static_cast<std::size_t>(n));
    // Child k's in/out answer when it was already asked (it is not asked twice).
    bool kOutside = false;
    if (!IsOutsideLoosenedBox(p, m_Children.at(k), kFirstLoosening)) {
        gsl_Point foot;
        const double d = SurfaceFoot(m_Children.at(k), p, foot);
        if (!large && d <= tol) kOutside = Containment(m_Children.at(k), foot, tol) == 1;
        if (!large && d <= tol && !kOutside) {
            if (Debug()) pnt_debugPrint << "Quickly located the child face last visited, via in/out test.\n";
            projection = foot;
            return m_Children.at(k);
        }
        candidates.push_back({k, d, foot});
    }

    for (int pass = 0; pass < 3; ++pass) {
        const double factor = pass == 0 ? kFirstLoosening : kSecondLoosening;
        for (int i = 0; i < n; ++i) {
            if (pass == 0 && i == k) continue;
            const gml_FaceGI* child = m_Children.at(i);
            if (pass < 2 && IsOutsideLoosenedBox(p, child, factor)) continue;
            if (isLarge(i)) large = true;
            gsl_Point foot;
            const double d = SurfaceFoot(child, p, foot);
            candidates.push_back({i, d, foot});
        }
        if (!candidates.empty()) break;
        PrintRestart(pass);
    }

    if (Debug())
        pnt_debugPrint << static_cast<int>(candidates.size()) << " of " << n << " left after bbox fast-reject.\n";
    SortByDistanceInBoxFirst(candidates, m_Children, tol);

    if (candidates.size() == 1 || large) {
        const vtp_DistMap& nearest = candidates.front();
        s_CachedFaceIndex = nearest.child;
        projection = nearest.point;
        return m_Children.at(nearest.child);
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const vtp_DistMap& c = candidates[i];
        if (i > 0 && c.distance > tol) continue;
        if (c.child == k && kOutside) continue;
        if (Containment(m_Children.at(c.child), c.point, tol) == 1) continue;
        if (Debug())
            pnt_debugPrint << "Child face " << c.child << " located by " << static_cast<int>(i + 1)
                           << " in/out tests.\n";
        s_CachedFaceIndex = c.child;
        projection = c.point;
        return m_Children.at(c.child);
    }
    return ClosestApproachFallback(candidates, p, projection, tol);
}

gml_FaceGI* vtp_Face::ClosestApproachFallback(std::vector<vtp_DistMap>& candidates, const gsl_Point& p,
                                              gsl_Point& projection, double tol) const {
    std::vector<vtp_DistMap> records;
    records.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const vtp_DistMap& c = candidates[i];
        gsl_Point cp;
        if (!FaceClosestPoint(m_Children.at(c.child), p, cp)) {
            if (Debug()) pnt_debugPrint << "WARNING: Failed to compute the closest approach.\n";
            records.push_back(c);
            continue;
        }
        const double dcp = p.GetDistance(cp);
        if ((i == 0 || c.distance <= tol) && cp.GetDistance(c.point) <= 0.1 * tol) {
            if (Debug()) pnt_debugPrint << "In/out test failure rectified by closest approach test " << static_cast<int>(i + 1);
            s_CachedFaceIndex = c.child;
            projection = cp;
            return m_Children.at(c.child);
        }
        records.push_back({c.child, dcp, cp});
    }
    if (Debug())
        pnt_debugPrint << "Completed closest approach tests for all " << static_cast<int>(candidates.size())
                       << " child faces.\n";
    SortByDistance(records);
    const vtp_DistMap& nearest = records.front();
    s_CachedFaceIndex = nearest.child;
    projection = nearest.point;
    return m_Children.at(nearest.child);
}

bool vtp_Face::GetClosestPoint(const gsl_Point& p, gsl_Point& out) const {
    if (Single()) return m_Children.at(0)->GetClosestPoint(p, out);
    const double t0 = gsl_Util::GetTolerance();
    const int n = m_Children.length();
    const int k = ValidCachedIndex();
    double q = -1.0;
    gsl_Point best;
    std::vector<vtp_DistMap> records;
    std::vector<char> outside;
    records.reserve(static_cast<std::size_t>(n));
    outside.reserve(static_cast<std::size_t>(n));

    auto examine = [&](int i, double d, const gsl_Point& foot) {
        bool flagged = false;
        if (q < 0.0 || d < q) {
            if (m_Children.at(i)->PointContainment(&foot) == 1) {
                flagged = true;
            } else {
                q = d;
                best = foot;
            }
        }
        records.push_back({i, d, foot});
        outside.push_back(flagged ? 1 : 0);
    };

    // A point on a child's surface is its own closest point only where it lies on that child:
    // beyond the face's edge the surface goes on, the face does not.
    auto onChild = [&](int i, const gsl_Point& x) { return m_Children.at(i)->PointContainment(&x) != 1; };
    gsl_Point foot;
    double d = SurfaceFoot(m_Children.at(k), p, foot);
    if (d <= t0 && onChild(k, foot)) {
        out = foot;
        return true;
    }
    // A point the kernel cannot project (not finite) yields nothing.
    if (std::isfinite(d)) examine(k, d, foot);
    for (int i = 0; i < n; ++i) {
        if (i == k) continue;
        // Children whose box lies farther than the best distance cannot hold a nearer point.
        if (q > 0.0 && IsFartherFromBoxThan(p, m_Children.at(i), q)) continue;
        d = SurfaceFoot(m_Children.at(i), p, foot);
        if (d < t0 && onChild(i, foot)) {
            out = foot;
            return true;
        }
        if (std::isfinite(d)) examine(i, d, foot);
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!outside[r]) continue;
        const gml_FaceGI* child = m_Children.at(records[r].child);
        const bool examineAgain =
            q <= 0.0 || (!IsFartherFromBoxThan(p, child, q) && records[r].distance + t0 < q);
        if (!examineAgain) continue;
        gsl_Point cp;
        if (!FaceClosestPoint(child, p, cp)) continue;
        const double dcp = p.GetDistance(cp);
        if (q < 0.0 || dcp < q) {
            q = dcp;
            best = cp;
        }
    }
    if (q < 0.0) return false;
    out = best;
    return true;
}

void vtp_Face::ProjectOntoSurf(const gsl_Point& point, gsl_Point& foot) const {
    if (Single()) return m_Children.at(0)->ProjectOntoSurf(point, foot);
    GetChildSurfaceClosestToPoint(point, foot, -1.0);
}

bool vtp_Face::ProjectOntoFace(const gsl_Point& point, gsl_Point& foot) const {
    if (Single()) return m_Children.at(0)->ProjectOntoFace(point, foot);
    if (GetClosestPoint(point, foot)) return true;
    foot = point;
    return false;
}

bool vtp_Face::GetDistanceFromPoint(const gsl_Point& p, const gsl_Matrix& m, double& dist) const {
    if (Single()) return m_Children.at(0)->GetDistanceFromPoint(p, m, dist);
    const gsl_Point q = m.IsIdentity() ? p : m.InverseRigidTransform().Transform(p);
    gsl_Point closest;
    if (!GetClosestPoint(q, closest)) return false;
    dist = q.GetDistance(closest);
    return true;
}

void vtp_Face::ProjectOntoExtrapulatedSurf(const gsl_Point& point, gsl_Point& foot) const {
    if (Single()) return m_Children.at(0)->ProjectOntoExtrapulatedSurf(point, foot);
    gsl_Point found;
    foot = ExtrapolatedProjection(point, found) ? found : point;
}

// Stage A: the child projections. `on` when p lies on a child; otherwise the nearest
// perpendicular projection (squared distance in dist); false without one.
bool vtp_Face::ProjectOntoChildFaces(const gsl_Point& p, gsl_Point& out, bool& on, double& dist) const {
    constexpr double kParallel = 0.03;
    bool found = false;
    on = false;
    for (const gml_FaceGI* child : m_Children) {
        gsl_Point x;
        if (!child->ProjectOntoFace(p, x)) continue;
        const double d = p.GetSquaredDistance(x);
        if (d < OnRadius(child)) {
            on = true;
            if (!found || d <= dist) {
                out = x;
                dist = d;
            }
            return true;
        }
        if (IsPerpendicularFoot(child, p, x, kParallel) && (!found || d < dist)) {
            found = true;
            out = x;
            dist = d;
        }
    }
    return found;
}

// Stage B: the feet on the children's boundaries. `on` when p lies on one; otherwise the
// nearest perpendicular foot (false without one); the nearest foot of all in `nearest`.
bool vtp_Face::ProjectOntoChildBoundaries(const gsl_Point& p, gsl_Point& out, bool& on, double& dist,
                                          gsl_Point& nearest, double& nearestDist, bool& hasNearest) const {
    constexpr double kParallel = 0.02;
    bool found = false;
    on = false;
    hasNearest = false;
    for (const gml_FaceGI* child : m_Children) {
        const double radius = OnRadius(child);
        int n = 0;
        gml_CoedgeGI** coedges = child->gml_FaceGI::Coedges(n);
        for (int i = 0; i < n; ++i) {
            const gsl_Point foot = BoundedFoot(coedges[i], p);
            const double d = p.GetSquaredDistance(foot);
            if (!hasNearest || d < nearestDist) {
                hasNearest = true;
                nearest = foot;
                nearestDist = d;
            }
            if (d < radius) {
                on = true;
                if (!found || d <= dist) {
                    out = foot;
                    dist = d;
                }
                mem_Free(coedges);
                return true;
            }
            if (IsPerpendicularFoot(child, p, foot, kParallel) && (!found || d < dist)) {
                found = true;
                out = foot;
                dist = d;
            }
        }
        mem_Free(coedges);
    }
    return found;
}

// Stage C: the nearest foot on the virtual face's own boundary (coedges between two of its own
// children left out), or its foot on the tangent plane there.
bool vtp_Face::ProjectOntoOwnBoundary(const gsl_Point& p, gsl_Point& out, double& dist) const {
    constexpr double kParallel = 0.03;
    constexpr double kAlongNormal = 0.004;
    int n = 0;
    gml_CoedgeGI** coedges = Coedges(n);
    const gml_CoedgeGI* nearestCoedge = nullptr;
    gsl_Point nearest;
    double nearestDist = 0.0;
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* c = coedges[i];
        bool inside = false;
        const gml_CoedgeGI* partner = c->NextOnEdge();
        for (int guard = 0; partner && partner != c && guard < 1000 && !inside; ++guard) {
            inside = partner->GetFacePtr() == this;
            partner = partner->NextOnEdge();
        }
        if (inside) continue;
        const gsl_Point foot = BoundedFoot(c, p);
        const double d = p.GetSquaredDistance(foot);
        if (!nearestCoedge || d < nearestDist) {
            nearestCoedge = c;
            nearest = foot;
            nearestDist = d;
        }
    }
    mem_Free(coedges);
    if (!nearestCoedge) return false;
    const gml_FaceGI* face = nearestCoedge->GetFacePtr();
    if (!face) face = this;
    if (IsPerpendicularFoot(face, p, nearest, kParallel)) {
        out = nearest;
        dist = nearestDist;
        return true;
    }
    // The foot of p on the tangent plane at the boundary foot.
    gsl_Point tangent = nearest;
    gsl_Vector normal;
    if (face->EvaluateNormal(normal, nearest) != 0 && normal.Normalize()) {
        const gsl_Vector toFoot(p, nearest);
        gsl_Vector unit = toFoot;
        const bool alongNormal = unit.Normalize() && std::fabs(std::fabs(unit.Dot(normal)) - 1.0) <= kAlongNormal;
        if (!alongNormal) tangent = p + normal * toFoot.Dot(normal);
    }
    const double dt = p.GetSquaredDistance(tangent);
    if (dt < nearestDist) {
        out = tangent;
        dist = dt;
    } else {
        out = nearest;
        dist = nearestDist;
    }
    return true;
}

bool vtp_Face::ExtrapolatedProjection(const gsl_Point& p, gsl_Point& out) const {
    gsl_Point a;
    bool onA = false;
    double dA = 0.0;
    const bool foundA = ProjectOntoChildFaces(p, a, onA, dA);
    if (onA) {
        out = a;
        return true;
    }
    gsl_Point b, nearest;
    bool onB = false, hasNearest = false;
    double dB = 0.0, dN = 0.0;
    const bool foundB = ProjectOntoChildBoundaries(p, b, onB, dB, nearest, dN, hasNearest);
    if (onB) {
        out = b;
        return true;
    }
    if (foundA) {
        out = a;
        double chosen = dA;
        if (foundB && dB < dA) {
            out = b;
            chosen = dB;
        }
        if (foundB && hasNearest && chosen > 9.0 * dN) out = nearest;
        return true;
    }
    gsl_Point c;
    double dC = 0.0;
    const bool foundC = ProjectOntoOwnBoundary(p, c, dC);
    double chosen = 0.0;
    if (foundB) {
        if (foundC && dC <= dB) {
            out = c;
            chosen = dC;
        } else {
            out = b;
            chosen = dB;
        }
    } else {
        if (!foundC) return false;
        out = c;
        chosen = dC;
    }
    if (hasNearest && chosen > 9.0 * dN) out = nearest;
    return true;
}
