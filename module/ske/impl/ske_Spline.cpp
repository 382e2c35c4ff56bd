/*
 * Keeps a spline as a list of pointers to knot points plus a cached kernel edge interpolated
 * through them. The pointers lead either to vertex points or to points the spline owns, and the
 * evaluations work on the cached edge. Moving a knot does not refresh that edge: Regenerate or
 * RebuildEdge must follow, since the evaluations build an edge just when none is cached. Start and
 * End read the live knots while the end handles are set, and otherwise the copies saved with the
 * last edge.
 */
#include "ske/impl/ske_Spline.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "cax/impl/cax_GslConvert.h"
#include "ske/impl/ske_SkVertex.h"

namespace {

// Three knots give 54 points; from seven knots on (126) the cap of 120 applies.
constexpr int kPointsPerKnot = 18;
constexpr int kMaxPolylinePoints = 120;

}  // namespace

// The knots point at the caller's points, which must outlive this use of them. The handles stay
// null until SetNthHandle fills them.
ske_Spline::ske_Spline(int n, gsl_Point* const* points) {
    if (n <= 1 || !points) return;
    _knots.assign(points, points + n);
    _handles.assign(static_cast<std::size_t>(n), nullptr);
    _ok = RebuildEdge();
    SetColor(1);
}

// The uid is copied here because the assignment operator, which does the rest, leaves it alone.
ske_Spline::ske_Spline(const ske_Spline& other) : ske_Geom(other), m_SplineUid(other.m_SplineUid) { *this = other; }

ske_Spline& ske_Spline::operator=(const ske_Spline& other) {
    if (this == &other) return *this;
    ske_Geom::operator=(other);
    _ok = other._ok;
    m_StartCopy = other.m_StartCopy;
    m_EndCopy = other.m_EndCopy;
    // Empties the knot list before refilling it, so without the self-assignment test above the
    // source's knots would be lost.
    OwnKnots(static_cast<int>(other._knots.size()));
    for (std::size_t i = 0; i < _knots.size(); ++i)
        if (other._knots[i]) *_knots[i] = *other._knots[i];
    _handles = other._handles;
    RebuildEdge();
    return *this;
}

ske_Spline::~ske_Spline() = default;

// Each point is allocated singly so that its address in _knots stays valid while m_OwnKnots grows.
void ske_Spline::OwnKnots(int n) {
    m_OwnKnots.clear();
    _knots.clear();
    for (int i = 0; i < n; ++i) {
        m_OwnKnots.push_back(std::make_unique<gsl_Point>());
        _knots.push_back(m_OwnKnots.back().get());
    }
}

ske_SkVertex* ske_Spline::GetNthHandle(int i) const {
    if (i < 0 || i >= static_cast<int>(_handles.size())) return nullptr;
    return _handles[static_cast<std::size_t>(i)];
}

// Ignores a null vertex or an index out of range. The edge is not rebuilt here.
void ske_Spline::SetNthHandle(int i, ske_SkVertex* v) {
    if (!v || i < 0 || i >= static_cast<int>(_knots.size())) return;
    _handles[static_cast<std::size_t>(i)] = v;
    _knots[static_cast<std::size_t>(i)] = v->PointPtr();
    if (i == 0) SetHandle1st(v);
    if (i == static_cast<int>(_knots.size()) - 1) SetHandle2nd(v);
}

// Writes through the knot pointer, so an attached knot moves its vertex too. An index out of range
// changes nothing and still returns true.
bool ske_Spline::MoveKnot(int i, const gsl_Vector& v) {
    if (i < 0 || i >= static_cast<int>(_knots.size())) return true;
    gsl_Point& k = *_knots[static_cast<std::size_t>(i)];
    k.Set(k.X() + v.StoredX(), k.Y() + v.StoredY(), k.Z() + v.StoredZ());
    return true;
}

bool ske_Spline::RebuildEdge() { return EnsureEdge(); }

bool ske_Spline::EnsureEdge() const {
    // Dropped first, so a failed build leaves no outdated edge behind.
    m_Edge.reset();
    if (_knots.size() < 2) return false;
    std::vector<cax_Point> coordinates;
    std::vector<cax_Point*> array;
    coordinates.reserve(_knots.size());
    // A missing knot still takes a slot, which keeps the indices of both lists in step; the kernel
    // gets a null pointer for it.
    for (const gsl_Point* k : _knots) coordinates.push_back(k ? GslToCax(*k) : cax_Point{0.0, 0.0, 0.0});
    for (std::size_t i = 0; i < _knots.size(); ++i) array.push_back(_knots[i] ? &coordinates[i] : nullptr);
    auto* edge = new cax_EDGE{nullptr};
    const int status = cax_Edge_CreateSpline(array.data(), static_cast<int>(array.size()), 0, edge);
    if (_knots.front()) m_StartCopy = *_knots.front();
    if (_knots.back()) m_EndCopy = *_knots.back();
    if (status != 0 || !edge->edge) {
        delete edge;
        return false;
    }
    m_Edge.reset(edge);
    return true;
}

