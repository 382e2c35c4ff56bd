// The pick step's results: typed records of the picks, counts by kind, selection edits, the
// check against analytical rigid parts, restricting picking to a hit set, and the picks written
// as command arguments through the shared command writer.
#include <algorithm>
#include <memory>
#include <string>

#include "app/bdo/bdo_Theory.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gsl/gsl_References.h"
#include "app/omu/omu_PrimExpr.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_TempVariable.h"
#include "app/ses/sesC_PostIdMap.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Query.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "gcu/impl/gcu_GeomCommandObj.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "psl/impl/psl_HitUtils.h"
#include "psl/impl/psl_PickStep.h"
#include "psl/impl/psl_Utils.h"

namespace {

// The writer's kind bit of a composite-hit code (0 for codes without one).
int WriterBit(int code) {
    switch (code) {
        case 1: return gcu_GeomCommandObj::NODES;
        case 3: return gcu_GeomCommandObj::ELEMENTS;
        case 4: return gcu_GeomCommandObj::ELEM_FACES;
        case 5: return gcu_GeomCommandObj::ELEM_EDGES;
        case 9: return gcu_GeomCommandObj::CELLS;
        case 10: return gcu_GeomCommandObj::FACES;
        case 11: return gcu_GeomCommandObj::EDGES;
        case 12: return gcu_GeomCommandObj::VERTICES;
        case 13: return gcu_GeomCommandObj::REF_POINTS;
        case 18: return gcu_GeomCommandObj::IP_EDGES;
        default: return code >= 14 && code <= 17 ? gcu_GeomCommandObj::DATUMS : 0;
    }
}

// Both ends of the range count, and what is summed is picked entities, not composite hits: two
// face hits (code 10) with 3 and 2 entries give 5 for the range 7 to 12.
unsigned CountCodes(const gdy_CompositeHitSet& set, int from, int to) {
    unsigned n = 0;
    for (int h = 0; h < set.NumCompositeHits(); ++h) {
        const int code = set.GetNthHit(h)->CompHitType();
        if (code >= from && code <= to) n += static_cast<unsigned>(set.GetNthHit(h)->NumHits());
    }
    return n;
}

// The writer of the current scene: its root temporary names the scene's displayed object, and
// its form follows whether that object is the assembly.
class SceneWriter : public gcu_GeomCommandObj {
public:
    // With no current scene the path stays empty, no root temporary is set and the part form is
    // used; with a scene but no primary object the root is still set, under the name "p".
    SceneWriter() {
        const gcu_Scene* scene = gcu_GetCurrentScene(true);
        const ftr_PrimaryObject* primary = scene ? scene->GetPrimaryObject() : nullptr;
        m_Assembly = primary && primary->Kind() == 128;
        if (scene) {
            // The path must be stored before the next line, which builds the root expression from
            // it; GetPrimObjString later writes the same path again.
            m_Path = scene->GetDisplayedShortcut().Path().CStr();
            SetRootTemporary(new omu_TempVariable(new omu_PrimExpr(m_Path), m_Assembly ? "a" : "p"));
        }
        m_List = primary ? primary->ConstGetFeatureList() : nullptr;
    }
    int Type() const override { return m_Assembly ? kAssemblyForm : kPartForm; }
    cow_String GetPrimObjString() const override {
        // Gives the assignment of the path to the root name. An empty path gives an empty string,
        // which WritePicks leaves out of its temporaries.
        return m_Path.empty() ? cow_String() : cow_String((RootName() + " = " + m_Path).c_str());
    }
    cow_String GetPartInstName(unsigned instance) const override {
        // Instance number 1000 has no name here and gives the same empty string as a missing
        // feature list.
        return m_List && instance != 1000 ? cow_String(ftr_Accessor<ftr_Feature>::GetName(*m_List, instance).c_str())
                                          : cow_String();
    }

private:
    bool m_Assembly = false;
    std::string m_Path;
    // Borrowed from the primary object and never deleted here. It is read once, in the
    // constructor, so the writer answers names from the object that was primary at that moment.
    const ftr_FeatureList* m_List = nullptr;
};

// One writer serves the whole process, so successive steps of one command go on using the same
// root and temporaries. It is built on first use, by SharedWriter or WritePicks.
std::unique_ptr<gcu_GeomCommandObj>& Shared() {
    static std::unique_ptr<gcu_GeomCommandObj> writer;
    return writer;
}

psl_PickStep::WriterFactory& Factory() {
    static psl_PickStep::WriterFactory factory;
    return factory;
}

// An unset factory and a factory that returns null both end in a SceneWriter, so the result is
// never null. The caller takes ownership; both callers hand it straight to the shared pointer.
gcu_GeomCommandObj* NewWriter() {
    gcu_GeomCommandObj* made = Factory() ? Factory()() : nullptr;
    return made ? made : new SceneWriter();
}

// Returns a heap-allocated tuple opened as a list, with the items as strings in their given order.
// WritePicks passes it directly to Put.
omu_PrimTuple* StringList(const cow_List<cow_String>& items) {
    auto* list = new omu_PrimTuple(0, '[');
    for (int i = 0; i < items.Length(); ++i) list->Put(std::string(items[i].CStr()));
    return list;
}

}  // namespace

