// Finding regions by id, by name and by kind in a part's feature list, proposing free set names,
// and removing the members of deleted instances.
#include <gtest/gtest.h>

#include "app/bme/bme_Types.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"
#include "rgn/ftr/impl/rgnF_Utils.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using rgn_test::Hits;

// Plain vectors let the expectations compare with a braced list and print both sides on failure.
std::vector<int> Ids(const cow_List<int>& ids) { return std::vector<int>(ids.begin(), ids.end()); }
std::vector<std::string> Names(const cow_List<cow_String>& names) {
    std::vector<std::string> out;
    for (int k = 0; k < names.Size(); ++k) out.emplace_back(names[k].CStr());
    return out;
}

// Each helper inserts one feature into the fixture's list and hands back a borrowed pointer. The
// order of the calls matters, because some lookups answer in the order of insertion and others in
// the order of the keys.
class UtilsTest : public rgn_test::PlateTest {
protected:
    rgnF_GeomSet* GeomSet(const char* name, unsigned instance = 1000) {
        // The hits die when the helper returns, while the set is used afterwards, so a set must
        // not depend on the hit records once it is built.
        Hits h;
        h.Add(h.f, p.Model(instance)->GetFace(1), instance);
        return static_cast<rgnF_GeomSet*>(list->Insert(new rgnF_GeomSet(
            list, nullptr, nullptr, &h.f, nullptr, nullptr, name, SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap())));
    }
    rgnF_SidedSet* Surface(const char* name, unsigned instance = 1000) {
        Hits h;
        h.Add(h.f, p.Model(instance)->GetFace(1), instance, false, 106);
        return static_cast<rgnF_SidedSet*>(
            list->Insert(new rgnF_SidedSet(list, nullptr, nullptr, &h.f, nullptr, name, SPLIT_VOLATILE, MERGE_VOLATILE)));
    }
    rgnF_EdgeSeedProp* Seed(unsigned instance, const char* name = nullptr) {
        auto* seed = static_cast<rgnF_EdgeSeedProp*>(list->Insert(new rgnF_EdgeSeedProp(
            list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.Model(instance)->GetCoedge(1), instance)},
            cax_SeedControls(5, SEED_FIXED, USER_CREATOR), SPLIT_COPY, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1)));
        // The name is given after the insertion, yet the tests find the seed by name, so renaming
        // a feature already in the list must reach the name lookup too.
        if (name) seed->SetName(name);
        return seed;
    }
    rgnF_MeshSet* MeshSet(const char* name) {
        return static_cast<rgnF_MeshSet*>(list->Insert(new rgnF_MeshSet(list, name, std::vector<int>{}, 0, 3)));
    }
    rgnF_MeshSidedSet* MeshSurface(const char* name) {
        return static_cast<rgnF_MeshSidedSet*>(
            list->Insert(new rgnF_MeshSidedSet(list, name, std::vector<int>{}, 0, 3)));
    }
};

TEST_F(UtilsTest, LookupsByNameIdAndKind) {
    rgnF_GeomSet* a = GeomSet("A");
    rgnF_SidedSet* aSurface = Surface("A");
    rgnF_GeomSet* hidden = GeomSet("Hidden");
    // Suppression hides the set from the lookups by kind and from the region names, but not from
    // GetSetIds and GetSetNames, which still list it.
    hidden->Suppress(true);
    rgnF_EdgeSeedProp* seed = Seed(1000, "Seed");
    rgnF_MeshSet* mesh = MeshSet("M");
    rgnF_MeshSidedSet* meshSurface = MeshSurface("MS");
    // A surface whose name holds the set suffix is no set named "A" and no set at all.
    rgnF_SidedSet* tricky = Surface("A!!Set!!");
    const int ia = static_cast<int>(a->GetID()), ias = static_cast<int>(aSurface->GetID()),
              ih = static_cast<int>(hidden->GetID()), is = static_cast<int>(seed->GetID()),
              im = static_cast<int>(mesh->GetID()), ims = static_cast<int>(meshSurface->GetID()),
              it = static_cast<int>(tricky->GetID());

    // A set and a surface may share a name because the suffix is part of the key: "A!!Set!!" and
    // "A!!Surface!!" are two entries.
    EXPECT_EQ(rgnF_Utils::GetSet(list, cow_String("A")), a);
    EXPECT_EQ(rgnF_Utils::GetSurface(list, cow_String("A")), aSurface);
    // Goes through the const list. An edge seed is found by name like a set, although
    // GetGeomSetIds below leaves it out.
    EXPECT_EQ(rgnF_Utils::GetSet(static_cast<const ftr_FeatureList*>(list), cow_String("Seed")), seed);
    EXPECT_EQ(rgnF_Utils::GetSet(list, cow_String("Nope")), nullptr);
    EXPECT_EQ(rgnF_Utils::GetSet(list, cow_String("")), nullptr);   // looks up the bare suffix

    EXPECT_EQ(rgnF_Utils::GetRegion(list, ia), a);
    EXPECT_EQ(rgnF_Utils::GetRegion(list, static_cast<int>(p.movedId)), nullptr);   // an instance, no region
    EXPECT_EQ(rgnF_Utils::GetRegion(list, 4711), nullptr);

    EXPECT_EQ(Ids(rgnF_Utils::GetGeomSetIds(list)), (std::vector<int>{ia}));
    EXPECT_EQ(Ids(rgnF_Utils::GetGeomSurfaceIds(list)), (std::vector<int>{ias, it}));
    EXPECT_EQ(Ids(rgnF_Utils::GetMeshSetIds(list)), (std::vector<int>{im}));
    EXPECT_EQ(Ids(rgnF_Utils::GetMeshSurfaceIds(list)), (std::vector<int>{ims}));
    // The answer is grouped by kind: geometry sets, geometry surfaces, mesh sets, mesh surfaces.
    // The tricky surface thus comes before both mesh regions, although it was inserted last.
    EXPECT_EQ(Ids(rgnF_Utils::GetRegionIds(list, true, true)), (std::vector<int>{ia, ias, it, im, ims}));

    // The id map's order is its keys': "A", "Hidden", "M", "Seed".
    EXPECT_EQ(Ids(rgnF_Utils::GetSetIds(list)), (std::vector<int>{ia, ih, im, is}));
    EXPECT_EQ(Names(rgnF_Utils::GetSetNames(list)), (std::vector<std::string>{"A", "Hidden", "M", "Seed"}));
    // "A!!Set!!!!Surface!!" sorts before "A!!Surface!!"; under the text's own rule (a key that
    // contains the suffix) it would also have been listed as a second set "A".
    EXPECT_EQ(Names(rgnF_Utils::GetSurfaceNames(list)), (std::vector<std::string>{"A!!Set!!", "A", "MS"}));
    // Same key order as the names above. The two keys agree up to "A!!S" and then differ in "e"
    // against "u", which puts the tricky surface ahead of the plain "A".
    EXPECT_EQ(Ids(rgnF_Utils::GetSurfaceIds(list)), (std::vector<int>{it, ias, ims}));

    const ftr_PrimaryObject part(list);
    // The first flag asks for sets, the second for surfaces. These names come in the order of
    // insertion, so "Seed" stands before "M" and, below, "MS" before "A!!Set!!", unlike the key
    // order above.
    EXPECT_EQ(Names(rgnF_Utils::GetRegionNames(part, true, false)), (std::vector<std::string>{"A", "Seed", "M"}));
    EXPECT_EQ(Names(rgnF_Utils::GetRegionNames(part, false, true)),
              (std::vector<std::string>{"A", "MS", "A!!Set!!"}));
}

