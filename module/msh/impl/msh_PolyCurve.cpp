/*
 * Builds a chain of coedges and keeps three things in step: the inherited list, one direction flag
 * per coedge, and the junction positions, one more than there are coedges. A chain is filled
 * through SetSingle, CopyFrom or Join, and Join runs only after Connection has found at which end
 * and in which direction the newcomer fits. Vertex and end point queries read the first and last
 * flags to pick the outward end of the outer coedges. Join and FlipOrientation finish the new
 * arrays before freeing the old ones, and neither touches the node arrays.
 */
#include "msh/impl/msh_PolyCurve.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_PolyCurveInternal.h"
#include "mut/impl/mut_ThrowMes.h"

using namespace msh_polycurve;

namespace {

constexpr const char* kSource = "msh/impl/msh_PolyCurve";
constexpr int kDebugFlag = 800;

// Copies bytes, so T must be trivially copyable. A null source or a count of zero gives null,
// which lets CopyFrom pass the arrays of an empty chain.
template <class T>
T* CopyArray(const T* from, int n) {
    if (!from || n <= 0) return nullptr;
    T* out = NewArray<T>(n);
    std::memcpy(out, from, sizeof(T) * static_cast<std::size_t>(n));
    return out;
}

// The range comes back in X and Y of a point. The absolute value keeps the span positive when the
// range runs downwards: 3 to 1 gives 2.
double Span(const gml_CoedgeGI& c) {
    gsl_Point r;
    c.ParameterRange(r);
    return std::fabs(r.Y() - r.X());
}

bool SamePoint(const gsl_Point& a, const gsl_Point& b) {
    const double pa[3] = {a.X(), a.Y(), a.Z()};
    const double pb[3] = {b.X(), b.Y(), b.Z()};
    return gsl_RealArrEqual(pa, pb, 3, kPointTol);
}

}  // namespace

namespace msh_polycurve {

// Being noreturn, it lets callers such as StartVertex dereference a pointer straight after their
// null test.
[[noreturn]] void Fail(const char* reason, int line) { mut_ThrowMesException(reason, kSource, line); }

double* NewPoint(const gsl_Point& p) {
    double* out = NewArray<double>(3);
    out[0] = p.X();
    out[1] = p.Y();
    out[2] = p.Z();
    return out;
}

}  // namespace msh_polycurve

// --- construction and assignment ------------------------------------------------------------

msh_PolyCurve::msh_PolyCurve() = default;

msh_PolyCurve::msh_PolyCurve(const gml_CoedgeGI& coedge) { SetSingle(coedge); }

// Each coedge must touch an end of what has been joined so far, so the list order matters; a gap
// throws out of AddCurve. Nodes without a coedge are skipped.
msh_PolyCurve::msh_PolyCurve(const gml_CoedgeList& list) {
    try {
        for (const gml_CoedgeListNode* n = list.First(); n; n = n->Next())
            if (n->Data()) AddCurve(*n->Data());
    } catch (...) {
        Clear();   // the destructor does not run for a constructor that throws
        throw;
    }
}

// The base starts empty because CopyFrom appends the coedges itself.
msh_PolyCurve::msh_PolyCurve(const msh_PolyCurve& other) : gml_CoedgeList() { CopyFrom(other); }

msh_PolyCurve::~msh_PolyCurve() { Clear(); }

// Leaves m_Face alone, so a chain that is assigned a single coedge keeps its face. The pointers
// are reset because the object is filled again afterwards by SetSingle or CopyFrom.
void msh_PolyCurve::Clear() {
    EmptyList();
    mem_Free(m_Params);
    mem_Free(m_NormNodes);
    mem_Free(m_Orientation);
    mem_Free(m_Nodes);
    m_Params = m_NormNodes = m_Nodes = nullptr;
    m_Orientation = nullptr;
    m_NumNodes = 0;
}

