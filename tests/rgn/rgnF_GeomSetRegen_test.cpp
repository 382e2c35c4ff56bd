// Geometry-set regeneration and recovery: the count report, captured components against
// descriptors, locked instances, memory exhaustion, connector edges, virtual faces,
// reinforcement names, following splits and Booleans, deleted instances and the kernel marks.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxSidedSet.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "cax/impl/cax_Arrays.h"
#include "fixtures/rgn_part_list.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_BoolMap.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SetMarks.h"
#include "gml/impl/gml_VertexGI.h"
#include "rgn_test_support.h"
#include "vtp/impl/vtp_Face.h"

namespace CAE_TEST_FILE {

namespace {

using rgn_test::Hits;
using rgn_test::Names;
using rgn_test::Set;

// The two id types take their halves in opposite order, so the pair is swapped here. Table keys
// built without the swap would not match the set's descriptors.
ftr_PersId PersIdOf(const gml_GeometricComponent* gc) {
    const cax_PersId id = gc->GetPersId();
    return ftr_PersId(id.second, id.first);
}

// The reinforcement names attached to the component's entity for the set.
std::vector<std::string> ReinforcementTexts(const gml_GeometricComponent* gc, int setId) {
    cax_ENTITY entity = gc->CaxRepresentation();
    // Starting with a zero count, the loop below adds nothing when the entity has no such
    // attribute.
    cax_VoidArray texts{0, nullptr};
    cax_Entity_GetStringAttributes(&entity, gml_ReinforcementAttribName(setId).c_str(), &texts);
    std::vector<std::string> out;
    // A null item becomes an empty text, because a std::string must not be built from a null
    // pointer. Each text is copied before the array is cleared.
    for (int i = 0; i < texts.count; ++i) out.emplace_back(texts.items[i] ? static_cast<const char*>(texts.items[i]) : "");
    cax_ClearVoidArray(&texts);
    return out;
}

// Gives each test a fresh part list with a plate under instance 1000 and the further instances
// movedId and lockableId. Tests build sets from hit records, insert them into the list, and then
// regenerate through the list or call the set directly.
class GeomSetRegenTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = rgn_fixtures::MakePartList();
        // A skip in SetUp keeps the test body from running, so the null list is never used.
        if (!p.Ok()) GTEST_SKIP() << "the kernel refused the plate";
        // Borrowed: p owns the list, so the pointer is valid only as long as p holds it.
        list = p.list.get();
    }
    // The cast relies on the list handing back the set it was given. The tests never delete that
    // pointer themselves.
    Set* Insert(Set* set) { return static_cast<Set*>(list->Insert(set)); }
    // Records the faces in the order given, so the position of a face in the argument is also its
    // descriptor index and its key in the name map. The one exclusion flag applies to all of them.
    // The hit arrays are local, so the set must not depend on them once its constructor has
    // returned.
    Set* FaceSet(const char* name, std::initializer_list<std::pair<gml_FaceGI*, unsigned>> faces,
                 const rgnF_NameMap& names = rgnF_NameMap(), bool excluded = false) {
        Hits h;
        for (const auto& [f, instance] : faces) h.Add(h.f, f, instance, excluded);
        return Insert(new Set(list, nullptr, nullptr, &h.f, nullptr, nullptr, name, SPLIT_VOLATILE, MERGE_VOLATILE,
                              0, names));
    }
    // Serves in the tests as the sign that the set is installed on the component; a descriptor
    // alone does not make it true.
    bool Marked(const rgnF_GeomSet& set, const gml_GeometricComponent* gc) const { return set.ContainsComponent(gc, false); }

    rgn_fixtures::PartList p;
    ftr_FeatureList* list = nullptr;
};

