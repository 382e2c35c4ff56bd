/*
 * Smooths the target element sizes sampled along one coedge and turns them into mesh nodes. The
 * constructor evaluates a point for each parameter and smooths the sizes, so later calls work on
 * the reduced values. Cusps marked afterwards cut the samples into index ranges that share their
 * end samples. DistributeOptimal must run before DistributeNumber, because it records the element
 * count per segment that DistributeNumber starts from. Both gather the nodes of a cut edge apart
 * and hand them to the caller's lists once all segments have succeeded.
 */
#include "dns/impl/dns_EdgeSizeSamples.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "dns/impl/dns_SegmentNodeDistributor.h"
#include "gml/impl/gml_CoedgeGI.h"

namespace {

// Shared by all instances: a nonzero s_Level1 allows the warning in DistributeNumber, and a value
// above 3 also the report in MassageSizes.
int s_Level1 = 0;
int s_Level2 = 0;

// Sort record of MassageSizes: index leads back to the sample once qsort has moved the record, and
// size is a copy that goes stale when m_sizes changes.
struct SamplePair {
    int index;
    float size;
};

float Chord(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Raw memory without constructor calls, so T must be a plain type and the block goes back through
// mem_Free. A count of zero still requests one element.
template <class T>
T* NewArray(int n) {
    return static_cast<T*>(mem_Malloc(sizeof(T) * static_cast<std::size_t>(n > 0 ? n : 1)));
}

// Appends a segment's nodes; a segment after the first leaves out its first node (the cusp).
void AppendNodes(const dns_SegmentNodeDistributor& d, bool skipFirst, cow_List<float>& params, cow_List<float>& posns) {
    const int from = skipFirst ? 1 : 0;
    for (int i = from; i < d.NodeCount(); ++i) {
        params.Append(d.NodeParams()[i]);
        for (int c = 0; c < 3; ++c) posns.Append(d.NodePositions()[3 * i + c]);
    }
}

}  // namespace

void dns_SetAdaptiveDebugLevels(int level) {
    // Level 0 leaves the levels set earlier in force; it does not switch the output off.
    if (level == 0) return;
    s_Level1 = level;
    s_Level2 = level;
}

int dns_AdaptiveDebugLevel1() { return s_Level1; }
int dns_AdaptiveDebugLevel2() { return s_Level2; }

int dns_CompareSampleSizes(const void* a, const void* b) {
    const float sa = static_cast<const SamplePair*>(a)->size;
    const float sb = static_cast<const SamplePair*>(b)->size;
    return sa > sb ? -1 : sa < sb ? 1 : 0;
}

dns_EdgeSizeSamples::dns_EdgeSizeSamples(const gml_CoedgeGI* coedge, const cow_List<float>& params,
                                         const cow_List<float>& sizes)
    : m_coedge(coedge), m_count(params.Length()) {
    m_params = NewArray<float>(m_count);
    m_sizes = NewArray<float>(m_count);
    m_points = NewArray<float>(3 * m_count);
    for (int i = 0; i < m_count; ++i) {
        m_params[i] = params[i];
        // A size list shorter than the parameter list leaves the remaining samples at size 0.
        m_sizes[i] = i < sizes.Length() ? sizes[i] : 0.0f;
        gsl_Point p;
        coedge->EvaluatePosition(p, m_params[i]);
        m_points[3 * i] = static_cast<float>(p.X());
        m_points[3 * i + 1] = static_cast<float>(p.Y());
        m_points[3 * i + 2] = static_cast<float>(p.Z());
    }
    MassageSizes();
}

dns_EdgeSizeSamples::~dns_EdgeSizeSamples() { Clear(); }

// Pointers and counts are reset with the release, so an explicit Clear followed by the destructor
// releases nothing twice. The coedge is not owned.
void dns_EdgeSizeSamples::Clear() {
    mem_Free(m_params);
    mem_Free(m_sizes);
    mem_Free(m_points);
    mem_Free(m_segmentNumbers);
    delete m_cusps;
    m_params = m_sizes = m_points = nullptr;
    m_segmentNumbers = nullptr;
    m_cusps = nullptr;
    m_count = 0;
    m_segmentCount = 0;
}

// The bit vector is created by the first successful MarkCusp; until then no sample is a cusp.
bool dns_EdgeSizeSamples::IsCusp(int i) const { return m_cusps && m_cusps->Test(i); }

// Lowers the size of sample a when smaller samples lie close to it. Each direction is walked until
// a sample is not smaller or the reach is exceeded. The candidate is the larger of the neighbour's
// size and the distance, doubled for an interior sample; the smallest candidate wins. An interior
// size 10 with one smaller direct neighbour of size 2 at distance 3 has reach 5 and becomes max(2,
// 6) = 6.
bool dns_EdgeSizeSamples::LimitSizeByNeighbours(int a) {
    const float s = m_sizes[a];
    const bool end = a == 0 || a == m_count - 1;
    const float reach = end ? s : 0.5f * s;
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (int dir = -1; dir <= 1; dir += 2) {
        float D = 0.0f;
        for (int i = a + dir; i >= 0 && i < m_count; i += dir) {
            if (m_sizes[i] >= s) break;
            D += Chord(m_points + 3 * a, m_points + 3 * i);
            if (D > reach) break;
            const float g = end ? D : 2.0f * D;
            const float h = std::max(m_sizes[i], g);
            if (h < best) best = h;
            found = true;
        }
    }
    if (!found) return false;
    // The lower size is stored in any case, but a drop of at most 10 percent of the new size does
    // not count as a change, which lets MassageSizes stop early.
    const bool changed = s - best > 0.1f * best;
    m_sizes[a] = best;
    return changed;
}

// Visits the samples from the largest size down and updates m_sizes in place, so later samples see
// earlier reductions. It stops after three passes, or sooner when a pass changes nothing that
// counts.
bool dns_EdgeSizeSamples::MassageSizes() {
    if (m_count < 3) return false;
    auto* pairs = NewArray<SamplePair>(m_count);
    for (int i = 0; i < m_count; ++i) pairs[i] = {i, m_sizes[i]};
    int changes = 0;
    int passes = 1;
    for (; passes <= 3; ++passes) {
        for (int i = 0; i < m_count; ++i) pairs[i].size = m_sizes[pairs[i].index];
        std::qsort(pairs, static_cast<std::size_t>(m_count), sizeof(SamplePair), dns_CompareSampleSizes);
        int changed = 0;
        for (int i = 0; i < m_count; ++i)
            if (LimitSizeByNeighbours(pairs[i].index)) ++changed;
        changes += changed;
        if (changed == 0) break;
    }
    mem_Free(pairs);
    if (s_Level1 > 3 && changes > 0)
        pnt_debugPrint << "Massaged " << changes << " edge sample sizes over " << passes << " iterations " << std::endl;
    return changes > 0;
}

// Flags the sample nearest to x; the parameters must ascend. With parameters 0 to 4 in steps of 1
// and x = 1.4, the search stops at sample 2, sample 1 is nearer, and its distance 0.4 is within
// the limit 0.5. The two end samples are refused, since they bound the edge anyway.
bool dns_EdgeSizeSamples::MarkCusp(float x) {
    const int n = m_count;
    if (n < 3 || !(x > m_params[0] && x < m_params[n - 1])) return false;
    int i = n - 1;
    for (int k = 1; k <= n - 2; ++k)
        if (!(m_params[k] < x)) {
            i = k;
            break;
        }
    if (std::fabs(x - m_params[i - 1]) < std::fabs(m_params[i] - x)) i = i - 1;
    if (i == 0 || i == n - 1) return false;
    // Half the average parameter gap: an x farther than this from its nearest sample is not
    // marked.
    const float spacing = (m_params[n - 1] - m_params[0]) / 2.0f / static_cast<float>(n - 1);
    if (std::fabs(m_params[i] - x) > spacing) return false;
    if (!m_cusps) m_cusps = new omi_BlkBitVect();
    m_cusps->Set(i);
    return true;
}

// Five samples with a cusp at 2 give the ranges 0 to 2 and 2 to 4. Fewer than two samples give
// none.
void dns_EdgeSizeSamples::Segments(cow_List<int>& starts, cow_List<int>& ends) const {
    int start = 0;
    for (int i = 1; i < m_count; ++i)
        if (i == m_count - 1 || IsCusp(i)) {
            starts.Append(start);
            ends.Append(i);
            start = i;
        }
}

int dns_EdgeSizeSamples::DistributeOptimal(cow_List<float>& params, cow_List<float>& posns) {
    mem_Free(m_segmentNumbers);
    m_segmentNumbers = nullptr;
    m_segmentCount = 0;
    if (m_count < 2) return 0;
    cow_List<int> starts, ends;
    Segments(starts, ends);
    const int segments = starts.Length();
    m_segmentCount = segments;
    m_segmentNumbers = NewArray<int>(segments);
    // Nodes are gathered apart and appended only when every segment succeeded: a partial
    // distribution would stop short of the edge's end.
    cow_List<float> outParams, outPosns;
    int total = 0;
    dns_SegmentNodeDistributor d;
    for (int s = 0; s < segments; ++s) {
        const int a = starts[s], b = ends[s];
        d.Init(m_coedge, m_points + 3 * a, m_params + a, m_sizes + a, b - a + 1);
        if (!d.DistributeToTargetSizes()) return 0;
        // Elements, not nodes: a segment of k nodes has k - 1 elements.
        m_segmentNumbers[s] = d.NodeCount() - 1;
        AppendNodes(d, s > 0, outParams, outPosns);
        total += d.NodeCount();
    }
    params.Concatenate(outParams);
    posns.Concatenate(outPosns);
    return segments == 1 ? params.Length() : total;
}

bool dns_EdgeSizeSamples::DistributeNumber(int n, cow_List<float>& params, cow_List<float>& posns) {
    if (n < 1 || m_segmentCount == 0) return false;
    dns_SegmentNodeDistributor d;
    if (m_segmentCount > 1 && n >= m_segmentCount) {
        cow_List<int> starts, ends;
        Segments(starts, ends);
        const int segments = std::min(starts.Length(), m_segmentCount);
        cow_List<int> numbers;
        int sum = 0;
        for (int s = 0; s < segments; ++s) {
            numbers.Append(m_segmentNumbers[s]);
            sum += m_segmentNumbers[s];
        }
        auto largest = [&]() {
            int k = 0;
            for (int s = 1; s < segments; ++s)
                if (numbers[s] > numbers[k]) k = s;
            return k;
        };
        // Missing elements all go to the segment with the most; surplus ones are taken one at a
        // time from whichever is then largest. From 3 and 5, n = 10 gives 3 and 7, while n = 5
        // gives 2 and 3. As n is at least the number of segments, none drops below one element.
        if (sum < n) {
            const int k = largest();
            numbers.Set(k, numbers[k] + (n - sum));
        }
        while (sum > n) {
            const int k = largest();
            numbers.Set(k, numbers[k] - 1);
            --sum;
        }
        cow_List<float> outParams, outPosns;
        for (int s = 0; s < segments; ++s) {
            const int a = starts[s], b = ends[s];
            d.Init(m_coedge, m_points + 3 * a, m_params + a, m_sizes + a, b - a + 1);
            if (!d.DistributeNumber(numbers[s])) return false;
            AppendNodes(d, s > 0, outParams, outPosns);
        }
        params.Concatenate(outParams);
        posns.Concatenate(outPosns);
        return true;
    }
    // With fewer elements than segments the cusps cannot all get a node, so the whole edge is
    // distributed as one piece below.
    if (m_segmentCount > 1 && s_Level1) {
        int sum = 0;
        for (int s = 0; s < m_segmentCount; ++s) sum += m_segmentNumbers[s];
        pnt_debugPrint << "Warning: Num elems on edge < num segments " << "(NumElem=" << n << "; NumSeg=" << m_segmentCount
                       << "; OptNumElem=" << sum << ")" << std::endl;
    }
    d.Init(m_coedge, m_points, m_params, m_sizes, m_count);
    if (!d.DistributeNumber(n)) return false;
    AppendNodes(d, false, params, posns);
    return true;
}
