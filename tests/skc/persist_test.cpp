// Sketches through a model database file: the stored form of every class, what reading completes,
// the enumerations by name, the small records, older states and damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/omu/omu_ValueErrorException.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_StoredCompare.h"
#include "persist_fixture.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_persist;

namespace {

const cls_Value* Field(const cls_Record& r, const char* name) {
    return r.Find(name);
}

// The stored record of one class (the first, or the one whose field `name` holds `value`).
cls_Record StoredRecord(const std::string& path, std::uint32_t typeId) {
    // A uid of 0 stands for nothing found yet, and it is also what the caller gets when the file
    // holds no record of the type.
    cls_Record found;
    EditRecords(path, typeId, [&](cls_Record& r) {
        // Keeps the first record only, and the false below leaves the file as it is.
        if (found.uid == 0) found = r;
        return false;
    });
    return found;
}

// Reserves three doubles for each display point and room for one more, then cuts the vector to the
// length GetDisplayPoints returns, so that two curves can be compared with a plain ==.
std::vector<double> DisplayPoints(const skc_Sketch& s, const skc_Geom& g) {
    std::vector<double> points(static_cast<std::size_t>(3 * g.NmrDisplayPoints() + 3));
    points.resize(static_cast<std::size_t>(g.GetDisplayPoints(points.data(), s)));
    return points;
}

}  // namespace

// Every stored value, the classes read back and every value derived once read (label points,
// ellipse angles and edges, spline edges and display points) match the sketch that was written.
TEST_F(SkcPersist, FullSketchReadsBackEqualInEveryValue) {
    const gsl_Matrix placement = Placement();
    skc_Sketch s(&placement);
    const Full f = BuildFull(s);
    ASSERT_GE(f.nurb, 0);
    ASSERT_GE(f.angle, 0);
    auto read = RoundTrip(s, "full");
    ASSERT_TRUE(read);

    // The comparison covers the stored values and names the first mismatch in the text printed on
    // failure. The checks after it look at what is not stored as such: object identity, classes
    // and derived values.
    std::string difference;
    EXPECT_TRUE(skc_SameStoredValues(s, *read, &difference)) << difference;
    EXPECT_EQ(read->GetID(), 17u);
    // 101 is the number behind AXISYMVIEW, which BuildFull sets. The file holds the name, so this
    // shows that the name was turned back into its number.
    EXPECT_EQ(static_cast<int>(read->GetViewType()), 101);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(read->RigidTransform()->Get(i, j), placement.Get(i, j));
    EXPECT_EQ(read->DisplayOptions()._gridFrequency, 3);
    EXPECT_EQ(read->DisplayOptions()._dimensionPrecision, 4);

    for (int id : s.GetGeomIds(true)) {
        const skc_Geom* a = s.ConstGetGeom(id);
        const skc_Geom* b = read->ConstGetGeom(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->DynTypeId(), a->DynTypeId()) << id;
        EXPECT_EQ(b->GetDrawType(), a->GetDrawType()) << id;
        // Compares pointers, not coordinates: a curve read back must use the very vertex object
        // held in the sketch's table under that id. With an equal copy instead, moving the vertex
        // would leave the curve behind.
        for (int i = 0; i < b->NmrVertices(); ++i)
            EXPECT_EQ(b->ConstGetVertex(i), read->ConstGetVertex(a->ConstGetVertex(i)->GetID()));
        EXPECT_NEAR(b->Length(), a->Length(), 1e-9) << id;
        // Exact equality of every double, unlike the length above with its tolerance of 1e-9.
        EXPECT_EQ(DisplayPoints(*read, *b), DisplayPoints(s, *a)) << id;
    }
    // skc_Nurb is stored on top of a skc_Spline record, so the class is checked to make sure that
    // the curve did not come back as its base.
    EXPECT_EQ(read->ConstGetGeom(f.nurb)->DynTypeId(), skc_Nurb::TypeId());
    EXPECT_EQ(read->ConstGetGeom(f.userLine)->GetDrawType(), skc_DrawType::USER_CONS);
    // An ellipse record holds vertex ids, the direction and the two axes but no angles, so both
    // angles have to be worked out again on reading.
    for (int id : {f.ellipse, f.ellipticArc}) {
        const auto* a = static_cast<const skc_Ellipse*>(s.ConstGetGeom(id));
        const auto* b = static_cast<const skc_Ellipse*>(read->ConstGetGeom(id));
        EXPECT_DOUBLE_EQ(b->StoredStartAngle(), a->StoredStartAngle());
        EXPECT_DOUBLE_EQ(b->StoredEndAngle(), a->StoredEndAngle());
    }
    // BuildFull gave this line a reference line and the spot at (70, 70) a datum point; both have
    // to survive as referenced objects.
    EXPECT_TRUE(read->ConstGetGeom(f.line)->IsReferenceGeom());
    EXPECT_TRUE(read->FindVertex(gsl_Point(70, 70, 0))->IsReferenceVertex());
    for (int id : s.GetDimensionIds()) {
        gsl_Point a1, a2, aa, b1, b2, ba;
        int ca = 0, cb = 0;
        s.ConstGetDimension(id)->GetLeaderPoints(1.0, a1, a2, aa, ca);
        read->ConstGetDimension(id)->GetLeaderPoints(1.0, b1, b2, ba, cb);
        EXPECT_TRUE(b1.IsOn(a1) && b2.IsOn(a2) && ba.IsOn(aa)) << "dimension " << id;
        EXPECT_EQ(cb, ca) << id;
        // Exact again: the value is expected to come back without any rounding.
        EXPECT_DOUBLE_EQ(read->ConstGetDimension(id)->GetValue(), s.ConstGetDimension(id)->GetValue()) << id;
    }
    EXPECT_EQ(static_cast<const skc_DimRad*>(read->ConstGetDimension(f.diameter))->GetDimType(),
              skc_DimRadDimType::DIAMETER);
    EXPECT_EQ(read->GetParameter("h")->GetExpression(), s.GetParameter("h")->GetExpression());
    // The record holds only the dimension's id. The pointer must lead to the dimension of the
    // sketch just read, not merely to one with equal values.
    EXPECT_EQ(read->GetParameter("h")->GetDimension(), read->GetDimension(f.vertical));
}