TEST_F(GeomSetRegenTest, LostAndLockedMembersAreReportedAndRegenerationStillSucceeds) {
    Hits h;
    h.Add(h.v, p.part->GetVertex(1), 1000);
    h.Add(h.v, p.part->GetVertex(2), 1000);
    h.Add(h.v, p.lockable->GetVertex(1), p.lockableId);
    Set* set = Insert(new Set(list, &h.v, nullptr, nullptr, nullptr, nullptr, "Corners", SPLIT_VOLATILE,
                              MERGE_VOLATILE, 0, rgnF_NameMap()));
    // Locked before the first run, so the third vertex cannot be installed: three are recorded and
    // two are found. The loss goes into the message and is not counted as a failed feature.
    p.Lock(true);
    ftr_RegenerationResult run = list->Regenerate();
    EXPECT_TRUE(run.failed.empty());
    EXPECT_EQ(set->GetRegenerationMessage(), "Corners\n  Original number of vertices: 3, found 2");
    EXPECT_FALSE(set->IsRegenerating());
    EXPECT_FALSE(Marked(*set, p.lockable->GetVertex(1)));
    EXPECT_TRUE(Marked(*set, p.part->GetVertex(2)));

    // The set kept the lost member, so a run after unlocking finds all three again. The message is
    // built anew by each run, which is why it is empty now.
    p.Lock(false);
    run = list->Regenerate();
    EXPECT_TRUE(run.failed.empty());
    EXPECT_EQ(set->GetRegenerationMessage(), "");
    EXPECT_TRUE(Marked(*set, p.lockable->GetVertex(1)));

    // A member whose instance lost its geometry is not found.
    list->GetEvaluatedRep().SetGeom(p.lockableId, nullptr);
    // A direct call also returns true with a member missing; callers have to read the message to
    // learn of the loss.
    EXPECT_TRUE(set->Regenerate(list, false));
    EXPECT_EQ(set->GetRegenerationMessage(), "Corners\n  Original number of vertices: 3, found 2");
}

TEST_F(GeomSetRegenTest, TheFirstRegenerationUsesTheCapturedComponentsLaterOnesTheDescriptors) {
    Set* set = FaceSet("Top", {{p.part->GetFace(1), 1000}});
    // The part's model stays alive in this copy of the representation, but the list no longer
    // hands it out: only the captured component can find the face now.
    const ftr_EvaluatedRep keep = list->EvaluatedRep();
    // Taken away before the first run, so a search through the list would already fail in that
    // run.
    list->GetEvaluatedRep().SetGeom(1000, nullptr);
    list->Regenerate();
    EXPECT_EQ(set->GetRegenerationMessage(), "");
    EXPECT_TRUE(Marked(*set, p.part->GetFace(1)));
    // The first run uses up the captured components. From here on the set depends on its
    // descriptors, which need the geometry from the list: one face recorded, none found.
    EXPECT_FALSE(set->HasCapturedComponents());
    list->Regenerate();
    EXPECT_EQ(set->GetRegenerationMessage(), "Top\n  Original number of faces: 1, found 0");
    // The model still exists at the end, so the face was missed because the list no longer offers
    // it and not because it was destroyed.
    EXPECT_NE(keep.GetGeom(1000), nullptr);
}

