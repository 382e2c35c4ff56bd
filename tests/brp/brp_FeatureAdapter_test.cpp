// The b-rep feature adapter over a displayed box whose body says which feature made each
// entity: picking on/off through the editor's pick context, feature selections from a pick and
// highlighting what a feature made.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/g3d/g3d_Sphere.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_FeatureAdapter.h"
#include "brp/impl/brp_PDO.h"
#include "brp_display_fixtures.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

// A body whose entities were made by the features the tables give (0 where they give none).
class FeatureBody : public brp_Body {
public:
    using brp_Body::brp_Body;
    std::map<int, int> faceFeature, edgeFeature, vertexFeature;

    int FaceFeatureId(int face) const override { return Lookup(faceFeature, face); }
    int EdgeFeatureId(int edge) const override { return Lookup(edgeFeature, edge); }
    int VertexFeatureId(int vertex) const override { return Lookup(vertexFeature, vertex); }
    void FacesOfFeature(int feature, omu_Varray<int>& out) const override { Of(faceFeature, feature, out); }
    void EdgesOfFeature(int feature, omu_Varray<int>& out, int) const override { Of(edgeFeature, feature, out); }
    void VerticesOfFeature(int feature, omu_Varray<int>& out) const override { Of(vertexFeature, feature, out); }

private:
    static int Lookup(const std::map<int, int>& m, int i) {
        auto it = m.find(i);
        return it == m.end() ? 0 : it->second;
    }
    static void Of(const std::map<int, int>& m, int feature, omu_Varray<int>& out) {
        for (const auto& [entity, f] : m)
            if (f == feature) out.append(entity);
    }
};

struct Scene {
    std::unique_ptr<gml_GeometricModel> model = brp_display::Box();
    gdy_DisplayRep rep;
    brp_DisplayEditor editor;
    FeatureBody* body = nullptr;
    brp_FeatureAdapter adapter{&editor};
    Scene() {
        auto* display = new brp_DisplayGeom(1000, 0, &rep);
        body = new FeatureBody(model.get(), gsl_Matrix::Identity(), 1000);
        display->AddBody(body);
        rep.AddDisplayData(1000, display);
        g3d_Sphere extent;
        editor.LoadPage(1000, rep, extent);
        editor.SetPages({1000});
        adapter.SetDisplayRep(&rep);
        adapter.SetFeaturePicking(true);
    }
    // Picks every entity of the box, looking down on it.
    void PickAll() {
        sesC_PickGC context = editor.GetPickGC();
        context.SetTakeAll(true);
        context.SetKeepEveryHit(true);
        editor.SetPickGC(context);
        gdr_ASelector s;
        brp_display::LookDown(s, 5, 5, 5, 0.05);
        s.SetCursor(s.ProjectToWindow(g3d_Point(5, 5, 10)));
        s.SetAperture(400, 400);
        adapter.CollectFeatureSelections(s);
    }
};

TEST(BrpFeatureAdapter, PickingOnAndOffTouchesOnlyTheGeometryKinds) {
    Scene scene;
    sesC_PickGC context = scene.editor.GetPickGC();
    context.SetPickVertices(true);
    context.SetPickEdges(true);
    context.SetPickFaces(true);
    const bool cells = !context.GetPickCells();
    context.SetPickCells(cells);
    scene.editor.SetPickGC(context);

    ftr_FeatureAdapter& base = scene.adapter;
    base.EnableMeshPicking(false);   // the same slot as SetFeaturePicking
    EXPECT_FALSE(scene.editor.GetPickGC().GetPickVertices());
    EXPECT_FALSE(scene.editor.GetPickGC().GetPickEdges());
    EXPECT_FALSE(scene.editor.GetPickGC().GetPickFaces());
    EXPECT_EQ(scene.editor.GetPickGC().GetPickCells(), cells);
    scene.adapter.SetFeaturePicking(true);
    EXPECT_TRUE(scene.editor.GetPickGC().GetPickFaces());
    EXPECT_EQ(base.GetAdapterAtom(), omu_Atom::Find("brp_FeatureAdapter"));
    EXPECT_EQ(scene.adapter.GetName(), base.GetAdapterAtom());
}

TEST(BrpFeatureAdapter, OneSelectionPerFeatureAndNoneForFeatureZero) {
    Scene scene;
    for (int f = 1; f <= 6; ++f) scene.body->faceFeature[f] = 7;   // every face by feature 7
    scene.body->vertexFeature[3] = 1;   // the part's own feature, not admitted
    scene.PickAll();
    ASSERT_EQ(scene.adapter.NumSelections(), 1);
    EXPECT_EQ(scene.adapter.GetNthFeatureSelection(0)->FeatureId(), 7u);
    EXPECT_EQ(scene.adapter.GetNthFeatureSelection(0)->InstanceId(), 1000u);

    // Admitted, the part's own feature is selected too.
    scene.adapter.SetOwnFeatureAllowed(true);
    scene.PickAll();
    EXPECT_EQ(scene.adapter.NumSelections(), 2);

    // Entities no feature made select nothing, and the earlier selections are gone.
    scene.body->faceFeature.clear();
    scene.body->vertexFeature.clear();
    scene.PickAll();
    EXPECT_EQ(scene.adapter.NumSelections(), 0);
}

TEST(BrpFeatureAdapter, HighlightsVerticesOfAVertexFeatureOrTheWholeInstance) {
    Scene scene;
    scene.body->vertexFeature = {{2, 9}, {5, 9}};
    scene.body->faceFeature = {{3, 4}};
    brp_PDO* pdo = scene.editor.GetBrpPDO(1000);
    ASSERT_NE(pdo, nullptr);
    scene.adapter.HighlightFeature(9, true, 2);
    const brp_PDO::HighlightRecord* record = pdo->GetHighlightRecord(2);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->vertices.IsSet(2));
    EXPECT_TRUE(record->vertices.IsSet(5));
    EXPECT_EQ(record->vertices.Count(), 2);
    EXPECT_TRUE(record->faces.IsEmpty());

    // A feature with faces highlights them and not its vertices.
    scene.adapter.HighlightFeature(4, true, 3);
    EXPECT_TRUE(pdo->GetHighlightRecord(3)->faces.IsSet(3));
    EXPECT_TRUE(pdo->GetHighlightRecord(3)->vertices.IsEmpty());

    EXPECT_EQ(pdo->LevelFlag(1), 0);
    scene.adapter.HighlightFeature(1000, true, 1);   // the instance key: its whole body
    EXPECT_EQ(pdo->LevelFlag(1), 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