// The pointer stays owned by the shared holder. Callers must not delete it or keep it for long:
// SetWriterFactory and a WritePicks in step 1 both destroy the writer it points to.
gcu_GeomCommandObj* psl_PickStep::SharedWriter() {
    if (!Shared()) Shared().reset(NewWriter());
    return Shared().get();
}

void psl_PickStep::SetWriterFactory(WriterFactory factory) {
    Factory() = std::move(factory);
    // Drops the writer made by the former factory, so that the next use builds one through the new
    // factory. An empty factory brings back SceneWriter.
    Shared().reset();
}

// --- typed records

gdy_HitRecord* psl_PickStep::GetNthHit(int n) const {
    // The caller owns the returned record, as the unique_ptr holders in WritePicks show. Null
    // comes back for an empty pick set, for an n that cannot be found and for a record kind that
    // the switch does not know.
    if (NumPicked() == 0) return nullptr;
    gdy_CompositeHitCTX context;
    int index = 0;
    gsl_Point p;
    if (!GetPicks().GetNthHit(n, context, index, p)) return nullptr;
    const g3d_Point point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
    const auto i = static_cast<unsigned>(index);
    switch (context.hitRecKind) {
        case gdy_HITREC_GEOMETRY:
            return new brp_HitRecord(context, i, 0.0f, point);
        case gdy_HITREC_DATUM: {
            const int code = context.compHitCode;
            // Datum codes 14 to 17 map to types 1 to 4, so code 16 gives type 3. A code outside
            // that range falls back to type 1.
            const auto type = static_cast<dtu_DatumType>(code >= 14 && code <= 17 ? code - 13 : 1);
            return new dtf_HitRecord(type, i, context.instanceId);
        }
        case gdy_HITREC_MESH:
            return new bmg_HitRecord(context, i, 0.0, point);
        case gdy_HITREC_IP:
            return new ipe_HitRecord(context.instanceId, 1, i, 0.0f);
        case gdy_HITREC_REFPOINT:
            return new brp_RefHitRecord(context, i, 0.0f);
        default:
            return nullptr;
    }
}

// Reads the pick's context first and compares its record kind, then lets GetNthHit look the pick
// up again and build the record. Null therefore means either no such pick or a pick of another
// kind.
gdy_HitRecord* psl_PickStep::TypedHit(int n, int kind) const {
    gdy_CompositeHitCTX context;
    int index = 0;
    gsl_Point p;
    // A pick of another kind answers no record: a record made from it would name an entity
    // that was never picked.
    if (!GetPicks().GetNthHit(n, context, index, p) || context.hitRecKind != kind) return nullptr;
    return GetNthHit(n);
}

