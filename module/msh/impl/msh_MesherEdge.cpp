/*
 * Keeps a meshed edge as a row of nodes, three coordinates each, with one normalized parameter per
 * node and, optionally, its own copy of the poly curve behind it. Position and length queries go
 * to that curve while it is present and the edge is not in parameter space; otherwise they
 * interpolate between the nodes. Vertices and parent edges are shared through use counts: whatever
 * an edge stores it must also count, and the destructor gives those uses back. Flipping reverses
 * the nodes and toggles a flag, by which later curve queries know to mirror their parameter.
 */
#include "msh/impl/msh_MesherEdge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "app/gsl/gsl_Functions.h"
#include "app/mem/mem_Alloc.h"
#include "msh/impl/msh_MesherVertex.h"
#include "msh/impl/msh_PolyCurve.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

constexpr const char* kSource = "msh/impl/msh_MesherEdge";
constexpr double kTol = 1e-8;

[[noreturn]] void OutOfRange(int line) { mut_ThrowMesException("msh_MesherEdge: parameter is out of range", kSource, line); }

// The memory comes from mem_Malloc and must go back through mem_Free, not delete[]. A count of
// zero or less gives null.
double* NewReals(int n) {
    return n > 0 ? static_cast<double*>(mem_Malloc(sizeof(double) * static_cast<std::size_t>(n))) : nullptr;
}

double* CopyReals(const double* from, int n) {
    if (!from || n <= 0) return nullptr;
    double* out = NewReals(n);
    std::memcpy(out, from, sizeof(double) * static_cast<std::size_t>(n));
    return out;
}

// The comparisons with 0 and 1 let through values that rounding has pushed just past an end.
bool InUnitRange(double x) { return (x >= 0.0 && x <= 1.0) || gsl_RealEqual(x, 0.0, kTol) || gsl_RealEqual(x, 1.0, kTol); }

double Distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void Use(msh_MesherVertex* v) {
    if (v) v->AddUse();
}

}  // namespace

// --- construction -------------------------------------------------------------------------------

msh_MesherEdge::msh_MesherEdge() = default;

// Only reserves the storage; positions and parameters have to be filled in, for instance with
// SetNode, before they are read.
msh_MesherEdge::msh_MesherEdge(int n) {
    if (n <= 0) return;
    m_Nodes = NewReals(3 * n);
    m_Params = NewReals(n);
    m_NumNodes = n;
}

// Takes over both arrays without copying. They must come from mem_Malloc, and the caller must not
// free them, since FreeArrays does.
msh_MesherEdge::msh_MesherEdge(double* nodes, double* params, int n, msh_MesherVertex* start, msh_MesherVertex* end,
                               bool mergeFlag, bool consistent)
    : m_Nodes(nodes), m_Params(params), m_NumNodes(n), m_MergeFlag(mergeFlag), m_Consistent(consistent),
      m_Start(start), m_End(end) {
    Use(m_Start);
    Use(m_End);
}

msh_MesherEdge::msh_MesherEdge(const msh_PolyCurve* curve, msh_MesherVertex* start, msh_MesherVertex* end,
                               bool mergeFlag)
    : m_MergeFlag(mergeFlag) {
    // The curve first: a seed failure leaves nothing to release.
    BuildFromCurve(curve);
    m_Start = start;
    m_End = end;
    Use(m_Start);
    Use(m_End);
}

// Expects the node arrays and the curve to be empty, as it overwrites the pointers. Seeding
// happens on a private copy, so the caller's curve is not altered, and the members are set only
// after the check, so a throw leaves them as they were.
void msh_MesherEdge::BuildFromCurve(const msh_PolyCurve* curve) {
    std::unique_ptr<msh_PolyCurve> copy(curve ? new msh_PolyCurve(*curve) : new msh_PolyCurve());
    const int n = copy->NoOfSeeds();
    copy->DistributeNodes();
    // The position buffer is owned here and freed on leaving, whereas the normalized parameters
    // stay with the curve copy; both are duplicated for the edge.
    std::unique_ptr<double, void (*)(void*)> points(copy->NodePositions(), mem_Free);
    const double* norm = copy->NormalizeNodes();
    // Neither array may be read past the shorter count: 5 seeds but 4 nodes give 4.
    const int count = std::min(n, copy->NumNodes());
    if (!points || count <= 0) OutOfRange(__LINE__);
    m_Nodes = CopyReals(points.get(), 3 * count);
    m_Params = CopyReals(norm, count);
    m_NumNodes = count;
    m_Curve = copy.release();
}