// Read back: no dimension system, no profiles, a later time stamp; the first evaluation makes the
// system and solves as the original does; the counters give the ids the original would give.
TEST_F(SkcPersist, ReadCompletionAndCounters) {
    skc_Sketch s;
    // The corners are up to 0.3 off a true rectangle, so solving has real work to do and two
    // sketches agreeing afterwards means something.
    const gsl_Point corners[4] = {gsl_Point(0, 0, 0), gsl_Point(10, 0.3, 0), gsl_Point(10.2, 6, 0),
                                  gsl_Point(0.1, 5.8, 0)};
    skc_test::Rectangle r = skc_test::AddRectangle(s, corners);
    // Holds corner 0 at the origin, which is what makes the x = 12 expected of corner 1 below a
    // definite number.
    skc_test::Constrain(s, new skc_Constraint(r.v[0], skc_ConstraintType::FIXED));
    skc_DimFactory d(s);
    const int width = d.CreateHorizontalDimension(*r.v[0], *r.v[1], gsl_Point(5, -3, 0), false);
    atr_String message;
    // Drives the width with 12 while the corners were drawn about 10 apart, so the first
    // evaluation has to move geometry.
    ASSERT_TRUE(d.AddParameter("w", "", PathOf(width), "12", message)) << message.CStr();
    // Gives the written sketch profiles, so that finding none in the sketch read back shows that
    // they are not carried over.
    ASSERT_TRUE(s.MakeProfiles(false, nullptr, false, false, nullptr, false));

    auto read = RoundTrip(s, "completion");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetDcmSystem(), nullptr);
    EXPECT_EQ(read->NmrProfiles(), 0);
    EXPECT_GT(read->GetTimeStamp(), s.GetTimeStamp());
    // Despite their names these counters hold the next id to be given, not the last one used; the
    // line created further down gets exactly LastGeomId().
    EXPECT_EQ(read->LastGeomId(), s.LastGeomId());
    EXPECT_EQ(read->LastVertexId(), s.LastVertexId());
    EXPECT_EQ(read->LastDimId(), s.LastDimId());
    EXPECT_EQ(read->LastConstraintId(), s.LastConstraintId());
    EXPECT_EQ(read->LastParameterId(), s.LastParameterId());

    // Each sketch is solved on its own, from the same stored state, before their vertices are
    // compared.
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    ASSERT_TRUE(read->Evaluate(skc_FullEvaluation));
    EXPECT_NE(read->GetDcmSystem(), nullptr);
    for (int id : s.GetVertexIds())
        EXPECT_TRUE(read->ConstGetVertex(id)->Coords().IsOn(s.ConstGetVertex(id)->Coords())) << id;
    // Corner 0 is held at x = 0 and w is 12, so corner 1 has to arrive at 12 although it was drawn
    // at 10.
    EXPECT_NEAR(read->ConstGetVertex(r.v[1]->GetID())->Coords().X(), 12.0, 1e-6);

    // The next entity of every kind gets the id the original gives it.
    const int nextGeom = s.LastGeomId();
    // Takes the same step in both sketches. Had reading lost a counter, the two would hand out
    // different ids from here on.
    for (skc_Sketch* k : {&s, read.get()})
        EXPECT_EQ(skc_GeomFactory(k, skc_AnyVertex)
                      .CreateLine(gsl_Point(50, 0, 0), gsl_Point(60, 0, 0), skc_DrawType::FG, false),
                  nextGeom);
    EXPECT_EQ(read->LastGeomId(), s.LastGeomId());
    EXPECT_EQ(read->LastVertexId(), s.LastVertexId());
    for (skc_Sketch* k : {&s, read.get()}) {
        skc_DimFactory df(*k);
        // r points into s, so each entity is fetched again from k by its id. Passing r.v[2] itself
        // would tie a dimension of the read sketch to a vertex of the other one.
        df.CreateObliqueDimension(*k->GetVertex(r.v[2]->GetID()), *k->GetVertex(r.v[3]->GetID()), true);
        df.CreateConstraint(k->GetGeom(r.l[2]->GetID()), skc_ConstraintType::HORIZONTAL, false);
        ASSERT_TRUE(df.AddParameter("extra", "w", "", "1", message));
    }
    EXPECT_EQ(read->LastDimId(), s.LastDimId());
    EXPECT_EQ(read->LastConstraintId(), s.LastConstraintId());
    EXPECT_EQ(read->LastParameterId(), s.LastParameterId());
    EXPECT_EQ(read->GetParameter("extra")->GetParamId(), s.GetParameter("extra")->GetParamId());
}

