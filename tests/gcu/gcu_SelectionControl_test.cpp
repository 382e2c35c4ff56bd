// The part scene's selection control: its default context and which editors it makes pickable,
// the context menu of a selection, and the hits it adds for maximum-dimension entities and
// sided surfaces over real models (a sheet, a wire and the box).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/g3d/g3d_Sphere.h"
#include "app/ftr/ftr_FeatureEditor.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "gcu/impl/gcu_SelectionControl.h"
#include "gcu_bodies.h"
#include "fixtures/part_scene.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

using part_scene::ScenePart;

// The context is filled in before the hit is made from it, and each index is then added to that
// one hit. The caller gets a new object; the tests hand it straight to a hit set and do not delete
// it.
gdy_CompositeHit* Hit(int code, unsigned instance, std::vector<int> indices, int kind = gdy_HITREC_GEOMETRY) {
    gdy_CompositeHitCTX context;
    context.hitRecKind = kind;
    context.compHitCode = code;
    context.instanceId = instance;
    auto* hit = new gdy_BitVecCompHit(context);
    for (int i : indices) hit->AddHit(i);
    return hit;
}

// The names of the reply (1, [names]).
std::vector<std::string> MenuNames(const omu_PrimTuple* reply) {
    std::vector<std::string> names;
    // A null reply, a wrong size or a wrong element type gives this marker instead of a crash. It
    // differs from the empty list that a valid reply without names gives.
    if (!reply || reply->Size() != 2) return {"<bad reply>"};
    const auto* one = dynamic_cast<const omu_PrimInt*>(reply->Get(0));
    const auto* list = dynamic_cast<const omu_PrimTuple*>(reply->Get(1));
    if (!one || one->Value() != 1 || !list) return {"<bad reply>"};
    // An entry that is not a string is skipped, so it shows up in a comparison as a missing name.
    for (std::size_t i = 0; i < list->Size(); ++i)
        if (const auto* s = dynamic_cast<const omu_PrimString*>(list->Get(i))) names.push_back(s->Value());
    return names;
}

// (code, instance, side) of every hit of the set.
std::vector<std::vector<int>> Summary(const gdy_CompositeHitSet& set) {
    std::vector<std::vector<int>> rows;
    // Rows keep the order of the set, so the tests also fix the order in which hits are added. The
    // indices inside a hit are not part of a row.
    for (int i = 0; i < set.NumCompositeHits(); ++i) {
        const gdy_CompositeHit* h = set.GetNthHit(i);
        rows.push_back({h->CompHitType(), static_cast<int>(h->InstanceId()), h->SurfType()});
    }
    return rows;
}

