// The drawing passes of the presentation display object: draft (edges), paint (faces, and edges
// over them), silhouettes, markers and highlights. Every pass draws nothing without a body or
// when the body's bounding sphere is out of view, draws under the body's transform, and keeps to
// the components the page's display group shows. The cached passes record into display lists
// keyed by the page's display version, so an unchanged page is replayed without visiting a
// component.
#include <array>
#include <cmath>
#include <vector>

#include "app/g3d/g3d_Marker.h"
#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_Primitives.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_Scene.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickGC.h"
#include "app/smg/smg_SceneColor.h"
#include "app/smg/smg_SceneManagerRole.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_PDO.h"
#include "brp/impl/brp_PDOGeometry.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

const g3d_Color kBlack(0, 0, 0, 1);
const g3d_Color kGreen(0, 1, 0, 1);
const g3d_Color kYellow(1, 1, 0, 1);
// Virtual edges and vertices.
const g3d_Color kVirtualBlue(30.0f / 255.0f, 144.0f / 255.0f, 1, 1);

// Whether the current scene colours by reinforcement (colour mode 17): reinforced edges are
// drawn wider and keep their wire colour over shaded faces then.
bool ReinforcementsColoured() {
    // Without a current scene, or with a scene that has no scene colour, the answer is false and
    // edges get their ordinary treatment.
    const gdy_Scene* scene = gdy_Scene::GetCurrentScene();
    const smg_SceneColor* color = scene ? scene->GetSceneColor() : nullptr;
    return color && color->IsModeActive(17);
}

bool DisplayListsOn() { return smg_SceneManagerRole::TheSceneManagerRole().ConstGetCurrentGraphicsOptions().displayLists; }
// True when the renderer's draw mode is non-zero and the graphics option drawingMode is 1. The
// passes below leave out silhouettes and highlight fills in such frames.
bool ModeOneFrame(const gdr_Renderer& r) {
    return r.DrawMode() != 0 && smg_SceneManagerRole::TheSceneManagerRole().ConstGetCurrentGraphicsOptions().drawingMode == 1;
}

// The points come as a flat run of x, y, z, so 9 values make 3 points; a trailing incomplete point
// is dropped by the integer division. Callers pass temporary vectors, so the array is disabled
// again before returning rather than left enabled over memory that is about to be freed. An empty
// vector never reaches the renderer.
void DrawArray(gdr_Renderer& r, int primitive, const std::vector<double>& xyz) {
    const int count = static_cast<int>(xyz.size() / 3);
    if (count == 0) return;
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, count, xyz.data());
    r.EnableVertexArray(0);
    r.DrawVertexArray(primitive, 0, count);
    r.DisableVertexArray(0);
}

// Reads exactly three doubles, so callers check that a polyline has a point before passing its
// data; the marker then sits on the polyline's first point. The renderer's colour and point size
// stay changed afterwards, which is why line drawing sets its own colour per edge.
void Marker(gdr_Renderer& r, int kind, float size, const g3d_Color& color, const double xyz[3]) {
    r.SetColor(color);
    r.SetPointSize(size);
    r.DrawMarker(g3d_Marker(kind), g3d_Point(float(xyz[0]), float(xyz[1]), float(xyz[2])), static_cast<int>(size));
}

// The on-screen length of a polyline: its model length times the window scale.
double ScreenLength(const gdr_Renderer& r, const std::vector<double>& xyz) {
    // Sums the segments from the second point on, so fewer than two points give 0. The points
    // (0,0,0), (3,4,0), (3,4,12) give 5 + 12 = 17, and a window scale of 0.1 makes that 1.7. The
    // direction of view is not considered: a line pointing at the viewer counts with its full
    // length.
    double length = 0.0;
    for (std::size_t i = 3; i + 2 < xyz.size(); i += 3)
        length += std::hypot(xyz[i] - xyz[i - 3], xyz[i + 1] - xyz[i - 2], xyz[i + 2] - xyz[i - 1]);
    return length * r.GetWindowScaleX();
}

