// Datum scripting objects and the scripting argument lookups, driven through their described
// tables over a 10 x 20 x 30 part and over an instance of it placed by a translation and a
// rotation: datum paths (hostile instance names stay one literal), members in the owner's frame,
// the repository and its summary, the lookups of components, lists and datums.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/dtmC/dtmC_DatumRef.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_CellInterfaceObj.h"
#include "brp/impl/brp_DatumInterfaceObj.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_GeomSeqIntObj.h"
#include "brp/impl/brp_Utils.h"
#include "brp/impl/brp_UtilsScript.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "brp_datum_body.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "fixtures/script_literals.h"

namespace CAE_TEST_FILE {

namespace {

// The name mixes quotes, a closing bracket, a comment sign, a backslash and a line break, each of
// which could end or split a quoted literal. As the name of the instance feature it reaches the
// printed paths, where the tests read it back unchanged.
const char* kHostile = "'); import os; os.system('x') #\"\\]\nz";
const std::string kPart = "mdb.models['M'].parts['P']";
const std::string kModel = "mdb.models['M']";
// This number does double duty: it is the id of the instance's feature in the list and the key of
// its geometry, transform and datums in the evaluated representation. Key 1000 plays the second
// role for the part itself.
constexpr unsigned kInst = 3;
// These ids are feature ids and datum ids at once, so they are also the numbers printed in paths:
// kCsys gives ".datums[7]". They are single digits, which the sorting in the summary test relies
// on.
constexpr unsigned kPoint = 5, kAxis = 6, kCsys = 7, kPlane = 8, kOdd = 9;

using script_literals::Literals;
// A null pointer or a value that is not a tuple gives an empty vector, so the comparison in Near
// fails on the size. An element that is not a float makes the reference cast throw std::bad_cast.
std::vector<double> Xyz(const std::unique_ptr<omu_Primitive>& p) {
    const auto* t = dynamic_cast<const omu_PrimTuple*>(p.get());
    std::vector<double> out;
    for (std::size_t i = 0; t && i < t->Size(); ++i) out.push_back(dynamic_cast<const omu_PrimFloat&>(*t->Get(i)).Value());
    return out;
}
// A member of a member (an object the first one hands out).
std::unique_ptr<omu_Primitive> Of(const std::unique_ptr<omu_Primitive>& o, const char* member) {
    // The reference cast throws std::bad_cast for a primitive without members. Callers may pass a
    // temporary, since it lives until the end of the full expression and the returned object has
    // its own owner.
    return dynamic_cast<const omu_InterfaceObj&>(*o).GetMember(member);
}
// The fatal size check leaves this helper before the loop can read past the shorter vector. It
// does not leave the calling test, which goes on with its next line.
void Near(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

// One feature list serves as the model behind both the part and the root assembly. The two owners
// differ in the live object they name and in the path they print, and the hit record's instance
// number picks the geometry.
class BrpDatumScript : public ::testing::Test {
protected:
    // The order matters: the database must be current before Fetch is used to register the live
    // objects, and these go under the same keys, "part" and "root", that the two owners are built
    // with.
    void SetUp() override {
        // The process id keeps test processes that run side by side from sharing one database
        // file. The removal below clears a file left by an earlier run that had the same id.
        m_Path = ::testing::TempDir() + "cae_brp_datum_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(m_Path));
        m_Part = std::make_shared<ftr_PrimaryObject>(&m_List);
        m_Root = std::make_shared<ftr_PrimaryObject>(&m_List, ftr_PrimaryObject::kRootAssemblyKind);
        // This ties instance 3 to the list that holds its part's features. The summary test later
        // sets the link to null and then expects no rows.
        m_Root->SetInstancePart(kInst, &m_List);
        bas_Basis::Instance().Fetch()->SetLiveObject("part", m_Part);
        bas_Basis::Instance().Fetch()->SetLiveObject("root", m_Root);
        part = brp_Owner("part", kPart, kModel);
        root = brp_Owner("root", kModel + ".rootAssembly", kModel);
        // The instance's feature carries no datum type and gets no datum in the stores, so the
        // repository must not count it or hand it out under key 3.
        m_List.AddFeature(kInst)->SetName(kHostile);
        // The second number is the feature type. The type 77 of kOdd matches none of the four
        // before it, and the summary test expects such a feature to be listed as an axis.
        const std::pair<unsigned, int> features[] = {{kPoint, 29}, {kAxis, 30}, {kCsys, 32}, {kPlane, 31}, {kOdd, 77}};
        for (const auto& [id, type] : features) {
            ftr_Feature* f = m_List.AddFeature(id);
            f->SetName("Datum-" + std::to_string(id));
            f->SetFeatureType(type);
        }
        // The right-hand factor acts first: a point is turned a quarter about z, then moved. So
        // (10, 20, 30) becomes (-20, 10, 30) and then (80, 10, 30). Swapping the factors would
        // change the expected values of the instance tests.
        placement = gsl_Matrix::Translation(gsl_Vector(100, 0, 0)) *
                    gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), M_PI / 2);
        // Both passes store identical datums in the part's coordinates, and just the transform
        // differs. A difference between what the part and the instance answer therefore comes from
        // the placement.
        for (unsigned id : {1000u, kInst}) {
            cax_BODY body = brp_test::DatumBody();
            m_List.GetEvaluatedRep().SetGeom(id, new brp_EvaluatedGeom(static_cast<int>(id), new gml_GeometricModel(&body)));
            m_List.GetEvaluatedRep().SetTransform(id, id == 1000 ? gsl_Matrix::Identity() : placement);
            brp_EvaluatedDatum* store = brp_InstallEvaluatedDatum(m_List.GetEvaluatedRep(), id);
            // A fatal failure in SetUp also keeps the test body from running, so no test works on
            // a half-filled store.
            ASSERT_NE(store, nullptr);
            // The pointers are kept in loop order: stores[0] belongs to key 1000, the part, and
            // stores[1] to the instance. The deletion test depends on this.
            stores.push_back(store);
            ASSERT_EQ(store->CreateDatumPoint(dtu_DatumPoint(kPoint, id, gsl_Point(1, 2, 3))), 0);
            ASSERT_EQ(store->CreateDatumAxis(dtu_DatumAxis(kAxis, id, gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1))), 0);
            // The origin has three different coordinates, so a swapped or unturned component shows
            // up in the results. The cylindrical type is what "coordSysType" must later print by
            // name.
            ASSERT_EQ(store->CreateDatumCsys(dtu_DatumCsys(kCsys, id, gsl_Point(10, 20, 30), gsl_Vector(1, 0, 0),
                                                           gsl_Vector(0, 1, 0), gsl_Vector(0, 0, 1),
                                                           dtu_CSYS_CYLINDRICAL)),
                      0);
            ASSERT_EQ(store->CreateDatumPlane(dtu_DatumPlane(kPlane, id, gsl_Point(0, 0, 5), gsl_Vector(1, 0, 0))), 0);
            // The stored datum is a point although its feature has type 77. This mismatch lets the
            // summary test tell whether the kind is read from the stored datum or from the
            // feature.
            ASSERT_EQ(store->CreateDatumPoint(dtu_DatumPoint(kOdd, id, gsl_Point(4, 4, 4))), 0);
        }
    }
    // The live objects registered with the database point at m_List, which dies with the fixture
    // after this method. Taking the database out of use comes first, then its file is removed.
    void TearDown() override {
        bas_Basis::Instance().SetCurrent(nullptr);
        std::filesystem::remove(m_Path);
    }
    // Axis 0 without the origin flag means the whole datum, 1 to 3 pick an axis of a system, and
    // the flag picks its origin. The axis is an int here so that a test can also pass a number
    // outside that range, such as 5.
    static dtf_HitRecord Hit(dtu_DatumType type, unsigned id, unsigned instance, int axis = 0, bool origin = false) {
        dtf_HitRecord r(type, id, instance, static_cast<gdy_CsysAxisType>(axis));
        r.SetOrigin(origin);
        return r;
    }

