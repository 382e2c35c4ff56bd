// What the presentation display object draws into the recording renderer (kinds, counts,
// colours, widths, dashes and markers of the recorded primitives), its display lists, and the
// hits its picks make; a few pages written as SVG that must parse as XML.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <numbers>
#include <fstream>

#include "aci/impl/aci_caxBoolMark.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Primitives.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/gdr/gdr_XmlReader.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/smg/smg_SceneManagerRole.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_PDO.h"
#include "brp_display_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using brp_display::DisplayedPart;
using R = brp_HitRecord;
namespace P = gdr_Primitives;

const g3d_Color kWhite(1, 1, 1, 1), kBlack(0, 0, 0, 1), kYellow(1, 1, 0, 1), kGreen(0, 1, 0, 1);

R Hit(R::brp_CType type, unsigned index) { return R(type, 1000, 1, index, gdy_SURF_NONE); }

std::vector<const gdr_Batch*> OfKind(const gdr_Renderer& r, int primitive) {
    std::vector<const gdr_Batch*> out;
    for (const gdr_Batch& b : r.Batches())
        if (b.primitive == primitive) out.push_back(&b);
    return out;
}

// Display lists switched by the graphics options for one test, restored after it.
class ListsSwitch {
public:
    explicit ListsSwitch(bool on) : m_Old(Options().displayLists) { Options().displayLists = on; }
    ~ListsSwitch() { Options().displayLists = m_Old; }

private:
    static smg_GraphicsOptions& Options() { return smg_SceneManagerRole::TheSceneManagerRole().GetCurrentGraphicsOptions(); }
    bool m_Old;
};

void WritePage(const gdr_Renderer& r, const std::string& name) {
    gdr_SvgWriter writer;
    const std::string svg = writer.ToSvg(r);
    gdr_test::XmlReader xml;
    EXPECT_TRUE(xml.Read(svg)) << name << ": " << xml.error;
    // Kept for a look after the run, beside the test's other scratch files.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "brp_pages";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".svg")) << svg;
}

class BrpDraw : public ::testing::Test {
protected:
    void Load(std::unique_ptr<gml_GeometricModel> model) {
        part = std::make_unique<DisplayedPart>(std::move(model));
        if (!part->model) GTEST_SKIP() << "the kernel refused the part";
        pdo = part->Pdo();
    }
    void SetOptions(const std::function<void(sesC_DisplayOptions&)>& change) {
        sesC_DisplayOptions o = part->editor.GetDisplayOptions();
        change(o);
        part->editor.SetDisplayOptions(o);
    }

    ListsSwitch lists{false};
    std::unique_ptr<DisplayedPart> part;
    brp_PDO* pdo = nullptr;
};

