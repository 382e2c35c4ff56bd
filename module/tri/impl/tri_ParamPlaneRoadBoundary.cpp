// The road's boundary nodes: the start mesh's boundary sides found on the face's coedges, and the
// nodes put on each edge's curve at its seeds or at equal arcs, the triangulation's own points moved
// onto those places or deleted.
#include "tri/impl/tri_ParamPlaneRoad.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"

namespace {

// Where a triangulation point lies on a coedge: its parameter there; false when it is not on it.
bool ParamOn(const dtr_DelPoint* p, const gml_CoedgeGI* c, double near, double& t) {
    if (p->BdyElementType() == dtr_DPOnEdge) {
        if (p->BdyElementOwner() != c) return false;
        t = p->GetCoedgeParam();
        return true;
    }
    if (p->BdyElementType() != dtr_DPOnVertex) return false;
    const void* v = p->BdyElementOwner();
    const bool start = c->StartVertex() == v, end = c->EndVertex() == v;
    if (!start && !end) return false;
    gsl_Point range;
    c->ParameterRange(range);
    // The coedge may run against its curve: the vertex takes the end of the range whose point it
    // is; a closed curve's vertex takes the end nearer the other point of the side.
    const gsl_Point& at = p->GetPosition3D();
    gsl_Point x;
    double best = -1.0;
    for (const double end : {range.X(), range.Y()}) {
        c->EvaluatePosition(x, end);
        const double d = x.GetDistance(at) + 1e-9 * std::fabs(end - near);
        if (best < 0.0 || d < best) best = d, t = end;
    }
    return true;
}

// The coedge a boundary side a-b of the triangulation lies on, with the parameters of its ends.
const gml_CoedgeGI* SideCoedge(const dtr_DelPoint* a, const dtr_DelPoint* b, gml_CoedgeGI* const* coedges,
                               int count, double& ta, double& tb) {
    const gml_CoedgeGI* own = nullptr;
    if (a->BdyElementType() == dtr_DPOnEdge) own = static_cast<const gml_CoedgeGI*>(a->BdyElementOwner());
    else if (b->BdyElementType() == dtr_DPOnEdge) own = static_cast<const gml_CoedgeGI*>(b->BdyElementOwner());
    auto fits = [&](const gml_CoedgeGI* c) {
        // An edge point's own parameter first, so that a closed curve's vertex takes its nearer end.
        if (a->BdyElementType() == dtr_DPOnEdge) {
            return ParamOn(a, c, 0.0, ta) && ParamOn(b, c, ta, tb);
        }
        return ParamOn(b, c, 0.0, tb) && ParamOn(a, c, tb, ta);
    };
    if (own) return fits(own) ? own : nullptr;
    // Two vertices: the coedge between them whose middle point is nearest the side's middle.
    const gml_CoedgeGI* found = nullptr;
    double nearest = -1.0;
    const gsl_Point &pa = a->GetPosition3D(), &pb = b->GetPosition3D();
    const gsl_Point middle((pa.X() + pb.X()) / 2, (pa.Y() + pb.Y()) / 2, (pa.Z() + pb.Z()) / 2);
    for (int i = 0; i < count; ++i) {
        double sa = 0.0, sb = 0.0;
        if (!ParamOn(a, coedges[i], 0.0, sa) || !ParamOn(b, coedges[i], sa, sb) || sa == sb) continue;
        gsl_Point m;
        coedges[i]->EvaluatePosition(m, 0.5 * (sa + sb));
        const double d = m.GetDistance(middle);
        if (nearest < 0.0 || d < nearest) nearest = d, found = coedges[i], ta = sa, tb = sb;
    }
    return found;
}

// The curve parameter at arc length `length` beyond `lo` on the piece [lo, hi] of `total` length.
// The kernel measures along the coedge, which may run against its curve, and wraps a periodic
// curve's parameter into the edge's range: of the two ways the one that stays on the piece.
double ParamAlong(const gml_CoedgeGI* c, double lo, double hi, double length, double total) {
    if (length <= 0.0 || total <= 0.0) return lo;
    const double slack = 1e-9 * (1.0 + std::fabs(hi - lo));
    for (const double way : {length, -length}) {
        const double t = c->LengthParam(lo, way);
        if (t >= lo - slack && t <= hi + slack) return std::clamp(t, lo, hi);
    }
    return lo + (hi - lo) * length / total;
}

}  // namespace