// The stored names: the view by name, a parameter's status, the entity kinds of a constraint
// and the kind of a radial dimension; a name outside its table stops reading with the
// enumeration's error.
// An expression is taken only when the stored sketch's reader takes it back: "2w" was once
// evaluated as "23.0" (the value of w written after the 2) and the sketch saved with it could not
// be opened again. Every expression taken reads back with its value.
TEST_F(SkcPersist, OnlyExpressionsTheReaderTakesBackAreAccepted) {
    // A case's position is part of its parameter's name, refused cases included: "-w^2" is at
    // index 10 and "n^2" at 19. The two value checks at the end ask for p10 and p19, so a case put
    // in before them shifts those names.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"2w", false},      {"1w", false},       {"2 w", false},       {".5w", false},      {"w2", false},
        {"2e", false},      {"w w", false},      {"2(w)", false},      {"w 2", false},      {"2*w", true},
        {"-w^2", true},     {"w**2", true},      {"1e5+w", true},      {"sin(w)+w/2", true}, {"(w)*(w)", true},
        {"2.5", true},      {"w-2e-1", true},    {"2^-w", true},       {"abs(0-w)", true},   {"n^2", true},
    };
    skc_Sketch s;
    skc_DimFactory d(s);
    atr_String message;
    // Gives w = 3 and n = 0 - 3 = -3. A negative value matters for "n^2", where writing -3 into
    // the text without care would give -(3^2) = -9 instead of 9.
    ASSERT_TRUE(d.AddParameter("w", "", "", "3", message)) << message.CStr();
    ASSERT_TRUE(d.AddParameter("n", "w", "", "0-3", message)) << message.CStr();
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "p" + std::to_string(i);
        const bool accepted = d.AddParameter(name.c_str(), "n", "", cases[i].text, message);
        EXPECT_EQ(accepted, cases[i].accepted) << cases[i].text << ": " << message.CStr();
        if (accepted) {
            taken.push_back(name);
        } else {
            // A refusal must leave nothing behind: a half-made parameter would be stored with the
            // sketch and meet the reader after all.
            EXPECT_EQ(s.GetParameter(name.c_str()), nullptr) << cases[i].text;
        }
    }
    auto read = RoundTrip(s, "expressions");
    ASSERT_TRUE(read);
    // Only s is evaluated. The parameters of the read sketch are compared with the values that
    // reading itself gave them.
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    for (const std::string& name : taken) {
        const skc_Parameter* p = read->GetParameter(name.c_str());
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->GetExpression(), s.GetParameter(name.c_str())->GetExpression());
        EXPECT_NEAR(p->GetValue(), s.GetParameter(name.c_str())->GetValue(), 1e-9) << p->GetExpression().AsStdString();
    }
    // -w^2 is the square's negative; n^2 of n = -3 is 9, the value written into the slot whole.
    EXPECT_DOUBLE_EQ(read->GetParameter("p10")->GetValue(), -9.0);
    EXPECT_DOUBLE_EQ(read->GetParameter("p19")->GetValue(), 9.0);
}