brp_HitRecord* psl_PickStep::GetNthBrpHit(int n) const {
    // The static cast relies on TypedHit: a geometry kind makes GetNthHit build exactly a
    // brp_HitRecord. If the switch there changes the class for a kind, the matching cast here must
    // change too.
    return static_cast<brp_HitRecord*>(TypedHit(n, gdy_HITREC_GEOMETRY));
}
dtf_HitRecord* psl_PickStep::GetNthDatumHit(int n) const {
    return static_cast<dtf_HitRecord*>(TypedHit(n, gdy_HITREC_DATUM));
}
ipe_HitRecord* psl_PickStep::GetNthIPHit(int n) const { return static_cast<ipe_HitRecord*>(TypedHit(n, gdy_HITREC_IP)); }
brp_RefHitRecord* psl_PickStep::GetNthRefPointHit(int n) const {
    return dynamic_cast<brp_RefHitRecord*>(TypedHit(n, gdy_HITREC_REFPOINT));
}

// The range starts at 7 and so takes in the whole-geometry code 8 as well as cells, faces, edges
// and vertices (9 to 12). Reference points have code 13 and are counted apart.
unsigned psl_PickStep::NumBrpHits() const { return CountCodes(GetPicks(), 7, 12); }
unsigned psl_PickStep::NumRefPointHits() const { return CountCodes(GetPicks(), 13, 13); }
unsigned psl_PickStep::NumDatumHits() const { return CountCodes(GetPicks(), 14, 17); }
unsigned psl_PickStep::NumIPHits() const { return CountCodes(GetPicks(), 18, 18); }

// Adds to the list without clearing it first. An instance with both picked faces and picked edges
// has two composite hits but is entered once.
void psl_PickStep::GetInstances(cow_List<int>& instances) const {
    for (int h = 0; h < GetPicks().NumCompositeHits(); ++h)
        instances.AppendUnlessMember(static_cast<int>(GetPicks().GetNthHit(h)->InstanceId()));
}

gsl_Dot* psl_PickStep::GetPoint() const {
    // A typed-in value wins over the picks, and needs no scene. In either case the caller owns the
    // dot.
    if (m_ValueGiven) {
        auto* dot = new gsl_Dot();
        dot->SetPoint(m_KeyinPoint);
        return dot;
    }
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    if (!scene) return nullptr;
    // The record is held here so that it is freed on return; the dot is what passes to the caller.
    std::unique_ptr<gdy_HitRecord> hit(GetHit());
    return psl_CreateGslDot(scene->ConstGetFeatureList(), scene->GetDisplayRepresentation(), hit.get());
}

g3d_Point psl_PickStep::GetPickedPoint() const {
    std::unique_ptr<gsl_Dot> dot(GetPoint());
    // Without a dot the result is a default point, which a caller cannot tell from a picked one;
    // use GetPoint where the difference matters. Otherwise the coordinates are narrowed from
    // double to float.
    if (!dot) return g3d_Point();
    const gsl_Point p = dot->GetPoint();
    return g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()), 1.0f);
}

// --- selection edits

void psl_PickStep::RemoveAllSelections() { const_cast<gdy_CompositeHitSet&>(GetPicks()).Clear(); }

namespace {

void RemoveCodes(gdy_CompositeHitSet& picks, int from, int to) {
    // Clones of the matching hits are gathered first and subtracted in one call after the loop.
    // Removing hits inside the loop would shift the indices it is still walking.
    gdy_CompositeHitSet removed;
    for (int h = 0; h < picks.NumCompositeHits(); ++h) {
        const int code = picks.GetNthHit(h)->CompHitType();
        if (code >= from && code <= to) removed.AppendCompositeHit(picks.GetNthHit(h)->Clone());
    }
    picks.SubtractCompositeHitSet(removed);
}

}  // namespace

// The range runs to 13, so reference points go as well, although NumBrpHits does not count them.
void psl_PickStep::RemoveGeomSelections() { RemoveCodes(GetPicks(), 7, 13); }
// Codes 1 to 6 are the mesh codes, from nodes (1) to the whole mesh (6).
void psl_PickStep::RemoveMeshSelections() { RemoveCodes(GetPicks(), 1, 6); }