// Boundary nodes on the edges' curves, edge by edge at equal arc lengths about the size apart
// (closer where the curve's sag over the size would pass the limit): the triangulation's
// points inside an edge move onto the nearest of those places, the rest are inserted between.
bool tri_ParamPlaneRoad::Boundary(dtr_Triang2D& t, std::string& why) {
    bgm_TriMesh* mesh = m_Refiner.BackgroundMesh();
    std::vector<std::pair<int, int>> sides;
    for (int e = 0; e <= m_Refiner.LastElement(); ++e) {
        if (!m_Refiner.Element(e)) continue;
        for (int k = 0; k < 3; ++k)
            if (mesh->AdjElem(e, k) < 0) sides.emplace_back(m_Refiner.ElemNode(e, k), m_Refiner.ElemNode(e, (k + 1) % 3));
    }
    for (const auto& s : sides)
        for (int n : {s.first, s.second}) {
            m_Refiner.SetNodeType(n, bgm_BOUNDARY_NODE);
            m_Refiner.SetFixedNode(n, true);
            Record(n, t.GetDPoint(n + 3)->GetPosition3D(), m_VirtualSize);
        }
    int count = 0;
    gml_CoedgeGI** coedges = m_Face->Coedges(count);
    std::vector<std::vector<Piece>> pieces(static_cast<std::size_t>(std::max(count, 0)));
    bool ok = true;
    for (const auto& s : sides) {
        double ta = 0.0, tb = 0.0;
        const gml_CoedgeGI* c = SideCoedge(t.GetDPoint(s.first + 3), t.GetDPoint(s.second + 3), coedges, count, ta, tb);
        const int i = static_cast<int>(std::find(coedges, coedges + count, c) - coedges);
        if (!c || i >= count) {
            why = "a boundary side of the triangulation lies on no edge of the face";
            ok = false;
            break;
        }
        pieces[static_cast<std::size_t>(i)].push_back({s.first, s.second, ta, tb});
    }
    if (ok) HoldChordsToArea(coedges, count, pieces);
    for (int i = 0; i < count && ok; ++i)
        if (!pieces[static_cast<std::size_t>(i)].empty()) ok = Chain(t, coedges[i], pieces[static_cast<std::size_t>(i)], why);
    if (coedges) mem_Free(coedges);
    if (ok && !DeleteStuck()) {
        why = std::to_string(m_Stuck.size()) + " point" + (m_Stuck.size() > 1 ? "s" : "") +
              " of the triangulation on the face's edges could not be deleted";
        ok = false;
    }
    return ok;
}

// The largest curvature of a coedge over its pieces (at their middles) and its length there.
double tri_ParamPlaneRoad::Bend(const gml_CoedgeGI* c, const std::vector<Piece>& pieces, double& length) {
    double curvature = 0.0;
    length = 0.0;
    for (const Piece& p : pieces) {
        length += c->EdgeLength(std::min(p.ta, p.tb), std::max(p.ta, p.tb));
        gsl_Vector k;
        c->EvaluateCurvature(k, 0.5 * (p.ta + p.tb));
        curvature = std::max(curvature, k.Length());
    }
    return curvature;
}

