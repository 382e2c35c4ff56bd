// The b-rep pick under the pick context's filters: each face and edge filter admits exactly the
// entities it names on a turned part (planes, a cylinder and a cone: a cylinder is a cone of
// half-angle zero to the kernel); excluded entities are passed over; virtual-only picks take the
// virtual edge and nothing real; skins and stringers come back under their reinforcement names;
// the planar and combined settings take the probes and sides they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickGC.h"
#include "brp/impl/brp_PDO.h"
#include "brp_display_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using Set = std::set<int>;

// A pick's result, sorted by kind. The sets hold bare ids, so an id that arrives in two hits
// appears once and its side is lost; tests that need the side read the hits themselves.
struct Picked {
    Set faces, edges, cells, virtualEdges, vertices, virtualVertices;
    // Number of composite hits, not of ids: one hit can carry many ids.
    int count = 0;
};

// Call Load first, then PickAt or Take as often as needed. All picks of a test share one displayed
// part and one hit set, so only the last pick can be read from hits.
class BrpPickFilters : public ::testing::Test {
protected:
    // Takes ownership of the model, so a test must go on through part->model afterwards. The
    // prepare callback is handed on to the displayed part, which lets a test fill in the feature
    // list.
    void Load(std::unique_ptr<gml_GeometricModel> model,
              const std::function<void(ftr_FeatureList&)>& prepare = [](ftr_FeatureList&) {}) {
        // The theory is set before the part is displayed. The planar settings depend on it, so the
        // tests start from a known 3-D deformable part.
        if (model) model->SetTheory(bdo_Theory(bdo_SPACE_THREE_D, bdo_ANALYSIS_DEFORMABLE));
        part = std::make_unique<brp_display::DisplayedPart>(std::move(model), prepare);
        if (!part->model) GTEST_SKIP() << "the kernel refused the part";
    }
    // The editor's pick with the context at the window point of a model point, seen along
    // (1, 1, 1).
    gdy_CompositeHitSet& PickAt(const sesC_PickGC& context, double x = 0, double y = 0, double z = 0) {
        // The hit set outlives each pick; without clearing it, the hits of the previous context
        // would be counted again.
        hits.Clear();
        part->editor.SetPickGC(context);
        gdr_ASelector s;
        brp_display::LookIso(s, 0, 0, 4, 0.05);
        // The view has to be set up before this call, because the projection turns the model point
        // into a window point through it.
        s.SetCursor(s.ProjectToWindow(g3d_Point(float(x), float(y), float(z))));
        part->editor.SetCurrentHitSet(&hits);
        part->editor.PickPage(1000, s);
        return hits;
    }
    // Picks and then unpacks the hits into sets. At the default origin a take-all pick is expected
    // to reach all faces and edges of the turned part, which is what makes the exact comparisons
    // possible.
    Picked Take(const sesC_PickGC& context, double x = 0, double y = 0, double z = 0) {
        Picked out;
        PickAt(context, x, y, z);
        out.count = hits.NumCompositeHits();
        for (int h = 0; h < hits.NumCompositeHits(); ++h) {
            const gdy_CompositeHit& hit = *hits.GetNthHit(h);
            cow_List<int> ids;
            hit.GetIndices(ids);
            // Real and virtual entities share the same hit type, and their ids can coincide (there
            // is a virtual edge 1 as well as a real edge 1). Only this flag in the hit's context
            // tells them apart.
            const bool onVirtual = hit.Context().softVirtualTopology;
            Set* into = nullptr;
            // A type without a case here leaves the pointer null: the hit still counts in count,
            // but its ids are dropped.
            switch (hit.CompHitType()) {
                case gdy_COMPHIT_FACES: into = &out.faces; break;
                case gdy_COMPHIT_EDGES: into = onVirtual ? &out.virtualEdges : &out.edges; break;
                case gdy_COMPHIT_CELLS: into = &out.cells; break;
                case gdy_COMPHIT_VERTICES: into = onVirtual ? &out.virtualVertices : &out.vertices; break;
                default: break;
            }
            if (into)
                for (int i = 0; i < ids.Size(); ++i) into->insert(ids[i]);
        }
        return out;
    }
    // Take-all with faces and edges pickable and no vertices: every candidate the filters let by.
    static sesC_PickGC All() {
        sesC_PickGC c;
        c.SetTakeAll(true);
        c.SetPickVertices(false);
        return c;
    }

    std::unique_ptr<brp_display::DisplayedPart> part;
    gdy_CompositeHitSet hits;
};

