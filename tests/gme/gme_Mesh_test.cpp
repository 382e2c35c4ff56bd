/*
 * Exercises a mesh object through its life: creation and copying, time stamps, lists of newest
 * items, quality figures, structural queries, class registration, and saving to and loading from a
 * database file. Most tests start from one small mesh of two unit squares and a right triangle, so
 * the expected numbers can be worked out from its seven nodes. The count of meshes in the session
 * is shared by the whole process, so tests compare it with a value taken at their start. The undo
 * stack and the event sink are shared too, and are reset inside the tests that use them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_Utils.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshUndoStack.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Brackets each test with one start and one finish of the module. TearDown also runs after a
// failed ASSERT has left the test body early, so the database files are removed in that case as
// well.
class GmeMesh : public ::testing::Test {
protected:
    void SetUp() override { gme_initialize(m_Counter); }
    void TearDown() override {
        gme_finalize(m_Counter);
        for (const std::string& p : m_Paths) std::filesystem::remove(p);
    }
    // The process id keeps test processes running side by side from using the same file. Within
    // one test the stem must differ from call to call, because the rest of the name does not. The
    // path is recorded before anything is written; removing a file that was never created is no
    // error.
    std::string TempPath(const std::string& stem) {
        const std::string p = ::testing::TempDir() + "cae_gme_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
        std::filesystem::remove(p);
        m_Paths.push_back(p);
        return p;
    }
    int m_Counter = 0;
    std::vector<std::string> m_Paths;
};

// A 2 x 1 grid of quadrilaterals (S4R, labelled 11 and 12) and one triangle (S3).
std::unique_ptr<gme_Mesh> MakeMesh() {
    // Nodes 0 to 2 lie on y = 0 and nodes 3 to 5 above them on y = 1; node 6 at (3, 0) is the
    // triangle's outer corner. Elements are numbered through the classes in order, so the squares
    // are 0 and 1 and the triangle is 2, with legs of length 1 and a hypotenuse of sqrt(2).
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
    // The size passed is the number of floats, 21, not the number of nodes, 7.
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    auto classes = tst_MakeClasses({{"S4R", {0, 1, 4, 3, 1, 2, 5, 4}, {11, 12}}, {"S3", {2, 6, 5}}});
    return std::make_unique<gme_Mesh>(0u, 7u, coords, 2u, classes.data(), bme_MESH_ORPHAN, 3u, nullptr);
}

// The empty slot in the middle counts as an entry, so the list has three entries for two
// reinforcements. Copying and storing have to keep it, or the second reinforcement would move from
// position 2 to 1.
gme_ReinforcementData* TwoReinforcements() {
    auto* data = new gme_ReinforcementData(4);
    const unsigned a[2] = {0, 2};
    const unsigned b[1] = {1};
    data->AppendReinforcement(new gme_Reinforcement(5, 2, a));
    data->AppendReinforcement(nullptr);
    data->AppendReinforcement(new gme_Reinforcement(6, 1, b));
    return data;
}

TEST_F(GmeMesh, NewAndCopiedMeshes) {
    const int before = gme_Mesh::GetTotalNumberOfMeshesInSession();
    auto mesh = MakeMesh();
    auto other = MakeMesh();
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), before + 2);
    EXPECT_EQ(mesh->Reinforcements(), nullptr);
    EXPECT_EQ(mesh->QualityEvaluator(), nullptr);
    EXPECT_FALSE(mesh->IsEdited());
    EXPECT_EQ(mesh->NewestElems(), nullptr);
    EXPECT_EQ(mesh->NewestNodes(), nullptr);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(mesh->GetMeshTimeStamp(k), mesh->GetTimeValue());
    EXPECT_NE(mesh->MeshUid(), other->MeshUid());

    // From here the mesh is given state that differs from that of a new one, so that the checks on
    // the copy can tell what is carried over from what is dropped.
    mesh->SetReinforcements(TwoReinforcements());
    mesh->SetEdited(true);
    // Moves stamp 3 away from the other six; with seven equal stamps the comparison with the copy
    // could not show that each one is copied to its own place.
    mesh->UpdateMeshTimeStamp(3, mesh->GetTimeValue() + 50);
    bme_FEMElemList newest(mesh.get());
    newest.Set(1);
    mesh->SetNewestElemIndices(newest);
    float m[6];
    // Asking for the metrics creates the evaluator. Without this call the later check that the
    // copy has none would prove nothing.
    mesh->GetQualityMetrics(0, m);
    ASSERT_NE(mesh->QualityEvaluator(), nullptr);

    // The copy keeps the mesh id and the time stamps and takes its tag from the argument. Its
    // reinforcements are separate objects with the same ids and contents, while the evaluator, the
    // newest lists and the edited flag start afresh.
    auto copy = std::make_unique<gme_Mesh>(*mesh, 4u);
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), before + 3);
    EXPECT_EQ(copy->MeshUid(), mesh->MeshUid());
    EXPECT_EQ(copy->Tag(), 4u);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(copy->GetMeshTimeStamp(k), mesh->GetMeshTimeStamp(k));
    ASSERT_NE(copy->Reinforcements(), nullptr);
    EXPECT_NE(copy->Reinforcements(), mesh->Reinforcements());
    EXPECT_EQ(copy->Reinforcements()->Uid(), mesh->Reinforcements()->Uid());
    EXPECT_EQ(copy->Reinforcements()->ListUid(), mesh->Reinforcements()->ListUid());
    ASSERT_EQ(copy->Reinforcements()->GetNumReinforcements(), 3u);
    EXPECT_NE(copy->Reinforcements()->GetReinforcement(0), mesh->Reinforcements()->GetReinforcement(0));
    EXPECT_TRUE(*copy->Reinforcements()->GetReinforcement(0) == *mesh->Reinforcements()->GetReinforcement(0));
    EXPECT_EQ(copy->QualityEvaluator(), nullptr);
    EXPECT_EQ(copy->NewestElems(), nullptr);
    EXPECT_FALSE(copy->IsEdited());
    // Clone hands over a new object through a base pointer, and the caller must delete it. The
    // type id check shows that the derived mesh was cloned and not just its base part.
    std::unique_ptr<bme_Mesh> clone(copy->Clone());
    EXPECT_EQ(clone->DynTypeId(), gme_Mesh::TypeId());
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), before + 4);
    clone.reset();
    copy.reset();
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), before + 2);

    // Over a plain record: fresh id, no reinforcements.
    gme_Mesh fromRecord(static_cast<const bme_Mesh&>(*mesh), 1u);
    // The cast to the base type selects the constructor that takes a plain record. The same mesh
    // object passed without the cast would go to the copy constructor, which keeps the id.
    EXPECT_NE(fromRecord.MeshUid(), mesh->MeshUid());
    EXPECT_EQ(fromRecord.Reinforcements(), nullptr);
}

TEST_F(GmeMesh, DestructionClearsTheUndoCache) {
    // A step of 1 unit for key 2 or 3 of one feature list.
    struct Step : gme_MeshUndoObject {
        explicit Step(unsigned key) : gme_MeshUndoObject(atr_String("step"), key) {}
        double CacheSize() const override { return 1.0; }
    };
    gme_MeshUndoStack& stack = gme_MeshUndoStack::Instance();
    stack.EnableCache(true);
    // Three steps of size 1 stay well below the limit of 10, so entries can disappear only because
    // a mesh is destroyed, not because the cache is full.
    stack.SetMaxCacheSize(10.0f);
    auto mesh = MakeMesh();
    auto other = MakeMesh();
    ftr_FeatureList featureList;
    ASSERT_TRUE(stack.Post(new Step(2), &featureList, mesh.get()));
    ASSERT_TRUE(stack.Post(new Step(3), &featureList, other.get()));
    ASSERT_TRUE(stack.Post(new Step(2), &featureList, other.get()));  // rebinds the key-2 entries
    mesh.reset();
    EXPECT_EQ(stack.NumEntries(), 3);  // no entry records it any more
    other.reset();                     // the first entry recording it is of key 2: key 2 goes
    // Entries 0 and 2 are gone. The key 3 entry stays although it was posted for the same mesh:
    // destroying a mesh clears the key of the first entry that records it, not every entry that
    // does.
    ASSERT_EQ(stack.NumEntries(), 1);
    EXPECT_EQ(stack.Entry(0)->Key(), 3u);
    // The stack outlives this test, and the remaining entry was posted with the address of the
    // local feature list, so the stack is emptied before that list goes out of scope.
    stack.Reset();
    EXPECT_EQ(stack.NumEntries(), 0);
}

// Stamp 0 acts as a floor for the others: raising it lifts the stamps that are behind and leaves
// later ones alone. With stamp 3 at 50, an update of stamp 0 to 20 moves the other six to 20. An
// update of stamp 3 to 15 then changes nothing, as 15 is before stamp 0.
TEST_F(GmeMesh, TimeStampSequence) {
    gme_Mesh mesh;
    mesh.UpdateMeshTimeStamp(0, 10);
    // All stamps start at 10 from here.
    for (int k = 0; k < 7; ++k) ASSERT_EQ(mesh.GetMeshTimeStamp(k), 10.0) << k;
    bme_FEMNodeList nodes(&mesh);
    mesh.SetNewestNodeIndices(nodes);
    mesh.UpdateMeshTimeStamp(3, 50);
    EXPECT_EQ(mesh.GetMeshTimeStamp(3), 50.0);
    mesh.UpdateMeshTimeStamp(0, 20);
    for (int k : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(mesh.GetMeshTimeStamp(k), 20.0) << k;
    EXPECT_EQ(mesh.GetMeshTimeStamp(3), 50.0);
    mesh.UpdateMeshTimeStamp(3, 15);
    for (int k : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(mesh.GetMeshTimeStamp(k), 20.0) << k;
    EXPECT_EQ(mesh.GetMeshTimeStamp(3), 50.0);
    // The valid indices are 0 to 6; one outside that range reads as 0 and is not an error.
    EXPECT_EQ(mesh.GetMeshTimeStamp(7), 0.0);
    EXPECT_EQ(mesh.GetMeshTimeStamp(-1), 0.0);
    // A time of 0 or less stamps the time counter.
    const double next = static_cast<double>(omi_gettimecounter()) + 1;
    mesh.UpdateMeshTimeStamp(0, -5.0);
    EXPECT_EQ(mesh.GetMeshTimeStamp(0), next);
    mesh.UpdateMeshTimeStamp(0, 0.0);
    EXPECT_EQ(mesh.GetMeshTimeStamp(0), next + 1);
}

TEST_F(GmeMesh, TimeStampUpdateEmptiesNewestLists) {
    auto mesh = MakeMesh();
    bme_FEMElemList elems(mesh.get());
    elems.Set(2);
    bme_FEMNodeList nodes(mesh.get());
    nodes.Set(4);
    mesh->SetNewestElemIndices(elems);
    mesh->SetNewestNodeIndices(nodes);
    ASSERT_EQ(mesh->NewestElems()->Count(), 1u);
    mesh->UpdateMeshTimeStamp(0, 100.0);
    // Both lists are filled again so that the update below has something to empty, whatever the
    // previous one did to them.
    mesh->SetNewestElemIndices(elems);
    mesh->SetNewestNodeIndices(nodes);
    mesh->UpdateMeshTimeStamp(3, 1.0);  // earlier than stamp 0: changes no stamp
    EXPECT_NE(mesh->GetMeshTimeStamp(3), 1.0);
    // The lists are emptied, not deleted, even though the update changed no stamp. A null pointer
    // therefore means that no list was ever set.
    ASSERT_NE(mesh->NewestElems(), nullptr);
    EXPECT_TRUE(mesh->NewestElems()->IsEmpty());
    EXPECT_TRUE(mesh->NewestNodes()->IsEmpty());
    auto other = MakeMesh();
    // The other mesh has the same number of elements and nodes, so a list built on it can only be
    // refused for the mesh it belongs to, not for its size.
    bme_FEMElemList foreign(other.get());
    foreign.SetAll();
    mesh->SetNewestElemIndices(foreign);
    EXPECT_TRUE(mesh->NewestElems()->IsEmpty());
    bme_FEMNodeList foreignNodes(other.get());
    foreignNodes.SetAll();
    mesh->SetNewestNodeIndices(foreignNodes);
    EXPECT_TRUE(mesh->NewestNodes()->IsEmpty());
}

TEST_F(GmeMesh, QualityThroughTheMesh) {
    auto mesh = MakeMesh();
    bme_FEMElemList all(mesh.get());
    all.SetAll();
    // The marker value shows that a refused request leaves the caller's list as it was. Each
    // request must name one single metric and use a list of this very mesh.
    cow_List<float> out{42.0f};
    EXPECT_FALSE(mesh->GetQuality(MQM_ALL, all, out));
    EXPECT_FALSE(mesh->GetQuality(static_cast<gme_MQMType>(5), all, out));
    auto other = MakeMesh();
    bme_FEMElemList foreign(other.get());
    foreign.SetAll();
    EXPECT_FALSE(mesh->GetQuality(MQM_ASPECT_RATIO, foreign, out));
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0], 42.0f);
    EXPECT_EQ(mesh->QualityEvaluator(), nullptr);

    // A list with entries passed in ends with exactly one value per listed element.
    bme_FEMElemList some(mesh.get());
    // Elements 0 and 2 give two values in element order: 1 for the unit square, and sqrt(2) for
    // the triangle, its longest side over its shortest. The three old entries must be replaced,
    // not appended to.
    some.Set(0);
    some.Set(2);
    cow_List<float> two{7.0f, 8.0f, 9.0f};
    ASSERT_TRUE(mesh->GetQuality(MQM_ASPECT_RATIO, some, two));
    ASSERT_EQ(two.Size(), 2);
    EXPECT_NEAR(two[0], 1.0f, 1e-6);
    EXPECT_NEAR(two[1], std::sqrt(2.0f), 1e-5);
    ASSERT_NE(mesh->QualityEvaluator(), nullptr);
    // The address is kept to show below that a second request reuses the computed array instead of
    // building a new one.
    const float* ar = mesh->QualityEvaluator()->AspectRatio();
    EXPECT_EQ(mesh->QualityEvaluator()->AngularDeviation(), nullptr);  // only the kind asked for
    cow_List<float> whole;
    ASSERT_TRUE(mesh->GetQuality(MQM_ASPECT_RATIO, all, whole));
    ASSERT_EQ(whole.Size(), 3);
    EXPECT_EQ(mesh->QualityEvaluator()->AspectRatio(), ar);  // served from the array
    cow_List<float> ad;
    ASSERT_TRUE(mesh->GetQuality(MQM_ANGULAR_DEVIATION, all, ad));
    // The triangle has angles of 45, 45 and 90 degrees; the largest departure from the ideal 60 is
    // 90 - 60 = 30.
    EXPECT_NEAR(ad[2], 30.0f, 1e-4);

    float m[6];
    mesh->GetQualityMetrics(2, m);
    // The triangle's angles run from 45 to 90 degrees and its sides from 1 to sqrt(2). The value
    // 0.76980 equals its area, 0.5, divided by 0.6495, the area of the equilateral triangle
    // inscribed in the same circle of radius sqrt(2)/2.
    EXPECT_NEAR(m[0], 45.0f, 1e-3);
    EXPECT_NEAR(m[1], 90.0f, 1e-3);
    EXPECT_NEAR(m[2], std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(m[3], 0.76980f, 1e-4);
    EXPECT_NEAR(m[4], 1.0f, 1e-6);
    EXPECT_NEAR(m[5], std::sqrt(2.0f), 1e-5);
    // Element 3 does not exist. The array still holds the triangle's figures, so the zeros must
    // have been written by this call.
    mesh->GetQualityMetrics(3, m);
    for (float v : m) EXPECT_EQ(v, 0.0f);

    // Setting the evaluator that is already held is the self-assignment case: code that freed the
    // old one before storing the new one would leave the mesh with a dead pointer.
    gme_MeshQualityEvaluator* held = const_cast<gme_MeshQualityEvaluator*>(mesh->QualityEvaluator());
    mesh->SetQualityEvaluator(held);
    EXPECT_EQ(mesh->QualityEvaluator(), held);
    mesh->ClearQualityEvaluator();
    EXPECT_EQ(mesh->QualityEvaluator(), nullptr);

    // A replaced element data gets a new evaluator instead of stale arrays.
    ASSERT_TRUE(mesh->GetQuality(MQM_ASPECT_RATIO, all, whole));
    bme_Mesh shared(*mesh);
    // The second mesh above shares the element data, so asking to modify it has to give this mesh
    // data of its own. One triangle is added, which takes the count from 3 to 4, and a new list is
    // needed because the old one was filled for three elements.
    mesh->GetElementDataToModify().AddElements(1, cow_List<int>{0, 1, 3}, cow_List<int>{});
    bme_FEMElemList grown(mesh.get());
    grown.SetAll();
    cow_List<float> after;
    ASSERT_TRUE(mesh->GetQuality(MQM_ASPECT_RATIO, grown, after));
    EXPECT_EQ(after.Size(), 4);
}

TEST_F(GmeMesh, StructuralQueries) {
    auto mesh = MakeMesh();
    EXPECT_FALSE(mesh->Has2ndOrderElem());
    EXPECT_TRUE(mesh->HasShellElementsOnly());
    unsigned pos = 9;
    // Element 1 has the nodes 1, 2, 5, 4, so node 5 is at position 2. The two calls after it fail
    // for different reasons: node 0 is not in element 1, and there is no element 5.
    ASSERT_TRUE(mesh->GetConnectivityPos(1, 5, pos));
    EXPECT_EQ(pos, 2u);
    EXPECT_FALSE(mesh->GetConnectivityPos(1, 0, pos));
    EXPECT_FALSE(mesh->GetConnectivityPos(5, 0, pos));

    // Three corners, the midpoints of the three sides for the six-node triangle, and a seventh
    // node above the plane that serves as the apex of the tetrahedron.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0, 0, 0, 1};
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    auto second = tst_MakeClasses({{"STRI65", {0, 1, 2, 3, 4, 5}}});
    gme_Mesh quadratic(0u, 7u, coords, 1u, second.data(), bme_MESH_ORPHAN, 3u, nullptr);
    EXPECT_TRUE(quadratic.Has2ndOrderElem());
    EXPECT_TRUE(gme_ClassIsSecondOrder(quadratic.GetElementData().GetClass(0)));
    EXPECT_FALSE(gme_ClassIsSecondOrder(mesh->GetElementData().GetClass(0)));
    EXPECT_FALSE(gme_ClassIsSecondOrder(nullptr));

    auto mixed = tst_MakeClasses({{"S3", {0, 1, 2}}, {"C3D4", {0, 1, 2, 6}}});
    gme_Mesh shellAndSolid(0u, 7u, coords, 2u, mixed.data(), bme_MESH_ORPHAN, 3u, nullptr);
    EXPECT_FALSE(shellAndSolid.HasShellElementsOnly());
    // A class with an unknown element type can still be built but has no shape, and both queries
    // must then answer false and not follow the null pointer.
    auto unknown = tst_MakeClasses({{"XX3", {0, 1, 2}}});
    gme_Mesh noShape(0u, 7u, coords, 1u, unknown.data(), bme_MESH_ORPHAN, 3u, nullptr);
    EXPECT_EQ(noShape.GetElementData().GetClass(0)->GetShape(), nullptr);
    EXPECT_FALSE(noShape.HasShellElementsOnly());
    EXPECT_FALSE(noShape.Has2ndOrderElem());
    // This is a three-node triangle like S3, but a plane stress element: the query looks at the
    // kind of element, not just at its outline.
    auto planar = tst_MakeClasses({{"CPS3", {0, 1, 2}}});
    gme_Mesh plane(0u, 7u, coords, 1u, planar.data(), bme_MESH_ORPHAN, 3u, nullptr);
    EXPECT_FALSE(plane.HasShellElementsOnly());
}

TEST_F(GmeMesh, ClassMetadataAndStartUp) {
    const cls_ClassRegistrar& reg = cls_MetadataRegistrar::ClassRegistrar();
    struct Expect {
        std::uint32_t id;
        const char* name;
        std::uint32_t base;
        std::vector<std::pair<std::string, int>> attributes;
    };
    // Attributes are compared by position, so their order of registration matters as well as their
    // names and types.
    const Expect expected[] = {
        {0x03430001u, "gme_Mesh", bme_Mesh::TypeId(), {{"reinforcements", 15}, {"isEdited", 13}}},
        {0x03430002u, "gme_Reinforcement", 1u, {{"rnfId", 7}, {"elementIndices", 15}}},
        {0x03430003u, "gme_ReinforcementData", 1u, {{"reinforcements", 15}}},
    };
    for (const Expect& e : expected) {
        const cls_ClassMetadata* md = reg.Find(e.id);
        ASSERT_NE(md, nullptr) << e.name;
        EXPECT_EQ(md->Name(), e.name);
        EXPECT_EQ(md->Version(), 800u);
        EXPECT_EQ(md->BaseTypeId(), e.base);
        ASSERT_EQ(md->Attributes().size(), e.attributes.size());
        for (std::size_t i = 0; i < e.attributes.size(); ++i) {
            EXPECT_EQ(md->Attributes()[i].handle.Name(), e.attributes[i].first);
            EXPECT_EQ(md->Attributes()[i].type, e.attributes[i].second);
        }
    }
    // The mesh's reinforcements attribute refers to the type id of gme_ReinforcementData, the
    // third class in the table.
    EXPECT_EQ(reg.Find(0x03430001u)->Attributes()[0].typeArgument, 0x03430003u);
    EXPECT_EQ(reg.Find(0x03430002u)->Attributes()[1].collection, 57);
    EXPECT_EQ(reg.Find(0x03430003u)->Attributes()[0].collection, 1);
    EXPECT_EQ(std::string(typ_ArchCompTable::ClassName(0x03430002u)), "gme_Reinforcement");
    for (std::uint32_t id : {0x03430001u, 0x03430002u, 0x03430003u}) {
        const typ_Entry* entry = typ_ArchCompTable::FindEntry(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, 7);
        EXPECT_EQ(entry->baseTypeId, id == 0x03430001u ? bme_Mesh::TypeId() : 1u);
    }
    // The counted frame: a second start does no work and leaves the caller's counter alone.
    int counter = 0;
    // SetUp has already started the module, so both calls are repeats. The two finishing calls
    // balance them and leave the first start for TearDown to undo.
    gme_initialize(counter);
    gme_initialize(counter);
    EXPECT_EQ(counter, 0);
    gme_finalize(counter);
    gme_finalize(counter);
    EXPECT_EQ(counter, 0);
    // Finalizing unregisters nothing.
    EXPECT_NE(typ_ArchCompTable::FindEntry(0x03430003u), nullptr);
    EXPECT_NE(reg.Find(0x03430002u), nullptr);
}

// Keeps copies of the events, so they can still be checked after the sink has been detached.
struct RecordingSink : cmdC_WIPSink {
    std::vector<cmdC_WIPEvent> events;
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
};

TEST_F(GmeMesh, StoredMeshRoundTrips) {
    auto mesh = MakeMesh();
    const gsl_Matrix t = gsl_Matrix::Translation(gsl_Vector(0, 0, 2));
    mesh->SetTransform(&t);
    bme_ElemCtrlParams params;
    params.SetReal(4, 3.127);
    mesh->GetElementDataToModify().GetClassToModify(0)->SetElemControlParams(params);
    mesh->SetReinforcements(TwoReinforcements());
    mesh->SetEdited(true);
    const std::string path = TempPath("roundtrip");
    bas_Mdb::Create(path)->Save("mesh", *mesh);

    RecordingSink sink;
    // The sink must be in place before the first load, because the events are posted while the
    // mesh is being read.
    cmdC_WIP::Get().SetSink(&sink);
    ::unsetenv("WPJ_PRINT_LOADING");
    const int before = gme_Mesh::GetTotalNumberOfMeshesInSession();
    std::unique_ptr<gme_Mesh> back(bas_Mdb::Open(path)->LoadRoot<gme_Mesh>("mesh"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), before + 1);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].kind, cmdC_WIPEvent::kMilestone);
    EXPECT_EQ(std::string(sink.events[0].text.c_str()), "     ");
    ::setenv("WPJ_PRINT_LOADING", "", 1);
    // The variable is set to an empty string, so its presence alone switches on the extra message.
    // This load adds two events to the first one, and the landmark is the last of the three.
    std::unique_ptr<gme_Mesh> again(bas_Mdb::Open(path)->LoadRoot<gme_Mesh>("mesh"));
    ::unsetenv("WPJ_PRINT_LOADING");
    // The sink is a local object, so it is detached before it goes out of scope.
    cmdC_WIP::Get().SetSink(nullptr);
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(sink.events[2].kind, cmdC_WIPEvent::kLandmark);
    EXPECT_EQ(std::string(sink.events[2].text.c_str()), "Reading Mesh");

    EXPECT_EQ(back->MeshUid(), mesh->MeshUid());
    EXPECT_TRUE(back->IsEdited());
    EXPECT_EQ(back->GetNumNodes(), 7u);
    for (unsigned n = 0; n < 7; ++n)
        for (int d = 0; d < 3; ++d) EXPECT_EQ(back->GetNodeData().Coord(n)[d], mesh->GetNodeData().Coord(n)[d]);
    const bme_ElementData& ed = back->GetElementData();
    ASSERT_EQ(ed.GetNumClasses(), 2u);
    EXPECT_EQ(std::string(ed.GetClass(0)->GetElemType().c_str()), "S4R");
    EXPECT_EQ(std::string(ed.GetClass(1)->GetElemType().c_str()), "S3");
    EXPECT_EQ(ed.GetElemLabel(1), 12);
    EXPECT_TRUE(ed.GetClass(0)->GetElemControlParams() == params);
    for (unsigned e = 0; e < 3; ++e)
        for (unsigned k = 0; k < ed.GetElemClass(e)->NumNodesPerElem(); ++k)
            EXPECT_EQ(ed.GetElemConnectivity(e)[k], mesh->GetElementData().GetElemConnectivity(e)[k]);
    ASSERT_NE(back->Transform(), nullptr);
    EXPECT_TRUE(*back->Transform() == t);
    ASSERT_NE(back->Reinforcements(), nullptr);
    ASSERT_EQ(back->Reinforcements()->GetNumReinforcements(), 3u);
    // The empty slot is stored as such, which keeps the second reinforcement at position 2.
    EXPECT_EQ(back->Reinforcements()->GetReinforcement(1), nullptr);
    EXPECT_EQ(back->Reinforcements()->GetReinforcement(0)->GetRnfId(), 5u);
    EXPECT_TRUE(*back->Reinforcements()->GetReinforcement(0) == *mesh->Reinforcements()->GetReinforcement(0));
    EXPECT_TRUE(*back->Reinforcements()->GetReinforcement(2) == *mesh->Reinforcements()->GetReinforcement(2));
    EXPECT_EQ(back->Reinforcements()->Uid(), mesh->Reinforcements()->Uid());
    EXPECT_EQ(back->Reinforcements()->GetReinforcement(0)->Uid(), mesh->Reinforcements()->GetReinforcement(0)->Uid());
    EXPECT_EQ(back->Reinforcements()->GetReinforcement(2)->Uid(), mesh->Reinforcements()->GetReinforcement(2)->Uid());
}

TEST_F(GmeMesh, StoredMeshWithoutOptionalAttributes) {
    auto mesh = MakeMesh();
    const std::string path = TempPath("bare");
    const bme_Mesh& record = *mesh;
    const cls_Uid uid;
    bas_Mdb::Create(path)->Save({bas_Mdb::RootWrite{"mesh", [&](const cls_WriteVisitor& v) {
                                                       if (!v.StartWrite(gme_Mesh::TypeId(), uid)) return;
                                                       cls_WriteVisitor base(v, bme_Mesh::TypeId());
                                                       // The qualified call bypasses virtual dispatch and
                                                       // writes only the base part, under the type id of
                                                       // the derived mesh. The record thus lacks the edited
                                                       // flag and the reinforcements, and loading has to
                                                       // fall back on false and null.
                                                       record.bme_Mesh::DBWrite(base);
                                                   }}});
    std::unique_ptr<gme_Mesh> back(bas_Mdb::Open(path)->LoadRoot<gme_Mesh>("mesh"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsEdited());
    EXPECT_EQ(back->Reinforcements(), nullptr);
    EXPECT_EQ(back->GetNumElems(), 3u);
}

TEST_F(GmeMesh, DamagedStoredMeshesAreRefused) {
    const int before = gme_Mesh::GetTotalNumberOfMeshesInSession();
    {
        auto mesh = MakeMesh();
        // Changes the triangle's second node from 6 to 70 in a mesh of 7 nodes. Saving does not
        // check this; the refusal comes when the file is read.
        mesh->GetElementDataToModify().GetClassToModify(1)->GetConnectivityArrayToModify()[1] = 70;
        const std::string path = TempPath("badnode");
        bas_Mdb::Create(path)->Save("mesh", *mesh);
        EXPECT_THROW(std::unique_ptr<gme_Mesh>(bas_Mdb::Open(path)->LoadRoot<gme_Mesh>("mesh")), dbm_DatabaseException);
    }
    {
        auto mesh = MakeMesh();
        auto* data = new gme_ReinforcementData();
        const unsigned idx[1] = {3};  // the mesh has elements 0..2
        data->AppendReinforcement(new gme_Reinforcement(1, 1, idx));
        mesh->SetReinforcements(data);
        const std::string path = TempPath("badrnf");
        bas_Mdb::Create(path)->Save("mesh", *mesh);
        EXPECT_THROW(std::unique_ptr<gme_Mesh>(bas_Mdb::Open(path)->LoadRoot<gme_Mesh>("mesh")), dbm_DatabaseException);
    }
    // The meshes made above are destroyed at the end of their blocks, so an equal count also shows
    // that no partly loaded mesh survived the exceptions.
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), before);
}
}  // namespace

}  // namespace CAE_TEST_FILE
