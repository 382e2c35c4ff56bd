/*
 * Draws a sketch: its grid, vertices, curves, dimensions and constraints, and gives the box they
 * fill. Load copies the sketch's transform and fills the display lists, and Draft then draws from
 * those lists, looking some objects up again in the sketch by id. Draft works out the hidden
 * curves and vertices before it draws them, and the later drawing steps read those two sets.
 * Session options decide what is shown. Coordinates stay in the sketch's plane; the placement
 * transform set on the renderer moves them into the model.
 */
#include "skc/impl/skc_PDO.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/g3d/g3d_Marker.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_DebugFlags.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {
// One set of options shared by the whole session, so a change there affects every sketch drawn.
skc_SessionOptions& Session() { return omi_Singleton<skc_SessionOptions>::Instance(); }

g3d_XForm ToXForm(const gsl_Matrix& m) {
    g3d_XForm x;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) x.SetM(r, c, m(r, c));
    return x;
}

g3d_Point G(double x, double y) { return g3d_Point(float(x), float(y), 0.0f, 1.0f); }

// One batch of separate segments, two points each.
void Segments(gdr_Renderer& r, const std::vector<g3d_Point>& ends) {
    if (ends.empty()) return;
    r.BeginPrimitive(1);
    for (const g3d_Point& p : ends) r.AddVertex(p);
    r.EndPrimitive(0);
}
}  // namespace

// Every constructed object counts in s_Live and the destructor takes it off again. With a null
// sketch nothing is loaded here.
skc_PDO::skc_PDO(skc_Sketch* sketch, skc_SketchType type) : m_Lists(sketch), m_Painter(this), m_Type(type) {
    ++s_Live;
    if (sketch) {
        SetSketch(sketch);
        Load();
    }
}

skc_PDO::~skc_PDO() { --s_Live; }

void skc_PDO::SetSketch(skc_Sketch* sketch) {
    // The options pointer refers into the sketch, so the two pointers change together. The lists
    // and the placement still describe the former sketch until Load or Rebuild runs.
    m_Sketch = sketch;
    m_Options = sketch ? &sketch->DisplayOptions() : nullptr;
}

void skc_PDO::Load() {
    if (!m_Sketch) return;
    m_Lists.Load(m_Sketch);
    m_HasPreSelection = false;
    const gsl_Matrix& t = *m_Sketch->RigidTransform();
    // The placement is a copy, so after the sketch's transform changes Draft goes on using the old
    // one until the next Load.
    m_Placement = ToXForm(t);
    // Column 2 of the transform is the sketch's normal and column 3 its origin; the identity gives
    // the normal (0, 0, 1) through (0, 0, 0). A normal of length zero is left undivided.
    g3d_Vector n(float(t(0, 2)), float(t(1, 2)), float(t(2, 2)));
    const double len = n.Length();
    if (len > 0) n = g3d_Vector(float(n.X() / len), float(n.Y() / len), float(n.Z() / len));
    m_Plane = g3d_Plane(g3d_Point(float(t(0, 3)), float(t(1, 3)), float(t(2, 3)), 1.0f), n);
}

void skc_PDO::Rebuild() {
    ClearSettings();
    m_Lists.Clear();
    if (m_Sketch) Load();
}

// Returns the display settings to their defaults, with grid snap and preselection taken from the
// session. The pick mask, pick flags and anchors are not assigned here.
void skc_PDO::ClearSettings() {
    m_VertexMarkerStyle = false;
    m_HasPreSelection = false;
    _rubberMode = 0;
    _chainHighlight = false;
    m_PreSelectOn = true;
    m_GridSnap = Session().m_SnapToGrid;
    SetPreSelectOn(Session().m_PreSelection);
}

void skc_PDO::SetPickFilter(std::uint32_t mask, std::uint32_t flags, bool third) {
    m_HasPreSelection = false;
    m_PickMask = mask;
    m_PickFlags = flags;
    m_PickFlag3 = third;
    // Needs bit 1 in the mask and bit 0x100 absent from the flags: mask 1 with flags 0 gives true,
    // mask 1 with flags 0x100 gives false. DrawVertices picks its marker by this.
    m_VertexMarkerStyle = (mask & 1u) && !(flags & 0x100u);
}

