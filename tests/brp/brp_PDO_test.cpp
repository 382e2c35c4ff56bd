// The presentation display object's state and the display editor over it: component colours
// and the masks they make, transparency and translucency, sided faces, highlight levels and the
// hits they report, and the editor's pages.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/omu/omu_Varray.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/ses/sesC_PickGC.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_PDO.h"
#include "brp_display_fixtures.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

using brp_display::DisplayedPart;
using R = brp_HitRecord;

R Hit(R::brp_CType type, unsigned index, int side = gdy_SURF_NONE) { return R(type, 1000, 1, index, side); }

omu_Varray<int> EdgesOf(const gml_GeometricModel& m, unsigned face) {
    omu_Varray<int> e;
    m.FaceEdges(face, e);
    return e;
}

class BrpPDO : public ::testing::Test {
protected:
    void SetUp() override {
        part = std::make_unique<DisplayedPart>(brp_display::LBlock());
        if (!part->model) GTEST_SKIP() << "the kernel refused the L-block";
        pdo = part->Pdo();
        ASSERT_NE(pdo, nullptr);
        ASSERT_NE(pdo->GetBody(), nullptr);
        faces = part->model->NumberOfFaces();
        edges = part->model->NumberOfEdges();
    }
    int Facet(int f) const { return pdo->GetFacetMask()->GetFace(static_cast<unsigned>(f)); }
    int Wire(int e) const { return pdo->GetWireMask()->GetEdge(static_cast<unsigned>(e)); }

    std::unique_ptr<DisplayedPart> part;
    brp_PDO* pdo = nullptr;
    int faces = 0, edges = 0;
};

TEST_F(BrpPDO, TheMasksFollowTheColourLists) {
    ASSERT_EQ(faces, 8);
    ASSERT_EQ(edges, 18);
    const gml_GeometricModel& m = *part->model;
    // A face coloured 3 under its cell coloured 5: higher colour numbers win, and clearing 5
    // brings 3 back.
    pdo->Color(Hit(R::FACE, 2), 3);
    pdo->Color(Hit(R::CELL, 1), 5);
    EXPECT_EQ(Facet(2), 5);
    pdo->ClearColor(5);
    EXPECT_EQ(Facet(2), 3);
    EXPECT_EQ(Facet(1), 0);
    for (int e : EdgesOf(m, 2)) EXPECT_EQ(Wire(e), 3) << "edge " << e;

    // A cell colours every face and every edge of its faces.
    pdo->ClearColors();
    pdo->Color(Hit(R::CELL, 1), 6);
    for (int f = 1; f <= faces; ++f) EXPECT_EQ(Facet(f), 6) << f;
    for (int e = 1; e <= edges; ++e) EXPECT_EQ(Wire(e), 6) << e;

    // The body colours everything; a new colour context removes every colour.
    pdo->ClearColors();
    pdo->Color(Hit(R::BODY, 1), 2);
    for (int f = 1; f <= faces; ++f) EXPECT_EQ(Facet(f), 2) << f;
    for (int e = 1; e <= edges; ++e) EXPECT_EQ(Wire(e), 2) << e;
    pdo->SetColorGC(brp_ColorGC());
    for (int f = 1; f <= faces; ++f) EXPECT_EQ(Facet(f), 0) << f;
    for (int e = 1; e <= edges; ++e) EXPECT_EQ(Wire(e), 0) << e;

    // A record held twice in one colour: clearing it removes the first only.
    pdo->Color(Hit(R::EDGE, 4), 9);
    pdo->Color(Hit(R::EDGE, 4), 9);
    pdo->ClearCompColors(Hit(R::EDGE, 4));
    EXPECT_EQ(pdo->GetColorComps(9).size(), 1u);
    EXPECT_EQ(Wire(4), 9);
    pdo->ClearCompColors(Hit(R::EDGE, 4));
    EXPECT_EQ(Wire(4), 0);

    // The list form takes geometry records only, and owns what it takes.
    omu_Varray<void*> list;
    list.append(static_cast<gdy_HitRecord*>(new R(Hit(R::FACE, 5))));
    pdo->Color(list, 7, true);
    EXPECT_EQ(Facet(5), 7);
    pdo->Color(omu_Varray<void*>(), 8, true);   // an empty list changes nothing
    EXPECT_EQ(Facet(5), 7);
}

