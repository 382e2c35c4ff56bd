// Hit records of b-rep entities and the lookups a geometry set makes through them: from a hit to
// the component, the set marks an evaluated geometry removes, the face a descriptor finds, and
// the reinforcements lying on a component.
#include <gtest/gtest.h>

#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_SetMarks.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

// Builds one imprinted plate per test, wraps its model in an evaluated geometry and registers that
// under instance 1000 in a feature list, so that lookups can start from a hit, from the geometry
// or from the list. The tests share this one model through raw pointers: a mark put on a component
// through the model is what the geometry and the list see afterwards. Expected results are mostly
// the model's own component pointers, compared by identity. Wrong kinds, indices, instances and
// geometries without a model are tried beside the valid cases.
class BrpHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        std::unique_ptr<gml_GeometricModel> plate = vtp_fixtures::ImprintedPlate();
        // Skipping here also keeps the test body from running, so no test meets the null model and
        // geom.
        if (!plate) GTEST_SKIP() << "the kernel refused the plate";
        plate->AddAndSynchPersIds(nullptr);
        // The fixture gives up ownership here and never deletes model or geom itself; both
        // pointers are only for looking at what the list holds.
        model = plate.release();
        geom = new brp_EvaluatedGeom(1000, model);
        list.GetEvaluatedRep().SetGeom(1000, geom);
    }
    // Marks the component with the set id.
    static void Mark(const gml_GeometricComponent* gc, int setId) {
        omu_ObjVarray<gml_GeometricComponent> components;
        components.append(const_cast<gml_GeometricComponent*>(gc));
        omu_Varray<int> values;
        values.append(0);
        gml_InstallSidedSet(components, setId, values, SPLIT_VOLATILE, MERGE_VOLATILE, gml_ReinfNames());
    }
    ftr_FeatureList list;
    gml_GeometricModel* model = nullptr;
    brp_EvaluatedGeom* geom = nullptr;
};

TEST_F(BrpHitTest, AHitNamesItsComponentByKindAndIndex) {
    const ftr_EvaluatedRep* rep = &list.ConstEvaluatedRep();
    const gml_CoedgeGI* coedge = model->GetCoedge(model->NumberOfEdges() > 0 ? model->EdgeToCoedge(2) : 1);
    const brp_HitRecord edge(coedge, 1000, 108);
    EXPECT_EQ(edge.Type(), brp_HitRecord::EDGE);
    EXPECT_EQ(edge.Index(), 2u);   // edges are named by their number
    EXPECT_TRUE(edge.HasSide());
    EXPECT_EQ(edge.GetSurfType(), 108);
    EXPECT_EQ(brp_GetCoedgeGI(rep, edge), coedge);
    EXPECT_EQ(brp_GetFaceGI(rep, edge), nullptr);   // another kind

    // Built without a surface type, the record has no side, yet it still resolves to its face: the
    // lookup goes by kind, instance and index.
    const brp_HitRecord face(model->GetFace(3), 1000, gdy_HitRecord::kNoSurfType);
    EXPECT_FALSE(face.HasSide());
    EXPECT_EQ(brp_GetFaceGI(rep, face), model->GetFace(3));
    const brp_HitRecord vertex(model->GetVertex(2), 1000, 116);
    EXPECT_EQ(brp_GetVertexGI(rep, vertex), model->GetVertex(2));
    EXPECT_EQ(brp_GetCellGI(rep, brp_HitRecord(brp_HitRecord::CELL, 1000, 1, 1, 116)), model->GetCell(1));
    // The fourth argument is the index: the plate has no face 99, so the instance is found but the
    // lookup ends in null.
    EXPECT_EQ(brp_GetFaceGI(rep, brp_HitRecord(brp_HitRecord::FACE, 1000, 1, 99, 116)), nullptr);
    EXPECT_EQ(brp_GetFaceGI(rep, brp_HitRecord(brp_HitRecord::FACE, 5, 1, 1, 116)), nullptr);   // no model
    EXPECT_EQ(brp_HitRecord(nullptr, 1000, 116).Type(), brp_HitRecord::NONE);

    // The copy comes back as a base pointer that the caller owns; the cast is needed to compare it
    // as a brp_HitRecord.
    std::unique_ptr<gdy_HitRecord> copy(face.CopyRecord());
    EXPECT_EQ(*dynamic_cast<brp_HitRecord*>(copy.get()), face);
    const brp_RefHitRecord ref(12, 1000, 0.0f);
    EXPECT_EQ(ref.FeatureId(), 12u);
    EXPECT_EQ(ref.InstanceId(), 1000u);
    EXPECT_EQ(gdy_HitRecord::ExcludedLowerDimEntity(true), gdy_HitRecord::kExcludedLowerDim);
    EXPECT_EQ(gdy_HitRecord::ExcludedLowerDimEntity(false), gdy_HitRecord::kNotExcluded);
}

