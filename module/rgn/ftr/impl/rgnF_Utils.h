#pragma once
// Finding the regions of a part's feature list: by id, by name (the list's id map holds every
// feature under its name followed by its id-map suffix, "!!Set!!" for sets and mesh controls,
// "!!Surface!!" for surfaces, so a set and a surface may share a name), as lists of ids or names
// by kind, and a proposal for a set name no set uses yet; and removing the members of deleted
// part instances from every region.
#include <string>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"

class bme_Mesh;
class ftr_Feature;
class ftr_FeatureList;
class ftr_PrimaryObject;
class omi_BlkBitVect;

class rgnF_Utils {
public:
    // The feature of the id when it is a region, else null.
    static ftr_Feature* GetRegion(ftr_FeatureList* list, int id);
    static const ftr_Feature* GetRegion(const ftr_FeatureList* list, int id);
    // The feature entered under name + "!!Set!!" (or "!!Surface!!"), whatever its kind; null
    // when there is none.
    static ftr_Feature* GetSet(ftr_FeatureList* list, const cow_String& name);
    static const ftr_Feature* GetSet(const ftr_FeatureList* list, const cow_String& name);
    static ftr_Feature* GetSurface(ftr_FeatureList* list, const cow_String& name);
    static const ftr_Feature* GetSurface(const ftr_FeatureList* list, const cow_String& name);

    // Ids of the geometry sets and surfaces (mesh sets and surfaces) that are neither suppressed
    // nor failed, in list order; mesh controls are not listed.
    static cow_List<int> GetGeomRegionIds(const ftr_FeatureList* list, bool sets, bool surfaces);
    static cow_List<int> GetMeshRegionIds(const ftr_FeatureList* list, bool sets, bool surfaces);
    static cow_List<int> GetRegionIds(const ftr_FeatureList* list, bool sets, bool surfaces);
    static cow_List<int> GetGeomSetIds(const ftr_FeatureList* list) { return GetGeomRegionIds(list, true, false); }
    static cow_List<int> GetGeomSurfaceIds(const ftr_FeatureList* list) { return GetGeomRegionIds(list, false, true); }
    static cow_List<int> GetMeshSetIds(const ftr_FeatureList* list) { return GetMeshRegionIds(list, true, false); }
    static cow_List<int> GetMeshSurfaceIds(const ftr_FeatureList* list) { return GetMeshRegionIds(list, false, true); }
    // Names of every region of the object's list (mesh controls among the sets), in list order.
    static cow_List<cow_String> GetRegionNames(const ftr_PrimaryObject& object, bool sets, bool surfaces);

    // Ids and names of the id map's set (surface) entries, suppressed ones included, in the map's
    // order. Only keys that end with the suffix count, and the name is the text before it: a
    // surface named "A!!Set!!" is not a set named "A".
    static cow_List<int> GetSetIds(const ftr_FeatureList* list);
    static cow_List<cow_String> GetSetNames(const ftr_FeatureList* list);
    static cow_List<int> GetSurfaceIds(const ftr_FeatureList* list);
    static cow_List<cow_String> GetSurfaceNames(const ftr_FeatureList* list);

    // True and result := name when name is not empty and no set has it; otherwise result := the
    // current text of result followed by the smallest n from 1 that makes a free set name, and
    // false.
    static bool GetUniqueSetName(const ftr_FeatureList* list, const cow_String& name, cow_String& result);
    // Drops the removed instances' members from every geometry set that allows it and deletes the
    // part-level controls of those instances; mesh sets are left alone.
    static void RemoveInstanceEntitiesFromSet(ftr_FeatureList* list, const omi_BlkBitVect& instances);

    // The user label of an element (its class's label), or the element index itself when its
    // class has no labels.
    static int GetUserElementLabels(const bme_Mesh* mesh, int element);
};