// The chords' sag: the sag limit of the size; on a plane also no more than its area bound
// allows. A chord l of a curve of radius r cuts off a segment of about (2/3) l s, s = l^2/(8 r)
// its sag: chords that all sag s along curved edges of length P cut off (2/3) s P. Four
// fifths of the bound go to that sum, the rest covers the estimate's error for wider chords
// (the segment is a little more than (2/3) l s) and the start mesh's area (its holes are the
// triangulation's polygons) against the face's. Edges with seeds keep their seeds and take
// none of it.
void tri_ParamPlaneRoad::HoldChordsToArea(gml_CoedgeGI* const* coedges, int count,
                                          const std::vector<std::vector<Piece>>& pieces) {
    m_ChordSag = m_Sag > 0.0 ? m_Sag * m_Size : 0.0;
    if (m_Face->Type() != 1 || !(m_Area > 0.0) || !(m_VirtualSize > 0.0)) return;
    double curved = 0.0;
    for (int i = 0; i < count; ++i) {
        const auto& chain = pieces[static_cast<std::size_t>(i)];
        if (chain.empty() || m_Seeds->count(coedges[i])) continue;
        double length = 0.0;
        const double k = Bend(coedges[i], chain, length);
        // A curve that bends less than a chord of the size would show (a sag of a millionth
        // of the size) counts as straight.
        if (k * m_Size * m_Size > 8e-6 * m_Size) curved += length;
    }
    if (!(curved > 0.0)) return;
    const double scale = m_Size / m_VirtualSize;
    const double area = m_VirtualArea * scale * scale;
    const double allowed = 0.8 * m_Area * area / ((2.0 / 3.0) * curved);
    m_ChordSag = m_ChordSag > 0.0 ? std::min(m_ChordSag, allowed) : allowed;
}

void tri_ParamPlaneRoad::Record(int node, const gsl_Point& at, double size) {
    const auto n = static_cast<std::size_t>(node);
    if (n >= m_OnCurve.size()) {
        m_OnCurve.resize(n + 1, gsl_Point(0, 0, 0));
        m_HasCurvePoint.resize(n + 1, 0);
        m_BoundarySize.resize(n + 1, 0.0);
    }
    m_OnCurve[n] = at;
    m_HasCurvePoint[n] = 1;
    m_BoundarySize[n] = m_BoundarySize[n] > 0.0 ? std::min(m_BoundarySize[n], size) : size;
}

// The pieces of one coedge in boundary order: from the start of the chain (a vertex, or for a
// closed edge its vertex point) to its end.
bool tri_ParamPlaneRoad::Order(const dtr_Triang2D& t, std::vector<Piece>& pieces) {
    std::unordered_map<int, std::size_t> from;
    std::unordered_map<int, int> into;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!from.emplace(pieces[i].a, i).second) return false;
        ++into[pieces[i].b];
    }
    std::size_t first = 0;
    bool found = false;
    for (std::size_t i = 0; i < pieces.size() && !found; ++i)
        if (!into.count(pieces[i].a)) first = i, found = true;
    for (std::size_t i = 0; i < pieces.size() && !found; ++i)
        if (t.GetDPoint(pieces[i].a + 3)->BdyElementType() == dtr_DPOnVertex) first = i, found = true;
    std::vector<Piece> order;
    for (std::size_t i = first; order.size() < pieces.size();) {
        order.push_back(pieces[i]);
        const auto next = from.find(pieces[i].b);
        if (next == from.end()) break;
        i = next->second;
    }
    if (order.size() != pieces.size()) return false;
    pieces.swap(order);
    return true;
}

// Where the nodes of a chain go, as arc lengths from its start (from 0 to the total): at the
// seeds given for the edge, else at equal arcs about the size apart, closer where a chord of
// the size would sag past the limit (a chord l of a circle of radius r sags l^2 / (8 r)).
// With seeds, `exact` gets the seed at each place (null at the chain's ends): the node goes at
// the seed itself, not where the arc length from the start comes out on the curve.
std::vector<double> tri_ParamPlaneRoad::Places(const gml_CoedgeGI* c, double start, double total, double curvature,
                                               std::vector<const gsl_Point*>& exact) const {
    std::vector<double> places{0.0};
    exact.assign(1, nullptr);
    const auto given = m_Seeds->find(c);
    if (given != m_Seeds->end()) {
        std::vector<std::pair<double, const gsl_Point*>> at;
        for (const gsl_Point& p : given->second) {
            const double t = c->EvaluateParameter(p);
            const double s = c->EdgeLength(std::min(start, t), std::max(start, t));
            if (s > 1e-9 * total && s < (1.0 - 1e-9) * total) at.emplace_back(s, &p);
        }
        std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [s, p] : at) places.push_back(s), exact.push_back(p);
        places.push_back(total);
        exact.push_back(nullptr);
        return places;
    }
    int n = std::max(1, static_cast<int>(std::lround(total / m_Size)));
    if (curvature > 0.0 && m_ChordSag > 0.0)
        n = std::max(n, static_cast<int>(std::ceil(total / std::sqrt(8.0 * m_ChordSag / curvature))));
    for (int j = 1; j < n; ++j) places.push_back(total * j / n);
    places.push_back(total);
    exact.assign(places.size(), nullptr);
    return places;
}