// One quarter background and three quarters highlight, always opaque: red (1,0,0) over white gives
// (1, 0.25, 0.25). The alpha of both inputs is ignored.
g3d_Color Blend(const g3d_Color& background, const g3d_Color& highlight) {
    return g3d_Color(0.25f * background.R() + 0.75f * highlight.R(), 0.25f * background.G() + 0.75f * highlight.G(),
                     0.25f * background.B() + 0.75f * highlight.B(), 1.0f);
}

}  // namespace

// Runs a pass under the body's transform when the body is in view; false when it was skipped.
template <class F>
static bool InView(gdr_Renderer& r, const brp_Body* body, F&& pass) {
    // The passes dereference the body and its model without checking, so they must be run through
    // here.
    if (!body || !body->Model()) return false;
    // A body with an empty box has no sphere to test and is drawn without the visibility check.
    if (!body->BBox().IsEmpty()) {
        gsl_Point c;
        double radius = 0.0;
        body->BBox().GetExtent(c, radius);
        if (!r.IsSphereVisible(g3d_Sphere(g3d_Point(float(c.X()), float(c.Y()), float(c.Z())), float(radius))))
            return false;
    }
    // The caller's transform is kept in a local copy and put back after the pass, so the body's
    // placement does not carry over to whatever is drawn next. A return statement inside a pass
    // leaves only the lambda, so the restore still runs.
    const g3d_XForm saved = r.Transform();
    r.SetTransform(&body->DisplayTransform());
    pass();
    r.SetTransform(&saved);
    return true;
}

// Replays the list when it is current for the version; otherwise records the pass into it.
template <class F>
static void Cached(gdr_Renderer& r, gdr_DLId& dl, int version, bool cache, F&& pass) {
    // With caching off the pass draws directly and the list is left as it was, neither replayed
    // nor deleted.
    if (!cache) {
        pass();
        return;
    }
    // Whatever the pass reads, such as colours, options and masks, is frozen in the list until the
    // version changes or the list is deleted. State that can change without either must not be
    // read inside a cached pass.
    if (r.CallDL(dl, version)) return;
    r.BeginDL(dl, version);
    pass();
    r.EndDL();
}

