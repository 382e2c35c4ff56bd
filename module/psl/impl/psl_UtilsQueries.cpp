// Queries on single picks: a point's distance from a plane, the feature that owns a pick, the
// side, interior and beam tests and the direction arrow of a pick. Each hands the record to the
// test of its own kind (geometry, datum, mesh, interesting point, reference point).
#include <memory>

#include "app/bmg/bmg_HitRecord.h"
#include "app/bmg/bmg_MeshDO.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gru/gru_DirectionArrow.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_GetIP.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "mes/impl/mes_MeshAccess.h"
#include "psl/impl/psl_Utils.h"

namespace {

// Instance id standing for the part itself. For it the owner query names the picked feature rather
// than an instance, and the display-point query skips the excluded names.
constexpr unsigned kPartId = 1000;

// Existence is asked first, so the mesh is fetched only for an instance that has one. The loops
// over hit sets rely on the null to pass over instances without a mesh.
const bme_Mesh* InstanceMesh(const ftr_FeatureList& list, unsigned instance) {
    return list.MeshExists(instance) ? mes_ConstGetMesh(list, static_cast<int>(instance)) : nullptr;
}

// The mesh a representation shows for the instance; null when it shows none.
const bme_Mesh* DisplayedMesh(const gdy_DisplayRep* rep, unsigned instance) {
    // Each step gives null when the one before it did, so the caller has a single result to test,
    // even with a null representation.
    const gdy_DisplayData* data = rep ? rep->GetMesh(instance) : nullptr;
    const bmg_MeshDO* display = data ? data->GetMeshDO() : nullptr;
    return display ? display->GetMesh() : nullptr;
}

// The instance a record lies in; 0 for a record of no known kind.
unsigned InstanceOf(const gdy_HitRecord& hit) {
    // The casts run from kind to kind because the record base is not asked for an instance here. A
    // hit-set entry matches none of them and gives 0, which differs from kPartId.
    if (const auto* r = dynamic_cast<const brp_HitRecord*>(&hit)) return r->InstanceId();
    if (const auto* r = dynamic_cast<const dtf_HitRecord*>(&hit)) return r->GetInstanceId();
    if (const auto* r = dynamic_cast<const bmg_HitRecord*>(&hit)) return r->InstanceId();
    if (const auto* r = dynamic_cast<const ipe_HitRecord*>(&hit)) return r->InstanceId();
    if (const auto* r = dynamic_cast<const brp_RefHitRecord*>(&hit)) return r->InstanceId();
    return 0;
}

// The mesh record of one entity of a composite hit, no particular side.
bmg_HitRecord MeshRecord(const gdy_CompositeHit& hit, int index) {
    // A composite hit keeps one type code and one instance for all its indices, so a record is
    // built per index to put the single-pick tests to each entity.
    return bmg_HitRecord(bmg_CTypeFromCompType(hit.Context().compHitCode), hit.InstanceId(),
                         static_cast<std::uint32_t>(index), 116);
}

}  // namespace

double psl_DistanceBetweenPlaneAndPoint(const gml_FaceGI* face, const gsl_Matrix& transform, const gsl_Dot* point,
                                        bool& flag, double /*tolerance*/) {
    flag = false;
    gsl_Point root;
    gsl_Vector normal;
    // The root and normal are filled by this same test and mean nothing before it succeeds. The
    // 0.0 returned here looks the same as that of a point lying on the plane, so a caller that
    // must tell them apart has to check the face first.
    if (!face || !point || !face->GetPlaneSurfaceData(root, normal)) return 0.0;
    // Root and normal must both go through the transform before measuring, since the point is used
    // just as it stands; moving only one of them would describe a different plane.
    root.Transform(transform);
    normal = normal.RotateAndTransform(transform);
    return point->GetPoint().GetSignedDistance(root, normal);
}

double psl_DistanceBetweenPlaneAndPoint(const gml_FaceGI* face, const gsl_Matrix& transform, const gsl_Dot* point,
                                        bool& flag) {
    // The tolerance only completes the argument list of the longer form, which ignores it, so both
    // forms give the same distance.
    return psl_DistanceBetweenPlaneAndPoint(face, transform, point, flag, gsl_Util::GetTolerance());
}

