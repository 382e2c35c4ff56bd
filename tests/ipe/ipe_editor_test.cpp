// The interesting-point editor: the markers its pages draw into the recording renderer (only
// while its display switch is on, none for a point whose edge the display group hides), what
// picks through the selector give, the highlight lists, the feature adapter, and the hit record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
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
#include "cax/impl/cax_IPRules.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_FeatureAdapter.h"
#include "ipe/impl/ipe_GetIP.h"
#include "ipe/impl/ipe_IPEditor.h"
#include "ipe/impl/ipe_PDO.h"

namespace CAE_TEST_FILE {

namespace {

// One block [0, 10]^3 (or the block with a filleted top edge) displayed as the part (page 1000),
// its page loaded, the editor's working hit set given.
struct Scene {
    // The scene keeps ownership of the model and lends it to the body. The display data must be in
    // rep before LoadPage, which reads it and fills extent, and the hit set must be given before a
    // pick, since Select reports through it.
    explicit Scene(std::unique_ptr<gml_GeometricModel> m) : model(std::move(m)) {
        auto* display = new brp_DisplayGeom(1000, 0, &rep);
        display->AddBody(new brp_Body(model.get(), gsl_Matrix::Identity(), 1000));
        rep.AddDisplayData(1000, display);
        editor.LoadPage(1000, rep, extent);
        editor.SetPages({1000});
        editor.SetCurrentHitSet(&hits);
    }
    void PickIPs(bool on) {
        // Changes a copy of the current pick context and sets it back, so that the other settings
        // in it, such as filter masks, are carried over.
        sesC_PickGC c = editor.GetPickGC();
        c.SetPickIPs(on);
        editor.SetPickGC(c);
    }
    // A selector looking down on the block's top with the cursor over the model point.
    static void Aim(gdr_ASelector& s, double x, double y, double z) {
        gdr_Camera camera;
        camera.SetView(g3d_Point(5, 5, 30), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
        camera.SetPixelSize(0.02);
        // The camera has to be set before the cursor, because ProjectToWindow turns the model
        // point into a window point with it.
        s.SetCamera(camera);
        s.SetCursor(s.ProjectToWindow(g3d_Point(float(x), float(y), float(z))));
        s.SetAperture(3, 3);
    }
    // The number of the model's interesting point at the place (0: none).
    int NumberAt(double x, double y, double z) const {
        // Interesting points are numbered from 1, which leaves 0 free to mean none. The tolerance
        // of 1e-9 accepts only rounding differences.
        for (int n = 1; n <= model->GetNumIPs(); ++n)
            if (model->FindInterestingPoint(n)->point.GetDistance(gsl_Point(x, y, z)) < 1e-9) return n;
        return 0;
    }

    // Declared first and therefore destroyed last, so the display data and the editor that refer
    // to the model go before it.
    std::unique_ptr<gml_GeometricModel> model;
    gdy_DisplayRep rep;
    gdy_CompositeHitSet hits;
    ipe_IPEditor editor;
    g3d_Sphere extent;
};

// The member order matters: the expected lists are written as bare braces, so {1004, 18, 1000u, 3}
// means kind 1004, code 18, instance 1000 and point 3.
struct Pick {
    int kind, code;
    unsigned instance;
    int id;
    bool operator==(const Pick&) const = default;
};
// Reduces a hit set to comparable values in hit order, so a comparison also checks the order. The
// hit's position is dropped, and an entry that GetNthHit refuses is left out.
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

int MarkersOfKind(const gdr_Renderer& r, int kind) {
    return static_cast<int>(std::count_if(r.Markers().begin(), r.Markers().end(),
                                          [kind](const gdr_Marker& m) { return m.marker.Kind() == kind; }));
}

// A feature whose entity lists name interesting points (and one face, which is not one).
class IPFeature : public ftr_Feature {
public:
    explicit IPFeature(ftr_FeatureList* list) : ftr_Feature(list) {}
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    // Gives number 2 and the face's number 3 in the first list and number 4 in the second. The
    // records are new on each call and no pointer to them is kept here.
    void GetFeatureEntities(std::vector<bmg_HitRecord*>& first, std::vector<bmg_HitRecord*>& second) const override {
        gdy_CompositeHitCTX ip;
        ip.hitRecKind = 1004;
        ip.compHitCode = 18;
        ip.instanceId = 1000;
        // The face differs from the point only in its kind, so a reader that ignored the kind
        // would take number 3 for a point as well.
        gdy_CompositeHitCTX face = ip;
        face.hitRecKind = 1000;
        first.push_back(new bmg_HitRecord(ip, 2, 0.0, g3d_Point()));
        first.push_back(new bmg_HitRecord(face, 3, 0.0, g3d_Point()));
        second.push_back(new bmg_HitRecord(ip, 4, 0.0, g3d_Point()));
    }
};

}  // namespace

TEST(IpeIPEditor, MarkersOnlyWhileTheDisplaySwitchIsOn) {
    Scene scene(vtp_fixtures::BlockFilletedTopEdge(true));
    // The pointer belongs to the editor's page 1000; the test only looks through it.
    ipe_PDO* pdo = scene.editor.GetIPPDO(1000);
    ASSERT_NE(pdo, nullptr);
    EXPECT_EQ(pdo->InstanceId(), 1000u);
    // The block's half diagonal is about 8.66, so a radius above 5 shows that loading the page has
    // filled the extent.
    EXPECT_GT(scene.extent.Radius(), 5.0f);
    EXPECT_EQ(scene.editor.EditorKind(), 1004);
    const int count = scene.model->GetNumIPs();
    int centres = 0;
    // The comparison adds 1 for a centre and 0 otherwise. The filleted edge is what brings arcs,
    // and with them centres, into the model.
    for (int n = 1; n <= count; ++n) centres += scene.model->FindInterestingPoint(n)->kind == cax_IP_CENTER;
    // Without a centre in the model, the marker count per kind below would pass without testing
    // the centre marker.
    ASSERT_GT(centres, 0);

    gdr_Renderer off;
    // The switch has not been touched yet, so this also pins its initial state as off.
    scene.editor.Draft(off, 1000);
    EXPECT_TRUE(off.Markers().empty());

    scene.editor.SetDisplaySwitch(true);
    gdr_Renderer page;
    scene.editor.Draft(page, 1000);
    ASSERT_EQ(static_cast<int>(page.Markers().size()), count);
    EXPECT_EQ(MarkersOfKind(page, ipe_PDO::kCentreMarker), centres);
    // Each point is either a centre or a middle here, so the two kinds of marker must add up to
    // the number of points.
    EXPECT_EQ(MarkersOfKind(page, ipe_PDO::kMiddleMarker), count - centres);
    for (const gdr_Marker& m : page.Markers()) {
        EXPECT_EQ(m.size, 9);
        EXPECT_EQ(m.color, g3d_Color(1, 1, 0, 1));
    }
    const std::string svg = gdr_SvgWriter().ToSvg(page);
    // Reading the text back checks that the drawing is well-formed XML; the file written
    // afterwards is only for looking at.
    gdr_test::XmlReader xml;
    ASSERT_TRUE(xml.Read(svg)) << xml.error;
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "ipe_pages";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "interesting_points.svg") << svg;
    // A page without a display object draws nothing.
    gdr_Renderer other;
    // Page 5 was never loaded, and the switch is still on, so the missing display object alone
    // explains the empty result.
    scene.editor.Draft(other, 5);
    EXPECT_TRUE(other.Markers().empty());
}

TEST(IpeIPEditor, APointWhoseEdgeTheDisplayGroupHidesIsNotDrawn) {
    Scene scene(vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true));
    scene.editor.SetDisplaySwitch(true);
    const gml_Interesting_point* first = scene.model->FindInterestingPoint(1);
    ASSERT_TRUE(first && first->component);
    // Display groups speak of edges by their display id, so the point is hidden through the id of
    // the component it lies on.
    const int hidden = first->component->GetGdyGCId();
    gdy_DisplayGroup group;
    int shownPoints = 0;
    // The group names the edges to show, so it is filled with every edge except the hidden one.
    // Points are counted one by one while edges are entered once, since several points may lie on
    // one edge.
    for (int n = 1; n <= scene.model->GetNumIPs(); ++n) {
        const int edge = scene.model->FindInterestingPoint(n)->component->GetGdyGCId();
        if (edge == hidden) continue;
        ++shownPoints;
        if (std::find(group.edges.begin(), group.edges.end(), edge) == group.edges.end()) group.edges.push_back(edge);
    }
    scene.editor.SetDisplayGroup(1000, group);
    gdr_Renderer page;
    scene.editor.Draft(page, 1000);
    EXPECT_EQ(static_cast<int>(page.Markers().size()), shownPoints);
    // At least the first point has to be missing, otherwise the count above would also hold for a
    // group that hides nothing.
    EXPECT_LT(shownPoints, scene.model->GetNumIPs());
    // The count alone could be right with the wrong point left out, so the place of each marker is
    // compared with the hidden point.
    for (const gdr_Marker& m : page.Markers()) EXPECT_GT(gsl_Point(m.point.X(), m.point.Y(), m.point.Z()).GetDistance(first->point), 1e-3);
}