// Draws one triangle array per face in shown.faces, setting colour, lighting and culling for each.
// The paint pass calls it with silhouettes false; the silhouette and highlight passes call it with
// true, which takes the renderer's silhouette colour, keeps faces the paint pass would skip and
// drops plane faces.
void brp_PDO::DrawFaces(gdr_Renderer& r, const brp_PDOShown& shown, bool silhouettes) {
    const gml_GeometricModel& model = *Model();
    const sesC_DisplayOptions& options = DisplayOptions();
    const bool shaded = options.GetRenderStyle() == sesC_DisplayOptions::kShaded;
    const bool lists = DisplayListsOn();
    const bool sideColors = options.GetSideColors();
    // The flag stays raised for the length of the loop and is lowered after it. The loop skips
    // faces with continue; a return added inside would leave the flag set, and the translucency
    // mode too.
    m_SilhouettePass = silhouettes;
    for (omi_BlkBitVectTrav t(shown.faces); t; ++t) {
        const int f = *t;
        gml_FaceGI* face = model.GetFace(f);
        if (!face) continue;
        // Faces inside a solid are normally covered by its outer faces, so painting them would be
        // wasted work. They are kept when the object is translucent or shown.hidesFaces is set.
        if (!silhouettes && face->IsSolidInside() && !m_Translucent && !shown.hidesFaces) continue;
        // A mask entry of 1 takes the face out of the paint pass; the silhouette pass still draws
        // it.
        if (!silhouettes && m_TransparencyMask->GetFace(static_cast<unsigned>(f)) == 1) continue;
        if (m_Translucent) r.SetTranslucencyMode(m_TranslucencyMask->GetFace(static_cast<unsigned>(f)) == 1 ? 1 : 0);
        const int entry = m_FacetMask->GetFace(static_cast<unsigned>(f));
        // In the hidden-line style neither condition holds and no colour is set here. PaintPage
        // relies on this: it sets the background colour beforehand, so the faces only blank out
        // what lies behind them.
        if (shaded || silhouettes) {
            // Entry 255 in the facet mask means no colour of its own, and the face takes colour 0,
            // the body colour.
            const g3d_Color color = silhouettes ? r.GetSilhouetteColor() : RegularColor(entry == 255 ? 0 : static_cast<unsigned>(entry));
            r.SetColor(color);
            r.SetBackColor(color);
        }
        const bool sided = (shaded || silhouettes) && m_Sided && m_Sided->Test(f);
        if (sided) {
            r.SetTwoSidedLighting(true);
            // A sided face is drawn opaque even when the translucency mask marks it. In a
            // translucent object the mode is set anew at the next face, so this does not spread.
            r.SetTranslucencyMode(0);
            g3d_Color front = options.GetFrontSideColor(), back = options.GetBackSideColor();
            // Double-sided is tested before flipped, so a face in both sets shows the front colour
            // on both sides. A face that is only flipped gets the two colours exchanged.
            if (m_DoubleSided && m_DoubleSided->Test(f))
                back = front;
            else if (m_Flipped && m_Flipped->Test(f))
                std::swap(front, back);
            r.SetColor(front);
            r.SetBackColor(back);
        }
        // A flat face has no contour beyond its own edges, so the silhouette pass leaves it out
        // before the triangles are gathered.
        if (silhouettes && m_Body->FaceType(f) == brp_Body::kPlaneFace) continue;
        const std::vector<double> triangles = brp_PDOGeometry::FaceTriangles(face);
        if (triangles.empty()) continue;
        // These faces can be seen from behind, so their back sides must not be culled. The other
        // faces bound solid material and lose their back sides, except in a translucent object,
        // where the far side shows through.
        const bool twoSided = face->IsShell() || face->IsSolidInside() || shown.hidesFaces;
        if (!twoSided) {
            r.SetTwoSidedLighting(false);
            r.SetBackFaceCulling(!m_Translucent);
        } else {
            r.SetBackFaceCulling(false);
            if (!silhouettes && !lists && !sideColors) {
                r.SetTwoSidedLighting(false);
            } else {
                r.SetTwoSidedLighting(true);
                if (shaded && !sideColors && !sided) r.SetBackColor(RegularColor(static_cast<unsigned>(entry)));
            }
        }
        DrawArray(r, gdr_Primitives::kTriangles, triangles);
    }
    if (m_Translucent) r.SetTranslucencyMode(0);
    m_SilhouettePass = false;
}

// Draws the edges of one class that the page shows. A null colour gives each edge its own wire
// colour; a given colour replaces it except on reinforced edges. The width applies to plain edges
// only, as marked, seam and reinforced edges carry their own.
void brp_PDO::DrawEdges(gdr_Renderer& r, const brp_PDOShown& shown, int edgeClass, const g3d_Color* color, float width) {
    const gml_GeometricModel& model = *Model();
    const sesC_DisplayOptions& options = DisplayOptions();
    omi_BlkBitVect edges;
    m_Body->GetEdges(edges, edgeClass);
    // Narrowing the set before the loop keeps edges outside the display group from costing any
    // kernel question or polyline.
    edges &= shown.edges;
    // Stays null when reinforcement colouring is off or the page is not a display geometry; no
    // names are then looked up and no edge counts as reinforced.
    const auto* geom = ReinforcementsColoured() ? dynamic_cast<const brp_DisplayGeom*>(m_Data) : nullptr;
    for (omi_BlkBitVectTrav t(edges); t; ++t) {
        const int e = *t;
        const int wire = m_WireMask->GetEdge(static_cast<unsigned>(e));
        // In the wire mask 255 means the edge is not drawn at all, unlike in the facet mask, where
        // it stands for the body colour.
        if (wire == 255) continue;
        // The transparency entry first: the edge's curve kind is a kernel question.
        if (m_TransparencyMask->GetEdge(static_cast<unsigned>(e)) == 1 && m_Body->EdgeType(e) == brp_Body::kStraightEdge)
            continue;
        const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(static_cast<unsigned>(e)));
        if (!coedge) continue;
        const std::vector<double> points = EdgePolyline(e);
        // Fewer than three values do not make a point. A single point passes, which is enough for
        // the attachment marker below.
        if (points.size() < 3) continue;
        const int marks = EdgeMarks(e);
        if (marks & kAttachmentPt) {
            Marker(r, 8, 3.0f, kGreen, points.data());
            continue;
        }
        const bool reinforced = geom && !geom->GetReinforcementNames(coedge).IsEmpty();
        r.SetColor(color && !reinforced ? *color : RegularColor(static_cast<unsigned>(wire)));
        // The first match decides: seam, non-meshable, attachment line, reinforced, then plain. An
        // edge marked both non-meshable and attachment line therefore gets line style 1, not 3.
        // Each branch sets both width and style, because the previous edge may have left different
        // ones.
        if (options.GetShowSeams() && m_Seams && m_Seams->Test(e)) {
            r.SetLineWidth(1.0f, 0);
            r.SetLineStyle(0);
        } else if (marks & kNonMeshable) {
            r.SetLineWidth(0.7f, 0);
            r.SetLineStyle(1);
        } else if (marks & kAttachmentLine) {
            r.SetLineWidth(0.7f, 0);
            r.SetLineStyle(3);
        } else if (reinforced) {
            r.SetLineWidth(1.0f, 0);
            r.SetLineStyle(0);
        } else {
            r.SetLineWidth(width, 0);
            r.SetLineStyle(0);
        }
        DrawArray(r, gdr_Primitives::kLineStrip, points);
    }
    r.SetLineStyle(0);
}

