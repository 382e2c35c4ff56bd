/*
 * Moves a spline between its vertices, its kernel edge, its control data and its solver node.
 * RebuildEdge interpolates the vertices, then ReadControlData pulls points, weights and knots out
 * of the edge; MakeEdgeFromControlData goes the other way for copies, stored splines and solved
 * data. AddToDcm hands the control data to the solver, and ReadSolverData fetches it back and
 * remakes the edge and polyline. m_VertexIds and m_Vertices run in parallel by index, and a copy
 * holds null pointers until RecoverPointersFromIds runs. The object owns m_Edge, so
 * ReleaseCachedEdge comes before a new edge is stored.
 */
#include "skc/impl/skc_Spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

constexpr int kMaxDisplayPoints = 500;
constexpr double kDataTolerance = 1e-10;

// The kernel's copy of the edge in a new handle; null when there is none.
cax_EDGE* CopyOf(cax_EDGE edge) {
    if (!edge.edge) return nullptr;
    cax_EDGE copy{nullptr};
    if (cax_Edge_Copy(&edge, 0, &copy) != 0 || !copy.edge) return nullptr;
    auto* handle = static_cast<cax_EDGE*>(mem_Malloc(sizeof(cax_EDGE)));
    *handle = copy;
    return handle;
}

}  // namespace

skc_Spline::skc_Spline() = default;

skc_Spline::skc_Spline(skc_Vertex* const* vertices, int count) {
    SetVertexList(vertices, count);
    SetOK(RebuildEdge());
    if (IsOK()) UpdateDisplayPoints();
}

// Ids and pointers must keep the same length, so the pointer list is filled with one null per id.
// m_Edge starts null and is made anew from the control data, because two splines sharing one
// kernel edge would both delete it.
skc_Spline::skc_Spline(const skc_Spline& other)
    : skc_Geom(other),
      m_VertexIds(other.m_VertexIds),
      m_Vertices(other.m_VertexIds.size(), nullptr),
      m_Display(other.m_Display),
      m_ControlPoints(other.m_ControlPoints),
      m_Knots(other.m_Knots),
      m_Weights(other.m_Weights),
      m_Degree(other.m_Degree),
      m_IsPeriodic(other.m_IsPeriodic),
      m_ClassUid(other.m_ClassUid) {
    RebuildFromControlData();
}

skc_Spline& skc_Spline::operator=(const skc_Spline& other) {
    // Without this test a self-assignment would turn the spline's own vertex pointers into nulls.
    if (this == &other) return *this;
    skc_Geom::operator=(other);
    m_VertexIds = other.m_VertexIds;
    m_Vertices.assign(m_VertexIds.size(), nullptr);
    m_ControlPoints = other.m_ControlPoints;
    m_Knots = other.m_Knots;
    m_Weights = other.m_Weights;
    m_Degree = other.m_Degree;
    m_IsPeriodic = other.m_IsPeriodic;
    // An empty polyline is what makes RebuildFromControlData compute a new one; the old points
    // belong to the previous shape.
    m_Display.clear();
    RebuildFromControlData();
    return *this;
}

skc_Spline::~skc_Spline() { ReleaseCachedEdge(); }

void skc_Spline::SetVertexList(skc_Vertex* const* vertices, int count) {
    m_VertexIds.clear();
    m_Vertices.clear();
    for (int i = 0; vertices && i < count; ++i) {
        m_Vertices.push_back(vertices[i]);
        // A null vertex still takes an entry, with id -1, so that index i means the same vertex in
        // both lists.
        m_VertexIds.push_back(vertices[i] ? vertices[i]->GetID() : -1);
    }
}

void skc_Spline::ReleaseCachedEdge() {
    if (!m_Edge.edge) return;
    cax_Edge_Delete(&m_Edge);
    // The null marks the edge as gone, so a second call, or the destructor after a failed rebuild,
    // does nothing.
    m_Edge.edge = nullptr;
}

