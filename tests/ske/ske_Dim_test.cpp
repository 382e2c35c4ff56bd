// The dimension base: draw type and colour, copies, the label rule (one table over every kind
// that prints a value, with the precisions and values the label must survive), the text
// alignment code, and the stored records with their null references and unknown names.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_ValueErrorException.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/model_start.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimRad.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// Exercises dimensions first in memory and then through a database file. The in-memory tests place
// vertices, lines and circles in a sketch from this helper, hang dimensions on them by raw
// pointer, and read back type, colour and label text. The sketch is declared before its
// dimensions, so it is destroyed after them. The record tests save dimensions as named roots, open
// the file anew and compare what is loaded. The last of them overwrites single stored fields and
// expects the load to throw.
std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

TEST(SkeDim, DrawTypeSetsTheColourAndACopyKeepsAllButItsRecordId) {
    TableDim base;
    EXPECT_EQ(base.GetID(), 0u);
    // A new dimension is already NORMAL_DIM yet has colour 0. Colour 2 appears only once
    // SetDrawType is called, so the default type and its colour are not set together.
    EXPECT_EQ(base.GetColor(), 0);
    EXPECT_EQ(base.GetDrawType(), NORMAL_DIM);
    base.SetDrawType(DOOMED_DIM);
    EXPECT_EQ(base.GetColor(), 5);
    base.SetDrawType(NORMAL_DIM);
    EXPECT_EQ(base.GetColor(), 2);

    auto s = NewSketch();
    ske_SkVertex* a = s->AddVertex(P(0, 0), -1);
    ske_SkVertex* b = s->AddVertex(P(10, 5), -2);
    ske_DimHor dim(a, b, P(3, 8));
    dim.SetID(42);
    dim.SetColor(7);
    // The order matters: SetDrawType replaces the 7 set just before it, so the copy is expected to
    // show 5.
    dim.SetDrawType(DOOMED_DIM);
    const ske_DimHor copy(dim);
    EXPECT_EQ(copy.GetID(), 42u);
    EXPECT_EQ(copy.GetColor(), 5);
    EXPECT_EQ(copy.GetDrawType(), DOOMED_DIM);
    EXPECT_EQ(copy.ReferenceVertexA(), a);
    EXPECT_EQ(copy.ReferenceVertexB(), b);
    EXPECT_EQ(copy.ReferenceGeomA(), nullptr);
    // The copy agrees in id, colour, type and vertices but has a base uid of its own, and it
    // compares unequal to its source. Equal values therefore do not make two dimensions equal.
    EXPECT_NE(copy.BaseUid(), dim.BaseUid());
    EXPECT_FALSE(copy == dim);
    EXPECT_TRUE(dim == dim);
}

TEST(SkeDim, TextAlignmentTellsTheSideOfTheLabel) {
    const TableDim d;
    // The codes are 1 above, 5 below, 7 right, 3 left and 9 for no offset. The vertical offset
    // wins over the horizontal one, so (1, 1) gives 1 and not 7. Offsets of 4e-6 on both axes
    // still count as none.
    const struct {
        double dx, dy;
        int code;
    } cases[] = {{0, 1, 1}, {0, -1, 5}, {1, 0, 7}, {-1, 0, 3}, {4e-6, -4e-6, 9}, {0, 0, 9}, {1, 1, 1}, {-1, -1, 5}};
    // A reference away from the origin makes the cases fail if the code looked at the label
    // position alone instead of the difference.
    const gsl_Point ref(2, 3, 0);
    for (const auto& c : cases)
        EXPECT_EQ(d.TextAlignment(gsl_Point(2 + c.dx, 3 + c.dy, 0), ref), c.code) << c.dx << ", " << c.dy;
}

