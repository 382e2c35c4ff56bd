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
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

constexpr const char* kSource = "msh/impl/msh_PolyCurve";
constexpr int kDebugFlag = 800;
constexpr double kRangeTol = 1e-4;    // beyond the range: out of range
constexpr double kLocateTol = 1e-6;   // a coedge holds x up to this beyond its end
constexpr double kPointTol = 1e-8;    // coincident end points join
constexpr double kNormTol = 1e-4;     // single precision of the normalised lookups

[[noreturn]] void Fail(const char* reason, int line) { mut_ThrowMesException(reason, kSource, line); }

template <class T>
T* NewArray(int n) {
    return n > 0 ? static_cast<T*>(mem_Malloc(sizeof(T) * static_cast<std::size_t>(n))) : nullptr;
}

template <class T>
T* CopyArray(const T* from, int n) {
    if (!from || n <= 0) return nullptr;
    T* out = NewArray<T>(n);
    std::memcpy(out, from, sizeof(T) * static_cast<std::size_t>(n));
    return out;
}

double Span(const gml_CoedgeGI& c) {
    gsl_Point r;
    c.ParameterRange(r);
    return std::fabs(r.Y() - r.X());
}

double* NewPoint(const gsl_Point& p) {
    double* out = NewArray<double>(3);
    out[0] = p.X();
    out[1] = p.Y();
    out[2] = p.Z();
    return out;
}

bool SamePoint(const gsl_Point& a, const gsl_Point& b) {
    const double pa[3] = {a.X(), a.Y(), a.Z()};
    const double pb[3] = {b.X(), b.Y(), b.Z()};
    return gsl_RealArrEqual(pa, pb, 3, kPointTol);
}

// The coedge runs forward along the chain when its parameter direction agrees with its flag.
bool RunsForward(const gml_CoedgeGI& c, bool orientation) { return c.IncreasingParameter() == orientation; }

}  // namespace

// --- construction and assignment ------------------------------------------------------------

msh_PolyCurve::msh_PolyCurve() = default;

msh_PolyCurve::msh_PolyCurve(const gml_CoedgeGI& coedge) { SetSingle(coedge); }

msh_PolyCurve::msh_PolyCurve(const gml_CoedgeList& list) {
    try {
        for (const gml_CoedgeListNode* n = list.First(); n; n = n->Next())
            if (n->Data()) AddCurve(*n->Data());
    } catch (...) {
        Clear();   // the destructor does not run for a constructor that throws
        throw;
    }
}

msh_PolyCurve::msh_PolyCurve(const msh_PolyCurve& other) : gml_CoedgeList() { CopyFrom(other); }

msh_PolyCurve::~msh_PolyCurve() { Clear(); }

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

void msh_PolyCurve::CopyFrom(const msh_PolyCurve& other) {
    for (const gml_CoedgeListNode* n = other.First(); n; n = n->Next()) Append(*n->Data());
    const int count = other.Size();
    m_Params = count > 0 ? CopyArray(other.m_Params, count + 1) : nullptr;
    m_Orientation = CopyArray(other.m_Orientation, count);
    m_Nodes = CopyArray(other.m_Nodes, other.m_NumNodes);
    m_NumNodes = m_Nodes ? other.m_NumNodes : 0;
    m_Face = other.m_Face;
}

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
    if (this == &other || *this == other) return *this;
    const gml_FaceGI* face = other.m_Face;
    msh_PolyCurve copy(other);   // the other may share nothing with this, but stay safe
    Clear();
    CopyFrom(copy);
    m_Face = face;
    return *this;
}

msh_PolyCurve& msh_PolyCurve::operator=(const gml_CoedgeGI& coedge) {
    if (Size() == 1 && First()->Data() == &coedge) return *this;
    SetSingle(coedge);
    return *this;
}

// --- joining ------------------------------------------------------------------------------------

