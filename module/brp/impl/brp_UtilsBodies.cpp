// Copies of instance bodies and the reinforcements attached to a component.
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_Handles.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_Reinforcement.h"
#include "app/gsl/gsl_Matrix.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SetMarks.h"

namespace {

// The assembly's kind; a part is of kind 129, or of the feature kernel's own part kind 0.
constexpr int kAssemblyKind = 128;
constexpr int kPartKind = 129;

// Null here means an instance without usable geometry, which the callers below pass over instead
// of failing.
const gml_GeometricModel* ModelOf(const ftr_EvaluatedRep& rep, unsigned id) {
    const brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(rep.GetGeom(id));
    return geom ? geom->ConstGetGM() : nullptr;
}

// A copy of the model's body into the next place of the list; false when the copy failed.
bool CopyBody(const gml_GeometricModel& model, cax_ENTITY_LIST& bodies, int& filled) {
    cax_BODY body = model.GetCaxBody();
    cax_BODY copy{nullptr};
    // A nonzero status and a null copy both count as failure. The place in the list is taken after
    // this test, so a failed copy leaves no hole and filled stays at the number of good copies.
    if (cax_Body_Copy(&body, 0, 0, 0, &copy) != 0 || !copy.body) return false;
    bodies.items[filled++] = CaxEntity(copy).entity;
    return true;
}

// With the edge flag a coedge yields the marks of its whole edge. Any other component is refused
// by brp_GetEdgeSetIds, and its own marks are used instead.
cow_List<int> SetIdsOf(const gml_GeometricComponent* component, bool edges) {
    cow_List<int> ids;
    if (!(edges && brp_GetEdgeSetIds(component, ids))) ids = gml_ComponentSetIds(component);
    return ids;
}

}  // namespace

int brp_GetCopiedAcisBodyList(const ftr_PrimaryObject& object, std::vector<gsl_Matrix>& transforms,
                              cax_ENTITY_LIST& bodies) {
    const ftr_FeatureList* list = object.ConstGetFeatureList();
    const int kind = object.Kind();
    const bool part = kind == kPartKind || kind == 0;
    if ((kind != kAssemblyKind && !part) || !list) return 0;
    const ftr_EvaluatedRep& rep = list->ConstEvaluatedRep();
    int filled = 0;
    if (kind == kAssemblyKind) {
        const std::vector<unsigned>& ids = rep.GetIds();
        // Room is made for every id, though instance 1000 and those without a model take no place.
        // With ids 1000, 1 and 2, where 2 has no model, there is room for three and the final
        // count is 1.
        bodies = cax_CreateEntityList(static_cast<int>(ids.size()));
        for (unsigned id : ids) {
            if (id == 1000) continue;
            const gml_GeometricModel* model = ModelOf(rep, id);
            if (!model) continue;
            if (!CopyBody(*model, bodies, filled)) {
                // The count is needed on this early return too: the caller releases the list after
                // a failure as well, with the copies made so far in it.
                bodies.count = filled;
                return 0;
            }
            // Pushed after a successful copy, so each copied body adds one transform, in the same
            // order. The vector is not cleared, so the two match by index if it came in empty.
            transforms.push_back(rep.GetTransform(id));
        }
        bodies.count = filled;
        return 1;
    }
    bodies = cax_CreateEntityList(1);
    // Stays 0 until the copy succeeds. A part without a model thus gives an empty list and still
    // returns 1.
    bodies.count = 0;
    if (const gml_GeometricModel* model = ModelOf(rep, 1000)) {
        if (!CopyBody(*model, bodies, filled)) return 0;
        transforms.push_back(gsl_Matrix());
        bodies.count = 1;
    }
    return 1;
}

bool brp_HasReinforcements(const ftr_FeatureList& list, unsigned instanceId) {
    const std::vector<gdy_Reinforcement>* r = list.Reinforcements(instanceId);
    return r && !r->empty();
}

bool brp_GetEdgeSetIds(const gml_GeometricComponent* component, cow_List<int>& setIds) {
    // The type test is what makes the cast below valid.
    if (!component || component->GetGdyType() != 11) return false;
    const auto* coedge = static_cast<const gml_CoedgeGI*>(component);
    setIds.Concatenate(gml_ComponentSetIds(coedge));
    int guard = 0;
    // Walks the other coedges round the edge. It ends back at the start, at a null link, or after
    // 100000 steps, so that a ring that never returns to its start cannot loop forever.
    for (const gml_CoedgeGI* c = coedge->NextOnEdge(); c && c != coedge && guard < 100000; c = c->NextOnEdge(), ++guard)
        setIds.Concatenate(gml_ComponentSetIds(c));
    return true;
}

cow_List<cow_String> brp_GetReinforcementsOnGC(const gml_GeometricComponent* component,
                                               const std::vector<gdy_Reinforcement>* reinforcements, bool edges) {
    cow_List<cow_String> names;
    if (!component || !reinforcements || reinforcements->empty()) return names;
    // The marks are gathered once and each reinforcement is tested against them. Two
    // reinforcements on the same set id give two names.
    const cow_List<int> ids = SetIdsOf(component, edges);
    for (const gdy_Reinforcement& r : *reinforcements)
        if (ids.IsMember(r.setId)) names.Append(r.name);
    return names;
}

cow_List<cow_String> brp_GetReinforcementsOnGC(const gml_GeometricComponent* component, int instanceId,
                                               const ftr_FeatureList& list, bool edges) {
    return brp_GetReinforcementsOnGC(component, list.Reinforcements(static_cast<unsigned>(instanceId)), edges);
}

void brp_GetReinforcementsOnGC(const gml_GeometricComponent* component, int instanceId, const ftr_FeatureList& list,
                               bool edges, cow_List<cow_String>& names, cow_List<int>& setIds) {
    const std::vector<gdy_Reinforcement>* reinforcements = list.Reinforcements(static_cast<unsigned>(instanceId));
    if (!component || !reinforcements || reinforcements->empty()) return;
    const cow_List<int> ids = SetIdsOf(component, edges);
    for (const gdy_Reinforcement& r : *reinforcements)
        if (ids.IsMember(r.setId)) {
            // Id and name are appended together, so the two lists stay parallel if they had equal
            // lengths on entry.
            setIds.Append(r.setId);
            names.Append(r.name);
        }
}

bool brp_GCHasReinforcement(const gml_GeometricComponent* component, int instanceId, const ftr_FeatureList& list,
                            bool edges) {
    const std::vector<gdy_Reinforcement>* reinforcements = list.Reinforcements(static_cast<unsigned>(instanceId));
    if (!component || !reinforcements || reinforcements->empty()) return false;
    const cow_List<int> ids = SetIdsOf(component, edges);
    for (const gdy_Reinforcement& r : *reinforcements)
        if (ids.IsMember(r.setId)) return true;
    return false;
}