// The source is not const because it may become the parent and have its use count raised. Copies
// of a copy share the first parent: if B was copied from A, then C copied from B also gets A. An
// empty source passes on its merge flag alone.
msh_MesherEdge::msh_MesherEdge(msh_MesherEdge& other) : m_MergeFlag(other.m_MergeFlag) {
    if (other.m_NumNodes <= 0 || !other.m_Nodes) return;
    m_Nodes = CopyReals(other.m_Nodes, 3 * other.m_NumNodes);
    m_Params = CopyReals(other.m_Params, other.m_NumNodes);
    m_NumNodes = other.m_NumNodes;
    m_ParamSpace = other.m_ParamSpace;
    if (other.m_Parent) {
        m_Parent = other.m_Parent;
        m_Consistent = other.m_Consistent;
    } else {
        m_Parent = &other;
        // The flag of a first copy is relative to its new parent, and at this moment both run the
        // same way.
        m_Consistent = true;
    }
    m_Parent->AddUse();
    if (other.m_Curve) m_Curve = new msh_PolyCurve(*other.m_Curve);
    m_Start = other.m_Start;
    m_End = other.m_End;
    Use(m_Start);
    Use(m_End);
}

msh_MesherEdge::~msh_MesherEdge() {
    FreeArrays();
    delete m_Curve;
    Release(m_Parent);
    msh_MesherVertex::Release(m_Start);
    msh_MesherVertex::Release(m_End);
}

// With a count of 2 the first call lowers it to 1 and the second deletes the edge, whose
// destructor in turn releases its own parent and vertices.
void msh_MesherEdge::Release(msh_MesherEdge* edge) {
    if (!edge) return;
    if (edge->m_UseCount <= 1)
        delete edge;
    else
        --edge->m_UseCount;
}

void msh_MesherEdge::FreeArrays() {
    mem_Free(m_Nodes);
    mem_Free(m_Params);
    m_Nodes = m_Params = nullptr;
    m_NumNodes = 0;
}

msh_MesherEdge& msh_MesherEdge::operator=(const msh_MesherEdge& other) {
    if (*this == other) return *this;
    // What this edge held goes after the other's parts are taken: the other may hang on them.
    msh_MesherEdge* oldParent = m_Parent;
    msh_MesherVertex* oldStart = m_Start;
    msh_MesherVertex* oldEnd = m_End;
    msh_PolyCurve* oldCurve = m_Curve;
    FreeArrays();
    m_Curve = nullptr;
    m_Parent = nullptr;
    m_Start = m_End = nullptr;
    if (other.m_NumNodes > 0 && other.m_Nodes) {
        m_Start = other.m_Start;
        m_End = other.m_End;
        Use(m_Start);
        Use(m_End);
        m_Nodes = CopyReals(other.m_Nodes, 3 * other.m_NumNodes);
        m_Params = CopyReals(other.m_Params, other.m_NumNodes);
        m_NumNodes = other.m_NumNodes;
        m_MergeFlag = other.m_MergeFlag;
        m_Consistent = other.m_Consistent;
        m_ParamSpace = other.m_ParamSpace;
        // An edge never becomes its own parent.
        if (other.m_Parent && other.m_Parent != this) {
            m_Parent = other.m_Parent;
            m_Parent->AddUse();
        }
        if (other.m_Curve) m_Curve = new msh_PolyCurve(*other.m_Curve);
    } else {
        // Assigning an empty edge empties this one too: no nodes, vertices, parent or curve, and
        // the direction flag back at its default.
        m_Consistent = true;
        m_MergeFlag = other.m_MergeFlag;
    }
    delete oldCurve;
    Release(oldParent);
    msh_MesherVertex::Release(oldStart);
    msh_MesherVertex::Release(oldEnd);
    return *this;
}

// Compares the node count and the coordinates within kTol; parameters, flags, vertices and curves
// play no part, and two empty edges are equal.
bool msh_MesherEdge::operator==(const msh_MesherEdge& other) const {
    if (this == &other) return true;
    if (m_NumNodes != other.m_NumNodes) return false;
    if (m_NumNodes <= 0) return true;
    return gsl_RealArrEqual(m_Nodes, other.m_Nodes, 3 * m_NumNodes, kTol);
}

