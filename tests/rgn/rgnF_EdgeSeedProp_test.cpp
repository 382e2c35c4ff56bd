// Edge seeds and their deletion: what a regeneration leaves on the edges (the bias turned on
// reversed edges of one instance only, the coexistence of seeds), the stored record and copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/omu/omu_ValueErrorException.h"
#include "fixtures/rgn_part_list.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ControlRecords.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_DelEdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn_edge_attributes.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// An edge seed whose edge descriptors a test may move.
class tst_EdgeSeed : public rgnF_EdgeSeedProp {
public:
    using rgnF_EdgeSeedProp::rgnF_EdgeSeedProp;
    // The descriptor stays owned by the seed, so the pointer must not be kept beyond it. An index
    // outside the edges throws, because the access is checked.
    geu_EdgeDescriptor* EdgeAt(int i) { return m_Edges.at(static_cast<std::size_t>(i)).get(); }
};

// The edge-seed attributes on the edge of a coedge, in chain order.
std::vector<rgn_test::EdgeSeedAttr> SeedsOn(const gml_CoedgeGI* coedge) {
    return rgn_test::EdgeSeedsOn(coedge->CaxRepresentation());
}

// The seed the meshers read for the edge (the part seed when it has none of its own).
cax_SeedControls MesherSeed(const gml_CoedgeGI* coedge, gml_GeometricModel* model) {
    // Asks for the seed through the kernel interface with the edge and the body, so a test sees
    // what is really attached rather than what the feature holds.
    cax_ENTITY handle = coedge->CaxRepresentation();
    cax_BODY body = model->GetCaxBody();
    cax_SeedControls s;
    int status = 0, type = 0, creator = 0;
    // The interface writes status, type and creator as plain integers, hence the three locals that
    // are cast to their enumerations afterwards. The counts and sizes go straight into the record.
    cax_MeshPropUtils_GetSeedControlData(&handle, &body, &status, &type, &creator, &s.m_numElems, &s.m_approxElemSz,
                                         &s.m_lfRatio, &s.m_maxRelativeSag, &s.m_minElemSz, &s.m_minElemSzFactor);
    s.m_seedStatus = static_cast<cax_SeedStatus>(status);
    s.m_seedType = static_cast<cax_SeedType>(type);
    s.m_seedCreator = static_cast<cax_SeedCreator>(creator);
    return s;
}

// Moves the descriptor's recorded point to the normalised parameter s of the coedge and lets it
// find its edge by that point: beyond the middle, the edge reads as reversed since the pick.
void PickAt(geu_EdgeDescriptor* d, const gml_CoedgeGI* coedge, double s) {
    gsl_Point p;
    // The position between 0 and 1 is first turned into the curve's own parameter, so a value such
    // as 0.75 means the same on any edge, whatever range its curve has.
    coedge->EvaluatePosition(p, gml_CurveParameterFromNorm(coedge, s));
    d->SetPoint(p);
    d->SetUsePoint(true);
}

// Seeds and deletions are put into the feature list before use, which gives them the ids that
// decide between competing seeds. Inserting alone puts nothing on the edges: a test has to call
// Regenerate and then reads the result back from the kernel entities.
class EdgeSeedTest : public rgn_test::PlateTest {
protected:
    // The default dominance level 1 lets one seed stay on an edge; tests that want several side by
    // side pass 0. The cast back is valid because the object inserted is the one made here.
    tst_EdgeSeed* Seed(std::initializer_list<gml_InstanceGC> edges, const cax_SeedControls& seed,
                       unsigned dominance = 1) {
        return static_cast<tst_EdgeSeed*>(list->Insert(new tst_EdgeSeed(
            list, cow_List<gml_InstanceGC>(edges), seed, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_EDGE_SEED, dominance)));
    }
    rgnF_DelEdgeSeedProp* Deletion(std::initializer_list<gml_InstanceGC> edges) {
        return static_cast<rgnF_DelEdgeSeedProp*>(list->Insert(new rgnF_DelEdgeSeedProp(
            list, cow_List<gml_InstanceGC>(edges), SPLIT_COPY, MERGE_CUSTOM, PROPERTY_DEL_EDGE_SEED, 0)));
    }
    // Both instances number their coedges alike, so the same argument here and in the next
    // accessor names the matching edge of the other instance.
    gml_CoedgeGI* Moved(int i) const { return p.moved->GetCoedge(i); }
    gml_CoedgeGI* Lockable(int i) const { return p.lockable->GetCoedge(i); }

};

