// Growing a pick: by smooth curvature, by feature angle, by reinforcement name; bounding tests
// between two picks; the kernel entities of displayed entities.
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"

namespace {

using CompList = gml_GeometricModel::CompList;

// The model component type a face or edge code grows by (0 for any other code).
gml_CompType GrowKind(int code) {
    return code == gdy_COMPHIT_FACES ? FACE_TYPE : code == gdy_COMPHIT_EDGES ? COEDGE_TYPE : INVALID_COMP_TYPE;
}

// The index of the hit's first entry, or 0 when there is none. Component indices are 1-based, so 0
// names nothing.
int FirstId(const gdy_CompositeHit& hit) {
    int index = 0;
    gsl_Point point;
    return hit.GetEntry(0, index, point) ? index : 0;
}

// Null for a null representation, for an instance without such display data, or when the data
// found is of another class.
const brp_DisplayGeom* DisplayGeomOf(const gdy_DisplayRep* rep, unsigned instance) {
    return rep ? dynamic_cast<const brp_DisplayGeom*>(rep->GetDisplayDataByType(instance, "brp_DisplayGeom")) : nullptr;
}

// Adds the selected components to the set as hits of the context (steps 4 and 5 of the feature
// angle propagation): with reinforcements only, only components that carry one.
void AddComponents(const CompList& list, gdy_CompositeHitCTX context, bool reinforcementsOnly,
                   const gdy_DisplayRep* rep, gdy_CompositeHitSet& out) {
    const brp_DisplayGeom* geom = DisplayGeomOf(rep, context.instanceId);
    // Reinforcement names come from the display geometry. Without it the filter cannot be applied,
    // so nothing is added rather than everything.
    if (reinforcementsOnly && !geom) return;
    for (int i = 0; i < list.length(); ++i) {
        const gml_GeometricComponent* gc = list[i];
        if (!gc) continue;
        if (reinforcementsOnly && geom->GetReinforcementNames(gc).IsEmpty()) continue;
        // The context is this function's own copy, so the code can be set afresh for each
        // component without changing the caller's. Each component then gets a bit-vector hit of
        // its own: three faces add three hits with one id each.
        context.compHitCode = gc->GetGdyType();
        auto* hit = new gdy_BitVecCompHit(context);
        hit->AddHit(gc->GetGdyGCId());
        out.AddCompositeHit(hit);
    }
}

// The context for grown hits: the picked hit's own, with the composite type changed. The flag is
// only ever raised here; one already set on the pick stays set when reinforcementsOnly is false.
gdy_CompositeHitCTX GrownContext(const gdy_CompositeHit& hit, bool reinforcementsOnly) {
    gdy_CompositeHitCTX context = hit.Context();
    context.compositeType = static_cast<gdy_CompositeType>(1);
    if (reinforcementsOnly) context.flag = true;
    return context;
}

// True when some hit of the set has both the same target as the context and the id. The id alone
// would not do, since a face and an edge may share a number.
bool Holds(const gdy_CompositeHitSet& set, const gdy_CompositeHitCTX& context, int id) {
    for (int h = 0; h < set.NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = set.GetNthHit(h);
        if (hit->Context().SameTarget(context) && hit->HasHit(id)) return true;
    }
    return false;
}

}  // namespace

int brp_HitsByCurvature(const gml_GeometricModel& model, const gdy_CompositeHit& hit, const gdy_DisplayRep* rep,
                        gdy_CompositeHitSet& out, bool first, bool second) {
    (void)rep;
    if (hit.CompHitType() != gdy_COMPHIT_FACES) return 0;
    omi_BlkBitVect faces;
    // Growth starts from the first entry alone; further entries of the hit play no part.
    model.SelectByCurvature(FirstId(hit), FACE_TYPE, first, second, faces);
    out.Clear();
    gdy_CompositeHitCTX context = hit.Context();
    context.compositeType = static_cast<gdy_CompositeType>(1);
    out.AddBitVecHit(context, faces);
    return out.NumHits();
}

int brp_propagateHitsByAngle(const gml_GeometricModel& model, double angle, const gdy_SingleCompHit& hit,
                             bool pickThru1, bool pickThru2, bool reinforcementsOnly, const gdy_DisplayRep* rep,
                             int compHitCode, gdy_CompositeHitSet& out, const omu_Varray<cax_ENTITY>& entities) {
    (void)compHitCode;
    const gml_CompType kind = GrowKind(hit.CompHitType());
    if (kind == INVALID_COMP_TYPE) return 0;
    CompList list;
    // The pick-through flags are passed on second before first, here and in
    // brp_AmbiguousHitsByAngle; keep the two calls alike. The selection is complete before the set
    // is cleared.
    model.SelectByFeatAngle(hit.Index(), kind, angle, pickThru2, pickThru1, list, &entities);
    out.Clear();
    AddComponents(list, GrownContext(hit, reinforcementsOnly), reinforcementsOnly, rep, out);
    return out.NumHits();
}