// Sets colour and style but no width, so the lines take the renderer's current one. The set is not
// checked against the display group here; callers narrow it with ShownVirtualEdges first.
void brp_PDO::DrawVirtualEdges(gdr_Renderer& r, const omi_BlkBitVect& edges, const g3d_Color& color, int style) {
    r.SetColor(color);
    r.SetLineStyle(style);
    for (omi_BlkBitVectTrav t(edges); t; ++t) {
        const gml_CoedgeGI* coedge = m_Body->SoftCoedgeOf(*t);
        if (!coedge) continue;
        DrawArray(r, gdr_Primitives::kLineStrip, brp_PDOGeometry::EdgePoints(coedge, coedge->GetFacePtr()));
    }
    r.SetLineStyle(0);
}

void brp_PDO::DrawShownVirtualEdges(gdr_Renderer& r, const brp_PDOShown& shown) {
    if (!Model()->HasVirtualComps() || !DisplayOptions().GetShowVirtualEdges()) return;
    DrawVirtualEdges(r, ShownVirtualEdges(shown), kVirtualBlue, 1);
}

void brp_PDO::DraftPage(gdr_Renderer& r) {
    InView(r, m_Body, [&] {
        Cached(r, m_DLs[kDraftDL], DisplayVersion(), DisplayListsOn(), [&] {
            // The shown components are worked out inside the recorded pass, so replaying the list
            // does not pay for them. The other cached passes do the same.
            const brp_PDOShown shown(*this);
            m_DraftGC.Flush(r);
            const g3d_Color body = RegularColor(0);
            r.SetColor(body);
            DrawEdges(r, shown, 0, nullptr, m_DraftGC.lineWidth);
            DrawShownVirtualEdges(r, shown);
        });
    });
}