TEST_F(SkcPersist, EnumerationsAreStoredByName) {
    skc_Sketch s;
    const Full f = BuildFull(s);
    const std::string path = TempPath("enums");
    Store(path, s);

    // Bytes() gives the stored text, so this looks at the file's own content before any reader has
    // interpreted it.
    EXPECT_EQ(Field(StoredRecord(path, skc_Sketch::TypeId()), "_viewType")->Bytes(), "AXISYMVIEW");
    bool vertexLine = false, diameter = false;
    EditRecords(path, skc_Constraint::TypeId(), [&](cls_Record& r) {
        // BuildFull puts this constraint between a vertex and a line. The kinds stored are
        // 0x3520003, skc_Vertex, and 0x3520004, skc_Geom: the line is recorded under the base
        // class of the curves, not under its own 0x3520005.
        if (Field(r, "_constraint_type")->Bytes() == "COINCIDENT")
            vertexLine = vertexLine || (Field(r, "_entityType1")->AsInt() == 0x3520003 &&
                                        Field(r, "_entityType2")->AsInt() == 0x3520004);
        return false;
    });
    EditRecords(path, skc_DimRad::TypeId(), [&](cls_Record& r) {
        // BuildFull makes three radial dimensions of different kinds, so the results are joined
        // with "or" and one match is enough.
        diameter = diameter || Field(r, "_dimtype")->Bytes() == "DIAMETER";
        return false;
    });
    EXPECT_TRUE(vertexLine);
    EXPECT_TRUE(diameter);

    // Rewrites the status of the parameter "free" alone and returns the number of records edited.
    // The callers assert 1, so a renamed parameter cannot turn the checks after it into empty
    // ones.
    auto setStatus = [&](const char* name) {
        return EditRecords(path, skc_Parameter::TypeId(), [&](cls_Record& r) {
            if (Field(r, "_name")->Bytes() != "free") return false;
            r.Set("_status", cls_Value::MakeText(name));
            return true;
        });
    };
    ASSERT_EQ(setStatus("OD"), 1);
    {
        auto read = Load<skc_Sketch>(path);
        // OD is the second of the permitted names UD, OD, WD, which gives 1 when counting from 0.
        EXPECT_EQ(static_cast<int>(read->GetParameter("free")->GetStatus()), 1);
        EXPECT_EQ(static_cast<int>(read->GetViewType()), 101);
        // BuildFull adds one constraint of each kind, so the loop can find one coincidence at
        // most.
        const skc_Constraint* coincident = nullptr;
        for (int id : read->GetConstraintIds(true))
            if (read->ConstGetConstraint(id)->GetType() == skc_ConstraintType::COINCIDENT)
                coincident = read->ConstGetConstraint(id);
        ASSERT_NE(coincident, nullptr);
        EXPECT_EQ(coincident->GetEntityType(0), 0x3520003u);
        EXPECT_EQ(coincident->GetEntityType(1), 0x3520004u);
        EXPECT_EQ(static_cast<int>(static_cast<const skc_DimRad*>(read->ConstGetDimension(f.diameter))->GetDimType()),
                  1);
    }
    // Differs from the valid "OD" in the case of one letter only: names are matched exactly.
    ASSERT_EQ(setStatus("Od"), 1);
    try {
        Load<skc_Sketch>(path);
        // Reached only when reading did not throw, which is the failure here. The exception
        // expected is the enumeration's own, not the database exception used for damaged ids.
        ADD_FAILURE() << "a status outside the table was read";
    } catch (const omu_ValueErrorException& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "omu_PrimEnum(const cow_String&) - str not allowed: Od  Permissible: UD, OD, WD"),
                  std::string::npos)
            << e.what();
    }
}

// Display options, a vertex with owners, null shared references and a spline stored periodic as 2.
TEST_F(SkcPersist, SmallRecords) {
    skc_DisplayOptions options;
    options._gridFrequency = 3;
    options._dimensionPrecision = 4;
    options._backgroundImage = gdr_Image("picture.png", 3, true);
    auto readOptions = RoundTrip(options, "options");
    EXPECT_EQ(readOptions->_gridFrequency, 3);
    EXPECT_EQ(readOptions->_dimensionPrecision, 4);
    // The image does not travel with the options: three channels and a kept aspect were written,
    // while an empty image with four channels and no kept aspect comes back.
    EXPECT_TRUE(readOptions->_backgroundImage.IsEmpty());
    EXPECT_EQ(readOptions->_backgroundImage.Channels(), 4);
    EXPECT_FALSE(readOptions->_backgroundImage.KeepAspect());

    skc_Vertex vertex(gsl_Point(1, 2, 0));
    // Owners are given by id with no curve behind them. Read back alone, the vertex has no sketch
    // in which 3 and 7 could be looked up, so the ids keep their order and the owners stay null.
    vertex.AddOwner(3, nullptr);
    vertex.AddOwner(7, nullptr);
    const std::string path = TempPath("vertex");
    Store(path, vertex);
    const cls_Record stored = StoredRecord(path, skc_Vertex::TypeId());
    // A reference to nothing is still written, as a null reference, and not left out of the
    // record.
    ASSERT_EQ(Field(stored, "_dot")->GetKind(), cls_Value::Ref);
    EXPECT_TRUE(Field(stored, "_dot")->GetRef().IsNull());
    auto readVertex = Load<skc_Vertex>(path);
    ASSERT_EQ(readVertex->OwnerIdsInOrder().Length(), 2);
    EXPECT_EQ(readVertex->OwnerIdsInOrder()[0], 3);
    EXPECT_EQ(readVertex->OwnerIdsInOrder()[1], 7);
    EXPECT_EQ(readVertex->GetOwner(3), nullptr);
    EXPECT_EQ(readVertex->GetOwner(7), nullptr);
    EXPECT_FALSE(readVertex->IsReferenceVertex());
    EXPECT_TRUE(readVertex->Coords().IsOn(gsl_Point(1, 2, 0)));

    skc_Sketch s;
    skc_GeomFactory g(&s, skc_AnyVertex);
    const gsl_Point through[3] = {gsl_Point(0, 0, 0), gsl_Point(4, 3, 0), gsl_Point(8, 0, 0)};
    const int spline = g.CreateSpline(through, 3, skc_DrawType::FG, false);
    const std::string sketchPath = TempPath("spline");
    Store(sketchPath, s);
    // The sketch has a single curve, so the first skc_Geom record in the file is the base part of
    // this spline.
    EXPECT_TRUE(Field(StoredRecord(sketchPath, skc_Geom::TypeId()), "_refEdge")->GetRef().IsNull());
    ASSERT_EQ(EditRecords(sketchPath, skc_Spline::TypeId(),
                          [](cls_Record& r) {
                              // The reader must take 2 as true, not just the 1 that a plain truth
                              // value would give.
                              r.Set("_is_periodic", cls_Value::MakeInt(2));
                              return true;
                          }),
              1);
    auto read = Load<skc_Sketch>(sketchPath);
    EXPECT_TRUE(static_cast<const skc_Spline*>(read->ConstGetGeom(spline))->IsPeriodic());
    EXPECT_FALSE(read->ConstGetGeom(spline)->IsReferenceGeom());
}