// --- positions and lengths ------------------------------------------------------------------

void msh_MesherEdge::KeepCurveCopy(const msh_PolyCurve* curve) {
    // The copy is made before the old curve is deleted, so the edge's own curve may be passed in.
    msh_PolyCurve* copy = curve ? new msh_PolyCurve(*curve) : nullptr;
    delete m_Curve;
    m_Curve = copy;
}

// With a parent, the flag is relative to it, so the two are compared. A parent at false and a copy
// at true run against the curve; with both at false the two reversals cancel out.
bool msh_MesherEdge::RunsAlongCurve() const {
    return m_Parent ? m_Consistent == m_Parent->m_Consistent : m_Consistent;
}

double* msh_MesherEdge::PositionAtParam(double x) const {
    if (!InUnitRange(x)) OutOfRange(__LINE__);
    // On an edge running against its curve, 0.25 along the edge is 0.75 along the curve.
    if (!m_ParamSpace && m_Curve) return m_Curve->PositionAtNormalizedParam(RunsAlongCurve() ? x : 1.0 - x);
    return PositionAtParamUsingEdgePoints(x);
}

// Segment k lies between nodes k - 1 and k, so k must be at least 1. With parameters 0.2 and 0.6,
// x = 0.3 gives t = 0.25, a quarter of the way from the first node.
void msh_MesherEdge::Interpolate(int k, double x, double* out) const {
    const double* a = m_Nodes + 3 * (k - 1);
    const double* b = m_Nodes + 3 * k;
    const double width = m_Params[k] - m_Params[k - 1];
    // A segment of no width (coincident nodes) stands for its end node.
    const double t = width != 0.0 ? (x - m_Params[k - 1]) / width : 1.0;
    for (int c = 0; c < 3; ++c) out[c] = (1.0 - t) * a[c] + t * b[c];
}

double* msh_MesherEdge::PositionAtParamUsingEdgePoints(double x) const {
    // Looks for the first node whose parameter reaches x, which needs ascending parameters.
    // Starting at 1 puts x = 0 in the first segment; an edge with a single node has no segment and
    // ends in the exception.
    int i = 1;
    while (i < m_NumNodes && !(x < m_Params[i] || gsl_RealEqual(x, m_Params[i], kTol))) ++i;
    if (i >= m_NumNodes) OutOfRange(__LINE__);
    double* out = NewReals(3);
    Interpolate(i, x, out);
    return out;
}

double msh_MesherEdge::Length(double a, double b) const {
    if (!m_ParamSpace && m_Curve) return m_Curve->ArcLength(m_Curve->ParamPosFromNormalizedPos(a), m_Curve->ParamPosFromNormalizedPos(b));
    return GetLengthUsingEdgePoints(a, b);
}

// Adds up the part from a to its next node, the whole segments between, and the part from the last
// node before b. With parameters {0, 0.25, 0.5, 1}, a = 0.1 and b = 0.7, i is 1 and f is 3: a to
// node 1, node 1 to node 2, node 2 to b.
double msh_MesherEdge::GetLengthUsingEdgePoints(double a, double b) const {
    if (!InUnitRange(a) || !InUnitRange(b)) OutOfRange(__LINE__);
    if (a > b) std::swap(a, b);
    const int n = m_NumNodes;
    int i = 1;
    while (i < n && !(a <= m_Params[i])) ++i;
    if (i >= n) OutOfRange(__LINE__);
    int f = i - 1;
    while (f < n && !(b <= m_Params[f])) ++f;
    if (f >= n) OutOfRange(__LINE__);
    double pa[3], pb[3];
    Interpolate(i, a, pa);
    // Both positions lie in the same segment, so the straight distance is the whole length. The
    // search for f starts one node before i so that b = 0 is found at node 0.
    if (f <= i) {
        Interpolate(i, b, pb);
        return Distance(pa, pb);
    }
    double sum = Distance(pa, m_Nodes + 3 * i);
    for (int k = i; k <= f - 2; ++k) sum += Distance(m_Nodes + 3 * (k + 1), m_Nodes + 3 * k);
    Interpolate(f, b, pb);
    return sum + Distance(pb, m_Nodes + 3 * (f - 1));
}

// --- orientation, vertices and nodes -----------------------------------------------------------