double psl_DistanceBetweenPlaneAndPoint(const dtu_DatumPlane* plane, const gsl_Dot* point, bool& flag,
                                        double /*tolerance*/) {
    flag = false;
    if (!plane || !point) return 0.0;
    gsl_Point root;
    gsl_Vector normal;
    // Unlike the face form there is no transform: the datum's root and normal are measured against
    // the point as they come.
    plane->Geometry(root, normal);
    return point->GetPoint().GetSignedDistance(root, normal);
}

double psl_DistanceBetweenPlaneAndPoint(const dtu_DatumPlane* plane, const gsl_Dot* point, bool& flag) {
    return psl_DistanceBetweenPlaneAndPoint(plane, point, flag, gsl_Util::GetTolerance());
}

int psl_GetOwnerFeatId(const gdy_HitRecord* hit, const ftr_FeatureList& list) {
    if (!hit) return 0;
    const ftr_EvaluatedRep& rep = list.ConstEvaluatedRep();
    if (const auto* geom = dynamic_cast<const brp_HitRecord*>(hit)) {
        // The lock is tested before the component, so a locked instance answers for everything
        // inside it: a pick in locked instance 7 gives 7, while in an unlocked one the component's
        // feature is given. The part is never asked for a lock.
        if (geom->InstanceId() != kPartId && list.IsLocked(geom->InstanceId(), 4))
            return static_cast<int>(geom->InstanceId());
        const gml_GeometricComponent* gc = brp_GetGC(rep, *geom);
        return gc ? gc->GetModOpId(true) : 0;
    }
    if (const auto* datum = dynamic_cast<const dtf_HitRecord*>(hit)) {
        const unsigned instance = datum->GetInstanceId();
        // No lock matters here: datum 45 picked in instance 12 gives 12, and picked on the part it
        // gives 45.
        if (instance != kPartId) return static_cast<int>(instance);
        return static_cast<int>(datum->GetDatumId());
    }
    if (const auto* refPoint = dynamic_cast<const brp_RefHitRecord*>(hit)) {
        const unsigned instance = refPoint->InstanceId();
        if (instance != kPartId) return static_cast<int>(instance);
        return static_cast<int>(refPoint->FeatureId());
    }
    // There is no test for the part, so a mesh pick on it answers 1000 itself.
    if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit)) return static_cast<int>(mesh->InstanceId());
    if (const auto* ip = dynamic_cast<const ipe_HitRecord*>(hit)) {
        if (ip->InstanceId() != kPartId && list.IsLocked(ip->InstanceId(), 4))
            return static_cast<int>(ip->InstanceId());
        const gml_Interesting_point* point = ipe_GetIP(rep, *ip);
        // Both the point and its component may be absent; either case gives 0, the same answer as
        // for no owner.
        return point && point->component ? point->component->GetModOpId(true) : 0;
    }
    return 0;
}

bool psl_HitNeedsSideInfo(const gdy_HitRecord* hit, gdy_DisplayRep* rep) {
    if (!hit) return false;
    if (const auto* geom = dynamic_cast<const brp_HitRecord*>(hit)) {
        // The display representation is the current scene's; its models are that scene's
        // feature list's.
        const gcu_Scene* scene = gcu_GetCurrentScene();
        const ftr_FeatureList* list = scene ? scene->ConstGetFeatureList() : nullptr;
        // The representation is only tested for presence here; the entity is looked up in the
        // current scene's models. Without a scene or list the answer is false.
        return rep && list && geom->NeedsSideInfo(&list->ConstEvaluatedRep());
    }
    if (dynamic_cast<const dtf_HitRecord*>(hit)) return true;
    if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit)) {
        // The mesh on display decides, not the one held by the feature list, so a pick whose
        // instance shows no mesh needs no side.
        const bme_Mesh* m = DisplayedMesh(rep, mesh->InstanceId());
        return m && mesh->NeedsSideInfo(m);
    }
    return false;
}

bool psl_HitIsInterior(const gdy_HitRecord* hit, const ftr_FeatureList* list) {
    if (!hit || !list) return false;
    if (const auto* geom = dynamic_cast<const brp_HitRecord*>(hit)) return geom->IsInterior(&list->ConstEvaluatedRep());
    // The mesh test returns a container, and a non-empty one means the entity is interior.
    if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit))
        return !bmg_IsInterior(*mesh, InstanceMesh(*list, mesh->InstanceId())).empty();
    if (const auto* set = dynamic_cast<const psl_HitSetRecord*>(hit)) {
        const gdy_CompositeHitSet& hits = set->Set();
        for (int i = 0; i < hits.NumCompositeHits(); ++i) {
            const gdy_CompositeHit* c = hits.GetNthHit(i);
            const bme_Mesh* m = c ? InstanceMesh(*list, c->Context().instanceId) : nullptr;
            if (!m) continue;
            cow_List<int> indices;
            c->GetIndices(indices);
            // The first interior entity settles the answer for the whole entry, so the remaining
            // indices and composite hits are not looked at.
            for (int i = 0; i < indices.Size(); ++i)
                if (!bmg_IsInterior(MeshRecord(*c, indices[i]), m).empty()) return true;
        }
    }
    return false;
}

