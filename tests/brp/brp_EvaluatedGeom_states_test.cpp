// The evaluated geometry over real part models: its copies, the cache of intermediate states
// and resetting to them, removing set marks from every state, and its stored record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SetMarks.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace CAE_TEST_FILE {

namespace {

// The models the states are told apart by: their numbers of faces.
std::unique_ptr<gml_GeometricModel> Block() { return vtp_fixtures::ModelOf(vtp_fixtures::BlockBody()); }
std::unique_ptr<gml_GeometricModel> Split() { return vtp_fixtures::BlockTopSplit(false); }
std::unique_ptr<gml_GeometricModel> Plate() { return vtp_fixtures::ImprintedPlate(); }

// A null model gives -1, which keeps "no model" apart from an emptied model with its 0 faces.
int Faces(const gml_GeometricModel* model) { return model ? model->NumberOfFaces() : -1; }

// Records what is posted while it is alive. The constructor makes it the current sink and the
// destructor sets the sink to null rather than to an earlier one, so two of these must not be
// nested.
class Events : public cmdC_WIPSink {
public:
    Events() { cmdC_WIP::Get().SetSink(this); }
    ~Events() override { cmdC_WIP::Get().SetSink(nullptr); }
    // The text is copied into a string of its own, so the recorded entry does not depend on the
    // event after the call returns.
    void Post(const cmdC_WIPEvent& e) override { seen.push_back({e.kind, e.text.c_str()}); }
    std::vector<std::pair<cmdC_WIPEvent::Kind, std::string>> seen;
};

// Makes the emptying of the model fail, as an exhausted memory would.
class FailingReset : public brp_EvaluatedGeom {
public:
    using brp_EvaluatedGeom::brp_EvaluatedGeom;

protected:
    // ResetToLastStoredState reaches this virtual step on its way to restoring a state, so
    // throwing here interrupts a reset after it has begun.
    void MakeModelEmpty(gml_GeometricModel&) override { throw std::bad_alloc(); }
};

// Holds three source models that the tests only copy from. Since a model is recognised by its face
// count alone, the fixture is usable only if the three counts differ from one another.
class BrpEvaluatedGeomStates : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        block = Block();
        split = Split();
        plate = Plate();
        // Skipping in SetUp also keeps the test body from running, so the tests may dereference
        // the three models without checking them.
        if (!block || !split || !plate) GTEST_SKIP() << "the kernel refused a fixture body";
        // If two counts were equal, a reset that restored the wrong state would go unnoticed.
        ASSERT_NE(Faces(block.get()), Faces(split.get()));
        ASSERT_NE(Faces(block.get()), Faces(plate.get()));
        ASSERT_NE(Faces(split.get()), Faces(plate.get()));
    }
    // Makes the geometry's current model a copy of the model.
    static void Become(brp_EvaluatedGeom& geom, const gml_GeometricModel& model) { *geom.GetGM() = model; }

    std::unique_ptr<gml_GeometricModel> block, split, plate;
};

// A reset drops the states with an id above the given feature and restores the highest one left.
// The cases differ in what remains: a state, nothing at all, or a reset to -1, which empties the
// model.
TEST_F(BrpEvaluatedGeomStates, ResettingRestoresTheLatestStateNotAboveTheFeature) {
    struct Case {
        const char* name;
        std::vector<int> cached;   // feature ids; the states are block, split, plate in turn
        int resetTo;
        int restored;              // index into the states; -1 none (an empty model)
        bool exists;
        std::vector<int> left;
    };
    // With 6 and 9 cached and a reset to 7, state 9 is dropped and 6, the block, is restored. With
    // only 9 nothing is left and the geometry has no model, whereas a reset to -1 keeps the model
    // object and empties it. In the last case 3 was cached second, so the split model comes back:
    // the feature id decides, not the order of caching.
    const std::vector<Case> cases = {
        {"3 and 5, reset to 7", {3, 5}, 7, 1, true, {3, 5}},
        {"6 and 9, reset to 7", {6, 9}, 7, 0, true, {6}},
        {"only 9, reset to 7", {9}, 7, -1, false, {}},
        {"3 and 5, reset to -1", {3, 5}, -1, -1, true, {}},
        {"5 and 3 cached in turn, reset to 4", {5, 3}, 4, 1, true, {3}},
    };
    const gml_GeometricModel* states[] = {block.get(), split.get(), plate.get()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brp_EvaluatedGeom geom(1000, new gml_GeometricModel(*plate));
        for (std::size_t i = 0; i < c.cached.size(); ++i) {
            // AddIntermediateState caches a copy of the current model, so the model has to be
            // changed before each call.
            Become(geom, *states[i]);
            geom.AddIntermediateState(c.cached[i]);
        }
        // No case caches more than two states, so the plate is never an expected result, and a
        // reset that does nothing is noticed.
        Become(geom, *plate);
        // Set only after the states were cached. Finding 4 again after the reset shows that the
        // facet level belongs to the held model and is not overwritten from the restored state.
        geom.GetGM()->SetFacetLevel(4);
        const gml_GeometricModel* held = geom.ConstGetGM();

        geom.ResetToLastStoredState(c.resetTo);
        // Goes through every id used in the table, so it also catches a state that appears under
        // an id the case never cached.
        for (int id : {3, 5, 6, 9}) {
            const bool kept = std::find(c.left.begin(), c.left.end(), id) != c.left.end();
            EXPECT_EQ(geom.StateExists(id), kept) << id;
        }
        // With no state left the geometry has no model to compare, so the remaining checks are
        // skipped.
        if (!c.exists) {
            EXPECT_EQ(geom.ConstGetGM(), nullptr);
            continue;
        }
        ASSERT_EQ(geom.ConstGetGM(), held);   // restored in place
        EXPECT_EQ(Faces(held), c.restored < 0 ? 0 : Faces(states[c.restored]));
        EXPECT_EQ(held->GetFacetLevel(), 4);
    }
}

