#pragma once
// dns_EdgeSizeSamples: target element sizes sampled along one coedge (adaptive remeshing). The
// sizes are first smoothed so that they grow no faster than the distance between samples
// allows; cusps cut the samples into segments that are distributed apart (sharing their cusp
// nodes). Owned by the edge density. Single-precision values.

#include "app/cow/cow_List.h"
#include "app/mem/mem_AllocationOperators.h"

class gml_CoedgeGI;
class omi_BlkBitVect;

// Debug levels of adaptive sizing (both set from the size field's level when it is not 0).
void dns_SetAdaptiveDebugLevels(int level);
int dns_AdaptiveDebugLevel1();
int dns_AdaptiveDebugLevel2();

class dns_EdgeSizeSamples : public mem_AllocationOperators {
public:
    // Copies the lists (the count is the parameter list's length), evaluates the points and
    // massages the sizes.
    dns_EdgeSizeSamples(const gml_CoedgeGI* coedge, const cow_List<float>& params, const cow_List<float>& sizes);
    ~dns_EdgeSizeSamples();
    dns_EdgeSizeSamples(const dns_EdgeSizeSamples&) = delete;
    dns_EdgeSizeSamples& operator=(const dns_EdgeSizeSamples&) = delete;

    void Clear();
    bool MarkCusp(float x);
    bool MassageSizes();
    bool LimitSizeByNeighbours(int a);
    // Appends the nodes of the best distribution; their number (0 on failure, the lists then as
    // they were).
    int DistributeOptimal(cow_List<float>& params, cow_List<float>& posns);
    bool DistributeNumber(int n, cow_List<float>& params, cow_List<float>& posns);

    int Count() const { return m_count; }
    const float* Params() const { return m_params; }
    const float* Sizes() const { return m_sizes; }
    const float* Points() const { return m_points; }
    bool IsCusp(int i) const;
    int SegmentCount() const { return m_segmentCount; }
    const int* SegmentNumbers() const { return m_segmentNumbers; }

private:
    // Start indices of the segments and their last index, from the cusps.
    void Segments(cow_List<int>& starts, cow_List<int>& ends) const;

    const gml_CoedgeGI* m_coedge = nullptr;
    int m_count = 0;
    float* m_params = nullptr;
    float* m_sizes = nullptr;
    float* m_points = nullptr;
    omi_BlkBitVect* m_cusps = nullptr;
    int* m_segmentNumbers = nullptr;
    int m_segmentCount = 0;
};

// Orders (index, size) pairs by size, largest first.
int dns_CompareSampleSizes(const void* a, const void* b);