bool psl_HitsContainBeams(const ftr_FeatureList* list, const gdy_DisplayRep* /*rep*/, const omu_Varray<void*>& hits) {
    if (!list) return false;
    for (int i = 0; i < hits.length(); ++i) {
        // The cast from void* is unchecked, so entries must have been stored as gdy_HitRecord
        // pointers. Null entries are harmless: both dynamic casts give null and the loop moves on.
        const auto* hit = static_cast<const gdy_HitRecord*>(hits[i]);
        if (const auto* geom = dynamic_cast<const brp_HitRecord*>(hit)) {
            if (geom->IsBeamHit(&list->ConstEvaluatedRep())) return true;
        } else if (const auto* set = dynamic_cast<const psl_HitSetRecord*>(hit)) {
            for (int h = 0; h < set->Set().NumCompositeHits(); ++h) {
                const gdy_CompositeHit* c = set->Set().GetNthHit(h);
                const bme_Mesh* m = c ? InstanceMesh(*list, c->InstanceId()) : nullptr;
                if (!m) continue;
                cow_List<int> indices;
                c->GetIndices(indices);
                for (int k = 0; k < indices.Size(); ++k)
                    if (MeshRecord(*c, indices[k]).IsBeamHit(m)) return true;
            }
        }
    }
    return false;
}

gru_DirectionArrow psl_CreateArrow(const gdy_HitRecord& hit, const ftr_FeatureList& list, const gdy_DisplayRep& rep,
                                   bool a, bool b) {
    if (const auto* geom = dynamic_cast<const brp_HitRecord*>(&hit))
        return geom->CreateArrow(&list.ConstEvaluatedRep(), a, 0.5, b, false, false);
    // Datum picks get an arrow too, and this is the only branch that uses the representation.
    if (const auto* datum = dynamic_cast<const dtf_HitRecord*>(&hit))
        return datum->CreateArrow(&list.ConstEvaluatedRep(), rep, a, b);
    if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(&hit)) {
        // The mesh call needs these two lists as arguments; their contents are dropped and only
        // the arrow is returned.
        std::vector<g3d_Point> points;
        std::vector<g3d_Vector> vectors;
        const gsl_Matrix transform = list.ConstEvaluatedRep().GetTransform(mesh->InstanceId());
        return mesh->CreateArrow(transform, mes_ConstGetMesh(list, static_cast<int>(mesh->InstanceId())), points,
                                 vectors, a, 0.5, b, false, false, g3d_Point());
    }
    return gru_DirectionArrow();
}

bool psl_GetGslDotDisplayPoint(const ftr_FeatureList& list, gsl_Dot* point, const cow_List<cow_String>& excluded,
                               g3d_Point& out) {
    // Regeneration has to come first, because the hit record and the coordinates below are read
    // from the reference afterwards. On every false return `out` keeps its old value.
    if (!point || !point->Regenerate(&list)) return false;
    // The new record belongs to this function and serves only to find the instance, so it is
    // released as soon as the id is read.
    std::unique_ptr<gdy_HitRecord> record(point->CreateHitRecord(&list));
    if (!record) return false;
    const unsigned instance = InstanceOf(*record);
    record.reset();
    if (instance != kPartId) {
        // Only an active (not suppressed) instance is named; a hidden one's name is never
        // excluded.
        const ftr_Feature* feature = list.Get(instance);
        if (feature && !feature->IsSuppressed()) {
            // Names are compared whole, and one match is enough to refuse the point. An empty list
            // excludes nothing.
            for (int i = 0; i < excluded.Size(); ++i)
                if (excluded[i].View() == feature->GetName()) return false;
        }
    }
    const gsl_Point& p = point->GetPoint();
    // The coordinates are narrowed from double to float, which keeps about seven digits: 123456789
    // becomes 123456792. Use the reference itself where exact values matter.
    out = g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()), 1.0f);
    return true;
}