void psl_PickStep::AddPrevGeomSelections(omu_Varray<void*>& records) {
    const gdy_CompositeHit* first = GetPreviousSelections().GetNthHit(0);
    // The new hits take the storage form of the first previous selection, or a bit vector when
    // there is none.
    const gdy_CompositeType form = first ? first->StorageForm() : gdy_COMPOSITE_BITVEC;
    for (int i = 0; i < records.length(); ++i) {
        // The array holds untyped pointers, so each must have been stored as a gdy_HitRecord
        // pointer; the dynamic casts below then pick out the two kinds handled. Records of other
        // kinds are skipped silently.
        const auto* record = static_cast<const gdy_HitRecord*>(records.at(i));
        if (const auto* geom = dynamic_cast<const brp_HitRecord*>(record)) {
            // Makes a hit with a single entry. A record marked as an excluded lower-dimension
            // entity goes to the excluded hits, not to the picks.
            auto* hit = new gdy_BitVecCompHit(geom->GetCompositeHitCTX(form));
            hit->AddHit(static_cast<int>(geom->Index()));
            (geom->ExcludedLowerDimEntity() ? GetExcludedHits() : GetPicks()).AddCompositeHit(hit);
        } else if (const auto* ref = dynamic_cast<const brp_RefHitRecord*>(record)) {
            auto* hit = new gdy_BitVecCompHit(ref->GetCompositeHitCTX(form));
            // A reference point is entered by its feature id, where geometry above is entered by
            // its index.
            hit->AddHit(static_cast<int>(ref->FeatureId()));
            GetPicks().AddCompositeHit(hit);
        }
    }
}

// Only instances whose geometry belongs to an analytical rigid part are restricted. There,
// reference points pass, edges and vertices pass if they carry the non-meshable mark, and other
// codes fail the whole selection.
bool psl_PickStep::ValidAnalyticalRigidBodySelection(const gdy_DisplayRep* rep) const {
    const gdy_CompositeHitSet& picks = GetPicks();
    for (int h = 0; h < picks.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *picks.GetNthHit(h);
        const auto* geom =
            rep ? dynamic_cast<const brp_DisplayGeom*>(rep->GetDisplayDataByType(hit.InstanceId(), "brp_DisplayGeom"))
                : nullptr;
        const brp_Body* body = geom ? geom->GetBody(1) : nullptr;
        const gml_GeometricModel* model = body ? body->Model() : nullptr;
        // The instance is passed over, not refused, when its display data, first body or model is
        // missing or its part is of another type. With a null display representation the answer is
        // therefore true for whatever is picked.
        if (!model || model->GetTheory().GetAnalysis() != bdo_ANALYSIS_ANALYTIC_RIGID) continue;
        const int code = hit.CompHitType();
        if (code == 13) continue;
        if (code != 11 && code != 12) return false;
        for (int k = 0; k < hit.NumHits(); ++k) {
            int index = 0;
            gsl_Point p;
            if (!hit.GetEntry(k, index, p)) continue;
            // The mark is read from a geometric component. For an edge that component is the
            // coedge which EdgeToCoedge names; a vertex is used directly.
            const gml_GeometricComponent* gc =
                code == 11 ? static_cast<const gml_GeometricComponent*>(
                                 model->GetCoedge(static_cast<int>(model->EdgeToCoedge(static_cast<unsigned>(index)))))
                           : model->GetVertex(index);
            if (!gml_HasNonMeshableBoolMark(gc)) return false;
        }
    }
    return true;
}

// --- pickability

bool psl_PickStep::RefusedHits(const gdy_CompositeHitSet* hits) const {
    // Both setters below call this before they touch a mask, so a refused set changes nothing. One
    // hit with code 0, 2 or 7 refuses the whole set, even if the other hits are usable.
    if (!hits || hits->NumCompositeHits() == 0) return true;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const int code = hits->GetNthHit(h)->CompHitType();
        if (code == 0 || code == 2 || code == 7) return true;
    }
    return false;
}

namespace {

// The filter-mask key of a composite-hit code (interesting and reference points by their record
// kind, datums by the first datum code).
int MaskKind(int code) {
    // Converts to the keys under which masks are stored: 18 becomes 1004, 13 becomes 1005, and 16
    // becomes 14 like the other datum codes. A face code such as 10 is its own key.
    if (code == 18) return 1004;
    if (code == 13) return 1005;
    if (code >= 14 && code <= 17) return 14;
    return code;
}

// The upper bound is left out: Range(0, 4) gives 0, 1, 2, 3, and Range(1, 1) gives an empty list.
std::vector<int> Range(int from, int toExclusive) {
    std::vector<int> v;
    for (int i = from; i < toExclusive; ++i) v.push_back(i);
    return v;
}

std::vector<int> Indices(const gdy_CompositeHit& hit) {
    cow_List<int> ids;
    hit.GetIndices(ids);
    std::vector<int> v;
    for (int i = 0; i < ids.Length(); ++i) v.push_back(ids[i]);
    return v;
}

const ftr_FeatureList* SceneList() {
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    return scene ? scene->ConstGetFeatureList() : nullptr;
}

}  // namespace