TEST_F(GeomSetRegenTest, LookupsRestorePointMatchingAndMemoryExhaustionKeepsTheSet) {
    Set* set = FaceSet("F", {{p.part->GetFace(1), 1000}, {p.part->GetFace(2), 1000}});
    // This descriptor belongs to no set. It probes the point matching switch, which a lookup turns
    // off for descriptors in general and has to restore even when it throws.
    geu_VtxDescriptor old(p.part->GetVertex(1), 1000);
    old.SetAcisVersion(0);   // recorded under an older kernel: takes the point route
    ASSERT_TRUE(old.UsePoint());

    // The setting is spent by one failure: the same lookup succeeds further down without a reset.
    rgnF_GeomSet::FailAllocationsForTest(1);
    try {
        set->LocateEntity(set->FaceAt(0));
        // Reached only when the lookup did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const nex_OutOfMemoryException& e) {
        // The source is recorded relative to module/.
        EXPECT_EQ(std::string(e.File().CStr()), "rgn/ftr/impl/rgnF_GeomSet");
        EXPECT_EQ(e.Line(), 1377);
    }
    EXPECT_TRUE(old.UsePoint());   // the switch was put back on
    EXPECT_NE(set->LocateEntity(set->FaceAt(0)), nullptr);

    set->SetState(1);
    rgnF_GeomSet::FailAllocationsForTest(1);
    try {
        set->Regenerate(list, false);
        ADD_FAILURE() << "no exception";
    } catch (const nex_OutOfMemoryException& e) {
        EXPECT_EQ(e.Line(), 1377);   // a lookup's failure passes unchanged
    }
    // The flag has to fall on the way out of an exception too. If it stayed up, later lookups
    // outside a regeneration would be allowed to match by point.
    EXPECT_FALSE(set->IsRegenerating());
    // With -1 in place of 1 the exception comes from another place in the set's code, as its
    // different position shows.
    rgnF_GeomSet::FailAllocationsForTest(-1);
    try {
        set->Regenerate(list, false);
        ADD_FAILURE() << "no exception";
    } catch (const nex_OutOfMemoryException& e) {
        EXPECT_EQ(e.Line(), 1294);
    }
    EXPECT_FALSE(set->IsRegenerating());
    // Both descriptors survive the failed runs, so the next run can still find the two faces and
    // report no loss.
    EXPECT_EQ(set->NumFaces(), 2);
    EXPECT_TRUE(set->Regenerate(list, false));
    EXPECT_EQ(set->GetRegenerationMessage(), "");
}

TEST_F(GeomSetRegenTest, OutsideRegenerationALookupMatchesByIdsOnly) {
    Set* set = FaceSet("P", {{p.part->GetFace(2), 1000}});
    // Recorded under an older kernel with an id that names nothing: only the recorded point
    // finds the face.
    set->FaceAt(0)->SetAcisVersion(0);
    // With the id spoiled, a match can come only from the recorded point, so the two lookups below
    // differ by nothing but the regenerating flag.
    set->FaceAt(0)->SetEntityId(cax_PersId{424242, 4242});
    EXPECT_EQ(set->LocateEntity(set->FaceAt(0)), nullptr);
    set->SetRegenerating(true);   // a regeneration may match by point
    EXPECT_EQ(set->LocateEntity(set->FaceAt(0)), p.part->GetFace(2));
    // Raised by hand, so no regeneration will lower it.
    set->SetRegenerating(false);
}

TEST_F(GeomSetRegenTest, PartEdgesAreFoundAsConnectorEdgesUnderTheoryType128) {
    cow_List<gml_InstanceGC> edge{gml_InstanceGC(p.part->GetCoedge(1), 1000)};
    Set* set = Insert(new Set(list, edge, SPLIT_VOLATILE, MERGE_VOLATILE, true, 0, rgnF_NameMap(), false));
    // End vertices that no longer match: the edge check refuses the edge, the connector lookup
    // takes it by its own id.
    set->EdgeAt(0)->SetVertexIds(cax_PersId{9999, 9999}, cax_PersId{9998, 9998});
    // The run has to resolve the descriptor, since the altered vertex ids would make no difference
    // to a captured coedge.
    set->SetState(1);
    EXPECT_TRUE(set->Regenerate(list, false));
    // This set is built without a name, so the message begins with an empty first line.
    EXPECT_EQ(set->GetRegenerationMessage(), "\n  Original number of edges: 1, found 0");
    // The descriptor is not touched between the two runs. Changing the type of instance 1000 alone
    // turns the result from none found to one found.
    list->GetTheory(1000).SetType(bdo_TYPE_ROOT_ASSEMBLY);
    EXPECT_TRUE(set->Regenerate(list, false));
    EXPECT_EQ(set->GetRegenerationMessage(), "");
}