// Eight elements, no size and a ratio of 2.0. The ratio is what makes a turned edge visible:
// reversing the bias inverts it to 0.5. Type comes before status in this constructor, while
// gml_makeSeedControls takes status first.
const cax_SeedControls kBiased(8, 0.0, 2.0, SEED_BIASED, SEED_FIXED, USER_CREATOR);

TEST_F(EdgeSeedTest, ABiasedSeedTurnsOnlyTheEdgeReversedInItsOwnInstance) {
    // The same edge (same component index) of two instances, and a second edge of the first:
    // only the moved instance's first edge now runs against the pick.
    tst_EdgeSeed* seed = Seed({gml_InstanceGC(Moved(1), p.movedId), gml_InstanceGC(Lockable(1), p.lockableId),
                               gml_InstanceGC(Moved(2), p.movedId)},
                              kBiased);
    ASSERT_EQ(seed->NumEdges(), 3);
    // The test needs this equality: with equal component indices, a record of reversed edges kept
    // by index alone would turn the other instance's edge as well.
    ASSERT_EQ(Moved(1)->GetGCIndex(), Lockable(1)->GetGCIndex());
    PickAt(seed->EdgeAt(0), Moved(1), 0.75);
    PickAt(seed->EdgeAt(1), Lockable(1), 0.25);
    PickAt(seed->EdgeAt(2), Moved(2), 0.3);
    seed->SetState(1);   // found through the descriptors, as after a change of the part
    EXPECT_TRUE(seed->Regenerate(list, false));

    // The attached ratio is 1 / 2.0 = 0.5 on the reversed edge, and the two others keep 2.0. Type
    // and element count are not touched by the turn.
    EXPECT_DOUBLE_EQ(MesherSeed(Moved(1), p.moved).m_lfRatio, 0.5);
    EXPECT_DOUBLE_EQ(MesherSeed(Lockable(1), p.lockable).m_lfRatio, 2.0);
    EXPECT_DOUBLE_EQ(MesherSeed(Moved(2), p.moved).m_lfRatio, 2.0);
    EXPECT_EQ(MesherSeed(Moved(1), p.moved).m_seedType, SEED_BIASED);
    EXPECT_EQ(MesherSeed(Moved(1), p.moved).m_numElems, 8);
    // The feature keeps its own ratio and the inverted value exists only on the edge. Were the
    // stored one inverted, each further regeneration would turn the bias again.
    EXPECT_DOUBLE_EQ(seed->Seed().GetLFRatio(), 2.0);
    // Reversed edges are remembered outside the single feature and asked for by instance and
    // component index together.
    EXPECT_TRUE(rgnF_EdgeSeedProp::IsFlipped(static_cast<int>(p.movedId), Moved(1)->GetGCIndex()));
    EXPECT_FALSE(rgnF_EdgeSeedProp::IsFlipped(static_cast<int>(p.lockableId), Lockable(1)->GetGCIndex()));
    const std::vector<rgn_test::EdgeSeedAttr> attrs = SeedsOn(Moved(1));
    // One attribute is expected, carrying the id, dominance level and kind of the feature that
    // attached it. Later regenerations need these to decide which seed stays.
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_EQ(attrs[0].featureId, static_cast<int>(seed->GetID()));
    EXPECT_EQ(attrs[0].dominance, 1u);
    EXPECT_EQ(attrs[0].kind, PROPERTY_EDGE_SEED);

    // The next edge-seed regeneration starts from no reversed edges.
    tst_EdgeSeed* plain = Seed({gml_InstanceGC(Moved(3), p.movedId)}, cax_SeedControls(4, SEED_FREE, USER_CREATOR));
    // This seed has nothing to do with the first edge, yet its regeneration empties the record of
    // reversed edges. Whoever needs the answer of IsFlipped has to ask before the next edge seed
    // regenerates.
    EXPECT_TRUE(plain->Regenerate(list, false));
    EXPECT_FALSE(rgnF_EdgeSeedProp::IsFlipped(static_cast<int>(p.movedId), Moved(1)->GetGCIndex()));
}

