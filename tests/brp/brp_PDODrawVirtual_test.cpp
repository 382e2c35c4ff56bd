// What the display object draws beyond plain components, read back from the recording renderer:
// virtual edges (dashed blue) and vertices (blue markers), the width and colour of reinforced
// edges while the scene colours by reinforcement (mode 17), highlighted faces as isolines, the
// single-level highlight mode, and the silhouettes of highlighted faces. One page is written as
// SVG beside the test binary for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/gdr/gdr_Primitives.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/gdr/gdr_XmlReader.h"
#include "app/gdy/gdy_Scene.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickGC.h"
#include "app/smg/smg_SceneColor.h"
#include "app/smg/smg_SceneManagerRole.h"
#include "brp/impl/brp_PDO.h"
#include "brp_display_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

using R = brp_HitRecord;
namespace P = gdr_Primitives;

// The tests load a part into a display object, change options through its editor, draw into a
// fresh recording renderer and count the recorded batches and markers by colour, width and line
// style. The fixture turns display lists off, so that drawing is recorded anew and not replayed.
// Options, highlights and the display version stay in the part between draws, so later steps of a
// test build on earlier ones. Colours are compared exactly, which is why the blue is written as
// the same fractions of 255 that the drawing must give.
const g3d_Color kBlue(30.0f / 255.0f, 144.0f / 255.0f, 1, 1), kBlack(0, 0, 0, 1);

// The result points at the renderer's own batches, so it is good only while that renderer lives
// and records nothing more.
std::vector<const gdr_Batch*> OfKind(const gdr_Renderer& r, int primitive) {
    std::vector<const gdr_Batch*> out;
    for (const gdr_Batch& b : r.Batches())
        if (b.primitive == primitive) out.push_back(&b);
    return out;
}

// A scene made current whose colour object has the given modes active.
class ColouredScene : public gdy_Scene {
public:
    explicit ColouredScene(std::vector<int> modes) {
        m_Color.SetActiveColorModes(std::move(modes));
        SetCurrentScene(this);
    }
    // The current scene becomes none, not the one before, so two such scenes must not be nested.
    ~ColouredScene() override { SetCurrentScene(nullptr); }
    smg_SceneColor* GetSceneColor() const override { return &m_Color; }

private:
    // Mutable because the const getter hands out a pointer through which the colours can be
    // changed.
    mutable smg_SceneColor m_Color;
};

// A guard for the shared graphics options: the initialiser saves the old setting before the
// constructor body overwrites it, and the destructor puts it back even when a test returns early.
class ListsOff {
public:
    ListsOff() : m_Old(Options().displayLists) { Options().displayLists = false; }
    ~ListsOff() { Options().displayLists = m_Old; }

private:
    static smg_GraphicsOptions& Options() { return smg_SceneManagerRole::TheSceneManagerRole().GetCurrentGraphicsOptions(); }
    bool m_Old;
};

class BrpDrawMore : public ::testing::Test {
protected:
    // The prepare function is passed on with the model so that a test can add to the feature list,
    // as the reinforcement test does; by default it does nothing.
    void Load(std::unique_ptr<gml_GeometricModel> model,
              const std::function<void(ftr_FeatureList&)>& prepare = [](ftr_FeatureList&) {}) {
        part = std::make_unique<brp_display::DisplayedPart>(std::move(model), prepare);
        if (!part->model) GTEST_SKIP() << "the kernel refused the part";
        // The display object belongs to the loaded part, so this pointer is stale once another
        // part is loaded.
        pdo = part->Pdo();
    }
    void LoadSplitBlock() {
        std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::SoftSplitBlock();
        if (!model) GTEST_SKIP() << "the kernel refused the split block";
        // Without virtual components the counts of blue edges and markers would say nothing about
        // the drawing.
        ASSERT_TRUE(model->HasVirtualComps());
        Load(std::move(model));
    }
    // Changes a copy of the current options and sets it back whole, so options from earlier calls
    // stay as they were unless changed again.
    void SetOptions(const std::function<void(sesC_DisplayOptions&)>& change) {
        sesC_DisplayOptions o = part->editor.GetDisplayOptions();
        change(o);
        part->editor.SetDisplayOptions(o);
    }
    // Returns the first face that is curved at one point inside it, or 0, which is free because
    // faces are numbered from 1. The absolute curvatures are added so that opposite signs cannot
    // cancel: a cylinder of radius 5 gives 0.2 + 0 = 0.2, a saddle with 0.2 and -0.2 gives 0.4,
    // and a plane gives 0.
    int CurvedFace() const {
        for (int f = 1; f <= part->model->NumberOfFaces(); ++f) {
            double k1 = 0, k2 = 0;
            const gml_FaceGI* face = part->model->GetFace(f);
            face->EvalPrincipalCurvature(face->GetArbitraryPointIn(), k1, k2);
            if (std::fabs(k1) + std::fabs(k2) > 1e-6) return f;
        }
        return 0;
    }