// Turns the hits into filter masks on the step's own filters, so that only the listed entities of
// those kinds and instances stay pickable. It does not apply the settings to the editors itself.
bool psl_PickStep::SetPickableHits(const gdy_CompositeHitSet* hits) {
    if (RefusedHits(hits)) return false;
    sesC_PickGC& c = GetOwnPickGC();
    const ftr_FeatureList* list = SceneList();
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *hits->GetNthHit(h);
        const unsigned instance = hit.InstanceId();
        const int code = hit.CompHitType();
        // A whole-mesh hit is spelled out as its elements and nodes, numbered from 0: a mesh of 10
        // elements gives the mask 0 to 9. Element faces and edges lose any mask of their own.
        if (code == 6) {
            const bme_Mesh* mesh = list ? list->ConstGetMesh(instance) : nullptr;
            // Only this hit is skipped when its instance has no mesh; the remaining hits are still
            // handled and the result is still true.
            if (!mesh) continue;
            c.SetFilterMask(3, instance, Range(0, static_cast<int>(mesh->GetNumElems())));
            c.SetFilterMask(1, instance, Range(0, static_cast<int>(mesh->GetNodeData().NumNodes())));
            c.ClearFilterMask(4, instance);
            c.ClearFilterMask(5, instance);
        } else if (code == 8) {
            if (!list) continue;
            const int key = static_cast<int>(instance);
            // A whole-geometry hit covers vertices, edges, faces and cells. The extra 1 makes the
            // mask include the count itself: 8 vertices give 0 to 8, which would otherwise stop at
            // 7.
            c.SetFilterMask(12, instance, Range(0, brp_Query::GetNumVertices(*list, key) + 1));
            c.SetFilterMask(11, instance, Range(0, brp_Query::GetNumEdges(*list, key) + 1));
            c.SetFilterMask(10, instance, Range(0, brp_Query::GetNumFaces(*list, key) + 1));
            c.SetFilterMask(9, instance, Range(0, brp_Query::GetNumCells(*list, key) + 1));
        } else {
            c.SetFilterMask(MaskKind(code), instance, Indices(hit));
        }
    }
    return true;
}