TEST_F(BrpEvaluatedGeomStates, AStateIsCachedOnceBetweenMilestonesAndReportedAtLevelFive) {
    brp_EvaluatedGeom geom(12, new gml_GeometricModel(*block));
    Events events;
    // The debug flags are global, so the level is raised just for the call under test and put back
    // to 0 right after it.
    typ_DebugFlags::SetDebugFlags(769, 5);
    geom.AddIntermediateState(5);
    typ_DebugFlags::SetDebugFlags(769, 0);
    Become(geom, *split);
    geom.AddIntermediateState(5);   // already cached: the first copy stays
    using E = cmdC_WIPEvent;
    // The list is compared after both calls, so it also shows that the second call, for a state
    // already cached, posts nothing at all.
    const std::vector<std::pair<E::Kind, std::string>> expected = {
        {E::kVerbose, "Adding state for instId = 12 featId = 5"},
        {E::kMilestone, "Caching geometric state..."},
        {E::kMilestone, " "},
    };
    EXPECT_EQ(events.seen, expected);
    // The current model is the split one by now. Getting the block's face count back proves that
    // the second call did not overwrite the cached copy.
    geom.ResetToLastStoredState(5);
    EXPECT_EQ(Faces(geom.ConstGetGM()), Faces(block.get()));

    // At level five a reset names the states it drops, the last first.
    geom.AddIntermediateState(3);
    // The cache now holds 3, 5 and 9. A reset to 4 drops 9 and then 5, which gives the list "9 5 "
    // with a space after each id, and keeps 3.
    geom.AddIntermediateState(9);
    // Removes the events of the earlier calls so that the deletion message can be expected at the
    // front.
    events.seen.clear();
    typ_DebugFlags::SetDebugFlags(769, 5);
    geom.ResetToLastStoredState(4);
    typ_DebugFlags::SetDebugFlags(769, 0);
    ASSERT_FALSE(events.seen.empty());
    EXPECT_EQ(events.seen.front().second, "Deleting states for instId = 12 feature ids = 9 5 ");
    EXPECT_TRUE(geom.StateExists(3));

    // State 3 is still cached here, so the clearing further down has 2, 3 and 8 to remove.
    geom.AddIntermediateState(5);
    geom.DeleteState(5);
    EXPECT_FALSE(geom.StateExists(5));
    geom.AddIntermediateState(2);
    geom.AddIntermediateState(8);
    geom.ClearIntermediateStates();
    EXPECT_EQ(geom.NumStates(), 0);
}