void msh_MesherEdge::FlipOrientation() {
    const int n = m_NumNodes;
    if (n >= 1) {
        for (int i = 0, j = n - 1; i < j; ++i, --j) {
            for (int c = 0; c < 3; ++c) std::swap(m_Nodes[3 * i + c], m_Nodes[3 * j + c]);
            std::swap(m_Params[i], m_Params[j]);
        }
        // Mirroring restores the ascending order the searches rely on: {0, 0.3, 1} is reversed to
        // {1, 0.3, 0} and becomes {0, 0.7, 1}.
        for (int i = 0; i < n; ++i) m_Params[i] = 1.0 - m_Params[i];
    }
    m_Consistent = !m_Consistent;
    // The two vertices merely trade places, so no use is taken or released.
    std::swap(m_Start, m_End);
}

void msh_MesherEdge::SetStartVertex(msh_MesherVertex* vertex) {
    if (vertex == m_Start) return;
    // The new use first: the old vertex may be the new one's only other holder.
    Use(vertex);
    msh_MesherVertex::Release(m_Start);
    m_Start = vertex;
}

void msh_MesherEdge::SetEndVertex(msh_MesherVertex* vertex) {
    if (vertex == m_End) return;
    Use(vertex);
    msh_MesherVertex::Release(m_End);
    m_End = vertex;
}

// On an empty edge the outputs keep the values the caller gave them; EndPosition does the same.
void msh_MesherEdge::StartPosition(double& x, double& y, double& z) const {
    if (m_NumNodes <= 0) return;
    x = m_Nodes[0];
    y = m_Nodes[1];
    z = m_Nodes[2];
}

void msh_MesherEdge::EndPosition(double& x, double& y, double& z) const {
    if (m_NumNodes <= 0) return;
    const double* p = m_Nodes + 3 * (m_NumNodes - 1);
    x = p[0];
    y = p[1];
    z = p[2];
}

// Moves only the stored node; its parameter, the start vertex and the curve keep their values.
void msh_MesherEdge::SetStartPosition(double x, double y, double z) {
    if (m_NumNodes <= 0) return;
    m_Nodes[0] = x;
    m_Nodes[1] = y;
    m_Nodes[2] = z;
}

void msh_MesherEdge::SetEndPosition(double x, double y, double z) {
    if (m_NumNodes <= 0) return;
    double* p = m_Nodes + 3 * (m_NumNodes - 1);
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

// The caller hands in its own line number, so the exception points to the accessor that was
// misused.
void msh_MesherEdge::CheckIndex(int index, int line) const {
    if (index < 0 || index >= m_NumNodes) OutOfRange(line);
}

// The parameter is stored unchecked; the caller has to keep the row ascending, or the segment
// searches will pick wrong segments.
void msh_MesherEdge::SetNode(double x, double y, double z, double param, int index) {
    CheckIndex(index, __LINE__);
    m_Nodes[3 * index] = x;
    m_Nodes[3 * index + 1] = y;
    m_Nodes[3 * index + 2] = z;
    m_Params[index] = param;
}

void msh_MesherEdge::GetNode(int index, double& x, double& y, double& z, double& param) const {
    CheckIndex(index, __LINE__);
    x = m_Nodes[3 * index];
    y = m_Nodes[3 * index + 1];
    z = m_Nodes[3 * index + 2];
    param = m_Params[index];
}

void msh_MesherEdge::NodePosition(int index, double* xyz) const {
    CheckIndex(index, __LINE__);
    std::memcpy(xyz, m_Nodes + 3 * index, 3 * sizeof(double));
}

// The old arrays go first, so the input must not point into them. Missing input or a count of zero
// or less leaves the edge without nodes.
void msh_MesherEdge::SetNodes(const double* points, const double* params, int n) {
    FreeArrays();
    if (n <= 0 || !points || !params) return;
    m_Nodes = CopyReals(points, 3 * n);
    m_Params = CopyReals(params, n);
    m_NumNodes = n;
}

void msh_MesherEdge::SetPolyCurve(const msh_PolyCurve* curve) {
    // BuildFromCurve overwrites the pointers, so the old arrays and curve are dropped beforehand;
    // if it throws, the edge is left with neither nodes nor curve.
    FreeArrays();
    delete m_Curve;
    m_Curve = nullptr;
    BuildFromCurve(curve);
}