TEST_F(BrpPDO, TransparencyTranslucencyAndSidedFaces) {
    const gml_GeometricModel& m = *part->model;
    const brp_Mask& t = *pdo->GetTransparencyMask();
    pdo->MakeTransparent(3, 0);
    for (int f = 1; f <= faces; ++f) EXPECT_EQ(t.GetFace(static_cast<unsigned>(f)), 0);
    for (int e = 1; e <= edges; ++e) EXPECT_EQ(t.GetEdge(static_cast<unsigned>(e)), 0);
    pdo->MakeTransparent(3, brp_PDO::kFaceKind);
    EXPECT_EQ(t.GetFace(3), 1);
    const omu_Varray<int> e3 = EdgesOf(m, 3);
    ASSERT_GE(e3.length(), 4);
    std::vector<bool> onFace(static_cast<std::size_t>(edges) + 1, false);
    for (int e : e3) onFace[static_cast<std::size_t>(e)] = true;
    for (int e = 1; e <= edges; ++e) EXPECT_EQ(t.GetEdge(static_cast<unsigned>(e)), onFace[static_cast<std::size_t>(e)] ? 1 : 0) << e;
    pdo->ResetTransparency();
    EXPECT_EQ(t.GetFace(3), 0);

    const brp_Mask& tl = *pdo->GetTranslucencyMask();
    pdo->SetFaceTranslucency(0.5f, false);
    EXPECT_TRUE(pdo->IsTranslucent());
    EXPECT_FLOAT_EQ(pdo->Translucency(), 0.5f);
    EXPECT_EQ(tl.GetFace(1), 0);
    pdo->SetFaceTranslucency(0.5f, true);
    for (int f = 1; f <= faces; ++f) EXPECT_EQ(tl.GetFace(static_cast<unsigned>(f)), 1);
    // Colouring a face makes it opaque again.
    pdo->Color(Hit(R::FACE, 2), 4);
    EXPECT_EQ(tl.GetFace(2), 0);
    for (bool all : {false, true}) {
        pdo->SetFaceTranslucency(0.5f, true);
        pdo->SetFaceTranslucency(1.0f, all);
        EXPECT_FALSE(pdo->IsTranslucent());
        for (int f = 1; f <= faces; ++f) EXPECT_EQ(tl.GetFace(static_cast<unsigned>(f)), 0);
    }
}

TEST_F(BrpPDO, HighlightLevels) {
    const gml_GeometricModel& m = *part->model;
    // A body hit sets the level's flag only.
    pdo->Highlight(Hit(R::BODY, 1), true, 2);
    EXPECT_EQ(pdo->LevelFlag(2), 1);
    EXPECT_TRUE(pdo->GetHighlightRecord(2)->faces.IsEmpty());
    EXPECT_TRUE(pdo->GetHighlightRecord(2)->edges.IsEmpty());
    pdo->ClearHighlights(2);
    EXPECT_EQ(pdo->LevelFlag(2), 0);

    // A face: the face and its edges, not as edges themselves; an edge: both edge sets.
    pdo->Highlight(Hit(R::FACE, 4), true, 1);
    pdo->Highlight(Hit(R::EDGE, 2), true, 1);
    const brp_PDO::HighlightRecord& r1 = *pdo->GetHighlightRecord(1);
    EXPECT_TRUE(r1.faces.Test(4));
    for (int e : EdgesOf(m, 4)) EXPECT_TRUE(r1.edges.Test(e)) << e;
    EXPECT_EQ(r1.edgesAsEdges.Count(), 1);
    EXPECT_TRUE(r1.edgesAsEdges.Test(2));
    EXPECT_EQ(pdo->LevelFlag(1), 0);

    // AllBodies off: the level's flag only, the records stay.
    pdo->Highlight(Hit(R::BODY, 1), true, 1);
    pdo->Highlight(Hit(R::ALL_BODIES, 1), false, 1);
    EXPECT_EQ(pdo->LevelFlag(1), 0);
    EXPECT_TRUE(r1.faces.Test(4));

    // The reported items: vertices, edges as edges, faces and cells of every level.
    gdy_CompositeHitSet hits;
    pdo->AppendHighlightedItems(hits);
    ASSERT_EQ(hits.NumCompositeHits(), 4);   // one per kind: the levels' hits of a kind unite
    EXPECT_EQ(hits.GetNthHit(1)->CompHitType(), gdy_COMPHIT_EDGES);
    EXPECT_TRUE(hits.GetNthHit(1)->HasHit(2));
    EXPECT_EQ(hits.GetNthHit(2)->CompHitType(), gdy_COMPHIT_FACES);
    EXPECT_TRUE(hits.GetNthHit(2)->HasHit(4));
    EXPECT_EQ(hits.GetNthHit(2)->InstanceId(), 1000u);

    // Clearing every level also forgets the sided faces.
    pdo->SetSidedFace(3, true);
    pdo->FlipSidedFace(3, true);
    pdo->ClearHighlights(-1);
    EXPECT_TRUE(r1.faces.IsEmpty());
    EXPECT_TRUE(pdo->SidedFaces()->IsEmpty());
    EXPECT_TRUE(pdo->FlippedFaces()->IsEmpty());
}