void brp_PDO::PaintPage(gdr_Renderer& r) {
    const sesC_DisplayOptions& options = DisplayOptions();
    const bool hidden = options.GetRenderStyle() == sesC_DisplayOptions::kHiddenLine;
    InView(r, m_Body, [&] {
        // The two styles need separate lists: both are keyed by the same display version, and with
        // a shared list a style change alone could replay the wrong picture.
        Cached(r, m_DLs[hidden ? kHiddenLineDL : kPaintDL], DisplayVersion(), DisplayListsOn(), [&] {
            const brp_PDOShown shown(*this);
            m_PaintGC.Flush(r);
            const g3d_Color body = RegularColor(0);
            if (hidden) {
                r.SetColor(r.GetBackgroundColor());
                // When silhouettes are not wanted, giving them the background colour makes them
                // disappear against it.
                r.SilhouetteColor(options.GetSilhouettes() && !ModeOneFrame(r) ? body : r.GetBackgroundColor());
                // Faces go first so that their depth is in place to cover the edges behind them in
                // the depth-tested edge run.
                DrawFaces(r, shown, false);
                if (options.GetHiddenEdgesDashed()) {
                    r.SetDepthTest(false);
                    r.SetLineStyle(1);
                    DrawEdges(r, shown, 0, &body, 1.0f);
                    r.SetDepthTest(true);
                }
                DrawEdges(r, shown, 0, &body, 1.0f);
                DrawShownVirtualEdges(r, shown);
                return;
            }
            DrawFaces(r, shown, false);
            if (options.GetEdgesOnShaded()) {
                // Solid and shell edges in black as hairlines; seams and marked edges keep their
                // own widths.
                DrawEdges(r, shown, 1, &kBlack, 0.0f);
                DrawEdges(r, shown, 2, &kBlack, 0.0f);
            }
            if (m_Translucent) r.SetTranslucencyMode(1);
            // Class 3 holds the wires, which belong to no painted face, so they are drawn even
            // when the option for edges on shaded faces is off.
            DrawEdges(r, shown, 3, &body, 1.0f);
            if (m_Translucent) r.SetTranslucencyMode(0);
            DrawShownVirtualEdges(r, shown);
        });
    });
}

namespace {
// The camera of the last silhouette pass, shared by every display object.
gdr_Camera& SilhouetteCamera() {
    static gdr_Camera camera;
    return camera;
}
bool SameCamera(const gdr_Camera& a, const gdr_Camera& b) {
    // The probe point lies off all three coordinate axes, so a turn about any of them moves it: a
    // quarter turn about z takes (1,2,3) to (-2,1,3). Comparing its projections catches turns that
    // leave centre, pixel size and window size equal. The comparison is exact, so the smallest
    // camera change counts as a difference.
    const g3d_Point p(1, 2, 3);
    const g3d_Point pa = a.ProjectToWindow(p), pb = b.ProjectToWindow(p);
    return a.Center() == b.Center() && a.PixelSize() == b.PixelSize() && pa == pb && a.Width() == b.Width() &&
           a.Height() == b.Height();
}
}  // namespace

void brp_PDO::DraftPageSilhouettes(gdr_Renderer& r) {
    const sesC_DisplayOptions& options = DisplayOptions();
    if (!options.GetSilhouettes() || ModeOneFrame(r)) return;
    // On a shaded page silhouettes go together with the black edges: without edges there are none,
    // and with them they are black too.
    if (options.GetRenderStyle() == sesC_DisplayOptions::kShaded && !options.GetEdgesOnShaded()) return;
    if (!SameCamera(SilhouetteCamera(), r.GetCamera())) gdr_Renderer::DeleteUnknownDL(m_DLs[kSilhouetteDL]);
    InView(r, m_Body, [&] {
        Cached(r, m_DLs[kSilhouetteDL], DisplayVersion(), DisplayListsOn(), [&] {
            const brp_PDOShown shown(*this);
            const int style = options.GetRenderStyle();
            if (style == sesC_DisplayOptions::kWireframe) m_DraftGC.Flush(r);
            r.SilhouetteColor(style == sesC_DisplayOptions::kShaded ? kBlack : RegularColor(0));
            DrawFaces(r, shown, true);
        });
    });
    SilhouetteCamera() = r.GetCamera();
}

