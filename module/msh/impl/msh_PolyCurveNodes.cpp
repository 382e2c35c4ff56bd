// msh_PolyCurve's seeds and nodes: the seeds of the chain's coedges, the nodes distributed
// along the whole chain from their densities, and the nodes' normalised parameters.

#include "msh/impl/msh_PolyCurve.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/gsl/gsl_Functions.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_PolyCurveInternal.h"

using namespace msh_polycurve;

namespace {

// The coedge runs forward along the chain when its parameter direction agrees with its flag.
bool RunsForward(const gml_CoedgeGI& c, bool orientation) { return c.IncreasingParameter() == orientation; }

// The densities of the chain, checked: every coedge seeded with at least one element.
std::vector<dns_EdgeDensity*> CheckedDensities(const gml_CoedgeList& chain, int& total) {
    // The result is in chain order, so entry i belongs to the coedge whose flag is
    // m_Orientation[i]. Callers need no null test, as the first unseeded coedge throws. An empty
    // chain gives an empty vector and a total of 0.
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

int msh_PolyCurve::NoOfSeeds() const {
    int sum = 0;
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) {
        const dns_EdgeDensity* d = dns_GetDensity(n->Data());
        if (!d) return 0;
        sum += d->IntproNumElem();
    }
    // Neighbouring coedges share their junction node, so 3 and 2 elements make 6 nodes, not 7. An
    // empty chain gives 1, an unseeded coedge 0.
    return sum + 1;
}

// Counts NumElem, where NoOfSeeds counts IntproNumElem. When it returns false, n holds only the
// sum up to the unseeded coedge.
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
    // Takes off the extra node again, so the result is an element count.
    return n - 1;
}

bool msh_PolyCurve::AllSeedsAreFixed() const {
    for (const gml_CoedgeListNode* n = First(); n; n = n->Next()) {
        const dns_EdgeDensity* d = dns_GetDensity(n->Data());
        if (!d || d->EDStatus() != SEED_FIXED) return false;
    }
    // An empty chain ends here too and counts as fixed.
    return true;
}

void msh_PolyCurve::SetIntProSeeds(double* points, unsigned count) {
    // The densities are gathered before any is written, so an unseeded coedge or a wrong count
    // leaves them all unchanged.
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
        // Three doubles per point. The start moves on by n, not n + 1, so the junction point
        // serves both neighbours: with 2 and 3 elements the second coedge starts at point 2 of 0
        // to 5.
        d->SetIntproSeedPosns(points + 3 * start, n);
        start += n;
    }
}

// Turns each coedge's seed parameters into offsets from the end where the chain enters it, then
// adds the coedge's start position. The old nodes are replaced only once all the new ones are
// ready, so a failure leaves them in place.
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
            // Fail throws, and nothing else owns this array.
            mem_Free(nodes);
            Fail("msh_PolyCurve: In valid number of elements along edge", __LINE__);
        }
        const double first = s[0], last = s[n];
        const bool forward = RunsForward(*node->Data(), m_Orientation[i]);
        // The four cases keep offsets rising from 0 whichever way the parameters run. Seeds 2, 3,
        // 6 give 0, 1, 4 forward and 0, 3, 4 backward; seeds 6, 3, 2 give 0, 3, 4 forward and 0,
        // 1, 4 backward.
        for (int j = 0; j <= n; ++j) {
            double offset;
            if (forward)
                offset = first < last ? s[j] - first : first - s[j];
            else
                offset = first < last ? last - s[n - j] : s[n - j] - last;
            nodes[k + j] = m_Params[i] + offset;
        }
        // The next coedge rewrites the shared junction node with offset 0, which sets it exactly
        // to m_Params of that coedge.
        k += n;
    }
    mem_Free(m_Nodes);
    // The normalised positions were derived from the old nodes; null makes the next lookup compute
    // them again.
    mem_Free(m_NormNodes);
    m_NormNodes = nullptr;
    m_Nodes = nodes;
    m_NumNodes = nodes ? N + 1 : 0;
}

// Reads the seed positions held by the densities, not m_Nodes, so it does not depend on
// DistributeNodes having run.
double* msh_PolyCurve::GetNodesPos() const {
    int N = 0;
    std::vector<dns_EdgeDensity*> densities = CheckedDensities(*this, N);
    // Each coedge has at least one element by now, so a zero total means an empty chain.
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
        // Rounding down and adding one gives each coedge an element and overshoots the total, so
        // only lowering is left to do. Total 10 over lengths 3 and 1: 7.5 and 2.5 give 8 and 3,
        // and one step down on the first gives 7 and 3.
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
        // Every count is already 1, so the total is smaller than the number of coedges.
        if (!lowered) {
            mem_Free(counts);
            Fail("msh_PolyCurve: Failed to distribute mesh seeds along coedges", __LINE__);
        }
    }
    return counts;
}

float* msh_PolyCurve::NodesSP() const {
    // Returns null instead of distributing the nodes, unlike NormalizeNodesSP.
    if (m_NumNodes <= 0 || !m_Nodes) return nullptr;
    float* out = NewArray<float>(m_NumNodes);
    for (int i = 0; i < m_NumNodes; ++i) out[i] = static_cast<float>(m_Nodes[i]);
    return out;
}

void msh_PolyCurve::ComputeNormalizedNodes() {
    if (m_NormNodes) return;
    if (m_NumNodes == 0) DistributeNodes();
    const double L = Length();
    // Guards the division by L and also stops an empty chain, whose node array would be null
    // below.
    if (std::fabs(L) <= 1e-8) Fail("msh_PolyCurve: Zero length polycurve", __LINE__);
    const int c = m_NumNodes;
    double* norm = NewArray<double>(c);
    try {
        norm[0] = 0.0;
        // Adds up arc length shares. The last node is set to exactly 1 instead, so rounding in the
        // sum cannot shift the end. Two nodes at least exist, as each coedge has an element.
        for (int i = 1; i <= c - 2; ++i) norm[i] = norm[i - 1] + ArcLength(m_Nodes[i - 1], m_Nodes[i]) / L;
        norm[c - 1] = 1.0;
    } catch (...) {
        mem_Free(norm);
        throw;
    }
    // Stored only when complete, so a throw from ArcLength never leaves a partly filled cache.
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
    // The first match wins when several nodes lie within the tolerance of x.
    for (int i = 0; i < m_NumNodes; ++i)
        if (gsl_RealEqual(m_NormNodes[i], x, kNormTol)) return i;
    return -1;
}

int msh_PolyCurve::GetNodeIndexAtParam(double x) const {
    // Here the tolerance applies in parametric units. Nothing is distributed on demand, so a chain
    // without nodes gives -1.
    for (int i = 0; i < m_NumNodes; ++i)
        if (gsl_RealEqual(m_Nodes[i], x, kNormTol)) return i;
    return -1;
}
