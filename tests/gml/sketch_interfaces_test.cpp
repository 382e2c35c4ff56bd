// The abstract sketch and placement through small test subclasses, and the sketch orientation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_ValueErrorException.h"
#include "gml/impl/gml_BasePlacement.h"
#include "gml/impl/gml_BaseSketch.h"
#include "gml/impl/gml_SketchOrientation.h"
#include "record_roundtrip.h"

// Declared at global scope on purpose: inside CAE_TEST_FILE the same line would declare a
// different function.
void gml_initialize(int& counter);

namespace CAE_TEST_FILE {

namespace {

// A sketch with one stored value; every request of the interface fails.
class TestSketch : public gml_BaseSketch {
public:
    // The registration in SetUpTestSuite, DBWrite and DynTypeId all take the id from here, so they
    // cannot disagree about the class of a stored record.
    static constexpr std::uint32_t TypeId() { return 0x7F100001u; }
    explicit TestSketch(int v = 0) : value(v) {}
    TestSketch(const TestSketch&) = default;
    TestSketch& operator=(const TestSketch&) = default;
    // Takes over the stored uid, so the object read back stands for the same stored object as the
    // one written. The -1 handed to Read differs from the 42 of the round-trip test, so the two
    // cannot be confused.
    explicit TestSketch(const cls_ReadVisitor& v)
        : gml_BaseSketch(cls_ReadVisitor(v)), value(v.Read(cls_FieldHandle(0, "value"), -1)), uid(v.GetUid()) {}

    void SetRigidTransform(const gsl_Matrix&) override {}
    double GetSheetSize() const override { return 0.0; }
    int NmrProfiles() const override { return 0; }
    double GetTimeStamp() const override { return 0.0; }
    bool CheckSection(atr_String&, bool) override { return false; }
    bool PointAtProfileStart(gsl_Point&) override { return false; }
    bool FindVertex(int, gsl_Point&) override { return false; }
    gml_ToolGeometry* WireFromSketch1(int, bool) override { return nullptr; }
    gml_GeometricModel* WireFromSketch(int, bool) override { return nullptr; }
    gml_ToolGeometry* ShellFromSketch() override { return nullptr; }
    bool MakeProfile(int) override { return true; }
    bool MakeSection(Failure* f) override { return Fail(f); }
    bool MakePath(Failure* f) override { return Fail(f); }
    bool MakeSweepPath(Failure* f) override { return Fail(f); }
    int MakePaths(MakePathsOptions) override { return 0; }
    bool IsUniqueCenterLine(Failure* f) const override { return Fail(f); }
    bool MakeCenterLine(gsl_Point&, gsl_Point&, bool&, Failure* f, bool) override { return Fail(f); }
    bool TestValidCenterLine(const gsl_Point&, const gsl_Point&, bool&, Failure* f) const override { return Fail(f); }
    bool MakeTwistCenter(gsl_Point&, Failure* f) override { return Fail(f); }
    bool IsUniqueTwistCenter(Failure* f) const override { return Fail(f); }
    bool PointOffLine(const gsl_StLine&, gsl_Point&) override { return false; }
    void DeleteUnusedReferences(int) override {}
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Writes two linked records: the base part goes under gml_BaseSketch's type id, and the
    // sketch's own record refers to it through cls_BaseField.
    void DBWrite(const cls_WriteVisitor& v) const override {
        // A false return from StartWrite ends the write here, before the base part or the value.
        if (!v.StartWrite(TypeId(), uid)) return;
        {
            // The inner scope destroys the base visitor before the sketch's own field is written
            // through v.
            cls_WriteVisitor base(v, gml_BaseSketch::TypeId());
            gml_BaseSketch::DBWrite(base);
        }
        v.Write(cls_FieldHandle(0, "value"), value);
    }