bool tri_ParamPlaneRoad::Chain(dtr_Triang2D& t, const gml_CoedgeGI* c, std::vector<Piece>& pieces,
                               std::string& why) {
    if (!Order(t, pieces)) {
        why = "the triangulation's boundary sides on an edge do not form one chain";
        return false;
    }
    // The chain's nodes with their arc lengths from its start and their parameters.
    const std::size_t last = pieces.size();
    std::vector<int> nodes{pieces[0].a};
    std::vector<double> along{0.0}, param{pieces[0].ta};
    for (const Piece& p : pieces) {
        nodes.push_back(p.b);
        along.push_back(along.back() + c->EdgeLength(std::min(p.ta, p.tb), std::max(p.ta, p.tb)));
        param.push_back(p.tb);
    }
    double length = 0.0;
    const double curvature = Bend(c, pieces, length);
    const double total = along.back();
    if (!(total > 0.0)) return true;
    std::vector<const gsl_Point*> exact;
    const std::vector<double> places = Places(c, param.front(), total, curvature, exact);
    const int n = static_cast<int>(places.size()) - 1;
    const double scale = m_VirtualSize / m_Size;
    // The virtual size at place j: the shorter of its two spacings.
    auto sizeAt = [&](int j) {
        const double before = j > 0 ? places[j] - places[j - 1] : places[1] - places[0];
        const double after = j < n ? places[j + 1] - places[j] : places[n] - places[n - 1];
        return scale * std::min(before, after);
    };
    // The last place at or before s, the first at or after it, the nearest.
    auto below = [&](double x) {
        return std::max(0, static_cast<int>(std::upper_bound(places.begin(), places.end(), x) - places.begin()) - 1);
    };
    auto above = [&](double x) {
        return static_cast<int>(std::lower_bound(places.begin(), places.end(), x) - places.begin());
    };
    auto nearest = [&](double x) {
        const int j = below(x);
        return j < n && places[j + 1] - x < x - places[j] ? j + 1 : j;
    };
    Record(nodes.front(), m_OnCurve[static_cast<std::size_t>(nodes.front())], sizeAt(0));
    Record(nodes.back(), m_OnCurve[static_cast<std::size_t>(nodes.back())], sizeAt(n));
    double periodU = 0.0, periodV = 0.0;
    if (!m_Face->ParamPeriodU(periodU)) periodU = 0.0;
    if (!m_Face->ParamPeriodV(periodV)) periodV = 0.0;
    // The place of node j on the curve and in the virtual plane.
    auto seed = [&](int j, gsl_Point& at, gsl_Point& plane) {
        const double s = places[static_cast<std::size_t>(j)];
        std::size_t k = static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), s) - along.begin());
        k = std::clamp<std::size_t>(k, 1, last) - 1;
        const double t0 = param[k], t1 = param[k + 1];
        const double offset = t0 <= t1 ? s - along[k] : along[k + 1] - s;
        const double piece = along[k + 1] - along[k];
        if (exact[static_cast<std::size_t>(j)]) at = *exact[static_cast<std::size_t>(j)];
        else c->EvaluatePosition(at, ParamAlong(c, std::min(t0, t1), std::max(t0, t1), std::clamp(offset, 0.0, piece), piece));
        gsl_Point uv;
        m_Face->EvaluateParameters(uv, at);
        // On a periodic face the parameters come back in the surface's range: the period that
        // puts them between the piece's ends is the one the virtual plane uses there.
        const gsl_Point ua = Unwrapped(t.GetDPoint(nodes[k] + 3)), ub = Unwrapped(t.GetDPoint(nodes[k + 1] + 3));
        const double f = along[k + 1] > along[k] ? (s - along[k]) / (along[k + 1] - along[k]) : 0.0;
        double u = uv.X(), v = uv.Y();
        if (periodU > 0.0) u += periodU * std::round((ua.X() + f * (ub.X() - ua.X()) - u) / periodU);
        if (periodV > 0.0) v += periodV * std::round((ua.Y() + f * (ub.Y() - ua.Y()) - v) / periodV);
        plane = gsl_Point(m_Plane.X(u), m_Plane.Y(v), 0.0);
    };
    // The triangulation's points inside the edge onto their nearest free places; one that
    // cannot move there (a thin start triangle beside it) goes once the nodes around it are in.
    std::vector<int> seedOf(nodes.size(), -1);
    seedOf.front() = 0;
    seedOf.back() = n;
    std::vector<double> at(along);
    std::vector<int> stuck;
    // With m_Claim each place goes to the point nearest it of those whose nearest place it
    // is: a point sent to a place further on would pass over the points between (an edge the
    // triangulation graded finely towards its ends, with few seeds).
    std::vector<std::size_t> claim(static_cast<std::size_t>(n) + 1, 0);
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
        const auto j = static_cast<std::size_t>(nearest(along[i]));
        if (claim[j] == 0 || std::fabs(along[i] - places[j]) < std::fabs(along[claim[j]] - places[j])) claim[j] = i;
    }
    int taken = 0;
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
        const int nearestPlace = nearest(along[i]);
        const int j = !m_Claim || claim[static_cast<std::size_t>(nearestPlace)] == i ? std::max(nearestPlace, taken + 1) : n;
        const bool there = j < n && std::fabs(along[i] - places[j]) < 0.01 * (places[j + 1] - places[j - 1]);
        gsl_Point curve, plane;
        if (j < n) seed(j, curve, plane);
        // A point near its place moves there. One already within a hundredth of the spacing
        // that cannot move (a thin triangle beside it) stays where it is with its node at the
        // place on the curve, so that the face on the edge's other side has its node at the
        // same point; any other that cannot move goes once the nodes around it are in.
        const bool moved = j < n && MoveOntoCurve(nodes[i], plane);
        if (moved || (j < n && there)) {
            seedOf[i] = j;
            at[i] = places[j];
            taken = j;
            Record(nodes[i], curve, sizeAt(j));
        } else {
            // A point before the last place taken (an earlier point moved past it) counts as
            // standing there: the places between the points round it start after that one.
            at[i] = std::max(along[i], places[static_cast<std::size_t>(taken)]);
            stuck.push_back(nodes[i]);
            taken = std::max(taken, below(along[i]));
        }
    }
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const int first = seedOf[i] >= 0 ? seedOf[i] + 1 : below(at[i]) + 1;
        const int end = seedOf[i + 1] >= 0 ? seedOf[i + 1] - 1 : above(at[i + 1]) - 1;
        int prev = nodes[i];
        for (int j = first; j <= end; ++j) {
            gsl_Point curve, plane;
            seed(j, curve, plane);
            int node = m_Refiner.InsertExteriorEdgeNode(prev, nodes[i + 1], &plane);
            // A place beyond the triangle on the chord (a chord of a tight arc whose triangle
            // has an obtuse corner at its end) goes in on the chord first: the swaps after the
            // split give it other neighbours, from which it can move onto its place.
            if (node < 0) {
                const gsl_Point &a = m_Refiner.NodeCoord(prev), &b = m_Refiner.NodeCoord(nodes[i + 1]);
                const double dx = b.X() - a.X(), dy = b.Y() - a.Y(), l2 = dx * dx + dy * dy;
                const double f = l2 > 0.0 ? std::clamp(((plane.X() - a.X()) * dx + (plane.Y() - a.Y()) * dy) / l2, 0.1, 0.9) : 0.5;
                const gsl_Point onChord(a.X() + f * dx, a.Y() + f * dy, 0.0);
                node = m_Refiner.InsertExteriorEdgeNode(prev, nodes[i + 1], &onChord);
                if (node >= 0 && !MoveOntoCurve(node, plane)) m_OffPlace.emplace_back(node, plane);
            }
            if (node < 0) {
                why = "a node on an edge's curve could not be put on the face's boundary";
                return false;
            }
            m_Refiner.SetFixedNode(node, true);
            Record(node, curve, sizeAt(j));
            prev = node;
        }
    }
    // A point left off the seeds would leave a short side on the edge: it goes now when it
    // can, else once the other edges are done (DeleteStuck).
    for (int node : stuck) {
        if (m_Refiner.DeleteExteriorEdgeNode(node)) m_HasCurvePoint[static_cast<std::size_t>(node)] = 0;
        else m_Stuck.push_back(node);
    }
    return true;
}