    // Declared first, so the lists are off before the part is built and come back on only after it
    // is destroyed.
    ListsOff lists;
    std::unique_ptr<brp_display::DisplayedPart> part;
    brp_PDO* pdo = nullptr;
};

TEST_F(BrpDrawMore, VirtualEdgesDashedBlueAndVirtualVerticesBlueMarkers) {
    LoadSplitBlock();
    struct Case {
        bool showEdges, showVertices;
        int dashedBlue, blueMarkers;
    };
    // The block has one virtual edge with two virtual end vertices, hence 1 and 2; the middle row
    // shows that the edge switch alone brings no markers.
    for (const Case& c : {Case{false, false, 0, 0}, Case{true, false, 1, 0}, Case{true, true, 1, 2}}) {
        SetOptions([&](sesC_DisplayOptions& o) {
            o.SetShowVirtualEdges(c.showEdges);
            o.SetShowVirtualVertices(c.showVertices);
        });
        // Vertex marking is on in all three cases, so the count below must tell virtual vertices
        // from ordinary ones by colour and size.
        part->editor.SetMarkVertices(true);
        gdr_Renderer r;
        pdo->DraftPage(r);
        pdo->DrawMarkers(r);
        int dashed = 0, markers = 0;
        for (const gdr_Batch* b : OfKind(r, P::kLineStrip)) dashed += b->color == kBlue && b->lineStyle == 1;
        for (const gdr_Marker& m : r.Markers()) markers += m.color == kBlue && m.size == 2;
        EXPECT_EQ(dashed, c.dashedBlue) << c.showEdges << c.showVertices;
        EXPECT_EQ(markers, c.blueMarkers) << c.showEdges << c.showVertices;
    }
}

TEST_F(BrpDrawMore, ReinforcedEdgesAreWideAndInTheirWireColourUnderColourMode17) {
    std::unique_ptr<gml_GeometricModel> model = brp_display::Turned();
    if (!model) GTEST_SKIP() << "the kernel refused the part";
    model->AddAndSynchPersIds(nullptr);
    // The mark 51 on edge 1 has to equal the id of the reinforcement listed for instance 1000,
    // since that number ties the edge to it.
    brp_display::MarkReinforcement(model->GetCoedge(model->EdgeToCoedge(1)), 51);
    Load(std::move(model), [](ftr_FeatureList& list) {
        list.SetReinforcements(1000, {gdy_Reinforcement{51, cow_String("Stringer")}});
    });
    SetOptions([](sesC_DisplayOptions& o) { o.SetEdgesOnShaded(true); });
    const int edges = part->model->NumberOfEdges();
    for (const bool mode17 : {false, true}) {
        // Mode 0 is active in both passes, so a difference can come from mode 17 alone; the scene
        // is withdrawn at the end of the pass.
        ColouredScene scene(mode17 ? std::vector<int>{0, 17} : std::vector<int>{0});
        part->editor.SetDisplayVersion(mode17 ? 2 : 1);
        gdr_Renderer r;
        pdo->PaintPage(r);
        int black = 0, wide = 0;
        for (const gdr_Batch* b : OfKind(r, P::kLineStrip)) {
            if (b->color == kBlack && b->lineWidth == 0.0f) ++black;
            if (b->color != kBlack && b->lineWidth == 1.0f) ++wide;
        }
        // One edge moves from the black group to the wide one: a part with 12 edges would give 12
        // and 0 without the mode, and 11 and 1 with it.
        EXPECT_EQ(black, mode17 ? edges - 1 : edges) << mode17;
        EXPECT_EQ(wide, mode17 ? 1 : 0) << mode17;
    }
}