bool msh_PolyCurve::Connection(bool& sameDirection, signed char& atEnd, const gml_VertexGI* s, const gml_VertexGI* e,
                               const gsl_Point& sp, const gsl_Point& ep) const {
    if (IsEmpty()) return false;
    const gml_VertexGI* S = StartVertexPtr();
    const gml_VertexGI* E = EndVertexPtr();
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

void msh_PolyCurve::Join(const gml_CoedgeGI* const* coedges, const double* q, const bool* o, int m,
                         bool sameDirection, signed char atEnd) {
    const int L = Size();
    const double* P = m_Params;
    const bool reverse = !sameDirection;
    double* params = NewArray<double>(L + m + 1);
    bool* orient = NewArray<bool>(L + m);
    if (atEnd == 1) {
        const double T = P[L] - P[0];
        for (int j = 0; j <= L; ++j) params[j] = P[j] - P[0];
        for (int k = 1; k <= m; ++k) params[L + k] = reverse ? T + q[m] - q[m - k] : T + q[k] - q[0];
        for (int j = 0; j < L; ++j) orient[j] = m_Orientation[j];
        for (int k = 0; k < m; ++k) orient[L + k] = reverse ? !o[m - 1 - k] : o[k];
        for (int k = 0; k < m; ++k) Append(*coedges[reverse ? m - 1 - k : k]);
    } else {
        const double U = q[m] - q[0];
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
    if (Size() == 1 && First()->Data() == &coedge) return *this;
    bool same = false;
    signed char atEnd = 0;
    if (!CommonEndVertex(same, atEnd, coedge)) Fail("msh_PolyCurve: Cannot create a msh_PolyCurve from unconnected edges", __LINE__);
    const gml_CoedgeGI* list[1] = {&coedge};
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
    if (!v) Fail("msh_PolyCurve: msh_PolyCurve is empty", __LINE__);
    return *v;
}

const gml_VertexGI& msh_PolyCurve::EndVertex() const {
    const gml_VertexGI* v = EndVertexPtr();
    if (!v) Fail("msh_PolyCurve: msh_PolyCurve is empty", __LINE__);
    return *v;
}

void msh_PolyCurve::SetStartVertex(const gml_VertexGI* vertex) {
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
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) sum += std::fabs(n->Data()->EdgeLength());
    return sum;
}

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
    gml_CoedgeList::FlipOrientation();
}

msh_PolyCurve* msh_PolyCurve::SubCurve(const gml_VertexGI* from, const gml_VertexGI* to) const {
    const int L = Size();
    auto touches = [](const gml_CoedgeGI& c, const gml_VertexGI* v) {
        return v && (c.StartVertex() == v || c.EndVertex() == v);
    };
    if (from == to) {
        if (IsEmpty() || StartVertexPtr() != EndVertexPtr()) return nullptr;
        for (int i = 0; i < L; ++i) {
            if ((*this)[i].StartVertex() != from) continue;
            auto* out = new msh_PolyCurve();
            for (int k = 0; k < L; ++k) out->AddCurve((*this)[(i + k) % L]);
            return out;
        }
        return nullptr;
    }
    int i = -1, j = -1;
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
        delete out;
        throw;
    }
    return out;
}

double msh_PolyCurve::DistanceBetweenUV(const double* uv1, const double* uv2) const {
    if (!m_Face) return 0.0;
    gsl_Point a, b;
    m_Face->EvaluatePositionAtUV(a, uv1[0], uv1[1]);
    m_Face->EvaluatePositionAtUV(b, uv2[0], uv2[1]);
    return a.GetDistance(b);
}

// --- seeds and nodes ------------------------------------------------------------------------

int msh_PolyCurve::NoOfSeeds() const {
    int sum = 0;
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) {
        const dns_EdgeDensity* d = dns_GetDensity(n->Data());
        if (!d) return 0;
        sum += d->IntproNumElem();
    }
    return sum + 1;
}

