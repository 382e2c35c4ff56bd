// Surfaces: every member keeps the side it was picked with, through construction, copying,
// appending, the side updates, dropped instances, regeneration and the stored record.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "aci/impl/aci_caxSidedSet.h"
#include "app/bas/bas_Mdb.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_EntityList.h"
#include "fixtures/rgn_part_list.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using rgn_test::Hits;
using Sides = std::vector<int>;

// The two halves of the component's pair go to ftr_PersId in reverse, second before first. An id
// built in pair order would be a different key, and the split table in the first test would miss
// its face.
ftr_PersId PersIdOf(const gml_GeometricComponent* gc) {
    const cax_PersId id = gc->GetPersId();
    return ftr_PersId(id.second, id.first);
}

class SidedSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = rgn_fixtures::MakePartList();
        // GTEST_SKIP returns from SetUp and the test body is then not run, so no test sees the
        // null list.
        if (!p.Ok()) GTEST_SKIP() << "the kernel refused the plate";
        list = p.list.get();
    }
    // Faces 1 (side 106) and 2 (no side) of the part, face 1 of the moved instance (107), an
    // edge (108) and a vertex without side.
    rgnF_SidedSet* Make(Hits& h) {
        // The order of the hits fixes the order of the sides. The face hits give 106, then 116
        // because Add falls back to kNoSurfType when no side is passed, then 107.
        h.Add(h.f, p.part->GetFace(1), 1000, false, 106);
        h.Add(h.f, p.part->GetFace(2), 1000);
        h.Add(h.f, p.moved->GetFace(1), p.movedId, false, 107);
        h.Add(h.e, p.part->GetCoedge(1), 1000, false, 108);
        h.Add(h.v, p.part->GetVertex(1), 1000);
        return static_cast<rgnF_SidedSet*>(
            list->Insert(new rgnF_SidedSet(list, &h.v, &h.e, &h.f, &h.c, "Skin", SPLIT_VOLATILE, MERGE_VOLATILE)));
    }
    // Owns the feature list; the raw pointer below only borrows it and is valid as long as this
    // member lives.
    rgn_fixtures::PartList p;
    ftr_FeatureList* list = nullptr;
};

TEST_F(SidedSetTest, SidesFollowTheHitsAndStayParallelToTheDescriptors) {
    Hits h;
    rgnF_SidedSet* s = Make(h);
    EXPECT_EQ(s->SetTypeBits(), 1 | 8);
    EXPECT_TRUE(s->IsSurfaceRegion());
    EXPECT_EQ(s->IdMapSuffix(), "!!Surface!!");
    EXPECT_EQ(s->Sides(rgnF_GeomSet::FACES), (Sides{106, 116, 107}));
    EXPECT_EQ(s->Sides(rgnF_GeomSet::EDGES), (Sides{108}));
    EXPECT_EQ(s->Sides(rgnF_GeomSet::VERTICES), (Sides{116}));
    EXPECT_TRUE(s->Sides(rgnF_GeomSet::CELLS).empty());
    // The index is zero-based within the kind, so 2 is the third face, the one of the moved
    // instance. Kinds 0 and 5 below answer 0, not the 116 that stands for a member without a side.
    EXPECT_EQ(s->GetFlip(FACE_TYPE, 2), 107);
    EXPECT_EQ(s->GetFlip(COEDGE_TYPE, 0), 108);
    EXPECT_EQ(s->GetFlip(gml_CompType(0), 0), 0);
    EXPECT_EQ(s->GetFlip(gml_CompType(5), 0), 0);

    // Copies keep the sides and the own uid, with fresh list uids.
    std::unique_ptr<rgnF_SidedSet> copy(static_cast<rgnF_SidedSet*>(s->Copy()));
    // The copy was not inserted in the list, so the unique_ptr has to free it.
    EXPECT_EQ(copy->Sides(rgnF_GeomSet::FACES), s->Sides(rgnF_GeomSet::FACES));
    EXPECT_EQ(copy->SidedSetUid(), s->SidedSetUid());
    EXPECT_NE(copy->SideListUid(2), s->SideListUid(2));

    // Appending adds one side per hit.
    Hits more;
    more.Add(more.f, p.part->GetFace(3), 1000, false, 107);
    more.Add(more.v, p.part->GetVertex(2), 1000, false, 109);
    // The edge and cell arrays are empty here. Faces grow from three to four and vertices from one
    // to two, each new side going to the end of its kind.
    s->AppendRecords(list, more.v, more.e, more.f, more.c);
    EXPECT_EQ(s->NumFaces(), 4);
    EXPECT_EQ(s->Sides(rgnF_GeomSet::FACES), (Sides{106, 116, 107, 107}));
    EXPECT_EQ(s->Sides(rgnF_GeomSet::VERTICES), (Sides{116, 109}));

    // A split face hands its side to both pieces.
    rgnF_PersIdTables tables;
    // The table is filed under instance 1000 and maps face 1 to itself and face 3. Its one record
    // becomes two in the same place, so 106 turns into 106, 106 and four faces become five. Face 3
    // was already appended with 107 and stays as a separate member; duplicates are not merged.
    tables.faces[1000].Insert(PersIdOf(p.part->GetFace(1)),
                              cow_List<ftr_PersId>{PersIdOf(p.part->GetFace(1)), PersIdOf(p.part->GetFace(3))});
    s->Update(tables);
    EXPECT_EQ(s->NumFaces(), 5);
    EXPECT_EQ(s->Sides(rgnF_GeomSet::FACES), (Sides{106, 106, 116, 107, 107}));

    // Kinds outside the table change nothing; an empty face array leaves no face sides.
    omu_Varray<int> values;
    values.append(5);
    s->UpdateSurfType(gml_CompType(0), values);
    s->UpdateSurfType(gml_CompType(5), values);
    EXPECT_EQ(s->Sides(rgnF_GeomSet::VERTICES), (Sides{116, 109}));
    // Only the sides are cleared. The five face descriptors stay, so after this call the two are
    // no longer of equal length.
    s->UpdateSurfType(FACE_TYPE, omu_Varray<int>());
    EXPECT_TRUE(s->Sides(rgnF_GeomSet::FACES).empty());
    EXPECT_EQ(s->NumFaces(), 5);
}

