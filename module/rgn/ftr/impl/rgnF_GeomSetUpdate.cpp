// A geometry set between regenerations: it follows entities split by a modelling operation or
// renumbered by a Boolean, drops the members of deleted instances, and removes or retrieves its
// marks on the kernel entities.
//
// The reinforcement names are keyed by a member's position within its kind, so every change of
// the members moves the names with them: names of dropped members go, the others move to their
// members' new positions, and the descriptors that replace a split member take its names.
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_BoolMap.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SetMarks.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"

namespace {

// The one instance id whose lock RemoveSetAttributes passes over.
constexpr unsigned kPart = 1000;
constexpr unsigned kLockBits = 4;

// The halves of EntityId() change places here: its second goes into the constructor first. The
// split and Boolean maps are searched with this key, so keeping the pair's own order would look up
// a different entity.
ftr_PersId PersIdOf(const geu_GeomDescriptor& d) { return ftr_PersId(d.EntityId().second, d.EntityId().first); }
cax_PersId CaxOf(const ftr_PersId& id) { return cax_PersId{id.entityId, id.featureId}; }

// A new descriptor of the component's kind for the instance (lower-dimension flag false).
template <class D>
std::unique_ptr<D> DescriptorOf(const gml_GeometricComponent* gc, unsigned instance);
// The component is cast without a check, so it must really be of D's kind. The callers see to that
// by asking ComponentByPersId for the type that belongs to D. The primary template has no body:
// only edges, faces and cells can be built this way.
template <>
std::unique_ptr<geu_EdgeDescriptor> DescriptorOf(const gml_GeometricComponent* gc, unsigned instance) {
    return std::make_unique<geu_EdgeDescriptor>(static_cast<const gml_CoedgeGI*>(gc), instance, false);
}
template <>
std::unique_ptr<geu_FaceDescriptor> DescriptorOf(const gml_GeometricComponent* gc, unsigned instance) {
    return std::make_unique<geu_FaceDescriptor>(static_cast<const gml_FaceGI*>(gc), instance, false);
}
template <>
std::unique_ptr<geu_CellDescriptor> DescriptorOf(const gml_GeometricComponent* gc, unsigned instance) {
    return std::make_unique<geu_CellDescriptor>(static_cast<const gml_CellGI*>(gc), instance, false);
}

// The names moved to the new positions of their members (newPositions[old] lists them).
rgnF_NameMap MoveNames(const rgnF_NameMap& names, const std::vector<std::vector<int>>& newPositions) {
    // With newPositions {{0},{1,2},{}}, the names at 1 are entered at both 1 and 2, those at 2
    // disappear and those at 0 stay put. The result is built in a separate map because old and new
    // positions overlap; moving within one map could overwrite names not yet moved.
    rgnF_NameMap out;
    for (const auto& [key, list] : names) {
        // A key outside the table belongs to no member that was walked, so its names go too.
        if (key < 0 || static_cast<std::size_t>(key) >= newPositions.size()) continue;
        for (int p : newPositions[static_cast<std::size_t>(key)]) out.Insert(p, list);
    }
    return out;
}

}  // namespace

