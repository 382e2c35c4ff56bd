#pragma once
// bgm_AdaptiveSize: the adaptive size field of a background mesh, as the seeding of edges sees
// it: target element sizes sampled along an edge. The base gives no sizes; fields that sample a
// mesh override GetSizesOnEdge.

#include "app/mem/mem_AllocationOperators.h"

template <class T>
class cow_List;

class bgm_AdaptiveSize : public mem_AllocationOperators {
public:
    bgm_AdaptiveSize() = default;
    virtual ~bgm_AdaptiveSize();

    // Debug level of adaptive sizing (0 silent).
    static int DebugFlag();
    static void SetDebugFlag(int level);

    // Clears both lists, then fills the sample positions (x, y, z per sample, from one end of the
    // edge to the other) and one target size per sample for the edge of the coedge with the given
    // index; false when the edge has no samples. The base has none.
    virtual bool GetSizesOnEdge(unsigned coedgeIndex, cow_List<float>& positions, cow_List<float>& sizes) const;

private:
    static int s_DebugFlag;
};