// The points left off the seeds go (they would leave short sides on the edges), in passes
// while some go, as one deletion can free another; false when some stay.
bool tri_ParamPlaneRoad::DeleteStuck() {
    // The nodes put on a chord move onto their places now that every edge has its nodes;
    // one that still cannot keeps its curve point on the surface (as a node within a
    // hundredth of the spacing does).
    for (const auto& [node, plane] : m_OffPlace) MoveOntoCurve(node, plane);
    m_OffPlace.clear();
    while (!m_Stuck.empty()) {
        std::vector<int> left;
        for (int node : m_Stuck) {
            if (m_Refiner.DeleteExteriorEdgeNode(node)) m_HasCurvePoint[static_cast<std::size_t>(node)] = 0;
            else left.push_back(node);
        }
        if (left.size() == m_Stuck.size()) break;
        m_Stuck.swap(left);
    }
    // Those left block each other: on a strip thinner than its edges' chords sag (a crescent
    // between two arcs a hair apart) a point on one side stands beyond the chord that would
    // replace a point across from it, each way. They go together, the strip cut anew
    // between the seeds.
    if (m_Stuck.empty() || !m_Refiner.DeleteExteriorEdgeNodesTogether(m_Stuck)) return m_Stuck.empty();
    for (int node : m_Stuck) m_HasCurvePoint[static_cast<std::size_t>(node)] = 0;
    m_Stuck.clear();
    return true;
}

