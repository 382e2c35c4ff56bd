// The sketch-based feature base (slots, substitution, backup and restore, copies, records and
// the upgrade of older records) and the part-name feature base with its time stamps; the
// module's type table.
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_xp1DArrayListDouble.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "aci/impl/aci_caxModOp.h"
#include "cae/impl/CAE_Module.h"
#include "gmu/impl/gmu_Boolean.h"
#include "gmu/impl/gmu_Feature.h"
#include "gmu_test_support.h"
#include "gmu_test_sketch.h"

namespace CAE_TEST_FILE {

namespace {

using namespace gmu_test;

// The smallest concrete sketch-based feature.
class SketchFeature : public gmu_Feature {
public:
    explicit SketchFeature(ftr_FeatureList* list) : gmu_Feature(list) {}
    SketchFeature(const SketchFeature&) = default;
    // The base gets its own copy of the visitor, so v itself is still free to give the record's
    // uid to m_Uid, which is initialized after the base.
    explicit SketchFeature(const cls_ReadVisitor& v) : gmu_Feature(cls_ReadVisitor(v)), m_Uid(v.GetUid()) {}
    // Only the base part is assigned and m_Uid is left out, so the target stays the object it was
    // in the database. The copy constructor differs: it takes the uid over as well.
    SketchFeature& operator=(const SketchFeature& other) {
        gmu_Feature::operator=(other);
        return *this;
    }
    ftr_Feature* Copy() const override { return new SketchFeature(*this); }
    bool IsOk(bool) const override { return true; }
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    using gmu_Feature::SetSketch;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A false StartWrite means there is nothing to write here, so the method leaves before the
    // base part. Otherwise the base writes through a visitor of its own, opened with the type id
    // that Build registers as the base. The two must agree.
    void DBWrite(const cls_WriteVisitor& v) const override {
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        cls_WriteVisitor base(v, gmu_Feature::TypeId());
        gmu_Feature::DBWrite(base);
    }
    // The upper 16 bits hold 815 and the lower ones 90, which gives 53411930. The low part must
    // stay clear of BoolFeature's 91 and of the classes 1 to 5 that the type table test looks up.
    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 90u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<SketchFeature>("gmu_test_SketchFeature", 1, gmu_Feature::TypeId()));
    }

private:
    cls_Uid m_Uid;
};

class BoolFeature : public gmu_Boolean {
public:
    BoolFeature(ftr_FeatureList* list, const char* name) : gmu_Boolean(list, cow_String(name)) {}
    explicit BoolFeature(const cls_ReadVisitor& v) : gmu_Boolean(cls_ReadVisitor(v)), m_Uid(v.GetUid()) {}
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    // Passes straight on to the base's check, so a test can try stamp lists of its own. The list
    // is a bare pointer, and the test hands over six reals, one for each stored stamp.
    bool OutOfDate(const double* stamps) const { return IsTimeStampsOutOfDate(stamps); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& v) const override {
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        cls_WriteVisitor base(v, gmu_Boolean::TypeId());
        gmu_Boolean::DBWrite(base);
    }
    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 91u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<BoolFeature>("gmu_test_BoolFeature", 1, gmu_Boolean::TypeId()));
    }

private:
    cls_Uid m_Uid;
};

// Each test calls this first, so the tests can run alone or in any order. The counter rises only
// after the Part is built, so if that throws, the next call tries again. The three test classes
// must be registered before records of them are written and read.
void Start() {
    static int counter = 0;
    if (counter != 0) return;
    Part part;  // starts the descriptor and reference modules
    ++counter;
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&TestSketch::Build, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&SketchFeature::Build, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&BoolFeature::Build, 3);
}

gsl_Matrix Shifted(double x) { return gsl_Matrix::Translation(gsl_Vector(x, 0, 0)); }

// The caller gets a bare pointer and must see to its end: a sketch that a feature accepts is left
// to the feature, while one that is meant to be refused is held in a unique_ptr by the test.
TestSketch* Sketch(unsigned id, double shift = 0) { return new TestSketch(id, shift); }