TEST_F(BrpDraw, ShadedBoxDraftAndSidedFaces) {
    Load(brp_display::Box());
    pdo->Color(Hit(R::FACE, 2), 255);   // 255 counts as the body colour
    gdr_Renderer paint;
    pdo->PaintPage(paint);
    const auto faces = OfKind(paint, P::kTriangles);
    ASSERT_EQ(faces.size(), 6u);
    for (const gdr_Batch* b : faces) {
        EXPECT_EQ(b->color, kWhite);
        ASSERT_EQ(b->arrays.size(), 1u);
        EXPECT_EQ(b->arrays[0].count % 3, 0);
        EXPECT_GE(b->arrays[0].count, 6);
    }
    EXPECT_TRUE(paint.BackFaceCulling());
    EXPECT_FALSE(paint.TwoSidedLighting());
    // Edges over the shaded faces: black hairlines, less the four of the face whose wire
    // entries 255 leave out.
    const auto edges = OfKind(paint, P::kLineStrip);
    ASSERT_EQ(edges.size(), 8u);
    for (const gdr_Batch* b : edges) {
        EXPECT_EQ(b->color, kBlack);
        EXPECT_EQ(b->lineWidth, 0.0f);
    }
    WritePage(paint, "shaded_box");

    pdo->ClearColors();
    gdr_Renderer draft;
    pdo->DraftPage(draft);
    EXPECT_TRUE(OfKind(draft, P::kTriangles).empty());
    const auto strips = OfKind(draft, P::kLineStrip);
    ASSERT_EQ(strips.size(), 12u);
    for (const gdr_Batch* b : strips) EXPECT_EQ(b->color, kWhite);

    // An edge that is an attachment point: a green marker of kind 8, size 3, at its start.
    const gml_GeometricModel& m = *part->model;
    const gml_CoedgeGI* first = m.GetCoedge(m.EdgeToCoedge(1));
    cax_ENTITY attachment = brp_display::EdgeEntity(first->GetCaxEdge());
    ASSERT_EQ(cax_BoolMark_CreateAttachmentPt(&attachment), 0);
    part->editor.SetDisplayVersion(1);   // the page changed
    gdr_Renderer marked;
    pdo->DraftPage(marked);
    EXPECT_EQ(OfKind(marked, P::kLineStrip).size(), 11u);
    ASSERT_EQ(marked.Markers().size(), 1u);
    const gdr_Marker& point = marked.Markers()[0];
    EXPECT_EQ(point.marker.Kind(), 8);
    EXPECT_EQ(point.size, 3);
    EXPECT_EQ(point.color, kGreen);
    gsl_Point start;
    first->StartPoint(start);
    gsl_Point end;
    first->EndPoint(end);
    const bool atAnEnd = (std::abs(point.point.X() - start.X()) < 1e-4 && std::abs(point.point.Y() - start.Y()) < 1e-4 &&
                          std::abs(point.point.Z() - start.Z()) < 1e-4) ||
                         (std::abs(point.point.X() - end.X()) < 1e-4 && std::abs(point.point.Y() - end.Y()) < 1e-4 &&
                          std::abs(point.point.Z() - end.Z()) < 1e-4);
    EXPECT_TRUE(atAnEnd);

    // Sided faces show the side colours; a flipped one its back-side colour in front.
    SetOptions([](sesC_DisplayOptions& o) { o.SetSideColors(true); });
    const sesC_DisplayOptions& o = part->editor.GetDisplayOptions();
    pdo->SetSidedFace(1, true);
    pdo->SetSidedFace(3, true);
    pdo->FlipSidedFace(3, true);
    pdo->FlipSidedFace(4, true);   // not sided: no effect
    gdr_Renderer sided;
    pdo->PaintPage(sided);
    const auto s = OfKind(sided, P::kTriangles);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0]->color, o.GetFrontSideColor());
    EXPECT_EQ(s[2]->color, o.GetBackSideColor());
    EXPECT_EQ(s[3]->color, kWhite);
}

TEST_F(BrpDraw, SheetSeamsMarksTransparencyAndSilhouettes) {
    vtp_fixtures::Start();   // the kernel started with its attributes, whatever ran before
    Load(vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody(), true));
    const gml_GeometricModel& m = *part->model;
    int seam = 0, circle = 0;
    for (int e = 1; e <= m.NumberOfEdges(); ++e)
        (pdo->GetBody()->EdgeType(e) == brp_Body::kStraightEdge ? seam : circle) = e;
    ASSERT_GT(seam, 0);
    ASSERT_GT(circle, 0);
    omi_BlkBitVect seams;
    seams.Set(seam);
    pdo->SetSeamEdges(seams);
    cax_ENTITY marked = brp_display::EdgeEntity(m.GetCoedge(m.EdgeToCoedge(static_cast<unsigned>(circle)))->GetCaxEdge());
    ASSERT_EQ(cax_BoolMark_CreateNonMeshable(&marked), 0);
    part->editor.SetDisplayVersion(1);   // the model's marks changed

    gdr_Renderer paint;
    pdo->PaintPage(paint);
    const auto strips = OfKind(paint, P::kLineStrip);
    ASSERT_EQ(static_cast<int>(strips.size()), m.NumberOfEdges());
    int seen = 0;
    for (int e = 1, k = 0; e <= m.NumberOfEdges(); ++e, ++k) {
        const gdr_Batch& b = *strips[static_cast<std::size_t>(k)];
        if (e == seam) {
            EXPECT_EQ(b.lineWidth, 1.0f);
            EXPECT_EQ(b.lineStyle, 0);
            ++seen;
        } else if (e == circle) {
            EXPECT_FLOAT_EQ(b.lineWidth, 0.7f);
            EXPECT_EQ(b.lineStyle, 1);   // dashed
            ++seen;
        }
    }
    EXPECT_EQ(seen, 2);

    // A transparent face is not shaded, but a curved one still gives silhouettes.
    ASSERT_EQ(OfKind(paint, P::kTriangles).size(), 1u);
    pdo->MakeTransparent(1, brp_PDO::kFaceKind);
    SetOptions([](sesC_DisplayOptions& o) {
        o.SetSilhouettes(true);
        o.SetRenderStyle(sesC_DisplayOptions::kHiddenLine);
    });
    gdr_Renderer again, silhouettes;
    pdo->PaintPage(again);
    EXPECT_TRUE(OfKind(again, P::kTriangles).empty());
    pdo->DraftPageSilhouettes(silhouettes);
    const auto outline = OfKind(silhouettes, P::kTriangles);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0]->color, kWhite);   // the body colour in the hidden-line style
}