TEST(GcuSelectionControl, TheContextMenuOffersWhatTheSelectionHolds) {
    ScenePart part({1000});
    gcu_SelectionControl control(&part.scene);
    control.Initialize();
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::vector<int>>> hits;
        std::vector<std::string> names;
    };
    // The number of picked entities matters as well as their kind: one vertex offers Center and
    // Neighbors, while two vertices in the same hit lose Center.
    const std::vector<Case> cases = {
        {"one vertex", {{gdy_COMPHIT_VERTICES, {3}}}, {"Center", "Neighbors"}},
        {"one face", {{gdy_COMPHIT_FACES, {2}}}, {"Neighbors", "Curvature"}},
        {"two vertices", {{gdy_COMPHIT_VERTICES, {1, 2}}}, {"Neighbors"}},
        {"one node", {{gdy_COMPHIT_NODES, {7}}}, {"Center", "Neighbors"}},
        {"one reference point", {{13, {1}}}, {"Center"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without clearing, the hits of earlier cases would pile up and the menu would describe a
        // mixed selection.
        control.ClearSelections();
        for (const auto& [code, indices] : c.hits) control.GetCurrentHitSet().AddHit(Hit(code, 1000, indices));
        // The call succeeds for an empty selection too; the reply then holds an empty list.
        EXPECT_TRUE(control.CollectContextMenuInfo(mdmC_MouseInfo{}));
        EXPECT_EQ(MenuNames(control.GetReplyTuple()), c.names);
        // The same reply must also reach the selection manager role, not just the control's own
        // tuple.
        EXPECT_EQ(MenuNames(oslK_SelectionManagerRole::TheRole().GetReplyMessageData()), c.names);
    }
    // With the center flag set the menu is DCenter even though nothing is selected, where the last
    // case above gave no names.
    part.scene.SetCenterFlag(true);
    control.ClearSelections();
    control.CollectContextMenuInfo(mdmC_MouseInfo{});
    EXPECT_EQ(MenuNames(control.GetReplyTuple()), (std::vector<std::string>{"DCenter"}));
}

TEST(GcuSelectionControl, TheDefaultContextAndPickableEditors) {
    ScenePart part({1000});
    gcu_SelectionControl control(&part.scene);
    control.Initialize();
    const sesC_PickGC& c = control.GetCurrentPickGC();
    EXPECT_TRUE(c.GetPickCells() && c.GetPickFaces() && c.GetPickEdges() && c.GetPickVertices());
    EXPECT_TRUE(c.GetPickIPs() && c.GetPickElements() && c.GetPickNodes() && c.GetPickRefPoints());
    EXPECT_EQ(c.GetPickDatumKinds(), 15);
    EXPECT_TRUE(c.GetPickExcludeLowerDimEntities());
    EXPECT_FALSE(c.GetPickFeatures());
    EXPECT_EQ(control.GetEditors(), (std::vector<std::string>{"ref_RefPointEditor", "dtf_DatumEditor", "bmg_MeshEditor",
                                                              "ipe_IPEditor", "brp_DisplayEditor", "ftr_FeatureEditor"}));

    struct Case {
        bool features;
        int datums;
        bool ips;
        // pickable: datum, display, mesh, interesting points, feature
        std::vector<bool> pickable;
    };
    // Picking features turns off the display, mesh and interesting point editors but leaves datums
    // pickable. In the last case datum kinds 0 and no interesting points turn those two editors
    // off, and geometry and mesh stay on.
    const std::vector<Case> cases = {
        {false, 15, true, {true, true, true, true, false}},
        {true, 15, false, {true, false, false, false, true}},
        {false, 0, false, {false, true, true, false, false}},
    };
    const char* names[] = {"dtf_DatumEditor", "brp_DisplayEditor", "bmg_MeshEditor", "ipe_IPEditor", "ftr_FeatureEditor"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.features);
        // Each case starts from a copy of the default context, so the settings of one case do not
        // carry over into the next.
        sesC_PickGC asked = control.GetDefaultPickGC();
        asked.SetPickFeatures(k.features);
        asked.SetPickDatumKinds(k.datums);
        asked.SetPickIPs(k.ips);
        control.MergePickContext(&asked);
        EXPECT_EQ(control.GetCurrentPickGC().GetPickFeatures(), k.features);
        // Merging already shows in the current context, but the editors are checked only after the
        // context has been applied to them.
        control.ApplyPickContext();
        // The index runs through the names and the expected flags in parallel, so both lists must
        // keep the same order.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(part.viewer.GetGeomEditorByType(names[i])->IsPickable(), k.pickable[i]) << names[i];
    }
    auto* features = dynamic_cast<ftr_FeatureEditor*>(part.viewer.GetGeomEditorByType("ftr_FeatureEditor"));
    // The feature editor holds the very same selection data object as the control, not a copy.
    EXPECT_EQ(features->GetSelectionData(), control.GetSelectionData());
    EXPECT_TRUE(features->GetPickGC().GetPickWholeInstances());
    // A null context changes nothing.
    control.MergePickContext(nullptr);
    // The last case merged a context without features, and that value must survive the null merge.
    EXPECT_FALSE(control.GetCurrentPickGC().GetPickFeatures());
}

// Instances: 3 the sheet, 4 the wire, 5 the box; the display editor shows each on its page.
struct Picked {
    // The part is declared before the control because the control is built from the address of its
    // scene, and members are built in order of declaration and destroyed in reverse. Two bodies
    // are given for three ids, which leaves the box for instance 5.
    ScenePart part{{3, 4, 5}, {gcu_test::SheetBody(), gcu_test::WireBody()}};
    gcu_SelectionControl control{&part.scene};
    Picked() {
        control.Initialize();
        auto* display = dynamic_cast<brp_DisplayEditor*>(part.viewer.GetGeomEditorByType("brp_DisplayEditor"));
        for (int page : {3, 4, 5}) {
            g3d_Sphere extent;
            // The page number is the instance id. LoadPage needs an extent to work with, but the
            // tests do not read it.
            display->LoadPage(page, *part.rep, extent);
        }
        // These five hits are what the control chooses from. The box has a face, an edge and a
        // cell selected, so a test can tell which dimension was taken from it.
        gdy_CompositeHitSet& hits = control.GetCurrentHitSet();
        hits.AddHit(Hit(gdy_COMPHIT_FACES, 3, {1}));
        hits.AddHit(Hit(gdy_COMPHIT_EDGES, 4, {1}));
        hits.AddHit(Hit(gdy_COMPHIT_FACES, 5, {1}));
        hits.AddHit(Hit(gdy_COMPHIT_EDGES, 5, {1}));
        hits.AddHit(Hit(gdy_COMPHIT_CELLS, 5, {1}));
    }
    void SetSpace(bdo_Space space) {
        for (gml_GeometricModel* m : part.models) {
            // This is a copy of the model's theory, so the changed space has no effect until
            // SetTheory hands it back.
            bdo_Theory theory = m->GetTheory();
            theory.SetSpace(space);
            m->SetTheory(theory);
        }
    }
    // A context that picks none of the geometry kinds, so that only this control adds hits.
    static sesC_PickGC Asking(bool maxDim, bool surfaces) {
        sesC_PickGC c;
        c.SetPickVertices(false);
        c.SetPickEdges(false);
        c.SetPickFaces(false);
        c.SetPickCells(false);
        c.SetPickMaxDimEntities(maxDim);
        c.SetPickSurfaces(surfaces);
        return c;
    }
};

