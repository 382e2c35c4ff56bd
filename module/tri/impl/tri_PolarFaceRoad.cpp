#include "tri/impl/tri_PolarFaceRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceTurn.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_PolygonEars.h"

namespace {

constexpr int kRadiusSteps = 256;
constexpr double kTwoPi = 2.0 * M_PI;

// Whether one of the face's coedges starts or ends within `near` of the point.
bool HasVertexAt(const gml_FaceGI* face, const gsl_Point& at, double near) {
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        gsl_Point s, e;
        coedges[i]->StartPoint(s);
        coedges[i]->EndPoint(e);
        found = s.GetDistance(at) <= near || e.GetDistance(at) <= near;
    }
    if (coedges) mem_Free(coedges);
    return found;
}

}  // namespace

double tri_PolarFaceRoad::RadiusAt(double b) const {
    const double f = (b - m_BApex) / (m_BFar - m_BApex) * kRadiusSteps;
    const int k = std::clamp(static_cast<int>(std::floor(f)), 0, kRadiusSteps - 1);
    // Beyond the ends (a point a rounding outside the face's range) the end steps go on.
    return m_Radius[static_cast<std::size_t>(k)] +
           (f - k) * (m_Radius[static_cast<std::size_t>(k + 1)] - m_Radius[static_cast<std::size_t>(k)]);
}

double tri_PolarFaceRoad::ParamAtRadius(double rho) const {
    const auto at = std::upper_bound(m_Radius.begin(), m_Radius.end(), rho);
    const int k = std::clamp(static_cast<int>(at - m_Radius.begin()) - 1, 0, kRadiusSteps - 1);
    const double r0 = m_Radius[static_cast<std::size_t>(k)], r1 = m_Radius[static_cast<std::size_t>(k + 1)];
    const double f = k + (rho - r0) / (r1 - r0);
    return m_BApex + f / kRadiusSteps * (m_BFar - m_BApex);
}

gsl_Point tri_PolarFaceRoad::ToPlane(const gsl_Point& onFace) const {
    gsl_Point uv;
    m_Face->EvaluateParameters(uv, onFace);
    const double a = m_Periodic == 0 ? uv.X() : uv.Y(), b = m_Periodic == 0 ? uv.Y() : uv.X();
    const double theta = kTwoPi * (a - m_ARef) / m_Period, rho = RadiusAt(b);
    return gsl_Point(rho * std::cos(theta), rho * std::sin(theta), 0.0);
}

gsl_Point tri_PolarFaceRoad::ToFace(const gsl_Point& plane) const {
    const double rho = std::hypot(plane.X(), plane.Y());
    const double a = m_ARef + std::atan2(plane.Y(), plane.X()) / kTwoPi * m_Period, b = ParamAtRadius(rho);
    gsl_Point p;
    if (m_Periodic == 0) m_Face->EvaluatePositionAtUV(p, a, b);
    else m_Face->EvaluatePositionAtUV(p, b, a);
    return p;
}