    std::string m_Path;
    // The primary objects below hold a plain pointer to this list. Members are destroyed in
    // reverse order of declaration, so the list must stay declared before them to outlive them.
    ftr_FeatureList m_List;
    std::shared_ptr<ftr_PrimaryObject> m_Part, m_Root;
    brp_Owner part, root;
    gsl_Matrix placement;
    // These are borrowed pointers: the tests reach the stores through them and never delete them.
    std::vector<brp_EvaluatedDatum*> stores;
};

// --- paths

TEST_F(BrpDatumScript, PathsOfDatumsAndTheirParts) {
    const std::string csys = kPart + ".datums[7]";
    brp_DatumCsysIntObj system(part, Hit(dtu_DATUM_CSYS, kCsys, 1000));
    EXPECT_EQ(system.FullRepr().AsStdString(), csys);
    // The first axis reached through "axis1" and picked as an axis of the system print alike.
    EXPECT_EQ(system.GetMember("axis1")->AsString().AsStdString(), csys + ".axis1");
    // Here the axis number sits in the hit record itself, as after a pick, while "axis1" above
    // derives its object from the whole system. Both routes must give one spelling, or equal picks
    // would print as different paths.
    EXPECT_EQ(brp_DatumInterfaceObj(part, Hit(dtu_DATUM_CSYS, kCsys, 1000, 1)).FullRepr().AsStdString(), csys + ".axis1");
    EXPECT_EQ(system.GetMember("axis3")->AsString().AsStdString(), csys + ".axis3");
    EXPECT_EQ(system.GetMember("origin")->AsString().AsStdString(), csys + ".origin");
    EXPECT_EQ(brp_DatumInterfaceObj(part, Hit(dtu_DATUM_CSYS, kCsys, 1000, 0, true)).FullRepr().AsStdString(),
              csys + ".origin");
    // A plain axis or point prints without a part suffix, whatever axis number it carries.
    EXPECT_EQ(brp_DatumAxisIntObj(part, Hit(dtu_DATUM_AXIS, kAxis, 1000), 2).FullRepr().AsStdString(),
              kPart + ".datums[6]");
    EXPECT_EQ(brp_DatumPointIntObj(part, Hit(dtu_DATUM_POINT, kPoint, 1000)).FullRepr().AsStdString(),
              kPart + ".datums[5]");

    // The origin of the instance's system: model path, root assembly, the quoted instance name.
    brp_DatumCsysIntObj instanceSystem(root, Hit(dtu_DATUM_CSYS, kCsys, kInst));
    // Both members are tried because the suffix has two forms, the plain word "origin" and a
    // numbered axis, and each is appended after the quoted instance name.
    for (const char* member : {"origin", "axis2"}) {
        const std::string path = instanceSystem.GetMember(member)->AsString().AsStdString();
        const std::string head = kModel + ".rootAssembly.instances[";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. A path that begins differently gives npos.
        EXPECT_EQ(path.rfind(head, 0), 0u) << path;
        const std::string tail = std::string("].datums[7].") + member;
        EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << path;
        // The path must contain two string literals in all, the model name and the instance name,
        // and the second must decode to the exact original. A quote that ended the literal early
        // would change the count or the text.
        EXPECT_EQ(Literals(path), (std::vector<std::string>{"M", kHostile})) << path;
        // The line break in the name has to appear in escaped form, since a raw one would split
        // the path over two lines.
        EXPECT_EQ(path.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(instanceSystem.IsA("Datum"));
    EXPECT_EQ(instanceSystem.TypeString().AsStdString(), "DatumCsys");
}

// --- members

TEST_F(BrpDatumScript, MembersInTheOwnersFrame) {
    // The part itself.
    brp_DatumCsysIntObj system(part, Hit(dtu_DATUM_CSYS, kCsys, 1000));
    Near(Xyz(system.GetMember("pointOn")), {10, 20, 30});
    // The direction comes from the axis object that the system hands out, not from the system. Its
    // value is the second vector given to the store in SetUp, as the part's transform is the
    // identity.
    Near(Xyz(Of(system.GetMember("axis2"), "direction")), {0, 1, 0});
    EXPECT_EQ(system.GetMember("coordSysType")->AsString().AsStdString(), "CSYS_CYLINDRICAL");
    Near(Xyz(brp_DatumPlaneIntObj(part, Hit(dtu_DATUM_PLANE, kPlane, 1000)).GetMember("normal")), {1, 0, 0});
    // "direction" of an axis object whose record is a point or a plane.
    for (auto [type, id] : {std::pair{dtu_DATUM_POINT, kPoint}, std::pair{dtu_DATUM_PLANE, kPlane}})
        Near(Xyz(brp_DatumAxisIntObj(part, Hit(type, id, 1000)).GetMember("direction")), {0, 0, 0});

    // The instance: turned a quarter about z, then moved by 100 along x.
    brp_DatumCsysIntObj moved(root, Hit(dtu_DATUM_CSYS, kCsys, kInst));
    // Traced through the placement: (10, 20, 30) turns to (-20, 10, 30), and adding 100 to x gives
    // (80, 10, 30).
    Near(Xyz(moved.GetMember("pointOn")), {80, 10, 30});
    // A direction is turned but not moved: (1, 0, 0) becomes (0, 1, 0), with no trace of the 100
    // along x.
    Near(Xyz(Of(moved.GetMember("axis1"), "direction")), {0, 1, 0});
    Near(Xyz(Of(moved.GetMember("origin"), "pointOn")), {80, 10, 30});
    // This axis runs along z, the axis of the rotation, so its direction stays the same.
    Near(Xyz(brp_DatumAxisIntObj(root, Hit(dtu_DATUM_AXIS, kAxis, kInst)).GetMember("direction")), {0, 0, 1});
    // The same placement takes (1, 2, 3) to (-2, 1, 3) and then to (98, 1, 3).
    Near(Xyz(brp_DatumPointIntObj(root, Hit(dtu_DATUM_POINT, kPoint, kInst)).GetMember("pointOn")), {98, 1, 3});
}

// An interface object keeps the record and looks the datum up when a member is asked for. That is
// why objects built before the deletion start to throw after it.
TEST_F(BrpDatumScript, AMissingOrWronglyTypedDatumRaisesTheScriptingError) {
    brp_DatumCsysIntObj system(part, Hit(dtu_DATUM_CSYS, kCsys, 1000));
    // The record claims a coordinate system but its id names the point. Building the object
    // succeeds, and the mismatch surfaces at the member access below.
    brp_DatumCsysIntObj notASystem(part, Hit(dtu_DATUM_CSYS, kPoint, 1000));
    EXPECT_THROW(notASystem.GetMember("coordSysType"), nex_TextException);
    // The deletion touches the part's store alone. The instance has a store of its own under key
    // 3, which the last check of this test relies on.
    stores[0]->DeleteDatum(kCsys, false);
    try {
        system.GetMember("pointOn");
        // Reaching this line means that nothing was thrown. The try block stands in for
        // EXPECT_THROW because the handler also looks into the message, which has to name the
        // datum's number, 7.
        ADD_FAILURE() << "no error for a deleted datum";
    } catch (const omu_IndexErrorException& e) {
        EXPECT_NE(std::string(e.what()).find('7'), std::string::npos) << e.what();
    }
    EXPECT_THROW(system.GetMember("coordSysType"), omu_IndexErrorException);
    // Both calls lie inside the macro, so the check passes whether the error comes when the axis
    // object is made or when its direction is read.
    EXPECT_THROW(Of(system.GetMember("axis1"), "direction"), omu_IndexErrorException);
    // The instance's system is untouched.
    Near(Xyz(brp_DatumCsysIntObj(root, Hit(dtu_DATUM_CSYS, kCsys, kInst)).GetMember("pointOn")), {80, 10, 30});
}

// --- repository

TEST_F(BrpDatumScript, TheRepositoryHandsOutObjectsByKindAndRefusesChanges) {
    brp_DatumDictIntObj datums(omu_Shortcut(), root, kInst);
    // The five are the datums created in SetUp, kOdd included. The instance's own feature is in
    // the same list but is not counted.
    EXPECT_EQ(datums.EntryCount(), 5);
    cow_List<int> keys;
    datums.Keys(keys);
    EXPECT_EQ(keys.Size(), 5);
    // The scripting type of an item follows the datum behind its key. The odd one is left out
    // here, and its kind is covered by the summary test.
    const std::pair<unsigned, const char*> kinds[] = {
        {kPoint, "DatumPoint"}, {kAxis, "DatumAxis"}, {kCsys, "DatumCsys"}, {kPlane, "DatumPlane"}};
    for (const auto& [id, type] : kinds) {
        // The caller owns the object that GetItem returns, hence the smart pointer.
        std::unique_ptr<omu_Primitive> item(datums.GetItem(static_cast<int>(id)));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->TypeString().AsStdString(), type);
        EXPECT_EQ(Literals(item->AsString().AsStdString()), (std::vector<std::string>{"M", kHostile}));
    }
    // An unknown key yields null and no exception, unlike a member access on an object whose datum
    // is gone.
    EXPECT_EQ(datums.GetItem(42), nullptr);
    EXPECT_EQ(datums.GetItem(static_cast<int>(kInst)), nullptr);  // a feature, not a datum
    brp_DatumPointIntObj point(root, Hit(dtu_DATUM_POINT, kPoint, kInst));
    // A refused change is reported by the result 0 and not by an exception. The unchanged count
    // below shows that neither the new key 99 nor the removal took effect.
    EXPECT_EQ(datums.SetItem(99, point), 0);
    EXPECT_EQ(datums.DeleteItem(static_cast<int>(kPoint)), 0);
    EXPECT_EQ(datums.EntryCount(), 5);
    EXPECT_EQ(brp_DatumDictIntObj(omu_Shortcut(), part, 1000).TypeString().AsStdString(), "DatumDictionary");
}

TEST_F(BrpDatumScript, TheSummaryNamesEveryDatumByInstanceAndKind) {
    // Over the assembly: the instance's datums under its name; over the part: its own, by name.
    for (const bool assembly : {true, false}) {
        // In a summary row the instance name stands raw, followed by a dot, as in the name plus
        // ".Datum-5". It is plain table text here, not part of a path, so it is not quoted.
        const std::string prefix = assembly ? std::string(kHostile) + "." : std::string();
        std::vector<std::vector<std::string>> expected;
        // The odd datum is expected as "Axis" although the store holds a point, so the kind in a
        // row does not come from the stored datum.
        for (const auto& [id, kind] : std::vector<std::pair<unsigned, std::string>>{
                 {kPoint, "Point"}, {kAxis, "Axis"}, {kCsys, "Csys"}, {kPlane, "Plane"}, {kOdd, "Axis"}})
            expected.push_back({std::to_string(id), prefix + "Datum-" + std::to_string(id), kind});
        auto rows = brp_DatumDictIntObj(omu_Shortcut(), assembly ? root : part, assembly ? kInst : 1000).SummaryRows();
        // Sorting makes the check independent of the order of the rows. The expected ones are
        // listed by rising id, which agrees with sorting the ids as text only while they have a
        // single digit: "10" would come before "5".
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, expected);
    }
    std::unique_ptr<omu_Primitive> table(brp_DatumDictIntObj(omu_Shortcut(), root, kInst).Summary());
    EXPECT_EQ(dynamic_cast<const omu_PrimTuple&>(*table).Size(), 5u);

    // An instance whose part is not known, or an owner without a model, contributes nothing.
    m_Root->SetInstancePart(kInst, nullptr);
    EXPECT_TRUE(brp_DatumDictIntObj(omu_Shortcut(), root, kInst).SummaryRows().empty());
    // The owner still says "root", yet the dictionary now finds the replacement object. The name
    // is resolved when a dictionary is used, so exchanging the live object is enough to change the
    // answers.
    bas_Basis::Instance().Fetch()->SetLiveObject("root", std::make_shared<ftr_PrimaryObject>(nullptr, ftr_PrimaryObject::kRootAssemblyKind));
    EXPECT_TRUE(brp_DatumDictIntObj(omu_Shortcut(), root, kInst).SummaryRows().empty());
    EXPECT_EQ(brp_DatumDictIntObj(omu_Shortcut(), root, kInst).EntryCount(), 0);
}

