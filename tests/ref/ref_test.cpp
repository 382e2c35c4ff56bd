// Reference points: the module's start, the point reference of a picked reference point (parents,
// regeneration, the stored record) and the node numbers reference points get in a mesh.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ref/impl/ref_Dot.h"
#include "ref/impl/ref_Utils.h"

namespace CAE_TEST_FILE {

namespace {

// A block as the model of an instance, with reference points 11, 12 and 13 (unlabelled).
struct Part {
    // Puts the block's model into the feature list under the given instance id. The transform is
    // stored beside the model and not applied to it, so reference points keep the model's
    // coordinates and an instance shift shows only in what is read through the evaluated
    // representation.
    explicit Part(unsigned inst, const gsl_Matrix& transform = gsl_Matrix::Identity()) : instance(inst) {
        vtp_fixtures::Start();
        auto m = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true);
        model = m.get();
        // The smart pointer gives up the model here, so the member pointer taken just before is a
        // plain view of it, used later to add and remove points. It must not be deleted or used
        // after the list is gone.
        list.GetEvaluatedRep().SetGeom(inst, new brp_EvaluatedGeom(static_cast<int>(inst), m.release()));
        list.GetEvaluatedRep().SetTransform(inst, transform);
    }
    // Each point's x equals its id, so a test can tell from a coordinate alone which point it got.
    // A label passed in goes to point 13 only; with the default of -1 none of the three has one.
    void Points(int labelled = -1) {
        for (int id : {11, 12, 13})
            EXPECT_TRUE(model->AppendRefPoint(gsl_Point(id, 1, 2), id, id == 13 ? labelled : -1, "", ""));
    }
    // Builds a quad grid with the asked number of nodes: 100 gives 9 by 9 cells, so 10 by 10
    // nodes. The count has to be a multiple of ten and at least 20, as the integer division would
    // otherwise give another number or no cells.
    void Mesh(int nodes, int highestLabel = 0) {
        mesh_grids::Grid grid(mesh_grids::Cell::kQuad, nodes / 10 - 1, 9, 0);
        auto mesh = grid.Release();
        if (highestLabel > 0) {
            std::vector<int> labels;
            // Labels fall from the first node on: with 100 nodes and a highest label of 500 they
            // run from 500 down to 401. The last node therefore does not hold the maximum, and
            // code that reads just the last label gets a wrong answer.
            for (unsigned n = 0; n < mesh->GetNodeData().GetNumNodes(); ++n)
                labels.push_back(highestLabel - static_cast<int>(n));
            const_cast<bme_NodeData&>(mesh->GetNodeData()).SetUserNodeLabels(labels.data(), labels.size());
        }
        list.SetMesh(instance, mesh.release());
    }
    unsigned instance;
    ftr_FeatureList list;
    gml_GeometricModel* model = nullptr;
};

TEST(RefModule, StartsOnceWithItsTypeTableAtomsAndClass) {
    int counter = 0, again = 0;
    // Two separate counters show which call did the start: the first sets its counter to 1, the
    // second finds the module running and leaves its counter at 0.
    ref_initialize(counter);
    ref_initialize(again);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(again, 0);
    const std::uint32_t id = typ_ArchCompTable::MakeTypeId(837, 1);
    ASSERT_NE(typ_ArchCompTable::ClassName(id), nullptr);
    EXPECT_STREQ(typ_ArchCompTable::ClassName(id), "ref_Dot");
    EXPECT_EQ(typ_ArchCompTable::BaseTypeId(id), gsl_Dot::TypeId());
    EXPECT_EQ(typ_ArchCompTable::FindEntry(id)->kind, 7);
    EXPECT_EQ(ref_Dot::TypeId(), id);
    EXPECT_FALSE(omu_Atom::Find("ref_RefPointEditor").IsNull());
    EXPECT_FALSE(omu_Atom::Find("ref_FeatureAdapter").IsNull());
    // The calls end in reverse order, each with the counter of its own start. The one holding 0
    // comes first, the one holding 1 last and is brought back to 0.
    ref_finalize(again);
    ref_finalize(counter);
    EXPECT_EQ(counter, 0);
}

TEST(RefDot, ParentsPointAndRegeneration) {
    struct Case {
        unsigned instance;
        unsigned parent;
    };
    // The instance id decides the parent. Instance 7 is itself the parent, while for 1000 and 0
    // the parent is the reference point's own id, 12.
    for (Case c : {Case{7, 7}, Case{1000, 12}, Case{0, 12}}) {
        SCOPED_TRACE(c.instance);
        Part part(c.instance, gsl_Matrix::Translation(gsl_Vector(100, 0, 0)));
        part.Points();
        ref_Dot dot(brp_RefHitRecord(12, static_cast<int>(c.instance), 0.0f), &part.list.ConstEvaluatedRep());
        ASSERT_EQ(dot.NumParentIds(), 1);
        EXPECT_EQ(dot.GetParentId(0), c.parent);
        // Parent indices count from zero, so with one parent index 1 is already out of range and
        // throws instead of returning some default.
        EXPECT_ANY_THROW(dot.GetParentId(1));
        EXPECT_EQ(dot.GetMethod(), 10);
        EXPECT_EQ(dot.GetEntityId(), 12u);
        // The point comes back in the assembly's coordinates: x of 12 in the model plus the shift
        // of 100 gives 112.
        EXPECT_NEAR(dot.GetPoint().X(), 112, 1e-9);
        // The caller owns the new record. It leads back to the same feature and instance the dot
        // was made from.
        std::unique_ptr<brp_RefHitRecord> hit(dot.MakeHitRecord());
        EXPECT_EQ(hit->FeatureId(), 12u);
        EXPECT_EQ(hit->InstanceId(), c.instance);
    }
    // A second part without a shift, so the point's x is 12 from here on. The same dot is
    // regenerated while its point exists, after the point is removed, and against a list that
    // lacks the instance.
    Part part(7);
    part.Points();
    ref_Dot dot(brp_RefHitRecord(12, 7, 0.0f), &part.list.ConstEvaluatedRep());
    EXPECT_TRUE(dot.Regenerate(&part.list));
    ASSERT_TRUE(part.model->RemoveRefPoint(12));
    EXPECT_FALSE(dot.Regenerate(&part.list));
    // An instance without a model keeps the old point.
    ftr_FeatureList empty;
    EXPECT_FALSE(dot.Regenerate(&empty));
    EXPECT_NEAR(dot.GetPoint().X(), 12, 1e-9);
}

// The dot goes through a file and is compared field by field. Its unique id must survive, and a
// copy of the dot that was read must still know its parent.
TEST(RefDot, StoredAndReadBack) {
    int counter = 0;
    ref_initialize(counter);
    Part part(7);
    part.Points();
    ref_Dot dot(brp_RefHitRecord(13, 7, 0.0f), &part.list.ConstEvaluatedRep());
    const std::string path = ::testing::TempDir() + "ref_dot.mdb";
    std::remove(path.c_str());
    // Each root is a name with a callback that writes the object; the same name finds it again on
    // loading.
    bas_Mdb::Create(path)->Save({{"dot", [&](const cls_WriteVisitor& v) { dot.DBWrite(v); }}});
    auto mdb = bas_Mdb::Open(path);
    std::unique_ptr<ref_Dot> back(mdb->LoadRoot<ref_Dot>("dot"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DynTypeId(), ref_Dot::TypeId());
    EXPECT_EQ(back->GetMethod(), 10);
    EXPECT_EQ(back->GetEntityId(), 13u);
    EXPECT_EQ(back->GetInstanceId(), 7u);
    ASSERT_EQ(back->NumParentIds(), 1);
    EXPECT_EQ(back->GetParentId(0), 7u);
    EXPECT_NEAR(back->GetPoint().X(), 13, 1e-9);
    EXPECT_EQ(back->Uid(), dot.Uid());
    std::unique_ptr<gsl_Dot> copy(back->Copy());
    EXPECT_EQ(copy->GetParentId(0), 7u);
    ref_finalize(counter);
    std::remove(path.c_str());
}

TEST(RefUtils, NodeNumbersAfterTheMeshNodes) {
    struct Case {
        const char* what;
        int nodes;        // 0: no mesh
        int highest;      // user labels' highest, 0: none
        bool userLabels;
        int id;
        int number;
    };
    // Reference points are numbered after the mesh nodes in list order, so 12 is the second. Node
    // numbers count from zero: 100 nodes take 0 to 99, then 11 gets 100 and 12 gets 101. With user
    // labels counting goes on from the highest, 500, which gives 12 the number 502. Without a mesh
    // 12 gets 1 in both modes.
    for (Case c : {Case{"second of three, 100 nodes", 100, 0, false, 12, 101},
                   Case{"user labels up to 500", 100, 500, true, 12, 502},
                   Case{"no mesh", 0, 0, false, 12, 1}, Case{"no mesh, user labels", 0, 0, true, 12, 1},
                   Case{"id 0 takes the first", 100, 0, false, 0, 100}}) {
        SCOPED_TRACE(c.what);
        Part part(7);
        part.Points();
        if (c.nodes) part.Mesh(c.nodes, c.highest);
        // Number and name start with values no case expects, so the checks fail if the call leaves
        // either of them untouched.
        int number = -5;
        cow_String name("x");
        gsl_Point point;
        ASSERT_TRUE(ref_Utils::GetRefNodeNumber(&part.list, 7, c.id, number, name, point, c.userLabels));
        EXPECT_EQ(number, c.number);
        EXPECT_TRUE(name.IsEmpty());
        // Id 0 stands for the first point, whose x is 11.
        EXPECT_NEAR(point.X(), c.id ? c.id : 11, 1e-9);
    }
    Part part(7);
    part.Points();
    int number = 0;
    cow_String name;
    gsl_Point point;
    // An unknown point id and an unknown instance both give false rather than a number.
    EXPECT_FALSE(ref_Utils::GetRefNodeNumber(&part.list, 7, 99, number, name, point, false));
    EXPECT_FALSE(ref_Utils::GetRefNodeNumber(&part.list, 8, 12, number, name, point, false));
}

TEST(RefUtils, RefNodesListAndLabels) {
    Part part(7);
    cow_List<int> numbers, ids;
    numbers.Append(-1);
    cls_xo1DArrayList<gsl_Point> points;
    ref_Utils::GetRefNodes(part.list, 7, numbers, ids, points, false);
    EXPECT_EQ(numbers.Size(), 1);  // no reference points: the lists stay as they were
    EXPECT_EQ(ids.Size(), 0);
    // Only point 13 gets the label 40, which the label checks further down rely on.
    part.Points(40);
    part.Mesh(100);
    ref_Utils::GetRefNodes(part.list, 7, numbers, ids, points, false);
    // The entry of -1 put in before the first call is gone: once there are points, the lists are
    // filled afresh rather than appended to.
    ASSERT_EQ(ids.Size(), 3);
    EXPECT_EQ(ids[0], 11);
    EXPECT_EQ(ids[2], 13);
    // One point carries a label of its own: the two others follow the 100 nodes.
    EXPECT_EQ(numbers[0], 99);
    EXPECT_EQ(numbers[1], 100);
    EXPECT_EQ(points.Count(), 3u);
    // The answer is true for the labelled point and false both for a point without a label and for
    // an instance the list does not hold.
    EXPECT_TRUE(ref_Utils::UserNodeLabelExists(part.list, 7, 13));
    EXPECT_FALSE(ref_Utils::UserNodeLabelExists(part.list, 7, 12));
    EXPECT_FALSE(ref_Utils::UserNodeLabelExists(part.list, 8, 13));
    EXPECT_NEAR(ref_Utils::GetPoint(part.list.ConstEvaluatedRep(), brp_RefHitRecord(12, 7, 0.0f)).X(), 12, 1e-9);
}

}  // namespace

}  // namespace CAE_TEST_FILE