void brp_PDO::DrawMarkers(gdr_Renderer& r) {
    // Markers are not recorded in a display list, since the visibility and on-screen length tested
    // below change with the view while the display version stays the same.
    InView(r, m_Body, [&] {
        const brp_PDOShown shown(*this);
        const gml_GeometricModel& model = *Model();
        const sesC_PickGC& pick = PickContext();
        if (m_VertexMark != 0 && pick.GetPickVertices()) {
            // Hidden vertices first with the depth switch set, then the visible ones.
            std::vector<std::array<double, 3>> hidden, visible;
            for (omi_BlkBitVectTrav t(shown.vertices); t; ++t) {
                if (VertexMarks(*t) & kAttachmentPt) continue;
                float xyz[3];
                if (!VertexPointView(*t, xyz)) continue;
                const g3d_Point p(xyz[0], xyz[1], xyz[2]);
                // The body's transform is in force here, so applying it takes the vertex out of
                // the model frame for the test. With a non-zero draw mode the test is skipped and
                // the vertex counts as visible.
                const bool seen = r.DrawMode() != 0 || r.IsPointVisible(r.Transform().Apply(p));
                (seen ? visible : hidden).push_back({xyz[0], xyz[1], xyz[2]});
            }
            // With the depth test off the markers of hidden vertices appear through the faces in
            // front of them. The test must be on again before the visible ones are drawn.
            r.SetDepthTest(false);
            for (const auto& p : hidden) Marker(r, 10, 1.0f, kYellow, p.data());
            r.SetDepthTest(true);
            for (const auto& p : visible) Marker(r, 10, 1.0f, kYellow, p.data());
        }
        if (m_VertexMark != 0 && DisplayOptions().GetShowVirtualVertices()) {
            // A virtual vertex is shown only together with the shown virtual edges; the set is the
            // same for each vertex, so it is built once ahead of the loop.
            const omi_BlkBitVect hosts = ShownVirtualEdges(shown);
            omi_BlkBitVect vertices;
            m_Body->GetVirtualVertices(vertices);
            for (omi_BlkBitVectTrav t(vertices); t; ++t) {
                float xyz[3];
                if (!m_Body->GetVirtualVertexPoint(*t, xyz) || !VirtualVertexShown(shown, hosts, xyz)) continue;
                const double p[3] = {xyz[0], xyz[1], xyz[2]};
                Marker(r, 10, 2.0f, kVirtualBlue, p);
            }
        }
        omi_BlkBitVect wires;
        m_Body->GetEdges(wires, 3);
        wires &= shown.edges;
        const auto* editor = dynamic_cast<const brp_DisplayEditor*>(GetEditor());
        for (omi_BlkBitVectTrav t(wires); t; ++t) {
            const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(static_cast<unsigned>(*t)));
            if (!coedge) continue;
            // These green markers do not depend on vertex marking; they appear whenever the wire
            // edge is shown.
            if (EdgeMarks(*t) & kAttachmentPt) {
                const std::vector<double> points = EdgePolyline(*t);
                if (!points.empty()) Marker(r, 8, 3.0f, kGreen, points.data());
            }
        }
        // The cast gives null when the editor is not a display editor, and the dots are then left
        // out.
        if (editor && editor->MarkNonMeshableBooleanEdges()) {
            for (omi_BlkBitVectTrav t(wires); t; ++t) {
                const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(static_cast<unsigned>(*t)));
                if (!coedge || !(EdgeMarks(*t) & kNonMeshable)) continue;
                const std::vector<double> points = EdgePolyline(*t);
                // A very short edge is hard to see as a line, so it gets a dot. A length of 17 at
                // scale 0.1 comes to 1.7 and is dotted; at scale 0.2 it is 3.4 and is not.
                if (!points.empty() && ScreenLength(r, points) <= 2.0) Marker(r, 10, 1.0f, kYellow, points.data());
            }
        }
    });
}