bool msh_PolyCurve::NumUserSeeds(int& n) const {
    n = 0;
    for (const gml_CoedgeListNode* node = First(); node; node = node->Next()) {
        const dns_EdgeDensity* d = dns_GetDensity(node->Data());
        if (!d) return false;
        n += d->NumElem();
    }
    n += 1;
    return true;
}

int msh_PolyCurve::GetNumUserSeeds() const {
    int n = 0;
    if (!NumUserSeeds(n)) return 0;
    return n - 1;
}

bool msh_PolyCurve::AllSeedsAreFixed() const {
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) {
        const dns_EdgeDensity* d = dns_GetDensity(n->Data());
        if (!d || d->EDStatus() != SEED_FIXED) return false;
    }
    return true;
}

void msh_PolyCurve::SetIntProSeeds(double* points, unsigned count) {
    std::vector<dns_EdgeDensity*> densities;
    long sum = 0;
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) {
        dns_EdgeDensity* d = dns_GetDensity(n->Data());
        if (!d) return;
        densities.push_back(d);
        sum += d->IntproNumElem();
    }
    if (!points || static_cast<long>(count) != sum + 1) return;
    long start = 0;
    for (dns_EdgeDensity* d : densities) {
        const int n = d->IntproNumElem();
        d->SetIntproSeedPosns(points + 3 * start, n);
        start += n;
    }
}

namespace {

// The densities of the chain, checked: every coedge seeded with at least one element.
std::vector<dns_EdgeDensity*> CheckedDensities(const gml_CoedgeList& chain, int& total) {
    std::vector<dns_EdgeDensity*> out;
    total = 0;
    for (const gml_CoedgeListNode* n = chain.First(); n; n = n->Next()) {
        dns_EdgeDensity* d = dns_GetDensity(n->Data());
        if (!d) Fail("msh_PolyCurve: Unseeded edge found", __LINE__);
        if (d->IntproNumElem() < 1) Fail("msh_PolyCurve: In valid number of elements along edge", __LINE__);
        total += d->IntproNumElem();
        out.push_back(d);
    }
    return out;
}

}  // namespace

void msh_PolyCurve::DistributeNodes() {
    int N = 0;
    std::vector<dns_EdgeDensity*> densities = CheckedDensities(*this, N);
    double* nodes = NewArray<double>(IsEmpty() ? 0 : N + 1);
    int k = 0, i = 0;
    for (const gml_CoedgeListNode* node = First(); node; node = node->Next(), ++i) {
        dns_EdgeDensity* d = densities[static_cast<std::size_t>(i)];
        const int n = d->IntproNumElem();
        const double* s = d->GetIntproSeedParams();
        if (!s) {
            mem_Free(nodes);
            Fail("msh_PolyCurve: In valid number of elements along edge", __LINE__);
        }
        const double first = s[0], last = s[n];
        const bool forward = RunsForward(*node->Data(), m_Orientation[i]);
        for (int j = 0; j <= n; ++j) {
            double offset;
            if (forward)
                offset = first < last ? s[j] - first : first - s[j];
            else
                offset = first < last ? last - s[n - j] : s[n - j] - last;
            nodes[k + j] = m_Params[i] + offset;
        }
        k += n;
    }
    mem_Free(m_Nodes);
    mem_Free(m_NormNodes);
    m_NormNodes = nullptr;
    m_Nodes = nodes;
    m_NumNodes = nodes ? N + 1 : 0;
}

double* msh_PolyCurve::GetNodesPos() const {
    int N = 0;
    std::vector<dns_EdgeDensity*> densities = CheckedDensities(*this, N);
    if (N == 0) Fail("msh_PolyCurve: In valid number of elements along edge", __LINE__);
    double* out = NewArray<double>(3 * (N + 1));
    int k = 0, i = 0;
    for (const gml_CoedgeListNode* node = First(); node; node = node->Next(), ++i) {
        dns_EdgeDensity* d = densities[static_cast<std::size_t>(i)];
        const int n = d->IntproNumElem();
        const double* p = d->GetIntproSeedPosns();
        if (!p) {
            mem_Free(out);
            Fail("msh_PolyCurve: In valid number of elements along edge", __LINE__);
        }
        const bool forward = RunsForward(*node->Data(), m_Orientation[i]);
        for (int j = 0; j <= n; ++j) std::memcpy(out + 3 * (k + j), p + 3 * (forward ? j : n - j), 3 * sizeof(double));
        k += n;
    }
    return out;
}

