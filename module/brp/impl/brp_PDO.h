#pragma once
// brp_PDO: the presentation display object of one displayed page of a part. It holds the page's
// displayed body, decides the colour of every vertex, edge, face and cell, remembers which
// components are transparent, translucent, sided or seams, keeps seven levels of highlighting
// and caches the renderer's display lists. The display editor (brp_DisplayEditor) makes one per
// page and forwards the viewer's drawing and picking to it.
//
// Files: brp_PDO.cpp (state, colours, masks, highlighting), brp_PDODraw.cpp (the drawing passes),
// brp_PDOPick.cpp (the pick probes).
//
// Components are addressed by their 1-based numbers in the part's model, separately per kind;
// colour numbers are those of brp_ColorGC (0 the body colour). A display object without a body
// is legal: every operation that needs the body does nothing.
#include <memory>
#include <vector>

#include "app/g3d/g3d_Color.h"
#include "app/gdr/gdr_DraftGC.h"
#include "app/gdr/gdr_PaintGC.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdy/gdy_PDO.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "brp/impl/brp_ColorGC.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Mask.h"

class brp_Body;
struct brp_PDOShown;
class gdr_ASelector;
class gdy_CompositeHit;
class gdy_CompositeHitSet;
class gdy_DisplayData;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;
class sesC_DisplayOptions;
class sesC_PickGC;

class brp_PDO : public gdy_PDO, public mem_AllocationOperators {
public:
    static constexpr int kLevels = 7;
    // Kinds MakeTransparent takes (the flat interface's component kinds).
    enum { kEdgeKind = 1, kFaceKind = 2, kCellKind = 3 };
    // The display lists, by pass.
    enum { kHighlightDL, kPaintDL, kHiddenLineDL, kDraftDL, kSilhouetteDL, kDLs };

    // The components highlighted at one level. `edges` holds every edge shown highlighted (the
    // edges of highlighted faces and cells too); `edgesAsEdges` those highlighted as edges.
    struct HighlightRecord {
        omi_BlkBitVect vertices, edges, faces, cells, refPoint, virtualVertices, virtualEdges, edgesAsEdges;
        void Clear();
    };

    // The page is the display data's instance when the data is a display geometry.
    brp_PDO(gdy_DisplayData* data, gdy_CompositeEditor* editor);
    ~brp_PDO() override;

    // --- building and access
    // Takes the body (not owned) and builds the masks, the highlight records and the vertex
    // marking (off) over it.
    void SetBody(brp_Body* body);
    brp_Body* GetBody() const { return m_Body; }
    gml_GeometricModel* Model() const;
    brp_ColorGC& ColorGC() { return m_ColorGC; }
    const brp_ColorGC& ColorGC() const { return m_ColorGC; }
    brp_Mask* GetWireMask() { return m_WireMask.get(); }
    const brp_Mask* GetWireMask() const { return m_WireMask.get(); }
    const brp_Mask* GetFacetMask() const { return m_FacetMask.get(); }
    const brp_Mask* GetTransparencyMask() const { return m_TransparencyMask.get(); }
    const brp_Mask* GetTranslucencyMask() const { return m_TranslucencyMask.get(); }
    // Adds the body's components of a kind and class (brp_Body's classes) to the set.
    void GetBodyComps(omi_BlkBitVect& set, brp_HitRecord::brp_CType kind, int compClass, bool virtualComps) const;

    // --- colours
    // Colour n of the context; blue for every n on a displayed instance while the display
    // options' instance colours are off.
    g3d_Color RegularColor(unsigned n) const;
    g3d_Color HighlightColor(int level) const;
    // The records of colour n (created empty on first use).
    std::vector<brp_HitRecord*>& GetColorComps(unsigned n);
    // Takes the geometry records of the list (record kind 1000; others are left to the caller)
    // into colour n; with clearFirst every colour is emptied first. An empty list does nothing.
    void Color(const omu_Varray<void*>& hits, unsigned n, bool clearFirst);
    // A copy of the record into colour n.
    void Color(const brp_HitRecord& hit, unsigned n);
    void ClearColor(unsigned n);
    // Removes the first record equal to each given one from every colour.
    void ClearCompColors(const omu_Varray<void*>& hits);
    void ClearCompColors(const brp_HitRecord& hit);
    void ClearColors();
    // Takes the context and clears every component colour.
    void SetColorGC(const brp_ColorGC& gc);
    // Rebuild the wire and facet masks from the colour lists (higher colour numbers win).
    void ComputeWireColors();
    void ComputeFacetColors();