bool skc_Spline::ReadControlData() {
    m_ControlPoints.clear();
    m_Knots.clear();
    m_Weights.clear();
    // Degree 0 doubles as the failure mark: it is set again only after a complete read, and the
    // return value tests it.
    m_Degree = 0;
    if (!m_Edge.edge) return false;
    cax_PointArray points{0, nullptr};
    cax_DoubleArray weights{0, nullptr}, knots{0, nullptr};
    int count = 0, knotCount = 0, periodic = 0, degree = 0;
    const bool read = cax_Edge_GetControlPoints(&m_Edge, &points, &weights, &count) == 0 &&
                      cax_Edge_GetKnots(&m_Edge, &knots, &knotCount) == 0 &&
                      cax_Edge_IsPeriodic(&m_Edge, &periodic) == 0 && cax_Edge_GetDegree(&m_Edge, &degree) == 0;
    // The kernel calls above stop at the first failure, so the arrays may be partly filled here;
    // nothing is taken from them unless all four answered and the sizes are positive.
    if (read && count > 0 && knotCount > 0 && degree > 0) {
        // Coordinates lie flat as x, y, z, so point i starts at 3 * i; the second condition stops
        // at the last whole triple the array holds.
        for (int i = 0; i < count && 3 * i + 2 < points.count; ++i)
            m_ControlPoints.emplace_back(points.values[3 * i], points.values[3 * i + 1], points.values[3 * i + 2]);
        m_Knots.assign(knots.values, knots.values + knotCount);
        // No weight array means a curve that is not rational, and m_Weights then stays empty. The
        // other methods read rationality from that emptiness.
        if (weights.values) m_Weights.assign(weights.values, weights.values + std::min(weights.count, count));
        m_IsPeriodic = periodic != 0;
        m_Degree = degree;
    }
    // Reached after failed reads too, since an earlier call may already have filled an array.
    // Starting them at zero and null lets the untouched ones pass through here.
    cax_ClearPointArray(&points);
    cax_ClearDoubleArray(&weights);
    cax_ClearDoubleArray(&knots);
    return m_Degree > 0;
}

// Discards the current control data and derives it again from the vertices, unlike
// RebuildFromControlData, which keeps it. One null vertex or an empty list gives false and leaves
// the spline without an edge.
bool skc_Spline::RebuildEdge() {
    ReleaseCachedEdge();
    m_ControlPoints.clear();
    m_Knots.clear();
    m_Weights.clear();
    std::vector<cax_Point> positions;
    for (const skc_Vertex* v : m_Vertices) {
        if (!v) return false;
        positions.push_back(GslToCax(v->Coords()));
    }
    std::vector<cax_Point*> pointers;
    // Addresses are taken only once positions is complete, because growing the vector could move
    // its elements and leave the pointers dangling.
    for (cax_Point& p : positions) pointers.push_back(&p);
    cax_EDGE made{nullptr};
    if (pointers.empty() || cax_Edge_CreateSpline(pointers.data(), static_cast<int>(pointers.size()), 0, &made) != 0 ||
        !made.edge)
        return false;
    m_Edge = made;
    return ReadControlData();
}

// Leaves the control data as it is, whether or not the kernel accepts it, so solved or stored
// values are not replaced by what the kernel would report back.
bool skc_Spline::MakeEdgeFromControlData() {
    ReleaseCachedEdge();
    const int count = static_cast<int>(m_ControlPoints.size());
    if (count == 0 || m_Knots.empty() || m_Degree < 1) return false;
    std::vector<cax_Point> positions;
    for (const gsl_Point& p : m_ControlPoints) positions.push_back(GslToCax(p));
    std::vector<cax_Point*> pointers;
    for (cax_Point& p : positions) pointers.push_back(&p);
    const bool rational = !m_Weights.empty();
    std::vector<double> weights(m_Weights);
    // The kernel call gets one weight per control point even for a plain curve: 4 points without
    // weights become 1, 1, 1, 1, while the rational flag, taken from m_Weights beforehand, stays
    // 0.
    weights.resize(static_cast<std::size_t>(count), 1.0);
    std::vector<double> knots(m_Knots);
    const int periodic = m_IsPeriodic ? 1 : 0;
    cax_EDGE made{nullptr};
    if (cax_Edge_CreateSplineFromControlPoints(m_Degree, rational ? 1 : 0, periodic, periodic, count, pointers.data(),
                                               weights.data(), kDataTolerance, static_cast<int>(knots.size()),
                                               knots.data(), kDataTolerance, 3, &made) != 0 ||
        !made.edge)
        return false;
    m_Edge = made;
    return true;
}