namespace {

// One kind's part of Update: each descriptor whose entity the instance's map lists with new ids
// is replaced by descriptors of the components of those ids that exist; every other descriptor
// stays. Flags and sides follow; newPositions records where each old member went.
template <class D>
void SplitKind(std::vector<std::unique_ptr<D>>& descriptors, std::vector<int>& flags, omu_Varray<int>& sides,
               const std::vector<int>& oldSides, const rgnF_InstancePersIdMaps& maps, gml_CompType type,
               const ftr_FeatureList* list, std::vector<std::vector<int>>& newPositions) {
    // An empty flag list stands for "no flags" and is left empty at the end; otherwise it would
    // grow to one zero per member.
    const bool keepFlags = !flags.empty();
    std::vector<std::unique_ptr<D>> out;
    std::vector<int> outFlags;
    newPositions.assign(descriptors.size(), {});
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        std::unique_ptr<D>& d = descriptors[i];
        // The flag list may be shorter than the member list; members beyond its end count as 0.
        // oldSides has no such allowance and must hold one entry per descriptor.
        const int flag = i < flags.size() ? flags[i] : 0;
        const int side = oldSides[i];
        const cow_List<ftr_PersId>* ids = nullptr;
        if (d) {
            // The tables are looked up by part instance first, then by the entity's persistent id
            // within it. An empty slot is never looked up and so stays in its place.
            auto map = maps.find(static_cast<int>(d->PartInst()));
            if (map != maps.end()) ids = map->second.Find(PersIdOf(*d));
        }
        // An entity listed with no new ids counts as not listed: its member stays.
        if (ids && ids->Size() > 0) {
            // Without a model for the instance the loop below does not run, and a listed member
            // goes without a replacement. Its newPositions entry then stays empty, which is what
            // makes MoveNames drop its names.
            const gml_GeometricModel* model =
                list ? brp_ConstGetGM(&list->ConstEvaluatedRep(), d->PartInst()) : nullptr;
            for (int k = 0; model && k < ids->Size(); ++k) {
                const gml_GeometricComponent* gc = model->ComponentByPersId(CaxOf((*ids)[k]), type, false);
                if (!gc) continue;
                // The position is taken before the push, so it is the index the new descriptor
                // gets. If the second of three members splits in two, the entries become {0},
                // {1,2} and {3}.
                newPositions[i].push_back(static_cast<int>(out.size()));
                out.push_back(DescriptorOf<D>(gc, d->PartInst()));
                // Each replacement inherits the flag and side of the member it came from, which
                // keeps the three lists parallel to the descriptors.
                outFlags.push_back(flag);
                sides.append(side);
            }
            continue;
        }
        newPositions[i].push_back(static_cast<int>(out.size()));
        out.push_back(std::move(d));
        outFlags.push_back(flag);
        sides.append(side);
    }
    // The old list holds moved-out pointers by now, so it must be replaced as a whole; nothing may
    // read it between the loop and this line.
    descriptors = std::move(out);
    if (keepFlags) flags = std::move(outFlags);
}

}  // namespace

// Sides are looked up by position, so all of them are read out before SplitKind changes any list,
// and written back only when the new lists stand. Vertices and reference points have no table here
// and are not touched.
void rgnF_GeomSet::Update(const rgnF_PersIdTables& tables) {
    const ftr_FeatureList* list = GetFeatureList();
    const Kind namesKind = NamesKind();
    auto sidesOf = [this](gml_CompType type, std::size_t n) {
        std::vector<int> sides(n);
        for (std::size_t i = 0; i < n; ++i) sides[i] = GetFlip(type, static_cast<int>(i));
        return sides;
    };
    const std::vector<int> edgeSides = sidesOf(COEDGE_TYPE, m_Edges.size());
    const std::vector<int> faceSides = sidesOf(FACE_TYPE, m_Faces.size());
    const std::vector<int> cellSides = sidesOf(CELL_TYPE, m_Cells.size());
    omu_Varray<int> newEdgeSides, newFaceSides, newCellSides;
    std::vector<std::vector<int>> edgePositions, facePositions, cellPositions;
    // Cells keep no exclusion flags. This empty list fills the parameter, and SplitKind leaves it
    // empty.
    std::vector<int> noFlags;
    SplitKind(m_Edges, m_Excluded[EDGES], newEdgeSides, edgeSides, tables.edges, COEDGE_TYPE, list, edgePositions);
    SplitKind(m_Faces, m_Excluded[FACES], newFaceSides, faceSides, tables.faces, FACE_TYPE, list, facePositions);
    SplitKind(m_Cells, noFlags, newCellSides, cellSides, tables.cells, CELL_TYPE, list, cellPositions);
    // What was captured named the members before the split.
    for (Kind k : {EDGES, FACES, CELLS}) m_Captured[k].clear();
    // The position table has to be the one of the kind the keys refer to; it was filled by
    // SplitKind above.
    m_Names = MoveNames(m_Names, namesKind == FACES ? facePositions : edgePositions);
    // Each side list now has one entry per member of the new list, in the same order, so these
    // calls must follow the splits.
    UpdateSurfType(FACE_TYPE, newFaceSides);
    UpdateSurfType(COEDGE_TYPE, newEdgeSides);
    UpdateSurfType(CELL_TYPE, newCellSides);
}

