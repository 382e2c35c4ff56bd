#pragma once
// skc_PDO: the viewport display object of the sketch being edited. It keeps the sketch's display
// lists and draws them into the viewer's renderer: background picture, grid, vertices, curves,
// dimensions, constraint symbols and (debugging) the ids. Drawing reads only the display lists,
// which are as fresh as the last Load.
#include <cstdint>
#include <set>
#include <string>

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Plane.h"
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_XForm.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/gru/gru_HitList.h"
#include "app/mem/mem_AllocationOperators.h"
#include "skc/impl/skc_HitRecord.h"
#include "skc/impl/skc_SketchDO.h"
#include "skc/impl/skc_SymbolPainter.h"

class gdr_ASelector;
class gdr_Renderer;
class skc_Dim;
class skc_DisplayOptions;
class skc_Geom;
class skc_Sketch;
class skc_Vertex;

class skc_PDO {
public:
    enum skc_SketchType : int { kSketchEditor = 100, kNoVertexMarkers = 101 };
    // Grid lines drawn per direction at most: a grid far finer than the sheet would otherwise
    // flood the renderer (the axes are drawn in any case).
    static constexpr int kMaxGridLines = 10000;
    static constexpr const char* kSketchFont = "-*-helvetica-medium-r-*-*-*-120-*-*-*-*-iso8859-1";

    skc_PDO(skc_Sketch* sketch, skc_SketchType type);
    ~skc_PDO();
    skc_PDO(const skc_PDO&) = delete;
    // Display objects alive in the process (their owners must delete each exactly once).
    static int LiveCount() { return s_Live; }
    skc_PDO& operator=(const skc_PDO&) = delete;

    void SetSketch(skc_Sketch* sketch);
    skc_Sketch* GetSketch() const { return m_Sketch; }
    // Rebuilds the display lists and takes the placement; needs a sketch.
    void Load();
    void Rebuild();
    void ClearSettings();
    void SetPickFilter(std::uint32_t mask, std::uint32_t flags, bool third);
    void SetPreSelectOn(bool on) { m_PreSelectOn = on; }
    void AnchorNthPoint(int n, const gsl_Point& point);

    // Draws the whole sketch; nothing without a sketch.
    void Draft(gdr_Renderer& renderer);
    // What is drawn, in model coordinates (geometryOnly: the display lists' box alone).
    gsl_BBox GetBBox(bool geometryOnly) const;

    // Draws one dimension: arrows, dimension line or arc, extension lines (not with `preview`)
    // and the label.
    void DrawDimension(gdr_Renderer& renderer, const skc_Dim& dim, bool preview);

    // n pixels as a model length at a point of the sketch.
    double PixelsToModel(const gdr_Renderer& renderer, double pixels, const gsl_Point& at) const;
    // Draws a text beside an anchor: centred above it for a non-vertical direction, to the right of
    // a vertical one, `offset` pixels away.
    void DrawTextLabel(gdr_Renderer& renderer, const std::string& text, const gsl_Point& anchor, double dx,
                       double dy, double offsetPixels) const;
    void SetPlacementTransform(gdr_Renderer& renderer) const;

    static g3d_Color ColorOfCode(int code);
    // The label font for a dimension text height: the size field is the integer part of 10 h.
    static std::string DimensionFont(double textHeight);

    skc_SymbolPainter& SymbolPainter() { return m_Painter; }
    skc_SketchDO& DisplayLists() { return m_Lists; }
    const skc_SketchDO& DisplayLists() const { return m_Lists; }
    const g3d_XForm& Placement() const { return m_Placement; }
    const g3d_Plane& SketchPlane() const { return m_Plane; }
    skc_SketchType SketchType() const { return m_Type; }
    std::uint32_t PickMask() const { return m_PickMask; }
    std::uint32_t PickFlags() const { return m_PickFlags; }
    bool VertexMarkerStyle() const { return m_VertexMarkerStyle; }
    bool HasPreSelection() const { return m_HasPreSelection; }
    bool PreSelectOn() const { return m_PreSelectOn; }
    bool GridSnap() const { return m_GridSnap; }
    int AnchorCount() const { return m_AnchorCount; }
    const std::vector<gsl_Point>& Anchors() const { return m_Anchors; }

    // --- picking (skc_PDOPick.cpp)
    // A hit of the viewer's hit list naming one sketch item.
    class Hit : public gru_HitList::Hit, public mem_AllocationOperators {
    public:
        Hit(const skc_HitRecord& record, skc_PDO& pdo) : gru_HitList::Hit(0.0f), m_Record(record), m_PDO(pdo) {}
        gru_HitList::Hit* Copy() const override { return new Hit(m_Record, m_PDO); }
        // Appends the record to the selection list, or in deselect mode removes its first match.
        void Select();
        void Highlight(bool on, int) { m_PDO.HighlightHit(m_Record, on); }
        // Whether it names what is pre-selected.
        bool HitDetected(gdr_ASelector&) const;
        const skc_HitRecord& Record() const { return m_Record; }

    private:
        skc_HitRecord m_Record;
        skc_PDO& m_PDO;
    };