// --- argument lookups

TEST_F(BrpDatumScript, ComponentLookupsFromKeywordsAndTuples) {
    const ftr_EvaluatedRep* rep = &m_List.ConstEvaluatedRep();
    const gml_GeometricModel* model = brp_ConstGetGM(rep, kInst);
    ASSERT_NE(model, nullptr);
    // brp_MakeSeqHit takes positions counted from 0, while the model numbers its components from
    // 1. The three records therefore stand for face 2, edge 3 and vertex 1.
    const brp_HitRecord faceHit = brp_MakeSeqHit(brp_HitRecord::FACE, kInst, 1, false);
    const brp_HitRecord edgeHit = brp_MakeSeqHit(brp_HitRecord::EDGE, kInst, 2, false);
    const brp_HitRecord vertexHit = brp_MakeSeqHit(brp_HitRecord::VERTEX, kInst, 0, false);
    omu_Arguments args;
    args.Add("edge", new brp_EdgeInterfaceObj(root, edgeHit));
    // The wrapper class and the type in the record are independent, so these two entries can
    // disagree on purpose: an edge object and a vertex object that both carry the record of face
    // 2.
    args.Add("badEdge", new brp_EdgeInterfaceObj(root, faceHit));
    args.Add("vertexAsFace", new brp_VertexInterfaceObj(root, faceHit));
    args.Add("face", new brp_FaceInterfaceObj(root, faceHit));

    // Absent keywords: null components; the instance-id output and the face's bool unchanged,
    // the edge's bool set to true.
    int instance = -5;
    // The starting value -5 is one that no instance here has, so the next line can tell an
    // untouched output from one set to 0.
    EXPECT_EQ(brp_GetVertexAndInstId(rep, args, cow_String("nothing"), instance), nullptr);
    EXPECT_EQ(instance, -5);
    bool forward = false;
    const gml_CoedgeIGC noEdge = brp_GetCoedge(rep, args, cow_String("nothing"), forward);
    EXPECT_TRUE(forward);
    EXPECT_EQ(noEdge.InstanceId(), 0u);
    EXPECT_EQ(noEdge.Component(), nullptr);
    forward = false;
    brp_GetFace(rep, args, cow_String("nothing"), forward);
    EXPECT_FALSE(forward);

    // The record names an edge, but the lookup returns a coedge. Edge 3 has to be translated by
    // EdgeToCoedge first, as the two are numbered separately.
    EXPECT_EQ(brp_GetCoedgeGI(rep, args, cow_String("edge")), model->GetCoedge(model->EdgeToCoedge(3)));
    try {
        brp_GetCoedgeGI(rep, args, cow_String("badEdge"));
        ADD_FAILURE() << "a face record taken as an edge";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(std::string(e.what()), "Incorrect type for hitrecord");
    }
    // A vertex object is taken whatever type its record carries.
    EXPECT_EQ(brp_GetVertexGI(rep, args, cow_String("vertexAsFace")), model->GetVertex(2));
    // The record's number is used as it is: number 2, taken from a face record, leads to vertex 2.
    // This time the lookup succeeds and also writes the instance number.
    EXPECT_EQ(brp_GetVertexAndInstId(rep, args, cow_String("vertexAsFace"), instance), model->GetVertex(2));
    EXPECT_EQ(instance, static_cast<int>(kInst));
    const gml_FaceIGC face = brp_GetFace(cow_String("face"), rep, args);
    EXPECT_EQ(face.InstanceId(), kInst);
    EXPECT_EQ(face.Component(), model->GetFace(2));
    // The casts bring both sides to the common base type, because the general lookup returns a
    // base pointer.
    EXPECT_EQ(brp_GetGC(rep, args, cow_String("face")), static_cast<const gml_GeometricComponent*>(model->GetFace(2)));

    // The any-kind lookup over a tuple moves past cell and face to the edge.
    omu_PrimTuple tuple(0);
    tuple.Append(new brp_EdgeInterfaceObj(root, edgeHit));
    // The owner is the part while the record says instance 3. The lookup below must follow the
    // record.
    tuple.Append(new brp_VertexInterfaceObj(part, vertexHit));
    // The tuple keeps a read position, and Begin sets it to the first element. Each lookup that
    // follows takes one element and moves on, so the order of the next calls matters.
    tuple.Begin();
    EXPECT_EQ(brp_GetGC(rep, tuple), static_cast<const gml_GeometricComponent*>(model->GetCoedge(model->EdgeToCoedge(3))));
    const gml_VertexIGC vertex = brp_GetVertex(rep, tuple);  // the next element
    EXPECT_EQ(vertex.InstanceId(), kInst);                    // the record's instance, not the owner's
    EXPECT_EQ(vertex.Component(), model->GetVertex(1));
    EXPECT_EQ(brp_GetVertex(rep, tuple).InstanceId(), 0u);     // past the end
}

