// The part scene over the box as a part and as an assembly of two instances: its editors and
// feature adapters, the display representation it builds, what a refresh rebuilds after a mesh
// change or a deleted instance, and the page it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bmg/bmg_MeshDO.h"
#include "app/dtf/dtf_DisplayDatum.h"
#include "app/ftr/ftr_FeatureAdapter.h"
#include "app/ftr/ftr_FeatureEditor.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "fixtures/part_scene.h"

namespace CAE_TEST_FILE {

namespace {

using part_scene::ScenePart;
using part_scene::TestScene;

// Each set bit is an instance id. A negative index ends the walk, so an empty vector gives an
// empty list, and the ids come out in the order First and Next visit them, which the tests compare
// too.
std::vector<int> Bits(const omi_BlkBitVect& v) {
    std::vector<int> bits;
    for (int i = v.First(); i >= 0; i = v.Next(i)) bits.push_back(i);
    return bits;
}

// What the representation holds of an instance: its display data objects by kind.
struct Shown {
    // Plain pointers to objects the representation hands out. The same address before and after a
    // refresh shows that an object was kept rather than rebuilt.
    const brp_DisplayGeom* geom;
    const bmg_DisplayMesh* mesh;
    const dtf_DisplayDatum* datum;
};
Shown Of(const gdy_DisplayRep& rep, unsigned id) {
    // A failed cast gives null just as a missing object does, so a non-null check on geom or mesh
    // also proves its class.
    return {dynamic_cast<const brp_DisplayGeom*>(rep.GetGeom(id)), dynamic_cast<const bmg_DisplayMesh*>(rep.GetMesh(id)),
            rep.GetDatum(id)};
}

// An editor of the viewer that records the pages it was asked to draw, and how.
class PageRecorder : public gdy_NonPageGeomEditor {
public:
    PageRecorder() : gdy_NonPageGeomEditor("test_PageRecorder") {}
    // Both kinds of call go into one list, so comparing it checks the mode, the page and the order
    // of the calls together.
    void Draft(gdr_Renderer&, int page) override { drawn.push_back("draft " + std::to_string(page)); }
    void Paint(gdr_Renderer&, int page) override { drawn.push_back("paint " + std::to_string(page)); }
    std::vector<std::string> drawn;
};

TEST(GcuScene, SixEditorsInOrderAndFourFeatureAdapters) {
    ScenePart part({1000});
    const std::vector<std::string> expected = {"bmg_MeshEditor", "dtf_DatumEditor", "brp_DisplayEditor",
                                               "ftr_FeatureEditor", "ipe_IPEditor", "gcu_ColorEditor"};
    // The count stops the test if it is wrong, since the loop below indexes both the viewer and
    // the expected names up to 5.
    ASSERT_EQ(part.viewer.NumGeomEditors(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(part.viewer.GetGeomEditor(i)->TypeName(), expected[static_cast<std::size_t>(i)]);
        // The viewer's lookup by type and the scene's lookup by name must lead to the same object,
        // not to two editors of one type.
        EXPECT_EQ(part.viewer.GetGeomEditorByType(expected[static_cast<std::size_t>(i)]),
                  part.scene.GetEditor(expected[static_cast<std::size_t>(i)].c_str()));
    }
    auto* features = dynamic_cast<ftr_FeatureEditor*>(part.viewer.GetGeomEditorByType("ftr_FeatureEditor"));
    ASSERT_NE(features, nullptr);
    const std::vector<std::string> adapters = {"dtmF_FeatureAdapter", "brp_FeatureAdapter", "mes_FeatureAdapter",
                                             "ipe_FeatureAdapter"};
    ASSERT_EQ(features->NumFeatureAdapters(), 4);
    for (int i = 0; i < 4; ++i) {
        ftr_FeatureAdapter* a = features->GetFeatureAdapter(i);
        EXPECT_EQ(a->GetName(), omu_Atom::Find(adapters[static_cast<std::size_t>(i)].c_str())) << adapters[i];
        // Two null atoms could also compare equal, so the name itself must be set for the
        // comparison above to mean anything.
        EXPECT_FALSE(a->GetName().IsNull());
    }
    // Adapter 1 is brp_FeatureAdapter and adapter 3 is ipe_FeatureAdapter in the list above. Each
    // must work with the editor already in the viewer. The cast brings both sides to the same base
    // type before the addresses are compared.
    EXPECT_EQ(static_cast<gdy_GeomEditor*>(features->GetFeatureAdapter(1)->GetCompositeEditor()),
              part.viewer.GetGeomEditorByType("brp_DisplayEditor"));
    EXPECT_EQ(static_cast<gdy_GeomEditor*>(features->GetFeatureAdapter(3)->GetCompositeEditor()),
              part.viewer.GetGeomEditorByType("ipe_IPEditor"));
    EXPECT_TRUE(part.viewer.HasDefaultPickFlags());
    EXPECT_TRUE(part.viewer.HasDefaultDisplayFlags());
    // Setting the editor up again creates nothing more.
    part.scene.SetUpEditor(&part.viewer);
    EXPECT_EQ(part.viewer.NumGeomEditors(), 6);
}

TEST(GcuScene, EveryInstanceIsBuiltWithItsNameGeometryMeshAndDatums) {
    ScenePart part({3, 4});
    const gdy_DisplayRep& rep = *part.rep;
    std::vector<unsigned> ids;
    rep.GetDisplayDataIds(ids);
    // Comparing whole vectors also rules out duplicates and a different order.
    EXPECT_EQ(ids, (std::vector<unsigned>{3, 4}));
    for (unsigned id : {3u, 4u}) {
        const Shown shown = Of(rep, id);
        EXPECT_NE(shown.geom, nullptr) << id;
        EXPECT_NE(shown.mesh, nullptr) << id;
        EXPECT_NE(shown.datum, nullptr) << id;
        EXPECT_EQ(rep.GetInstanceName(id), "Box-" + std::to_string(id));
    }
    // The representation carries the feature list's time from the moment it is built, so it counts
    // as up to date.
    EXPECT_EQ(rep.GetTimeStamp(), part.list.GetTime());
    EXPECT_EQ(part.scene.InstanceName(4), cow_String("Box-4"));
    // An id the scene does not know gives an empty name instead of failing.
    EXPECT_EQ(part.scene.InstanceName(77), cow_String());

    // The part itself gets no instance name.
    ScenePart single({1000});
    EXPECT_NE(Of(*single.rep, 1000).geom, nullptr);
    EXPECT_FALSE(single.rep->HasInstanceName(1000));
}

TEST(GcuScene, WithoutDisplayableFeaturesTheRepresentationIsEmptyAndARefreshClearsIt) {
    ScenePart part({3, 4});
    // The representation must hold something first, or the zero at the end would prove nothing.
    ASSERT_GT(part.rep->NumDisplayData(), 0);
    // Suppression touches the features only; part.rep keeps its old data until UpdateDisplayRep
    // runs, while a newly constructed representation is empty at once.
    for (unsigned id : part.list.GetIds()) part.list.Get(id)->Suppress(true);
    std::unique_ptr<gdy_DisplayRep> fresh(part.scene.ConstructDisplayRep());
    EXPECT_EQ(fresh->NumDisplayData(), 0);

    omi_BlkBitVect geometry, datums, meshes;
    part.scene.ComputeChangedTS(geometry, datums, meshes);
    // Instances 3 and 4 are still in the old representation, so both are marked even though
    // neither has anything left to show.
    EXPECT_EQ(Bits(geometry), (std::vector<int>{3, 4}));
    EXPECT_EQ(Bits(meshes), (std::vector<int>{3, 4}));
    // The refresh works from the marks computed just before, so ComputeChangedTS has to come
    // first.
    part.scene.UpdateDisplayRep(*part.rep, geometry, datums, meshes);
    EXPECT_EQ(part.rep->NumDisplayData(), 0);
}

TEST(GcuScene, AfterAMeshChangeOnlyThatInstancesMeshIsRebuilt) {
    ScenePart part({3, 4});
    const Shown before3 = Of(*part.rep, 3), before4 = Of(*part.rep, 4);
    // The stamps are copied out now, so that no later check has to read through a before3 pointer
    // whose object the refresh may have replaced.
    const double geomStamp = before3.geom->TimeStamp();
    const unsigned meshTime3 = before3.mesh->Time();

    omi_BlkBitVect geometry, datums, meshes;
    // Nothing is marked on a representation just built; without this baseline the mark on instance
    // 3 below could be a leftover.
    part.scene.ComputeChangedTS(geometry, datums, meshes);
    EXPECT_TRUE(geometry.IsEmpty() && datums.IsEmpty() && meshes.IsEmpty());

    part.ChangeMesh(3);
    part.scene.ComputeChangedTS(geometry, datums, meshes);
    EXPECT_TRUE(geometry.IsEmpty());
    EXPECT_TRUE(datums.IsEmpty());
    EXPECT_EQ(Bits(meshes), (std::vector<int>{3}));

    // Instance 4 moved without a stamp: its data are refreshed in place to the new placement.
    part.list.GetEvaluatedRep().SetTransform(4, gsl_Matrix::Translation(gsl_Vector(30, 0, 0)));
    part.scene.UpdateDisplayRep(*part.rep, geometry, datums, meshes);
    const Shown after3 = Of(*part.rep, 3), after4 = Of(*part.rep, 4);
    // Row 0, column 3 of the transform is the x translation, so the move by (30, 0, 0) reads back
    // as 30.0. The mesh object itself stays the same, as the address check further down shows.
    EXPECT_DOUBLE_EQ(after4.mesh->GetMeshDO()->GetTransform().Get(0, 3), 30.0);
    EXPECT_EQ(after3.geom, before3.geom);
    EXPECT_EQ(after3.geom->TimeStamp(), geomStamp);
    EXPECT_EQ(after3.datum, before3.datum);
    ASSERT_NE(after3.mesh, nullptr);
    // A strictly later time shows that the mesh of instance 3 was rebuilt, while its geometry and
    // datum keep their addresses.
    EXPECT_GT(after3.mesh->Time(), meshTime3);
    EXPECT_EQ(after4.geom, before4.geom);
    EXPECT_EQ(after4.mesh, before4.mesh);
    // Instance 4 is compared with the old time of instance 3, which relies on both meshes having
    // the same time when first built.
    EXPECT_EQ(after4.mesh->Time(), meshTime3);
    EXPECT_EQ(after4.datum, before4.datum);

    // The refresh brought the representation up to date: nothing is marked any more.
    omi_BlkBitVect g2, d2, m2;
    part.scene.ComputeChangedTS(g2, d2, m2);
    EXPECT_TRUE(g2.IsEmpty() && d2.IsEmpty() && m2.IsEmpty());
}

TEST(GcuScene, ADeletedInstanceLosesAllItsDisplayData) {
    ScenePart part({3, 4});
    const Shown kept = Of(*part.rep, 3);
    part.DeleteInstance(4);
    omi_BlkBitVect geometry, datums, meshes;
    part.scene.ComputeChangedTS(geometry, datums, meshes);
    // A deleted instance is marked in all three vectors, unlike a mesh change, which marks the
    // meshes alone.
    EXPECT_EQ(Bits(geometry), (std::vector<int>{4}));
    EXPECT_EQ(Bits(datums), (std::vector<int>{4}));
    EXPECT_EQ(Bits(meshes), (std::vector<int>{4}));
    part.scene.UpdateDisplayRep(*part.rep, geometry, datums, meshes);
    std::vector<unsigned> ids;
    part.rep->GetDisplayDataIds(ids);
    EXPECT_EQ(ids, (std::vector<unsigned>{3}));
    // The name has to go along with the display data, or a lookup by id would still find the
    // deleted instance.
    EXPECT_FALSE(part.rep->HasInstanceName(4));
    const Shown now = Of(*part.rep, 3);
    EXPECT_EQ(now.geom, kept.geom);
    EXPECT_EQ(now.mesh, kept.mesh);
    EXPECT_EQ(now.datum, kept.datum);
}

TEST(GcuScene, DrawsItsPagePaintedOrDraftedAndPageOneWithoutAPart) {
    ScenePart part({1000});
    PageRecorder recorder;
    // The viewer is given the address of a local object that is destroyed before the part, so the
    // recorder is taken out again at the end of the test.
    part.viewer.AddGeomEditor(&recorder);
    gdr_Renderer renderer;
    // The fraction is dropped, not rounded: 3.7 draws page 3, where rounding would give 4.
    part.scene.SetCurrentPage(3.7);
    part.scene.BuildDLAndRender(renderer);
    part.scene.SetPainting(true);
    part.scene.BuildDLAndRender(renderer);
    // Drawing mode 1 with the renderer in that mode: drafted though painting.
    smg_GraphicsOptions& options = smg_SceneManagerRole::TheSceneManagerRole().GetCurrentGraphicsOptions();
    // The options are a reference into the scene manager role, so the mode is put back to 0 below
    // to keep it from reaching later drawing.
    options.drawingMode = 1;
    renderer.SetDrawMode(1);
    part.scene.BuildDLAndRender(renderer);
    options.drawingMode = 0;
    EXPECT_EQ(recorder.drawn, (std::vector<std::string>{"draft 3", "paint 3", "draft 3"}));

    // The current page is still 3.7, but without a part the scene falls back to page 1. It paints
    // again although the renderer stays in mode 1, because the option is back at 0.
    part.scene.SetPrimary(nullptr);
    EXPECT_EQ(part.scene.ConstGetFeatureList(), nullptr);
    EXPECT_EQ(part.scene.InstanceName(2), cow_String());
    recorder.drawn.clear();
    part.scene.BuildDLAndRender(renderer);
    EXPECT_EQ(recorder.drawn, (std::vector<std::string>{"paint 1"}));

    // Without a displayed object only the transient editor drafts.
    recorder.drawn.clear();
    part.scene.SetShortcut(omu_Shortcut());
    part.scene.BuildDLAndRender(renderer);
    // The recorder is an ordinary editor of the viewer, so it must see neither a draft nor a paint
    // call.
    EXPECT_TRUE(recorder.drawn.empty());
    part.viewer.RemoveGeomEditor(&recorder);
}

}  // namespace

}  // namespace CAE_TEST_FILE