// A reset to 5 would normally restore 3 and drop 9. That 9 is still there afterwards shows that
// states are dropped only once the restoring has succeeded, while the current model is given up on
// failure.
TEST_F(BrpEvaluatedGeomStates, AFailedResetLeavesNoModelAndTheCacheAsItWas) {
    FailingReset geom(1000, new gml_GeometricModel(*block));
    geom.AddIntermediateState(3);
    geom.AddIntermediateState(9);
    try {
        geom.ResetToLastStoredState(5);
        FAIL() << "no exception";
    } catch (const nex_TextException& e) {
        // The bad_alloc does not reach the caller as such: the reset turns it into a text
        // exception. Its file and line are compared as fixed values, so they are part of the
        // expected behaviour and do not follow edits in the source.
        EXPECT_EQ(std::string(e.Text().c_str()), "Failed to reset to last stored state.");
        EXPECT_EQ(std::string(e.File().c_str()), "brp/impl/brp_EvaluatedGeom");
        EXPECT_EQ(e.Line(), 496);
    }
    EXPECT_EQ(geom.ConstGetGM(), nullptr);
    EXPECT_FALSE(geom.IsGeomLoaded());
    EXPECT_TRUE(geom.StateExists(3));
    EXPECT_TRUE(geom.StateExists(9));
}

TEST_F(BrpEvaluatedGeomStates, ACopyEitherSharesTheModelOrOwnsAnInstanceCopy) {
    brp_EvaluatedGeom none(1000);
    // With no model there is nothing to share, so even a sharing copy counts as an owner.
    std::unique_ptr<brp_EvaluatedGeom> emptyShare(none.Copy(true, 3));
    EXPECT_EQ(emptyShare->ConstGetGM(), nullptr);
    EXPECT_TRUE(emptyShare->IsGMOwner());

    brp_EvaluatedGeom geom(1000, new gml_GeometricModel(*block));
    // Cached only so that the copies made below can be seen not to carry it.
    geom.AddIntermediateState(4);
    std::unique_ptr<brp_EvaluatedGeom> sharer(geom.Copy(true, 3));
    EXPECT_EQ(sharer->InstanceId(), 3u);
    EXPECT_FALSE(sharer->IsGMOwner());
    EXPECT_EQ(sharer->ConstGetGM(), geom.ConstGetGM());
    // GetGM gives access for changing and answers null for a sharer, while ConstGetGM still lets
    // it read the shared model.
    EXPECT_EQ(sharer->GetGM(), nullptr);
    // Every changing operation of a sharer does nothing.
    sharer->AddIntermediateState(6);
    EXPECT_FALSE(sharer->StateExists(6));
    // Each of these calls would leave a trace if it took effect: the replacement would give the
    // split model's face count and the reset to -1 would give 0.
    sharer->ReplaceGM(new gml_GeometricModel(*split));
    sharer->ResetToLastStoredState(-1);
    sharer->SetGranularity(5);
    EXPECT_EQ(Faces(sharer->ConstGetGM()), Faces(block.get()));

    std::unique_ptr<brp_EvaluatedGeom> own(geom.Copy(false, 3));
    EXPECT_TRUE(own->IsGMOwner());
    ASSERT_NE(own->ConstGetGM(), nullptr);
    EXPECT_NE(own->ConstGetGM(), geom.ConstGetGM());
    EXPECT_EQ(Faces(own->ConstGetGM()), Faces(block.get()));
    EXPECT_FALSE(own->StateExists(4));   // states are never copied

    // The list's copy: the same handle and time stamp, no states.
    ftr_FeatureList list;
    // This overload returns the base type, so the result has to go through Cast before its model
    // can be read.
    std::unique_ptr<ftr_EvaluatedData> same(geom.Copy(list));
    const brp_EvaluatedGeom* sameGeom = brp_EvaluatedGeom::Cast(same.get());
    ASSERT_NE(sameGeom, nullptr);
    EXPECT_EQ(sameGeom->ConstGetGM(), geom.ConstGetGM());
    EXPECT_EQ(sameGeom->TimeStamp(), geom.TimeStamp());
    EXPECT_FALSE(sameGeom->StateExists(4));

    // Rewiring gives a private model and drops the states.
    const gml_GeometricModel* before = geom.ConstGetGM();
    // The geometry moves to a model of its own while the sharer keeps the earlier one. That model
    // lives on through the sharer, which is why the pointer taken before can still be compared.
    geom.Rewire();
    EXPECT_NE(geom.ConstGetGM(), before);
    EXPECT_EQ(Faces(geom.ConstGetGM()), Faces(block.get()));
    EXPECT_EQ(geom.NumStates(), 0);
    EXPECT_EQ(sharer->ConstGetGM(), before);
}