// Takes the given entities out of the filter masks. With fromAll the masks are first filled for
// the evaluated instances, so that what remains is everything but the hits; without it, only masks
// already set are narrowed.
bool psl_PickStep::SetUnpickableHits(const gdy_CompositeHitSet* hits, bool fromAll) {
    if (RefusedHits(hits)) return false;
    sesC_PickGC& c = GetOwnPickGC();
    const ftr_FeatureList* list = SceneList();
    if (fromAll && list) {
        for (unsigned id : list->ConstEvaluatedRep().GetIds()) {
            const int key = static_cast<int>(id);
            c.SetFilterMask(12, id, Range(0, brp_Query::GetNumVertices(*list, key) + 1));
            c.SetFilterMask(11, id, Range(0, brp_Query::GetNumEdges(*list, key) + 1));
            c.SetFilterMask(10, id, Range(0, brp_Query::GetNumFaces(*list, key) + 1));
            c.SetFilterMask(9, id, Range(0, brp_Query::GetNumCells(*list, key) + 1));
            std::vector<int> refPoints;
            const omi_BlkBitVect refIds = brp_Query::GetRefPointIds(*list, key);
            // The bit vector is walked through its set bits, and a negative result ends the walk.
            // Reference points and datums need this because their ids come as a set, not as a
            // count.
            for (int i = refIds.First(); i >= 0; i = refIds.Next(i)) refPoints.push_back(i);
            c.SetFilterMask(1005, id, refPoints);
            // Interesting points are numbered from 1.
            c.SetFilterMask(1004, id, Range(1, brp_Query::GetNumIPs(*list, key) + 1));
            std::vector<int> datums;
            const omi_BlkBitVect datumIds = brp_Query::GetDatumIds(*list, key);
            for (int i = datumIds.First(); i >= 0; i = datumIds.Next(i)) datums.push_back(i);
            c.SetFilterMask(14, id, datums);
            // An instance without a mesh gets no element or node mask.
            if (const bme_Mesh* mesh = list->ConstGetMesh(id)) {
                c.SetFilterMask(3, id, Range(0, static_cast<int>(mesh->GetNumElems())));
                c.SetFilterMask(1, id, Range(0, static_cast<int>(mesh->GetNodeData().NumNodes())));
            }
        }
    }
    auto subtract = [&](int kind, unsigned instance, const std::vector<int>& gone) {
        const std::vector<int>* mask = c.GetFilterMask(kind, instance);
        // With no mask stored there is no list to subtract from, so that kind is left as it was.
        if (!mask) return;
        std::vector<int> kept;
        for (int i : *mask)
            if (std::find(gone.begin(), gone.end(), i) == gone.end()) kept.push_back(i);
        c.SetFilterMask(kind, instance, kept);
    };
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *hits->GetNthHit(h);
        const unsigned instance = hit.InstanceId();
        const int code = hit.CompHitType();
        const std::vector<int> gone = Indices(hit);
        if (code == 6) {
            // A whole mesh is made unpickable with empty lists. Clearing the masks, as
            // SetPickableHits does for faces and edges, would drop the restriction instead of
            // allowing nothing.
            for (int kind : {3, 1, 4, 5}) c.SetFilterMask(kind, instance, {});
        } else if (code == 8) {
            for (int kind : {12, 11, 10, 9}) c.SetFilterMask(kind, instance, {});
        } else if (code == 4 || code == 5) {
            subtract(code, instance, gone);
            std::vector<int> elements;
            // Face and edge indices carry the element number above their low bits: 3 bits for a
            // face, 5 for an edge. Face 42 belongs to element 5 (42 >> 3), and so does edge 167
            // (167 >> 5). That element is then removed from the element mask as well.
            for (int i : gone) elements.push_back(code == 4 ? i >> 3 : i >> 5);
            subtract(3, instance, elements);
        } else {
            subtract(MaskKind(code), instance, gone);
        }
    }
    return true;
}

// --- hooks

int psl_PickStep::ExpandSetPick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out) {
    return psl_ExpandSetPick(in, out);
}

void psl_PickStep::PropagateHitsByAngle(double angle, const gdy_SingleCompHit& hit, int code,
                                        gdy_CompositeHitSet& out) {
    // Works with the applied filters, not the step's own, so a setting that has not been applied
    // yet has no effect on the spread.
    psl_PropagateHitsByAngle(angle, hit, code, out, GetAppliedPickGC());
}

void psl_PickStep::ExpandCurvaturePick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out, bool a, bool b) {
    psl_ExpandCurvaturePick(in, out, a, b);
}

void psl_PickStep::AmbiguousHitsByAngle(double angle, bool a, bool b, const gdy_CompositeHit& hit,
                                        gdy_CompositeHitSet& candidates, gdy_CompositeHitSet& out) {
    psl_AmbiguousHitsByAngle(angle, a, b, GetAppliedPickGC().GetFilters().reinforcementsOnly, hit, candidates, out);
}

int psl_PickStep::FindBoundingHits(const gdy_CompositeHitSet& first, const gdy_CompositeHitSet& second,
                                   gdy_CompositeHitSet& out) {
    // Without picked geometry nothing is searched and out stays untouched. Otherwise the result is
    // the number of composite hits added, so whatever out held before is not counted.
    if (NumBrpHits() == 0) return 0;
    const int before = out.NumCompositeHits();
    psl_FindBoundingEntities(first, second, out);
    return out.NumCompositeHits() - before;
}

// --- command capture