// The side of the parameter range that is one point: along it the periodic parameter moves no
// point of the surface.
bool tri_PolarFaceRoad::FindApex(std::string& why) {
    // The surface's range reaches the point; the face's (from its box) may stop short of it or
    // pass it, and gives the far side.
    double lo[2], hi[2], surfLo[2], surfHi[2];
    m_Face->ParameterRangeUV(lo[0], hi[0], lo[1], hi[1]);
    m_Face->SurfParamRange(surfLo[0], surfHi[0], surfLo[1], surfHi[1]);
    int found = 0;
    for (int periodic = 0; periodic < 2; ++periodic) {
        double period = 0.0;
        if (!(periodic == 0 ? m_Face->ParamPeriodU(period) : m_Face->ParamPeriodV(period)) || !(period > 0.0)) continue;
        const int radial = 1 - periodic;
        for (const double b : {surfLo[radial], surfHi[radial]}) {
            if (!std::isfinite(b)) continue;
            gsl_Point p[3];
            for (int k = 0; k < 3; ++k) {
                const double a = lo[periodic] + period * (0.1 + 0.3 * k);
                if (periodic == 0) m_Face->EvaluatePositionAtUV(p[k], a, b);
                else m_Face->EvaluatePositionAtUV(p[k], b, a);
            }
            const double spread = std::max(p[0].GetDistance(p[1]), p[0].GetDistance(p[2]));
            if (spread > 1e-9 * m_Size) continue;
            // The surface's point, when the face reaches it (a sphere cap has one of its two).
            const bool low = b == surfLo[radial];
            // The kernel may call a vertex at the point outside the face: a vertex there counts.
            if (m_Face->PointContainment(&p[0]) == 1 && !HasVertexAt(m_Face, p[0], 1e-6 * m_Size)) continue;
            const double far = low ? hi[radial] : lo[radial];
            if (!((far - b) * (low ? 1.0 : -1.0) > 0.0)) continue;
            ++found;
            m_Periodic = periodic;
            m_Period = period;
            m_ARef = lo[periodic];
            m_BApex = b;
            m_BFar = far;
            m_Apex = p[0];
        }
    }
    if (found != 1) {
        why = found == 0 ? "no side of its parameter plane is its singular point"
                         : "it has more than one singular point";
        return false;
    }
    // The radius: arc length from the point along the radial parameter, at the angle's origin.
    m_Radius.assign(kRadiusSteps + 1, 0.0);
    gsl_Point prev = m_Apex;
    for (int k = 1; k <= kRadiusSteps; ++k) {
        const double b = m_BApex + (m_BFar - m_BApex) * k / kRadiusSteps;
        gsl_Point p;
        if (m_Periodic == 0) m_Face->EvaluatePositionAtUV(p, m_ARef, b);
        else m_Face->EvaluatePositionAtUV(p, b, m_ARef);
        m_Radius[static_cast<std::size_t>(k)] = m_Radius[static_cast<std::size_t>(k - 1)] + p.GetDistance(prev);
        if (!(m_Radius[static_cast<std::size_t>(k)] > m_Radius[static_cast<std::size_t>(k - 1)])) {
            why = "its surface does not move away from its singular point";
            return false;
        }
        prev = p;
    }
    return true;
}

// A face closed round its surface between two loops that go round it (a hole's wall, a band of
// a sphere or a torus): the parameter that goes round is the angle, the other runs across from
// the face's one end.
bool tri_PolarFaceRoad::FindRing(std::string& why) {
    tri_FaceTurn turn;
    if (!tri_FindTurn(m_Face, turn) || !(turn.bHigh > turn.bLow)) {
        why = "it does not go once round its surface";
        return false;
    }
    m_Periodic = turn.periodic;
    m_Period = turn.period;
    m_ARef = turn.aRef;
    m_BApex = turn.bLow;
    m_BFar = turn.bHigh;
    m_Ring = true;
    auto at = [&](double a, double b) { return turn.At(a, b); };
    auto circle = [&](double b) { return turn.CircleRadius(b, 64); };
    // The plane radius grows as e^(s / r) along the distance s across the turn, r the circle's
    // radius there: the map is conformal (a cylinder's wall is the annulus of the logarithm), so
    // the refiner's angles in the plane are the surface's; lengths scale by R / r, which the
    // sizes follow. The inner circle keeps its own radius.
    m_Radius.assign(kRadiusSteps + 1, 0.0);
    m_Circle.assign(kRadiusSteps + 1, 0.0);
    m_Circle[0] = circle(m_BApex);
    m_Radius[0] = m_Circle[0];
    double logR = std::log(m_Circle[0]);
    gsl_Point prev = at(m_ARef, m_BApex);
    for (int k = 1; k <= kRadiusSteps; ++k) {
        const double b = m_BApex + (m_BFar - m_BApex) * k / kRadiusSteps;
        const gsl_Point p = at(m_ARef, b);
        m_Circle[static_cast<std::size_t>(k)] = circle(b);
        const double r = 0.5 * (m_Circle[static_cast<std::size_t>(k)] + m_Circle[static_cast<std::size_t>(k - 1)]);
        const double ds = p.GetDistance(prev);
        if (!(r > 0.0) || !(ds > 0.0)) {
            why = "its surface does not move across its turn";
            return false;
        }
        logR += ds / r;
        m_Radius[static_cast<std::size_t>(k)] = std::exp(logR);
        prev = p;
    }
    // A wall many times taller than round spans more sizes than the refiner can grade.
    if (!(m_Radius.back() < 1e4 * m_Radius.front())) {
        why = "it is too long against the length of its turn";
        return false;
    }
    return true;
}

// The plane's lengths against the surface's at a radial parameter: 1 round a point (radial
// lengths are the surface's), R / r on a ring.
double tri_PolarFaceRoad::ScaleAt(double b) const {
    if (!m_Ring) return 1.0;
    const double f = std::clamp((b - m_BApex) / (m_BFar - m_BApex), 0.0, 1.0) * kRadiusSteps;
    const int k = std::min(static_cast<int>(f), kRadiusSteps - 1);
    const double r = m_Circle[static_cast<std::size_t>(k)] + (f - k) * (m_Circle[static_cast<std::size_t>(k + 1)] - m_Circle[static_cast<std::size_t>(k)]);
    return RadiusAt(b) / r;
}