// An empty holder in a table is stored as a null entry of the table's base class and comes back
// as an empty holder under its id; the counter goes above it.
TEST_F(SkcPersist, EmptyHolderKeepsItsId) {
    skc_Sketch s;
    skc_GeomFactory(&s, skc_AnyVertex).CreateLine(gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), skc_DrawType::FG, false);
    const std::string path = TempPath("holder");
    Store(path, s);
    // The sketch record does not hold its tables itself: these fields refer to table records, and
    // the oid of each reference is the uid to look for.
    const cls_Record sketch = StoredRecord(path, skc_Sketch::TypeId());
    const std::uint64_t geoms = Field(sketch, "_geoms")->GetRef().oid;
    const std::uint64_t vertices = Field(sketch, "_vertices")->GetRef().oid;
    ASSERT_EQ(EditRecords(path, cls_TableTypeId,
                          [&](cls_Record& r) {
                              // All tables share one type id, so the two wanted are picked by uid;
                              // hence exactly two edits are expected.
                              if (r.uid != geoms && r.uid != vertices) return false;
                              r.Find(cls_KeysField)->Items().push_back(cls_Value::MakeUint(40));
                              r.Find(cls_ItemsField)->Items().push_back(cls_Value::MakeRef(skc_Geom::TypeId(), 0));
                              // Keys, items and count describe one table and have to grow
                              // together; otherwise this would be a damaged table and not one with
                              // an empty holder.
                              r.Set(cls_CountField, cls_Value::MakeUint(r.Find(cls_ItemsField)->Items().size()));
                              return true;
                          }),
              2);
    auto read = Load<skc_Sketch>(path);
    // The count includes the empty holder, 1 + 1 = 2, while the list of ids further down has only
    // the real line.
    EXPECT_EQ(read->NmrGeoms(true), 2);
    EXPECT_EQ(read->GetGeom(40), nullptr);
    // The highest key in the table is 40, empty or not, so the next id is 41.
    EXPECT_EQ(read->LastGeomId(), 41);
    // The line's two end points and the empty holder under 40.
    EXPECT_EQ(read->NmrVertices(), 3);
    EXPECT_EQ(read->LastVertexId(), 41);
    // Walks over the ids pass the empty holders by: nothing hands out an id of nothing.
    EXPECT_EQ(read->GetGeomIds(true).Length(), 1);
    EXPECT_EQ(read->GetVertexIds().Length(), 2);
    EXPECT_TRUE(read->Evaluate(skc_FullEvaluation));

    cls_WriteSession again;
    read->DBWrite(again.RootVisitor("sketch"));
    // Follows the references from the root to the sketch record and from there to its table of
    // curves.
    const cls_Record* table = again.Find(again.Find(again.Roots()[0].ref.oid)->Find("_geoms")->GetRef().oid);
    ASSERT_NE(table, nullptr);
    const auto& keys = table->Find(cls_KeysField)->Items();
    const auto& items = table->Find(cls_ItemsField)->Items();
    // The line under its own key and the empty holder under 40, in that order. Writing again must
    // not drop the empty entry, or its id would be lost on the next reading.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].AsUint(), 40u);
    EXPECT_TRUE(items[1].GetRef().IsNull());
    // Even a null entry names a class, here the base class of the table's curves.
    EXPECT_EQ(items[1].GetRef().typeId, skc_Geom::TypeId());
}

// A copy made inside the sketch shares its source's persistent ids; both are stored and read
// back with their own values.
TEST_F(SkcPersist, CopiesInsideTheSketchKeepTheirOwnValues) {
    skc_Sketch s;
    const int line =
        skc_GeomFactory(&s, skc_AnyVertex).CreateLine(gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), skc_DrawType::FG, false);
    omi_BlkBitVect geoms, none;
    geoms.Set(line);
    // The true asks for a copy, as the count of two curves shows: the line stays at y = 0 and its
    // copy lies at y = 5.
    s.Translate(geoms, gsl_Vector(0, 5, 0), true, none);
    ASSERT_EQ(s.NmrGeoms(true), 2);
    // Reading ends with an update, which clears the moved flags the copy set.
    s.UpdateFromSolver(false);
    auto read = RoundTrip(s, "copies");
    std::string difference;
    EXPECT_TRUE(skc_SameStoredValues(s, *read, &difference)) << difference;
    // If the shared persistent ids made both curves come back from one record, the two sets of
    // vertices would coincide instead of lying 5 apart.
    for (int id : s.GetVertexIds())
        EXPECT_TRUE(read->ConstGetVertex(id)->Coords().IsOn(s.ConstGetVertex(id)->Coords()));
}

