// What the display geometry of an instance answers beyond its bodies: the reinforcements lying
// on a picked component, and the box of the part's reference points while the viewer shows them.
#include <gtest/gtest.h>

#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SetMarks.h"

namespace CAE_TEST_FILE {

namespace {

// The plate is stored as instance 3 and moved by 50 along z. Both tests go through Display, which
// files a fresh display geometry, because what it answers can depend on the list at the time it
// was made.
class BrpDisplayRefs : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        std::unique_ptr<gml_GeometricModel> plate = vtp_fixtures::ImprintedPlate();
        // Skipping in SetUp also skips the test body, so no test meets a null model.
        if (!plate) GTEST_SKIP() << "the kernel refused the plate";
        plate->AddAndSynchPersIds(nullptr);
        // The evaluated geometry receives the model on the next line, and the fixture keeps the
        // plain pointer just to name components and add points.
        model = plate.release();
        list.GetEvaluatedRep().SetGeom(3, new brp_EvaluatedGeom(3, model));
        list.GetEvaluatedRep().SetTransform(3, moved);
    }
    // Each call appends the display data again under key 3. Call it after changing the
    // reinforcements, since a display geometry made earlier does not pick them up.
    brp_DisplayGeom* Display() {
        gsl_BBox box;
        brp_EvaluatedGeom::Cast(list.GetEvaluatedRep().GetGeom(3))->AppendDisplayData(rep, list, 3, box, moved);
        return dynamic_cast<brp_DisplayGeom*>(rep.GetGeom(3));
    }
    // This puts a set number on one component, with the single value 0 to match the single entry.
    // The number is what links the component to a reinforcement of the same id in the feature
    // list.
    static void Mark(const gml_GeometricComponent* gc, int setId) {
        omu_ObjVarray<gml_GeometricComponent> components;
        components.append(const_cast<gml_GeometricComponent*>(gc));
        omu_Varray<int> values;
        values.append(0);
        gml_InstallSidedSet(components, setId, values, SPLIT_VOLATILE, MERGE_VOLATILE, gml_ReinfNames());
    }

    ftr_FeatureList list;
    gdy_DisplayRep rep;
    gml_GeometricModel* model = nullptr;
    const gsl_Matrix moved = gsl_Matrix::Translation(gsl_Vector(0, 0, 50));
};

TEST_F(BrpDisplayRefs, ReinforcementNamesComeFromTheInstancesListAndCountAnEdgesOtherCoedges) {
    const gml_CoedgeGI* marked = nullptr;
    const gml_CoedgeGI* other = nullptr;
    // The search stops at the first edge with exactly two coedges. One of them is marked and the
    // other is left bare, which is the situation the partner case needs.
    for (unsigned e = 1; e <= static_cast<unsigned>(model->NumberOfEdges()) && !other; ++e) {
        const omu_Varray<int>* ring = model->EdgeCoedgeList(e);
        if (ring && ring->length() == 2) marked = model->GetCoedge((*ring)[0]), other = model->GetCoedge((*ring)[1]);
    }
    ASSERT_TRUE(marked && other);
    Mark(marked, 51);
    Mark(model->GetFace(2), 52);

    // Display data made while the instance had no reinforcements keeps no list: nothing.
    brp_DisplayGeom* before = Display();
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->HasReinforcements());
    EXPECT_TRUE(before->GetReinforcementNames(model->GetFace(2)).IsEmpty());

    // The ids 52 and 51 match the marks set above. Nothing carries 53, so its name must not turn
    // up in any answer.
    list.SetReinforcements(3, {gdy_Reinforcement{52, cow_String("Skin")}, gdy_Reinforcement{51, cow_String("Stringer")},
                               gdy_Reinforcement{53, cow_String("Unused")}});
    brp_DisplayGeom* display = Display();
    ASSERT_TRUE(display && display->HasReinforcements());
    struct Case {
        const char* name;
        const gml_GeometricComponent* component;
        cow_List<cow_String> names;
    };
    const Case cases[] = {
        {"the marked face", model->GetFace(2), {cow_String("Skin")}},
        {"the marked coedge", marked, {cow_String("Stringer")}},
        {"its partner on the other face: the edge is marked", other, {cow_String("Stringer")}},
        {"an unmarked face", model->GetFace(1), {}},
        {"no component", nullptr, {}},
    };
    // A coedge answers for its whole edge: the partner has no mark of its own and still gives
    // "Stringer". An unmarked face and a null component give an empty list.
    for (const Case& c : cases) EXPECT_EQ(display->GetReinforcementNames(c.component), c.names) << c.name;
}

TEST_F(BrpDisplayRefs, TheReferencePointBoxCountsOnlyWhileTheViewerShowsThem) {
    ASSERT_TRUE(model->AppendRefPoint(gsl_Point(1, 2, 3), 4, 0, cow_String("RP-4"), cow_String()));
    ASSERT_TRUE(model->AppendRefPoint(gsl_Point(-1, 5, 0), 6, 0, cow_String("RP-6"), cow_String()));
    brp_DisplayGeom* display = Display();
    ASSERT_NE(display, nullptr);
    // The starting box is the origin alone, not an empty box, so the origin takes part in each
    // expected result.
    const gsl_BBox start(gsl_Point(0, 0, 0), gsl_Point(0, 0, 0));

    struct Case {
        const char* name;
        bool points, names;
        bool selectOne;
        bool grows;
        gsl_Point lo, hi;
    };
    // The move along z takes the points to (1, 2, 53) and (-1, 5, 50). Joined with the origin they
    // span (-1, 0, 0) to (1, 5, 53), and point 4 alone spans (0, 0, 0) to (1, 2, 53).
    const Case cases[] = {
        {"both switches off", false, false, false, false, {}, {}},
        {"symbols shown: both points, moved", true, false, false, true, gsl_Point(-1, 0, 0), gsl_Point(1, 5, 53)},
        {"names shown", false, true, false, true, gsl_Point(-1, 0, 0), gsl_Point(1, 5, 53)},
        {"point 4 selected", true, true, true, true, gsl_Point(0, 0, 0), gsl_Point(1, 2, 53)},
    };
    omi_BlkBitVect four;
    // The bit is the id given when the point was added, not its position in the model.
    four.Set(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switches are set after the display geometry was made and still take effect, so they
        // are read at each call. Either one is enough to make the points count.
        rep.SetDisplayFlag(gdy_DISPLAY_REF_POINTS, c.points);
        rep.SetDisplayFlag(gdy_DISPLAY_REF_POINT_NAMES, c.names);
        gsl_BBox box = start;
        // A null selection means all points, not none.
        display->ComputeRefPtBBox(box, c.selectOne ? &four : nullptr);
        if (!c.grows) {
            EXPECT_EQ(box.Min(), start.Min());
            EXPECT_EQ(box.Max(), start.Max());
            continue;
        }
        EXPECT_EQ(box.Min(), c.lo);
        EXPECT_EQ(box.Max(), c.hi);
    }

    // Display data of an instance without a model has no body: nothing to add.
    brp_EvaluatedGeom empty(8);
    gsl_BBox ignored;
    empty.AppendDisplayData(rep, list, 8, ignored, moved);
    gsl_BBox box = start;
    dynamic_cast<brp_DisplayGeom*>(rep.GetGeom(8))->ComputeRefPtBBox(box, nullptr);
    EXPECT_EQ(box.Max(), start.Max());
}

}  // namespace

}  // namespace CAE_TEST_FILE