TEST_F(BrpDraw, MarkersAndHighlights) {
    Load(brp_display::Box());
    const gml_GeometricModel& m = *part->model;
    gdr_Renderer none;
    pdo->DrawMarkers(none);
    EXPECT_TRUE(none.Markers().empty());

    // Vertex marking: a yellow marker of kind 10, size 1 on every vertex; one vertex made an
    // attachment point gets none.
    part->editor.SetMarkVertices(true);
    cax_ENTITY v1 = m.GetVertex(1)->CaxRepresentation();
    ASSERT_EQ(cax_BoolMark_CreateAttachmentPt(&v1), 0);
    part->editor.SetDisplayVersion(1);
    gdr_Renderer marks;
    pdo->DrawMarkers(marks);
    ASSERT_EQ(marks.Markers().size(), 7u);
    for (const gdr_Marker& mk : marks.Markers()) {
        EXPECT_EQ(mk.marker.Kind(), 10);
        EXPECT_EQ(mk.size, 1);
        EXPECT_EQ(mk.color, kYellow);
    }
    sesC_PickGC noVertices;
    noVertices.SetPickVertices(false);
    part->editor.SetPickGC(noVertices);
    gdr_Renderer unpickable;
    pdo->DrawMarkers(unpickable);
    EXPECT_TRUE(unpickable.Markers().empty());

    // A highlighted face: filled in a quarter background and three quarters highlight colour,
    // its four edges in the highlight colour.
    gdr_Renderer r;
    r.SetBackgroundColor(g3d_Color(0.2f, 0.2f, 0.2f, 1));
    pdo->Highlight(Hit(R::FACE, 1), true, 2);
    pdo->DrawHighlights(r);
    const g3d_Color h = part->editor.GetDisplayOptions().GetHighlightColor(2);
    const auto fill = OfKind(r, P::kTriangles);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_NEAR(fill[0]->color.R(), 0.05f + 0.75f * h.R(), 1e-6);
    EXPECT_NEAR(fill[0]->color.G(), 0.05f + 0.75f * h.G(), 1e-6);
    EXPECT_NEAR(fill[0]->color.B(), 0.05f + 0.75f * h.B(), 1e-6);
    const auto edges = OfKind(r, P::kLineStrip);
    ASSERT_EQ(edges.size(), 4u);
    for (const gdr_Batch* b : edges) EXPECT_EQ(b->color, h);
}