// The label rule, and what it must survive: any precision, huge values, NaN.
TEST(SkeDim, NumberTextFollowsTheLabelRuleAndIsNeverCut) {
    // A value counts as whole only when it lies just above a whole number. 12.0000004 is 4e-7
    // above 12 and loses its decimals even at precision 7, while 2.9999999 is only 1e-7 below 3
    // and keeps them: "3.00" at precision 2, all seven digits at 7.
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {12.0000004, 0, "12"},   {12.0000004, 2, "12"},        {12.0000004, 7, "12"},
        {12.5, 2, "12.50"},      {2.9999999, 2, "3.00"},        {2.9999999, 7, "2.9999999"},
        {12.25, -3, "12"},       // a negative precision counts as 0
        {12.5, 100, "12.500000000000000"},  // above 15 decimals a double holds nothing more
    };
    for (const auto& c : cases)
        EXPECT_EQ(ske_Dim::NumberText(c.value, ske_Dim::Decimals(c.value, c.precision)), c.text)
            << c.value << " at " << c.precision;

    // 1e300 has 301 digits before the point, and the minus sign makes 302 characters. Only the
    // leading digits are compared, because the double nearest to 1e300 is not an exact power of
    // ten.
    for (double big : {1e300, -1e300}) {
        const std::string t = ske_Dim::NumberText(big, ske_Dim::Decimals(big, 100));
        EXPECT_EQ(t.size(), big > 0 ? 301u : 302u);  // every digit, no decimals for a whole value
        EXPECT_EQ(t.substr(0, big > 0 ? 4 : 5), big > 0 ? "1000" : "-1000");
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string t = ske_Dim::NumberText(nan, ske_Dim::Decimals(nan, 100));
    // Libraries may print a NaN with a sign, so the text is searched for "nan" and not compared as
    // a whole.
    EXPECT_NE(t.find("nan"), std::string::npos) << t;
    // Label puts the number text in place of %s, and nothing from the backslash and @ onward
    // reaches the result.
    EXPECT_EQ(std::string(ske_Dim::Label("%s\\@old sketch horizontal dimension", nan, 3).c_str()), t);
}

// The test on this fixture builds ellipses and dimensions on them, so the modeller is started
// first; the plain SkeDim tests run without it.
class SkeDimLabels : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
};

TEST_F(SkeDimLabels, EachKindPrintsItsValueByTheRule) {
    auto s = NewSketch();
    ske_SkVertex* a = s->AddVertex(P(0, 0), -1);
    ske_SkVertex* b = s->AddVertex(P(12.5, 0), -2);
    ske_DimHor hor(a, b, P(1, 3));
    EXPECT_STREQ(hor.ValueText(2).c_str(), "12.50");
    EXPECT_STREQ(hor.ValueText(100).c_str(), "12.500000000000000");

    // The second point lies on the circle and sets the radius: 32.5 - 20 = 12.5 here and 62 - 50 =
    // 12 for the next one.
    ske_Circle* c125 = AddCircle(*s, P(20, 20), P(32.5, 20));
    ske_Circle* c12 = AddCircle(*s, P(50, 50), P(62, 50));
    ske_DimRad r125(c125, P(40, 20));
    ske_DimRad r12(c12, P(70, 50));
    EXPECT_STREQ(r125.ValueText(2).c_str(), "R 12.50");
    for (int precision : {0, 2, 7}) EXPECT_STREQ(r12.ValueText(precision).c_str(), "R 12") << precision;

    // Start and end coincide, which makes these whole ellipses. Both radii of a label share one
    // number of decimals: 4 and 2 are whole and print bare, while 4.5 forces a decimal on the
    // other radius too, giving "r 2.0".
    const ske_Ellipse whole(P(0, 0), P(4, 0), P(0, 2), P(4, 0), P(4, 0), false, FOREGROUND);
    const ske_Ellipse half(P(0, 0), P(4.5, 0), P(0, 2), P(4.5, 0), P(4.5, 0), false, FOREGROUND);
    ske_DimRad e1(const_cast<ske_Ellipse*>(&whole), P(6, 0));
    ske_DimRad e2(const_cast<ske_Ellipse*>(&half), P(6, 0));
    ASSERT_TRUE(e1.OK());
    EXPECT_STREQ(e1.ValueText(1).c_str(), "R 4, r 2");
    EXPECT_STREQ(e2.ValueText(1).c_str(), "R 4.5, r 2.0");
    EXPECT_NEAR(e1.Value(), 4.0, 1e-6);  // the leader length along the x axis

    ske_Line* la = AddLine(*s, P(0, 0), P(10, 0));
    ske_Line* lb = AddLine(*s, P(0, 0), P(0, 10));
    ske_DimAng ang(la, lb, P(3, 4));
    // The lines meet at a right angle, and 90 is whole, so precision 2 adds no decimals. The bytes
    // C2 BA are U+00BA in UTF-8, not the degree sign U+00B0.
    EXPECT_STREQ(ang.ValueText(2).c_str(), "90\xC2\xBA");
}