bool psl_PickStep::WritePicks(omu_PrimTuple& value) {
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    const ftr_FeatureList* list = scene ? scene->ConstGetFeatureList() : nullptr;
    if (!list) return false;
    const gdy_DisplayRep* drep = scene->GetDisplayRepresentation();
    const ftr_EvaluatedRep& rep = list->ConstEvaluatedRep();
    cow_List<cow_String> temporaries, picks;
    // Step 1 starts with a new writer, so nothing of an earlier command carries over. Later steps
    // must keep the same one, since their picks may refer to temporaries it has already named.
    if (!Shared() || GetStepNumber() == 1) Shared().reset(NewWriter());
    gcu_GeomCommandObj& writer = *Shared();
    writer.SetKindFilter(0);
    const cow_String root = writer.GetPrimObjString();
    if (!root.IsEmpty()) temporaries.Append(root);
    // With bit 0x800 whole instances are picked: their names are written as subscripts of the
    // root, one for each distinct instance, and no single pick is written.
    if ((GetOwnPickGC().GetFilters().pickMask & 0x800) != 0) {
        if (std::string(root.CStr()).find("rootAssembly") == std::string::npos) return false;
        cow_List<int> instances;
        GetInstances(instances);
        for (int i = 0; i < instances.Length(); ++i) {
            const std::string name = ftr_Accessor<ftr_Feature>::GetName(*list, static_cast<unsigned>(instances[i]));
            // The name as a quoted literal: it can never end the subscript it stands in.
            const std::string text = writer.RootName() + ".instances[" + omu_PrimString::Quote(name) + "]";
            picks.Append(cow_String(text.c_str()));
        }
    } else {
        int kinds = 0;
        // The bits are joined over the pick set and given to the writer before it is asked for
        // temporaries. Faces and edges together give FACES | EDGES; codes without a bit add
        // nothing.
        for (int h = 0; h < GetPicks().NumCompositeHits(); ++h) kinds |= WriterBit(GetPicks().GetNthHit(h)->CompHitType());
        writer.SetKindFilter(kinds);
        // Only step 1 asks for temporaries with the call that takes the kinds; later steps use the
        // variant that does not clear.
        const cow_String line = GetStepNumber() == 1 ? writer.GetTemporaries(kinds) : writer.GetTemporariesNoClear();
        if (!line.IsEmpty()) temporaries.Append(line);
        for (int i = 0; i < NumPicks(); ++i) {
            std::unique_ptr<gdy_HitRecord> record(GetNthHit(i));
            if (!record) continue;
            omu_PrimTuple tuple(0, '(');
            // PutPick is given the temporaries list as well as the tuple, which is why the lists
            // are put into value only after this loop. A pick it declines is left out and the
            // others go on.
            if (!writer.PutPick(tuple, record.get(), rep, drep, temporaries, cow_String())) continue;
            tuple.Begin();
            const omu_Primitive* first = tuple.Index(0);
            // When the first item is an expression, its text alone stands for the pick; otherwise
            // the whole tuple is written, brackets included.
            const cow_String text = dynamic_cast<const omu_PrimExpr*>(first) ? first->AsString() : tuple.AsString();
            if (!text.IsEmpty()) picks.Append(text);
        }
    }
    value = omu_PrimTuple(0, '(');
    value.Put(StringList(temporaries));
    value.Put(StringList(picks));
    m_Value = std::make_unique<omu_PrimTuple>(value);
    return true;
}

// The call comes with its brackets, as in "undoLast()", and is appended unchanged. For a part the
// command ends in .partDisplay.displayGroup.undoLast(). Without a current scene nothing is sent.
void psl_PickStep::SendDisplayGroupCommand(const char* call) const {
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    if (!scene) return;
    const ftr_PrimaryObject* primary = scene->GetPrimaryObject();
    // The viewport's name as a quoted literal: the command stays the one call whatever the name.
    std::string text = "session.viewports[" + omu_PrimString::Quote(sesC_PostIdMap::GetPostName(scene->GetViewport())) + "]";
    text += primary && primary->Kind() == 128 ? ".assemblyDisplay" : ".partDisplay";
    text += ".displayGroup.";
    text += call;
    cmdK_CommandDeliveryRole::ProcessCommand(text);
}

void psl_PickStep::UndoDisplayGroup() { SendDisplayGroupCommand("undoLast()"); }
void psl_PickStep::RedoDisplayGroup() { SendDisplayGroupCommand("redoLast()"); }
