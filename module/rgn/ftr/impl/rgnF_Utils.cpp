/*
 * Answers questions about the regions in a feature list and keeps no state between calls. Lookups
 * by name and the plain set and surface lists go through the list's id map and judge an entry by
 * its key's suffix alone. The region id and name queries walk the features themselves, skip
 * suppressed or failed ones and ask each region whether it is a surface. The two routes can
 * therefore give different answers for the same list.
 */
#include "rgn/ftr/impl/rgnF_Utils.h"

#include "app/bme/bme_Mesh.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omi/omi_BlkBitVect.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"
#include "rgn/ftr/impl/rgnF_PartProperty.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"

namespace {
const std::string kSetSuffix = "!!Set!!";
const std::string kSurfaceSuffix = "!!Surface!!";

// The size test comes first because the subtraction is unsigned and would wrap for a key shorter
// than the suffix.
bool EndsWith(const std::string& key, const std::string& suffix) {
    return key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Looks for the whole key, so the name must match exactly: "A" with the set suffix finds only
// "A!!Set!!".
const ftr_Feature* ByKey(const ftr_FeatureList* list, const cow_String& name, const std::string& suffix) {
    if (!list) return nullptr;
    const auto& map = list->GetIdMap();
    const auto it = map.find(std::string(name.CStr()) + suffix);
    return it == map.end() ? nullptr : list->Get(it->second);
}

cow_List<int> IdsWithSuffix(const ftr_FeatureList* list, const std::string& suffix) {
    cow_List<int> ids;
    if (!list) return ids;
    for (const auto& [key, id] : list->GetIdMap())
        if (EndsWith(key, suffix)) ids.Append(static_cast<int>(id));
    return ids;
}

// Cuts the suffix off by length: "Wing!!Set!!" has 11 characters, the suffix 7, so the first 4,
// "Wing", are the name.
cow_List<cow_String> NamesWithSuffix(const ftr_FeatureList* list, const std::string& suffix) {
    cow_List<cow_String> names;
    if (!list) return names;
    for (const auto& [key, id] : list->GetIdMap())
        if (EndsWith(key, suffix)) names.Append(cow_String(key.substr(0, key.size() - suffix.size()).c_str()));
    return names;
}

cow_List<int> RegionIds(const ftr_FeatureList* list, bool sets, bool surfaces, std::uint32_t setType,
                        std::uint32_t surfaceType) {
    cow_List<int> ids;
    if (!list) return ids;
    for (unsigned id : list->GetIds()) {
        const ftr_Feature* feature = list->Get(id);
        if (!feature || feature->IsSuppressed() || feature->IsFailed()) continue;
        const std::uint32_t type = feature->DynTypeId();
        // Types are compared exactly, so a class derived from one of the two but with its own type
        // id is left out. The unchecked cast below relies on this test: callers may pass only type
        // ids of classes derived from rgnF_Set.
        if (type != setType && type != surfaceType) continue;
        const bool surface = static_cast<const rgnF_Set*>(feature)->IsSurfaceRegion();
        // The flags add up: both set takes every region that got this far, both clear takes none.
        if ((surfaces && surface) || (sets && !surface)) ids.Append(static_cast<int>(id));
    }
    return ids;
}
}  // namespace

ftr_Feature* rgnF_Utils::GetRegion(ftr_FeatureList* list, int id) {
    return const_cast<ftr_Feature*>(GetRegion(static_cast<const ftr_FeatureList*>(list), id));
}

const ftr_Feature* rgnF_Utils::GetRegion(const ftr_FeatureList* list, int id) {
    // A negative id has to be refused before the cast, which would turn it into a large unsigned
    // id.
    if (!list || id < 0) return nullptr;
    const ftr_Feature* feature = list->Get(static_cast<unsigned>(id));
    return dynamic_cast<const rgnF_Set*>(feature) ? feature : nullptr;
}

ftr_Feature* rgnF_Utils::GetSet(ftr_FeatureList* list, const cow_String& name) {
    return const_cast<ftr_Feature*>(ByKey(list, name, kSetSuffix));
}

const ftr_Feature* rgnF_Utils::GetSet(const ftr_FeatureList* list, const cow_String& name) {
    return ByKey(list, name, kSetSuffix);
}

ftr_Feature* rgnF_Utils::GetSurface(ftr_FeatureList* list, const cow_String& name) {
    return const_cast<ftr_Feature*>(ByKey(list, name, kSurfaceSuffix));
}

const ftr_Feature* rgnF_Utils::GetSurface(const ftr_FeatureList* list, const cow_String& name) {
    return ByKey(list, name, kSurfaceSuffix);
}

cow_List<int> rgnF_Utils::GetGeomRegionIds(const ftr_FeatureList* list, bool sets, bool surfaces) {
    return RegionIds(list, sets, surfaces, rgnF_GeomSet::TypeId(), rgnF_SidedSet::TypeId());
}

cow_List<int> rgnF_Utils::GetMeshRegionIds(const ftr_FeatureList* list, bool sets, bool surfaces) {
    return RegionIds(list, sets, surfaces, rgnF_MeshSet::TypeId(), rgnF_MeshSidedSet::TypeId());
}

// Geometry regions come first and mesh regions after them, so the joined list does not follow the
// order of the feature list.
cow_List<int> rgnF_Utils::GetRegionIds(const ftr_FeatureList* list, bool sets, bool surfaces) {
    cow_List<int> ids = GetGeomRegionIds(list, sets, surfaces);
    const cow_List<int> mesh = GetMeshRegionIds(list, sets, surfaces);
    for (int k = 0; k < mesh.Size(); ++k) ids.Append(mesh[k]);
    return ids;
}

cow_List<cow_String> rgnF_Utils::GetRegionNames(const ftr_PrimaryObject& object, bool sets, bool surfaces) {
    cow_List<cow_String> names;
    const ftr_FeatureList* list = object.ConstGetFeatureList();
    if (!list) return names;
    for (unsigned id : list->GetIds()) {
        const ftr_Feature* feature = list->Get(id);
        if (!feature || feature->IsSuppressed() || feature->IsFailed()) continue;
        // Any class derived from rgnF_Set passes here, while GetRegionIds accepts four exact
        // types. The names and ids can thus differ in number and order and must not be paired by
        // index.
        const auto* region = dynamic_cast<const rgnF_Set*>(feature);
        if (!region) continue;
        const bool surface = region->IsSurfaceRegion();
        if ((sets && !surface) || (surfaces && surface)) names.Append(cow_String(feature->GetName().c_str()));
    }
    return names;
}

cow_List<int> rgnF_Utils::GetSetIds(const ftr_FeatureList* list) { return IdsWithSuffix(list, kSetSuffix); }

cow_List<cow_String> rgnF_Utils::GetSetNames(const ftr_FeatureList* list) {
    return NamesWithSuffix(list, kSetSuffix);
}

cow_List<int> rgnF_Utils::GetSurfaceIds(const ftr_FeatureList* list) { return IdsWithSuffix(list, kSurfaceSuffix); }

cow_List<cow_String> rgnF_Utils::GetSurfaceNames(const ftr_FeatureList* list) {
    return NamesWithSuffix(list, kSurfaceSuffix);
}

// With result "Set-" and sets "Set-1" and "Set-2" present, an empty or taken name gives "Set-3"
// and false. The names are gathered once, so the search costs one pass over them for each number
// tried.
bool rgnF_Utils::GetUniqueSetName(const ftr_FeatureList* list, const cow_String& name, cow_String& result) {
    const cow_List<cow_String> names = GetSetNames(list);
    auto taken = [&](const cow_String& candidate) {
        for (int k = 0; k < names.Size(); ++k)
            if (names[k] == candidate) return true;
        return false;
    };
    // On entry result holds the prefix; it is saved before result is overwritten with a candidate.
    const std::string prefix = result.CStr();
    if (name.Length() > 0 && !taken(name)) {
        result = name;
        return true;
    }
    int n = 1;
    result = cow_String((prefix + std::to_string(n)).c_str());
    while (taken(result)) result = cow_String((prefix + std::to_string(++n)).c_str());
    return false;
}

void rgnF_Utils::RemoveInstanceEntitiesFromSet(ftr_FeatureList* list, const omi_BlkBitVect& instances) {
    if (!list) return;
    // Deleting changes the list's order: walk a copy.
    const std::vector<unsigned> ids = list->GetIds();
    for (unsigned id : ids) {
        ftr_Feature* feature = list->Get(id);
        // The ids come from a copy, so one of them may no longer lead to a feature.
        if (!feature) continue;
        // A geometry set stays in the list and only loses members, whereas a part-level control
        // belongs to one instance and goes as a whole.
        if (auto* set = dynamic_cast<rgnF_GeomSet*>(feature)) {
            if (set->OkToDeleteInstanceEntities()) set->DeleteInstanceEntities(instances);
        } else if (auto* part = dynamic_cast<rgnF_PartProperty*>(feature)) {
            if (instances.Test(static_cast<int>(part->InstanceId()))) list->Delete(id);
        }
    }
}

// Labels are kept per element class, so the mesh-wide index is first split into a class and a
// position within it. Wherever that fails, the index passed in comes back unchanged, even a
// negative one.
int rgnF_Utils::GetUserElementLabels(const bme_Mesh* mesh, int element) {
    if (!mesh || element < 0) return element;
    unsigned classIndex = 0, indexInClass = 0;
    if (!mesh->GetElementData().GetClassAndElemIndex(static_cast<unsigned>(element), classIndex, indexInClass))
        return element;
    const bme_ElementClass* cls = mesh->GetElementData().GetClass(classIndex);
    return cls && cls->HasLabels() ? cls->GetLabels()[indexInClass] : element;
}