TEST_F(BrpDraw, DisplayListsReplayUnchangedPages) {
    ListsSwitch on(true);
    Load(brp_display::Box());
    gdr_Renderer first;
    pdo->PaintPage(first);
    const std::size_t colours = first.ColorsSet().size(), batches = first.Batches().size();
    ASSERT_GT(colours, 0u);
    EXPECT_NE(pdo->DisplayList(brp_PDO::kPaintDL).id, 0);
    // Replayed: the same primitives again, and no drawing call made.
    pdo->PaintPage(first);
    EXPECT_EQ(first.ColorsSet().size(), colours);
    EXPECT_EQ(first.Batches().size(), 2 * batches);
    pdo->DraftPage(first);
    const std::size_t afterDraft = first.ColorsSet().size();
    pdo->DraftPage(first);
    EXPECT_EQ(first.ColorsSet().size(), afterDraft);
    // A newer display version draws again.
    part->editor.SetDisplayVersion(3);
    pdo->PaintPage(first);
    EXPECT_GT(first.ColorsSet().size(), afterDraft);

    // The highlight list (flagged frames) goes with every highlight change and every pick.
    gdr_Renderer flagged;
    flagged.SetDrawMode(1);
    pdo->Highlight(Hit(R::FACE, 1), true, 1);
    pdo->DrawHighlights(flagged);
    EXPECT_NE(pdo->DisplayList(brp_PDO::kHighlightDL).id, 0);
    pdo->ClearHighlights(1);
    EXPECT_EQ(pdo->DisplayList(brp_PDO::kHighlightDL).id, 0);
    pdo->DrawHighlights(flagged);
    ASSERT_NE(pdo->DisplayList(brp_PDO::kHighlightDL).id, 0);
    gdr_ASelector s;
    gdy_CompositeHitSet hits;
    pdo->PickHits(s, hits, false, 0);
    EXPECT_EQ(pdo->DisplayList(brp_PDO::kHighlightDL).id, 0);

    // A camera change drops the silhouette list.
    SetOptions([](sesC_DisplayOptions& o) { o.SetSilhouettes(true); });
    gdr_Renderer view;
    pdo->DraftPageSilhouettes(view);
    const int list = pdo->DisplayList(brp_PDO::kSilhouetteDL).id;
    EXPECT_NE(list, 0);
    pdo->DraftPageSilhouettes(view);
    EXPECT_EQ(pdo->DisplayList(brp_PDO::kSilhouetteDL).id, list);
    brp_display::LookDown(view, 5, 5, 5, 0.1);
    pdo->DraftPageSilhouettes(view);
    EXPECT_FALSE(gdr_Renderer().IsDLCurrent(gdr_DLId{list, 0}, 0));

    // A body outside the view is not drawn.
    gdr_Renderer away;
    brp_display::LookDown(away, 500, 500, 0, 0.01);
    pdo->PaintPage(away);
    pdo->DraftPage(away);
    pdo->DrawMarkers(away);
    EXPECT_TRUE(away.Batches().empty());
}

class BrpPick : public BrpDraw {
protected:
    // The editor's pick at the window point of a model point, looking down from +z.
    gdy_CompositeHitSet& PickAt(double x, double y, double z, int mode = 0) {
        hits.Clear();
        gdr_ASelector s;
        brp_display::LookDown(s, 5, 5, 5, 0.05);
        s.SetCursor(s.ProjectToWindow(g3d_Point(float(x), float(y), float(z))));
        part->editor.SetCurrentHitSet(&hits);
        mode == 1 ? part->editor.PickPageHighlighted(1000, s) : part->editor.PickPage(1000, s);
        return hits;
    }
    static int OnlyIndex(const gdy_CompositeHitSet& set, gdy_CompHitType code) {
        if (set.NumCompositeHits() != 1 || set.GetNthHit(0)->CompHitType() != code) return -1;
        cow_List<int> ids;
        set.GetNthHit(0)->GetIndices(ids);
        return ids.Size() == 1 ? ids[0] : -1;
    }
    gdy_CompositeHitSet hits;
};

