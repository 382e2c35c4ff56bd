/*
 * Reads the attributes attached to a kernel entity and copies their values into plain structs, so
 * that tests can compare them without kernel types. Each function turns the handle into an entity
 * through Acis, follows the chain from the first property to the next, and answers an empty vector
 * when nothing matches.
 */
#include "rgn_edge_attributes.h"

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_MyProperty.h"
#include "aci/impl/aci_Property.h"
#include "acm/impl/acm_EdgeSeedProp.h"
#include "acm/impl/acm_ElemTypeProp.h"
#include "kernel/topology.h"

namespace rgn_test {

std::vector<EdgeSeedAttr> EdgeSeedsOn(cax_ENTITY handle) {
    ENTITY* e = Acis(&handle);
    // Seeds are looked up on the edge, so a coedge is exchanged for it first. The other two
    // functions walk the entity as given.
    if (e && is_COEDGE(e)) e = static_cast<COEDGE*>(e)->edge();
    std::vector<EdgeSeedAttr> seeds;
    for (aci_Property* p = aci_Property::FirstProperty(e); p; p = aci_Property::NextProperty(p))
        if (auto* seed = dynamic_cast<const acm_EdgeSeedProp*>(p))
            seeds.push_back({seed->Seed(), seed->GetFeatureId(0), seed->DominanceLevel(), seed->PropertyKind()});
    return seeds;
}

std::vector<ElemTypeAttr> ElemTypesOn(cax_ENTITY handle) {
    std::vector<ElemTypeAttr> out;
    for (acm_ElemTypeProp* p = acm_ElemTypeProp::First(Acis(&handle)); p; p = acm_ElemTypeProp::Next(p))
        out.push_back({p->Controls(), p->GetFeatureId(0), p->LayerId(), p->DominanceLevel()});
    return out;
}

std::vector<GenericAttr> GenericsOn(cax_ENTITY handle) {
    std::vector<GenericAttr> out;
    for (aci_Property* p = aci_Property::FirstProperty(Acis(&handle)); p; p = aci_Property::NextProperty(p))
        if (auto* g = dynamic_cast<const aci_MyProperty*>(p)) {
            GenericAttr a;
            for (int i = 0; i < g->FeatureIds().Count(); ++i) a.featureIds.push_back(g->FeatureIds()[i]);
            a.first = g->FirstValue();
            a.second = g->SecondValue();
            out.push_back(a);
        }
    return out;
}

}  // namespace rgn_test
