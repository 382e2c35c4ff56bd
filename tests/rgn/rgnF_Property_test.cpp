// The mesh-control base: what a regeneration attaches (own members, virtual faces expanded for
// element and mesh controls, the members of listed sets), how recovery failures end, and the
// stored record.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/uti/uti_InterruptedException.h"
#include "fixtures/rgn_part_list.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_Property.h"
#include "rgn_test_support.h"
#include "vtp/impl/vtp_Face.h"

namespace CAE_TEST_FILE {

namespace {

using rgn_test::Hits;
using Attached = std::vector<std::pair<const gml_GeometricComponent*, int>>;

// A control that records what it is attached to; a test may make its input recovery fail after
// the entities it found.
class tst_Control : public rgnF_Property {
public:
    // The member's geometry and its instance id travel together in a gml_InstanceGC, so this form
    // needs no hit array and leaves the control without listed sets.
    tst_Control(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components, cax_PropertyKind kind)
        : rgnF_Property(list, components, SPLIT_VOLATILE, MERGE_VOLATILE, kind, 2, false) {}
    // Used where a test needs hits or set ids. The last argument is the dominance level, which the
    // copy and record tests read back as 1.
    tst_Control(ftr_FeatureList* list, const rgnF_HitArray* faces, const std::vector<int>& setIds,
                cax_PropertyKind kind)
        : rgnF_Property(list, nullptr, nullptr, faces, nullptr, setIds, "Ctrl", SPLIT_VOLATILE, MERGE_VOLATILE, kind,
                        1) {}
    // The uid comes from the record being read, so a loaded control keeps the identity it was
    // stored under. The base part gets its own visitor built from the same one.
    explicit tst_Control(const cls_ReadVisitor& v) : rgnF_Property(cls_ReadVisitor(v)), m_Uid(v.GetUid()) {}