    void PreSelect(gdr_ASelector& selector);
    void Pick(gdr_ASelector& selector);
    void RepopulateHitlist();
    void Highlight();
    void HighlightHit(const skc_HitRecord& record, bool on);
    void AppendSelection(const skc_HitRecord& record);
    void ClearSelection();
    const skc_HitRecord& PreSelection() const { return m_PreSelection; }
    // Makes a record the current pre-selection, as PreSelect does when it finds one (a procedure
    // that puts back what was under the cursor; tests).
    void SetPreSelection(const skc_HitRecord& record, unsigned snapKind) {
        m_PreSelection = record;
        m_SnapKind = snapKind;
        m_HasPreSelection = true;
    }
    unsigned SnapKind() const { return m_SnapKind; }
    // The cursor of the selector on the sketch plane, in sketch coordinates.
    gsl_Point CursorInSketch(const gdr_Renderer& selector) const;
    // The nearest grid point (grid frame) of a sketch point; with `force` however far, otherwise
    // only within 3 pixels. A grid size that is not a positive number never moves the point.
    gsl_Point SnapToGrid(const gdr_Renderer& renderer, const gsl_Point& p, bool force) const;

    // --- cursor feedback (skc_PDOOverlay.cpp)
    // The overlay of a cursor move: snap and pre-selection marks, then the rubber-band preview.
    void Sketch(gdr_Renderer& renderer);
    gsl_Point MapCursorToSketchGSL(const gdr_Renderer& renderer) const { return CursorInSketch(renderer); }
    // The same point in the viewer's single precision (weight 1).
    g3d_Point MapCursorToSketchG3D(const gdr_Renderer& renderer) const {
        const gsl_Point p = CursorInSketch(renderer);
        return g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()), 1.0f);
    }
    // Mode 28's choice: 15 (vertical) when p is level between the vertices and beside both, 13
    // (horizontal) when it is between them in x and above or below both, else 20 (aligned).
    int GetDynamicRubberMode(const gsl_Point& p) const;
    // The coordinate read-out at the top of the viewport.
    void DrawXYPos(gdr_Renderer& renderer) const;
    const gsl_Point& CursorSketchPoint() const { return m_CursorSketch; }
    bool AntiClockwise() const { return m_AntiClockwise; }

    skc_Vertex* _firstVertex = nullptr;
    skc_Vertex* _secondVertex = nullptr;
    skc_Geom* _firstGeom = nullptr;
    skc_Geom* _secondGeom = nullptr;
    gsl_Vector _tangent;

    std::vector<skc_HitRecord>* _selectionList = nullptr;
    gru_HitList* _hitList = nullptr;
    bool _deselectMode = false;

    // Public settings of the sketching procedures.
    int _rubberMode = 0;
    bool _suppressOverlay = false;
    gsl_Point _firstAnchor, _secondAnchor;
    bool _showCoordinates = false;
    bool _chainHighlight = false;

private:
    void DrawGrid(gdr_Renderer& renderer);
    void ComputeHidden();
    void DrawVertices(gdr_Renderer& renderer);
    void DrawGeometry(gdr_Renderer& renderer);
    void DrawDimensions(gdr_Renderer& renderer);
    void DrawConstraints(gdr_Renderer& renderer);
    void DrawDebugLabels(gdr_Renderer& renderer);
    bool GeomPasses(const skc_DisplayGeom& rec) const;
    bool VertexPasses(const skc_DisplayVertex& rec) const;
    bool TestGeom(gdr_ASelector& selector, const skc_DisplayGeom& rec);
    bool TestPoint(gdr_ASelector& selector, const g3d_Point& p);
    bool ChooseVertex(gdr_ASelector& selector, skc_HitRecord& best);
    bool CurveSnap(gdr_ASelector& selector);
    // A point of the curve on a grid line through the grid point nearest P (the cursor), or
    // the foot of P pulled onto a grid line for a guide line along it; false when neither is
    // within 3 pixels.
    bool GridPointOnCurve(const gdr_Renderer& renderer, const skc_DisplayGeom& rec, const gsl_Point& P, double s3,
                          gsl_Point& at) const;
    void AddHit(const skc_HitRecord& record);

    skc_Sketch* m_Sketch = nullptr;
    const skc_DisplayOptions* m_Options = nullptr;
    skc_SketchDO m_Lists;
    skc_SymbolPainter m_Painter;
    g3d_XForm m_Placement;
    std::uint32_t m_PickMask = 0;
    std::uint32_t m_PickFlags = 0;
    bool m_PickFlag3 = true;
    bool m_VertexMarkerStyle = false;
    g3d_Plane m_Plane;
    bool m_HasPreSelection = false;
    bool m_PreSelectOn = true;
    bool m_GridSnap = false;
    std::vector<gsl_Point> m_Anchors;
    int m_AnchorCount = 0;
    skc_SketchType m_Type = kSketchEditor;
    std::set<int> m_HiddenGeoms, m_HiddenVertices;
    void DrawRubberBand(gdr_Renderer& renderer);
    void DrawPreviewCurve(gdr_Renderer& renderer, const skc_Geom& curve) const;
    void DrawFlavourMark(gdr_Renderer& renderer);
    void TrackArcDirection(const gdr_Renderer& renderer, const gsl_Point& centre, const gsl_Point& start);
    skc_HitRecord m_PreSelection;
    gsl_Point m_CursorSketch;
    bool m_AntiClockwise = false;
    bool m_Near = true;
    gsl_Vector m_ArcDirection;
    static inline int s_ArcCalls = 0;
    unsigned m_SnapKind = 0;
    static inline int s_Live = 0;
};