TEST_F(EdgeSeedTest, SeedsByNumberOrSizeAreNeverTurned) {
    // Both kinds carry a ratio of 2.0 although they are not biased, so that an unwanted inversion
    // would show as 0.5.
    const cax_SeedControls kinds[] = {cax_SeedControls(8, 0.0, 2.0, SEED_BY_NUMBER, SEED_FIXED, USER_CREATOR),
                                      cax_SeedControls(0, 0.5, 2.0, SEED_BY_SIZE, SEED_FREE, USER_CREATOR)};
    // Each kind gets an edge of its own, so the second seed does not meet the attribute left by
    // the first.
    int edge = 1;
    for (const cax_SeedControls& kind : kinds) {
        SCOPED_TRACE(edge);
        tst_EdgeSeed* seed = Seed({gml_InstanceGC(Moved(edge), p.movedId)}, kind);
        // At 0.8 the edge reads as reversed, the condition under which a biased seed is turned.
        PickAt(seed->EdgeAt(0), Moved(edge), 0.8);
        seed->SetState(1);
        EXPECT_TRUE(seed->Regenerate(list, false));
        const cax_SeedControls got = MesherSeed(Moved(edge), p.moved);
        EXPECT_EQ(got.m_seedType, kind.m_seedType);
        EXPECT_DOUBLE_EQ(got.m_lfRatio, 2.0);
        EXPECT_DOUBLE_EQ(got.m_approxElemSz, kind.m_approxElemSz);
        ++edge;
    }
}

TEST_F(EdgeSeedTest, CoexistenceOfSeedsOnOneEdge) {
    const cax_SeedControls four(4, SEED_FREE, USER_CREATOR), six(6, SEED_FREE, USER_CREATOR);
    // Level 1: the seed of the later (higher) feature id stays, whichever regenerates last.
    tst_EdgeSeed* low = Seed({gml_InstanceGC(p.part->GetCoedge(1), 1000)}, four, 1);
    // Inserted second, so it has the higher id. The next check makes sure of that order, since the
    // outcome rests on it.
    tst_EdgeSeed* high = Seed({gml_InstanceGC(p.part->GetCoedge(1), 1000)}, six, 1);
    ASSERT_LT(low->GetID(), high->GetID());
    // The higher id regenerates first and the lower one last. If the last to run won, the edge
    // would end with four elements; it has to keep six. The losing seed still reports success.
    EXPECT_TRUE(high->Regenerate(list, false));
    EXPECT_TRUE(low->Regenerate(list, false));
    std::vector<rgn_test::EdgeSeedAttr> on = SeedsOn(p.part->GetCoedge(1));
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].seed.GetNumElems(), 6);
    EXPECT_EQ(on[0].featureId, static_cast<int>(high->GetID()));

    // Level 0: both stay; one equal in value to one there is not attached again.
    tst_EdgeSeed* a = Seed({gml_InstanceGC(p.part->GetCoedge(2), 1000)}, four, 0);
    tst_EdgeSeed* b = Seed({gml_InstanceGC(p.part->GetCoedge(2), 1000)}, six, 0);
    EXPECT_TRUE(a->Regenerate(list, false));
    EXPECT_TRUE(b->Regenerate(list, false));
    EXPECT_EQ(SeedsOn(p.part->GetCoedge(2)).size(), 2u);
    // The edge already has seeds of four and six elements. Running the first feature again brings
    // a seed equal to the one there, so the count stays at 2 instead of growing to 3 with every
    // regeneration.
    EXPECT_TRUE(a->Regenerate(list, false));
    EXPECT_EQ(SeedsOn(p.part->GetCoedge(2)).size(), 2u);

    // The deletion takes one seed off per regeneration, a coedge standing for its edge.
    rgnF_DelEdgeSeedProp* del = Deletion({gml_InstanceGC(p.part->GetCoedge(2), 1000)});
    // Two seeds are on the edge, so the count goes from 2 to 1 to 0 over two runs, and a third run
    // finds nothing but still succeeds. To clear an edge with several level 0 seeds, one run is
    // not enough.
    EXPECT_TRUE(del->Regenerate(list, false));
    EXPECT_EQ(SeedsOn(p.part->GetCoedge(2)).size(), 1u);
    EXPECT_TRUE(del->Regenerate(list, false));
    EXPECT_TRUE(SeedsOn(p.part->GetCoedge(2)).empty());
    EXPECT_TRUE(del->Regenerate(list, false));   // nothing left: nothing happens
    // The deletion names the second edge alone, so the seed of the first must have survived all
    // three runs.
    EXPECT_EQ(SeedsOn(p.part->GetCoedge(1)).size(), 1u);
    // Called directly on an edge without seeds, the attach step also reports success, as the whole
    // regeneration did.
    EXPECT_TRUE(del->AttachAttribute(p.part->GetCoedge(2), 1000));
    unsigned occluded = 0;
    EXPECT_TRUE(del->IsOccludeProp(occluded));
    // The result comes back through the argument: a type id made of a module number times 65536
    // plus an index. It shares the module number 599 with the deletion's own type id below but has
    // another index, so the two must not be mixed up.
    EXPECT_EQ(occluded, 599u * 65536u + 10u);
    EXPECT_EQ(del->DynTypeId(), 599u * 65536u + 17u);
}