// Gives each test both modules, a running modeller and a database path of its own process. The
// modules are finalized in the reverse of the order in which they were initialized.
class SkeDimRecords : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller_with_attributes(false);
        geu_initialize(m_Geu);
        ske_initialize(m_Ske);
        m_Path = ::testing::TempDir() + "cae_ske_dims_" + std::to_string(::getpid()) + ".mdb";
        // Tests of one process share this path, so a file left by an aborted run must go before
        // Create is called.
        std::filesystem::remove(m_Path);
    }
    void TearDown() override {
        ske_finalize(m_Ske);
        geu_finalize(m_Geu);
        std::filesystem::remove(m_Path);
    }
    // Reads one raw record through a freshly opened database, so it sees what is in the file. An
    // unknown uid throws, which fails the test instead of handing back an empty record.
    cls_Record Stored(std::uint64_t uid) const {
        auto rec = bas_Mdb::Open(m_Path)->Store().Fetch(uid);
        if (!rec) throw std::runtime_error("no record " + std::to_string(uid));
        return *rec;
    }
    // Writes the record back under its own uid, type and version, so a changed field replaces the
    // stored one and references to the record still hold.
    void Put(const cls_Record& r) const {
        bas_Mdb::Open(m_Path)->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
    }
    int m_Geu = 0, m_Ske = 0;
    std::string m_Path;
};

TEST_F(SkeDimRecords, KindsComeBackWithTheirValuesAndReferenceIds) {
    auto s = NewSketch();
    ske_SkVertex* a = s->AddVertex(P(0, 0), -1);
    ske_SkVertex* b = s->AddVertex(P(10, 5), -2);
    ske_DimHor hor(a, b, P(3, 8));
    hor.SetID(3);
    hor.SetDrawType(NORMAL_DIM);
    ske_DimObl obl(a, b, P(0, 10));
    ske_Line* la = AddLine(*s, P(20, 0), P(30, 0));
    ske_Line* lb = AddLine(*s, P(20, 0), P(20, 10));
    ske_DimAng ang(la, lb, P(23, 4));
    ske_DimRad none(nullptr, P(1, 1));  // measures nothing: every reference null
    bas_Mdb::Create(m_Path)->Save({{"hor", [&](const cls_WriteVisitor& v) { hor.DBWrite(v); }},
                                   {"obl", [&](const cls_WriteVisitor& v) { obl.DBWrite(v); }},
                                   {"ang", [&](const cls_WriteVisitor& v) { ang.DBWrite(v); }},
                                   {"none", [&](const cls_WriteVisitor& v) { none.DBWrite(v); }}});
    auto db = bas_Mdb::Open(m_Path);

    std::unique_ptr<ske_DimHor> h(db->LoadRoot<ske_DimHor>("hor"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetID(), 3u);
    EXPECT_EQ(h->GetColor(), 2);
    EXPECT_EQ(h->Shape(), HOR_ABOVE);
    // The text was placed at height 8 and the higher vertex is at 5, so the offset is 3. The text
    // point keeps that height, but its x becomes 5, the middle between 0 and 10, not the 3 that
    // was given.
    EXPECT_DOUBLE_EQ(h->TextOffset(), 3.0);
    EXPECT_DOUBLE_EQ(h->HorizLength(), 10.0);
    EXPECT_TRUE(h->TextPoint() == P(5, 8));
    EXPECT_TRUE(h->OK());
    EXPECT_EQ(h->ReferenceVertexA(), nullptr);  // the sketch re-links by the stored ids
    EXPECT_EQ(h->Refs().vertexA, a->Uid().Value());
    EXPECT_EQ(h->Refs().vertexB, b->Uid().Value());
    // A stored id of 0 stands for a null reference; this dimension measures vertices and no
    // geometry.
    EXPECT_EQ(h->Refs().geomA, 0u);

    std::unique_ptr<ske_DimObl> o(db->LoadRoot<ske_DimObl>("obl"));
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->ObliqLength(), std::hypot(10, 5), 1e-12);
    EXPECT_TRUE(o->LeaderBEnd() == obl.LeaderBEnd());
    EXPECT_TRUE(o->TextOffset() == obl.TextOffset());

    std::unique_ptr<ske_DimAng> g(db->LoadRoot<ske_DimAng>("ang"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Shape(), QUAD_A_B);
    EXPECT_DOUBLE_EQ(g->MeasuredAngle(), ang.MeasuredAngle());
    EXPECT_NE(g->Refs().geomA, 0u);  // the lines' records
    EXPECT_NE(g->Refs().geomB, 0u);
    EXPECT_NE(g->Refs().geomA, g->Refs().geomB);
    EXPECT_EQ(g->Refs().vertexA, 0u);
    // The arc passes through the text point (23, 4), which is (3, 4) away from the corner (20, 0),
    // hence radius 5.
    EXPECT_NEAR(g->Arc().Radius(), 5.0, 1e-12);

    std::unique_ptr<ske_DimRad> n(db->LoadRoot<ske_DimRad>("none"));
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->OK());
    EXPECT_EQ(n->ReferenceGeomA(), nullptr);
    const ske_Dim::StoredRefs& r = n->Refs();
    EXPECT_EQ(r.geomA + r.geomB + r.vertexA + r.vertexB, 0u);
}