void skc_PDO::AnchorNthPoint(int n, const gsl_Point& point) {
    if (n < 0) return;
    // The point is inserted rather than replacing one, so later anchors move up by one. An index
    // past the end appends: with two anchors, n = 5 puts the point at index 2. A negative index is
    // ignored.
    const auto at = std::min<std::size_t>(std::size_t(n), m_Anchors.size());
    m_Anchors.insert(m_Anchors.begin() + std::ptrdiff_t(at), point);
    m_AnchorCount = std::max(m_AnchorCount, n + 1);
}

// A code with no case of its own, 6 among them, gives white.
g3d_Color skc_PDO::ColorOfCode(int code) {
    switch (code) {
        case 1: return {1, 1, 0, 1};
        case 2: return {0, 1, 1, 1};
        case 3: return {1, 0, 1, 1};
        case 4: return {0, 1, 0, 1};
        case 5: return {0, 0, 1, 1};
        case 7: return {1, 0, 0, 1};
        default: return {1, 1, 1, 1};
    }
}

std::string skc_PDO::DimensionFont(double h) {
    // The font name takes its size in tenths of a point, so a height of 12 gives 120. The small
    // addend keeps a product that falls just short of a whole number from losing a tenth to
    // truncation. A height that is not finite gives 0.
    const double tenfold = std::isfinite(h) ? std::trunc(10.0 * h + 1e-9) : 0.0;
    return "-*-helvetica-medium-r-*-*-*-" + std::to_string(static_cast<long long>(tenfold)) + "-*-*-*-*-iso8859-1";
}

double skc_PDO::PixelsToModel(const gdr_Renderer& r, double pixels, const gsl_Point& at) const {
    // The scale is in pixels per model unit at the given point: 8 pixels at scale 4 are 2 units.
    // Without a positive scale the pixel count is returned unchanged.
    const double scale = r.GetPixelScale(G(at.X(), at.Y()));
    return scale > 0 ? pixels / scale : pixels;
}

void skc_PDO::SetPlacementTransform(gdr_Renderer& r) const { r.SetTransform(&m_Placement, 1.0f, 1); }

void skc_PDO::DrawTextLabel(gdr_Renderer& r, const std::string& text, const gsl_Point& anchor, double dx, double dy,
                            double offsetPixels) const {
    const double L = PixelsToModel(r, offsetPixels, anchor);
    // The sign of z chooses the side of the line, so that text lands above it whichever way it
    // runs, or to the right of a vertical one. Direction (1, 0) keeps z = -1 and offsets by (0,
    // 1); direction (-1, 0) flips it and offsets the same way.
    double z = -1.0;
    const double tol = gsl_Util::GetTolerance();
    if (std::fabs(dx) < tol) {
        if (dy > 0) z = -z;
    } else if (dx < 0) {
        z = -z;
    }
    // d x (0, 0, z)
    double ox = dy * z, oy = -dx * z;
    // A zero direction has no perpendicular, so the label then stays on its anchor.
    const double len = std::hypot(ox, oy);
    if (len > 0) ox *= L / len, oy *= L / len;
    gsl_Point at(anchor.X() + ox, anchor.Y() + oy, 0.0);
    const double half = PixelsToModel(r, gdr_Renderer::TextWidth(text) / 2.0, at);
    r.DrawText(atr_String(text), G(at.X() - half, at.Y()), 0);
}