// Expects an empty chain: it appends to the list and overwrites the array pointers without freeing
// them. m_NormNodes stays null, which makes ComputeNormalizedNodes work it out again for the copy.
void msh_PolyCurve::CopyFrom(const msh_PolyCurve& other) {
    for (const gml_CoedgeListNode* n = other.First(); n; n = n->Next()) Append(*n->Data());
    const int count = other.Size();
    // There is one position per junction including both ends, hence count + 1; an empty chain has
    // no array at all.
    m_Params = count > 0 ? CopyArray(other.m_Params, count + 1) : nullptr;
    m_Orientation = CopyArray(other.m_Orientation, count);
    m_Nodes = CopyArray(other.m_Nodes, other.m_NumNodes);
    // The count follows the copied array, so it is zero whenever there is no array to index.
    m_NumNodes = m_Nodes ? other.m_NumNodes : 0;
    m_Face = other.m_Face;
}

// A lone coedge always starts with a true flag and positions 0 and its span. Reversed flags arise
// later, in Join or FlipOrientation.
void msh_PolyCurve::SetSingle(const gml_CoedgeGI& coedge) {
    Clear();
    Append(coedge);
    m_Params = NewArray<double>(2);
    m_Params[0] = 0.0;
    m_Params[1] = Span(coedge);
    m_Orientation = NewArray<bool>(1);
    m_Orientation[0] = true;
}

msh_PolyCurve& msh_PolyCurve::operator=(const msh_PolyCurve& other) {
    // Equality here compares only the coedge lists, so a chain with an equal list keeps its own
    // nodes and face.
    if (this == &other || *this == other) return *this;
    const gml_FaceGI* face = other.m_Face;
    msh_PolyCurve copy(other);   // the other may share nothing with this, but stay safe
    Clear();
    CopyFrom(copy);
    m_Face = face;
    return *this;
}

msh_PolyCurve& msh_PolyCurve::operator=(const gml_CoedgeGI& coedge) {
    // Compares by address. The chain keeps its flag and nodes in this case, even if it has been
    // flipped.
    if (Size() == 1 && First()->Data() == &coedge) return *this;
    SetSingle(coedge);
    return *this;
}

// --- joining ------------------------------------------------------------------------------------

bool msh_PolyCurve::Connection(bool& sameDirection, signed char& atEnd, const gml_VertexGI* s, const gml_VertexGI* e,
                               const gsl_Point& sp, const gsl_Point& ep) const {
    // Decides where another curve with end vertices s, e and end points sp, ep attaches. Shared
    // vertices are tried in all four pairings before positions are looked at, so a near point
    // cannot override a shared vertex. When nothing matches, the two output arguments stay as they
    // were.
    if (IsEmpty()) return false;
    const gml_VertexGI* S = StartVertexPtr();
    const gml_VertexGI* E = EndVertexPtr();
    // The chain's end is tested before its start, so a curve that touches both ends is put at the
    // end. Meeting end to end or start to start means the other curve must be reversed. Example: a
    // chain from A to B joined with a coedge also running from A to B gives endIsE, so the coedge
    // is appended reversed and the chain runs A, B, A.
    auto decide = [&](bool endIsE, bool endIsS, bool startIsS, bool startIsE) {
        if (endIsE) {
            atEnd = 1;
            sameDirection = false;
        } else if (endIsS) {
            atEnd = 1;
            sameDirection = true;
        } else if (startIsS) {
            atEnd = 0;
            sameDirection = false;
        } else if (startIsE) {
            atEnd = 0;
            sameDirection = true;
        } else {
            return false;
        }
        return true;
    };
    if (decide(E && E == e, E && E == s, S && S == s, S && S == e)) return true;
    gsl_Point P0, P1;
    EndPoints(P0, P1);
    return decide(SamePoint(P1, ep), SamePoint(P1, sp), SamePoint(P0, sp), SamePoint(P0, ep));
}

bool msh_PolyCurve::CommonEndVertex(bool& sameDirection, signed char& atEnd, const msh_PolyCurve& other) const {
    // EndPoints leaves its arguments unset for an empty chain, so that case must be turned away
    // first; Connection tests this chain itself.
    if (other.IsEmpty()) return false;
    gsl_Point sp, ep;
    other.EndPoints(sp, ep);
    return Connection(sameDirection, atEnd, other.StartVertexPtr(), other.EndVertexPtr(), sp, ep);
}