TEST(IpeIPEditor, PicksFollowThePickContext) {
    Scene scene(vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true));
    // Looking straight down, the middles of the top and bottom front edges share a window point.
    const int middle = scene.NumberAt(5, 0, 10), below = scene.NumberAt(5, 0, 0);
    // A lookup that gave 0 would make the expected picks name a point that does not exist.
    ASSERT_NE(middle, 0);
    ASSERT_NE(below, 0);
    struct Case {
        const char* what;
        bool pickIPs;
        bool excluded;
        double x, y, z;
        std::vector<Pick> expected;
    };
    // The camera looks along z, so aiming at (5, 0, 10) also meets (5, 0, 0). The expected list
    // has the lower point first and the upper one second.
    const Case cases[] = {
        {"the middles of the front edges", true, false, 5, 0, 10, {{1004, 18, 1000u, below}, {1004, 18, 1000u, middle}}},
        {"interesting points switched off", false, false, 5, 0, 10, {}},
        {"the top one left out by the filter", true, true, 5, 0, 10, {{1004, 18, 1000u, below}}},
        {"no point near the cursor", true, false, 3, 3, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene is shared by the cases, so hits left by one case would be counted in the next.
        scene.hits.Clear();
        scene.PickIPs(c.pickIPs);
        // The context is fetched after PickIPs has stored the switch; taken earlier, it would
        // overwrite the switch with its old value.
        sesC_PickGC context = scene.editor.GetPickGC();
        // The mask lists the points that may be picked: all but the middle, or none.
        std::vector<int> mask;
        // A point is picked only if the mask names it. For the filter case the mask holds each
        // number except middle; for the others it holds them all and filters nothing.
        for (int n = 1; n <= scene.model->GetNumIPs(); ++n)
            if (!c.excluded || n != middle) mask.push_back(n);
        context.SetFilterMask(1004, 1000, mask);
        scene.editor.SetPickGC(context);
        // The markers are drawn whatever the pick context says.
        scene.editor.SetDisplaySwitch(true);
        gdr_Renderer page;
        scene.editor.Draft(page, 1000);
        // The count is the same for each case, which separates drawing from picking: neither the
        // switch for picks nor the mask removes a marker.
        EXPECT_EQ(static_cast<int>(page.Markers().size()), scene.model->GetNumIPs());
        gdr_ASelector selector;
        Scene::Aim(selector, c.x, c.y, c.z);
        scene.editor.Select(selector);
        EXPECT_EQ(Picks(scene.hits), c.expected);
    }
    // A picked record finds its point through the display representation.
    scene.hits.Clear();
    scene.PickIPs(true);
    sesC_PickGC context = scene.editor.GetPickGC();
    // Masks are kept per kind and page, so the one set by the last case is removed before the
    // unfiltered pick.
    context.ClearFilterMask(1004, 1000);
    scene.editor.SetPickGC(context);
    gdr_ASelector selector;
    Scene::Aim(selector, 5, 0, 10);
    scene.editor.PickPageHighlighted(1000, selector);
    gdy_CompositeHitCTX ctx;
    int id = 0;
    gsl_Point at;
    ASSERT_EQ(scene.hits.NumHits(), 2);
    // Hits are counted from 0, so index 1 is the second hit, the upper point, in the order shown
    // by the first case.
    ASSERT_TRUE(scene.hits.GetNthHit(1, ctx, id, at));
    ASSERT_EQ(id, middle);
    const ipe_HitRecord record(ctx, static_cast<unsigned>(id), 0.0f);
    // The hit context has no body id to offer, so the record is made again with the model's own id
    // in that place and the same instance and number.
    const ipe_HitRecord withBody(record.InstanceId(), static_cast<unsigned>(scene.model->GetPID()), record.Number(), 0.0f);
    EXPECT_EQ(ipe_GetIP(scene.rep, &withBody), scene.model->FindInterestingPoint(middle));
    EXPECT_EQ(ipe_GetIP(scene.rep, nullptr), nullptr);
    EXPECT_LT(at.GetDistance(gsl_Point(5, 0, 10)), 1e-6);
}