    // --- transparency, translucency, sides, seams
    void MakeTransparent(unsigned number, int kind);
    void ResetTransparency();
    void SetFaceTranslucency(float t, bool all);
    bool IsTranslucent() const { return m_Translucent; }
    float Translucency() const { return m_Translucency; }
    void SetSidedFace(int face, bool on);
    void FlipSidedFace(int face, bool on);
    void SetDoubleSidedFace(int face, bool on);
    void ClearSidedFaceData();
    const omi_BlkBitVect* SidedFaces() const { return m_Sided.get(); }
    const omi_BlkBitVect* FlippedFaces() const { return m_Flipped.get(); }
    const omi_BlkBitVect* DoubleSidedFaces() const { return m_DoubleSided.get(); }
    void SetSeamEdges(const omi_BlkBitVect& seams);
    void SetDisplayInstance(bool on) { m_DisplayInstance = on; }
    // Vertex marking: 0 off, 1 on (only with a body).
    void SetVertexMarking(int mode);
    int VertexMarking() const { return m_VertexMark; }

    // --- highlighting
    virtual void Highlight(const brp_HitRecord& hit, bool on, int level);
    virtual void HighlightCompositeHit(const gdy_CompositeHit& hit, bool on, int level);
    // Deletes the highlight list; a negative level clears every level and the sided-face data.
    virtual void ClearHighlights(int level);
    virtual void AppendHighlightedItems(gdy_CompositeHitSet& hits);
    virtual void DisplayOptionsChanged();
    virtual void DrawHighlights(gdr_Renderer& r);
    const HighlightRecord* GetHighlightRecord(int level) const;
    int LevelFlag(int level) const { return level >= 0 && level < kLevels ? m_LevelFlags[level] : 0; }
    // Whether a geometry composite hit is of a kind the pick context lets be picked (a face
    // when vertices, edges or faces are pickable ...).
    static bool VerifyAndAddCompHit(const gdy_CompositeHit* hit, const sesC_PickGC* pick);

    // --- drawing (brp_PDODraw.cpp)
    void DraftPage(gdr_Renderer& r);
    void PaintPage(gdr_Renderer& r);
    void DraftPageSilhouettes(gdr_Renderer& r);
    void DrawMarkers(gdr_Renderer& r);
    const gdr_DLId& DisplayList(int which) const { return m_DLs[which]; }
    // The draft pass's line state (its width is the width of plain edges).
    gdr_DraftGC& DraftGC() { return m_DraftGC; }
    void DeleteDisplayLists();

    // --- picking (brp_PDOPick.cpp): fills the set with this page's hits of the selector's pick.
    // suppress: skip edges, faces and cells once earlier probes hit; pickMode 1: only
    // components highlighted at levels 1 to 6 are edge, face and cell candidates.
    void PickHits(gdr_ASelector& selector, gdy_CompositeHitSet& hits, bool suppress, int pickMode);
    void Pick(gdr_ASelector& selector, gdy_CompositeHitSet& hits) override { PickHits(selector, hits, false, 0); }

    // The display options the object draws with: its editor's (defaults without a display
    // editor).
    const sesC_DisplayOptions& DisplayOptions() const;
    // The pick context of the editor (defaults without an editor).
    const sesC_PickGC& PickContext() const;

private:
    // Drawing steps (brp_PDODraw.cpp): the body's faces (for the paint, silhouette and
    // highlight passes), the edges of a class in their wire colours or the given colour, one
    // highlight level.
    void DrawFaces(gdr_Renderer& r, const brp_PDOShown& shown, bool silhouettes);
    void DrawEdges(gdr_Renderer& r, const brp_PDOShown& shown, int edgeClass, const g3d_Color* color, float width);
    void DrawHighlightLevel(gdr_Renderer& r, const brp_PDOShown& shown, int level);
    // The face's cached isolines, a line strip each.
    void DrawIsolines(gdr_Renderer& r, int face);
    // Virtual edges as line strips in the colour and dash pattern; those a page shows, dashed
    // blue, when the display options show virtual edges.
    void DrawVirtualEdges(gdr_Renderer& r, const omi_BlkBitVect& edges, const g3d_Color& color, int style);
    void DrawShownVirtualEdges(gdr_Renderer& r, const brp_PDOShown& shown);
    // Picking steps (brp_PDOPick.cpp).
    struct Probe;
    struct Reinforcements;
    // The probes the pick context's settings and filters ask for, in their order.
    void ProbeByFilters(Probe& probe, bool suppress);
    void ProbeVertices(Probe& probe);
    void ProbeVirtualVertices(Probe& probe);
    void ProbeEdges(Probe& probe, int edgeClass, bool inside);
    void ProbeVirtualEdges(Probe& probe, bool inside);
    void ProbeFaces(Probe& probe, int faceClass);
    void ProbeCells(Probe& probe);
    void ProbeBody(Probe& probe);
    bool HighlightedAbove0(brp_HitRecord::brp_CType kind, int n) const;
    bool FaceOfHighlightedCell(int face) const;
    // The pick-through flags' verdict on an edge: inside edges need the second flag, others the
    // first.
    bool PassesInsideTest(const Probe& probe, const gml_CoedgeGI& coedge) const;
    // The virtual edges a page shows (all without a display group; else those on shown faces)
    // and whether a virtual vertex at the point is shown with them.
    omi_BlkBitVect ShownVirtualEdges(const brp_PDOShown& shown) const;
    bool VirtualVertexShown(const brp_PDOShown& shown, const omi_BlkBitVect& shownEdges, const float xyz[3]) const;