void skc_PDO::Draft(gdr_Renderer& r) {
    if (!m_Sketch) return;
    // The renderer's layer is saved here and put back at the end; the grid is drawn on layer 2 and
    // the rest on layer 1.
    const int layer = r.Layer();
    SetPlacementTransform(r);
    r.SetColor({0.0f, 0.5f, 1.0f, 1.0f});
    r.SetLayer(2);
    DrawGrid(r);
    r.SetLayer(1);
    // Has to precede the drawing below, which reads the hidden sets and would otherwise use those
    // of the previous draft.
    ComputeHidden();
    r.SetColor({1, 1, 1, 1});
    if (m_Type != kNoVertexMarkers) DrawVertices(r);
    DrawGeometry(r);
    DrawDimensions(r);
    DrawConstraints(r);
    if (typ_DebugFlags::GetDebugFlags(814) > 2) DrawDebugLabels(r);
    r.SetFont(kSketchFont);
    r.SetLayer(layer);
}

void skc_PDO::DrawGrid(gdr_Renderer& r) {
    const skc_DisplayOptions& o = *m_Options;
    // Drawn before the test of _showGrid, so the background image appears even with the grid off.
    if (!o._backgroundImage.IsEmpty()) r.DrawImage(o._backgroundImage);
    if (!o._showGrid) return;
    const double g = o._gridSize;
    const double h = o._sheetSize / 2.0;
    // A spacing that is not a positive number gives no grid lines, only the axes over the sheet.
    const bool spaced = std::isfinite(g) && g > 0.0 && std::isfinite(h) && h > 0.0;
    // Held as long long because the frequency is multiplied by ten, possibly several times, below.
    long long f = std::max(1, o._gridFrequency);
    double reach = std::isfinite(h) ? std::fabs(h) : 0.0;
    if (spaced) {
        if (g / h < 0.0001) f *= 10;
        // Rounds half the sheet to the nearest whole number of spacings: with h = 100, a spacing
        // of 10 gives 100 and a spacing of 30 gives 90.
        reach = std::floor((h + g / 2.0) / g) * g;
    }
    const bool gridFrame = !m_Sketch->SketchToGridTransform().IsIdentity();
    if (gridFrame) {
        // The grid can have a frame of its own within the sketch. The plain placement is set again
        // before the grid ends, since everything after it is in sketch coordinates.
        const g3d_XForm frame = m_Placement * ToXForm(m_Sketch->SketchToGridTransform());
        r.SetTransform(&frame, 1.0f, 1);
    }
    g3d_Color bg;
    r.GetBackgroundColor(bg);
    r.BeginGrid(0);
    const double t = gsl_Util::GetTolerance();
    if (spaced) {
        const double steps = reach / (g * double(f));  // major lines each side of the axes
        if (o._showMinorGrid) {
            const int m = Session().m_MinorGridDivisions;
            const double w = PixelsToModel(r, std::min(r.GetWindowWidth(), r.GetWindowHeight()), gsl_Point(0, 0, 0));
            const double n = std::floor(w / (g * double(f)));
            const double spacing = g * double(f) / m;
            // Minor lines appear only when the window's shorter side spans fewer than three whole
            // major intervals, and only while their number on each side of an axis stays within
            // half of kMaxGridLines.
            if (m > 1 && n <= 2 && steps * m <= kMaxGridLines / 2) {
                r.SetColor({0.4f * bg.R(), 0.4f * bg.G() + 0.3f, 0.4f * bg.B() + 0.6f, 1.0f});
                r.SetLineStyle(2);
                std::vector<g3d_Point> ends;
                for (long long k = 1; k * spacing < reach + t; ++k) {
                    // Every m-th minor position falls on a major line and is left to the major
                    // pass. With g = 10, f = 5 and m = 5 the minor spacing is 10, and k = 5 at 50
                    // is skipped.
                    if (k % m == 0) continue;
                    const double e = k * spacing;
                    ends.insert(ends.end(), {G(e, -reach), G(e, reach), G(-e, -reach), G(-e, reach),
                                             G(-reach, -e), G(reach, -e), G(-reach, e), G(reach, e)});
                }
                Segments(r, ends);
            }
        }
        // The colour follows the background: black gives (0, 0.4, 0.8) and white gives (0.2, 0.6,
        // 1).
        r.SetColor({0.2f * bg.R(), 0.2f * bg.G() + 0.4f, 0.2f * bg.B() + 0.8f, 1.0f});
        r.SetLineStyle(0);
        // Too fine to show: thinned tenfold until the sheet holds at most kMaxGridLines a way.
        while (2.0 * reach / (g * double(f)) > kMaxGridLines) f *= 10;
        std::vector<g3d_Point> ends;
        const long long last = static_cast<long long>(std::floor((reach + t) / g));
        // Starts on a multiple of f so that the lines lie evenly about the axes: last = 10 with f
        // = 3 runs from -9 to 9. Zero is skipped because the axes are drawn separately below.
        for (long long i = -(last - last % f); i <= last; i += f) {
            if (i == 0 || double(i) * g >= reach + t) continue;
            const double x = double(i) * g;
            ends.insert(ends.end(), {G(x, -reach), G(x, reach), G(-reach, x), G(reach, x)});
        }
        Segments(r, ends);
    }
    r.SetColor({0.2f * bg.R(), 0.2f * bg.G() + 0.4f, 0.2f * bg.B() + 0.8f, 1.0f});
    r.SetLineWidth(0.5f, 0);
    r.SetLineStyle(3);
    Segments(r, {G(0, -reach), G(0, reach), G(-reach, 0), G(reach, 0)});
    r.SetLineWidth(0.0f, 0);
    SetPlacementTransform(r);
    r.EndGrid();
    r.SetLineStyle(0);
}