unsigned* msh_PolyCurve::DistributeElementCounts(unsigned total) const {
    const int L = Size();
    if (L == 0) return nullptr;
    std::vector<double> lengths;
    double sum = 0.0;
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) {
        lengths.push_back(n->Data()->EdgeLength());
        sum += lengths.back();
    }
    unsigned* counts = NewArray<unsigned>(L);
    unsigned long have = 0;
    for (int i = 0; i < L; ++i) {
        // A chain of no length shares the total equally.
        const double share = sum > 0.0 ? lengths[static_cast<std::size_t>(i)] / sum : 1.0 / L;
        counts[i] = static_cast<unsigned>(std::trunc(share * total)) + 1u;
        have += counts[i];
    }
    while (have > total) {
        bool lowered = false;
        for (int i = 0; i < L && have > total; ++i) {
            if (counts[i] <= 1) continue;
            --counts[i];
            --have;
            lowered = true;
        }
        if (!lowered) {
            mem_Free(counts);
            Fail("msh_PolyCurve: Failed to distribute mesh seeds along coedges", __LINE__);
        }
    }
    return counts;
}

float* msh_PolyCurve::NodesSP() const {
    if (m_NumNodes <= 0 || !m_Nodes) return nullptr;
    float* out = NewArray<float>(m_NumNodes);
    for (int i = 0; i < m_NumNodes; ++i) out[i] = static_cast<float>(m_Nodes[i]);
    return out;
}

void msh_PolyCurve::ComputeNormalizedNodes() {
    if (m_NormNodes) return;
    if (m_NumNodes == 0) DistributeNodes();
    const double L = Length();
    if (std::fabs(L) <= 1e-8) Fail("msh_PolyCurve: Zero length polycurve", __LINE__);
    const int c = m_NumNodes;
    double* norm = NewArray<double>(c);
    try {
        norm[0] = 0.0;
        for (int i = 1; i <= c - 2; ++i) norm[i] = norm[i - 1] + ArcLength(m_Nodes[i - 1], m_Nodes[i]) / L;
        norm[c - 1] = 1.0;
    } catch (...) {
        mem_Free(norm);
        throw;
    }
    m_NormNodes = norm;
}

const double* msh_PolyCurve::NormalizeNodes() {
    ComputeNormalizedNodes();
    return m_NormNodes;
}

float* msh_PolyCurve::NormalizeNodesSP() {
    ComputeNormalizedNodes();
    float* out = NewArray<float>(m_NumNodes);
    for (int i = 0; i < m_NumNodes; ++i) out[i] = static_cast<float>(m_NormNodes[i]);
    return out;
}

int msh_PolyCurve::GetNodeIndexAtNormParam(double x) {
    ComputeNormalizedNodes();
    for (int i = 0; i < m_NumNodes; ++i)
        if (gsl_RealEqual(m_NormNodes[i], x, kNormTol)) return i;
    return -1;
}

int msh_PolyCurve::GetNodeIndexAtParam(double x) const {
    for (int i = 0; i < m_NumNodes; ++i)
        if (gsl_RealEqual(m_Nodes[i], x, kNormTol)) return i;
    return -1;
}

// --- positions and lengths ------------------------------------------------------------------