bool msh_PolyCurve::CommonEndVertex(bool& sameDirection, signed char& atEnd, const gml_CoedgeGI& coedge) const {
    gsl_Point sp, ep;
    coedge.StartPoint(sp);
    coedge.EndPoint(ep);
    return Connection(sameDirection, atEnd, coedge.StartVertex(), coedge.EndVertex(), sp, ep);
}

// Positions are not compared, so two chains that += would join by coincident end points can still
// give false here.
bool msh_PolyCurve::CommonEndVertex(const msh_PolyCurve& other) const {
    if (IsEmpty() || other.IsEmpty()) return false;
    const gml_VertexGI* S = StartVertexPtr();
    const gml_VertexGI* E = EndVertexPtr();
    const gml_VertexGI* s = other.StartVertexPtr();
    const gml_VertexGI* e = other.EndVertexPtr();
    return S == s || S == e || E == s || E == e;
}

bool msh_PolyCurve::CommonEndVertex(const gml_CoedgeGI& coedge) const {
    if (IsEmpty()) return false;
    const gml_VertexGI* S = StartVertexPtr();
    const gml_VertexGI* E = EndVertexPtr();
    const gml_VertexGI* s = coedge.StartVertex();
    const gml_VertexGI* e = coedge.EndVertex();
    return S == s || S == e || E == s || E == e;
}

// Merges m coedges with positions q[0..m] and flags o[0..m-1] into this chain, whose positions
// start again at 0. A reversed newcomer has its coedge order mirrored, its flags negated and its
// steps taken from the back. The caller must have a non-empty chain and the answer of
// CommonEndVertex.
void msh_PolyCurve::Join(const gml_CoedgeGI* const* coedges, const double* q, const bool* o, int m,
                         bool sameDirection, signed char atEnd) {
    const int L = Size();
    // Still the live array: it is read until the new positions are complete and freed only at the
    // end.
    const double* P = m_Params;
    const bool reverse = !sameDirection;
    double* params = NewArray<double>(L + m + 1);
    bool* orient = NewArray<bool>(L + m);
    if (atEnd == 1) {
        const double T = P[L] - P[0];
        for (int j = 0; j <= L; ++j) params[j] = P[j] - P[0];
        // Example: with the chain at 0, 2, 5 and q = 0, 1, 4, T is 5. Forward appends 6 and 9;
        // reversed appends 5 + 4 - 1 = 8 and 5 + 4 - 0 = 9, as the span of 3 now comes before the
        // span of 1.
        for (int k = 1; k <= m; ++k) params[L + k] = reverse ? T + q[m] - q[m - k] : T + q[k] - q[0];
        for (int j = 0; j < L; ++j) orient[j] = m_Orientation[j];
        for (int k = 0; k < m; ++k) orient[L + k] = reverse ? !o[m - 1 - k] : o[k];
        for (int k = 0; k < m; ++k) Append(*coedges[reverse ? m - 1 - k : k]);
    } else {
        const double U = q[m] - q[0];
        // Same figures at the front: forward gives 0, 1, 4 and reversed gives 0, 3, 4. The old
        // junctions then move up by U = 4, to 6 and 9.
        for (int k = 0; k <= m; ++k) params[k] = reverse ? q[m] - q[m - k] : q[k] - q[0];
        for (int j = 1; j <= L; ++j) params[m + j] = U + P[j] - P[0];
        for (int k = 0; k < m; ++k) orient[k] = reverse ? !o[m - 1 - k] : o[k];
        for (int j = 0; j < L; ++j) orient[m + j] = m_Orientation[j];
        // Inserting at the front: the last inserted comes first.
        for (int k = 0; k < m; ++k) Insert(*coedges[reverse ? k : m - 1 - k]);
    }
    mem_Free(m_Params);
    mem_Free(m_Orientation);
    m_Params = params;
    m_Orientation = orient;
}