TEST_F(BrpEvaluatedGeomStates, SetMarksGoFromTheBodyAndWithTheFlagFromEveryState) {
    // A new geometry for each flag value, because the marks and the cached state of one pass must
    // not reach the other.
    for (bool allStates : {false, true}) {
        SCOPED_TRACE(allStates);
        brp_EvaluatedGeom geom(1000, new gml_GeometricModel(*plate));
        auto mark = [&] {
            omu_ObjVarray<gml_GeometricComponent> faces;
            // ConstGetGM hands out const faces, while the list passed to gml_InstallSidedSet takes
            // components that may be changed.
            faces.append(const_cast<gml_FaceGI*>(geom.ConstGetGM()->GetFace(1)));
            omu_Varray<int> values;
            values.append(0);
            gml_InstallSidedSet(faces, 31, values, SPLIT_VOLATILE, MERGE_VOLATILE, gml_ReinfNames());
        };
        // The mark has to be set before the state is cached, so that the cached copy carries it as
        // well.
        mark();
        geom.AddIntermediateState(3);
        geom.DeleteSetAttributes(31, allStates);
        EXPECT_FALSE(gml_ComponentInSets(geom.ConstGetGM()->GetFace(1), cow_List<int>{31}, false));
        // Bringing the state back makes its marks readable through the current model. The mark is
        // there again when only the body was cleaned and gone when the flag reached the states.
        geom.ResetToLastStoredState(3);
        EXPECT_EQ(gml_ComponentInSets(geom.ConstGetGM()->GetFace(1), cow_List<int>{31}, false), !allStates);
    }
}