// Moves a boundary point of the triangulation to its place on the curve. A triangle of three
// points on one edge (the middle one a little inside the chord of the others, as the
// triangulation may leave it) would go flat: its inside side is swapped away first, so that
// the point is not left off its place with a sliver on the boundary.
bool tri_ParamPlaneRoad::MoveOntoCurve(int node, const gsl_Point& plane) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (m_Refiner.MoveEdgeNode(node, &plane)) return true;
        bool swapped = false;
        for (int e = 0; e <= m_Refiner.LastElement() && !swapped; ++e) {
            if (!m_Refiner.Element(e)) continue;
            for (int k = 0; k < 3 && !swapped; ++k) {
                if (m_Refiner.ElemNode(e, k) != node) continue;
                const int side = (k + 1) % 3;
                const int across = m_Refiner.BackgroundMesh()->AdjElem(e, side);
                // Only the side between two other boundary points: the triangle the move
                // would flatten lies along the boundary.
                const int a = m_Refiner.ElemNode(e, side), b = m_Refiner.ElemNode(e, (side + 1) % 3);
                if (across < 0 || m_Refiner.BackgroundMesh()->NodeType(a) == bgm_INTERIOR_NODE ||
                    m_Refiner.BackgroundMesh()->NodeType(b) == bgm_INTERIOR_NODE)
                    continue;
                swapped = m_Refiner.Swap(e, across, side, tri_UNCONDITIONAL);
            }
        }
        if (!swapped) return false;
    }
    return false;
}
