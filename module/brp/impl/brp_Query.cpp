/*
 * Answers counting, id and loop questions about one part instance. Counts and id sets are read
 * straight from the instance's model. The two loop questions share a longer path: hits become
 * instance components, anything that is not a coedge is refused, virtual components are flattened,
 * and the remaining kernel edges go to the kernel's loop finders in a list that frees itself. The
 * coedge check has to come first, because the list builder downcasts without testing.
 */
#include "brp/impl/brp_Query.h"

#include <vector>

#include "aci/impl/aci_caxBody.h"
#include "app/cow/cow_List.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "cax/impl/cax_EntityList.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "vtp/impl/vtp_SoftValidity.h"

namespace {

// Null when the instance has no geometric model, so each caller tests the result before using it.
const gml_GeometricModel* ModelOf(const ftr_FeatureList& list, int instanceKey) {
    return brp_ConstGetGM(&list.EvaluatedRep(), static_cast<unsigned>(instanceKey));
}

int Count(const ftr_FeatureList& list, int instanceKey, gml_CompType kind) {
    const gml_GeometricModel* model = ModelOf(list, instanceKey);
    return model ? model->GetComps(kind).length() : 0;
}

omi_BlkBitVect BitsOf(const cow_List<int>& ids) {
    omi_BlkBitVect bits;
    for (int i = 0; i < ids.Length(); ++i) bits.Set(ids[i]);
    return bits;
}

// An empty list passes, so callers that need at least one edge must test that themselves, as
// IsValidLoop does. A null component fails, which is how a hit that found no geometry gets
// refused.
bool AllCoedges(const cow_List<gml_InstanceGC>& comps) {
    for (int i = 0; i < comps.Length(); ++i)
        if (!comps[i].Component() || comps[i].Component()->CompType() != COEDGE_TYPE) return false;
    return true;
}

// The kernel edges of the coedges, for the kernel's loop finders (the list owns its storage).
class EdgeList {
public:
    explicit EdgeList(const cow_List<gml_InstanceGC>& comps) {
        // Edges are gathered first because the kernel list is created at its final size. Coedges
        // without a kernel edge are dropped, so Count() can be smaller than the number of
        // components.
        std::vector<ENTITY*> edges;
        for (int i = 0; i < comps.Length(); ++i) {
            const cax_EDGE edge = static_cast<const gml_CoedgeGI*>(comps[i].Component())->GetCaxEdge();
            if (edge.edge) edges.push_back(CaxEntity(edge).entity);
        }
        m_List = edges.empty() ? cax_ENTITY_LIST{nullptr, 0} : cax_CreateEntityList(static_cast<int>(edges.size()));
        for (std::size_t i = 0; i < edges.size(); ++i) m_List.items[i] = edges[i];
    }
    ~EdgeList() { cax_ClearEntityList(&m_List); }
    // A copy would clear the same kernel storage a second time.
    EdgeList(const EdgeList&) = delete;
    EdgeList& operator=(const EdgeList&) = delete;
    cax_ENTITY_LIST* Get() { return &m_List; }
    int Count() const { return m_List.count; }

private:
    cax_ENTITY_LIST m_List{nullptr, 0};
};

// The number of loops the coedges' edges form; true when every edge went into a closed loop.
bool NumLoops(const cow_List<gml_InstanceGC>& comps, int& loops) {
    EdgeList edges(comps);
    loops = 0;
    return cax_Body_FindNumLoops(edges.Get(), &loops) == 0;
}

// True when the coedges' edges, all of them, make one closed loop.
bool IsValidLoop(const cow_List<gml_InstanceGC>& comps) {
    EdgeList edges(comps);
    if (edges.Count() == 0) return false;
    cax_ENTITY_LIST loop{nullptr, 0};
    int tolerant = 0;
    const bool closed = cax_Body_FindValidLoop(edges.Get(), &loop, &tolerant) == 0;
    // The count must be read before the list is cleared. If five edges are passed and only four of
    // them close, 4 differs from 5 and the answer is false.
    const bool whole = loop.count == edges.Count();
    cax_ClearEntityList(&loop);
    return closed && whole;
}

}  // namespace

int brp_Query::GetNumCells(const ftr_FeatureList& list, int key) { return Count(list, key, CELL_TYPE); }
int brp_Query::GetNumFaces(const ftr_FeatureList& list, int key) { return Count(list, key, FACE_TYPE); }
int brp_Query::GetNumVertices(const ftr_FeatureList& list, int key) { return Count(list, key, VERTEX_TYPE); }

int brp_Query::GetNumEdges(const ftr_FeatureList& list, int key) {
    // An edge can have several coedges, so the model's own edge count is used rather than the
    // length of a component list.
    const gml_GeometricModel* model = ModelOf(list, key);
    return model ? model->NumberOfEdges() : 0;
}

int brp_Query::GetNumIPs(const ftr_FeatureList& list, int key) {
    const gml_GeometricModel* model = ModelOf(list, key);
    return model ? model->GetNumIPs() : 0;
}

omi_BlkBitVect brp_Query::GetDatumIds(const ftr_FeatureList& list, int key) {
    cow_List<int> ids;
    if (const gml_GeometricModel* model = ModelOf(list, key)) model->GetDatumIds(ids);
    return BitsOf(ids);
}

omi_BlkBitVect brp_Query::GetRefPointIds(const ftr_FeatureList& list, int key) {
    cow_List<int> ids;
    if (const gml_GeometricModel* model = ModelOf(list, key)) model->GetRefPointsIds(ids);
    return BitsOf(ids);
}

bool brp_Query::GetNumLoops(int count, const brp_HitRecord* const* hits, const gdy_DisplayRep* rep, int& loops) {
    cow_List<gml_InstanceGC> comps;
    for (int i = 0; i < count; ++i) {
        // A null array or null hit gives an empty pair, which AllCoedges then refuses.
        const gml_CoedgeIGC coedge = brp_GetCoedge(rep, hits ? hits[i] : nullptr);
        comps.Append(gml_InstanceGC(coedge.Component(), hits && hits[i] ? hits[i]->InstanceId() : 0));
    }
    if (!AllCoedges(comps)) {
        loops = -1;
        return false;
    }
    vtp_FlattenVirtualComponents(comps);
    return NumLoops(comps, loops);
}

bool brp_Query::IsValidEdgeLoop(const gdy_CompositeHitSet& hits, const ftr_EvaluatedRep& rep) {
    cow_List<gml_InstanceGC> comps;
    // One hit without geometry refuses the whole set, so the remaining edges are not tested as if
    // they were the full pick.
    if (!brp_ConvertCompHitSetToGml(&hits, rep, comps)) return false;
    if (!AllCoedges(comps)) return false;
    vtp_FlattenVirtualComponents(comps);
    return IsValidLoop(comps);
}