TEST_F(GeomSetRegenTest, AVirtualFaceIsInstalledAsItsRealFacesWithItsExclusionCode) {
    gml_FaceGI* face = rgn_fixtures::MakeVirtualPlateFace(*p.part);
    if (!face) GTEST_SKIP() << "no virtual face";
    ASSERT_TRUE(face->IsComposite());
    Set* set = FaceSet("Virtual", {{face, 1000}}, rgnF_NameMap(), true);
    list->Regenerate();
    // The count goes by recorded members: one virtual face recorded and found, although three real
    // faces carry the mark.
    EXPECT_EQ(set->GetRegenerationMessage(), "");
    omu_ObjVarray<gml_GeometricComponent> carriers;
    omu_Varray<int> instances;
    set->RetrieveSetComponents(carriers, instances, false);
    EXPECT_EQ(carriers.length(), 3);
    EXPECT_EQ(instances.length(), 3);
    // Each real face is reported under the instance of the virtual face it came from.
    for (int i = 0; i < instances.length(); ++i) EXPECT_EQ(instances[i], 1000);

    omu_ObjVarray<gml_GeometricComponent> components;
    components.append(face);
    omu_Varray<int> codes;
    codes.append(gdy_HitRecord::ExcludedLowerDimEntity(true));
    rgnF_NameMap names = Names({{0, "Skin"}});
    // The three arguments run in parallel and are rewritten in place. One component with one code
    // and a name at key 0 becomes three children, each with the same code and a name entry at keys
    // 0, 1 and 2.
    rgnF_GeomSet::ExpandVirtualComponents(components, codes, names);
    // Must stop the test on a mismatch, because the loop indexes up to 2.
    ASSERT_EQ(components.length(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(components[i], static_cast<const vtp_Face*>(face)->Child(i));
        EXPECT_EQ(codes[i], gdy_HitRecord::kExcludedLowerDim);
        ASSERT_NE(names.ConstGet(i), nullptr);
    }
}

TEST_F(GeomSetRegenTest, AReinforcementSetInstallsTheNamesFoundOnItsMembers) {
    Set* skin = FaceSet("Skin", {{p.part->GetFace(1), 1000}, {p.part->GetFace(2), 1000}});
    Set* rebar = FaceSet("Rebar", {{p.part->GetFace(2), 1000}});
    list->Regenerate();
    // Ties a name to each set for instance 1000. Face 2 lies in both sets and should get S1 and
    // R1, while face 3 lies in neither.
    list->SetReinforcements(1000, {gdy_Reinforcement{static_cast<int>(skin->GetID()), cow_String("S1")},
                                   gdy_Reinforcement{static_cast<int>(rebar->GetID()), cow_String("R1")}});
    Set* reinf = FaceSet("Reinf", {{p.part->GetFace(2), 1000}, {p.part->GetFace(3), 1000}, {p.moved->GetFace(1), p.movedId}});
    reinf->SetReinforcement(true);
    // The second run goes by descriptors instead of captured components and must give the same two
    // names, not add them a second time.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        list->Regenerate();
        EXPECT_NE(reinf->SetTypeBits() & rgnF_REINFORCEMENT_NAMES, 0);
        // The names found are attached to the entities; the set's own map stays empty.
        EXPECT_TRUE(reinf->ReinforcementNames().IsEmpty());
        EXPECT_EQ(ReinforcementTexts(p.part->GetFace(2), static_cast<int>(reinf->GetID())),
                  (std::vector<std::string>{"S1", "R1"}));
        EXPECT_TRUE(ReinforcementTexts(p.part->GetFace(3), static_cast<int>(reinf->GetID())).empty());
        // A face without a name is still a full member of the set.
        EXPECT_TRUE(Marked(*reinf, p.part->GetFace(3)));
    }
    // The names a regeneration finds: one entry per face, empty where none lies.
    omu_ObjVarray<gml_GeometricComponent> components;
    omu_Varray<int> instances;
    components.append(p.part->GetFace(1));
    components.append(p.part->GetVertex(1));
    components.append(p.moved->GetFace(1));
    // One instance per component, in the same order: the face and the vertex under 1000, the last
    // face under the moved instance.
    for (int id : {1000, 1000, static_cast<int>(p.movedId)}) instances.append(id);
    rgnF_NameMap found;
    rgnF_GetReinforcementNameMap(*list, components, instances, found);
    // Keys are positions in the component array. The vertex at position 1 gets no entry, which
    // leaves keys 0 and 2.
    EXPECT_EQ(found.Size(), 2);
    EXPECT_EQ(*found.ConstGet(0), cow_List<cow_String>{cow_String("S1")});
    // No reinforcements were given to the moved instance, so its face gets an empty list instead
    // of no entry.
    EXPECT_TRUE(found.ConstGet(2)->IsEmpty());
}