namespace {

// One kind's part of UpdateDescriptors: a new descriptor for every component a mapped id of an
// existing member of the instance names; sides lists the old sides, then one per new member.
template <class D>
bool AppendMapped(std::vector<std::unique_ptr<D>>& descriptors, std::vector<int>* flags, omu_Varray<int>& sides,
                  const std::vector<int>& oldSides, const ftr_PersIdMap& map, gml_CompType type,
                  const gml_GeometricModel& model, unsigned instance) {
    for (int side : oldSides) sides.append(side);
    // Padding to one flag per member keeps the flags pushed below at the index of their
    // descriptor, and makes the read at i valid even when the list was shorter or empty.
    if (flags) flags->resize(descriptors.size(), 0);
    // The count is fixed before the loop because the loop appends to the same vector; the new
    // members must not be mapped again.
    const std::size_t existing = descriptors.size();
    for (std::size_t i = 0; i < existing; ++i) {
        if (!descriptors[i] || descriptors[i]->PartInst() != instance) continue;
        const cow_List<ftr_PersId> ids = gml_BoolMap::NewIdsOf(map, PersIdOf(*descriptors[i]));
        for (int k = 0; k < ids.Size(); ++k) {
            const gml_GeometricComponent* gc = model.ComponentByPersId(CaxOf(ids[k]), type, false);
            // The lookup is repeated with its last argument true only when the first one finds
            // nothing; an id that fails both adds no member.
            if (!gc) gc = model.ComponentByPersId(CaxOf(ids[k]), type, true);
            if (!gc) continue;
            descriptors.push_back(DescriptorOf<D>(gc, instance));
            if (flags) flags->push_back((*flags)[i]);
            // With three members, of which the second maps to two components, the list grows from
            // 3 to 5 and the sides become s0, s1, s2, s1, s1.
            sides.append(oldSides[i]);
        }
    }
    return descriptors.size() > existing;
}

}  // namespace

// Unlike Update, this keeps every old member at its position and only appends behind them, so the
// names keyed by position stay right without being moved. Without a model for the instance nothing
// changes.
void rgnF_GeomSet::UpdateDescriptors(const ftr_FeatureList* list, const gml_BoolMap& map, int instanceId) {
    const gml_GeometricModel* model = list ? brp_ConstGetGM(&list->ConstEvaluatedRep(), static_cast<unsigned>(instanceId)) : nullptr;
    if (!model) return;
    const auto instance = static_cast<unsigned>(instanceId);
    auto sidesOf = [this](gml_CompType type, std::size_t n) {
        std::vector<int> sides(n);
        for (std::size_t i = 0; i < n; ++i) sides[i] = GetFlip(type, static_cast<int>(i));
        return sides;
    };
    const std::vector<int> edgeSides = sidesOf(COEDGE_TYPE, m_Edges.size());
    const std::vector<int> faceSides = sidesOf(FACE_TYPE, m_Faces.size());
    const std::vector<int> cellSides = sidesOf(CELL_TYPE, m_Cells.size());
    omu_Varray<int> newEdgeSides, newFaceSides, newCellSides;
    const bool edges = AppendMapped(m_Edges, &m_Excluded[EDGES], newEdgeSides, edgeSides, map.GetEdgeMap(),
                                    COEDGE_TYPE, *model, instance);
    const bool faces = AppendMapped(m_Faces, &m_Excluded[FACES], newFaceSides, faceSides, map.GetFaceMap(),
                                    FACE_TYPE, *model, instance);
    const bool cells = AppendMapped(m_Cells, static_cast<std::vector<int>*>(nullptr), newCellSides, cellSides,
                                    map.GetCellMap(), CELL_TYPE, *model, instance);
    // Only a kind that grew gets its sides written; for the others the list built above merely
    // repeats the old sides.
    if (edges) UpdateSurfType(COEDGE_TYPE, newEdgeSides);
    if (faces) UpdateSurfType(FACE_TYPE, newFaceSides);
    if (cells) UpdateSurfType(CELL_TYPE, newCellSides);
}

// The quick test relies on m_InstanceSet covering the instances of the members. False means that
// nothing was touched.
bool rgnF_GeomSet::DeleteInstanceEntities(const omi_BlkBitVect& instances) {
    if (!m_InstanceSet.Intersects(instances)) return false;
    DropInstanceMembers(instances);
    return true;
}