// Older states: a pending check of spline constraints marks the internal coincidence of a spline
// and a line automatic once read; an inconsistent sketch loses the owner ids that name no curve.
TEST_F(SkcPersist, OlderStatesAreCompletedOnReading) {
    skc_Sketch s;
    skc_GeomFactory g(&s, skc_AnyVertex);
    const gsl_Point through[3] = {gsl_Point(0, 0, 0), gsl_Point(4, 3, 0), gsl_Point(8, 0, 0)};
    skc_Geom* spline = s.GetGeom(g.CreateSpline(through, 3, skc_DrawType::FG, false));
    // Starts at (8, 0), where the spline ends, so the coincidence added next already holds.
    skc_Geom* line = s.GetGeom(g.CreateLine(gsl_Point(8, 0, 0), gsl_Point(12, 0, 0), skc_DrawType::FG, false));
    auto* coincident = new skc_Constraint(spline, line, skc_ConstraintType::COINCIDENT);
    coincident->SetInternal(true);
    ASSERT_TRUE(s.AddConstraint(coincident));
    // The flag is stored with the sketch. Reading then does the pending check and clears the flag,
    // so the check is not pending any more after the next save.
    s.SetCheckAutoConstraint(true);
    // No curve has the id 555, so this owner can be given no curve on reading.
    s.GetVertex(0)->AddOwner(555, nullptr);
    s.SetConsistent(false);

    auto read = RoundTrip(s, "older");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->ConstGetConstraint(coincident->GetID())->IsAutoConstrained());
    EXPECT_FALSE(read->GetCheckAutoConstraint());
    EXPECT_TRUE(read->IsConsistent());
    EXPECT_EQ(read->ConstGetVertex(0)->GetOwner(555), nullptr);
    for (int i = 0; i < read->ConstGetVertex(0)->OwnerIdsInOrder().Length(); ++i)
        EXPECT_NE(read->ConstGetVertex(0)->OwnerIdsInOrder()[i], 555);
    // s itself was not touched by the writing and still counts 555, hence the difference of one.
    EXPECT_EQ(read->ConstGetVertex(0)->NmrOwners(), s.ConstGetVertex(0)->NmrOwners() - 1);
}

// Stored ids are checked: a sketch whose records name what it does not hold is refused with the
// model database's error; a counter below the ids in use is raised.
TEST_F(SkcPersist, DamagedIdsAreRefused) {
    skc_Sketch s;
    const Full f = BuildFull(s);
    const std::string base = TempPath("damaged");
    Store(base, s);
    struct Case {
        // fault only labels a failure, while message is the part of the exception's text that
        // shows the sketch was refused for the expected reason and not for some other one.
        const char* fault;
        std::uint32_t typeId;
        std::function<bool(cls_Record&)> edit;
        const char* message;
    };
    // Makes an edit that sets one field to a value. With onlyIf it touches just the records in
    // which that field holds was; without it, every record of the type. The returned function
    // outlives this call, so it captures by value.
    auto setInt = [](const char* field, std::int64_t value, const char* onlyIf = nullptr, std::int64_t was = 0) {
        return [=](cls_Record& r) {
            if (onlyIf && (!r.Find(onlyIf) || r.Find(onlyIf)->AsInt() != was)) return false;
            r.Set(field, cls_Value::MakeInt(value));
            return true;
        };
    };
    // Each row damages one kind of link. In the row with the angle the id does exist, but belongs
    // to a circle, so the class of the curve is tested and not just its presence. The last row
    // changes an entity's own id while its key in the table stays, so the two disagree.
    std::vector<Case> cases = {
        {"a line names a missing vertex", skc_Line::TypeId(), setInt("_vertexId1", 12345), "names a vertex"},
        {"a constraint names a missing curve", skc_Constraint::TypeId(), setInt("_entityId2", 999), "names an entity"},
        {"a constraint's lookup kind is unknown", skc_Constraint::TypeId(), setInt("_entityType1", 77),
         "names an entity"},
        {"a radial dimension names a missing curve", skc_DimRad::TypeId(), setInt("_radialGeomId", 999),
         "names an entity"},
        {"an angle names a circle", skc_DimAng::TypeId(), setInt("_lineId1", f.circle), "not straight"},
        {"a parameter names a missing dimension", skc_Parameter::TypeId(),
         setInt("_dimId", 999, "_dimId", f.horizontal), "names a dimension"},
        {"an entity's id is not its key", skc_Entity::TypeId(), setInt("_id", 777, "_id", f.arc), "carries the id"},
    };
    // A spline whose knots fall short of its points and degree.
    const std::uint64_t knots = Field(StoredRecord(base, skc_Spline::TypeId()), "_knots")->GetRef().oid;
    // Every list has the same type id, so the knot list is picked by its uid. Its count is set to
    // match the two knots left, so the list is sound in itself and the fault shows only when the
    // curve is made from it.
    cases.push_back({"a spline lacks knots", cls_ListTypeId,
                     [knots](cls_Record& r) {
                         if (r.uid != knots) return false;
                         auto& items = r.Find(cls_ItemsField)->Items();
                         items.resize(2);
                         r.Set(cls_CountField, cls_Value::MakeUint(items.size()));
                         return true;
                     },
                     "cannot make a curve"});
    cases.push_back({"a spline's degree is out of range", skc_Spline::TypeId(), setInt("_degree", 30), "cannot make a curve"});
    for (const Case& c : cases) {
        const std::string path = TempPath("damaged_case");
        // Each case starts from an undamaged copy. TempPath removes the previous one first, as
        // copy_file does not overwrite.
        std::filesystem::copy_file(base, path);
        // At least one and not exactly one: an edit without a condition changes every record of
        // its type. None at all would mean that the case tests nothing.
        ASSERT_GE(EditRecords(path, c.typeId, c.edit), 1) << c.fault;
        try {
            // Only the database's exception is caught below, so a refusal by any other exception
            // fails the test too.
            Load<skc_Sketch>(path);
            ADD_FAILURE() << c.fault << ": read";
        } catch (const dbm_DatabaseException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.fault << ": " << e.what();
        }
    }

    // A consistent sketch whose vertex names an owner that is not there (a curve deleted by
    // itself leaves its vertices so) reads back without that owner.
    {
        skc_Sketch owners;
        skc_GeomFactory(&owners, skc_AnyVertex)
            .CreateLine(gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), skc_DrawType::FG, false);
        owners.GetVertex(0)->AddOwner(555, nullptr);
        auto read = RoundTrip(owners, "owner");
        // Of the two owners, the line and 555, only the line is left.
        EXPECT_EQ(read->ConstGetVertex(0)->NmrOwners(), 1);
        EXPECT_EQ(read->ConstGetVertex(0)->GetOwner(555), nullptr);
    }

    // A counter at or below a stored id is raised: the next line does not collide.
    const std::string path = TempPath("counter");
    std::filesystem::copy_file(base, path);
    ASSERT_EQ(EditRecords(path, skc_Sketch::TypeId(),
                          [](cls_Record& r) {
                              // Both counters now lie below ids that are in use: without raising
                              // them, the next line would be given the id of a stored curve.
                              r.Set("_lastgeomid", cls_Value::MakeUint(0));
                              r.Set("_lastvertexid", cls_Value::MakeUint(2));
                              return true;
                          }),
              1);
    auto read = Load<skc_Sketch>(path);
    // The counters come back as the writer had them, one above the highest stored id and not
    // merely above the damaged value.
    EXPECT_EQ(read->LastGeomId(), s.LastGeomId());
    EXPECT_EQ(read->LastVertexId(), s.LastVertexId());
    EXPECT_GE(skc_GeomFactory(read.get(), skc_AnyVertex)
                  .CreateLine(gsl_Point(90, 0, 0), gsl_Point(95, 0, 0), skc_DrawType::FG, false),
              s.LastGeomId());
}