    int value = 0;
    cls_Uid uid;

private:
    // Shared answer of the requests that take a Failure pointer: reports NoProfile and returns
    // false. Callers may pass null when they do not want the reason.
    static bool Fail(Failure* f) {
        if (f) *f = NoProfile;
        return false;
    }
};

// Overrides neither DBWrite nor DynTypeId, so it is stored and identified as a plain
// gml_BasePlacement; the placement test relies on that.
class TestPlacement : public gml_BasePlacement {
public:
    TestPlacement() = default;
    explicit TestPlacement(const cls_ReadVisitor& v) : gml_BasePlacement(v) {}
    bool Regenerate(ftr_Feature*, ftr_FeatureList*) override { return true; }
    gsl_Vector GetOffset() const override { return gsl_Vector(0, 0, 1); }
    bool IsConstrained() const override { return false; }
    // The caller owns the copy; the placement test puts it in a unique_ptr.
    gml_BasePlacement* DeepCopy() const override { return new TestPlacement(*this); }
};

class SketchInterfaces : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the class is registered a single time
    // however many tests follow.
    static void SetUpTestSuite() {
        static int counter = 0;
        gml_initialize(counter);
        // Naming gml_BaseSketch's id as the base is what the InheritanceCheck of the first test
        // follows. The attribute uses the same handle, (0, "value"), as DBWrite and the reading
        // constructor; change all three together.
        cls_MetadataRegistrar::ClassRegistrar()
            .AddClassMD(new cls_TypeAdapter<TestSketch>("tst_Sketch", 1, gml_BaseSketch::TypeId()))
            .AddAttribute(cls_FieldHandle(0, "value"), 5, 1, 0);
    }
};

// The records one object writes, by uid.
std::vector<cls_Record> RecordsOf(const std::function<void(const cls_WriteVisitor&)>& write) {
    cls_WriteSession session;
    {
        // The scope destroys the root visitor before the session's records are collected.
        cls_WriteVisitor v = session.RootVisitor("root");
        write(v);
    }
    std::vector<cls_Record> out;
    // Copies the records by value, because the session is local and its pointers must not be used
    // after this function returns.
    for (const cls_Record* r : session.Records()) out.push_back(*r);
    return out;
}

// The result points into the given vector, so it is valid only while that vector lives and is not
// changed. Null when no record has the uid.
const cls_Record* WithUid(const std::vector<cls_Record>& records, const cls_Uid& uid) {
    for (const cls_Record& r : records)
        if (r.uid == uid.Value()) return &r;
    return nullptr;
}

// Follows one sketch through storage: first the two records and the link between them, then the
// object built again from their encoded bytes.
TEST_F(SketchInterfaces, BaseSketchIdsAndTheStoredBaseRecord) {
    EXPECT_EQ(gml_BaseSketch::TypeId(), 0x032E000Du);
    const cls_ClassRegistrar& reg = cls_MetadataRegistrar::ClassRegistrar();
    ASSERT_NE(reg.Find(gml_BaseSketch::TypeId()), nullptr);
    EXPECT_TRUE(reg.InheritanceCheck(TestSketch::TypeId(), gml_BaseSketch::TypeId()));

    const TestSketch sketch(42);
    // The qualified call bypasses the override and asks the base itself; a plain DynTypeId() would
    // give 0x7F100001.
    EXPECT_EQ(sketch.gml_BaseSketch::DynTypeId(), 0x032E000Du);
    const std::vector<cls_Record> records = RecordsOf([&](const cls_WriteVisitor& v) { sketch.DBWrite(v); });
    const cls_Record* base = WithUid(records, sketch.BaseUid());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->typeId, gml_BaseSketch::TypeId());
    EXPECT_TRUE(base->fields.empty()) << "the base record carries no attribute";
    const cls_Record* own = WithUid(records, sketch.uid);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->Find(cls_BaseField), nullptr);
    EXPECT_EQ(own->Find(cls_BaseField)->GetRef().oid, sketch.BaseUid().Value());

    // A second write of the same sketch uses the same ids, so its own uid finds the record to
    // read.
    const tst_StoredRecords stored([&](const cls_WriteVisitor& v) { sketch.DBWrite(v); });
    const TestSketch back(stored.Visitor(sketch.uid));
    EXPECT_EQ(back.BaseUid(), sketch.BaseUid());
    EXPECT_EQ(back.value, 42);
    // No holder has taken the new object yet, so its count starts at 0 whatever was stored.
    EXPECT_EQ(back.RefCount(), 0);
}