// Which faces are planes (no curvature) and which edges straight, read off their geometry.
Set PlanarFaces(const gml_GeometricModel& m) {
    Set out;
    for (int f = 1; f <= m.NumberOfFaces(); ++f) {
        const gml_FaceGI* face = m.GetFace(f);
        // Both values start at 1, so a face whose evaluation left them untouched would not pass as
        // planar.
        double k1 = 1, k2 = 1;
        if (face) face->EvalPrincipalCurvature(face->GetArbitraryPointIn(), k1, k2);
        // Both curvatures must vanish. A cylinder of radius 2 has curvatures of size 0.5 and 0, so
        // testing one alone could take it for a plane.
        if (face && std::fabs(k1) < 1e-9 && std::fabs(k2) < 1e-9) out.insert(f);
    }
    return out;
}

// Samples each edge at normalized parameters 0, 0.37 and 0.71 and calls it straight when the three
// points lie on one line. The uneven fractions stop short of 1, where a closed edge would return
// to its start and leave no chord to compare with.
Set StraightEdges(const gml_GeometricModel& m) {
    Set out;
    for (int e = 1; e <= m.NumberOfEdges(); ++e) {
        const gml_CoedgeGI* c = m.GetCoedge(m.EdgeToCoedge(static_cast<unsigned>(e)));
        gsl_Point a, b, mid;
        double t = 0;
        if (!c) continue;
        c->EvaluatePositionNormParam(a, t, 0.0);
        c->EvaluatePositionNormParam(b, t, 0.71);
        c->EvaluatePositionNormParam(mid, t, 0.37);
        const gsl_Vector ab(a, b), am(a, mid);
        // The length test rejects a degenerate chord, whose cross product would be zero for any
        // third point. For a straight run (0,0,0), (0.37,0,0), (0.71,0,0) the cross product is
        // zero; three distinct points of a circle never give zero.
        if (ab.SquaredLength() > 1e-12 && ab.Cross(am).SquaredLength() < 1e-12) out.insert(e);
    }
    return out;
}

// Entity numbers start at 1, so Range(3) is {1, 2, 3} and Range(0) is empty.
Set Range(int n) {
    Set out;
    for (int i = 1; i <= n; ++i) out.insert(i);
    return out;
}

// The set is taken by value, so the caller's set stays whole for the other cases.
Set Without(Set s, int n) {
    s.erase(n);
    return s;
}

TEST_F(BrpPickFilters, EachFilterAdmitsExactlyWhatItNames) {
    Load(brp_display::Turned());
    const gml_GeometricModel& m = *part->model;
    const Set faces = Range(m.NumberOfFaces()), edges = Range(m.NumberOfEdges());
    const Set planar = PlanarFaces(m), straight = StraightEdges(m);
    Set curved;
    for (int f : faces)
        if (!planar.count(f)) curved.insert(f);
    // Seven planes and two curved faces, the cylinder and the cone. If the shape changed, the
    // expected sets below would no longer mean what their cases say.
    ASSERT_EQ(planar.size(), 7u);
    ASSERT_EQ(curved.size(), 2u);
    // Straight edges must be some but not all of the edges; otherwise the straight-edge case could
    // not be told from an empty result or from no filter.
    ASSERT_FALSE(straight.empty());
    ASSERT_LT(straight.size(), edges.size());

    struct Case {
        const char* name;
        std::function<void(sesC_PickGC&)> set;
        Set faces, edges;
    };
    // Each row gives the full expected result for both kinds, so it also checks that a face filter
    // leaves the edges alone and an edge filter the faces.
    const Case cases[] = {
        {"no filter", [](sesC_PickGC&) {}, faces, edges},
        {"planar faces", [](sesC_PickGC& c) { c.GetFilters().planarFaces = true; }, planar, edges},
        {"conical faces", [](sesC_PickGC& c) { c.GetFilters().conicalFaces = true; }, curved, edges},
        {"shell faces of a solid", [](sesC_PickGC& c) { c.GetFilters().shellFaces = true; }, {}, edges},
        {"straight edges", [](sesC_PickGC& c) { c.GetFilters().straightEdges = true; }, faces, straight},
        {"wire edges of a solid", [](sesC_PickGC& c) { c.GetFilters().wireEdges = true; }, faces, {}},
        {"non-wire edges", [](sesC_PickGC& c) { c.GetFilters().nonWireEdges = true; }, faces, edges},
        {"excluded face 1 and edge 2",
         [](sesC_PickGC& c) {
             // Exclusions are kept by kind and by page. Page 1000 is the one PickAt picks on, so
             // these take effect, while the same face excluded on page 7 changes nothing.
             c.SetExcluded(sesC_PickGC::kExcludedFaces, 1000, {1});
             c.SetExcluded(sesC_PickGC::kExcludedEdges, 1000, {2});
         },
         Without(faces, 1), Without(edges, 2)},
        {"excluded on another page", [](sesC_PickGC& c) { c.SetExcluded(sesC_PickGC::kExcludedFaces, 7, {1}); },
         faces, edges},
        {"virtual-only on a part without virtual topology",
         [](sesC_PickGC& c) { c.GetFilters().virtualOnly = true; }, faces, {}},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps one case's filters from carrying over into the next.
        sesC_PickGC context = All();
        c.set(context);
        const Picked got = Take(context);
        EXPECT_EQ(got.faces, c.faces) << c.name;
        EXPECT_EQ(got.edges, c.edges) << c.name;
        EXPECT_TRUE(got.virtualEdges.empty()) << c.name;
    }
}

