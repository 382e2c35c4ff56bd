#include "rgn_edge_attributes.h"

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_Property.h"
#include "acm/impl/acm_EdgeSeedProp.h"
#include "kernel/topology.h"

namespace rgn_test {

std::vector<EdgeSeedAttr> EdgeSeedsOn(cax_ENTITY handle) {
    ENTITY* e = Acis(&handle);
    if (e && is_COEDGE(e)) e = static_cast<COEDGE*>(e)->edge();
    std::vector<EdgeSeedAttr> seeds;
    for (aci_Property* p = aci_Property::FirstProperty(e); p; p = aci_Property::NextProperty(p))
        if (auto* seed = dynamic_cast<const acm_EdgeSeedProp*>(p))
            seeds.push_back({seed->Seed(), seed->GetFeatureId(0), seed->DominanceLevel(), seed->PropertyKind()});
    return seeds;
}

}  // namespace rgn_test