// The count tells how many holders point at one particular object, so neither construction nor
// assignment may carry it over, while the uid does go along.
TEST_F(SketchInterfaces, CopiesTakeTheUidButNeverTheCount) {
    auto* source = new TestSketch(1);
    // Both holders share the one object, which gives the count of 2; they also own it, so the test
    // never deletes it.
    cow_IntrusiveCountedHld<gml_BaseSketch> h1(source), h2(source);
    ASSERT_EQ(source->RefCount(), 2);

    const TestSketch copy(*source);
    EXPECT_EQ(copy.BaseUid(), source->BaseUid());
    EXPECT_EQ(copy.RefCount(), 0);

    auto* target = new TestSketch(2);
    cow_IntrusiveCountedHld<gml_BaseSketch> h3(target);
    EXPECT_NE(target->BaseUid(), source->BaseUid());
    // The cast selects the assignment of the base alone. TestSketch's own defaulted assignment
    // would also turn value from 2 into 1.
    static_cast<gml_BaseSketch&>(*target) = *source;
    EXPECT_EQ(target->BaseUid(), source->BaseUid());
    // Still 1, for h3 alone. Had the source's 2 been copied, releasing h3 would leave a count of 1
    // with no holder behind it.
    EXPECT_EQ(target->RefCount(), 1);
    EXPECT_EQ(source->RefCount(), 2);
    EXPECT_EQ(target->value, 2) << "the base assignment copies the uid only";
}

TEST_F(SketchInterfaces, DeepCopyIsANewIndependentObjectOfTheSubclass) {
    const TestSketch sketch(7);
    std::unique_ptr<gml_BaseSketch> copy(sketch.DeepCopy());
    ASSERT_NE(copy, nullptr);
    // TestSketch does not override DeepCopy(), so the cast proves that the base produced an object
    // of the subclass and not a bare base.
    auto* asTest = dynamic_cast<TestSketch*>(copy.get());
    ASSERT_NE(asTest, nullptr);
    EXPECT_EQ(asTest->value, 7);
    EXPECT_EQ(copy->RefCount(), 0);
    EXPECT_NE(copy->BaseUid(), sketch.BaseUid()) << "a deep copy is a new stored object";
    // Changing the copy to 8 while the source stays at 7 shows that the two share no state.
    asTest->value = 8;
    EXPECT_EQ(sketch.value, 7);
}

// Fixes what a subclass gets when it overrides nothing: SetID(9) leaves the id at 0, and the
// comparison answers false even for the sketch itself.
TEST_F(SketchInterfaces, DefaultsOfTheBase) {
    TestSketch sketch(3);
    EXPECT_EQ(sketch.DeepCopy(5), nullptr);
    EXPECT_EQ(sketch.GetID(), 0u);
    sketch.SetID(9);
    EXPECT_EQ(sketch.GetID(), 0u);
    EXPECT_EQ(sketch.RigidTransform(), nullptr);
    gsl_Point p(1, 2, 3);
    gsl_Vector t(4, 5, 6);
    // Kept for comparison: the call below returns true and yet has to leave the tangent as it was.
    const gsl_Vector t0 = t;
    EXPECT_TRUE(sketch.TangentAtProfileStart(p, t));
    EXPECT_EQ(p.X(), 1.0);
    EXPECT_EQ(t.GetX(), t0.GetX());
    EXPECT_EQ(t.GetZ(), t0.GetZ());
    EXPECT_FALSE(sketch.IsIdenticalTo(sketch));
    EXPECT_FALSE(sketch.IsIdenticalTo(TestSketch(sketch)));
    gml_BaseSketch::Failure failure = gml_BaseSketch::NoFailure;
    EXPECT_FALSE(sketch.MakeSection(&failure));
    // 1 is the number behind NoProfile, which TestSketch's Fail stores.
    EXPECT_EQ(static_cast<int>(failure), 1);
}