TEST_F(BrpHitTest, DeletingSetAttributesTakesOnlyThatSetsMarksAndOnlyForAnOwner) {
    Mark(model->GetFace(1), 31);
    Mark(model->GetFace(1), 32);
    // The copy, numbered 7, reaches the same face but does not own the model, so its delete call
    // must leave mark 31 in place. The same call on geom then removes 31 and keeps 32.
    std::unique_ptr<brp_EvaluatedGeom> sharer(geom->Copy(true, 7));
    sharer->DeleteSetAttributes(31, true);
    EXPECT_TRUE(gml_ComponentInSets(model->GetFace(1), cow_List<int>{31}, false));
    geom->DeleteSetAttributes(31, true);
    EXPECT_FALSE(gml_ComponentInSets(model->GetFace(1), cow_List<int>{31}, false));
    EXPECT_TRUE(gml_ComponentInSets(model->GetFace(1), cow_List<int>{32}, false));
    brp_EvaluatedGeom empty(3);
    empty.DeleteSetAttributes(32, true);   // no model: nothing
}

TEST_F(BrpHitTest, FindEntityPairsTheFaceWithTheDescriptorsInstance) {
    geu_SurfDescriptor descriptor(model->GetFace(2), 1000);
    const gml_BaseIGC<gml_FaceGI> found = geom->FindEntity(&descriptor);
    EXPECT_EQ(found.InstanceId(), 1000u);
    EXPECT_EQ(found.Component(), model->GetFace(2));
    brp_EvaluatedGeom empty(3);
    // The descriptor still names instance 1000 and a real face, but a geometry without a model
    // answers with instance 0 and a null component.
    const gml_BaseIGC<gml_FaceGI> none = empty.FindEntity(&descriptor);
    EXPECT_EQ(none.InstanceId(), 0u);
    EXPECT_EQ(none.Component(), nullptr);
}

TEST_F(BrpHitTest, ReinforcementsOnAnEdgeCountTheOtherCoedgeOnlyWithTheEdgeFlag) {
    // An inner edge of the plate has a coedge on each of its two faces.
    const gml_CoedgeGI* marked = nullptr;
    const gml_CoedgeGI* other = nullptr;
    // Edges are numbered from 1. The search stops at the first edge whose ring holds two coedges,
    // and both pointers are set together, so neither is ever set alone.
    for (unsigned e = 1; e <= static_cast<unsigned>(model->NumberOfEdges()) && !other; ++e) {
        const omu_Varray<int>* ring = model->EdgeCoedgeList(e);
        if (ring && ring->length() == 2) {
            marked = model->GetCoedge((*ring)[0]);
            other = model->GetCoedge((*ring)[1]);
        }
    }
    ASSERT_TRUE(marked && other);
    // Only one coedge of the pair is marked; a lookup from the other can find set 41 only by
    // crossing the edge.
    Mark(marked, 41);
    Mark(model->GetFace(1), 42);
    EXPECT_TRUE(brp_GetReinforcementsOnGC(other, 1000, list, true).IsEmpty());   // no table yet
    // The table ties set ids to names: 42 gives "Face" and 41 gives "Bar". Marks alone yield
    // nothing until it exists.
    list.SetReinforcements(1000, {gdy_Reinforcement{42, cow_String("Face")}, gdy_Reinforcement{41, cow_String("Bar")}});
    EXPECT_EQ(brp_GetReinforcementsOnGC(other, 1000, list, true), cow_List<cow_String>{cow_String("Bar")});
    // Without the edge flag only the coedge's own marks count, and this one has none.
    EXPECT_TRUE(brp_GetReinforcementsOnGC(other, 1000, list, false).IsEmpty());
    EXPECT_EQ(brp_GetReinforcementsOnGC(model->GetFace(1), 1000, list, true), cow_List<cow_String>{cow_String("Face")});
    // The face is still marked with 42, but the table was stored for instance 1000, so asking for
    // instance 7 finds no names.
    EXPECT_TRUE(brp_GetReinforcementsOnGC(model->GetFace(1), 7, list, true).IsEmpty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