TEST_F(BrpPickFilters, VirtualOnlyTakesTheVirtualEdgeAndShownVirtualVertices) {
    std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::SoftSplitBlock();
    if (!model) GTEST_SKIP() << "the kernel refused the split block";
    ASSERT_TRUE(model->HasVirtualComps());
    Load(std::move(model));

    sesC_PickGC plain = All();
    const Picked real = Take(plain);
    EXPECT_FALSE(real.edges.empty());
    EXPECT_TRUE(real.virtualEdges.empty());

    sesC_PickGC onlyVirtual = All();
    onlyVirtual.GetFilters().virtualOnly = true;
    // Same cursor and same part as the pick above, so the filter alone makes the difference
    // between real edges and the virtual one.
    const Picked v = Take(onlyVirtual);
    EXPECT_EQ(v.virtualEdges, Set({1}));
    EXPECT_TRUE(v.edges.empty());

    // Virtual vertices are picked only while they are shown, into a hit of their own.
    sesC_DisplayOptions options = part->editor.GetDisplayOptions();
    sesC_PickGC vertices = All();
    vertices.SetPickVertices(true);
    vertices.SetPickGeomEdges(false);
    vertices.SetAllowFaces(false);
    options.SetShowVirtualVertices(false);
    // The options were copied from the editor, so a change to them has no effect on the pick until
    // they are handed back.
    part->editor.SetDisplayOptions(options);
    EXPECT_TRUE(Take(vertices).virtualVertices.empty());
    options.SetShowVirtualVertices(true);
    part->editor.SetDisplayOptions(options);
    const Picked shown = Take(vertices);
    EXPECT_EQ(shown.virtualVertices, Set({1, 2}));
    // Showing virtual vertices adds to the pick: the real ones are still taken, in a hit without
    // the virtual flag.
    EXPECT_FALSE(shown.vertices.empty());
}

TEST_F(BrpPickFilters, SkinsAndStringersComeBackUnderTheirNames) {
    std::unique_ptr<gml_GeometricModel> model = brp_display::Turned();
    if (!model) GTEST_SKIP() << "the kernel refused the part";
    model->AddAndSynchPersIds(nullptr);
    // The lowest-numbered plane; the set is ordered. Only this face is marked, so a skin pick that
    // returned any other face would fail below.
    const int skinFace = *PlanarFaces(*model).begin();
    const int stringerEdge = *StraightEdges(*model).begin();
    // The numbers 52 and 51 tie the marks on the geometry to the names in the list given to Load.
    // Marking has to happen before the model is moved away.
    brp_display::MarkReinforcement(model->GetFace(skinFace), 52);
    brp_display::MarkReinforcement(model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(stringerEdge))), 51);
    Load(std::move(model), [](ftr_FeatureList& list) {
        list.SetReinforcements(1000, {gdy_Reinforcement{52, cow_String("Skin")}, gdy_Reinforcement{51, cow_String("Stringer")}});
    });
    struct Case {
        const char* name;
        bool skins;
        int code;
        const char* reinforcement;
        int entity;
    };
    const Case cases[] = {{"skins", true, 21, "Skin", skinFace}, {"stringers", false, 22, "Stringer", stringerEdge}};
    for (const Case& c : cases) {
        sesC_PickGC context = All();
        if (c.skins) {
            context.GetFilters().skins = true;
            // With edges off, every hit must be a skin hit, so the loop below can check all of
            // them without sorting by kind.
            context.SetPickGeomEdges(false);
        } else {
            context.GetFilters().stringers = true;
            context.SetAllowFaces(false);
        }
        PickAt(context);
        // Without this, an empty pick would skip the loop and pass.
        ASSERT_GT(hits.NumCompositeHits(), 0) << c.name;
        for (int h = 0; h < hits.NumCompositeHits(); ++h) {
            const gdy_CompositeHit& hit = *hits.GetNthHit(h);
            EXPECT_EQ(hit.CompHitType(), c.code) << c.name;
            EXPECT_EQ(std::string(hit.Context().name.CStr()), c.reinforcement) << c.name;
            cow_List<int> ids;
            hit.GetIndices(ids);
            ASSERT_EQ(ids.Size(), 1) << c.name;
            EXPECT_EQ(ids[0], c.entity) << c.name;
        }
    }
}

