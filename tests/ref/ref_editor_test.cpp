// The reference-point editor: display objects of displayed instances, what they draw into the
// recording renderer, what picks through the selector give, the highlight lists, and the feature
// adapter's highlighting and selections.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/gdr/gdr_XmlReader.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ref/impl/ref_FeatureAdapter.h"
#include "ref/impl/ref_RefPointEditor.h"
#include "ref/impl/ref_RefPointPDO.h"

namespace CAE_TEST_FILE {

namespace {

// The three reference points of every displayed block: id and model position.
struct Point {
    int id;
    double x, y, z;
};
const Point kPoints[] = {{11, 1, 1, 10}, {12, 5, 5, 10}, {13, 9, 9, 10}};

// Blocks displayed as instances of a representation, each with reference points 11 to 13 and a
// placement by a shift along x; the editor's pages loaded, labels and symbols switched on. The
// part's features name the points (one name is hostile to XML).
struct Scene {
    explicit Scene(std::vector<unsigned> instances, double shift = 0.0) {
        vtp_fixtures::Start();
        for (unsigned inst : instances) {
            auto model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true);
            for (const Point& p : kPoints)
                EXPECT_TRUE(model->AppendRefPoint(gsl_Point(p.x, p.y, p.z), p.id, -1, "", ""));
            auto* display = new brp_DisplayGeom(static_cast<int>(inst), 0, &rep);
            display->AddBody(new brp_Body(model.get(), gsl_Matrix::Translation(gsl_Vector(shift, 0, 0)), static_cast<int>(inst)));
            rep.AddDisplayData(inst, display);
            models.push_back(std::move(model));
        }
        rep.SetDisplayFlag(gdy_DISPLAY_REF_POINTS, true);
        rep.SetDisplayFlag(gdy_DISPLAY_REF_POINT_NAMES, true);
        features.AddFeature(11)->SetName("RP-11");
        features.AddFeature(12)->SetName("A<&>\"B");
        editor.SetPartFeatures([this](unsigned) { return &features; });
        for (unsigned inst : instances) {
            g3d_Sphere extent;
            editor.LoadPage(static_cast<int>(inst), rep, extent);
        }
        std::vector<int> pages(instances.begin(), instances.end());
        editor.SetPages(pages);
        editor.SetCurrentHitSet(&hits);
        adapter.SetDisplayRep(&rep);
    }
    void Context(const std::function<void(sesC_PickGC&)>& change) {
        sesC_PickGC c = editor.GetPickGC();
        change(c);
        editor.SetPickGC(c);
    }
    // A selector looking down on the block's top with the cursor over the given point (model
    // position shifted as placed) and a small pick box.
    void Aim(gdr_ASelector& s, double x, double y, double shift = 0.0) {
        gdr_Camera camera;
        camera.SetView(g3d_Point(5, 5, 20), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
        camera.SetPixelSize(0.02);
        s.SetCamera(camera);
        s.SetCursor(s.ProjectToWindow(g3d_Point(float(x + shift), float(y), 10)));
        s.SetAperture(3, 3);
    }
    ref_RefPointPDO* Pdo(unsigned inst) const { return editor.GetRefPDO(static_cast<int>(inst)); }

    std::vector<std::unique_ptr<gml_GeometricModel>> models;
    gdy_DisplayRep rep;
    ftr_FeatureList features;
    gdy_CompositeHitSet hits;
    ref_RefPointEditor editor;
    ref_FeatureAdapter adapter{&editor};
};

// The picks of a hit set: (record kind, code, instance, entity id).
struct Pick {
    int kind, code;
    unsigned instance;
    int id;
    bool operator==(const Pick&) const = default;
};
std::vector<Pick> Picks(const gdy_CompositeHitSet& set) {
    std::vector<Pick> out;
    for (int n = 0; n < set.NumHits(); ++n) {
        gdy_CompositeHitCTX ctx;
        int id = 0;
        gsl_Point p;
        if (set.GetNthHit(n, ctx, id, p)) out.push_back({ctx.hitRecKind, ctx.compHitCode, ctx.instanceId, id});
    }
    return out;
}

}  // namespace

TEST(RefPointEditor, PageWithoutDisplayGeometryShowsAndPicksNothing) {
    Scene scene({});
    gdy_DisplayRep empty;
    g3d_Sphere extent(g3d_Point(1, 2, 3), 4);
    scene.editor.LoadPage(7, empty, extent);
    ref_RefPointPDO* pdo = scene.Pdo(7);
    ASSERT_NE(pdo, nullptr);
    EXPECT_EQ(pdo->InstanceId(), 0u);
    EXPECT_EQ(pdo->GetBody(), nullptr);
    EXPECT_TRUE(pdo->Ids().IsEmpty());
    EXPECT_EQ(extent.Radius(), g3d_Sphere().Radius());
    gdr_Renderer r;
    scene.editor.Draft(r, 7);
    EXPECT_TRUE(r.Order().empty());
    scene.Context([](sesC_PickGC& c) { c.SetTakeAll(true); });
    gdr_ASelector s;
    scene.editor.PickPage(7, s);
    EXPECT_EQ(scene.hits.NumHits(), 0);
    EXPECT_EQ(scene.editor.EditorKind(), 1005);
    EXPECT_EQ(scene.editor.EditorType(), omu_Atom::Find("ref_RefPointEditor"));
}

TEST(RefPointEditor, DrawsALabelAndAMarkerPerShownPointAndWritesThePage) {
    Scene scene({5}, 100.0);
    ref_RefPointPDO* pdo = scene.Pdo(5);
    ASSERT_NE(pdo, nullptr);
    EXPECT_EQ(pdo->InstanceId(), 5u);
    ASSERT_EQ(pdo->Ids().Size(), 3);

    struct Case {
        const char* name;
        bool group;
        std::vector<int> shown;
    };
    const Case cases[] = {{"no display group", false, {11, 12, 13}}, {"group shows 11 and 13", true, {11, 13}},
                          {"group shows none", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene local({5}, 100.0);
        if (c.group) {
            gdy_DisplayGroup group;
            group.refPoints = c.shown;
            local.editor.SetDisplayGroup(5, group);
        }
        gdr_Renderer r;
        local.editor.Draft(r, 5);
        ASSERT_EQ(r.Texts().size(), c.shown.size());
        ASSERT_EQ(r.Markers().size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const Point& p = kPoints[c.shown[i] - 11];
            const std::string name = c.shown[i] == 11 ? "RP-11" : c.shown[i] == 12 ? "A<&>\"B" : "";
            EXPECT_EQ(r.Texts()[i].text, "  " + name);
            EXPECT_EQ(r.Texts()[i].font, ref_RefPointPDO::kLabelFont);
            EXPECT_NEAR(r.Texts()[i].point.X(), p.x + 100.0, 1e-4);   // placed by the instance
            EXPECT_NEAR(r.Markers()[i].point.Y(), p.y, 1e-4);
            EXPECT_EQ(r.Markers()[i].marker.Kind(), 9);
            EXPECT_EQ(r.Markers()[i].size, 9);
            EXPECT_EQ(r.Markers()[i].color, g3d_Color(1, 1, 0, 1));
        }
    }

    // The symbol switch alone draws markers without labels; a preview object is red and
    // unnamed.
    Scene symbols({5});
    symbols.rep.SetDisplayFlag(gdy_DISPLAY_REF_POINT_NAMES, false);
    gsl_BBox box;
    symbols.editor.PreviewLoadPage(5, symbols.rep, box);
    EXPECT_NEAR(box.Max().X(), 9.0, 1e-9);
    symbols.rep.SetDisplayFlag(gdy_DISPLAY_REF_POINT_NAMES, true);
    gdr_Renderer preview;
    preview.SetDrawMode(4);
    symbols.editor.PreviewPaintPage(5, preview);
    EXPECT_EQ(preview.DrawMode(), 4);
    ASSERT_EQ(preview.Texts().size(), 3u);
    EXPECT_EQ(preview.Texts()[0].text, "  ");
    EXPECT_EQ(preview.Markers()[0].color, g3d_Color(1, 0, 0, 1));

    gdr_Renderer page;
    scene.editor.Draft(page, 5);
    const std::string svg = gdr_SvgWriter().ToSvg(page);
    gdr_test::XmlReader xml;
    ASSERT_TRUE(xml.Read(svg)) << xml.error;
    int labels = 0;
    bool hostile = false;
    for (const auto& e : xml.elements)
        if (e.name == "text") {
            ++labels;
            hostile = hostile || e.text.find("A<&>\"B") != std::string::npos;
        }
    EXPECT_EQ(labels, 3);
    EXPECT_TRUE(hostile);
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "ref_pages";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "reference_points.svg") << svg;
}

TEST(RefPointEditor, PicksByPickContextFilterAndDisplayGroup) {
    struct Case {
        const char* name;
        unsigned instance;
        bool body, refPoints;
        std::vector<int> mask;   // empty: no filter mask
        std::vector<int> group;  // empty: no display group
        std::vector<Pick> expected;
    };
    const std::vector<Case> cases = {
        {"every point", 5, false, true, {}, {}, {{1005, 13, 5, 11}, {1005, 13, 5, 12}, {1005, 13, 5, 13}}},
        {"body setting on an instance", 5, true, true, {}, {}, {{1000, 8, 5, 0}}},
        {"body setting without reference points", 5, true, false, {}, {}, {{1000, 8, 5, 0}}},
        {"body setting on the part itself", 1000, true, true, {}, {}, {}},
        {"reference points excluded", 5, false, false, {}, {}, {}},
        {"filter mask lets 12 through", 5, false, true, {12}, {}, {{1005, 13, 5, 12}}},
        {"display group shows 11 and 13", 5, false, true, {}, {11, 13}, {{1005, 13, 5, 11}, {1005, 13, 5, 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene({c.instance});
        scene.Context([&](sesC_PickGC& pc) {
            pc.SetTakeAll(true);
            pc.SetPickBody(c.body);
            pc.SetPickRefPoints(c.refPoints);
            if (!c.mask.empty()) pc.SetFilterMask(1005, c.instance, c.mask);
        });
        if (!c.group.empty()) {
            gdy_DisplayGroup group;
            group.refPoints = c.group;
            scene.editor.SetDisplayGroup(static_cast<int>(c.instance), group);
        }
        gdr_ASelector s;
        scene.editor.PickPage(static_cast<int>(c.instance), s);
        EXPECT_EQ(Picks(scene.hits), c.expected);
        // What is not a candidate is not drawn into the selector either.
        const std::size_t drawn = c.expected.empty() ? 0u : c.body ? 3u : c.expected.size();
        EXPECT_EQ(s.Markers().size(), drawn);
        EXPECT_EQ(scene.Pdo(c.instance)->NumCandidates(), 0);   // candidates live for one pick
    }
}

TEST(RefPointEditor, SelectorKeepsThePointUnderTheCursor) {
    Scene scene({5}, 100.0);
    gdr_ASelector s;
    scene.Aim(s, 5, 5, 100.0);
    scene.editor.PickPageHighlighted(5, s);
    ASSERT_EQ(Picks(scene.hits), (std::vector<Pick>{{1005, 13, 5, 12}}));
    gdy_CompositeHitCTX ctx;
    int id = 0;
    gsl_Point at;
    ASSERT_TRUE(scene.hits.GetNthHit(0, ctx, id, at));
    EXPECT_NEAR(at.X(), 105.0, 1e-6);   // the model point placed by the instance
    EXPECT_NEAR(at.Z(), 10.0, 1e-6);

    // A body pick reports the point it was made at, entity 0.
    scene.hits.Clear();
    scene.Context([](sesC_PickGC& c) { c.SetPickBody(true); });
    scene.Aim(s, 9, 9, 100.0);
    scene.editor.PickPage(5, s);
    ASSERT_EQ(Picks(scene.hits), (std::vector<Pick>{{1000, 8, 5, 0}}));
    ASSERT_TRUE(scene.hits.GetNthHit(0, ctx, id, at));
    EXPECT_NEAR(at.X(), 109.0, 1e-6);
    EXPECT_NEAR(at.Y(), 9.0, 1e-6);
}

TEST(RefPointEditor, HighlightListsClearAndHits) {
    Scene scene({5});
    ref_RefPointPDO* pdo = scene.Pdo(5);
    for (int kind = 0; kind < 7; ++kind) pdo->HighlightId(11 + kind % 3, true, kind);
    pdo->HighlightId(99, true, 2);   // not one of the object's points
    pdo->HighlightId(11, true, 0);   // already there
    EXPECT_EQ(pdo->HighlightList(0), std::vector<int>{11});
    EXPECT_EQ(pdo->HighlightList(2), std::vector<int>{13});
    pdo->ClearHighlights(3);
    EXPECT_TRUE(pdo->HighlightList(3).empty());
    for (int kind : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(pdo->HighlightList(kind).size(), 1u) << kind;
    pdo->ClearHighlights(-1);
    for (int kind = 0; kind < 7; ++kind) EXPECT_TRUE(pdo->HighlightList(kind).empty()) << kind;

    // A body hit sets every point; a reference-point hit its own ids; a face hit nothing.
    gdy_ZsortCompHit body(brp_HitRecord(brp_HitRecord::BODY, 5, 1, 0, 116).GetCompositeHitCTX(gdy_COMPOSITE_ZSORT));
    body.AddHit(0);
    pdo->HighlightCompositeHit(body, true, 4);
    EXPECT_EQ(pdo->HighlightList(4), (std::vector<int>{11, 12, 13}));
    gdy_ZsortCompHit face(brp_HitRecord(brp_HitRecord::FACE, 5, 1, 2, 116).GetCompositeHitCTX(gdy_COMPOSITE_ZSORT));
    face.AddHit(12);
    pdo->HighlightCompositeHit(face, true, 5);
    EXPECT_TRUE(pdo->HighlightList(5).empty());
    gdy_ZsortCompHit point(brp_RefHitRecord(13, 5, 0).GetCompositeHitCTX(gdy_COMPOSITE_ZSORT));
    point.AddHit(13);
    pdo->HighlightCompositeHit(point, true, 5);
    pdo->HighlightCompositeHit(point, false, 4);
    EXPECT_EQ(pdo->HighlightList(5), std::vector<int>{13});
    EXPECT_EQ(pdo->HighlightList(4), (std::vector<int>{11, 12}));

    // The lists come back as one bit-vector hit; the editor highlights a hit on its instance.
    const brp_RefHitRecord hit(12, 5, 0);
    scene.editor.HighlightRefPoint(&hit, true, 6);
    EXPECT_EQ(pdo->HighlightList(6), std::vector<int>{12});
    gdy_CompositeHitSet all;
    pdo->AddHighlights(all);
    ASSERT_EQ(all.NumCompositeHits(), 1);
    EXPECT_EQ(all.GetNthHit(0)->HitRecType(), gdy_HITREC_REFPOINT);
    EXPECT_EQ(all.GetNthHit(0)->InstanceId(), 5u);
    cow_List<int> ids;
    all.GetNthHit(0)->GetIndices(ids);
    EXPECT_EQ(ids.Size(), 3);

    // Highlights draw lists 0 to 5, or only list 6 while the pre-selection alone is shown.
    gdr_Renderer r;
    scene.editor.DrawPageHighlights(5, r);
    EXPECT_EQ(r.Markers().size(), 3u);   // 11 and 12 in list 4, 13 in list 5
    scene.editor.SetPreselectionOnly(true);
    gdr_Renderer pre;
    scene.editor.DrawPageHighlights(5, pre);
    ASSERT_EQ(pre.Markers().size(), 1u);
    EXPECT_EQ(pre.Markers()[0].color, scene.editor.GetDisplayOptions().GetHighlightColor(6));

    EXPECT_TRUE(ref_RefPointPDO::VerifyAndAddCompHit(&point, &scene.editor.GetPickGC()));
    sesC_PickGC none;
    none.SetPickRefPoints(false);
    EXPECT_FALSE(ref_RefPointPDO::VerifyAndAddCompHit(&point, &none));
    EXPECT_FALSE(ref_RefPointPDO::VerifyAndAddCompHit(&face, &scene.editor.GetPickGC()));
}

TEST(RefFeatureAdapter, HighlightsAndSelectsFeatures) {
    Scene scene({5, 1000});
    // The id of an instance: all of its points in list 1 whatever kind was asked.
    scene.adapter.HighlightFeature(5, true, 3);
    EXPECT_EQ(scene.Pdo(5)->HighlightList(1), (std::vector<int>{11, 12, 13}));
    EXPECT_TRUE(scene.Pdo(5)->HighlightList(3).empty());
    // Another id: the part's point of that id in the list asked.
    scene.adapter.HighlightFeature(12, true, 3);
    EXPECT_EQ(scene.Pdo(1000)->HighlightList(3), std::vector<int>{12});
    scene.adapter.HighlightFeature(12, false, 3);
    EXPECT_TRUE(scene.Pdo(1000)->HighlightList(3).empty());

    scene.adapter.SetFeaturePicking(false);
    EXPECT_FALSE(scene.editor.GetPickGC().GetPickRefPoints());
    scene.adapter.SetFeaturePicking(true);
    EXPECT_EQ(scene.adapter.GetAdapterAtom(), omu_Atom::Find("ref_FeatureAdapter"));

    // Every point of instance 5 picked selects feature 5 once; on the part each point selects
    // its own feature.
    scene.Context([](sesC_PickGC& c) { c.SetTakeAll(true); });
    gdr_ASelector s;
    scene.hits.AddHit(new gdy_ZsortCompHit(gdy_CompositeHitCTX()));
    scene.adapter.CollectFeatureSelections(s);
    std::vector<std::pair<unsigned, unsigned>> got;
    for (int n = 0; n < scene.adapter.NumSelections(); ++n)
        got.emplace_back(scene.adapter.GetNthFeatureSelection(n)->FeatureId(),
                         scene.adapter.GetNthFeatureSelection(n)->InstanceId());
    EXPECT_EQ(got, (std::vector<std::pair<unsigned, unsigned>>{{5, 5}, {11, 1000}, {12, 1000}, {13, 1000}}));
    // The editor's selections are cleared, and its working set is the one it had.
    EXPECT_EQ(scene.editor.GetCurrentHitSet(), &scene.hits);
    EXPECT_EQ(scene.hits.NumCompositeHits(), 0);

    // A suppressed feature is not selected.
    scene.features.AddFeature(12)->Suppress(true);
    scene.adapter.SetFeatureList(&scene.features);
    scene.adapter.CollectFeatureSelections(s);
    EXPECT_EQ(scene.adapter.NumSelections(), 3);
}

}  // namespace CAE_TEST_FILE
