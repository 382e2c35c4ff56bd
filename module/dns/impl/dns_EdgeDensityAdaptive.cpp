// The edge density: adaptive seeds from a size field (the edge's size samples place the intpro
// seeds, now and whenever the solver asks for another count).
#include <algorithm>
#include <cmath>

#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "bgm/impl/bgm_AdaptiveSize.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_EdgeSizeSamples.h"
#include "dns/impl/dns_Internal.h"
#include "gml/impl/gml_CoedgeGI.h"

using dns_internal::NewReals;

namespace {

// Both output pointers are overwritten without being freed, so a caller must have let go of the
// old arrays first. Positions are packed as x, y, z per seed, and the second bound stops the copy
// at the end of a short position list.
void Store(const cow_List<float>& params, const cow_List<float>& posns, double*& outParams, double*& outPosns) {
    const int n = params.Length();
    outParams = NewReals(n);
    outPosns = NewReals(3 * n);
    for (int i = 0; i < n; ++i) outParams[i] = params[i];
    for (int i = 0; i < 3 * n && i < posns.Length(); ++i) outPosns[i] = posns[i];
}

}  // namespace

// On success the size samples stay in m_adaptiveSizing, so IntproSeedsFromAdaptive can later place
// another count from the same field; on failure they are released.
bool dns_EdgeDensity::SetAdaptiveSeeds(bgm_AdaptiveSize& field) {
    ClearIntProSeeds();
    cow_List<float> params, posns;
    try {
        if (BuildAdaptiveSizing(field)) m_adaptiveSizing->DistributeOptimal(params, posns);
    } catch (...) {
        // An exception may leave the lists half filled; emptying them sends it down the same path
        // as a field without sizes.
        params.Clear();
        posns.Clear();
    }
    const int n = params.Length();
    if (n < 2) {
        ReleaseSizeSamples();
        return false;
    }
    // Saved on the first call only, since a repeated call would otherwise store controls already
    // adapted below as the user's own.
    if (!m_cacheSaved) m_cachedControls = m_userControls;
    m_cacheSaved = true;
    // n seeds bound n - 1 elements: 6 seeds on an edge of length 10 give size 2 here, or a count
    // of 5 in the other branch.
    if (Type() == SEED_PART || Type() == SEED_BY_SIZE) {
        m_userControls.m_approxElemSz = m_edgeLength / (n - 1);
    } else {
        m_userControls.m_seedType = SEED_BY_NUMBER;
        m_userControls.m_numElems = n - 1;
    }
    ReleaseUserSeeds();
    m_inConflict = false;
    m_intproNumElem = n - 1;
    Store(params, posns, m_intproParams, m_intproPosns);
    return true;
}

bool dns_EdgeDensity::BuildAdaptiveSizing(bgm_AdaptiveSize& field) {
    ReleaseSizeSamples();
    const int level = bgm_AdaptiveSize::DebugFlag();
    if (level != 0) dns_SetAdaptiveDebugLevels(level);
    cow_List<float> positions, sizes;
    const bool ok = field.GetSizesOnEdge(static_cast<unsigned>(m_refCoedge->GetGCIndex()), positions, sizes);
    // Fewer than two samples give no stretch to seed (and no room for both end parameters).
    if (!ok || sizes.Length() < 2 || positions.Length() < 3 * sizes.Length()) {
        if (level != 0) pnt_debugPrint << "Failed to retrieve sizes from edge" << std::endl;
        return false;
    }
    const int count = sizes.Length();
    gsl_Point range;
    m_refCoedge->ParameterRange(range);
    auto paramOf = [&](int i) {
        return static_cast<float>(
            m_refCoedge->EvaluateParameter(gsl_Point(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2])));
    };
    cow_List<float> params;
    // The ends come from the coedge's range rather than from the sampled points, so the list
    // starts and finishes exactly on the edge's limits, in ascending order.
    params.Append(static_cast<float>(std::min(range.X(), range.Y())));
    for (int i = 1; i <= count - 2; ++i) params.Append(paramOf(i));
    params.Append(static_cast<float>(std::max(range.X(), range.Y())));
    // Samples may run against the parameter. Four or more have two interior parameters to compare;
    // fewer do not, so the end points are evaluated, unless their sizes match and swapping would
    // change nothing.
    bool reverse = false;
    if (count < 4)
        reverse = std::fabs(sizes[0] - sizes[count - 1]) > 1e-8 && paramOf(count - 1) < paramOf(0);
    else
        reverse = params[count - 2] < params[1];
    if (reverse) {
        for (int i = 0, j = count - 1; i < j; ++i, --j) {
            const float t = sizes[i];
            sizes.Set(i, sizes[j]);
            sizes.Set(j, t);
        }
        // Only interior parameters swap, as the ends already ascend: 0, 7, 5, 2, 10 becomes 0, 2,
        // 5, 7, 10, while the sizes reverse whole.
        for (int i = 1, j = count - 2; i < j; ++i, --j) {
            const float t = params[i];
            params.Set(i, params[j]);
            params.Set(j, t);
        }
    }
    // Keeps the field from coarsening past the curvature size, with 0.1% slack: length 10 in 4
    // elements caps sizes at 2.5025.
    if (m_curvatureSize > 0.0) {
        const int n = dns_RoundCount(m_edgeLength / m_curvatureSize);
        const float cap = static_cast<float>(1.001 * m_edgeLength / n);
        for (int i = 0; i < count; ++i)
            if (sizes[i] > cap) sizes.Set(i, cap);
    }
    m_adaptiveSizing = new dns_EdgeSizeSamples(m_refCoedge, params, sizes);
    FixCuspSeeds();
    return true;
}

// Marks the tightest point of each curved stretch that ScanCurvature sees flatten out again; one
// still curved at the edge's end adds none.
void dns_EdgeDensity::FixCuspSeeds() {
    if (!m_adaptiveSizing || Type() != SEED_PART) return;
    if (!(m_userControls.m_maxRelativeSag > 0.0 || m_userControls.m_minElemSz > 0.0)) return;
    if (!(m_refCoedge->Type() == 3 || m_refCoedge->IsVirtual())) return;
    cow_List<double> points, radii, minParams;
    ScanCurvature(points, radii, minParams, true);
    for (int i = 0; i < minParams.Length(); ++i) m_adaptiveSizing->MarkCusp(static_cast<float>(minParams[i]));
    if (minParams.Length() > 0 && bgm_AdaptiveSize::DebugFlag() > 1)
        pnt_debugPrint << "Fixed edge seeds at " << minParams.Length() << " cusp points on edge" << std::endl;
}

void dns_EdgeDensity::IntproSeedsFromAdaptive() {
    if (!m_adaptiveSizing || m_intproParams || m_intproPosns) return;
    cow_List<float> params, posns;
    if (!m_adaptiveSizing->DistributeNumber(m_intproNumElem, params, posns)) return;
    // A distribution with another count is dropped, leaving both arrays null.
    if (params.Length() != m_intproNumElem + 1) return;
    Store(params, posns, m_intproParams, m_intproPosns);
}