bool msh_PolyCurve::LocateParam(double x, Located& where) const {
    CheckNotEmpty();
    const int L = Size();
    const double lo = m_Params[0], hi = m_Params[L];
    if ((x < lo && !gsl_RealEqual(x, lo, kRangeTol)) || (x > hi && !gsl_RealEqual(x, hi, kRangeTol)) ||
        std::isnan(x))
        Fail("msh_PolyCurve: gsl_Point is aci_OUT the parametric range of msh_PolyCurve", __LINE__);
    int i = 0;
    while (i < L && !(x <= m_Params[i + 1] + kLocateTol)) ++i;
    if (i == L) return false;
    gsl_Point r;
    const gml_CoedgeGI& c = (*this)[i];
    c.ParameterRange(r);
    const double s = r.X(), t = r.Y(), d = x - m_Params[i];
    const bool o = m_Orientation[i];
    where.index = i;
    if (s < t)
        where.param = o ? s + d : t - d;
    else
        where.param = o ? s - d : t + d;
    return true;
}

msh_PolyCurve::Located msh_PolyCurve::LocateOrThrow(double x) const {
    Located where;
    if (!LocateParam(x, where)) Fail("msh_PolyCurve: parameter is out of range", __LINE__);
    return where;
}

void msh_PolyCurve::WorldPositionAtParam(double x, gsl_Point& p) const {
    const Located where = LocateOrThrow(x);
    (*this)[where.index].EvaluatePosition(p, where.param);
}

double* msh_PolyCurve::PositionAtParam(double x) const {
    gsl_Point p;
    WorldPositionAtParam(x, p);
    return NewPoint(p);
}

double* msh_PolyCurve::NodesPosFromParamPos(const double* values, int n) const {
    if (n <= 0 || !values) return nullptr;
    double* out = NewArray<double>(3 * n);
    try {
        for (int i = 0; i < n; ++i) {
            gsl_Point p;
            WorldPositionAtParam(values[i], p);
            out[3 * i] = p.X();
            out[3 * i + 1] = p.Y();
            out[3 * i + 2] = p.Z();
        }
    } catch (...) {
        mem_Free(out);
        throw;
    }
    return out;
}

double* msh_PolyCurve::NodesPosFromParamPos(const float* values, int n) const {
    if (n <= 0 || !values) return nullptr;
    std::vector<double> d(values, values + n);
    return NodesPosFromParamPos(d.data(), n);
}

double msh_PolyCurve::NormToParam(double x) const {
    const int c = m_NumNodes;
    if (x < m_NormNodes[0] + kNormTol) return m_Params[0];
    if (x > m_NormNodes[c - 1] - kNormTol) return m_Params[Size()];
    int i = 1;
    while (i < c && !(x <= m_NormNodes[i] + kNormTol)) ++i;
    if (i >= c) i = 1;
    const double t = (x - m_NormNodes[i - 1]) / (m_NormNodes[i] - m_NormNodes[i - 1]);
    return m_Nodes[i - 1] + (m_Nodes[i] - m_Nodes[i - 1]) * t;
}

double msh_PolyCurve::ParamPosFromNormalizedPos(double x) {
    CheckNotEmpty();
    ComputeNormalizedNodes();
    return NormToParam(x);
}

double* msh_PolyCurve::ParamPosFromNormalizedPos(const double* values, int n) {
    CheckNotEmpty();
    ComputeNormalizedNodes();
    if (n <= 0 || !values) return nullptr;
    double* out = NewArray<double>(n);
    for (int i = 0; i < n; ++i) out[i] = NormToParam(values[i]);
    return out;
}

float* msh_PolyCurve::ParamPosFromNormalizedPos(const float* values, int n) {
    CheckNotEmpty();
    ComputeNormalizedNodes();
    if (n <= 0 || !values) return nullptr;
    float* out = NewArray<float>(n);
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(NormToParam(values[i]));
    return out;
}

double* msh_PolyCurve::PositionAtNormalizedParam(double x) {
    ComputeNormalizedNodes();
    return PositionAtParam(NormToParam(x));
}