bool skc_Spline::RebuildFromControlData() {
    const bool made = MakeEdgeFromControlData();
    // A copied polyline is kept as it is. Assignment and reading from a record arrive with an
    // empty one and get it computed here.
    if (made && m_Display.empty()) UpdateDisplayPoints();
    return made;
}

bool skc_Spline::SetEdge(cax_EDGE edge) {
    // The held edge is deleted before the new one is stored, so the argument must not be the edge
    // this spline already has. The polyline is not refreshed; that takes a call to
    // UpdateDisplayPoints.
    ReleaseCachedEdge();
    m_Edge = edge;
    int isSpline = 0;
    if (m_Edge.edge && cax_Edge_IsSpline(&m_Edge, &isSpline) == 0 && !isSpline) cax_Edge_ConvertToSpline(&m_Edge);
    return ReadControlData();
}

void skc_Spline::UpdateDisplayPoints() {
    m_Display.clear();
    if (!m_Edge.edge) return;
    double s = 0.0, e = 0.0;
    int reversed = 0;
    if (cax_Edge_GetStartParam(&m_Edge, &s) != 0 || cax_Edge_GetEndParam(&m_Edge, &e) != 0) return;
    cax_Edge_IsSenseReversed(&m_Edge, &reversed);
    // The evaluation parameter of a reversed edge runs the other way, so both ends change sign: a
    // range of 0 to 1 becomes 0 and -1, which the swap below puts in rising order as -1 to 0.
    if (reversed) {
        s = -s;
        e = -e;
    }
    if (e < s) std::swap(s, e);
    // Ten samples per control point up to the cap: 4 points give 40 samples, 50 or more give 500.
    // The control data must therefore be read before the polyline is made; with no control points
    // it stays empty.
    const int n = std::min(10 * static_cast<int>(m_ControlPoints.size()), kMaxDisplayPoints);
    for (int i = 0; i < n; ++i) {
        cax_Point p{};
        // Dividing by n - 1 puts the first and last samples exactly on the two ends. The case n ==
        // 1 avoids a division by zero.
        const double t = n == 1 ? s : s + (e - s) * i / (n - 1);
        if (cax_Edge_EvalPosition(&m_Edge, t, &p) != 0) {
            // A polyline is complete or empty, so a failed evaluation drops the samples already
            // taken.
            m_Display.clear();
            return;
        }
        m_Display.insert(m_Display.end(), {p.x, p.y, 0.0});
    }
}

// The edge is transformed in place instead of being rebuilt. Knots and weights stay as they are,
// since an affine map of a NURBS curve acts on its control points alone. The vertices are not
// touched here.
void skc_Spline::ApplyTransform(const gsl_Matrix& transform) {
    SetMovedFlag(true);
    if (m_Edge.edge) {
        cax_Transform t = GslToCax(transform);
        cax_Edge_Transform(&m_Edge, &t);
    }
    UpdateDisplayPoints();
    for (gsl_Point& p : m_ControlPoints) p = transform.Transform(p);
}

gsl_Point skc_Spline::GetMidPoint() const {
    if (!m_Edge.edge) return gsl_Point();
    // The kernel functions take a pointer to a non-const handle, so const methods pass a local
    // copy of it. The copy refers to the same kernel edge and must not be deleted.
    cax_EDGE edge = m_Edge;
    cax_Point p{};
    double t = 0.0;
    if (cax_Edge_EvalPoint(&edge, 0.25, &p, &t) != 0) return gsl_Point();
    return CaxToGsl(p);
}

// A missing vertex counts as not well defined, while a spline with no vertices at all passes.
bool skc_Spline::IsWellDefined() const {
    for (const skc_Vertex* v : m_Vertices)
        if (!v || v->GetStatus() != skc_Status::WD) return false;
    return true;
}

bool skc_Spline::IsOverDefined() const {
    if (GetStatus() == skc_Status::OD) return true;
    for (const skc_Vertex* v : m_Vertices)
        if (v && v->GetStatus() == skc_Status::OD) return true;
    return false;
}