bool ske_Spline::Regenerate() {
    // Knots are pointed back at their vertices before the edge is built; a knot without a handle
    // keeps its present point.
    for (std::size_t i = 0; i < _handles.size(); ++i)
        if (_handles[i]) _knots[i] = _handles[i]->PointPtr();
    return RebuildEdge();
}

const gsl_Point& ske_Spline::Start() const {
    return GetHandle1st() && !_knots.empty() ? *_knots.front() : m_StartCopy;
}

const gsl_Point& ske_Spline::End() const { return GetHandle2nd() && !_knots.empty() ? *_knots.back() : m_EndCopy; }

bool ske_Spline::IsDuplicateOf(const ske_Geom* other) const {
    if (!other || other->DynTypeId() != DynTypeId() || other == this) return false;
    if (GetDrawType() == BACKGROUND || GetDrawType() != other->GetDrawType()) return false;
    const auto* o = static_cast<const ske_Spline*>(other);
    const std::size_t n = _knots.size();
    if (o->_knots.size() != n) return false;
    const auto same = [&](std::size_t i, std::size_t j) {
        return _knots[i] && o->_knots[j] && *_knots[i] == *o->_knots[j];
    };
    if (Start() == o->Start() && End() == o->End()) {
        for (std::size_t i = 0; i < n; ++i)
            if (!same(i, i)) return false;
        return true;
    }
    if (Start() == o->End() && End() == o->Start()) {
        // For the opposite order, knot i pairs with n - 1 - i: A, B, C matches C, B, A.
        for (std::size_t i = 0; i < n; ++i)
            if (!same(i, n - 1 - i)) return false;
        return true;
    }
    return false;
}

int ske_Spline::GetPolyline(double* reals) const {
    if (!m_Edge) EnsureEdge();
    if (!m_Edge) return 0;
    const int n = std::min(kPointsPerKnot * static_cast<int>(_knots.size()), kMaxPolylinePoints);
    double s = 0.0, e = 0.0;
    cax_Edge_GetStartParam(m_Edge.get(), &s);
    cax_Edge_GetEndParam(m_Edge.get(), &e);
    for (int i = 0; i < n; ++i) {
        cax_Point p{0.0, 0.0, 0.0};
        // Dividing by n - 1 puts the first point at s and the last at e. The caller's buffer needs
        // room for 3 * n doubles, at most 360.
        cax_Edge_EvalPosition(m_Edge.get(), s + i * (e - s) / (n - 1), &p);
        reals[3 * i] = p.x;
        reals[3 * i + 1] = p.y;
        reals[3 * i + 2] = p.z;
    }
    return 3 * n;
}

bool ske_Spline::PointTangent(const gsl_Point& point, gsl_Vector& tangent) const {
    if (!m_Edge) EnsureEdge();
    if (!m_Edge) return false;
    cax_Point p = GslToCax(point);
    double t = 0.0;
    if (cax_Edge_FindParameter(m_Edge.get(), 0.0, &p, &t) != 0) return false;
    cax_Vector v{0.0, 0.0, 0.0};
    if (cax_Edge_GetUnitTangent(m_Edge.get(), t, &v) != 0) return false;
    tangent = gsl_Vector(v.x, v.y, 0.0);
    // With the flip at the start, the tangent points out of the curve at both ends.
    if (point == Start()) tangent = -tangent;
    return true;
}

gsl_Point ske_Spline::PointAtParam(double t) const {
    if (!m_Edge) EnsureEdge();
    if (!m_Edge) return gsl_Point();
    cax_Point p{0.0, 0.0, 0.0};
    double param = 0.0;
    cax_Edge_EvalPoint(m_Edge.get(), t, &p, &param);
    return CaxToGsl(p);
}

void ske_Spline::Print(std::ostream& os) const {
    os << "Sketch spline, id:\t" << GetID() << '\n';
    os << "\tStart\t";
    Start().Print(os);
    os << "\tEnd\t";
    End().Print(os);
}

// Does not build a missing edge but returns null. The caller owns the copy.
cax_EDGE* ske_Spline::MakeEdge(int) const {
    if (!m_Edge) return nullptr;
    auto* copy = new cax_EDGE{nullptr};
    if (cax_Edge_Copy(m_Edge.get(), 0, copy) != 0 || !copy->edge) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool ske_Spline::SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) {
    if (!edge) return false;
    // Refused before anything is taken, so the caller still holds the edge.
    if (sketch && GetHandle1st() && GetHandle2nd()) return false;
    double t0 = 0.0, t1 = 0.0;
    cax_Point p0{}, p1{};
    cax_Edge_GetStartParam(edge, &t0);
    cax_Edge_GetEndParam(edge, &t1);
    cax_Edge_EvalPosition(edge, t0, &p0);
    cax_Edge_EvalPosition(edge, t1, &p1);
    m_StartCopy = CaxToGsl(p0);
    m_EndCopy = CaxToGsl(p1);
    // The edge is handed over: the spline releases it with its own.
    auto* taken = new cax_EDGE{*edge};
    edge->edge = nullptr;
    m_Edge.reset(taken);
    return true;
}