// The planar pick of a 3-D part takes faces on side 106; on an analytic rigid part one face
// picked stands for the part's whole surface. The combined pick takes cells, shell faces and
// wire edges at once.
TEST_F(BrpPickFilters, PlanarAndCombinedSettings) {
    Load(brp_display::Turned());
    gml_GeometricModel& m = *part->model;
    // The highest-numbered plane. The pick is aimed at a point of this face, and without take-all
    // it should return this face alone.
    const int top = *PlanarFaces(m).rbegin();
    const gsl_Point onTop = m.GetFace(top)->GetArbitraryPointIn();
    sesC_PickGC planar;
    planar.SetPickVertices(false);
    planar.SetPickGeomEdges(false);
    planar.GetFilters().planar1 = true;
    // Reads the shared hit set by reference, so it reports on whichever pick ran last. Faces on
    // another side are left out.
    auto sided = [&](int side) {
        Set out;
        for (int h = 0; h < hits.NumCompositeHits(); ++h) {
            const gdy_CompositeHit& hit = *hits.GetNthHit(h);
            if (hit.CompHitType() != gdy_COMPHIT_FACES || hit.Context().side != side) continue;
            cow_List<int> ids;
            hit.GetIndices(ids);
            for (int i = 0; i < ids.Size(); ++i) out.insert(ids[i]);
        }
        return out;
    };
    PickAt(planar, onTop.X(), onTop.Y(), onTop.Z());
    EXPECT_EQ(sided(gdy_SURF_SIDE1), Set({top}));
    const bdo_Theory theory = m.GetTheory();
    // Only the analysis kind changes; space and type are kept. The part is not loaded again, so
    // the pick has to consult the model's current theory.
    m.SetTheory(bdo_Theory(theory.GetSpace(), bdo_ANALYSIS_ANALYTIC_RIGID, theory.GetType()));
    PickAt(planar, onTop.X(), onTop.Y(), onTop.Z());
    EXPECT_EQ(sided(gdy_SURF_SIDE1), Range(m.NumberOfFaces()));
    m.SetTheory(theory);
    // Planar setting three on a 3-D part takes shell edges only and stops there: a solid gives
    // nothing, though faces are pickable.
    planar.GetFilters().planar3 = true;
    PickAt(planar, onTop.X(), onTop.Y(), onTop.Z());
    EXPECT_EQ(hits.NumCompositeHits(), 0);
    // A planar part: every edge on side 106.
    m.SetTheory(bdo_Theory(bdo_SPACE_TWO_D_PLANAR, theory.GetAnalysis(), theory.GetType()));
    // Edges and faces are both switched off here, so the edges below can come only from the planar
    // setting.
    sesC_PickGC flat = All();
    flat.SetPickGeomEdges(false);
    flat.SetAllowFaces(false);
    flat.GetFilters().planar1 = true;
    PickAt(flat);
    // All the edges come back in a single composite hit, hence one hit here and the edge count
    // from NumHits below.
    ASSERT_EQ(hits.NumCompositeHits(), 1);
    EXPECT_EQ(hits.GetNthHit(0)->CompHitType(), gdy_COMPHIT_EDGES);
    EXPECT_EQ(hits.GetNthHit(0)->Context().side, gdy_SURF_SIDE1);
    EXPECT_EQ(hits.GetNthHit(0)->NumHits(), m.NumberOfEdges());
    // The combined pick that follows expects the 3-D part again.
    m.SetTheory(theory);

    sesC_PickGC combined = All();
    combined.SetPickGeomEdges(false);
    combined.SetAllowFaces(false);
    combined.GetFilters().combined = true;
    const Picked got = Take(combined);
    EXPECT_EQ(got.cells, Set({1}));
    EXPECT_TRUE(got.faces.empty());   // a solid has no shell faces
    EXPECT_TRUE(got.edges.empty());   // nor wire edges
}

}  // namespace

}  // namespace CAE_TEST_FILE