TEST_F(BrpPick, FacesEdgesAndVerticesByTheirNumbers) {
    Load(brp_display::LBlock());
    const gml_GeometricModel& m = *part->model;
    // The top face of the L-block (z = 10) under the cursor, in its leg at (2.5, 2.5).
    const int face = OnlyIndex(PickAt(2.5, 2.5, 10), gdy_COMPHIT_FACES);
    ASSERT_GT(face, 0);
    EXPECT_EQ(vtp_fixtures::FacesInPlaneZ(m, 10).front(), m.GetFace(face));
    EXPECT_EQ(hits.GetNthHit(0)->InstanceId(), 1000u);
    EXPECT_EQ(hits.GetNthHit(0)->HitRecType(), gdy_HITREC_GEOMETRY);

    // An edge is reported by its edge number (the L-block's edge and coedge numbers differ).
    const gml_CoedgeGI* top = vtp_fixtures::CoedgeFromTo(m, gsl_Point(0, 0, 10), gsl_Point(10, 0, 10));
    if (!top) top = vtp_fixtures::CoedgeFromTo(m, gsl_Point(10, 0, 10), gsl_Point(0, 0, 10));
    ASSERT_NE(top, nullptr);
    const int edge = OnlyIndex(PickAt(4, 0, 10), gdy_COMPHIT_EDGES);
    EXPECT_EQ(edge, m.CoedgeToEdge(static_cast<unsigned>(top->GetGCIndex())));
    bool differ = false;
    for (int e = 1; e <= m.NumberOfEdges(); ++e) differ |= m.EdgeToCoedge(static_cast<unsigned>(e)) != e;
    EXPECT_TRUE(differ) << "the fixture should number edges and coedges differently";

    // Picked again from the points the display object kept, and after a new display version
    // (which drops them): the same face and edge; beside them, nothing is hit.
    for (int version : {0, 7}) {
        part->editor.SetDisplayVersion(version);
        EXPECT_EQ(OnlyIndex(PickAt(2.5, 2.5, 10), gdy_COMPHIT_FACES), face) << version;
        EXPECT_EQ(OnlyIndex(PickAt(4, 0, 10), gdy_COMPHIT_EDGES), edge) << version;
        EXPECT_EQ(PickAt(15, 15, 10).NumCompositeHits(), 0) << version;
    }
    part->editor.SetDisplayVersion(0);

    // Pick mode 1 with nothing highlighted at levels 1 to 6: no edge or face, vertices as ever.
    EXPECT_EQ(PickAt(2.5, 2.5, 10, 1).NumCompositeHits(), 0);
    EXPECT_EQ(PickAt(4, 0, 10, 1).NumCompositeHits(), 0);
    const int vertex = OnlyIndex(PickAt(0, 0, 10, 1), gdy_COMPHIT_VERTICES);
    ASSERT_GT(vertex, 0);
    float xyz[3];
    ASSERT_TRUE(part->Pdo()->GetBody()->GetVertexPoint(vertex, xyz));
    EXPECT_NEAR(xyz[0], 0, 1e-6);
    EXPECT_NEAR(xyz[1], 0, 1e-6);
    pdo->Highlight(Hit(R::FACE, static_cast<unsigned>(face)), true, 1);
    EXPECT_EQ(OnlyIndex(PickAt(2.5, 2.5, 10, 1), gdy_COMPHIT_FACES), face);
}

TEST_F(BrpPick, APlacedInstanceIsPickedWhereItIsShownUpToTheEndsOfItsEdges) {
    Load(brp_display::LBlock());
    const gml_GeometricModel& m = *part->model;
    const gml_CoedgeGI* top = vtp_fixtures::CoedgeFromTo(m, gsl_Point(0, 0, 10), gsl_Point(10, 0, 10));
    if (!top) top = vtp_fixtures::CoedgeFromTo(m, gsl_Point(10, 0, 10), gsl_Point(0, 0, 10));
    ASSERT_NE(top, nullptr);
    const int edge = m.CoedgeToEdge(static_cast<unsigned>(top->GetGCIndex()));
    const int face = OnlyIndex(PickAt(2.5, 2.5, 10), gdy_COMPHIT_FACES);
    ASSERT_GT(face, 0);

    // Twice the size, turned a twelfth about z and moved: the pick box must still reach the far
    // ends of faces and edges, which lie twice as far from their centres as in the model.
    gsl_Matrix scale;
    for (int k = 0; k < 3; ++k) scale.Set(k, k, 2.0);
    const gsl_Matrix placed = gsl_Matrix::Translation(gsl_Vector(3, 1, -4)) *
                              gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), std::numbers::pi / 6) * scale;
    pdo->GetBody()->SetTransform(placed);
    const auto at = [&](double x, double y, double z) {
        const gsl_Point p = placed.Transform(gsl_Point(x, y, z));
        return std::array<double, 3>{p.X(), p.Y(), p.Z()};
    };
    for (const double x : {4.0, 0.6, 9.4}) {
        SCOPED_TRACE(x);
        const auto p = at(x, 0, 10);
        EXPECT_EQ(OnlyIndex(PickAt(p[0], p[1], p[2]), gdy_COMPHIT_EDGES), edge);
    }
    for (const auto& q : {std::array<double, 2>{2.5, 2.5}, std::array<double, 2>{0.4, 9.6}, std::array<double, 2>{9.6, 0.4}}) {
        SCOPED_TRACE(q[0]);
        const auto p = at(q[0], q[1], 10);
        EXPECT_EQ(OnlyIndex(PickAt(p[0], p[1], p[2]), gdy_COMPHIT_FACES), face);
    }
    // Where the block was before it moved nothing is hit any more.
    const auto away = at(15, 15, 10);
    EXPECT_EQ(PickAt(away[0], away[1], away[2]).NumCompositeHits(), 0);
}