msh_PolyCurve& msh_PolyCurve::operator+=(const gml_CoedgeGI& coedge) {
    if (IsEmpty()) return *this = coedge;
    // Without this test the coedge would match its own end and be appended reversed, doubling the
    // chain back on itself.
    if (Size() == 1 && First()->Data() == &coedge) return *this;
    bool same = false;
    signed char atEnd = 0;
    if (!CommonEndVertex(same, atEnd, coedge)) Fail("msh_PolyCurve: Cannot create a msh_PolyCurve from unconnected edges", __LINE__);
    const gml_CoedgeGI* list[1] = {&coedge};
    // The coedge is described as a chain of one, running along its own direction, so that Join
    // serves both kinds of argument.
    const double q[2] = {0.0, Span(coedge)};
    const bool o[1] = {true};
    Join(list, q, o, 1, same, atEnd);
    return *this;
}

msh_PolyCurve& msh_PolyCurve::operator+=(const msh_PolyCurve& other) {
    if (IsEmpty()) return *this = other;
    if (other.IsEmpty()) return *this;
    bool same = false;
    signed char atEnd = 0;
    if (!CommonEndVertex(same, atEnd, other)) Fail("msh_PolyCurve: Cannot create a msh_PolyCurve from unconnected edges", __LINE__);
    // Copies first: the other may be this curve.
    const int m = other.Size();
    std::vector<const gml_CoedgeGI*> coedges;
    for (const gml_CoedgeListNode* n = other.First(); n; n = n->Next()) coedges.push_back(n->Data());
    std::vector<double> q(other.m_Params, other.m_Params + m + 1);
    // A plain array rather than std::vector<bool>, which packs its bits and cannot supply the
    // const bool* that Join takes.
    std::unique_ptr<bool[]> o(new bool[static_cast<std::size_t>(m)]);
    for (int k = 0; k < m; ++k) o[k] = other.m_Orientation[k];
    Join(coedges.data(), q.data(), o.get(), m, same, atEnd);
    return *this;
}

namespace {

// A new copy of the curve with the argument joined (deleted again when the join fails).
template <class T>
msh_PolyCurve& JoinedCopy(const msh_PolyCurve& curve, const T& other) {
    std::unique_ptr<msh_PolyCurve> out(new msh_PolyCurve(curve));
    *out += other;
    return *out.release();
}

}  // namespace

msh_PolyCurve& msh_PolyCurve::operator+(const msh_PolyCurve& other) const { return JoinedCopy(*this, other); }

msh_PolyCurve& msh_PolyCurve::operator+(const gml_CoedgeGI& coedge) const { return JoinedCopy(*this, coedge); }

// --- topology and geometry ------------------------------------------------------------------

const gml_VertexGI* msh_PolyCurve::StartVertexPtr() const {
    // The flags array is null for an empty chain, so this test must come before m_Orientation is
    // read.
    if (IsEmpty()) return nullptr;
    const gml_CoedgeGI* c = First()->Data();
    return m_Orientation[0] ? c->StartVertex() : c->EndVertex();
}

const gml_VertexGI* msh_PolyCurve::EndVertexPtr() const {
    if (IsEmpty()) return nullptr;
    const gml_CoedgeGI* c = Last()->Data();
    return m_Orientation[Size() - 1] ? c->EndVertex() : c->StartVertex();
}

void msh_PolyCurve::CheckNotEmpty() const {
    if (IsEmpty() || !m_Params) Fail("msh_PolyCurve: msh_PolyCurve is empty", __LINE__);
}

const gml_VertexGI& msh_PolyCurve::StartVertex() const {
    const gml_VertexGI* v = StartVertexPtr();
    // Also reached when the outer coedge returns no vertex, so the reason text does not always
    // mean an empty list.
    if (!v) Fail("msh_PolyCurve: msh_PolyCurve is empty", __LINE__);
    return *v;
}

const gml_VertexGI& msh_PolyCurve::EndVertex() const {
    const gml_VertexGI* v = EndVertexPtr();
    if (!v) Fail("msh_PolyCurve: msh_PolyCurve is empty", __LINE__);
    return *v;
}