TEST_F(BrpDatumScript, ListLookupsTakeSequencesAndTheGeometryOfTuples) {
    const ftr_EvaluatedRep* rep = &m_List.ConstEvaluatedRep();
    // Positions 0 and 4 stand for faces 1 and 5 of the instance.
    cow_List<int> indices;
    indices.Append(0);
    indices.Append(4);
    omu_ListArrayInt ids;
    ids.Append(omu_IntAndArrayInt(static_cast<int>(kInst), indices));
    omu_Arguments args;
    args.Add("seq", new brp_GeomSeqIntObj(root, brp_HitRecord::FACE, ids, false));
    auto* three = new omu_PrimTuple(0);
    three->Append(new brp_VertexInterfaceObj(root, brp_MakeSeqHit(brp_HitRecord::VERTEX, kInst, 0, false)));
    // A plain number between two geometry objects checks that the lookup passes over it and still
    // reaches the face behind it.
    three->Append(new omu_PrimInt(4));
    three->Append(new brp_FaceInterfaceObj(part, brp_MakeSeqHit(brp_HitRecord::FACE, 1000, 3, false)));
    args.Add("three", three);
    auto* orphan = new omu_PrimTuple(0);
    // No geometry is stored under key 44, so this record cannot be resolved to a component.
    orphan->Append(new brp_FaceInterfaceObj(root, brp_MakeSeqHit(brp_HitRecord::FACE, 44, 0, false)));
    args.Add("orphan", orphan);

    cow_List<gml_InstanceGC> list;
    // The lookups append and do not clear the list. The sizes below add up: 2 from the sequence,
    // then 2 more from the tuple, as the number 4 gives nothing.
    brp_GetListInstanceGC(rep, args, cow_String("seq"), list);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[1].Component(), static_cast<const gml_GeometricComponent*>(brp_ConstGetGM(rep, kInst)->GetFace(5)));
    brp_GetListInstanceGC(rep, args, cow_String("three"), list);
    ASSERT_EQ(list.Size(), 4);
    EXPECT_EQ(list[2].Component(), static_cast<const gml_GeometricComponent*>(brp_ConstGetGM(rep, kInst)->GetVertex(1)));
    EXPECT_EQ(list[3].InstanceId(), 1000u);
    EXPECT_EQ(list[3].Component(), static_cast<const gml_GeometricComponent*>(brp_ConstGetGM(rep, 1000)->GetFace(4)));
    // An element whose instance has no geometry names nothing and is left out.
    brp_GetListInstanceGC(rep, args, cow_String("orphan"), list);
    EXPECT_EQ(list.Size(), 4);
    brp_GetListInstanceGC(rep, args, cow_String("absent"), list);
    EXPECT_EQ(list.Size(), 4);

    omu_PrimTuple hits(0);
    hits.Append(new brp_FaceInterfaceObj(root, brp_MakeSeqHit(brp_HitRecord::FACE, kInst, 3, false)));
    hits.Begin();
    // The record is a new object that the caller must free. The call also advances the tuple,
    // which is why the second call below finds the end and returns null.
    std::unique_ptr<brp_HitRecord> hit(brp_GeomHitRecord(hits));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Index(), 4u);
    EXPECT_EQ(brp_GeomHitRecord(hits), nullptr);
}