TEST_F(BrpPick, TakeAllBodiesAndDisplayGroups) {
    Load(brp_display::Box());
    const gml_GeometricModel& m = *part->model;
    // Take-all: every shown edge, at depth 0, whatever the cursor.
    sesC_PickGC all;
    all.SetTakeAll(true);
    all.SetPickVertices(false);
    all.SetAllowFaces(false);
    part->editor.SetPickGC(all);
    PickAt(500, 500, 0);
    ASSERT_EQ(hits.NumCompositeHits(), 1);
    EXPECT_EQ(hits.GetNthHit(0)->CompHitType(), gdy_COMPHIT_EDGES);
    EXPECT_EQ(hits.GetNthHit(0)->NumHits(), 12);
    EXPECT_EQ(hits.GetNthHit(0)->Depth(), 0.0);

    // The body setting: a body hit (code 8), but never on a model of the root assembly's theory.
    sesC_PickGC body;
    body.SetPickBody(true);
    part->editor.SetPickGC(body);
    ASSERT_EQ(PickAt(5, 5, 10).NumCompositeHits(), 1);
    EXPECT_EQ(hits.GetNthHit(0)->CompHitType(), 8);
    const bdo_Theory theory = m.GetTheory();
    part->model->SetTheory(bdo_Theory(theory.GetSpace(), theory.GetAnalysis(), bdo_TYPE_ROOT_ASSEMBLY));
    EXPECT_EQ(PickAt(5, 5, 10).NumCompositeHits(), 0);
    part->model->SetTheory(theory);

    // Components the display group hides are neither drawn nor picked.
    part->editor.SetPickGC(sesC_PickGC());
    const int top = OnlyIndex(PickAt(5, 5, 10), gdy_COMPHIT_FACES);
    ASSERT_GT(top, 0);
    gdy_DisplayGroup group;
    for (int f = 1; f <= 6; ++f)
        if (f != top) group.faces.push_back(f);
    part->editor.SetDisplayGroup(1000, group);
    gdr_Renderer r;
    pdo->PaintPage(r);
    EXPECT_EQ(OfKind(r, P::kTriangles).size(), 5u);
    EXPECT_TRUE(OfKind(r, P::kLineStrip).empty());   // no edge shown
    const int below = OnlyIndex(PickAt(5, 5, 10), gdy_COMPHIT_FACES);
    EXPECT_GT(below, 0);
    EXPECT_NE(below, top);
}

TEST_F(BrpDraw, RepresentativePages) {
    // A wireframe L-block with a highlighted face.
    Load(brp_display::LBlock());
    SetOptions([](sesC_DisplayOptions& o) { o.SetRenderStyle(sesC_DisplayOptions::kWireframe); });
    gdr_Renderer wire;
    pdo->DraftPage(wire);
    pdo->Highlight(Hit(R::FACE, 1), true, 1);
    pdo->DrawHighlights(wire);
    EXPECT_EQ(OfKind(wire, P::kTriangles).size(), 1u);   // the highlight's fill only
    WritePage(wire, "wire_lblock_highlight");

    // A sheet of 3 x 2 squares with sided faces.
    Load(brp_display::Sheet(3, 2));
    SetOptions([](sesC_DisplayOptions& o) { o.SetSideColors(true); });
    for (int f = 1; f <= 6; ++f) pdo->SetSidedFace(f, true);
    pdo->FlipSidedFace(2, true);
    gdr_Renderer sheet;
    pdo->PaintPage(sheet);
    const auto faces = OfKind(sheet, P::kTriangles);
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(faces[1]->color, part->editor.GetDisplayOptions().GetBackSideColor());
    WritePage(sheet, "sided_sheet");
}

}  // namespace

}  // namespace CAE_TEST_FILE