// Each kind is compacted together with the lists that run parallel to it, and the table of old to
// new positions is kept for the one kind that carries the names.
void rgnF_GeomSet::DropInstanceMembers(const omi_BlkBitVect& instances) {
    const Kind namesKind = NamesKind();
    std::vector<std::vector<int>> namePositions;
    auto drop = [&](auto& descriptors, Kind kind) {
        std::vector<int>* flags = kind == CELLS ? nullptr : &m_Excluded[kind];
        auto& captured = m_Captured[kind];
        // Captured components can be matched to members by index only if there is one per member.
        // After an append or a clear the sizes differ, and the whole list is then emptied rather
        // than kept out of step.
        const bool keepCaptured = captured.size() == descriptors.size();
        std::decay_t<decltype(descriptors)> kept;
        std::vector<int> keptFlags;
        std::vector<const gml_GeometricComponent*> keptCaptured;
        std::vector<std::vector<int>> positions(descriptors.size());
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            auto& d = descriptors[i];
            // An empty slot names no instance and is kept.
            if (d && instances.Test(static_cast<int>(d->PartInst()))) continue;
            // A member has one new position or none. Of four members with the second dropped, the
            // entries are {0}, {}, {1} and {2}.
            positions[i].push_back(static_cast<int>(kept.size()));
            kept.push_back(std::move(d));
            // A shorter flag list covers the first members only, so the flags that are kept still
            // line up with the first kept members.
            if (flags && i < flags->size()) keptFlags.push_back((*flags)[i]);
            if (keepCaptured) keptCaptured.push_back(captured[i]);
        }
        descriptors = std::move(kept);
        if (flags) *flags = std::move(keptFlags);
        captured = keepCaptured ? std::move(keptCaptured) : std::vector<const gml_GeometricComponent*>();
        // The lambda runs for all four kinds; without this test the last one would overwrite the
        // table that the names need.
        if (kind == namesKind) namePositions = std::move(positions);
    };
    drop(m_Vertices, VERTICES);
    drop(m_Edges, EDGES);
    drop(m_Faces, FACES);
    drop(m_Cells, CELLS);
    std::vector<std::unique_ptr<geu_FeatureDescriptor>> refPoints;
    for (auto& r : m_RefPoints)
        if (!r || !instances.Test(static_cast<int>(r->InstanceId()))) refPoints.push_back(std::move(r));
    m_RefPoints = std::move(refPoints);
    m_Names = MoveNames(m_Names, namePositions);
    // Taking the instances out of the set makes a second DeleteInstanceEntities for them return
    // false at once.
    m_InstanceSet -= instances;
}

// The instances are stamped in both cases, but the marks come off only when the deletion is not
// part of a regeneration. Both steps precede the base call because they work from the set's own
// list and members.
bool rgnF_GeomSet::PreDelete(bool fromList, bool regenerate) {
    StampSetInstances();
    if (!regenerate) RemoveSetAttributes();
    return ftr_Feature::PreDelete(fromList, regenerate);
}

// The marks come off for either value of the argument.
void rgnF_GeomSet::Suppress(bool suppress) {
    RemoveSetAttributes();
    ftr_Feature::Suppress(suppress);
}

void rgnF_GeomSet::RemoveSetAttributes() {
    ftr_FeatureList* list = GetFeatureList();
    if (!list) return;
    const cow_List<int> ids = InstanceIds();
    for (int i = 0; i < ids.Size(); ++i) {
        const auto id = static_cast<unsigned>(ids[i]);
        // A locked instance keeps its marks, except kPart, which is handled even when locked.
        if (list->IsLocked(id, kLockBits) && id != kPart) continue;
        // Only an evaluated geometry that the cast accepts carries marks to delete; they are found
        // by this set's id, so other sets' marks stay.
        if (brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(list->GetEvaluatedRep().GetGeom(id)))
            geom->DeleteSetAttributes(static_cast<int>(GetID()), true);
    }
}

// Fills two parallel arrays: instances[k] is the instance of components[k]. Both are appended to,
// so they must have equal length on entry for the indices to agree.
void rgnF_GeomSet::RetrieveSetComponents(omu_ObjVarray<gml_GeometricComponent>& components,
                                         omu_Varray<int>& instances, bool flag) const {
    const ftr_FeatureList* list = GetFeatureList();
    if (!list) return;
    omu_Varray<int> setIds;
    setIds.append(static_cast<int>(GetID()));
    const cow_List<int> ids = InstanceIds();
    for (int i = 0; i < ids.Size(); ++i) {
        const gml_GeometricModel* model = brp_ConstGetGM(&list->ConstEvaluatedRep(), static_cast<unsigned>(ids[i]));
        if (!model) continue;
        const int before = components.length();
        gml_RetrieveCarriers(model, setIds, components, flag);
        // The retrieval reports no count, so the growth of the array gives it: from 2 to 5
        // components means the instance id is appended three times.
        for (int k = before; k < components.length(); ++k) instances.append(ids[i]);
    }
}