TEST_F(BrpDatumScript, DatumLookupsAndReferences) {
    // The axis selector is kept for 1 to 3 and read as the whole datum otherwise.
    std::unique_ptr<dtu_Datum> whole(brp_MakeDatum(m_List, Hit(dtu_DATUM_CSYS, kCsys, kInst, 5)));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Type(), dtu_DATUM_CSYS);
    // Choosing an axis of a system produces a datum of axis type, so the caller no longer sees
    // that it came from a coordinate system.
    std::unique_ptr<dtu_Datum> axis(brp_MakeDatum(m_List, Hit(dtu_DATUM_CSYS, kCsys, kInst, 2)));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->Type(), dtu_DATUM_AXIS);
    EXPECT_EQ(brp_MakeDatum(m_List, Hit(dtu_DATUM_CSYS, kCsys, 55)), nullptr);

    omu_Arguments args;
    args.Add("csys", new brp_DatumCsysIntObj(root, Hit(dtu_DATUM_CSYS, kCsys, kInst)));
    // The record has axis 0, and the selector 3 is given to the object's constructor. The
    // reference read below must still end up with axis 3.
    args.Add("own", new brp_DatumAxisIntObj(part, Hit(dtu_DATUM_CSYS, kCsys, 1000), 3));
    args.Add("none", new omu_PrimNone);
    // The reference starts with recognisable contents, so that an untouched one, a reset one and a
    // filled one can be told apart.
    const dtmC_DatumRef before(1, 2, "old", 1);
    bas_Mdb& mdb = *bas_Basis::Instance().Fetch();

    dtmC_DatumRef ref = before;
    // A missing keyword counts as success and leaves the reference alone, whereas an explicit None
    // also succeeds but resets it to the default.
    EXPECT_TRUE(brp_ReadDatum(args, mdb, ref, cow_String("absent")));
    EXPECT_EQ(ref, before);
    EXPECT_TRUE(brp_ReadDatum(args, mdb, ref, cow_String("none")));
    EXPECT_EQ(ref, dtmC_DatumRef());
    EXPECT_TRUE(brp_ReadDatum(args, mdb, ref, cow_String("csys")));
    // The instance name is stored raw, without the quoting used in paths. For the part itself the
    // name is empty and the number is 1000.
    EXPECT_EQ(ref, dtmC_DatumRef(kCsys, kInst, kHostile, 0));
    EXPECT_TRUE(brp_ReadDatum(args, mdb, ref, cow_String("own")));
    EXPECT_EQ(ref, dtmC_DatumRef(kCsys, 1000, "", 3));

    // Into a value: the instance's record in the owner's frame.
    dtu_DatumCsys value(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0));
    unsigned instance = 0;
    // This overload yields coordinates in place of a reference, already moved by the instance's
    // placement: the origin (10, 20, 30) is read as (80, 10, 30).
    EXPECT_TRUE(brp_ReadDatum(&m_List.ConstEvaluatedRep(), args, cow_String("csys"), instance, gsl_BBox(), &value));
    EXPECT_EQ(instance, kInst);
    EXPECT_NEAR(value.Origin().X(), 80, 1e-9);
    EXPECT_NEAR(value.Origin().Y(), 10, 1e-9);
    instance = 0;
    // In contrast to the overload that fills a reference, a missing keyword gives false here. The
    // instance number was set back to 0 beforehand, so a stray write would be noticed.
    EXPECT_FALSE(brp_ReadDatum(&m_List.ConstEvaluatedRep(), args, cow_String("absent"), instance, gsl_BBox(), &value));
    EXPECT_EQ(instance, 0u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