// Unlike a sketch, which writes two records, a placement writes exactly one, under its BaseUid and
// without fields; reading it back restores that id.
TEST_F(SketchInterfaces, PlacementRecordHoldsOnlyItsId) {
    EXPECT_EQ(gml_BasePlacement::TypeId(), 0x032E0012u);
    ASSERT_NE(cls_MetadataRegistrar::ClassRegistrar().Find(gml_BasePlacement::TypeId()), nullptr);
    const TestPlacement placement;
    EXPECT_EQ(placement.DynTypeId(), 0x032E0012u);
    const std::vector<cls_Record> records =
        RecordsOf([&](const cls_WriteVisitor& v) { placement.DBWrite(v); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].typeId, gml_BasePlacement::TypeId());
    EXPECT_EQ(records[0].uid, placement.BaseUid().Value());
    EXPECT_TRUE(records[0].fields.empty());

    const tst_StoredRecords stored([&](const cls_WriteVisitor& v) { placement.DBWrite(v); });
    const TestPlacement back(stored.Visitor(placement.BaseUid()));
    EXPECT_EQ(back.BaseUid(), placement.BaseUid());
    EXPECT_NE(TestPlacement().BaseUid(), placement.BaseUid()) << "a new placement draws a fresh id";
    std::unique_ptr<gml_BasePlacement> copy(placement.DeepCopy());
    EXPECT_TRUE(copy->Regenerate(nullptr, nullptr));
}

// Returns the message of the value error that build throws. Other exception types are not caught,
// so they reach gtest and fail the test.
std::string ValueError(const std::function<void()>& build) {
    try {
        build();
    } catch (const omu_ValueErrorException& e) {
        return e.AsString().CStr();
    }
    return "";
}

// The four names stand for 0 to 3 in the order the messages list them. Names are matched with
// case, so "on_top" is refused, and 4 is the first value past ON_BOTTOM.
TEST_F(SketchInterfaces, SketchOrientationByNameAndValue) {
    EXPECT_EQ(gml_SketchOrientation_Enum(cow_String("ON_TOP")).Get(), ON_TOP);
    EXPECT_EQ(static_cast<int>(ON_TOP), 2);
    EXPECT_EQ(gml_SketchOrientation_Enum(static_cast<gml_SketchOrientation>(3)).AsString(), cow_String("ON_BOTTOM"));
    EXPECT_EQ(gml_SketchOrientation_Enum(cow_String("ON_RIGHT")).Get(), 0);
    EXPECT_EQ(gml_SketchOrientation_Enum(cow_String("ON_LEFT")).Get(), 1);
    EXPECT_EQ(ValueError([] { gml_SketchOrientation_Enum e{cow_String("on_top")}; }),
              "omu_PrimEnum(const cow_String&) - str not allowed: on_top  Permissible: ON_RIGHT, ON_LEFT, ON_TOP, "
              "ON_BOTTOM");
    EXPECT_EQ(ValueError([] { gml_SketchOrientation_Enum e(static_cast<gml_SketchOrientation>(4)); }),
              "omu_PrimEnum(Enum) - Enum value not allowed: 4  Permissible: ON_RIGHT, ON_LEFT, ON_TOP, ON_BOTTOM");

    const gml_SketchOrientation_Enum left(ON_LEFT);
    const std::vector<cls_Record> records = RecordsOf([&](const cls_WriteVisitor& v) { left.DBWrite(v); });
    ASSERT_FALSE(records.empty());
    // Searches the encoded bytes for the text itself, so storing the number 1 instead would fail
    // here.
    EXPECT_NE(records[0].Encode().find("ON_LEFT"), std::string::npos) << "stored by name";
    const tst_StoredRecords stored([&](const cls_WriteVisitor& v) { left.DBWrite(v); });
    const gml_SketchOrientation_Enum back(stored.Visitor(left.Uid()));
    EXPECT_EQ(back.Get(), ON_LEFT);
}

}  // namespace

}  // namespace CAE_TEST_FILE