TEST_F(EdgeSeedTest, CopiesAndAssignment) {
    cax_SeedControls withPositions = kBiased;
    std::vector<double> at{0.1, 0.4};
    // The array is a count with a pointer to the values, so the 2 has to match the vector's size.
    withPositions.SetExplPosns(cax_DoubleArray{2, at.data()});
    tst_EdgeSeed a(list, cow_List<gml_InstanceGC>{gml_InstanceGC(Moved(1), p.movedId)}, withPositions, SPLIT_COPY,
                   MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1);
    // The positions given to the constructor are not taken over into this biased seed.
    EXPECT_EQ(a.Seed().GetNumExplPosns(), 0);
    std::unique_ptr<rgnF_EdgeSeedProp> copy(static_cast<rgnF_EdgeSeedProp*>(a.Copy()));
    // A copy shares the unique id of the seed but gets a new one for its position list. Code that
    // looks objects up by id must expect both.
    EXPECT_EQ(copy->EdgeSeedUid(), a.EdgeSeedUid());
    EXPECT_NE(copy->PositionListUid(), a.PositionListUid());
    EXPECT_EQ(copy->Seed(), a.Seed());
    EXPECT_EQ(copy->NumEdges(), 1);

    // Differs from the first seed in edge, controls, split and merge rules and dominance level, so
    // an assignment that forgets the controls or the level is noticed.
    tst_EdgeSeed b(list, cow_List<gml_InstanceGC>{gml_InstanceGC(Moved(2), p.movedId)},
                   cax_SeedControls(3, SEED_FREE, SYSTEM_CREATOR), SPLIT_VOLATILE, MERGE_VOLATILE,
                   PROPERTY_EDGE_SEED, 0);
    const cls_Uid own = b.EdgeSeedUid(), positions = b.PositionListUid();
    // Unlike Copy, assignment takes over the values only. Both unique ids of the target stay its
    // own, as it remains the same object.
    b = a;
    EXPECT_EQ(b.Seed(), a.Seed());
    EXPECT_EQ(b.DominanceLevel(), 1u);
    EXPECT_EQ(b.EdgeSeedUid(), own);
    EXPECT_EQ(b.PositionListUid(), positions);
    // Assigning a seed to itself must leave its controls intact, which an assignment that clears
    // the target first would not do.
    b = b;
    EXPECT_EQ(b.Seed(), a.Seed());

    rgnF_DelEdgeSeedProp del(list, cow_List<gml_InstanceGC>{gml_InstanceGC(Moved(1), p.movedId)}, SPLIT_COPY,
                             MERGE_CUSTOM, PROPERTY_DEL_EDGE_SEED, 0);
    std::unique_ptr<rgnF_DelEdgeSeedProp> delCopy(static_cast<rgnF_DelEdgeSeedProp*>(del.Copy()));
    EXPECT_EQ(delCopy->DelEdgeSeedUid(), del.DelEdgeSeedUid());
}