void skc_PDO::ComputeHidden() {
    m_HiddenGeoms.clear();
    m_HiddenVertices.clear();
    // With construction geometry shown, both sets stay empty and nothing is held back on their
    // account.
    if (Session().m_ShowConstructionGeometry) return;
    for (const auto& [id, rec] : m_Lists.Geoms())
        if (rec->drawType == skc_DrawType::CONS || rec->drawType == skc_DrawType::TEMP_CONS ||
            rec->drawType == skc_DrawType::USER_CONS)
            m_HiddenGeoms.insert(id);
    // Needs the complete set of hidden curves from the loop above. A vertex is hidden only if all
    // its owners are: one shared by a hidden and a visible curve stays. Temporary construction
    // curves do not start this test for their vertices, but they do count as hidden owners.
    for (int id : m_HiddenGeoms) {
        const skc_Geom* curve = m_Lists.Geoms().at(id)->curve;
        if (!curve || m_Lists.Geoms().at(id)->drawType == skc_DrawType::TEMP_CONS) continue;
        for (int i = 0; i < curve->NmrVertices(); ++i) {
            const skc_Vertex* v = curve->ConstGetVertex(i);
            if (!v) continue;
            bool all = true;
            for (int owner : v->GetOwnerIds())
                if (!m_HiddenGeoms.count(owner)) all = false;
            if (all) m_HiddenVertices.insert(v->GetID());
        }
    }
}

void skc_PDO::DrawVertices(gdr_Renderer& r) {
    for (const auto& [id, rec] : m_Lists.Vertices()) {
        // With bit 2 of the pick flags set, only records of display kind 1 are drawn.
        if ((m_PickFlags & 2u) && rec->displayKind != 1) continue;
        if (m_HiddenVertices.count(id)) continue;
        const skc_Vertex* v = m_Sketch->ConstGetVertex(id);
        g3d_Color color{1, 1, 1, 1};
        const bool spot = v && v->IsSpot();
        if (spot) color = v->IsTwistCenter() ? g3d_Color{0, 0, 1, 1} : g3d_Color{1, 0, 1, 1};
        // Comes after the spot colours so that a highlight overrides them.
        if (rec->highlight) color = {1, 0, 0, 1};
        r.SetColor(color);
        if (spot) {
            r.SetMarkerScale(4.0f);
            r.DrawMarker(g3d_Marker(8), rec->position, 9);
            continue;
        }
        if (rec->highlight && m_VertexMarkerStyle) {
            r.DrawMarker(g3d_Marker(1), rec->position, 9);
            r.SetMarkerScale(2.5f);
        } else {
            r.SetMarkerScale(1.5f);
        }
        r.DrawMarker(g3d_Marker(m_VertexMarkerStyle ? 5 : 4), rec->position, 9);
    }
}

