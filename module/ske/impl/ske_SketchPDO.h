#pragma once
// ske_SketchPDO: the display object of one old sketch, through which the viewer draws the sketch
// and picks in it. It never changes the sketch's entities. Load takes a flat snapshot in the
// sketch's own plane coordinates (one record per displayed geometry with its display points,
// per displayed vertex, per interesting point, per displayed dimension); drawing and picking
// read only that snapshot, the sketch's settings and the members the owner sets between calls.
//
// ske_SketchPDO.cpp: construction, Load, boxes, the cursor on the sketch plane, the grid snap and
// the static drawing; ske_SketchPDODims.cpp: dimensions and ids; ske_SketchPDOPick.cpp:
// pre-selection, picking, hits and the selection list; ske_SketchPDOSketch.cpp: the interactive
// drawing (previews, highlight, guide symbols, read-out).
//
// Process-wide (shared by every display object, unlocked): the snap setting, the vertex-pick
// flag, the pre-selection-done flag and the redraw counter of the three-point arc hint.
#include <string>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Plane.h"
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_XForm.h"
#include "app/gru/gru_HitList.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

class atr_String;
class gdr_ASelector;
class gdr_Renderer;
class ske_Dim;
class ske_Geom;
class ske_SkVertex;
class ske_Sketch;

class ske_SketchPDO {
public:
    enum ske_SketchType : int { kOrdinary = 100, kPlain = 101 };
    // Component types: the bits of the pick filter.
    enum : int { kVertex = 1, kGeometry = 2, kDimension = 4, kPoint = 8 };
    // The index of a free point, a cursor position that is no interesting point.
    static constexpr int kFreePoint = 2147483647;
    // Grid positions per direction drawn at most; past it only the axes are drawn.
    static constexpr double kMaxGridPositions = 1.0e6;
    static constexpr const char* kSketchFont = "-*-helvetica-medium-r-*-*-*-120-*-*-*-*-iso8859-1";

    // One pickable entity: the unit of pre-selection, of hits and of the selection list. index is
    // the record index (index form) or the entity id (id form); geomId only for points.
    struct Component {
        int type = 0;
        int index = 0;
        gsl_Point point;
        int geomId = 0;
    };
    struct Geom {
        ske_Geom* geometry = nullptr;
        std::vector<g3d_Point> points;
        int id = 0;
        int colour = 0;
        int drawType = 0;
        bool selected = false;
    };
    struct Vertex {
        g3d_Point position;
        int id = 0;
        int kind = 1;  // 2 when the first owner is BACKGROUND
        bool selected = false;
    };
    struct Point {
        g3d_Point position;
        gsl_Point point;
        int id = 0;
        int geomId = 0;
        int kind = 1;
        g3d_Point second;
        bool selected = false;
        int flavour = 0;
    };
    struct Dim {
        std::vector<g3d_Point> points;  // an angular dimension's arc
        g3d_Point textPoint;
        double textAngle = 0.0;
        int id = 0;
        int colour = 0;
        bool selected = false;
    };

    // A viewer hit naming one component of one display object.
    class Hit : public gru_HitList::Hit {
    public:
        Hit(const Component& component, ske_SketchPDO& pdo, bool indexForm);
        ~Hit() override;
        gru_HitList::Hit* Copy() const override;
        // Appends the component in id form to the selection list; the hit itself becomes id form
        // (its component takes the id too, so that later lookups agree with the flag).
        void Select(int unused = 0);
        void Highlight(bool on, int unused = 0);
        bool HitDetected(gdr_ASelector& selector) const;
        const Component& GetComponent() const { return m_Component; }
        bool IndexForm() const { return m_IndexForm; }

    private:
        // The record index the component names (-1 for none).
        int RecordIndex() const;
        Component m_Component;
        ske_SketchPDO& m_Pdo;
        bool m_IndexForm;
    };

    ske_SketchPDO(const ske_Sketch& sketch, ske_SketchType type);
    ~ske_SketchPDO();
    ske_SketchPDO(const ske_SketchPDO&) = delete;
    ske_SketchPDO& operator=(const ske_SketchPDO&) = delete;

    void Load();
    const ske_Sketch& GetSketch() const { return *_sketch; }
    gsl_BBox GetBBox() const;
    void GetObsoleteBBox(float box[2][3]) const;
    void Draft(gdr_Renderer& renderer) const;
    static int getOldSnap();
    static void setOldSnap(int snap);

    // --- picking and selection (ske_SketchPDOPick.cpp)
    void SetPickFilter(unsigned int kinds, unsigned int flags, unsigned int duplicates);
    void PreSelect(gdr_ASelector& selector);
    void Pick(gdr_ASelector& selector, gru_HitList& hits);
    void ClearSelection() { _nmrSelected = 0; }
    int GetNumSelected() const { return _nmrSelected; }
    const Component* GetSelection(int i) const;
    void AppendSelection(const Component& component);
    void RepopulateHitlist(gru_HitList& hits);
    void RemoveSelection(gru_HitList& list, gru_HitList& other);
    int SelectionCapacity() const { return _selectionCapacity; }

    // --- interactive drawing (ske_SketchPDOSketch.cpp)
    void Sketch(gdr_Renderer& renderer);
    void DrawXYPos(gdr_Renderer& renderer) const;
    void AnchorNthPoint(int n, const gsl_Point& point);