TEST_F(GeomSetRegenTest, UpdateFollowsSplitEntitiesAndTheirNames) {
    Set* set = FaceSet("Split", {{p.part->GetFace(1), 1000}, {p.part->GetFace(2), 1000}},
                       Names({{0, "A"}, {1, "B"}}), true);
    rgnF_PersIdTables tables;
    // The tables are keyed by instance first and by persistent id second. This is a reference, so
    // the inserts below land in the tables.
    ftr_PersIdMap& faces = tables.faces[1000];
    faces.Insert(PersIdOf(p.part->GetFace(1)), cow_List<ftr_PersId>());   // an empty list keeps it
    // Face 2 is replaced by itself and face 3. With face 1 kept, the set goes from two members to
    // 1 + 2 = 3.
    faces.Insert(PersIdOf(p.part->GetFace(2)),
                 cow_List<ftr_PersId>{PersIdOf(p.part->GetFace(2)), PersIdOf(p.part->GetFace(3))});
    set->Update(tables);
    ASSERT_EQ(set->NumFaces(), 3);
    // The piece added by the split inherits the exclusion of the face it came from.
    EXPECT_EQ(set->ExclusionFlags(rgnF_GeomSet::FACES), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(set->Face(2)->EntityId().first, p.part->GetFace(3)->GetPersId().first);
    EXPECT_EQ(*set->ReinforcementNames().ConstGet(0), cow_List<cow_String>{cow_String("A")});
    EXPECT_EQ(*set->ReinforcementNames().ConstGet(1), cow_List<cow_String>{cow_String("B")});
    // The name follows the split as well: B, recorded at key 1, now stands at keys 1 and 2.
    EXPECT_EQ(*set->ReinforcementNames().ConstGet(2), cow_List<cow_String>{cow_String("B")});

    // A Boolean of the instance: new descriptors are appended, the existing ones stay.
    gml_BoolMap map;
    // Maps face 1 to face 3, which is already a member. The update does not merge the two: a
    // fourth descriptor is appended with the same id as the third, and it takes over the exclusion
    // of face 1.
    gml_BoolMap::AddMapping(map.GetFaceMap(), PersIdOf(p.part->GetFace(1)), PersIdOf(p.part->GetFace(3)));
    set->UpdateDescriptors(list, map, 1000);
    ASSERT_EQ(set->NumFaces(), 4);
    EXPECT_EQ(set->Face(3)->EntityId().first, p.part->GetFace(3)->GetPersId().first);
    EXPECT_EQ(set->ExclusionFlag(rgnF_GeomSet::FACES, 3), 1);
    set->UpdateDescriptors(list, map, static_cast<int>(p.movedId));   // no member there
    EXPECT_EQ(set->NumFaces(), 4);
}

TEST_F(GeomSetRegenTest, DeletingInstancesDropsExactlyTheirMembersAndKeepsNamesWithTheirMembers) {
    Set* set = FaceSet("Two", {{p.moved->GetFace(1), p.movedId}, {p.lockable->GetFace(1), p.lockableId}},
                       Names({{0, "A"}, {1, "B"}}));
    omi_BlkBitVect unused;
    // Instance 1000 exists in the list but has no member in this set, and 4711 appears nowhere in
    // it. The result is false because nothing was dropped, and members and names stay as they
    // were.
    unused.Set(1000);
    unused.Set(4711);
    EXPECT_FALSE(set->DeleteInstanceEntities(unused));
    EXPECT_EQ(set->NumFaces(), 2);
    EXPECT_EQ(set->ReinforcementNames().Size(), 2);

    omi_BlkBitVect moved;
    moved.Set(static_cast<int>(p.movedId));
    // True reports that at least one member went. The remaining face moves from index 1 to 0, so
    // the name map has to be renumbered with it.
    EXPECT_TRUE(set->DeleteInstanceEntities(moved));
    ASSERT_EQ(set->NumFaces(), 1);
    EXPECT_EQ(set->Face(0)->PartInst(), p.lockableId);
    // The instance's last member is gone, so its bit must go too.
    EXPECT_FALSE(set->InstanceSet().Test(static_cast<int>(p.movedId)));
    EXPECT_TRUE(set->InstanceSet().Test(static_cast<int>(p.lockableId)));
    ASSERT_EQ(set->ReinforcementNames().Size(), 1);
    // B was at key 1 and follows its face to key 0. Without the renumbering the face would lose
    // its name or take over A.
    EXPECT_EQ(*set->ReinforcementNames().ConstGet(0), cow_List<cow_String>{cow_String("B")});
}

// A set regenerated again and again on a body that did not change marks each of its members
// once: the marks of the earlier installation are replaced, never stacked. Each member's
// entity carries the set's id once, the retrieval gives each member once with its own value
// (an excluded face its exclusion code), and another set's mark on the same face stays.
TEST_F(GeomSetRegenTest, RegeneratingOnAnUnchangedBodyMarksEachMemberOnce) {
    Hits h;
    h.Add(h.v, p.part->GetVertex(1), 1000);
    h.Add(h.e, p.part->GetCoedge(1), 1000);
    h.Add(h.f, p.part->GetFace(1), 1000);
    h.Add(h.f, p.part->GetFace(2), 1000, true);
    Set* set = Insert(new Set(list, &h.v, &h.e, &h.f, nullptr, nullptr, "Twice", SPLIT_COPY, MERGE_EXPAND, 0,
                              rgnF_NameMap()));
    Set* other = FaceSet("Other", {{p.part->GetFace(1), 1000}});
    const int id = static_cast<int>(set->GetID()), otherId = static_cast<int>(other->GetID());
    const std::vector<const gml_GeometricComponent*> members = {p.part->GetVertex(1), p.part->GetCoedge(1),
                                                                p.part->GetFace(1), p.part->GetFace(2)};
    // Counts occurrences, because a mere test for presence would not notice an id that was
    // attached twice.
    auto times = [](const cow_List<int>& ids, int wanted) {
        int n = 0;
        for (int i = 0; i < ids.Size(); ++i) n += ids[i] == wanted ? 1 : 0;
        return n;
    };
    // Stacking could show from the second run on, when marks of an earlier run are already there;
    // a count of 2 would then give it away.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(testing::Message() << "regeneration " << run + 1);
        ftr_RegenerationResult r = list->Regenerate();
        EXPECT_TRUE(r.failed.empty());
        for (const gml_GeometricComponent* gc : members) EXPECT_EQ(times(gml_ComponentSetIds(gc), id), 1);
        EXPECT_EQ(times(gml_ComponentSetIds(p.part->GetFace(1)), otherId), 1);
        // Face 3 is no member, so the mark must not spread to it.
        EXPECT_EQ(times(gml_ComponentSetIds(p.part->GetFace(3)), id), 0);

        omu_ObjVarray<gml_GeometricComponent> carriers;
        omu_Varray<int> ids;
        ids.append(id);
        gml_RetrieveCarriers(p.part, ids, carriers, false);
        // Four carriers in total, and each member counted once below, leave no room for a stray or
        // repeated one.
        ASSERT_EQ(carriers.length(), static_cast<int>(members.size()));
        for (const gml_GeometricComponent* gc : members) {
            int n = 0;
            for (int i = 0; i < carriers.length(); ++i) n += carriers[i] == gc ? 1 : 0;
            EXPECT_EQ(n, 1);
        }
        // The values: the excluded face keeps its exclusion code, the others none.
        cax_BODY body = p.part->GetCaxBody();
        cax_IntArray wanted = cax_CreateIntArray(1);
        wanted.items[0] = id;
        cax_ENTITY_LIST found{nullptr, 0};
        cax_IntArray sides{0, nullptr};
        // Asks the kernel directly, because the retrieval above gives the carriers without their
        // values. Entities and values come back in parallel arrays.
        cax_SidedSet_RetrieveCarriers(&body, &wanted, &found, &sides, 0);
        ASSERT_EQ(sides.count, found.count);
        const ENTITY* excluded = p.part->GetFace(2)->CaxRepresentation().entity;
        for (int i = 0; i < found.count; ++i)
            EXPECT_EQ(sides.items[i], found.items[i] == excluded ? gdy_HitRecord::kExcludedLowerDim
                                                                 : gdy_HitRecord::kNotExcluded);
        cax_ClearEntityList(&found);
        cax_ClearIntArray(&sides);
        cax_ClearIntArray(&wanted);
    }
}