    // Stores the pairs in call order and keeps repeats, so comparing the whole vector checks the
    // order and the count of attachments as well as their targets.
    bool AttachAttribute(gml_GeometricComponent* gc, int instance) override {
        attached.emplace_back(gc, instance);
        return true;
    }
    // The base recovery runs first, so out already holds the found entities when failure throws.
    // RecoveryFailures depends on this order: a failure raised before the base call would leave no
    // face to attach.
    void RecoverInput(rgnF_Recovered& out, bool includeLocked, int key) override {
        rgnF_Property::RecoverInput(out, includeLocked, key);
        if (failure) failure();
    }
    ftr_Feature* Copy() const override { return new tst_Control(*this); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // This level has no fields of its own; its row exists to lead to the rgnF_Property row. When
    // StartWrite answers false the record is not written again.
    void DBWrite(const cls_WriteVisitor& v) const override {
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        cls_WriteVisitor base(v, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    // DynTypeId, DBWrite and Build share this value, so the written row and the registered class
    // agree. It has to differ from the ids of the other test classes, which end in 1 and 2.
    static constexpr std::uint32_t TypeId() { return 0x7F310003u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<tst_Control>("tst_Control", 800u, rgnF_Property::TypeId()));
    }

    Attached attached;
    std::function<void()> failure;

private:
    cls_Uid m_Uid;
};

class PropertyTest : public rgn_test::PlateTest {
protected:
    void SetUp() override {
        PlateTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the registration would still run on a fixture that is not ready.
        if (IsSkipped()) return;
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&tst_Control::Build, 3);
    }
    // The control goes into the fixture's list and the tests use the returned pointer without
    // deleting it.
    tst_Control* Control(std::initializer_list<gml_InstanceGC> members, cax_PropertyKind kind = PROPERTY_MESH) {
        return static_cast<tst_Control*>(list->Insert(new tst_Control(list, cow_List<gml_InstanceGC>(members), kind)));
    }
    // Gives a set that holds faces and nothing else, each face paired with its instance id. Tests
    // hand the GetID of the result to a control as a listed set.
    rgn_test::Set* FaceSet(std::initializer_list<std::pair<gml_FaceGI*, unsigned>> faces) {
        Hits h;
        for (const auto& [f, instance] : faces) h.Add(h.f, f, instance);
        return static_cast<rgn_test::Set*>(list->Insert(new rgn_test::Set(
            list, nullptr, nullptr, &h.f, nullptr, nullptr, "Set", SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap())));
    }
};

TEST_F(PropertyTest, NothingFoundMeansNothingAttachedAndStillSuccess) {
    tst_Control* c = Control({gml_InstanceGC(p.moved->GetFace(1), p.movedId)});
    c->SetState(1);
    // The geometry goes away after the control was built from it. The member is still listed, but
    // recovery has no model of that instance to find it in.
    list->GetEvaluatedRep().SetGeom(p.movedId, nullptr);
    Hits none;
    auto* listed = static_cast<tst_Control*>(list->Insert(new tst_Control(list, &none.f, {4711}, PROPERTY_MESH)));
    EXPECT_TRUE(c->Regenerate(list, false));
    EXPECT_TRUE(listed->Regenerate(list, false));   // a set id without a feature adds nothing
    EXPECT_TRUE(c->attached.empty());
    EXPECT_TRUE(listed->attached.empty());
    // Regenerating without a result leaves the internal flag set.
    EXPECT_TRUE(c->IsInternal());
}

// With a virtual face over three real ones, the mesh and element kinds attach three times, to
// Child(0), Child(1) and Child(2) in that order and under the same instance id. The seam crack
// kind attaches once, to the virtual face itself, which shows that the expansion depends on the
// kind.
TEST_F(PropertyTest, ElementAndMeshControlsAttachToTheRealFacesBehindAVirtualFace) {
    gml_FaceGI* face = rgn_fixtures::MakeVirtualPlateFace(*p.moved);
    if (!face) GTEST_SKIP() << "no virtual face";
    // The static cast is unchecked and relies on the fixture returning a vtp_Face whenever it
    // returns a face.
    const auto* virt = static_cast<const vtp_Face*>(face);
    for (cax_PropertyKind kind : {PROPERTY_MESH, PROPERTY_ELEMENT, PROPERTY_SEAM_CRACK}) {
        SCOPED_TRACE(kind);
        // A new control per kind starts with an empty attached list, so one pass cannot add to
        // what the next one compares.
        tst_Control* c = Control({gml_InstanceGC(face, p.movedId)}, kind);
        EXPECT_TRUE(c->Regenerate(list, false));
        if (kind == PROPERTY_SEAM_CRACK) {
            EXPECT_EQ(c->attached, (Attached{{face, static_cast<int>(p.movedId)}}));
        } else {
            const int id = static_cast<int>(p.movedId);
            EXPECT_EQ(c->attached, (Attached{{virt->Child(0), id}, {virt->Child(1), id}, {virt->Child(2), id}}));
        }
    }
}

// Sets follow the order of the id list, not of their creation: the set with faces 2 is made second
// but listed first. Inside a set the lower instance id comes first. If the two ids were 1001 and
// 1002, the result would be the own face at 1000, face 2 at 1001 and 1002, then face 3 at 1001 and
// 1002.
TEST_F(PropertyTest, ListedSetsFollowTheOwnMembersSetBySetAndInstanceByInstance) {
    rgn_test::Set* nine = FaceSet({{p.lockable->GetFace(3), p.lockableId}, {p.moved->GetFace(3), p.movedId}});
    rgn_test::Set* seven = FaceSet({{p.lockable->GetFace(2), p.lockableId}, {p.moved->GetFace(2), p.movedId}});
    // Runs before the control is inserted, so the sets are regenerated while the control's
    // attachments come from the single explicit call below.
    list->Regenerate();
    Hits own;
    own.Add(own.f, p.part->GetFace(1), 1000);
    auto* c = static_cast<tst_Control*>(list->Insert(new tst_Control(
        list, &own.f, {static_cast<int>(seven->GetID()), static_cast<int>(nine->GetID())}, PROPERTY_EDGE_SEED)));
    EXPECT_TRUE(c->Regenerate(list, false));
    // Sorting the two ids keeps the expectation independent of which instance the fixture numbered
    // first.
    const unsigned first = std::min(p.movedId, p.lockableId), second = std::max(p.movedId, p.lockableId);
    auto gm = [&](unsigned id) { return p.Model(id); };
    const Attached expected = {{p.part->GetFace(1), 1000},
                               {gm(first)->GetFace(2), static_cast<int>(first)},
                               {gm(second)->GetFace(2), static_cast<int>(second)},
                               {gm(first)->GetFace(3), static_cast<int>(first)},
                               {gm(second)->GetFace(3), static_cast<int>(second)}};
    EXPECT_EQ(c->attached, expected);
}

// Three ways out of a failed recovery. Lack of memory leaves as nex_OutOfMemoryException, an
// interrupt leaves unchanged, and another standard exception is absorbed: Regenerate answers true,
// keeps its text in the message and attaches what was found before the failure.
TEST_F(PropertyTest, RecoveryFailures) {
    struct Case {
        const char* what;
        std::function<void()> failure;
        // True when an exception is expected to leave Regenerate, in which case nothing may have
        // been attached.
        bool leaves;
    };
    const Case cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, true},
        {"interrupt", [] { throw uti_InterruptedException(); }, true},
        {"other", [] { throw std::runtime_error("lost the model"); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        tst_Control* c = Control({gml_InstanceGC(p.part->GetFace(1), 1000)});
        c->failure = k.failure;
        // The branch is chosen by the text of the case, so renaming "memory" would send it to the
        // check for uti_InterruptedException.
        if (std::string(k.what) == "memory") {
            try {
                c->Regenerate(list, false);
                // Without this, a call that returned normally would pass the case unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const nex_OutOfMemoryException& e) {
                // The reported file and position are compared with literals, so code that throws
                // from another place has to change these expectations with it.
                EXPECT_EQ(std::string(e.File().CStr()), "rgn/ftr/impl/rgnF_Property");
                EXPECT_EQ(e.Line(), 164);
            }
        } else if (k.leaves) {
            EXPECT_THROW(c->Regenerate(list, false), uti_InterruptedException);
        } else {
            EXPECT_TRUE(c->Regenerate(list, false));
        }
        // Must hold on both paths: the regenerating mark is cleared even when an exception passes
        // through.
        EXPECT_FALSE(c->IsRegenerating());
        EXPECT_EQ(c->NumFaces(), 1);
        // Attaching follows recovery, so an exception that leaves during recovery comes before the
        // first AttachAttribute call.
        if (k.leaves) {
            EXPECT_TRUE(c->attached.empty());
        } else {
            EXPECT_EQ(c->attached, (Attached{{p.part->GetFace(1), 1000}}));
            EXPECT_NE(c->GetRegenerationMessage().find("Input recovery failed: lost the model"), std::string::npos)
                << c->GetRegenerationMessage();
        }
    }
}

// A copy keeps the property uid but gets a new uid for its id list. Assignment takes ids and kind
// from the source and keeps the target's own property uid.
TEST_F(PropertyTest, CopiesAssignmentAndTheSoftenKind) {
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    tst_Control a(list, &h.f, {5, 6}, PROPERTY_MESH);
    tst_Control b(list, &h.f, {3}, PROPERTY_ELEMENT);
    std::unique_ptr<tst_Control> copy(static_cast<tst_Control*>(a.Copy()));
    EXPECT_EQ(copy->PropertyUid(), a.PropertyUid());
    EXPECT_NE(copy->SetIdListUid(), a.SetIdListUid());
    EXPECT_EQ(copy->SetIds(), (std::vector<int>{5, 6}));
    EXPECT_EQ(copy->DominanceLevel(), 1u);
    // Taken before the assignment, since afterwards there would be nothing to compare the uid
    // with.
    const cls_Uid own = a.PropertyUid();
    a = b;
    EXPECT_EQ(a.SetIds(), (std::vector<int>{3}));
    EXPECT_EQ(a.PropertyKind(), PROPERTY_ELEMENT);
    EXPECT_EQ(a.PropertyUid(), own);
    // Self-assignment must not empty the id list before copying from it; {3} has to survive.
    a = a;
    EXPECT_EQ(a.SetIds(), (std::vector<int>{3}));

    // One edge serves both controls, so the difference in UseLowerDim comes from the kind alone:
    // set for soften, clear for edge seed.
    cow_List<gml_InstanceGC> edge{gml_InstanceGC(p.part->GetCoedge(1), 1000)};
    tst_Control soften(list, edge, PROPERTY_SOFTEN);
    tst_Control seed(list, edge, PROPERTY_EDGE_SEED);
    EXPECT_TRUE(soften.Edge(0)->UseLowerDim());
    EXPECT_FALSE(seed.Edge(0)->UseLowerDim());
    EXPECT_TRUE(seed.IsInternal());
    // Starts at a non-zero value so that a write to the argument, even of zero, would show. A
    // false answer leaves it untouched.
    unsigned occluded = 7;
    EXPECT_FALSE(seed.IsOccludeProp(occluded));
    EXPECT_EQ(occluded, 7u);
    EXPECT_TRUE(seed.OkToDeleteInstanceEntities());
}

TEST_F(PropertyTest, TheRecordWritesKindAndLevelBeforeTheSetIds) {
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    tst_Control with(list, &h.f, {7, 9}, PROPERTY_SWPRGN);
    tst_Control without(list, &h.f, {}, PROPERTY_MESH);
    const std::string path = Path("prop");
    bas_Mdb::Create(path)->Save({{"with", [&](const cls_WriteVisitor& v) { with.DBWrite(v); }},
                                 {"without", [&](const cls_WriteVisitor& v) { without.DBWrite(v); }}});
    auto mdb = bas_Mdb::Open(path);
    // Fetched by the property uid, this is the row of the rgnF_Property level, not the tst_Control
    // row above it.
    std::shared_ptr<const cls_Record> record = mdb->Store().Fetch(with.PropertyUid().Value());
    ASSERT_NE(record, nullptr);
    // Collects the underscore names in stored order, which makes the comparison sensitive to the
    // order of writing.
    std::vector<std::string> order;
    for (const auto& field : record->fields)
        if (field.first[0] == '_') order.push_back(field.first);
    EXPECT_EQ(order, (std::vector<std::string>{"_property_kind", "_dominance_level", "_set_ids"}));
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(rgnF_Property::TypeId());
    ASSERT_NE(md, nullptr);
    // The registered order differs from the written one: _set_ids is the first attribute here but
    // the last of the three in the record.
    EXPECT_EQ(md->Attributes().at(0).handle.Name(), "_set_ids");

    std::unique_ptr<tst_Control> back(mdb->LoadRoot<tst_Control>("with"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->SetIds(), (std::vector<int>{7, 9}));
    EXPECT_EQ(back->PropertyKind(), PROPERTY_SWPRGN);
    EXPECT_EQ(back->DominanceLevel(), 1u);
    // Loading restores the uid of the id list, whereas Copy makes a new one.
    EXPECT_EQ(back->SetIdListUid(), with.SetIdListUid());
    std::shared_ptr<const cls_Record> empty = mdb->Store().Fetch(without.PropertyUid().Value());
    ASSERT_NE(empty, nullptr);
    const cls_Value* ids = empty->Find("_set_ids");
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->GetKind(), cls_Value::Ref);   // an empty list is still a list object
    std::unique_ptr<tst_Control> emptyBack(mdb->LoadRoot<tst_Control>("without"));
    ASSERT_NE(emptyBack, nullptr);
    EXPECT_TRUE(emptyBack->SetIds().empty());
}

// The constructor accepts 99 and the error appears on saving, when the number has no permitted
// name. Reading fails on the stored text instead, so the two messages differ.
TEST_F(PropertyTest, AKindOutsideTheTableFailsWritingAndReading) {
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    tst_Control bad(list, &h.f, {}, static_cast<cax_PropertyKind>(99));
    try {
        bas_Mdb::Create(Path("badkind"))->Save("c", bad);
        ADD_FAILURE() << "wrote kind 99";
    } catch (const omu_ValueErrorException& e) {
        // A search for the beginning of the message leaves the list of permitted names after it
        // free to change.
        EXPECT_NE(std::string(e.what()).find("omu_PrimEnum(Enum) - Enum value not allowed: 99  Permissible: "),
                  std::string::npos)
            << e.what();
    }
    tst_Control good(list, &h.f, {}, PROPERTY_MESH);
    // One pass replaces the stored kind with an unknown name, the other erases the field, for
    // which the reader reports 0.
    for (const char* stored : {"PROPERTY_BOGUS", ""}) {
        SCOPED_TRACE(stored);
        const std::string path = Path(*stored ? "bogus" : "missing");
        bas_Mdb::Create(path)->Save("c", good);
        {
            // The inner block lets go of this handle before the file is opened again for loading.
            auto mdb = bas_Mdb::Open(path);
            cls_Record record = *mdb->Store().Fetch(good.PropertyUid().Value());
            if (*stored)
                record.Set("_property_kind", cls_Value::MakeText(stored));
            else
                record.Erase("_property_kind");
            // Stored under the same uid, type and version, so the edited row takes the place of
            // the original and the root still leads to it.
            mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
        }
        try {
            std::unique_ptr<tst_Control>(bas_Mdb::Open(path)->LoadRoot<tst_Control>("c"));
            ADD_FAILURE() << "read a bad kind";
        } catch (const omu_ValueErrorException& e) {
            const std::string expected = std::string("omu_PrimEnum(const cow_String&) - str not allowed: ") +
                                         (*stored ? stored : "0") + "  Permissible: PROPERTY_NONE";
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