TEST(IpeIPEditor, HighlightsByRecordHitAndFeature) {
    Scene scene(vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true));
    ipe_PDO* pdo = scene.editor.GetIPPDO(1000);
    ASSERT_NE(pdo, nullptr);
    const ipe_HitRecord third(1000, 1, 3, 0.0f);
    scene.editor.HighlightIP(&third, true, 1);
    // The repeated call checks that a number already in the list is not added a second time.
    scene.editor.HighlightIP(&third, true, 1);
    EXPECT_EQ(pdo->HighlightList(1), std::vector<int>{3});
    // Highlights are drawn with the switch off too, in the level's colour.
    gdr_Renderer page;
    // One marker for the one number in the level 1 list; the unhighlighted points stay away
    // because the display switch was never turned on.
    scene.editor.Draft(page, 1000);
    ASSERT_EQ(page.Markers().size(), 1u);
    EXPECT_EQ(page.Markers()[0].color, scene.editor.GetDisplayOptions().GetHighlightColor(1));
    // Only level 6 while the pre-selection alone is shown.
    scene.editor.SetPreselectionOnly(true);
    // Number 3 is still in the level 1 list here; it is only held back from drawing, and the flag
    // is taken back before the next steps.
    gdr_Renderer preselection;
    scene.editor.Draft(preselection, 1000);
    EXPECT_TRUE(preselection.Markers().empty());
    scene.editor.SetPreselectionOnly(false);

    gdy_CompositeHitCTX ctx = third.GetCompositeHitCTX(gdy_COMPOSITE_ZSORT);
    // The hit is built from the record's own context, so it has the kind that the page accepts.
    // The number to highlight is the id given to AddHit, 5, and not the 3 of the record.
    gdy_ZsortCompHit hit(ctx);
    hit.AddHit(5, 0.0, gsl_Point());
    pdo->HighlightCompositeHit(hit, true, 2);
    EXPECT_EQ(pdo->HighlightList(2), std::vector<int>{5});
    // Only the kind is changed. The list of level 2 stays {5}, so the page ignores hits of other
    // kinds and 6 never arrives.
    ctx.hitRecKind = 1000;
    gdy_ZsortCompHit face(ctx);
    face.AddHit(6, 0.0, gsl_Point());
    pdo->HighlightCompositeHit(face, true, 2);
    EXPECT_EQ(pdo->HighlightList(2), std::vector<int>{5});
    scene.editor.HighlightIP(&third, false, 1);
    EXPECT_TRUE(pdo->HighlightList(1).empty());
    // Level -1 empties the lists without naming one: level 2 still held 5 before the call.
    pdo->ClearHighlights(-1);
    EXPECT_TRUE(pdo->HighlightList(2).empty());

    // The adapter highlights the feature's interesting points, the first list at level 1 and
    // the second at level 2; a feature the list lacks changes nothing.
    ftr_FeatureList features;
    // The list assigns the id on insertion, so the test asks the inserted feature for it. With one
    // feature in the list, id + 100 names none.
    const unsigned id = features.Insert(new IPFeature(&features))->GetID();
    ipe_FeatureAdapter adapter(&scene.editor);
    adapter.SetFeatureList(&features);
    EXPECT_EQ(adapter.GetAdapterAtom(), omu_Atom::Find("ipe_FeatureAdapter"));
    adapter.HighlightFeature(id + 100, true, 0);
    EXPECT_TRUE(pdo->HighlightList(1).empty());
    adapter.HighlightFeature(id, true, 0);
    // The first list of the feature had numbers 2 and 3; 3 carries the face kind and is filtered
    // out.
    EXPECT_EQ(pdo->HighlightList(1), std::vector<int>{2});
    EXPECT_EQ(pdo->HighlightList(2), std::vector<int>{4});
    // Switching off takes the same numbers out of both levels again, so the adapter needs no level
    // from the caller.
    adapter.HighlightFeature(id, false, 0);
    EXPECT_TRUE(pdo->HighlightList(1).empty());
    EXPECT_TRUE(pdo->HighlightList(2).empty());
}