TEST_F(GeomSetRegenTest, DeletingOrSuppressingRemovesTheMarksOfUnlockedInstances) {
    Set* set = FaceSet("Marks", {{p.part->GetFace(1), 1000}, {p.lockable->GetFace(1), p.lockableId},
                                 {p.moved->GetFace(2), p.movedId}});
    list->Regenerate();
    ASSERT_TRUE(Marked(*set, p.part->GetFace(1)));
    omu_ObjVarray<gml_GeometricComponent> carriers;
    omu_Varray<int> instances;
    set->RetrieveSetComponents(carriers, instances, false);
    ASSERT_EQ(carriers.length(), 3);
    // Carriers and instances are parallel, so each carrier has to belong to the model of the
    // instance at its own index.
    for (int i = 0; i < carriers.length(); ++i)
        EXPECT_EQ(carriers[i]->Model(), p.Model(static_cast<unsigned>(instances[i])));

    // Locked only after the marks are in place. Suppressing then clears the two unlocked instances
    // and must leave the locked one as it is.
    p.Lock(true);
    set->Suppress(true);
    EXPECT_FALSE(Marked(*set, p.part->GetFace(1)));
    EXPECT_FALSE(Marked(*set, p.moved->GetFace(2)));
    EXPECT_TRUE(Marked(*set, p.lockable->GetFace(1)));

    // Unsuppressing is followed by a regeneration, which puts the marks back for the deletion
    // checks.
    p.Lock(false);
    set->Suppress(false);
    list->Regenerate();
    ASSERT_TRUE(Marked(*set, p.part->GetFace(1)));
    set->PreDelete(true, true);   // deleted for a regeneration: the marks stay
    EXPECT_TRUE(Marked(*set, p.part->GetFace(1)));
    // The second argument alone decides here: with false the marks go, also on the instance that
    // was locked before and is open again.
    set->PreDelete(true, false);
    EXPECT_FALSE(Marked(*set, p.part->GetFace(1)));
    EXPECT_FALSE(Marked(*set, p.lockable->GetFace(1)));
}

}  // namespace

}  // namespace CAE_TEST_FILE