TEST_F(EdgeSeedTest, TheStoredRecord) {
    // The same biased controls with two positions as in the copy test, so the record can show what
    // becomes of the positions on the way to the file.
    cax_SeedControls withPositions = kBiased;
    std::vector<double> at{0.1, 0.4};
    withPositions.SetExplPosns(cax_DoubleArray{2, at.data()});
    rgnF_EdgeSeedProp seed(list, cow_List<gml_InstanceGC>{gml_InstanceGC(Moved(1), p.movedId)}, withPositions,
                           SPLIT_COPY, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1);
    rgnF_DelEdgeSeedProp del(list, cow_List<gml_InstanceGC>{gml_InstanceGC(Moved(1), p.movedId)}, SPLIT_COPY,
                             MERGE_CUSTOM, PROPERTY_DEL_EDGE_SEED, 0);
    const std::string path = Path("seed");
    // Two features are saved as two named roots of one file and are later loaded independently of
    // each other.
    bas_Mdb::Create(path)->Save({{"seed", [&](const cls_WriteVisitor& v) { seed.DBWrite(v); }},
                                 {"del", [&](const cls_WriteVisitor& v) { del.DBWrite(v); }}});
    {
        // The block closes the file again before it is copied for the edits further down.
        auto mdb = bas_Mdb::Open(path);
        // The record is fetched by the seed's own unique id, which allows looking at the raw
        // fields without going through the reader.
        std::shared_ptr<const cls_Record> record = mdb->Store().Fetch(seed.EdgeSeedUid().Value());
        ASSERT_NE(record, nullptr);
        std::vector<std::string> order;
        // Keeps the fields whose names start with an underscore, in stored order, and so leaves
        // out others such as the base part.
        for (const auto& field : record->fields)
            if (field.first[0] == '_') order.push_back(field.first);
        // Names and order are both part of the stored format. The sag and minimum size values that
        // MesherSeed reads are not among these fields, so they do not come back from a file
        // through them.
        EXPECT_EQ(order, (std::vector<std::string>{"_seed_ctrls_seedStatus", "_seed_ctrls_seedType",
                                                   "_seed_ctrls_seedCreator", "_seed_ctrls_numElems",
                                                   "_seed_ctrls_approxElemSz", "_seed_ctrls_lfRatio",
                                                   "_seed_ctrls_explPosns_values"}));
        // Enumerations are stored as text. Renaming an enumerator would therefore make existing
        // files unreadable, while changing its number would not.
        EXPECT_EQ(record->Find("_seed_ctrls_seedType")->Bytes(), "SEED_BIASED");
        std::unique_ptr<rgnF_EdgeSeedProp> back(mdb->LoadRoot<rgnF_EdgeSeedProp>("seed"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Seed(), seed.Seed());
        EXPECT_EQ(back->Seed().GetNumExplPosns(), 0);
        EXPECT_EQ(back->EdgeSeedUid(), seed.EdgeSeedUid());
        // Storing and loading keeps the id of the position list, where Copy gives a new one.
        EXPECT_EQ(back->PositionListUid(), seed.PositionListUid());
        EXPECT_EQ(back->NumEdges(), 1);
        EXPECT_EQ(back->DominanceLevel(), 1u);
        std::unique_ptr<rgnF_DelEdgeSeedProp> delBack(mdb->LoadRoot<rgnF_DelEdgeSeedProp>("del"));
        ASSERT_NE(delBack, nullptr);
        EXPECT_EQ(delBack->PropertyKind(), PROPERTY_DEL_EDGE_SEED);
    }

    // A missing ratio reads 0.0; a missing enumeration name fails the read.
    auto edited = [&](const char* field) {
        // Makes a damaged copy of the good file: one field is taken out of the seed's record and
        // the rest stays as written. The field name also names the file, so each case works on its
        // own copy and the original remains whole.
        const std::string copy = Path(field);
        std::filesystem::copy_file(path, copy);
        {
            auto mdb = bas_Mdb::Open(copy);
            cls_Record record = *mdb->Store().Fetch(seed.EdgeSeedUid().Value());
            record.Erase(field);
            // Written back under the same id, type and version, so the reader treats it as a
            // current record that happens to lack a field.
            mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
        }
        return copy;
    };
    {
        std::unique_ptr<rgnF_EdgeSeedProp> back(
            bas_Mdb::Open(edited("_seed_ctrls_lfRatio"))->LoadRoot<rgnF_EdgeSeedProp>("seed"));
        ASSERT_NE(back, nullptr);
        // A real number that is absent becomes 0.0, not the 2.0 that was written nor an error, and
        // the fields around it are still read correctly.
        EXPECT_DOUBLE_EQ(back->Seed().GetLFRatio(), 0.0);
        EXPECT_EQ(back->Seed().GetNumElems(), 8);
    }
    for (const char* field : {"_seed_ctrls_seedStatus", "_seed_ctrls_seedType", "_seed_ctrls_seedCreator"}) {
        SCOPED_TRACE(field);
        try {
            // The read has to throw. An absent name reaches the enumeration as the text "0", which
            // is in none of the three tables, hence the wording expected below.
            std::unique_ptr<rgnF_EdgeSeedProp>(bas_Mdb::Open(edited(field))->LoadRoot<rgnF_EdgeSeedProp>("seed"));
            ADD_FAILURE() << "read without " << field;
        } catch (const omu_ValueErrorException& e) {
            EXPECT_NE(std::string(e.what()).find("omu_PrimEnum(const cow_String&) - str not allowed: 0  Permissible: "),
                      std::string::npos)
                << e.what();
        }
    }

    // A value outside its table fails the write.
    cax_SeedControls bad = kBiased;
    // The constructors accept a creator outside the enumeration; the check happens when the value
    // is turned into its name, so the error first shows on saving.
    bad.m_seedCreator = static_cast<cax_SeedCreator>(7);
    rgnF_EdgeSeedProp badSeed(list, cow_List<gml_InstanceGC>{gml_InstanceGC(Moved(1), p.movedId)}, bad, SPLIT_COPY,
                              MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1);
    try {
        bas_Mdb::Create(Path("badseed"))->Save("seed", badSeed);
        ADD_FAILURE() << "wrote creator 7";
    } catch (const omu_ValueErrorException& e) {
        EXPECT_NE(std::string(e.what()).find("omu_PrimEnum(Enum) - Enum value not allowed: 7  Permissible: "),
                  std::string::npos)
            << e.what();
    }
}

TEST(SeedRecordBuilder, PositionsOnlyForStatusFourAndAList) {
    const cls_xp1DArrayListDouble list(std::vector<double>{0.2, 0.7});
    // The status decides whether the positions are taken, not the type: the type is explicit and a
    // list is given, yet with a fixed status the result has none. The other values pass through
    // unchanged.
    const cax_SeedControls plain =
        gml_makeSeedControls(SEED_FIXED, SEED_EXPLICIT, USER_CREATOR, 3, 0.5, 1.5, list);
    EXPECT_EQ(plain.GetSeedStatus(), SEED_FIXED);
    EXPECT_EQ(plain.GetSeedType(), SEED_EXPLICIT);
    EXPECT_EQ(plain.GetSeedCreator(), USER_CREATOR);
    EXPECT_EQ(plain.GetNumElems(), 3);
    EXPECT_DOUBLE_EQ(plain.GetApproxElemSz(), 0.5);
    EXPECT_DOUBLE_EQ(plain.GetLFRatio(), 1.5);
    EXPECT_EQ(plain.GetNumExplPosns(), 0);
    // Same arguments except for the status, which is cast from a plain number. Now both positions
    // arrive, in their given order, so index 1 holds 0.7.
    const cax_SeedControls four =
        gml_makeSeedControls(static_cast<cax_SeedStatus>(4), SEED_EXPLICIT, USER_CREATOR, 3, 0.5, 1.5, list);
    ASSERT_EQ(four.GetNumExplPosns(), 2);
    EXPECT_DOUBLE_EQ(four.GetExplPosns()[1], 0.7);
    // With the right status but an empty list there is nothing to take, and the count is 0.
    EXPECT_EQ(gml_makeSeedControls(static_cast<cax_SeedStatus>(4), SEED_EXPLICIT, USER_CREATOR, 3, 0.5, 1.5,
                                   cls_xp1DArrayListDouble())
                  .GetNumExplPosns(),
              0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