void skc_PDO::DrawGeometry(gdr_Renderer& r) {
    const bool construction = Session().m_ShowConstructionGeometry;
    r.SetLineStyle(0);
    r.SetLineWidth(0.0f, 0);
    for (const auto& [id, rec] : m_Lists.Geoms()) {
        bool changed = false;
        if (rec->drawType == skc_DrawType::TEMP_CONS) continue;
        if (rec->drawType == skc_DrawType::BG) r.SetLineStyle(2), changed = true;
        if (m_HiddenGeoms.count(id)) continue;
        if (rec->drawType == skc_DrawType::CONS || rec->drawType == skc_DrawType::USER_CONS) {
            if (!construction) continue;
            r.SetLineStyle(1), changed = true;
        } else if (rec->drawType == skc_DrawType::PREVIEW) {
            r.SetLineStyle(2), changed = true;
        }
        const auto* line = dynamic_cast<const skc_Line*>(rec->curve);
        const auto* cline = dynamic_cast<const skc_ConstructionLine*>(rec->curve);
        // Centre lines, plain or construction, follow the construction geometry option, whatever
        // the draw type of their record.
        if ((line && line->IsCenterLine()) || (cline && cline->IsCenterLine())) {
            if (!construction) continue;
            r.SetLineStyle(3);
            r.SetLineWidth(0.5f, 0);
            changed = true;
        }
        // Highlighted and preview curves are red regardless of their colour code.
        const bool red = rec->highlight || rec->drawType == skc_DrawType::PREVIEW;
        r.SetColor(red ? g3d_Color{1, 0, 0, 1} : ColorOfCode(rec->colorCode));
        if (rec->pointCount > 0) r.DrawPoints(3, rec->pointCount, rec->points.data());
        if (changed) {
            r.SetLineStyle(0);
            r.SetLineWidth(0.0f, 0);
        }
    }
}

void skc_PDO::DrawDimensions(gdr_Renderer& r) {
    if (!Session().m_ShowDimensions) return;
    const bool anyHidden = !m_HiddenGeoms.empty() || !m_HiddenVertices.empty();
    for (const auto& [id, rec] : m_Lists.Dims()) {
        const skc_Dim* dim = m_Sketch->ConstGetDimension(id);
        if (!dim) continue;
        bool hidden = false;
        if (anyHidden) {
            // One hidden entity is enough to hide the dimension. Vertices and curves are looked up
            // in separate sets, so the entity's class has to be settled before its id is tested.
            for (int i = 0; i < dim->NmrEntities() && !hidden; ++i) {
                const skc_Entity* e = dim->GetEntity(i);
                if (!e) continue;
                if (dynamic_cast<const skc_Vertex*>(e))
                    hidden = m_HiddenVertices.count(e->GetID()) != 0;
                else
                    hidden = m_HiddenGeoms.count(e->GetID()) != 0;
            }
        }
        if (!hidden) DrawDimension(r, *dim, false);
    }
}

void skc_PDO::DrawConstraints(gdr_Renderer& r) {
    if (!Session().m_ShowConstraints) return;
    SetPlacementTransform(r);
    r.SetLineWidth(0.0f, 0);
    // Recording is on only while the painter draws the constraints, and goes off again after the
    // loop.
    m_Lists.SetRecording(true);
    const bool anyHidden = !m_HiddenGeoms.empty() || !m_HiddenVertices.empty();
    omi_BlkBitVect hiddenGeoms, hiddenVertices;
    for (int id : m_HiddenGeoms)
        if (id >= 0) hiddenGeoms.Set(id);
    for (int id : m_HiddenVertices)
        if (id >= 0) hiddenVertices.Set(id);
    std::set<int> suppressed;
    for (int id : m_Sketch->GetConstraintIds(true)) {
        const skc_Constraint* c = m_Sketch->ConstGetConstraint(id);
        if (!c) continue;
        if (anyHidden) {
            // Suppression passes from parent to child: if constraint 3 is suppressed and has child
            // 8, then 8 is skipped and its own children are added in turn. This relies on a parent
            // coming before its children in the id list.
            if (suppressed.count(id)) {
                for (int child : c->GetChildIds()) suppressed.insert(child);
                continue;
            }
            if (c->IsConstrainingAnyOfThese(hiddenGeoms, hiddenVertices, *m_Sketch)) {
                suppressed.insert(id);
                for (int child : c->GetChildIds()) suppressed.insert(child);
                continue;
            }
        }
        m_Painter.DrawConstraint(r, *c);
    }
    m_Lists.SetRecording(false);
}