TEST(GmuFeature, Slots) {
    Start();
    ftr_FeatureList list;
    // A new feature marks the kernel's current operation (which restarts the entity counters).
    cax_ModOp_SetGlobalCounts(5, 6, 7, 8);
    SketchFeature f(&list);
    int counts[4] = {};
    cax_ModOp_GetGlobalCounts(&counts[0], &counts[1], &counts[2], &counts[3]);
    // The counts were set to 5, 6, 7 and 8 just before the feature was built, so reading 1 four
    // times shows that the constructor restarted them.
    for (int c : counts) EXPECT_EQ(c, 1);
    EXPECT_EQ(f.GetProfileSketch(), nullptr);
    EXPECT_EQ(f.GetPathSketch(), nullptr);
    EXPECT_EQ(f.GetAcisVersion(), 17000);
    // A null sketch for slot 0 of an empty feature does not create the slot: the count checked
    // below is still 0.
    f.SetSketch(nullptr, 0);
    std::unique_ptr<TestSketch> unused(Sketch(1));
    f.SetSketch(unused.get(), -1);   // a negative index changes nothing
    EXPECT_EQ(f.SlotCount(), 0);
    TestSketch* s3 = Sketch(7);
    // Setting a slot beyond the end grows the list up to it: index 3 on an empty feature gives
    // four slots, with 0 to 2 empty.
    f.SetSketch(s3, 3);
    ASSERT_EQ(f.SlotCount(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.GetSketch(i), nullptr) << i;
    EXPECT_EQ(f.GetSketch(3), s3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.GetBackupSketch(i), nullptr) << i;
    EXPECT_EQ(f.GetPathSketch(), nullptr);
    // An index past the last slot, or a negative one, gives null just as an empty slot does, so
    // callers cannot tell these cases apart by the result.
    EXPECT_EQ(f.GetSketch(4), nullptr);
    EXPECT_EQ(f.GetSketch(-1), nullptr);

    // The same id 7 as in slot 3, set later but in a lower slot, so the search by id must go by
    // slot order and not by the order of setting. Slot 1 is also the one that GetPathSketch
    // returns.
    TestSketch* s1 = Sketch(7);
    f.SetSketch(s1, 1);
    EXPECT_EQ(f.GetPathSketch(), s1);
    EXPECT_EQ(f.GetSketchWithId(7), s1);  // the lower slot of two with one id
    EXPECT_EQ(f.GetSketchWithId(8), nullptr);
}

TEST(GmuFeature, SubstitutionKeepsTheIdAndRefusesAnotherPlacement) {
    Start();
    ftr_FeatureList list;
    SketchFeature f(&list);
    f.SetSketch(Sketch(5, 1.0), 0);
    // The shift of 1.5 against 1.0 in the slot is what gets this sketch refused. It stays with the
    // unique_ptr throughout, which holds only as long as each attempt below fails.
    std::unique_ptr<TestSketch> moved(Sketch(9, 1.5));
    EXPECT_FALSE(f.SubstituteSketch(moved.get(), 0));
    EXPECT_EQ(f.GetProfileSketch()->GetID(), 5u);
    EXPECT_FALSE(f.SubstituteSketch(nullptr, 0));
    EXPECT_FALSE(f.SubstituteSketch(moved.get(), 1));   // not a slot
    // Filling slot 2 makes slot 1 exist without a sketch, so the next call repeats the last one
    // but is refused for a different reason.
    f.SetSketch(Sketch(6), 2);
    EXPECT_FALSE(f.SubstituteSketch(moved.get(), 1));   // an empty slot
    // The placement matches the slot's shift of 1.0, so this one is accepted and passes to the
    // feature. Its own id 9 gives way to the 5 of the sketch it replaces, so lookups by id go on
    // working.
    TestSketch* same = Sketch(9, 1.0);
    ASSERT_TRUE(f.SubstituteSketch(same, 0));
    EXPECT_EQ(f.GetProfileSketch(), same);
    EXPECT_EQ(same->GetID(), 5u);
}

TEST(GmuFeature, BackupAndRestoreRenewEverySlotAndPassOverEmptyOnes) {
    Start();
    ftr_FeatureList list;
    SketchFeature f(&list);
    f.SetSketch(Sketch(1), 0);
    f.SetSketch(Sketch(3), 2);   // slot 1 stays empty
    f.Backup();
    gml_BaseSketch* b0 = f.GetBackupSketch(0);
    ASSERT_NE(b0, nullptr);
    // The backup has to be a separate object with the same id. If it were the sketch itself, the
    // edit further down would change both and Restore would have nothing to bring back.
    EXPECT_NE(b0, f.GetSketch(0));
    EXPECT_EQ(b0->GetID(), 1u);
    EXPECT_EQ(f.GetBackupSketch(1), nullptr);
    f.Backup();   // sketches are never identical: the backups are renewed
    EXPECT_NE(f.GetBackupSketch(0), nullptr);
    EXPECT_EQ(f.GetBackupSketch(2)->GetID(), 3u);

    gml_BaseSketch* before = f.GetSketch(0);
    before->SetID(11);   // an edit after the backup
    f.Restore();
    ASSERT_NE(f.GetSketch(0), nullptr);
    // The id 1 comes from the backup, and the 11 set after it is lost. The sketch is fetched again
    // through the feature because restoring renews the slots, so the older pointer must not be
    // used.
    EXPECT_EQ(f.GetSketch(0)->GetID(), 1u);
    EXPECT_EQ(f.GetSketch(1), nullptr);
    EXPECT_EQ(f.GetSketch(2)->GetID(), 3u);
}

TEST(GmuFeature, CopiesAndAssignment) {
    Start();
    ftr_FeatureList list;
    SketchFeature f(&list);
    f.SetSketch(Sketch(1), 0);
    f.Backup();
    {
        std::unique_ptr<ftr_Feature> copy(f.Copy());
        auto* c = static_cast<SketchFeature*>(copy.get());
        // The copy shares the uid but not the sketches or backups, each of which is its own
        // object. This lets the copy be destroyed at the end of the block without touching those
        // of the source.
        EXPECT_EQ(c->ObjectUid(), f.ObjectUid());
        ASSERT_NE(c->GetProfileSketch(), nullptr);
        EXPECT_NE(c->GetProfileSketch(), f.GetProfileSketch());
        EXPECT_NE(c->GetBackupSketch(0), f.GetBackupSketch(0));
    }
    // The copy is gone; the source's sketches are still its own.
    EXPECT_EQ(f.GetProfileSketch()->GetID(), 1u);

    SketchFeature target(&list);
    TestSketch* kept = Sketch(2);
    target.SetSketch(kept, 0);
    // Set to a value other than the 17000 a new feature starts with, since otherwise the
    // assignment could overwrite it unnoticed.
    target.SetAcisVersion(16000);
    // Assignment leaves the sketches, the backups and the kernel version of the target as they
    // were. Code that needs those has to go through Copy.
    target = f;
    EXPECT_EQ(target.GetProfileSketch(), kept);
    EXPECT_EQ(target.GetBackupSketch(0), nullptr);
    EXPECT_EQ(target.GetAcisVersion(), 16000);
}

TEST(GmuFeature, RecordsAndOlderVersions) {
    Start();
    ftr_FeatureList list;
    SketchFeature f(&list);
    f.SetSketch(Sketch(4, 2.0), 1);   // slot 0 empty
    Mdb mdb;
    std::unique_ptr<SketchFeature> read(mdb.RoundTrip<SketchFeature>(f));
    ASSERT_NE(read, nullptr);
    // The empty slot 0 is kept in the record, so the sketch comes back at index 1 and is still the
    // path sketch.
    EXPECT_EQ(read->SlotCount(), 2);
    EXPECT_EQ(read->GetProfileSketch(), nullptr);
    ASSERT_NE(read->GetPathSketch(), nullptr);
    EXPECT_EQ(read->GetPathSketch()->GetID(), 4u);
    EXPECT_TRUE(*read->GetPathSketch()->RigidTransform() == Shifted(2.0));
    EXPECT_EQ(read->GetAcisVersion(), 17000);
    EXPECT_EQ(read->ObjectUid(), f.ObjectUid());

    // Older records: no kernel version; both upgrade to the version older features were built with.
    for (std::uint32_t version : {845u, 800u}) {
        const std::string path = (std::filesystem::temp_directory_path() / ("gmu_old_" + std::to_string(version) + ".mdb")).string();
        // Clears what an interrupted earlier run may have left under the same name before the
        // database is created.
        std::filesystem::remove(path);
        bas_Mdb::Create(path)->Save("root", f);
        {
            auto db = bas_Mdb::Open(path);
            // This is a copy of the stored record, so the edits below count only once PutEncoded
            // writes it back. The uid and type id stay the same, so "root" still leads to it.
            cls_Record r = *db->Store().Fetch(f.ObjectUid().Value());
            r.Erase("_acis_version");
            // Version 845 gets a stored value of 3 and version 800 none, yet both must read back
            // as 14500. The result thus follows from the record's version and not from the field.
            if (version == 845) r.Set("_acis_version", cls_Value::MakeInt(3));
            r.version = version;
            db->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
        }
        std::unique_ptr<SketchFeature> old(bas_Mdb::Open(path)->LoadRoot<SketchFeature>("root"));
        std::filesystem::remove(path);
        ASSERT_NE(old, nullptr) << version;
        EXPECT_EQ(old->GetAcisVersion(), 14500) << version;
        EXPECT_EQ(old->SlotCount(), 2) << version;
    }
}

TEST(GmuBoolean, TimeStampsAndRecord) {
    Start();
    ftr_FeatureList list;
    BoolFeature b(&list, "bracket");
    EXPECT_TRUE(b.IsOk(false));
    EXPECT_EQ(b.GetAcisVersion(), 17000);
    b.SetAcisVersion(1);   // the kernel's default ignores it
    EXPECT_EQ(b.GetAcisVersion(), 17000);
    double stamps[6];
    for (int i = 0; i < 6; ++i) stamps[i] = b.StoredTimeStamp(i);
    EXPECT_FALSE(b.OutOfDate(stamps));
    // Raises one stamp at a time by 1 and leaves the other five equal. Only the stamps 1 to 3 make
    // the feature out of date: a newer stamp 2 does, a newer stamp 0, 4 or 5 does not.
    for (int i = 0; i < 6; ++i) {
        double newer[6];
        for (int j = 0; j < 6; ++j) newer[j] = stamps[j];
        newer[i] += 1.0;
        EXPECT_EQ(b.OutOfDate(newer), i >= 1 && i <= 3) << i;
    }

    Mdb mdb;
    std::unique_ptr<BoolFeature> read(mdb.RoundTrip<BoolFeature>(b));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read->PartName().c_str()), "bracket");
    EXPECT_TRUE(read->IsOk(false));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(read->StoredTimeStamp(i), b.StoredTimeStamp(i));

    // A stamp list of fewer than six reals fails reading.
    EXPECT_THROW(std::unique_ptr<BoolFeature>(mdb.WriteAndRead<BoolFeature>([&](const cls_WriteVisitor& v) {
                     // Builds by hand the nesting that BoolFeature::DBWrite gives, down to the
                     // stamp field of the base, so that reading gets as far as the short list of
                     // three values.
                     if (!v.StartWrite(BoolFeature::TypeId(), cls_Uid())) return;
                     cls_WriteVisitor base(v, gmu_Boolean::TypeId());
                     if (!base.StartWrite(gmu_Boolean::TypeId(), cls_Uid())) return;
                     cls_WriteVisitor list(base, cls_FieldHandle(3, "m_adTimeStamp"));
                     cls_xp1DArrayListDouble(std::vector<double>{1, 2, 3}).DBWrite(list);
                 })),
                 std::out_of_range);
}

TEST(GmuModule, TypeTable) {
    Start();
    const char* names[] = {"gmu_Plane", "gmu_Dot", "gmu_StLine", "gmu_Feature", "gmu_Boolean"};
    // Runs parallel to the names, and both are read at i - 1 because the class numbers start at 1:
    // number 4 is gmu_Feature with the base ftr_Feature. A new class needs an entry in both arrays
    // and a higher loop limit.
    const std::uint32_t bases[] = {gsl_Plane::TypeId(), gsl_Dot::TypeId(), gsl_StLine::TypeId(), ftr_Feature::TypeId(),
                                   ftr_Feature::TypeId()};
    for (int i = 1; i <= 5; ++i) {
        const std::uint32_t id = typ_ArchCompTable::MakeTypeId(815, i);
        EXPECT_STREQ(typ_ArchCompTable::ClassName(id), names[i - 1]) << i;
        EXPECT_EQ(typ_ArchCompTable::BaseTypeId(id), bases[i - 1]) << i;
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