bool tri_PolarFaceRoad::Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles,
                           std::vector<char>& boundary, std::string& why) {
    // The kernel does not flag every face that reaches its surface's singular point (a sphere's
    // corner patch with the pole at a vertex): a side of the parameter plane that is one point
    // of the face makes it one too.
    std::string apexWhy;
    const bool apexFound = FindApex(apexWhy);
    const bool singular = apexFound || m_Face->HasSingularity();
    const std::string head = singular ? "the face cannot be meshed round its singular point: "
                                      : "the face cannot be meshed round its turn: ";
    std::vector<gsl_Point> points;
    std::vector<std::vector<int>> chains;
    if (singular && !apexFound) why = apexWhy;
    if (!(singular ? apexFound : FindRing(why)) || !tri_FaceBoundaryPoints(m_Face, m_Size, m_Sag, m_Seeds, points, chains, why)) {
        why = head + why;
        return false;
    }
    // The boundary in the polar plane, by angle: each ring must wind once round the origin, each
    // edge's points following one another, for the fan from the point (or the band between the
    // two rings) to be the face.
    const std::size_t m = points.size();
    std::vector<gsl_Point> plane(m);
    std::vector<double> angle(m);
    // A boundary through the point (the face a wedge of the turn, its edges meeting there) is
    // one loop through the origin: its start mesh is that polygon's, cut into triangles.
    int through = 0;
    for (std::size_t i = 0; i < m; ++i) {
        plane[i] = ToPlane(points[i]);
        if (!(std::hypot(plane[i].X(), plane[i].Y()) > 1e-6 * m_Size)) {
            if (!singular || ++through > 1) {
                why = head + "its boundary passes through the point";
                return false;
            }
            plane[i] = gsl_Point(0.0, 0.0, 0.0);
        }
        angle[i] = std::atan2(plane[i].Y(), plane[i].X());
    }
    const bool wedge = through == 1;
    // The rings: the points of chains that meet, by angle.
    std::vector<int> group(m, -1);
    int groups = 0;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& chain : chains) {
            int g = -1;
            for (int p : chain) g = std::max(g, group[static_cast<std::size_t>(p)]);
            if (g < 0) g = groups++;
            for (int p : chain)
                if (group[static_cast<std::size_t>(p)] != g) group[static_cast<std::size_t>(p)] = g, grew = true;
        }
    }
    if (groups != (m_Ring ? 2 : 1)) {
        why = head + (m_Ring ? "it has not two boundaries round its turn" : "its boundary is not one loop round the point");
        return false;
    }
    std::vector<std::vector<int>> rings(static_cast<std::size_t>(groups));
    std::vector<double> meanRadius(static_cast<std::size_t>(groups), 0.0);
    for (std::size_t i = 0; i < m; ++i) {
        rings[static_cast<std::size_t>(group[i])].push_back(static_cast<int>(i));
        meanRadius[static_cast<std::size_t>(group[i])] += std::hypot(plane[i].X(), plane[i].Y());
    }
    if (groups == 2 && meanRadius[0] / rings[0].size() > meanRadius[1] / rings[1].size()) std::swap(rings[0], rings[1]);
    std::vector<int> place(m);
    bool winds = true;
    if (wedge) {
        const auto loops = tri_FaceLoops(chains);
        rings[0] = loops.size() == 1 ? loops[0] : std::vector<int>();
        if (rings[0].size() != m) {
            why = head + "its boundary is not one loop through the point";
            return false;
        }
    }
    for (auto& ring : rings) {
        if (wedge) break;
        std::sort(ring.begin(), ring.end(), [&](int a, int b) { return angle[static_cast<std::size_t>(a)] < angle[static_cast<std::size_t>(b)]; });
        const std::size_t n = ring.size();
        winds = winds && n >= 3;
        for (std::size_t k = 0; k < n && winds; ++k) {
            place[static_cast<std::size_t>(ring[k])] = static_cast<int>(k);
            const double a0 = angle[static_cast<std::size_t>(ring[k])], a1 = angle[static_cast<std::size_t>(ring[(k + 1) % n])];
            const double gap = k + 1 < n ? a1 - a0 : a1 + kTwoPi - a0;
            winds = gap > 1e-12 && gap < M_PI;
        }
    }
    for (const auto& chain : chains)
        for (std::size_t j = 0; j + 1 < chain.size() && winds && !wedge; ++j) {
            const int n = static_cast<int>(rings[static_cast<std::size_t>(group[static_cast<std::size_t>(chain[j])])].size());
            const int d = std::abs(place[static_cast<std::size_t>(chain[j])] - place[static_cast<std::size_t>(chain[j + 1])]);
            winds = d == 1 || d == n - 1;
        }
    if (!winds) {
        why = head + "its boundary does not wind once round the turn";
        return false;
    }
    // The size inside, held on a curved face to the sag limit where its boundary bends most.
    const double inside = tri_InsideSize(m_Face, points, m_Size, m_Sag, m_Smallest);
    // The start mesh. Round a point: node 0 the point, the fan to the ring. Between two rings:
    // the inner ring's nodes, then the outer's, zipped by angle.
    std::vector<int> pointOf;  // by node: its boundary point, -1 for the singular point
    const int apex = m_Ring || wedge ? -1 : 0;
    if (apex == 0) pointOf.push_back(-1);
    std::vector<std::array<int, 3>> start;
    const int first = static_cast<int>(pointOf.size());
    for (int p : rings[0]) pointOf.push_back(p);
    const int n0 = static_cast<int>(rings[0].size());
    if (wedge) {
        std::vector<gsl_Point> corner;
        std::vector<int> polygon;
        for (int k = 0; k < n0; ++k) corner.push_back(plane[static_cast<std::size_t>(rings[0][static_cast<std::size_t>(k)])]), polygon.push_back(k);
        start = tri_PolygonEars(corner, polygon);
        if (start.empty()) {
            why = head + "its boundary through the point is not a simple loop round the face";
            return false;
        }
    } else if (apex == 0) {
        for (int k = 0; k < n0; ++k) start.push_back({0, first + k, first + (k + 1) % n0});
    } else {
        const int n1 = static_cast<int>(rings[1].size()), outer = first + n0;
        for (int p : rings[1]) pointOf.push_back(p);
        // The outer ring from the node nearest the inner ring's first in angle; each step takes the
        // ring whose next node comes first round the turn (angles from the inner ring's first,
        // the outer ring's unwrapped along it).
        const double a0 = angle[static_cast<std::size_t>(rings[0][0])];
        auto turned = [&](int p) {
            double a = angle[static_cast<std::size_t>(p)] - a0;
            while (a < 0.0) a += kTwoPi;
            while (a >= kTwoPi) a -= kTwoPi;
            return a;
        };
        int j0 = 0;
        for (int k = 0; k < n1; ++k) {
            const double a = turned(rings[1][static_cast<std::size_t>(k)]), b = turned(rings[1][static_cast<std::size_t>(j0)]);
            if (std::min(a, kTwoPi - a) < std::min(b, kTwoPi - b)) j0 = k;
        }
        int i = 0, j = 0;
        std::vector<double> outerAngle(static_cast<std::size_t>(n1) + 1);
        {
            double last = -kTwoPi;
            for (int k = 0; k <= n1; ++k) {
                double a = turned(rings[1][static_cast<std::size_t>((j0 + k) % n1)]);
                if (k == 0 && a > M_PI) a -= kTwoPi;
                while (a <= last) a += kTwoPi;
                outerAngle[static_cast<std::size_t>(k)] = last = a;
            }
        }
        while (i < n0 || j < n1) {
            const double nextInner = i < n0 ? (i + 1 < n0 ? turned(rings[0][static_cast<std::size_t>(i + 1)]) : kTwoPi) : 1e300;
            const double nextOuter = j < n1 ? outerAngle[static_cast<std::size_t>(j + 1)] : 1e300;
            const int in = first + i % n0, out = outer + (j0 + j) % n1;
            if (nextInner <= nextOuter) {
                start.push_back({in, out, first + (i + 1) % n0});
                ++i;
            } else {
                start.push_back({in, out, outer + (j0 + j + 1) % n1});
                ++j;
            }
        }
    }
    const int count = static_cast<int>(pointOf.size());
    auto mesh = std::make_unique<btr_Mesh>(count, static_cast<int>(start.size()));
    for (int p : pointOf) {
        const gsl_Point x = p < 0 ? gsl_Point(0.0, 0.0, 0.0) : plane[static_cast<std::size_t>(p)];
        mesh->AddNode(new btr_Node(x.X(), x.Y(), 0.0));
    }
    for (const auto& t : start) {
        const gsl_Point &a = mesh->Node(t[0])->Coord(), &b = mesh->Node(t[1])->Coord(), &c = mesh->Node(t[2])->Coord();
        if (!((b.X() - a.X()) * (c.Y() - a.Y()) - (c.X() - a.X()) * (b.Y() - a.Y()) > 0.0)) {
            why = head + "its boundaries do not face each other round the turn";
            return false;
        }
        mesh->AddElement(new btr_Element(t[0], t[1], t[2]));
    }
    tri_MeshRefiner refiner;
    if (!refiner.Initialize(mesh.get(), true, nullptr)) {
        why = head + "the triangle refiner could not start";
        return false;
    }
    // Each ring's node sized to its spacing on the ring.
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const int base = first + (r == 0 ? 0 : n0), n = static_cast<int>(rings[r].size());
        for (int k = 0; k < n; ++k) {
            const gsl_Point &p = refiner.NodeCoord(base + k), &prev = refiner.NodeCoord(base + (k + n - 1) % n),
                            &next = refiner.NodeCoord(base + (k + 1) % n);
            refiner.SetNodeType(base + k, bgm_BOUNDARY_NODE);
            refiner.SetFixedNode(base + k, true);
            gsl_Point uv;
            m_Face->EvaluateParameters(uv, points[static_cast<std::size_t>(rings[r][static_cast<std::size_t>(k)])]);
            const double scale = ScaleAt(m_Periodic == 0 ? uv.Y() : uv.X());
            refiner.SetElemSize(base + k, std::min({inside * scale, p.GetDistance(prev), p.GetDistance(next)}));
        }
    }
    if (apex == 0) refiner.SetFixedNode(0, true);
    if (!tri_FillStartMesh(refiner, inside, false)) {
        why = head + "the refinement did not end";
        return false;
    }
    // The point is a boundary node where the face has a vertex there (the end of a seam or of a
    // degenerate edge), else a node inside.
    const bool apexVertex = apex == 0 && HasVertexAt(m_Face, m_Apex, 1e-6 * m_Size);
    // Packed: the boundary nodes at their own points, the point at the surface's, the others
    // mapped back to the face.
    std::vector<int> nodeMap(static_cast<std::size_t>(refiner.LastNode() + 1));
    std::vector<int> elemMap(static_cast<std::size_t>(refiner.LastElement() + 1));
    refiner.ComputeMappingsForMeshPacking(nodeMap.data(), elemMap.data());
    nodes.assign(static_cast<std::size_t>(refiner.NumNodes()), gsl_Point(0, 0, 0));
    boundary.assign(nodes.size(), 0);
    for (int n = 0; n <= refiner.LastNode(); ++n) {
        if (!refiner.Node(n) || nodeMap[static_cast<std::size_t>(n)] < 0) continue;
        const auto i = static_cast<std::size_t>(nodeMap[static_cast<std::size_t>(n)]);
        if (n == apex) {
            nodes[i] = m_Apex;
            boundary[i] = apexVertex ? 1 : 0;
        } else if (n < count) {
            nodes[i] = points[static_cast<std::size_t>(pointOf[static_cast<std::size_t>(n)])];
            boundary[i] = 1;
        } else {
            nodes[i] = ToFace(refiner.NodeCoord(n));
        }
    }
    // Counter-clockwise in the polar plane is clockwise in the parameter plane where the radius
    // grows with the radial parameter of a (u, v) plane whose angle is u, and where it shrinks
    // with it when the angle is v.
    const bool flip = (m_Periodic == 0) == (m_BApex < m_BFar);
    triangles.assign(static_cast<std::size_t>(refiner.NumElements()), {-1, -1, -1});
    int thin = 0;
    for (int e = 0; e <= refiner.LastElement(); ++e) {
        if (!refiner.Element(e) || elemMap[static_cast<std::size_t>(e)] < 0) continue;
        auto& row = triangles[static_cast<std::size_t>(elemMap[static_cast<std::size_t>(e)])];
        for (int k = 0; k < 3; ++k) row[static_cast<std::size_t>(k)] = nodeMap[static_cast<std::size_t>(refiner.ElemNode(e, k))];
        if (flip) std::swap(row[1], row[2]);
        const gsl_Point &a = nodes[static_cast<std::size_t>(row[0])], &b = nodes[static_cast<std::size_t>(row[1])],
                        &c = nodes[static_cast<std::size_t>(row[2])];
        if (tri_SmallestAngle(a, b, c) < kSmallestAngle) ++thin;
    }
    if (thin > 0) {
        why = head + tri_ThinTriangles(thin, kSmallestAngle);
        nodes.clear(), triangles.clear(), boundary.clear();
        return false;
    }
    return true;
}