void msh_PolyCurve::SetStartVertex(const gml_VertexGI* vertex) {
    // Tested before the other end so that a closed chain, whose two ends are one vertex, is not
    // flipped. A null vertex falls through to the failure.
    if (vertex && vertex == StartVertexPtr()) return;
    if (vertex && vertex == EndVertexPtr()) {
        FlipOrientation();
        return;
    }
    Fail("msh_PolyCurve: Given vertex is not a vertex of msh_PolyCurve", __LINE__);
}

void msh_PolyCurve::SetEndVertex(const gml_VertexGI* vertex) {
    if (vertex && vertex == EndVertexPtr()) return;
    if (vertex && vertex == StartVertexPtr()) {
        FlipOrientation();
        return;
    }
    Fail("msh_PolyCurve: Given vertex is not a vertex of msh_PolyCurve", __LINE__);
}

void msh_PolyCurve::EndPoints(gsl_Point& start, gsl_Point& end) const {
    // Leaves both points untouched; StartPosition and EndPosition therefore call CheckNotEmpty
    // first.
    if (IsEmpty()) return;
    const gml_CoedgeGI* first = First()->Data();
    const gml_CoedgeGI* last = Last()->Data();
    if (m_Orientation[0])
        first->StartPoint(start);
    else
        first->EndPoint(start);
    if (m_Orientation[Size() - 1])
        last->EndPoint(end);
    else
        last->StartPoint(end);
}

double* msh_PolyCurve::StartPosition() const {
    CheckNotEmpty();
    gsl_Point s, e;
    EndPoints(s, e);
    return NewPoint(s);
}

double* msh_PolyCurve::EndPosition() const {
    CheckNotEmpty();
    gsl_Point s, e;
    EndPoints(s, e);
    return NewPoint(e);
}

// An index out of range gives null. If the two coedges share both vertices, the start vertex of
// coedge a is returned.
const gml_VertexGI* msh_PolyCurve::GetVertexBetweenCe(int a, int b) const {
    if (a < 0 || b < 0 || a >= Size() || b >= Size()) return nullptr;
    const gml_CoedgeGI& ca = (*this)[a];
    const gml_CoedgeGI& cb = (*this)[b];
    auto onB = [&](const gml_VertexGI* v) { return v && (v == cb.StartVertex() || v == cb.EndVertex()); };
    if (onB(ca.StartVertex())) return ca.StartVertex();
    if (onB(ca.EndVertex())) return ca.EndVertex();
    return nullptr;
}

const gml_CoedgeGI** msh_PolyCurve::GetCoedges(unsigned& n) const {
    n = static_cast<unsigned>(Size());
    // For an empty chain this is null and n is 0. Otherwise the pointers follow chain order, and
    // only the array is newly allocated.
    auto** out = NewArray<const gml_CoedgeGI*>(Size());
    int i = 0;
    for (const gml_CoedgeListNode* node = First(); node; node = node->Next()) out[i++] = node->Data();
    return out;
}

int msh_PolyCurve::GetCoedgeArray(const gml_CoedgeGI**& coedges) const {
    unsigned n = 0;
    coedges = GetCoedges(n);
    return static_cast<int>(n);
}

double* msh_PolyCurve::ParametricRange() const {
    CheckNotEmpty();
    double* out = NewArray<double>(2);
    out[0] = m_Params[0];
    out[1] = m_Params[Size()];
    return out;
}

double msh_PolyCurve::Length() const {
    double sum = 0.0;
    // Absolute values are summed, so a negative edge length cannot cancel another. The sum is
    // worked out anew on each call.
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) sum += std::fabs(n->Data()->EdgeLength());
    return sum;
}

// Reverses the chain in place: spans are mirrored and flags are both mirrored and negated.
// Positions 0, 2, 5 become 0, 5 - 2 = 3, 5 - 0 = 5.
void msh_PolyCurve::FlipOrientation() {
    CheckNotEmpty();
    const int L = Size();
    double* params = NewArray<double>(L + 1);
    bool* orient = NewArray<bool>(L);
    params[0] = 0.0;
    for (int i = 1; i <= L; ++i) params[i] = m_Params[L] - m_Params[L - i];
    for (int i = 0; i < L; ++i) orient[i] = !m_Orientation[L - 1 - i];
    mem_Free(m_Params);
    mem_Free(m_Orientation);
    m_Params = params;
    m_Orientation = orient;
    // The qualified name is needed: a plain call would come back to this override and never end.
    gml_CoedgeList::FlipOrientation();
}