TEST_F(SidedSetTest, DroppingAnInstanceKeepsTheOtherSidesInOrder) {
    Hits h;
    rgnF_SidedSet* s = Make(h);
    omi_BlkBitVect unused;
    unused.Set(static_cast<int>(p.lockableId));
    // Bits are instance ids. No member belongs to this instance, so the answer is false and
    // nothing moves; the moved instance below owns the third face, so there the answer is true.
    EXPECT_FALSE(s->DeleteInstanceEntities(unused));
    EXPECT_EQ(s->Sides(rgnF_GeomSet::FACES), (Sides{106, 116, 107}));
    omi_BlkBitVect moved;
    moved.Set(static_cast<int>(p.movedId));
    EXPECT_TRUE(s->DeleteInstanceEntities(moved));
    EXPECT_EQ(s->NumFaces(), 2);
    EXPECT_EQ(s->Sides(rgnF_GeomSet::FACES), (Sides{106, 116}));
    EXPECT_EQ(s->Sides(rgnF_GeomSet::EDGES), (Sides{108}));
}

TEST_F(SidedSetTest, ARegeneratedSurfaceInstallsEachMemberWithItsSideAndKeepsItsBodyFlag) {
    Hits h;
    rgnF_SidedSet* s = Make(h);
    // Set before regenerating, to show that regeneration does not put the flag back.
    s->SetIsBodySet(false);
    list->Regenerate();
    EXPECT_EQ(s->GetRegenerationMessage(), "");
    EXPECT_FALSE(s->IsBodySetFlag());
    for (int run = 0; run < 2; ++run) {   // captured, then through the descriptors
        cax_BODY body = p.part->GetCaxBody();
        cax_IntArray ids = cax_CreateIntArray(1);
        ids.items[0] = static_cast<int>(s->GetID());
        // The two records order their fields differently: the entity list has its pointer first,
        // the int array its count. Both start empty and are filled by the retrieval.
        cax_ENTITY_LIST carriers{nullptr, 0};
        cax_IntArray sides{0, nullptr};
        cax_SidedSet_RetrieveCarriers(&body, &ids, &carriers, &sides, 0);
        std::map<const void*, int> byEntity;
        // Carriers and sides run in parallel. Keying by entity makes the check independent of the
        // order of retrieval, and an entity that was not retrieved reads as 0, which fails against
        // the expected side.
        for (int i = 0; i < carriers.count; ++i) byEntity[carriers.items[i]] = sides.items[i];
        EXPECT_EQ(byEntity[p.part->GetFace(1)->CaxRepresentation().entity], 106);
        EXPECT_EQ(byEntity[p.part->GetFace(2)->CaxRepresentation().entity], 116);
        EXPECT_EQ(byEntity[p.part->GetCoedge(1)->CaxRepresentation().entity], 108);
        cax_ClearEntityList(&carriers);
        cax_ClearIntArray(&sides);
        cax_ClearIntArray(&ids);
        // Prepares the second pass; the regeneration after that pass is not checked.
        list->Regenerate();
    }
}

TEST_F(SidedSetTest, ASurfaceReadBackHasTheSameSides) {
    Hits h;
    rgnF_SidedSet* s = Make(h);
    const std::string path = rgn_test::DbPath("sided");
    std::filesystem::remove(path);
    bas_Mdb::Create(path)->Save("s", *s);
    std::unique_ptr<rgnF_SidedSet> back(bas_Mdb::Open(path)->LoadRoot<rgnF_SidedSet>("s"));
    // Removed before the assertion, which would leave the test at once and the file behind. The
    // checks below therefore work on the loaded object alone.
    std::filesystem::remove(path);
    ASSERT_NE(back, nullptr);
    for (auto kind : {rgnF_GeomSet::VERTICES, rgnF_GeomSet::EDGES, rgnF_GeomSet::FACES, rgnF_GeomSet::CELLS})
        EXPECT_EQ(back->Sides(kind), s->Sides(kind)) << kind;
    EXPECT_EQ(back->SetTypeBits(), 1 | 8);
    EXPECT_EQ(back->NumFaces(), 3);
    EXPECT_EQ(back->SidedSetUid(), s->SidedSetUid());
}

}  // namespace

}  // namespace CAE_TEST_FILE