    // --- the snapshot, read by tests and the viewer
    int NmrGeoms() const { return _nmrGeoms; }
    int NmrVertexRecords() const { return _nmrVertices; }
    int NmrPointRecords() const { return _nmrPoints; }
    int NmrDimRecords() const { return _nmrDims; }
    const Geom& GeomRecord(int i) const { return _geomRecords[static_cast<std::size_t>(i)]; }
    const Vertex& VertexRecord(int i) const { return _vertexRecords[static_cast<std::size_t>(i)]; }
    const Point& PointRecord(int i) const { return _pointRecords[static_cast<std::size_t>(i)]; }
    const Dim& DimRecord(int i) const { return _dimRecords[static_cast<std::size_t>(i)]; }
    int VertexCapacity() const { return _vertexCapacity; }
    int PointCapacity() const { return _pointCapacity; }
    // min x, min y, max x, max y.
    const float* Box() const { return _box; }
    bool Preselected() const { return _preselected; }
    const Component& Preselection() const { return _preselection; }
    const gsl_Point& CursorPoint() const { return *_cursorPoint; }
    bool Clockwise() const { return _clockwise; }
    const gsl_Vector& ArcHintVector() const { return _arcHint; }
    static void ResetArcHintCounter();
    int FindGeomRecord(int id) const;
    int FindVertexRecord(int id) const;
    int FindPointRecord(int id) const;
    int FindDimRecord(int id) const;
    bool IsForegroundGeom(int i) const;
    gsl_Point MapCursorToSketchGSL(const gdr_Renderer& renderer) const;
    float PixelsToLength(const gdr_Renderer& renderer, float n) const;
    gsl_Point SnapToGrid(const gsl_Point& p, const gdr_Renderer& renderer, bool force) const;
    static void ColorFromIndex(g3d_Color& color, int index);
    // Texts built from stored values, safe for any value: the dimension font for a text height
    // (the integer part of ten times it, clamped to the int range, NaN as 0) and the read-out
    // number with a precision clamped to 0 .. 15.
    static std::string DimensionFont(double textHeight);
    static std::string FormatReadout(double value, int digits);

    // --- owner members, set between calls
    cow_List<int> _hiddenKeys;
    g3d_Point _cursor;
    bool _preselectOn = true;
    bool _snapOn = false;
    int _mode = 0;
    bool _frozen = false;
    gsl_Point _anchor1, _anchor2;
    gsl_Vector _tangent;
    bool _chain = false;
    ske_SkVertex* _refVertex1 = nullptr;
    ske_SkVertex* _refVertex2 = nullptr;
    ske_Geom* _refGeom1 = nullptr;
    ske_Geom* _refGeom2 = nullptr;

private:
    friend class Hit;
    void LoadGeoms();
    void LoadDims();
    void LoadVertices();
    void LoadPoints();
    void SetPlane();
    void ComputeBox();
    void ResetBox();
    void ExtendBox(const g3d_Point& p) const;
    bool IsShownGeom(const ske_Geom& geom) const;
    bool IsShownVertex(const ske_SkVertex& vertex) const;
    bool Hidden(unsigned int featureId) const;
    bool PlanePoint(const gdr_Renderer& renderer, const g3d_Point& window, gsl_Point& out) const;
    g3d_Point CursorOnPlane(const gdr_Renderer& renderer) const;
    void DraftGrid(gdr_Renderer& renderer) const;
    void DraftVertices(gdr_Renderer& renderer) const;
    void DraftGeoms(gdr_Renderer& renderer) const;
    void DraftIds(gdr_Renderer& renderer) const;
    // Without a dimension: every record (when the sketch displays dimensions), growing the box;
    // with one: that dimension alone, red.
    void DrawDims(gdr_Renderer& renderer, const ske_Dim* dim = nullptr) const;
    void DrawOneDim(gdr_Renderer& renderer, const ske_Dim& dim, const Dim* record) const;
    // Pick helpers.
    bool PassesGeomFilter(const Geom& record, bool preselecting) const;
    void DrawGeomForTest(gdr_Renderer& renderer, const Geom& record) const;
    void PreselectPoint(const gsl_Point& p, int kind, int flavour, int geomId);
    bool PreselectPoints(gdr_ASelector& selector);
    void AddChainHits(gru_HitList& hits, int record, const gsl_Point& c);
    // Interactive helpers.
    void HighlightGeom(gdr_Renderer& renderer, int record) const;
    void DrawSymbol(gdr_Renderer& renderer, const atr_String& text, const g3d_Point& at, const gsl_Vector& d,
                    float pixels) const;
    void DrawHVSymbol(gdr_Renderer& renderer, const gsl_Vector& d) const;
    gsl_Vector ArcHint(gdr_Renderer& renderer, const gsl_Point& reference);
    void DrawPreview(gdr_Renderer& renderer);
    void DrawBuffer(gdr_Renderer& renderer, int reals) const;
    void DrawPolylineOf(gdr_Renderer& renderer, const ske_Geom& geom) const;

    const ske_Sketch* _sketch;
    mutable float _box[4];
    g3d_XForm _xform;
    std::vector<Geom> _geomRecords;
    int _nmrGeoms = 0;
    std::vector<Vertex> _vertexRecords;
    int _nmrVertices = 0, _vertexCapacity = 32;
    std::vector<Point> _pointRecords;
    int _nmrPoints = 0, _pointCapacity = 128;
    std::vector<Dim> _dimRecords;
    int _nmrDims = 0;
    unsigned int _pickFilter = 0, _pickFlags = 0, _pickDuplicates = 0;
    g3d_Plane _plane;
    Component _preselection;
    bool _preselected = false;
    std::vector<gsl_Point> _anchors;
    int _nmrAnchors = 0;
    gsl_Vector _arcHint;
    bool _arcHintNear = true;
    bool _clockwise = true;
    gsl_Point* _cursorPoint;
    std::vector<Component> _selection;
    int _selectionCapacity = 8, _nmrSelected = 0;
    ske_SketchType _type;
};
