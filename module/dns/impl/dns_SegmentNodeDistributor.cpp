/*
 * Places nodes along an edge segment by relaxing them until their spacing follows the target
 * sizes, then adds or drops nodes one at a time until the size error changes sign or a limit is
 * met. Init must come first: it keeps the sample arrays and builds the normalised chord lengths
 * from which Smooth turns a share of length into an edge parameter. StartUniform, InsertNode and
 * RemoveNode change the parameter, size and position lists together and finish with Smooth, which
 * renews the interior positions that SizeError measures.
 */
#include "dns/impl/dns_SegmentNodeDistributor.h"

#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "dns/impl/dns_EdgeSizeSamples.h"
#include "gml/impl/gml_CoedgeGI.h"

namespace {

constexpr int kGiveUp = 1000;

float Chord(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

dns_SegmentNodeDistributor::~dns_SegmentNodeDistributor() { Clear(); }

void dns_SegmentNodeDistributor::Clear() {
    mem_Free(m_fractions);
    m_fractions = nullptr;
    m_count = 0;
    m_nodePositions.Clear();
    m_nodeParams.Clear();
    m_nodeSizes.Clear();
    m_sizeCursor = m_lengthCursor = m_elementCursor = 0;
}

// The sample arrays are kept as pointers, not copied, so they must outlive the use of this object;
// of the raw pointers only m_fractions is owned. It holds the chord length up to each sample
// divided by the total: chords of 1 and 3 give 0, 0.25 and 1.
void dns_SegmentNodeDistributor::Init(const gml_CoedgeGI* coedge, const float* points, const float* params,
                                      const float* sizes, int count) {
    Clear();
    m_coedge = coedge;
    m_points = points;
    m_params = params;
    m_sizes = sizes;
    m_count = count;
    m_fractions = static_cast<float*>(mem_Malloc(sizeof(float) * static_cast<std::size_t>(count > 0 ? count : 1)));
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (i > 0) total += Chord(points + 3 * (i - 1), points + 3 * i);
        m_fractions[i] = total;
    }
    for (int i = 0; i < count; ++i) m_fractions[i] = total > 0.0f ? m_fractions[i] / total : 0.0f;
    if (count > 0) {
        // Setting the ends outright keeps rounding from leaving the last fraction off 1, and gives
        // coinciding samples, whose total is 0, a valid range too.
        m_fractions[0] = 0.0f;
        m_fractions[count - 1] = 1.0f;
    }
}

// Interpolates linearly and clamps outside the run. With parameters 0, 1, 3 and sizes 2, 4, 8, a t
// of 2 lies halfway through the second interval and gives 6.
float dns_SegmentNodeDistributor::TargetSizeAt(float t) {
    const int n = m_count;
    if (n == 0) return 0.0f;
    if (t <= m_params[0]) return m_sizes[0];
    if (t >= m_params[n - 1]) return m_sizes[n - 1];
    // The search only moves forward, so a cursor whose interval starts beyond t has to go back to
    // the first interval.
    if (m_sizeCursor < 0 || m_sizeCursor >= n - 1 || m_params[m_sizeCursor] > t) m_sizeCursor = 0;
    int i = m_sizeCursor;
    while (i < n - 1 && m_params[i + 1] < t) ++i;
    m_sizeCursor = i;
    if (m_params[i] == t) return m_sizes[i];
    if (m_params[i + 1] == t) return m_sizes[i + 1];
    const float span = m_params[i + 1] - m_params[i];
    const float w = span != 0.0f ? (t - m_params[i]) / span : 0.0f;
    return m_sizes[i] + w * (m_sizes[i + 1] - m_sizes[i]);
}

// Reads the m_fractions table backwards, from length share to parameter. With fractions 0, 0.25, 1
// and parameters 0, 1, 2, an f of 0.625 is halfway through the second interval and gives 1.5.
float dns_SegmentNodeDistributor::ParamAtLengthFraction(float f) {
    const int n = m_count;
    if (n == 0) return 0.0f;
    if (f <= 0.0f) return m_params[0];
    if (f >= 1.0f) return m_params[n - 1];
    if (m_lengthCursor < 0 || m_lengthCursor >= n - 1 || m_fractions[m_lengthCursor] > f) m_lengthCursor = 0;
    int i = m_lengthCursor;
    while (i < n - 1 && m_fractions[i + 1] < f) ++i;
    m_lengthCursor = i;
    if (i >= n - 1) return m_params[n - 1];
    const float span = m_fractions[i + 1] - m_fractions[i];
    const float w = span > 0.0f ? (f - m_fractions[i]) / span : 0.0f;
    return m_params[i] + w * (m_params[i + 1] - m_params[i]);
}

// Treats each length as sitting at the middle of its element and blends linearly between
// neighbouring middles; the outer halves of the end elements are flat. The list must hold one
// entry fewer than m_nodeParams.
float dns_SegmentNodeDistributor::ElementLengthAt(float t, const cow_List<float>& lengths) {
    const int elems = lengths.Length();
    if (elems == 0) return 0.0f;
    if (t <= m_params[0]) return lengths[0];
    if (t >= m_params[m_count - 1]) return lengths[elems - 1];
    if (m_elementCursor < 0 || m_elementCursor >= elems || m_nodeParams[m_elementCursor] > t) m_elementCursor = 0;
    int k = m_elementCursor;
    while (k + 1 < elems && m_nodeParams[k + 1] <= t) ++k;
    m_elementCursor = k;
    const float a = m_nodeParams[k], b = m_nodeParams[k + 1];
    const float e = b != a ? (t - a) / (b - a) : 0.0f;
    if (e >= 0.5f) {
        if (k == elems - 1) return lengths[k];
        // At e = 0.75 the weight is 0.25: three quarters of this element's length and one quarter
        // of the next one's.
        const float w = e - 0.5f;
        return (1.0f - w) * lengths[k] + w * lengths[k + 1];
    }
    if (k == 0) return lengths[0];
    // At e = 0.25 the weight is 0.75, so one quarter comes from the element before.
    const float w = e + 0.5f;
    return (1.0f - w) * lengths[k - 1] + w * lengths[k];
}

void dns_SegmentNodeDistributor::EvaluateNodePositions() {
    const int nodes = m_nodeParams.Length();
    // The end nodes are skipped because they keep the sample points that StartUniform copied.
    for (int i = 1; i + 1 < nodes; ++i) {
        gsl_Point p;
        m_coedge->EvaluatePosition(p, m_nodeParams[i]);
        m_nodePositions.Set(3 * i, static_cast<float>(p.X()));
        m_nodePositions.Set(3 * i + 1, static_cast<float>(p.Y()));
        m_nodePositions.Set(3 * i + 2, static_cast<float>(p.Z()));
    }
}

void dns_SegmentNodeDistributor::StartUniform(int n) {
    m_nodeParams.Clear();
    m_nodeSizes.Clear();
    m_nodePositions.Clear();
    m_sizeCursor = 0;
    const float first = m_params[0], last = m_params[m_count - 1];
    for (int k = 0; k <= n; ++k) {
        // The end parameters are copied, not computed, so that they equal the samples' values
        // exactly.
        const float t = k == 0 ? first : k == n ? last : first + static_cast<float>(k) * (last - first) / n;
        m_nodeParams.Append(t);
        m_nodeSizes.Append(k == 0 ? m_sizes[0] : k == n ? m_sizes[m_count - 1] : TargetSizeAt(t));
        const float* src = k == 0 ? m_points : k == n ? m_points + 3 * (m_count - 1) : nullptr;
        // Interior nodes get zeros to keep three entries per node; Smooth fills in the real
        // positions.
        for (int c = 0; c < 3; ++c) m_nodePositions.Append(src ? src[c] : 0.0f);
    }
    Smooth();
}

// Gives each element a share of the length in proportion to the mean target size at its two ends.
// Sizes 1, 1, 3 make means of 1 and 2, so the middle node moves to one third of the length. Moving
// a node changes its target size, hence the repeated sweeps.
void dns_SegmentNodeDistributor::Smooth() {
    const int E = m_nodeParams.Length() - 1;
    if (E <= 1) return;
    float M = 0.0f;
    float B = m_params[m_count - 1] - m_params[0];
    int rises = 0;
    int sweeps = 0;
    cow_List<float> cumulative, moved;
    for (;;) {
        ++sweeps;
        cumulative.Clear();
        float total = 0.0f;
        for (int j = 0; j < E; ++j) {
            total += 0.5f * (m_nodeSizes[j] + m_nodeSizes[j + 1]);
            cumulative.Append(total);
        }
        moved.Clear();
        bool converged = true;
        float sweepMax = 0.0f;
        m_lengthCursor = 0;
        for (int i = 1; i < E; ++i) {
            const float t = total > 0.0f ? ParamAtLengthFraction(cumulative[i - 1] / total) : m_nodeParams[i];
            const float move = std::fabs(t - m_nodeParams[i]);
            sweepMax = std::max(sweepMax, move);
            // A node counts as settled when it moves by at most 2% of the parameter distance
            // between its neighbours; one unsettled node calls for another sweep.
            if (move > 0.02f * std::fabs(m_nodeParams[i + 1] - m_nodeParams[i - 1])) converged = false;
            moved.Append(t);
        }
        M = std::max(M, sweepMax);
        if (!converged) {
            m_sizeCursor = 0;
            for (int i = 1; i < E; ++i) {
                // Moves are applied only after the whole sweep, so that its nodes are all judged
                // against the same old parameters.
                m_nodeParams.Set(i, moved[i - 1]);
                m_nodeSizes.Set(i, TargetSizeAt(moved[i - 1]));
            }
        }
        if (M <= B) {
            B = M;
            rises = 0;
        } else if (++rises >= 5) {
            if (dns_AdaptiveDebugLevel2())
                pnt_debugPrint << "Smoothing not converging after " << sweeps << " iterations" << std::endl;
            break;
        }
        if (converged) break;
        if (sweeps > 2 * E) {
            if (dns_AdaptiveDebugLevel2()) pnt_debugPrint << "Stopped smoother at " << sweeps << " iterations" << std::endl;
            break;
        }
    }
    EvaluateNodePositions();
}

// Splits the last element at its middle parameter; Smooth then spreads the change over the whole
// segment.
void dns_SegmentNodeDistributor::InsertNode() {
    const int nodes = m_nodeParams.Length();
    const float t = 0.5f * (m_nodeParams[nodes - 2] + m_nodeParams[nodes - 1]);
    m_sizeCursor = m_count - 1;
    const float size = TargetSizeAt(t);
    m_nodeParams.InsertIndex(nodes - 1, t);
    m_nodeSizes.InsertIndex(nodes - 1, size);
    for (int c = 2; c >= 0; --c) m_nodePositions.InsertIndex(3 * (nodes - 1), 0.0f);
    Smooth();
    if (m_nodeParams.Length() - 1 <= 1) EvaluateNodePositions();
}

void dns_SegmentNodeDistributor::RemoveNode() {
    const int nodes = m_nodeParams.Length();
    if (nodes < 3) return;
    m_nodeParams.RemoveIndex(nodes - 2);
    m_nodeSizes.RemoveIndex(nodes - 2);
    for (int c = 0; c < 3; ++c) m_nodePositions.RemoveIndex(3 * (nodes - 2));
    Smooth();
}

// Compares element length with target size at each sample: a positive result means elements are
// too long, a negative one too short. Excesses count double and a negative result is halved, so
// errors of +1 and -1 give (2 - 1) / 3, about 0.33, and ask for more nodes.
float dns_SegmentNodeDistributor::SizeError() {
    const int nodes = m_nodeParams.Length();
    cow_List<float> lengths;
    for (int i = 0; i + 1 < nodes; ++i) {
        const float a[3] = {m_nodePositions[3 * i], m_nodePositions[3 * i + 1], m_nodePositions[3 * i + 2]};
        const float b[3] = {m_nodePositions[3 * i + 3], m_nodePositions[3 * i + 4], m_nodePositions[3 * i + 5]};
        lengths.Append(Chord(a, b));
    }
    float P = 0.0f, Q = 0.0f;
    int p = 0, q = 0;
    m_elementCursor = 0;
    for (int j = 0; j < m_count; ++j) {
        const float t = ElementLengthAt(m_params[j], lengths) - m_sizes[j];
        if (t > 0.0f) {
            P += t;
            ++p;
        } else {
            Q += t;
            ++q;
        }
    }
    if (q == 0) return p ? P / p : 0.0f;
    if (p == 0) return Q / q / 2.0f;
    float e = (2.0f * P + Q) / static_cast<float>(q + 2 * p);
    if (e < 0.0f) e *= 0.5f;
    return e;
}

bool dns_SegmentNodeDistributor::DistributeNumber(int n) {
    if (n < 1) return false;
    StartUniform(n);
    return true;
}

// Starts from edge length over mean target size, rounded down: length 10 and mean size 3 start
// with 3 elements. The sign of SizeError then decides whether to insert or to remove.
bool dns_SegmentNodeDistributor::DistributeToTargetSizes() {
    if (m_count < 2) return false;
    const double L = m_coedge->EdgeLength(m_params[0], m_params[m_count - 1]);
    double mean = 0.0;
    for (int i = 0; i < m_count; ++i) mean += m_sizes[i];
    mean /= m_count;
    int N = mean > 0.0 ? static_cast<int>(L / mean) : 1;
    if (N < 1) N = 1;
    StartUniform(N);
    float e = SizeError();
    if (e > 0.0f) {
        float before = e;
        for (int inserted = 0;;) {
            before = e;
            InsertNode();
            ++inserted;
            e = SizeError();
            if (e <= 0.0f) break;
            if (inserted >= kGiveUp) {
                if (dns_AdaptiveDebugLevel2())
                    pnt_debugPrint << "Aborting node insertion after " << kGiveUp << " nodes" << std::endl;
                return false;
            }
        }
        // The last insertion took the error past zero; if the error before it was nearer to zero,
        // as with 0.1 against -0.3, one node is taken out again.
        if (before < std::fabs(e)) RemoveNode();
        return true;
    }
    if (e < 0.0f && N > 1) {
        float before = e;
        for (int removed = 0; e < 0.0f && N > 1;) {
            before = e;
            RemoveNode();
            --N;
            ++removed;
            e = SizeError();
            // Down to one element, no further removal is possible, so a step that made the error
            // more negative is undone here.
            if (N == 1 && e < before) {
                if (dns_AdaptiveDebugLevel2()) pnt_debugPrint << "Aborted node removal due to worsening error!" << std::endl;
                InsertNode();
                return true;
            }
            if (removed >= kGiveUp) {
                if (dns_AdaptiveDebugLevel2())
                    pnt_debugPrint << "Aborting node removal after " << kGiveUp << " nodes" << std::endl;
                return false;
            }
        }
        // The last removal left elements too long by more than they were too short before, so a
        // node is put back.
        if (e > std::fabs(before)) InsertNode();
        return true;
    }
    return true;
}