int skc_Spline::CompareDuplicate(const skc_Geom& other) const {
    const int base = skc_Geom::CompareDuplicate(other);
    if (base == 1) return 1;
    // Only the base result -2 leads on to the reversed comparison; other results besides 1 end as
    // 0.
    if (base != -2 || other.NmrVertices() != NmrVertices()) return 0;
    const int n = NmrVertices();
    for (int i = 0; i < n; ++i) {
        // Walks one list backwards against the other: with 3 vertices, 2 meets 0, 1 meets 1 and 0
        // meets 2. Two nulls match each other, and different objects match when their values
        // compare equal.
        const skc_Vertex* a = ConstGetVertex(n - 1 - i);
        const skc_Vertex* b = other.ConstGetVertex(i);
        if (a != b && (!a || !b || *a != *b)) return 0;
    }
    return 1;
}

skc_Vertex* skc_Spline::GetVertex(int index) {
    return index >= 0 && index < static_cast<int>(m_Vertices.size()) ? m_Vertices[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

const skc_Vertex* skc_Spline::ConstGetVertex(int index) const {
    return index >= 0 && index < static_cast<int>(m_Vertices.size()) ? m_Vertices[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

double skc_Spline::Length() const {
    if (!m_Edge.edge) return 0.0;
    cax_EDGE edge = m_Edge;
    double length = 0.0;
    return cax_Edge_GetLength(&edge, &length) == 0 ? length : 0.0;
}

void skc_Spline::SetVertex(int index, skc_Vertex* vertex) {
    if (index < 0 || index >= static_cast<int>(m_Vertices.size())) return;
    m_Vertices[static_cast<std::size_t>(index)] = vertex;
    m_VertexIds[static_cast<std::size_t>(index)] = vertex ? vertex->GetID() : -1;
    // Without a solver node this returns at once and leaves edge and control data alone, so the
    // new vertex does not change the shape by itself.
    ReadSolverData();
}

// Measures straight distances between neighbouring vertices and from first to last, not the curve:
// vertices at (0,0), (3,0) and (3,4) give 3, 4 and 5, so 3. Coinciding ends give 0, and kNoSize
// comes back when no pair could be measured.
double skc_Spline::SmallestSize() const {
    double smallest = kNoSize;
    const std::size_t n = m_Vertices.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (m_Vertices[i] && m_Vertices[i + 1])
            smallest = std::min(smallest, m_Vertices[i]->Coords().GetDistance(m_Vertices[i + 1]->Coords()));
    if (n > 1 && m_Vertices.front() && m_Vertices.back())
        smallest = std::min(smallest, m_Vertices.front()->Coords().GetDistance(m_Vertices.back()->Coords()));
    return smallest;
}

bool skc_Spline::IsPointOn(const gsl_Point& point) const {
    if (!m_Edge.edge) return false;
    cax_EDGE edge = m_Edge;
    cax_Point p = GslToCax(point);
    // Starts at 1, the value treated as not on the edge; any other answer from the kernel counts
    // as on it.
    int where = 1;
    return cax_Edge_EvalPointIn(&edge, &p, &where) == 0 && where != 1;
}

bool skc_Spline::GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const {
    if (!m_Edge.edge) return false;
    cax_EDGE edge = m_Edge;
    double s = 0.0, e = 0.0, guess = 0.0;
    cax_Edge_GetStartParam(&edge, &s);
    cax_Edge_GetEndParam(&edge, &e);
    const int n = static_cast<int>(m_Vertices.size());
    for (int i = 0; i < n; ++i)
        if (m_Vertices[static_cast<std::size_t>(i)] && point == m_Vertices[static_cast<std::size_t>(i)]->Coords()) {
            // The search for the parameter starts from an estimate that spreads the vertices
            // evenly over the range: vertex 1 of 5 on a range of 0 to 1 gives 0.25. A point that
            // is no vertex starts from 0.
            guess = n > 1 ? s + (e - s) * i / (n - 1) : s;
            break;
        }
    cax_Point p = GslToCax(point);
    double t = 0.0;
    if (cax_Edge_FindParameter(&edge, guess, &p, &t) != 0) return false;
    cax_Vector v{};
    if (cax_Edge_GetUnitTangent(&edge, t, &v) != 0) return false;
    tangent = gsl_Vector(v.x, v.y, 0.0);
    // The kernel's direction is turned round at the first vertex. The test is by position, so a
    // closed spline whose last vertex coincides with the first gets the turned direction there
    // too.
    if (n > 0 && m_Vertices.front() && point == m_Vertices.front()->Coords()) tangent = -tangent;
    return true;
}

double skc_Spline::GetParamAtPoint(const gsl_Point& point) const {
    if (!m_Edge.edge) return 0.0;
    double param = 0.0;
    gsl_Point foot;
    // A failed projection also gives 0, so callers cannot tell it from a true parameter of 0.
    return GetParamFromPoint(point, false, param, foot) ? param : 0.0;
}

void skc_Spline::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Vertices.clear();
    for (int id : m_VertexIds) m_Vertices.push_back(sketch.GetVertex(id));
}

// Ids absent from the map stay as they are. Only ids change here, so m_Vertices still points to
// the old vertices until RecoverPointersFromIds looks the new ids up.
void skc_Spline::RemapIds(const omi_IntTable<int>& vertexMap) {
    for (int& id : m_VertexIds)
        if (const int* mapped = vertexMap.Find(id)) id = *mapped;
}

// The buffer must hold three doubles for each of NmrDisplayPoints. The result counts doubles, not
// points: 40 points return 120.
int skc_Spline::GetDisplayPoints(double* points, const skc_Sketch&) const {
    const std::size_t n = m_Display.size() / 3;
    for (std::size_t i = 0; i < n; ++i) {
        points[3 * i] = m_Display[3 * i];
        points[3 * i + 1] = m_Display[3 * i + 1];
        points[3 * i + 2] = 0.0;
    }
    return static_cast<int>(3 * n);
}

cax_EDGE* skc_Spline::MakeEdge(int) const { return CopyOf(m_Edge); }

// Length answers 0 when the kernel cannot measure the edge, so such an edge counts as degenerate
// as well.
bool skc_Spline::IsDegenerate() const { return !m_Edge.edge || Length() <= gsl_Util::GetTolerance(); }

skc_Vertex* skc_Spline::NearestEndVertex(const gsl_Point& point) {
    if (m_Vertices.empty()) return nullptr;
    skc_Vertex* first = m_Vertices.front();
    skc_Vertex* last = m_Vertices.back();
    if (!first || !last) return first ? first : last;
    return point.GetDistance(first->Coords()) < point.GetDistance(last->Coords()) ? first : last;
}

// With degree 3, the points A B C A gain B C and become A B C A B C. A second call then finds A B
// at 0 and 1 and again at 3 and 4, and returns false without appending.
bool skc_Spline::WrapPeriodic(int degree, std::vector<gsl_Point>& points, std::vector<double>& weights,
                              std::vector<double>& knots) {
    const int count = static_cast<int>(points.size());
    if (degree < 2 || count < degree || (!weights.empty() && weights.size() != points.size())) return false;
    bool wrapped = true;
    // When count equals degree each point is compared with itself, so the data counts as wrapped
    // and stays unchanged.
    for (int i = 0; i <= degree - 2; ++i)
        if (!(points[static_cast<std::size_t>(i)] == points[static_cast<std::size_t>(count - degree + i)]))
            wrapped = false;
    if (wrapped) return false;
    for (int i = 1; i <= degree - 1; ++i) {
        points.push_back(points[static_cast<std::size_t>(i)]);
        if (!weights.empty()) weights.push_back(weights[static_cast<std::size_t>(i)]);
    }
    const int n = static_cast<int>(points.size());
    knots.resize(static_cast<std::size_t>(n + degree + 2), 0.0);
    auto k = [&](int i) -> double& { return knots[static_cast<std::size_t>(i)]; };
    // Works outwards from the kept knots, each step using the one set before it. For degree 3 and
    // n = 6, k(3) to k(7) are kept; if they are 0, 1, 2, 3, 4, then k(2), k(1), k(0) become -1,
    // -2, -3 and k(8), k(9), k(10) become 5, 6, 7.
    for (int i = 0; i < degree; ++i) {
        k(degree - i - 1) = k(degree - i) - (k(n - i + 1) - k(n - i));
        k(n + i + 2) = k(n + i + 1) + (k(degree + i + 1) - k(degree + i));
    }
    return true;
}

bool skc_Spline::HasSoundControlData() const {
    const std::size_t count = m_ControlPoints.size();
    // The lower bound on the degree is tested first, because a negative one would turn into a huge
    // number in the unsigned cast.
    if (m_Degree < 1 || m_Degree > 25 || count < static_cast<std::size_t>(m_Degree) + 1) return false;
    if (!m_Weights.empty() && m_Weights.size() != count) return false;
    // A cubic with 4 points needs 8 knots. Periodic data is exempt because WrapPeriodic enlarges
    // the knot list when it wraps.
    if (!m_IsPeriodic && m_Knots.size() < count + static_cast<std::size_t>(m_Degree) + 1) return false;
    for (double v : m_Knots)
        if (!std::isfinite(v)) return false;
    for (double v : m_Weights)
        if (!std::isfinite(v)) return false;
    for (const gsl_Point& p : m_ControlPoints)
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) return false;
    return true;
}

void skc_Spline::AddToDcm(skc_Sketch& sketch) {
    DCM_system system = sketch.GetDcmSystem();
    SetDcmSystem(system);
    if (!system || m_ControlPoints.empty()) return;
    // Wraps the members themselves, not a copy, so the longer lists are also what gets stored and
    // copied from now on.
    if (m_IsPeriodic) WrapPeriodic(m_Degree, m_ControlPoints, m_Weights, m_Knots);
    const bool rational = !m_Weights.empty();
    // The solver reads a knot for every point and one more for each degree and one, and a
    // weight for every point: data short of that stays out of it.
    const std::size_t count = m_ControlPoints.size();
    if (m_Degree < 1 || m_Knots.size() < count + static_cast<std::size_t>(m_Degree) + 1 ||
        (rational && m_Weights.size() < count))
        return;
    std::vector<double> xy;
    for (const gsl_Point& p : m_ControlPoints) xy.insert(xy.end(), {p.X(), p.Y()});
    // The record carries bare pointers into these local vectors, so they must stay alive and
    // unchanged until the solver call returns.
    std::vector<double> knots(m_Knots), weights(m_Weights);
    DCM_spline_record record;
    record.mask = rational ? 3527 : 1479;
    record.kind = 2;
    record.periodic = m_IsPeriodic ? 1 : 0;
    record.rational = rational ? 1 : 0;
    record.degree = m_Degree;
    record.knots = knots.data();
    record.count = static_cast<int>(m_ControlPoints.size());
    record.points = xy.data();
    record.weights = rational ? weights.data() : nullptr;
    int unused = 0;
    SetDcmNode(DCM_add_spline_g(system, static_cast<skc_Entity*>(this), &record, &unused));
    // Takes the solver's version of the data straight away, so edge and polyline match what the
    // node holds.
    ReadSolverData();
}

bool skc_Spline::ReadSolverData() {
    DCM_system system = GetDcmSystem();
    DCM_node node = GetDcmNode();
    if (!system || !node) return false;
    // From here a refused enquiry leaves the spline without an edge, while control data and
    // polyline keep their earlier values.
    ReleaseCachedEdge();
    DCM_spline_record sizes;
    sizes.mask = 326;
    if (DCM_enquire_spline(system, node, &sizes) != 0 || sizes.count < 1 || sizes.degree < 1) return false;
    // The first enquiry supplies the sizes for the buffers of the next: 4 points of degree 3 need
    // 8 coordinates, as x and y pairs, and 8 knots.
    std::vector<double> xy(2 * static_cast<std::size_t>(sizes.count));
    std::vector<double> knots(static_cast<std::size_t>(sizes.degree + sizes.count + 1));
    DCM_spline_record data;
    data.mask = 1152;
    data.points = xy.data();
    data.knots = knots.data();
    if (DCM_enquire_spline(system, node, &data) != 0) return false;
    std::vector<double> weights;
    if (sizes.rational) {
        weights.resize(static_cast<std::size_t>(sizes.count));
        DCM_spline_record w;
        w.mask = 2048;
        w.weights = weights.data();
        if (DCM_enquire_spline(system, node, &w) != 0) return false;
    }
    // The members are replaced only after the last enquiry has succeeded, so they do not mix old
    // and new data.
    m_ControlPoints.clear();
    for (int i = 0; i < sizes.count; ++i) m_ControlPoints.emplace_back(xy[2 * i], xy[2 * i + 1], 0.0);
    m_Knots = knots;
    m_Weights = weights;
    m_Degree = sizes.degree;
    m_IsPeriodic = sizes.periodic != 0;
    const bool made = MakeEdgeFromControlData();
    // Runs even when the kernel refused the data; with no edge it clears the polyline, so no
    // outdated curve is drawn.
    UpdateDisplayPoints();
    return made;
}