// Unlike brp_propagateHitsByAngle this clears neither set, so results build up over several calls,
// and the returned count includes seeds recorded by earlier ones.
int brp_AmbiguousHitsByAngle(const gml_GeometricModel& model, double angle, const gdy_CompositeHit& hit,
                             bool pickThru1, bool pickThru2, bool reinforcementsOnly, const gdy_DisplayRep* rep,
                             gdy_CompositeHitSet& propagated, gdy_CompositeHitSet& seeds) {
    const gml_CompType kind = GrowKind(hit.CompHitType());
    if (kind == INVALID_COMP_TYPE) return 0;
    const gdy_CompositeHitCTX own = hit.Context();
    const gdy_CompositeHitCTX grown = GrownContext(hit, reinforcementsOnly);
    const omu_Varray<cax_ENTITY> none;
    for (int k = 0; k < hit.NumHits(); ++k) {
        int id = 0;
        gsl_Point point;
        if (!hit.GetEntry(k, id, point)) continue;
        // Checked anew for each entry because the loop itself fills the propagated set. For
        // entries 4, 5 and 9, if growing 4 adds 5, then 5 is skipped and the seeds are 4 and 9.
        // Both contexts are tried, as an id may be held under the pick's own context or under the
        // grown one.
        if (Holds(propagated, own, id) || Holds(propagated, grown, id)) continue;
        CompList list;
        model.SelectByFeatAngle(id, kind, angle, pickThru2, pickThru1, list, &none);
        AddComponents(list, grown, reinforcementsOnly, rep, propagated);
        // The seed keeps the context of the original pick and holds just this id, so it stays
        // distinct from the hits grown from it.
        auto* seed = new gdy_BitVecCompHit(own);
        seed->AddHit(id);
        seeds.AddCompositeHit(seed);
    }
    return seeds.NumHits();
}

int brp_HitsByReinforcementName(const gml_GeometricModel& model, const gdy_CompositeHit& hit,
                                const gdy_DisplayRep* rep, gdy_CompositeHitSet& out) {
    const gml_CompType kind = GrowKind(hit.CompHitType());
    if (kind == INVALID_COMP_TYPE) return 0;
    gdy_CompositeHitCTX context = hit.Context();
    context.compositeType = static_cast<gdy_CompositeType>(1);
    const cow_String name = context.name;
    const brp_DisplayGeom* geom = DisplayGeomOf(rep, context.instanceId);
    // Without display geometry no names can be looked up; the set is left as it was and its
    // present count returned.
    if (!geom) return out.NumHits();
    CompList all, named;
    model.GetGMComps(kind, all);
    // Every component of the pick's kind in the model is tested, whether or not it is connected to
    // the pick.
    for (int i = 0; i < all.length(); ++i)
        if (all[i] && geom->GetReinforcementNames(all[i]).IsMember(name)) named.append(all[i]);
    // The reinforcement filter is off because the name test above has already chosen the
    // components. The set is added to, not cleared.
    AddComponents(named, context, false, rep, out);
    return out.NumHits();
}

bool brp_isBoundingEntity(const gml_GeometricModel& model, const gdy_SingleCompHit& a, const gdy_SingleCompHit& b) {
    // Each index is meaningful only together with its type, so the viewer codes are first turned
    // into model component types.
    return model.IsBoundingEntity(a.Index(), static_cast<gml_CompType>(brp_CompTypeOfHit(a)), b.Index(),
                                  static_cast<gml_CompType>(brp_CompTypeOfHit(b)));
}

// Edge ids are edge numbers, as in every hit record and viewer id: each stands for every coedge
// round its edge (the kernel's feature-angle selection looks its neighbours up by coedge).
void brp_GetAcisEntities(const omi_BlkBitVect* ids, int compHitCode, const gml_GeometricModel& model,
                         omu_Varray<cax_ENTITY>& out) {
    if (!ids) return;
    for (omi_BlkBitVectTrav t(*ids); t; ++t) {
        if (compHitCode == gdy_COMPHIT_FACES) {
            const gml_FaceGI* face = model.GetFace(*t);
            if (!face) continue;
            // A virtual face contributes its children's entities instead of its own, so one id may
            // append several. A face that fails the cast goes the ordinary way.
            if (const auto* v = face->IsVirtual() ? dynamic_cast<const vtp_Face*>(face) : nullptr) {
                for (int i = 0; i < v->ChildCount(); ++i) out.append(v->Child(i)->CaxRepresentation());
            } else {
                out.append(face->CaxRepresentation());
            }
        } else if (compHitCode == gdy_COMPHIT_EDGES) {
            // One edge number may append several entities: an edge between two faces, with one
            // coedge on each, gives two. An unknown edge number has no ring and is skipped.
            const omu_Varray<int>* ring = model.EdgeCoedgeList(static_cast<unsigned>(*t));
            if (!ring) continue;
            for (int c : *ring) {
                const gml_CoedgeGI* coedge = model.GetCoedge(c);
                if (!coedge) continue;
                if (const auto* v = coedge->IsVirtual() ? dynamic_cast<const vtp_Coedge*>(coedge) : nullptr) {
                    for (int i = 0; i < v->ChildCount(); ++i) out.append(v->Child(i)->CaxRepresentation());
                } else {
                    out.append(coedge->CaxRepresentation());
                }
            }
        }
    }
}