TEST(IpeHitRecord, KindContextAndEquality) {
    gdy_CompositeHitCTX ctx;
    // Only the instance is filled in. The record supplies kind 1004 by itself, as the next checks
    // show, even when it is made without any context.
    ctx.instanceId = 7;
    const ipe_HitRecord viewer(ctx, 5, 0.25f);
    EXPECT_EQ(viewer.GetKind(), 1004);
    EXPECT_EQ(ipe_HitRecord().GetKind(), 1004);
    // A record made from a context compares equal to one with body 1, so 1 is the body id such a
    // record starts with. The depths differ, 0.25 against 0, and do not count.
    EXPECT_EQ(viewer, ipe_HitRecord(7, 1, 5, 0.0f));
    EXPECT_FLOAT_EQ(viewer.Depth(), 0.25f);
    EXPECT_TRUE(viewer.IsEqual(ipe_HitRecord(7, 1, 5, 3.0f)));
    // Instance, body and number together identify a point; this line changes only the body and the
    // next one only the instance.
    EXPECT_FALSE(viewer.IsEqual(ipe_HitRecord(7, 2, 5, 0.0f)));
    EXPECT_FALSE(viewer.IsEqual(ipe_HitRecord(8, 1, 5, 0.0f)));
    // The copy comes back as a pointer to the base class that the caller must delete, hence the
    // unique_ptr. IsEqual accepts it through that base.
    std::unique_ptr<gdy_HitRecord> copy(viewer.CopyRecord());
    EXPECT_TRUE(viewer.IsEqual(*copy));
    // The composite type is chosen by the caller and passed through unchanged, while kind and code
    // are fixed for interesting points.
    const gdy_CompositeHitCTX back = viewer.GetCompositeHitCTX(static_cast<gdy_CompositeType>(1));
    EXPECT_EQ(back.hitRecKind, 1004);
    EXPECT_EQ(back.compHitCode, 18);
    EXPECT_EQ(back.instanceId, 7u);
    EXPECT_EQ(back.compositeType, static_cast<gdy_CompositeType>(1));
}

}  // namespace CAE_TEST_FILE