// The level indexes the record and flag arrays unchecked, so it must lie from 0 to 6. A level
// without a record draws nothing, even when its flag is set.
void brp_PDO::DrawHighlightLevel(gdr_Renderer& r, const brp_PDOShown& shown, int level) {
    const HighlightRecord* record = m_Highlights[level].get();
    if (!record) return;
    const gml_GeometricModel& model = *Model();
    const sesC_DisplayOptions& options = DisplayOptions();
    const g3d_Color color = HighlightColor(level);
    // Level 0 has a fixed thin width and takes its line pattern from the options; the higher
    // levels take their width from the options and use pattern 0.
    const float width = level > 0 ? options.GetHighlightWidth(level) : 0.7f;
    const int pattern = level > 0 ? 0 : options.GetLevel0LinePattern();
    const auto strip = [&](int e) {
        const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(static_cast<unsigned>(e)));
        if (!coedge) return;
        const std::vector<double> points = EdgePolyline(e);
        if (points.empty()) return;
        if (EdgeMarks(e) & kAttachmentPt) {
            Marker(r, 8, 3.0f, color, points.data());
            return;
        }
        r.SetColor(color);
        r.SetLineWidth(width, 0);
        r.SetLineStyle(pattern);
        DrawArray(r, gdr_Primitives::kLineStrip, points);
        // The dot is added to the line so that a tiny highlighted edge can be noticed. A polyline
        // of one point has length 0 and always gets it.
        if (ScreenLength(r, points) <= 2.0) Marker(r, 10, 2.0f, color, points.data());
    };
    // Outside the shaded style the highlighted faces also show their silhouettes.
    const bool silhouettes = options.GetSilhouettes() && options.GetRenderStyle() != sesC_DisplayOptions::kShaded &&
                             !ModeOneFrame(r);
    // DrawFaces takes its colour from the renderer's silhouette colour, so the highlight colour is
    // put there for the call and the former one restored. Narrowing a copy of shown keeps its
    // other settings and leaves the caller's set whole.
    const auto drawSilhouettes = [&](const omi_BlkBitVect& faces) {
        if (!silhouettes) return;
        brp_PDOShown only = shown;
        only.faces &= faces;
        const g3d_Color saved = r.GetSilhouetteColor();
        r.SilhouetteColor(color);
        DrawFaces(r, only, true);
        r.SilhouetteColor(saved);
    };
    // Flag value 1 highlights the whole page: every shown edge is drawn, and the record's own
    // edges, faces and cells are not consulted.
    if (m_LevelFlags[level] == 1) {
        for (omi_BlkBitVectTrav t(shown.edges); t; ++t) strip(*t);
        drawSilhouettes(shown.faces);
    } else {
        // Works on a copy, so adding the edges of cells and faces does not alter the record. The
        // bit set also removes duplicates: a box-shaped cell visits 6 faces with 4 edges each, 24
        // in all, but each of its 12 edges is drawn once.
        omi_BlkBitVect edges = record->edges;
        for (omi_BlkBitVectTrav c(record->cells); c; ++c) {
            omu_Varray<int> faces;
            model.CellFaces(static_cast<unsigned>(*c), faces);
            for (int f : faces) {
                omu_Varray<int> fe;
                model.FaceEdges(static_cast<unsigned>(f), fe);
                for (int e : fe) edges.Set(e);
            }
        }
        const int style = options.GetFaceHighlightStyle();
        // When filling is off, highlighted faces still show through their edges, and through
        // silhouettes where those apply.
        const bool fill = level != 6 && !ModeOneFrame(r) && !options.GetSideColors() && style != 3;
        const bool isolines = PickContext().GetFilters().faceIsolines;
        for (omi_BlkBitVectTrav t(record->faces); t; ++t) {
            omu_Varray<int> fe;
            model.FaceEdges(static_cast<unsigned>(*t), fe);
            // The edges are added before the face itself is tested, so a face outside the display
            // group still highlights those of its edges that are shown.
            for (int e : fe) edges.Set(e);
            if (!fill || !shown.faces.Test(*t)) continue;
            r.SetColor(Blend(r.GetBackgroundColor(), color));
            if (style == 0) {
                const std::vector<double> triangles = brp_PDOGeometry::FaceTriangles(model.GetFace(*t));
                // With the depth test off the fill is visible even where other faces lie in front.
                // Both switches are put back at once, because the edges drawn later expect the
                // normal state.
                r.SetPolygonOffset(true);
                r.SetDepthTest(false);
                DrawArray(r, gdr_Primitives::kTriangles, triangles);
                r.SetPolygonOffset(false);
                r.SetDepthTest(true);
            } else if (r.DrawMode() != 0) {
                continue;  // outlines and isolines are not drawn in flagged frames
            } else if (style == 1) {
                const std::vector<double> triangles = brp_PDOGeometry::FaceTriangles(model.GetFace(*t));
                // Nine values make one triangle, so 18 values give two loops, starting at 0 and 9.
                // Each triangle is closed on its own, which draws the face's triangulation.
                for (std::size_t i = 0; i + 8 < triangles.size(); i += 9)
                    DrawArray(r, gdr_Primitives::kLineLoop, std::vector<double>(triangles.begin() + long(i), triangles.begin() + long(i) + 9));
            } else if (isolines) {
                DrawIsolines(r, *t);
            }
        }
        drawSilhouettes(record->faces);
        // Applied after all edges are gathered, so those that came from cells and faces are held
        // to the display group as well.
        edges &= shown.edges;
        for (omi_BlkBitVectTrav t(edges); t; ++t) strip(*t);
        omi_BlkBitVect virtualEdges = record->virtualEdges;
        virtualEdges &= ShownVirtualEdges(shown);
        // DrawVirtualEdges sets no width of its own, and the edges before may have left none or
        // another one set.
        r.SetLineWidth(width, 0);
        DrawVirtualEdges(r, virtualEdges, color, pattern);
    }
    float size = 2.0f;
    for (omi_BlkBitVectTrav t(record->vertices); t; ++t) {
        if (!shown.vertices.Test(*t)) continue;
        float xyz[3];
        if (!VertexPointView(*t, xyz)) continue;
        const double p[3] = {xyz[0], xyz[1], xyz[2]};
        const bool attachment = (VertexMarks(*t) & kAttachmentPt) != 0;
        if (attachment) size = 3.0f;
        Marker(r, attachment ? 8 : 10, size, color, p);
    }
    if (m_LevelFlags[level] != 1) {
        const omi_BlkBitVect hosts = ShownVirtualEdges(shown);
        for (omi_BlkBitVectTrav t(record->virtualVertices); t; ++t) {
            float xyz[3];
            if (!m_Body->GetVirtualVertexPoint(*t, xyz) || !VirtualVertexShown(shown, hosts, xyz)) continue;
            const double p[3] = {xyz[0], xyz[1], xyz[2]};
            Marker(r, 10, size, color, p);
        }
    }
    // Returns width and style to their plain values, so the next level or pass does not inherit
    // this one's.
    r.SetLineWidth(1.0f, 0);
    r.SetLineStyle(0);
}