msh_PolyCurve* msh_PolyCurve::SubCurve(const gml_VertexGI* from, const gml_VertexGI* to) const {
    const int L = Size();
    auto touches = [](const gml_CoedgeGI& c, const gml_VertexGI* v) {
        return v && (c.StartVertex() == v || c.EndVertex() == v);
    };
    if (from == to) {
        // Equal vertices ask for the whole loop, which exists only when the chain is closed at its
        // ends.
        if (IsEmpty() || StartVertexPtr() != EndVertexPtr()) return nullptr;
        for (int i = 0; i < L; ++i) {
            if ((*this)[i].StartVertex() != from) continue;
            auto* out = new msh_PolyCurve();
            // The modulo wraps round the loop: with four coedges and i = 2 the order is 2, 3, 0,
            // 1.
            for (int k = 0; k < L; ++k) out->AddCurve((*this)[(i + k) % L]);
            return out;
        }
        return nullptr;
    }
    int i = -1, j = -1;
    // A later match replaces an earlier one until both indices are set. Example: coedge k joins
    // vertices k and k + 1, from is vertex 1 and to is vertex 4. Then i becomes 0, then 1, j
    // becomes 3, and coedges 1, 2 and 3 are joined.
    for (int k = 0; k < L && (i < 0 || j < 0); ++k) {
        const gml_CoedgeGI& c = (*this)[k];
        if (touches(c, from))
            i = k;
        else if (touches(c, to))
            j = k;
    }
    if (i < 0 || j < 0) return nullptr;
    auto* out = new msh_PolyCurve((*this)[i]);
    try {
        // The new chain runs from `from`: the rest then joins at its far end.
        if (out->EndVertexPtr() == from) out->FlipOrientation();
        if (i < j)
            for (int k = i + 1; k <= j; ++k) *out += (*this)[k];
        else
            for (int k = i - 1; k >= j; --k) *out += (*this)[k];
    } catch (...) {
        // A failed join throws out of +=, and the half-built chain has no other owner.
        delete out;
        throw;
    }
    return out;
}

double msh_PolyCurve::DistanceBetweenUV(const double* uv1, const double* uv2) const {
    // Without a face the UV pairs cannot be evaluated, and the answer is 0. Otherwise it is the
    // straight distance between the two surface points, not a path along the face.
    if (!m_Face) return 0.0;
    gsl_Point a, b;
    m_Face->EvaluatePositionAtUV(a, uv1[0], uv1[1]);
    m_Face->EvaluatePositionAtUV(b, uv2[0], uv2[1]);
    return a.GetDistance(b);
}

// --- debug --------------------------------------------------------------------------------------

void msh_PolyCurve::Debug() const {
    if (typ_DebugFlags::GetDebugFlags(kDebugFlag) < 2) return;
    pnt_PrettyPrint::StartDebug(kSource, __LINE__);
    pnt_debugPrint << "No. of curves: " << Size() << "\n";
    pnt_debugPrint << "Vertices \n";
    // An empty chain has no positions array; otherwise it holds Size() + 1 entries, hence the
    // inclusive bound.
    if (!IsEmpty())
        for (int i = 0; i <= Size(); ++i) pnt_debugPrint << m_Params[i] << ", \t" << "\n";
    pnt_PrettyPrint::EndDebug();
}

void msh_PolyCurve::DebugPositionAtParam(double x) const {
    // Leaving early also avoids evaluating the position, so x is not looked up at all below debug
    // level 2.
    if (typ_DebugFlags::GetDebugFlags(kDebugFlag) < 2) return;
    gsl_Point p;
    WorldPositionAtParam(x, p);
    pnt_PrettyPrint::StartDebug(kSource, __LINE__);
    pnt_debugPrint << "gsl_Point \t " << x << "\t is at \t" << p.X() << ", " << p.Y() << ", " << p.Z() << "\n";
    pnt_PrettyPrint::EndDebug();
}