TEST_F(SkeDimRecords, AStoredNameOutsideItsTableFailsWithTheEnumerationsMessage) {
    auto s = NewSketch();
    ske_SkVertex* a = s->AddVertex(P(0, 0), -1);
    ske_SkVertex* b = s->AddVertex(P(10, 5), -2);
    ske_Circle* c = AddCircle(*s, P(20, 20), P(25, 20));
    ske_DimHor hor(a, b, P(3, 8));
    ske_DimRad rad(c, P(30, 30));
    bas_Mdb::Create(m_Path)->Save({{"hor", [&](const cls_WriteVisitor& v) { hor.DBWrite(v); }},
                                   {"rad", [&](const cls_WriteVisitor& v) { rad.DBWrite(v); }}});
    // One dimension is spread over several records: the draw type sits in the base record, found
    // by BaseUid, and the shape in the record of the derived kind, found by Uid. Each case names
    // the record that holds its field.
    const struct {
        const char* root;
        std::uint64_t record;
        const char* field;
    } cases[] = {{"hor", hor.BaseUid().Value(), "_draw_type"},
                 {"hor", hor.Uid().Value(), "_shape"},
                 {"rad", rad.Uid().Value(), "_curve_type"},
                 {"rad", rad.Uid().Value(), "_shape"}};
    for (const auto& k : cases) {
        const std::uint64_t uid = k.record;
        // The untouched record is kept and put back at the end of the pass, after a failed load
        // too, so each case meets exactly one bad field.
        const cls_Record original = Stored(uid);
        cls_Record bad = original;
        bad.Set(k.field, cls_Value::MakeText("SIDEWAYS"));
        Put(bad);
        try {
            if (std::string(k.root) == "hor")
                std::unique_ptr<ske_DimHor>(bas_Mdb::Open(m_Path)->LoadRoot<ske_DimHor>("hor"));
            else
                std::unique_ptr<ske_DimRad>(bas_Mdb::Open(m_Path)->LoadRoot<ske_DimRad>("rad"));
            // Reached only if the load accepted the bad name. An exception of another type is not
            // caught here and ends the test.
            ADD_FAILURE() << k.field;
        } catch (const omu_ValueErrorException& e) {
            // Only the start of the message is compared, since the list of permissible names that
            // follows depends on the enumeration.
            EXPECT_NE(std::string(e.what()).find("omu_PrimEnum(const cow_String&) - str not allowed: SIDEWAYS  "
                                                 "Permissible: "),
                      std::string::npos)
                << e.what();
        }
        Put(original);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