// The stored schema: class names, versions, bases and adapters of the module's classes, the
// holder release functions, the writing orders of the entity and ellipse records, and a NURBS
// curve stored as its own record over its three base records.
TEST_F(SkcPersist, StoredSchema) {
    const cls_ClassRegistrar& registry = cls_MetadataRegistrar::ClassRegistrar();
    struct Row {
        // Added to 0x3520000 this gives the class's type id. The numbers are decimal while the
        // bases are written in hex, so the base 0x3520015 of skc_Nurb is number 21, skc_Spline.
        std::uint32_t number;
        const char* name;
        std::uint32_t base;
        std::uint32_t version;
        // False for the four classes that are only ever stored as the base part of another:
        // skc_Geom, skc_Dim, skc_Entity and skc_Relation.
        bool concrete;
        bool releasesHolders;
    };
    const Row rows[] = {
        {1, "skc_Sketch", 0x32E000D, 1043, true, false},
        {2, "skc_DisplayOptions", 1, 1137, true, false},
        {3, "skc_Vertex", 0x3520009, 822, true, true},
        {4, "skc_Geom", 0x3520009, 822, false, true},
        {5, "skc_Line", 0x3520004, 1134, true, false},
        {6, "skc_Dim", 0x352000A, 822, false, true},
        {7, "skc_DimObl", 0x3520006, 822, true, false},
        {8, "skc_Arc", 0x3520004, 822, true, false},
        {9, "skc_Entity", 1, 822, false, false},
        {10, "skc_Relation", 1, 822, false, false},
        {11, "skc_Constraint", 0x352000A, 1043, true, true},
        {12, "skc_Circle", 0x3520004, 822, true, false},
        {13, "skc_Ellipse", 0x3520004, 822, true, false},
        {14, "skc_DimHor", 0x3520006, 822, true, false},
        {15, "skc_DimVer", 0x3520006, 822, true, false},
        {16, "skc_DimRad", 0x3520006, 822, true, false},
        {17, "skc_ConstructionLine", 0x3520004, 822, true, false},
        {18, "skc_ConstructionCircle", 0x3520004, 822, true, false},
        {19, "skc_DimAng", 0x3520006, 822, true, false},
        {21, "skc_Spline", 0x3520004, 822, true, false},
        {22, "skc_Nurb", 0x3520015, 822, true, false},
        {23, "skc_DimDist", 0x3520006, 822, true, false},
        {24, "skc_Parameter", 1, 822, true, true},
    };
    for (const Row& row : rows) {
        const cls_ClassMetadata* md = registry.Find(0x3520000u + row.number);
        ASSERT_NE(md, nullptr) << row.name;
        EXPECT_EQ(md->Name(), row.name);
        EXPECT_EQ(md->BaseTypeId(), row.base) << row.name;
        EXPECT_EQ(md->Version(), row.version) << row.name;
        // Checked in both directions: a class that should not release holders must have no
        // function registered at all.
        EXPECT_EQ(md->Dtor() != nullptr, row.releasesHolders) << row.name;
        // An abstract adapter cannot make an object from a record.
        EXPECT_EQ(dynamic_cast<const cls_TypeAdapter<skc_Sketch>*>(md) != nullptr, row.number == 1) << row.name;
        if (!row.concrete) {
            EXPECT_ANY_THROW(md->Ctor(cls_ReadVisitor(nullptr, nullptr))) << row.name;
        }
    }
    // The release function lowers the holder's count and frees the holder.
    auto* holder = new cow_CountedHld<skc_Vertex>(new skc_Vertex(gsl_Point(1, 1, 0)));
    // A second holder of the same vertex raises the count to 2. It keeps the vertex alive after
    // the release and lets the test see the count fall to 1.
    cow_CountedHld<skc_Vertex> kept(*holder);
    registry.Find(skc_Vertex::TypeId())->Dtor()(holder);
    EXPECT_EQ(kept.UseCount(), 1);
    // Releasing a null holder has to be accepted and do nothing.
    registry.Find(skc_Vertex::TypeId())->Dtor()(nullptr);

    skc_Sketch s;
    skc_GeomFactory g(&s, skc_AnyVertex);
    const gsl_Point points[3] = {gsl_Point(0, 0, 0), gsl_Point(4, 3, 0), gsl_Point(8, 0, 0)};
    const int nurb = g.CreateNurb(points, 3, skc_DrawType::FG, false);
    const int ellipse =
        g.CreateEllipse(gsl_Point(50, 0, 0), gsl_Point(56, 0, 0), gsl_Point(50, 3, 0), skc_DrawType::FG, false);
    cls_WriteSession session;
    s.DBWrite(session.RootVisitor("sketch"));
    // Lists a record's attributes in the order written, so comparing the vectors checks the order
    // as well as the names. Names beginning with # are left out; the link to the base record is
    // one of them.
    auto names = [](const cls_Record* r) {
        std::vector<std::string> out;
        for (const auto& [name, value] : r->fields)
            if (name[0] != '#') out.push_back(name);
        return out;
    };
    // Each class in an object's line of bases has a record of its own, and this steps from one to
    // the next. It may be called only on a record that has a base field.
    auto base = [&](const cls_Record* r) { return session.Find(r->Find(cls_BaseField)->GetRef().oid); };
    const cls_Record* table = session.Find(session.Find(session.Roots()[0].ref.oid)->Find("_geoms")->GetRef().oid);
    const auto& keys = table->Find(cls_KeysField)->Items();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const cls_Record* top = session.Find(table->Find(cls_ItemsField)->Items()[i].GetRef().oid);
        std::vector<std::uint32_t> chain;
        // Walks from the object's own class down to the record without a base field. For the NURBS
        // curve this gives skc_Nurb, skc_Spline, skc_Geom and skc_Entity.
        for (const cls_Record* r = top; r; r = r->Find(cls_BaseField) ? base(r) : nullptr) chain.push_back(r->typeId);
        const cls_Record* entity = top;
        while (entity->Find(cls_BaseField)) entity = base(entity);
        // Checked for both curves: the last record of the chain is the entity part, whatever the
        // class on top.
        EXPECT_EQ(names(entity),
                  (std::vector<std::string>{"_id", "_ok", "_status", "_internal", "_drawType", "_ismoved"}));
        if (static_cast<int>(keys[i].AsUint()) == nurb) {
            EXPECT_EQ(chain, (std::vector<std::uint32_t>{0x3520016, 0x3520015, 0x3520004, 0x3520009}));
        }
        if (static_cast<int>(keys[i].AsUint()) == ellipse) {
            EXPECT_EQ(names(top), (std::vector<std::string>{"_centerVertexId", "_startVertexId", "_endVertexId",
                                                            "_clockwise", "_majorAxis", "_minorAxis"}));
        }
    }
    auto read = RoundTrip(s, "nurb");
    EXPECT_EQ(read->ConstGetGeom(nurb)->DynTypeId(), skc_Nurb::TypeId());
}

// Two sketches read from one open database are two sketches: no entity is shared between them.
TEST_F(SkcPersist, TwoReadsFromOneDatabaseShareNothing) {
    skc_Sketch s;
    skc_GeomFactory(&s, skc_AnyVertex).CreateLine(gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), skc_DrawType::FG, false);
    const std::string path = TempPath("twice");
    Store(path, s);
    // The database stays open across both reads, so anything it kept from the first could turn up
    // in the second. Load would open the file anew each time.
    auto mdb = bas_Mdb::Open(path);
    std::unique_ptr<skc_Sketch> first(mdb->LoadRoot<skc_Sketch>("sketch"));
    std::unique_ptr<skc_Sketch> second(mdb->LoadRoot<skc_Sketch>("sketch"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->GetGeom(0), second->GetGeom(0));
    EXPECT_NE(first->GetVertex(0), second->GetVertex(0));
    // Distinct pointers could still share their data, so one vertex is moved to (9, 9) and the
    // other must stay at the origin.
    second->GetVertex(0)->UpdatePoint(gsl_Point(9, 9, 0));
    EXPECT_TRUE(first->ConstGetVertex(0)->Coords().IsOn(gsl_Point(0, 0, 0)));
}

}  // namespace CAE_TEST_FILE
