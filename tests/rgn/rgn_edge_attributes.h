#pragma once
// The mesh-control attributes on the kernel edge behind a coedge handle (kept apart from the
// geometric-model headers, whose component kinds clash with the kernel's).
#include <vector>

#include "cax/impl/cax_ElemControls.h"
#include "cax/impl/cax_SeedControls.h"
#include "cax/impl/cax_Handles.h"

namespace rgn_test {

struct EdgeSeedAttr {
    cax_SeedControls seed;
    int featureId = 0;
    unsigned dominance = 0;
    int kind = 0;
};

// The edge-seed attributes of the edge (a coedge stands for its edge), in chain order.
std::vector<EdgeSeedAttr> EdgeSeedsOn(cax_ENTITY handle);

struct ElemTypeAttr {
    cax_ElemControls controls;
    int featureId = 0;
    int layerId = 0;
    unsigned dominance = 0;
};

// The element-type attributes of the entity, in attribute order.
std::vector<ElemTypeAttr> ElemTypesOn(cax_ENTITY handle);

struct GenericAttr {
    std::vector<int> featureIds;
    int first = 0;
    int second = 0;
};

// The generic-control attributes of the entity, in chain order.
std::vector<GenericAttr> GenericsOn(cax_ENTITY handle);

}  // namespace rgn_test