TEST_F(UtilsTest, UniqueSetNames) {
    GeomSet("P1");
    GeomSet("P2");
    Surface("P3");   // a surface's name does not take a set name
    rgnF_GeomSet* unnamed = GeomSet("");
    EXPECT_EQ(rgnF_Utils::GetSet(list, cow_String("")), unnamed);   // the bare suffix is its key
    // A free name comes back unchanged with true. Otherwise the answer is false and the prefix
    // gets the first free number from 1: P1 and P2 are taken as sets, so "P" gives P3, while "Q"
    // gives Q1 at once. The empty name counts as taken because of the unnamed set above.
    struct Case {
        const char* name;
        const char* prefix;
        bool free;
        const char* result;
    } cases[] = {{"Free", "P", true, "Free"}, {"", "P", false, "P3"}, {"P1", "P", false, "P3"},
                 {"", "Q", false, "Q1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Carries the prefix in and the chosen name out, so it is made afresh for each case.
        cow_String result(c.prefix);
        EXPECT_EQ(rgnF_Utils::GetUniqueSetName(list, cow_String(c.name), result), c.free);
        EXPECT_STREQ(result.CStr(), c.result);
    }
}

TEST_F(UtilsTest, RemovingAnInstanceFromEveryRegion) {
    rgnF_GeomSet* plain = GeomSet("Plain", p.movedId);
    rgnF_SidedSet* surface = Surface("Skin", p.movedId);
    rgnF_EdgeSeedProp* seed = Seed(p.movedId, "Seed");
    rgnF_EdgeSeedProp* kept = Seed(p.lockableId, "Kept");
    // This seed belongs to a whole instance rather than to picked edges. Removing the instance
    // therefore takes the feature itself out of the list, whereas the edge seed stays as a feature
    // without entities.
    auto* doomed = list->Insert(new rgnF_PartSeedProp(list, p.movedId, 0.5, 0.1, 0.2, SEED_FREE, PART_PROPERTY_SEED));
    auto* other = list->Insert(new rgnF_PartSeedProp(list, p.lockableId, 0.5, 0.1, 0.2, SEED_FREE, PART_PROPERTY_SEED));
    // The four ints are one member: kind, instance, index and side.
    rgnF_MeshSet* mesh = static_cast<rgnF_MeshSet*>(list->Insert(new rgnF_MeshSet(
        list, "M", std::vector<int>{bme_ELEMENT, static_cast<int>(p.movedId), 0, 116}, 0, 3)));
    // Read before the removal, because the doomed feature leaves the list and its pointer must not
    // be used afterwards.
    const unsigned doomedId = doomed->GetID(), otherId = other->GetID();

    omi_BlkBitVect removed;
    removed.Set(static_cast<int>(p.movedId));
    rgnF_Utils::RemoveInstanceEntitiesFromSet(list, removed);
    EXPECT_EQ(list->Get(doomedId), nullptr);
    // The seed of the other instance must still be the very same object, not a rebuilt one.
    EXPECT_EQ(list->Get(otherId), other);
    EXPECT_EQ(seed->NumberOfEntities(), 0);   // a mesh control lets go of the instance
    EXPECT_EQ(kept->NumberOfEntities(), 1);
    EXPECT_EQ(plain->NumberOfEntities(), 1);   // plain sets and surfaces keep theirs
    EXPECT_EQ(surface->NumberOfEntities(), 1);
    EXPECT_EQ(mesh->GetNumEntities(), 1);      // mesh sets are left alone
}

}  // namespace

}  // namespace CAE_TEST_FILE