TEST_F(BrpEvaluatedGeomStates, AStoredGeometryLoadsItsModelOnFirstAccess) {
    // The model's classes come with the model module; ours are registered by hand until the
    // module registers them itself.
    static int counter = 0;
    gml_initialize(counter);
    ftr_EvaluatedData::RegisterClasses();
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    registrar.initClassMetadata(&brp_EvaluatedGeom::BuildClassMetadata, 3);
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(brp_EvaluatedGeom::TypeId());
    ASSERT_NE(md, nullptr);
    // Class number 2 of module 776, so 776 * 65536 + 2 = 50855938.
    EXPECT_EQ(brp_EvaluatedGeom::TypeId(), 776u * 65536u + 2u);
    EXPECT_EQ(md->Name(), "brp_EvaluatedGeom");
    EXPECT_EQ(md->Version(), 800u);
    EXPECT_EQ(md->BaseTypeId(), ftr_EvaluatedData::TypeId());
    // The order counts as well as the names and types: each attribute's index must equal its place
    // in this list.
    const std::vector<std::pair<std::string, int>> schema = {{"_gmExists", 13}, {"_gmAdo", 15}, {"_gmOwner", 13}};
    ASSERT_EQ(md->Attributes().size(), schema.size());
    for (std::size_t i = 0; i < schema.size(); ++i) {
        EXPECT_EQ(md->Attributes()[i].handle.Name(), schema[i].first);
        EXPECT_EQ(md->Attributes()[i].handle.Index(), static_cast<int>(i));
        EXPECT_EQ(md->Attributes()[i].type, schema[i].second);
    }

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("brp_evalgeom_" + std::to_string(::getpid()) + ".mdb")).string();
    const std::string copyPath = path + ".copy";
    std::filesystem::remove(path);
    std::filesystem::remove(copyPath);
    const gsl_BBox box = block->GetBBox();
    {
        brp_EvaluatedGeom geom(1000, new gml_GeometricModel(*block));
        // The geometry is saved and destroyed within this block, so its model is not part of the
        // session count taken next.
        bas_Mdb::Create(path)->Save("geometry", geom);
    }
    // The count is for the whole session and includes the fixture's models, so the checks below
    // compare against this value rather than against zero.
    const int live = gml_GeometricModel::GetTotalNumberOfGmsInSession();
    {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<brp_EvaluatedGeom> read(mdb->LoadRoot<brp_EvaluatedGeom>("geometry"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->InstanceId(), 1000u);
        EXPECT_TRUE(read->IsGMOwner());
        EXPECT_FALSE(read->IsGeomLoaded());
        // Written unread: the model is passed through without loading.
        bas_Mdb::Create(copyPath)->Save("geometry", *read);
        EXPECT_FALSE(read->IsGeomLoaded());
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live);
        // Made while the model is still unread. The sharer later sees the very model that the
        // other geometry loads, so the two share the means of loading and not just a pointer.
        std::unique_ptr<brp_EvaluatedGeom> sharer(read->Copy(true, 4));
        // This is the access that loads the model, raising the session count by exactly one.
        const gml_GeometricModel* model = read->ConstGetGM();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(read->IsGeomLoaded());
        EXPECT_EQ(read->ConstGetGM(), model);   // loaded once
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live + 1);
        EXPECT_EQ(Faces(model), Faces(block.get()));
        EXPECT_EQ(model->GetBBox().Min(), box.Min());
        EXPECT_EQ(model->GetBBox().Max(), box.Max());
        EXPECT_EQ(sharer->GetGM(), nullptr);
        EXPECT_EQ(sharer->ConstGetGM(), model);
    }
    {
        auto mdb = bas_Mdb::Open(copyPath);
        std::unique_ptr<brp_EvaluatedGeom> read(mdb->LoadRoot<brp_EvaluatedGeom>("geometry"));
        ASSERT_NE(read, nullptr);
        // The face count shows that a model passed on without being read is complete in the second
        // database.
        EXPECT_EQ(Faces(read->ConstGetGM()), Faces(block.get()));
    }
    {
        // A model with virtual topology comes back with its real components only; the first
        // access builds its virtual components from the marks on its entities, and later
        // accesses keep those same components.
        std::unique_ptr<gml_GeometricModel> soft = vtp_fixtures::BlockTopSplit(false, true);
        ASSERT_NE(soft, nullptr);
        soft->AddAndSynchPersIds(nullptr);
        vtp_VirtualDomain domain(0);
        vtp_fixtures::FillSplitDomain(*soft, domain);
        vtp_ComponentBuilder().BuildVirtualComps(domain, soft.get(), 7);
        // Without virtual components in the source model, the comparisons after loading would
        // prove nothing.
        ASSERT_TRUE(soft->GetVirtualCompIntegrator() && soft->GetVirtualCompIntegrator()->HasVirtualComps());
        // Both counts are taken now because the model is handed over to the geometry below and is
        // gone once that has been saved.
        const int faces = soft->NumberOfFaces();
        const int builtFaces = soft->GetVirtualCompIntegrator()->VirtualComps(FACE_TYPE).length();
        ASSERT_GE(builtFaces, 1);
        {
            // The release passes the raw pointer to the geometry and leaves the local pointer
            // null, so the model has a single owner.
            brp_EvaluatedGeom geom(1000, soft.release());
            bas_Mdb::Create(path)->Save("geometry", geom);
        }
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<brp_EvaluatedGeom> read(mdb->LoadRoot<brp_EvaluatedGeom>("geometry"));
        ASSERT_NE(read, nullptr);
        EXPECT_FALSE(read->IsGeomLoaded());
        const gml_GeometricModel* model = read->ConstGetGM();
        ASSERT_NE(model, nullptr);
        const gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator();
        ASSERT_TRUE(integrator && integrator->HasVirtualComps());
        EXPECT_EQ(model->NumberOfFaces(), faces);
        const int virtualFaces = integrator->VirtualComps(FACE_TYPE).length();
        EXPECT_EQ(virtualFaces, builtFaces);
        // The first merged face is remembered by address, so that a rebuild on a later access is
        // noticed even if it yields the same number of faces. The length is tested because the
        // EXPECT above does not stop the test on failure.
        const gml_GeometricComponent* merged = virtualFaces > 0 ? integrator->VirtualComps(FACE_TYPE).at(0) : nullptr;
        EXPECT_EQ(read->ConstGetGM(), model);
        // Access for changing must return the same model and must not build the virtual components
        // anew either.
        EXPECT_EQ(read->GetGM(), model);
        EXPECT_EQ(model->GetVirtualCompIntegrator(), integrator);
        // Fatal on purpose: the element access after it relies on the list still having its
        // length.
        ASSERT_EQ(integrator->VirtualComps(FACE_TYPE).length(), virtualFaces);
        if (merged) {
            EXPECT_EQ(integrator->VirtualComps(FACE_TYPE).at(0), merged);
        }
        EXPECT_EQ(model->NumberOfFaces(), faces);
    }
    {
        // A geometry without a model is stored without one and reads back without one.
        brp_EvaluatedGeom empty(7);
        bas_Mdb::Create(path)->Save("geometry", empty);
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<brp_EvaluatedGeom> read(mdb->LoadRoot<brp_EvaluatedGeom>("geometry"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ConstGetGM(), nullptr);
        // Asking for the model beforehand does not make the geometry count as loaded, since there
        // was none to load.
        EXPECT_FALSE(read->IsGeomLoaded());
    }
    // By now every block that opened one of the two databases has ended, so neither file is held
    // by a local object.
    std::filesystem::remove(path);
    std::filesystem::remove(copyPath);
}

}  // namespace

}  // namespace CAE_TEST_FILE