void msh_PolyCurve::WorldPositionAtNormalizedParam(double x, gsl_Point& p) {
    ComputeNormalizedNodes();
    WorldPositionAtParam(NormToParam(x), p);
}

double* msh_PolyCurve::NormalizedPosFromParamPos(const double* values, int n) const {
    if (n <= 0 || !values) return nullptr;
    CheckNotEmpty();
    const double L = Length();
    if (std::fabs(L) <= 1e-8) Fail("msh_PolyCurve: Zero length polycurve", __LINE__);
    double* out = NewArray<double>(n);
    try {
        for (int i = 0; i < n; ++i)
            out[i] = gsl_RealEqual(values[i], m_Params[0], kPointTol) ? 0.0 : ArcLength(m_Params[0], values[i]) / L;
    } catch (...) {
        mem_Free(out);
        throw;
    }
    return out;
}

double* msh_PolyCurve::NodePositions() const {
    const int c = m_NumNodes;
    if (c < 2 || IsEmpty()) return nullptr;
    gsl_Point start, end;
    EndPoints(start, end);
    const bool atStart = std::fabs(m_Params[Size()] - m_Nodes[0]) > std::fabs(m_Params[0] - m_Nodes[0]);
    double* out = NewArray<double>(3 * c);
    auto put = [&](int i, const gsl_Point& p) {
        out[3 * i] = p.X();
        out[3 * i + 1] = p.Y();
        out[3 * i + 2] = p.Z();
    };
    put(0, atStart ? start : end);
    try {
        for (int i = 1; i <= c - 2; ++i) {
            gsl_Point p;
            WorldPositionAtParam(m_Nodes[i], p);
            put(i, p);
        }
    } catch (...) {
        mem_Free(out);
        throw;
    }
    put(c - 1, atStart ? end : start);
    return out;
}

double msh_PolyCurve::ArcLength(double a, double b) const {
    if (!(a < b)) Fail("msh_PolyCurve: Arguments are not consistent", __LINE__);
    const Located A = LocateOrThrow(a);
    const Located B = LocateOrThrow(b);
    const gml_CoedgeGI& ci = (*this)[A.index];
    if (A.index == B.index) return std::fabs(ci.EdgeLength(A.param, B.param));
    gsl_Point r;
    ci.ParameterRange(r);
    double sum = std::fabs(ci.EdgeLength(A.param, m_Orientation[A.index] ? r.Y() : r.X()));
    for (int k = A.index + 1; k < B.index; ++k) {
        const gml_CoedgeGI& c = (*this)[k];
        c.ParameterRange(r);
        sum += std::fabs(c.EdgeLength(r.X(), r.Y()));
    }
    const gml_CoedgeGI& cj = (*this)[B.index];
    cj.ParameterRange(r);
    sum += std::fabs(cj.EdgeLength(m_Orientation[B.index] ? r.X() : r.Y(), B.param));
    return sum;
}

// --- debug --------------------------------------------------------------------------------------

void msh_PolyCurve::Debug() const {
    if (typ_DebugFlags::GetDebugFlags(kDebugFlag) < 2) return;
    pnt_PrettyPrint::StartDebug(kSource, __LINE__);
    pnt_debugPrint << "No. of curves: " << Size() << "\n";
    pnt_debugPrint << "Vertices \n";
    if (!IsEmpty())
        for (int i = 0; i <= Size(); ++i) pnt_debugPrint << m_Params[i] << ", \t" << "\n";
    pnt_PrettyPrint::EndDebug();
}

void msh_PolyCurve::DebugPositionAtParam(double x) const {
    if (typ_DebugFlags::GetDebugFlags(kDebugFlag) < 2) return;
    gsl_Point p;
    WorldPositionAtParam(x, p);
    pnt_PrettyPrint::StartDebug(kSource, __LINE__);
    pnt_debugPrint << "gsl_Point \t " << x << "\t is at \t" << p.X() << ", " << p.Y() << ", " << p.Z() << "\n";
    pnt_PrettyPrint::EndDebug();
}