TEST_F(BrpDrawMore, HighlightIsolinesSingleLevelAndSilhouettes) {
    Load(brp_display::Turned());
    // A curved face is needed because the last step expects a silhouette from it.
    const int curved = CurvedFace();
    ASSERT_GT(curved, 0);
    const R hit(R::FACE, 1000, 1, static_cast<unsigned>(curved), gdy_SURF_NONE);
    const g3d_Color level2 = part->editor.GetDisplayOptions().GetHighlightColor(2);
    const g3d_Color level6 = part->editor.GetDisplayOptions().GetHighlightColor(6);
    // The levels are told apart by colour alone, so equal colours would make the counts below
    // meaningless.
    ASSERT_FALSE(level2 == level6);
    pdo->Highlight(hit, true, 2);

    // Face-highlight style 2: isolines (line strips beyond the face's edges) only when the pick
    // context asks for them.
    SetOptions([](sesC_DisplayOptions& o) { o.SetFaceHighlightStyle(2); });
    // Draws the highlights with the isoline filter on or off and returns two counts: strips in
    // another colour than level 2, which are the isolines, and strips in that colour, which are
    // the face's edges.
    auto strips = [&](bool isolines) {
        sesC_PickGC pick;
        pick.GetFilters().faceIsolines = isolines;
        part->editor.SetPickGC(pick);
        gdr_Renderer r;
        pdo->DrawHighlights(r);
        int blended = 0, edgesInColour = 0;
        for (const gdr_Batch* b : OfKind(r, P::kLineStrip)) {
            if (b->color == level2) ++edgesInColour;
            else ++blended;
        }
        return std::make_pair(blended, edgesInColour);
    };
    const auto plain = strips(false), withIsolines = strips(true);
    EXPECT_EQ(plain.first, 0);
    EXPECT_GT(withIsolines.first, 0);
    // An unchanged edge count shows that the isolines are added to the edges and do not replace
    // them.
    EXPECT_EQ(withIsolines.second, plain.second);
    EXPECT_GT(plain.second, 0);

    // The single-level switch draws level 6 alone.
    pdo->Highlight(R(R::FACE, 1000, 1, 1, gdy_SURF_NONE), true, 6);
    for (const bool single : {false, true}) {
        part->editor.SetSingleLevelHighlight(single);
        gdr_Renderer r;
        pdo->DrawHighlights(r);
        int of2 = 0, of6 = 0;
        for (const gdr_Batch& b : r.Batches()) {
            of2 += b.color == level2;
            of6 += b.color == level6;
        }
        // With the switch off level 2 is drawn and level 6 is not; with it on it is the other way
        // round.
        EXPECT_EQ(of2 > 0, !single) << single;
        EXPECT_EQ(of6 > 0, single) << single;
    }
    // Switched off again because the next step looks for level 2, which the single-level mode
    // hides.
    part->editor.SetSingleLevelHighlight(false);

    // Wireframe with silhouettes: the highlighted face is drawn again as a silhouette in the
    // highlight colour; shaded, it is not.
    for (const int style : {sesC_DisplayOptions::kWireframe, sesC_DisplayOptions::kShaded}) {
        SetOptions([&](sesC_DisplayOptions& o) {
            o.SetRenderStyle(style);
            o.SetSilhouettes(true);
            o.SetFaceHighlightStyle(3);
        });
        gdr_Renderer r;
        pdo->DrawHighlights(r);
        int silhouettes = 0;
        // Triangles count only in the exact level 2 colour, so a fill blended with the background
        // is not taken for a silhouette.
        for (const gdr_Batch* b : OfKind(r, P::kTriangles)) silhouettes += b->color == level2;
        EXPECT_EQ(silhouettes > 0, style == sesC_DisplayOptions::kWireframe) << style;
    }
}

// A page to look at: the split block in wireframe seen from its +x +y +z corner, the virtual
// edge across its top dashed blue with blue markers at its ends, the other vertices marked
// yellow, and the side x = 10 highlighted as facet outlines.
TEST_F(BrpDrawMore, VirtualTopologyPageAsSvg) {
    LoadSplitBlock();
    SetOptions([](sesC_DisplayOptions& o) {
        o.SetRenderStyle(sesC_DisplayOptions::kWireframe);
        o.SetShowVirtualEdges(true);
        o.SetShowVirtualVertices(true);
        o.SetFaceHighlightStyle(1);
    });
    part->editor.SetMarkVertices(true);
    gdr_Renderer r;
    // The view is set before anything is drawn, since drawing can depend on it.
    brp_display::LookIso(r, 5, 5, 5, 0.04);
    pdo->DraftPage(r);
    pdo->DrawMarkers(r);
    // The side is found by a point on it, so the test does not rely on how the split block numbers
    // its faces.
    const gml_FaceGI* side = vtp_fixtures::FaceContaining(*part->model, gsl_Point(10, 5, 5));
    ASSERT_NE(side, nullptr);
    pdo->Highlight(R(R::FACE, 1000, 1, static_cast<unsigned>(side->GetGCIndex()), gdy_SURF_NONE), true, 1);
    // Drawn into the same renderer after the page and the markers, so the highlight ends up on one
    // sheet with them.
    pdo->DrawHighlights(r);
    gdr_SvgWriter writer;
    const std::string svg = writer.ToSvg(r);
    gdr_test::XmlReader xml;
    EXPECT_TRUE(xml.Read(svg)) << xml.error;
    std::filesystem::create_directories("pages");
    std::ofstream("pages/virtual_topology.svg") << svg;
    // The dash attribute shows that the line style survives the way from the recorded batch into
    // the SVG text.
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
}

}  // namespace

}  // namespace CAE_TEST_FILE