TEST(GcuSelectionControl, MaximumDimensionGivesShellFacesWireEdgesAndCells) {
    Picked p;
    ASSERT_NE(p.part.models[0], nullptr);
    std::unique_ptr<gdy_CompositeHitSet> hits(p.control.GetCompositeHits(Picked::Asking(true, false), false));
    // The sheet gives its face (10), the wire its edge (11) and the box its cell (9). The box's
    // face and edge are left out because a cell of the same body has a higher dimension. No
    // surface was asked for, and each hit reports side 116.
    EXPECT_EQ(Summary(*hits), (std::vector<std::vector<int>>{{10, 3, 116}, {11, 4, 116}, {9, 5, 116}}));

    // A single pick stops at the first hit added.
    sesC_PickGC single = Picked::Asking(true, false);
    // The same request without this flag gave three rows; now the sheet's face ends the search.
    single.SetSinglePick(true);
    hits.reset(p.control.GetCompositeHits(single, false));
    EXPECT_EQ(Summary(*hits), (std::vector<std::vector<int>>{{10, 3, 116}}));

    // Faces picked by the base as well: the shell face is handed out once.
    sesC_PickGC both = Picked::Asking(true, false);
    both.SetPickFaces(true);
    hits.reset(p.control.GetCompositeHits(both, false));
    // The base's faces come first, for the sheet and the box, and then the wire edge and the box
    // cell are added. The sheet's face qualifies both ways but appears once, and four hits in
    // total match four rows with one index each.
    EXPECT_EQ(Summary(*hits), (std::vector<std::vector<int>>{{10, 3, 116}, {10, 5, 116}, {11, 4, 116}, {9, 5, 116}}));
    EXPECT_EQ(hits->NumHits(), 4);

    // Neither asked: only the base's hits, here the faces the context picks.
    sesC_PickGC faces = Picked::Asking(false, false);
    faces.SetPickFaces(true);
    hits.reset(p.control.GetCompositeHits(faces, false));
    EXPECT_EQ(Summary(*hits), (std::vector<std::vector<int>>{{10, 3, 116}, {10, 5, 116}}));
}

TEST(GcuSelectionControl, SurfacesAreSidedByTheModellingSpace) {
    Picked p;
    p.SetSpace(bdo_SPACE_THREE_D);
    std::unique_ptr<gdy_CompositeHitSet> hits(p.control.GetCompositeHits(Picked::Asking(false, true), false));
    // In three dimensions the faces of the sheet and the box become surfaces with side 106, and
    // the wire's edge gets side 108. The box's edge and cell add nothing.
    EXPECT_EQ(Summary(*hits), (std::vector<std::vector<int>>{{10, 3, 106}, {11, 4, 108}, {10, 5, 106}}));
    for (int i = 0; i < hits->NumCompositeHits(); ++i) EXPECT_EQ(hits->GetNthHit(i)->StorageForm(), gdy_COMPOSITE_BITVEC);

    // In a planar space edges take the place of faces: the same selection now gives the edges of
    // the wire and the box, both with side 106, and the faces drop out.
    p.SetSpace(bdo_SPACE_TWO_D_PLANAR);
    hits.reset(p.control.GetCompositeHits(Picked::Asking(false, true), false));
    EXPECT_EQ(Summary(*hits), (std::vector<std::vector<int>>{{11, 4, 106}, {11, 5, 106}}));
}

TEST(GcuSelectionControl, WithoutEditorsOrARepresentationTheBaseHitsStand) {
    Picked p;
    p.SetSpace(bdo_SPACE_THREE_D);
    // No display editor: surfaces count as not asked for.
    gdy_Editor bare;
    // The scene now points to a local editor holding none of the part's editors. The viewer is put
    // back before the next check, so that the missing representation is tested by itself.
    p.part.scene.SetGdyEditor(&bare);
    std::unique_ptr<gdy_CompositeHitSet> hits(p.control.GetCompositeHits(Picked::Asking(false, true), false));
    EXPECT_EQ(hits->NumCompositeHits(), 0);
    p.part.scene.SetGdyEditor(&p.part.viewer);
    // No display representation.
    p.part.scene.SetDisplayRepresentation(nullptr);
    hits.reset(p.control.GetCompositeHits(Picked::Asking(true, true), false));
    // Both kinds are asked for, but nothing can be added without a representation, and the context
    // has the base's four geometry kinds switched off, so the set is empty rather than null.
    EXPECT_EQ(hits->NumCompositeHits(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