    // The Boolean marks of the body's vertices and edges (kAttachmentPt, kAttachmentLine,
    // kNonMeshable bits), read from the kernel once per display version: every draw and pick
    // asks them of every candidate, and a changed model comes with a new display version.
    enum { kAttachmentPt = 1, kAttachmentLine = 2, kNonMeshable = 4 };
    int VertexMarks(int vertex) const;
    int EdgeMarks(int edge) const;
    void RefreshMarks() const;
    // The edge's polyline (brp_PDOGeometry::EdgePoints) through its first coedge and the face
    // that coedge lies on, which is asked of the kernel once per display version as well.
    std::vector<double> EdgePolyline(int edge) const;
    // The same points, and the triangles of face f (brp_PDOGeometry::FaceTriangles), kept per
    // display version: a pick draws every candidate into the selector, and gathering the points
    // again from the face's display mesh each time (a search for the edge's nodes, a fresh array
    // per candidate, meshes spread over the whole heap) made a pick cost more per face on a
    // larger body. Views stay valid until the display version changes.
    const std::vector<double>& EdgePolylineView(int edge) const;
    const std::vector<double>& FaceTrianglesView(int face) const;
    // The position of vertex v (brp_Body::GetVertexPoint), kept per display version in one array
    // for the same reason: reading every vertex of a large body from the kernel on each pick
    // cost more per vertex the larger the body. False for a vertex the model does not have.
    bool VertexPointView(int vertex, float xyz[3]) const;
    // A sphere (centre x, y, z and radius, model frame) holding every point of the kept view of
    // edge or face n; null when the view is empty. A pick passes over a candidate whose sphere
    // the pick box cannot reach without drawing it.
    const double* EdgeSphere(int edge) const;
    const double* FaceSphere(int face) const;

    // Writes v into the given mask for the record's components, by the colour table's rule.
    void MarkRecord(brp_Mask& mask, const brp_HitRecord& hit, int v, bool wire) const;
    void ClearTranslucencyOf(const brp_HitRecord& hit);
    bool KeepsTranslucency() const;
    void DeleteColorLists();
    omi_BlkBitVect& SideSet(std::unique_ptr<omi_BlkBitVect>& set);
    void HighlightDump(const brp_HitRecord& hit) const;
    // The display version of the page: the larger of the editor's and the page's own.
    int DisplayVersion() const;

    brp_ColorGC m_ColorGC;
    brp_Body* m_Body = nullptr;
    std::unique_ptr<brp_Mask> m_FacetMask, m_WireMask, m_TransparencyMask, m_TranslucencyMask;
    int m_VertexMark = 0;
    std::vector<std::vector<brp_HitRecord*>*> m_ColorLists;   // by colour number, null when none
    bool m_Translucent = false;
    float m_Translucency = 1.0f;
    std::unique_ptr<HighlightRecord> m_Highlights[kLevels];
    int m_LevelFlags[kLevels] = {0, 0, 0, 0, 0, 0, 0};
    gdr_PaintGC m_PaintGC;
    gdr_DraftGC m_DraftGC;
    std::unique_ptr<omi_BlkBitVect> m_Seams;
    int m_HitSide = gdy_SURF_NONE;
    bool m_DisplayInstance = false;
    gdy_DisplayData* m_Data = nullptr;
    bool m_SilhouettePass = false;
    int m_PickMode = 0;
    std::unique_ptr<omi_BlkBitVect> m_Sided, m_Flipped, m_DoubleSided;
    gdr_DLId m_DLs[kDLs];
    mutable int m_MarksVersion = -1;
    mutable std::vector<unsigned char> m_VertexMarks, m_EdgeMarks;
    mutable std::vector<const gml_FaceGI*> m_EdgeFaces;
    // Filled on first use after RefreshMarks; an unfilled entry is marked in the flag vectors.
    mutable std::vector<std::vector<double>> m_EdgePoints, m_FaceTriangles;
    mutable std::vector<unsigned char> m_EdgePointsKept, m_FaceTrianglesKept;
    // Three coordinates per vertex number, and whether the body gave them; filled whole by
    // RefreshMarks.
    mutable std::vector<float> m_VertexPoints;
    // Four values per edge and per face number, filled with the views (radius -1: empty view).
    mutable std::vector<double> m_EdgeSpheres, m_FaceSpheres;
    mutable std::vector<unsigned char> m_VertexPointsKept;
};