void brp_PDO::DrawIsolines(gdr_Renderer& r, int face) {
    const brp_Isolines* lines = m_Body->GetIsolines(face);
    if (!lines) return;
    const std::vector<gsl_Point>& points = lines->points.Items();
    std::size_t at = 0;
    // The points of all isolines lie in one run, and counts tells how many belong to each, so the
    // position carries on from line to line. Counts 3 and 2 over five points give points 0 to 2
    // and 3 to 4. If the counts ask for more points than there are, the lines end early.
    for (int k = 0; k < lines->counts.Size(); ++k) {
        std::vector<double> xyz;
        for (int i = 0; i < lines->counts[k] && at < points.size(); ++i, ++at) {
            const gsl_Point& p = points[at];
            xyz.insert(xyz.end(), {p.X(), p.Y(), p.Z()});
        }
        // Six values are two points, the least that makes a line; shorter runs are dropped.
        if (xyz.size() >= 6) DrawArray(r, gdr_Primitives::kLineStrip, xyz);
    }
}

void brp_PDO::DrawHighlights(gdr_Renderer& r) {
    const auto* editor = dynamic_cast<const gdy_CompositeEditor*>(GetEditor());
    const bool singleLevel = editor && editor->GetSingleLevelHighlight();
    InView(r, m_Body, [&] {
        if (singleLevel) {
            // The transient level alone, never from the list.
            DrawHighlightLevel(r, brp_PDOShown(*this), 6);
            return;
        }
        // The list is used only in frames with a non-zero draw mode; with draw mode 0 the levels
        // are drawn directly each time.
        const bool cache = DisplayListsOn() && r.DrawMode() != 0;
        Cached(r, m_DLs[kHighlightDL], DisplayVersion(), cache, [&] {
            const brp_PDOShown shown(*this);
            // Levels are drawn in ascending order, so a higher level goes over a lower one on a
            // shared edge. Level 6 is not included; it is drawn only in the single-level case
            // above.
            for (int level = 0; level <= 5; ++level) DrawHighlightLevel(r, shown, level);
        });
    });
}