void skc_PDO::DrawDebugLabels(gdr_Renderer& r) {
    r.SetColor({0, 1, 0, 1});
    for (const auto& [id, rec] : m_Lists.Geoms()) {
        if (m_HiddenGeoms.count(id) || rec->pointCount == 0) continue;
        const auto& p = rec->points;
        // The label sits at the point itself, halfway between two points, or at the middle entry
        // of a longer list: index 2 of 5.
        gsl_Point at = rec->pointCount == 1 ? gsl_Point(p[0].X(), p[0].Y(), 0)
                       : rec->pointCount == 2
                           ? gsl_Point((p[0].X() + p[1].X()) / 2.0, (p[0].Y() + p[1].Y()) / 2.0, 0)
                           : gsl_Point(p[std::size_t(rec->pointCount / 2)].X(), p[std::size_t(rec->pointCount / 2)].Y(), 0);
        DrawTextLabel(r, std::to_string(id), at, 1, 0, 4);
    }
    r.SetColor({1, 0, 1, 1});
    for (const auto& [id, rec] : m_Lists.Vertices()) {
        if (m_HiddenVertices.count(id)) continue;
        DrawTextLabel(r, std::to_string(id), gsl_Point(rec->position.X(), rec->position.Y(), 0), 1, 0, 4);
    }
}

gsl_BBox skc_PDO::GetBBox(bool geometryOnly) const {
    gsl_BBox box = m_Lists.Box();
    if (!m_Sketch) return box;
    if (!geometryOnly) {
        const double tol = gsl_Util::GetTolerance();
        const bool axisym = m_Sketch->GetViewType() == skc_ViewEnm::AXISYMVIEW;
        // An empty box counts as size -1, so it takes the sheet-based branch below along with a
        // box that has shrunk to a point.
        const double size = box.IsEmpty() ? -1.0 : box.Size();
        if (axisym && size > tol) {
            const gsl_Point c = box.Center();
            // An axisymmetric view also takes in the axis at x = 0, at the height of the box's
            // centre.
            box.Add(gsl_Point(0.0, c.Y(), c.Z()));
        }
        if (size <= tol) {
            // With nothing to measure, the box covers the middle third of the sheet: a size of 60
            // gives -10 to 10 each way, or 0 to 10 in an axisymmetric view.
            const double s = m_Options->_sheetSize;
            box.Add(axisym ? gsl_Point(0, 0, 0) : gsl_Point(-s / 6, -s / 6, 0));
            box.Add(gsl_Point(s / 6, s / 6, 0));
        }
    }
    // Leaves room for dimensions by moving each corner 5 percent further from the centre: 0 to 10
    // becomes -0.25 to 10.25. This applies with geometryOnly as well.
    if (m_Sketch->NmrDimensions() > 0 && Session().m_ShowDimensions && !box.IsEmpty()) {
        const gsl_Point c = box.Center(), lo = box.Min(), hi = box.Max();
        auto away = [&](const gsl_Point& p) {
            return gsl_Point(c.X() + 1.05 * (p.X() - c.X()), c.Y() + 1.05 * (p.Y() - c.Y()), c.Z() + 1.05 * (p.Z() - c.Z()));
        };
        box = gsl_BBox(away(lo), away(hi));
    }
    // The box is built in sketch coordinates and moved into the model only here, by the sketch's
    // current transform and not the copy Load made.
    return box.Transform(*m_Sketch->RigidTransform());
}