TEST_F(BrpPDO, HighlightDumpAtDebugLevel) {
    std::ostringstream out;
    std::streambuf* old = pnt_debugPrint.rdbuf(out.rdbuf());
    pdo->Highlight(Hit(R::FACE, 1), true, 0);
    EXPECT_EQ(out.str(), "");
    typ_DebugFlags::SetDebugFlags(776, 2);
    pdo->Highlight(Hit(R::FACE, 1), true, 0);
    pdo->Highlight(Hit(R::EDGE, 1), true, 0);
    typ_DebugFlags::SetDebugFlags(776, 0);
    pnt_debugPrint.rdbuf(old);
    EXPECT_NE(out.str().find("\n ****** Highlighting face \n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\n ****** Highlighting coedge \n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Mod Op Id: "), std::string::npos) << out.str();
}

TEST(BrpPDOStatic, VerifyAndAddCompHitByKind) {
    struct Case {
        const char* name;
        gdy_CompHitType code;
        bool vertices, edges, faces, cells, expected;
    };
    const Case cases[] = {
        {"a face when only vertices are pickable", gdy_COMPHIT_FACES, true, false, false, false, true},
        {"a face when only cells are pickable", gdy_COMPHIT_FACES, false, false, false, true, false},
        {"a vertex needs vertices", gdy_COMPHIT_VERTICES, false, true, true, true, false},
        {"a cell when only edges are pickable", gdy_COMPHIT_CELLS, false, true, false, false, true},
        {"an edge when only faces are pickable", gdy_COMPHIT_EDGES, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sesC_PickGC pick;
        pick.SetPickVertices(c.vertices);
        pick.SetPickGeomEdges(c.edges);
        pick.SetAllowFaces(c.faces);
        pick.SetPickCells(c.cells);
        gdy_BitVecCompHit hit(gdy_HITREC_GEOMETRY, c.code, gdy_SURF_NONE, 1000);
        EXPECT_EQ(brp_PDO::VerifyAndAddCompHit(&hit, &pick), c.expected);
    }
    sesC_PickGC all;
    gdy_BitVecCompHit mesh(gdy_HITREC_MESH, gdy_COMPHIT_FACES, gdy_SURF_NONE, 1000);
    EXPECT_FALSE(brp_PDO::VerifyAndAddCompHit(&mesh, &all));
}

TEST(BrpDisplayEditor, PagesColoursAndSidedFaceData) {
    DisplayedPart part(brp_display::Box());
    if (!part.model) GTEST_SKIP() << "the kernel refused the box";
    // A second page of the same part under a negative number (a preview page of the viewer).
    g3d_Sphere extent;
    part.editor.LoadPage(-3, part.rep, extent);   // no display geometry under -3
    brp_PDO* negative = part.editor.GetBrpPDO(-3);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(part.editor.GetPDO(-3), negative);
    EXPECT_EQ(negative->GetBody(), nullptr);
    EXPECT_TRUE(extent.IsEmpty());
    part.editor.LoadPage(1000, part.rep, extent);
    EXPECT_NEAR(extent.Radius(), std::sqrt(75.0), 1e-3);

    // Display data without a body (an instance without a model) loads the same way.
    brp_EvaluatedGeom empty(7);
    gsl_BBox box;
    empty.AppendDisplayData(part.rep, part.list, 7, box, gsl_Matrix::Identity());
    g3d_Sphere none;
    part.editor.LoadPage(7, part.rep, none);
    brp_PDO* bodiless = part.editor.GetBrpPDO(7);
    ASSERT_NE(bodiless, nullptr);
    EXPECT_EQ(bodiless->GetBody(), nullptr);
    EXPECT_TRUE(none.IsEmpty());

    // A display object without a body draws, picks and colours nothing.
    gdr_Renderer r;
    for (brp_PDO* nothing : {negative, bodiless}) {
        nothing->Color(Hit(R::FACE, 1), 3);
        nothing->Highlight(Hit(R::FACE, 1), true, 1);
        nothing->PaintPage(r);
        nothing->DraftPage(r);
        nothing->DrawMarkers(r);
        nothing->DrawHighlights(r);
        const brp_Mask* facets = nothing->GetFacetMask();   // none without a body
        EXPECT_TRUE(!facets || facets->GetFace(1) == 0);
    }
    EXPECT_TRUE(r.Batches().empty());
    EXPECT_TRUE(r.Markers().empty());
    gdr_ASelector s;
    gdy_CompositeHitSet hits;
    part.editor.SetCurrentHitSet(&hits);
    part.editor.PickPage(-3, s);
    part.editor.PickPage(7, s);
    part.editor.PickPage(42, s);   // no page at all
    EXPECT_EQ(hits.NumCompositeHits(), 0);
    part.editor.PaintPage(42, r);
    part.editor.HighlightGC(R(R::FACE, 42, 1, 1, 116), true, 1);
    EXPECT_TRUE(r.Batches().empty());

    // A new colour context clears the component colours of every page.
    brp_PDO* pdo = part.Pdo();
    pdo->Color(Hit(R::FACE, 1), 3);
    ASSERT_EQ(pdo->GetFacetMask()->GetFace(1), 3);
    brp_ColorGC gc;
    gc.SetBodyColor(g3d_Color(0.5f, 0.5f, 0.5f, 1));
    part.editor.SetColorGC(gc);
    EXPECT_EQ(pdo->GetFacetMask()->GetFace(1), 0);
    EXPECT_EQ(pdo->ColorGC().BodyColor(), gc.BodyColor());
    EXPECT_EQ(negative->ColorGC().BodyColor(), gc.BodyColor());

    // Sided-face data counts only faces made sided.
    pdo->FlipSidedFace(2, true);
    pdo->SetDoubleSidedFace(3, true);
    EXPECT_FALSE(part.editor.HasSidedFaceData());
    pdo->SetSidedFace(2, true);
    EXPECT_TRUE(part.editor.HasSidedFaceData());
    part.editor.ClearSidedFaceData();
    EXPECT_FALSE(part.editor.HasSidedFaceData());

    // Highlighting through the editor reaches the page of the hit's instance; vertex marking
    // only objects with a body.
    part.editor.HighlightGC(Hit(R::FACE, 2), true, 3);
    EXPECT_TRUE(pdo->GetHighlightRecord(3)->faces.Test(2));
    part.editor.SetMarkVertices(true);
    EXPECT_EQ(pdo->VertexMarking(), 1);
    EXPECT_EQ(negative->VertexMarking(), 0);
    EXPECT_EQ(part.editor.TypeName(), "brp_DisplayEditor");
    EXPECT_EQ(part.editor.EditorKind(), 1000);
}

}  // namespace

}  // namespace CAE_TEST_FILE
