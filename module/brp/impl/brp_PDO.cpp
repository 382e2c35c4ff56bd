/*
 * Holds the display state of one body: which components are coloured, see-through, highlighted or
 * sided, plus cached marks, points and bounding spheres for drawing and picking. SetBody comes
 * first, since it creates the masks and highlight records that the other methods test for null.
 * Colour requests are kept as hit records in one list per colour number, and the wire and facet
 * masks are painted from those lists, so removing a colour means clearing the masks and painting
 * again. Highlights go straight into bit sets by level. The geometry caches fill on demand and are
 * dropped when the display version or the vertex or edge count changes.
 */
#include "brp/impl/brp_PDO.h"

#include "aci/impl/aci_caxEntity.h"
#include "app/cls/cls_PrettyPrintObject.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickGC.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_PDOGeometry.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// A free function because its result is an argument of the base class constructor, which runs
// before any member of the object exists. Display data of another class, or a null pointer, gives
// page 0.
int PageOf(const gdy_DisplayData* data) {
    const auto* geom = dynamic_cast<const brp_DisplayGeom*>(data);
    return geom ? geom->InstanceId() : 0;
}

// The edges of a face and the faces of a cell, by number (empty for a number the model lacks).
omu_Varray<int> FaceEdges(const gml_GeometricModel& model, unsigned face) {
    omu_Varray<int> edges;
    model.FaceEdges(face, edges);
    return edges;
}
omu_Varray<int> CellFaces(const gml_GeometricModel& model, unsigned cell) {
    omu_Varray<int> faces;
    model.CellFaces(cell, faces);
    return faces;
}

}  // namespace

void brp_PDO::HighlightRecord::Clear() {
    // The list has to name each set of the record: a set added to the struct but left out here
    // would keep its bits after ClearHighlights.
    for (omi_BlkBitVect* s : {&vertices, &edges, &faces, &cells, &refPoint, &virtualVertices, &virtualEdges, &edgesAsEdges})
        s->Clear();
}

brp_PDO::brp_PDO(gdy_DisplayData* data, gdy_CompositeEditor* editor) : gdy_PDO(editor, PageOf(data)), m_Data(data) {
    m_ColorGC.SetDisplayDefaults();
    // The shaded pass's state as the display sets it up: offset factor and units, front and
    // back material, and two-sided lighting, polygon offset and depth test on.
    m_PaintGC.real[0] = 30.0f;
    m_PaintGC.real[1] = 30.0f;
    m_PaintGC.color[0] = g3d_Color(1, 1, 1, 1);
    m_PaintGC.color[1] = g3d_Color(0.2f, 0.2f, 0.2f, 1);
    for (bool& s : m_PaintGC.switches) s = true;
}

brp_PDO::~brp_PDO() {
    DeleteColorLists();
    DeleteDisplayLists();
}

// The lists own both the vectors and the hit records in them, so both are deleted here. Slots can
// be null, because GetColorComps leaves gaps for colour numbers not yet used.
void brp_PDO::DeleteColorLists() {
    for (std::vector<brp_HitRecord*>* list : m_ColorLists) {
        if (!list) continue;
        for (brp_HitRecord* r : *list) delete r;
        delete list;
    }
    m_ColorLists.clear();
}

void brp_PDO::DeleteDisplayLists() {
    for (gdr_DLId& dl : m_DLs) gdr_Renderer::DeleteUnknownDL(dl);
}

// Replaces the four masks, which are built for the given body, and starts with empty highlight
// records and cleared level flags. Until this has run the mask and record pointers are null, which
// is why later methods check them and return quietly.
void brp_PDO::SetBody(brp_Body* body) {
    m_Body = body;
    m_FacetMask = std::make_unique<brp_Mask>(body);
    m_WireMask = std::make_unique<brp_Mask>(body);
    m_TransparencyMask = std::make_unique<brp_Mask>(body);
    m_TranslucencyMask = std::make_unique<brp_Mask>(body);
    for (int level = 0; level < kLevels; ++level) {
        m_Highlights[level] = std::make_unique<HighlightRecord>();
        m_LevelFlags[level] = 0;
    }
    m_VertexMark = 0;
}

gml_GeometricModel* brp_PDO::Model() const { return m_Body ? m_Body->Model() : nullptr; }

// Fills the set from the body's own queries; compClass matters for edges and faces. Asking for
// virtual vertices or edges leaves the set as it came in, while faces and cells ignore that
// switch. Without a body nothing is written either.
void brp_PDO::GetBodyComps(omi_BlkBitVect& set, brp_HitRecord::brp_CType kind, int compClass, bool virtualComps) const {
    if (!m_Body) return;
    switch (kind) {
        case brp_HitRecord::VERTEX:
            if (!virtualComps) m_Body->GetAllVertices(set);
            break;
        case brp_HitRecord::EDGE:
            if (!virtualComps) m_Body->GetEdges(set, compClass);
            break;
        case brp_HitRecord::FACE: m_Body->GetFaces(set, compClass); break;
        case brp_HitRecord::CELL: m_Body->GetCells(set); break;
        default: break;
    }
}

const sesC_DisplayOptions& brp_PDO::DisplayOptions() const {
    // Options come from the editor when it is a brp_DisplayEditor. Otherwise a function-local
    // static stands in, so the returned reference stays valid in both cases.
    if (const auto* editor = dynamic_cast<const brp_DisplayEditor*>(GetEditor())) return editor->GetDisplayOptions();
    static const sesC_DisplayOptions defaults;
    return defaults;
}

const sesC_PickGC& brp_PDO::PickContext() const {
    static const sesC_PickGC defaults;
    const sesC_PickGC* pick = PickGC();
    return pick ? *pick : defaults;
}

int brp_PDO::DisplayVersion() const {
    const auto* editor = dynamic_cast<const brp_DisplayEditor*>(GetEditor());
    return editor ? editor->DisplayVersion(GetPage()) : 0;
}

// --- Boolean marks

void brp_PDO::RefreshMarks() const {
    // Rebuilds the caches if the display version, the vertex count or the edge count differs from
    // the last build. The arrays have one more slot than there are components because the numbers
    // start at 1: with 8 vertices there are 9 marks and slot 0 stays unused. Without a model it
    // returns early and leaves the arrays as they are, so readers still check their index against
    // the array size.
    const int version = DisplayVersion();
    const gml_GeometricModel* model = Model();
    if (!model) return;
    const int vertices = model->GetComps(VERTEX_TYPE).length(), edges = model->NumberOfEdges();
    if (m_MarksVersion == version && static_cast<int>(m_VertexMarks.size()) == vertices + 1 &&
        static_cast<int>(m_EdgeMarks.size()) == edges + 1)
        return;
    // Packs up to three independent marks into one small integer, so a component can carry several
    // at once; a missing component has none.
    const auto marks = [](const gml_GeometricComponent* gc) {
        if (!gc) return 0;
        return (gml_IsAttachmentPt(gc) ? kAttachmentPt : 0) | (gml_IsAttachmentLine(gc) ? kAttachmentLine : 0) |
               (gml_HasNonMeshableBoolMark(gc) ? kNonMeshable : 0);
    };
    m_VertexMarks.assign(static_cast<std::size_t>(vertices) + 1, 0);
    for (int v = 1; v <= vertices; ++v) m_VertexMarks[static_cast<std::size_t>(v)] = static_cast<unsigned char>(marks(model->GetVertex(v)));
    // Points are stored flat, three floats to a vertex, so vertex 2 occupies entries 6 to 8. The
    // kept flag beside them records whether the body could supply the point, since zeros alone
    // would look like a point at the origin.
    m_VertexPoints.assign(3 * (static_cast<std::size_t>(vertices) + 1), 0.0f);
    m_VertexPointsKept.assign(static_cast<std::size_t>(vertices) + 1, 0);
    if (m_Body)
        for (int v = 1; v <= vertices; ++v)
            m_VertexPointsKept[static_cast<std::size_t>(v)] =
                m_Body->GetVertexPoint(v, &m_VertexPoints[3 * static_cast<std::size_t>(v)]) ? 1 : 0;
    m_EdgeMarks.assign(static_cast<std::size_t>(edges) + 1, 0);
    m_EdgeFaces.assign(static_cast<std::size_t>(edges) + 1, nullptr);
    for (int e = 1; e <= edges; ++e) {
        const gml_CoedgeGI* coedge = model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(e)));
        m_EdgeMarks[static_cast<std::size_t>(e)] = static_cast<unsigned char>(marks(coedge));
        // These are plain pointers into the model, not owned here; an edge without a coedge gets
        // null.
        m_EdgeFaces[static_cast<std::size_t>(e)] = coedge ? coedge->GetFacePtr() : nullptr;
    }
    // Each sphere takes four numbers, and a negative fourth one means there is no sphere. Edge 3
    // uses entries 12 to 15, and EdgeSphere tests entry 15. Polylines, triangles and spheres are
    // only reset here; the view methods compute them when first asked.
    m_EdgeSpheres.assign(4 * (static_cast<std::size_t>(edges) + 1), -1.0);
    m_FaceSpheres.assign(4 * (static_cast<std::size_t>(model->NumberOfFaces()) + 1), -1.0);
    m_EdgePoints.assign(static_cast<std::size_t>(edges) + 1, {});
    m_EdgePointsKept.assign(static_cast<std::size_t>(edges) + 1, 0);
    const std::size_t faces = static_cast<std::size_t>(model->NumberOfFaces()) + 1;
    m_FaceTriangles.assign(faces, {});
    m_FaceTrianglesKept.assign(faces, 0);
    m_MarksVersion = version;
}

std::vector<double> brp_PDO::EdgePolyline(int edge) const {
    const gml_GeometricModel* model = Model();
    if (!model) return {};
    // Needed before m_EdgeFaces is read, so that the face pointer belongs to the current build.
    // The result is computed afresh on each call; EdgePolylineView is the cached way in.
    RefreshMarks();
    const gml_CoedgeGI* coedge = model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(edge)));
    const gml_FaceGI* face = edge > 0 && edge < static_cast<int>(m_EdgeFaces.size()) ? m_EdgeFaces[static_cast<std::size_t>(edge)] : nullptr;
    return brp_PDOGeometry::EdgePoints(coedge, face);
}

// Computes the polyline and its sphere together on first use, then sets the kept flag, so an edge
// that yields no points is not computed again. The reference points into the cache and must not be
// held across a call that may rebuild it.
const std::vector<double>& brp_PDO::EdgePolylineView(int edge) const {
    static const std::vector<double> kNone;
    RefreshMarks();
    if (edge <= 0 || edge >= static_cast<int>(m_EdgePoints.size())) return kNone;
    const auto e = static_cast<std::size_t>(edge);
    if (!m_EdgePointsKept[e]) {
        m_EdgePoints[e] = EdgePolyline(edge);
        brp_PDOGeometry::BoundingSphere(m_EdgePoints[e], &m_EdgeSpheres[4 * e]);
        m_EdgePointsKept[e] = 1;
    }
    return m_EdgePoints[e];
}

// The spheres are read without the views themselves: a pick asks every candidate's sphere and
// draws only the few near the cursor.
const double* brp_PDO::EdgeSphere(int edge) const {
    RefreshMarks();
    if (edge <= 0 || edge >= static_cast<int>(m_EdgePointsKept.size())) return nullptr;
    const auto e = static_cast<std::size_t>(edge);
    // Called for its side effect: building the view also writes the sphere that the next line
    // reads.
    if (!m_EdgePointsKept[e]) EdgePolylineView(edge);
    return m_EdgeSpheres[4 * e + 3] < 0.0 ? nullptr : &m_EdgeSpheres[4 * e];
}

// Works as EdgePolylineView does, for the triangles of a face: the first request fills triangles
// and sphere, later ones return the stored vector until RefreshMarks resets it. A number out of
// range or a missing model gives a shared empty vector.
const std::vector<double>& brp_PDO::FaceTrianglesView(int face) const {
    static const std::vector<double> kNone;
    RefreshMarks();
    const gml_GeometricModel* model = Model();
    if (!model || face <= 0 || face >= static_cast<int>(m_FaceTriangles.size())) return kNone;
    const auto f = static_cast<std::size_t>(face);
    if (!m_FaceTrianglesKept[f]) {
        m_FaceTriangles[f] = brp_PDOGeometry::FaceTriangles(model->GetFace(face));
        brp_PDOGeometry::BoundingSphere(m_FaceTriangles[f], &m_FaceSpheres[4 * f]);
        m_FaceTrianglesKept[f] = 1;
    }
    return m_FaceTriangles[f];
}

const double* brp_PDO::FaceSphere(int face) const {
    RefreshMarks();
    if (face <= 0 || face >= static_cast<int>(m_FaceTrianglesKept.size())) return nullptr;
    const auto f = static_cast<std::size_t>(face);
    if (!m_FaceTrianglesKept[f]) FaceTrianglesView(face);
    return m_FaceSpheres[4 * f + 3] < 0.0 ? nullptr : &m_FaceSpheres[4 * f];
}

bool brp_PDO::VertexPointView(int vertex, float xyz[3]) const {
    RefreshMarks();
    if (vertex <= 0 || vertex >= static_cast<int>(m_VertexPointsKept.size())) return false;
    const auto v = static_cast<std::size_t>(vertex);
    // On false the caller's xyz is left untouched, so the result has to be checked before the
    // point is used.
    if (!m_VertexPointsKept[v]) return false;
    xyz[0] = m_VertexPoints[3 * v];
    xyz[1] = m_VertexPoints[3 * v + 1];
    xyz[2] = m_VertexPoints[3 * v + 2];
    return true;
}

int brp_PDO::VertexMarks(int vertex) const {
    RefreshMarks();
    return vertex > 0 && vertex < static_cast<int>(m_VertexMarks.size()) ? m_VertexMarks[static_cast<std::size_t>(vertex)] : 0;
}

int brp_PDO::EdgeMarks(int edge) const {
    RefreshMarks();
    return edge > 0 && edge < static_cast<int>(m_EdgeMarks.size()) ? m_EdgeMarks[static_cast<std::size_t>(edge)] : 0;
}

// --- colours

g3d_Color brp_PDO::RegularColor(unsigned n) const {
    // For a display instance with instance colours switched off, n is ignored and one fixed colour
    // is returned.
    if (m_DisplayInstance && !DisplayOptions().GetInstanceColors()) return g3d_Color(0, 0, 1, 1);
    return m_ColorGC.Color(n);
}

g3d_Color brp_PDO::HighlightColor(int level) const { return DisplayOptions().GetHighlightColor(level); }

// Creates the list on first use. Asking for number 5 when there are no lists makes six slots, 0 to
// 4 null and 5 filled. The inner vector is allocated separately, so its reference survives a later
// growth of m_ColorLists, but not DeleteColorLists.
std::vector<brp_HitRecord*>& brp_PDO::GetColorComps(unsigned n) {
    if (n >= m_ColorLists.size()) m_ColorLists.resize(n + 1, nullptr);
    if (!m_ColorLists[n]) m_ColorLists[n] = new std::vector<brp_HitRecord*>();
    return *m_ColorLists[n];
}

bool brp_PDO::KeepsTranslucency() const {
    // Neither the global pick context nor the editor's owner asks to keep the translucency of
    // coloured components in this viewer.
    return false;
}

// Takes over the records in the array: the pointers themselves go into the colour list and are
// deleted with it, so they must be heap objects the caller no longer frees. Null entries and
// records of another kind are skipped and stay with the caller. An empty array returns before
// clearFirst is looked at, so existing colours remain.
void brp_PDO::Color(const omu_Varray<void*>& hits, unsigned n, bool clearFirst) {
    if (hits.length() == 0) return;
    if (clearFirst) DeleteColorLists();
    std::vector<brp_HitRecord*>& list = GetColorComps(n);
    for (void* p : hits) {
        // The cast goes back through gdy_HitRecord because that is the pointer type stored as
        // void*; going straight to brp_HitRecord could give a wrong address if the base does not
        // sit at the start of the object.
        auto* hit = static_cast<brp_HitRecord*>(static_cast<gdy_HitRecord*>(p));
        if (!hit || hit->GetKind() != brp_HitRecord::kKind) continue;
        list.push_back(hit);
        if (!KeepsTranslucency()) ClearTranslucencyOf(*hit);
    }
    ComputeWireColors();
    ComputeFacetColors();
}

void brp_PDO::Color(const brp_HitRecord& hit, unsigned n) {
    // Unlike the array form, this one stores a copy, and the caller keeps its record.
    GetColorComps(n).push_back(new brp_HitRecord(hit));
    ComputeWireColors();
    ComputeFacetColors();
    if (!KeepsTranslucency()) ClearTranslucencyOf(hit);
}

void brp_PDO::ClearColor(unsigned n) {
    if (n < m_ColorLists.size() && m_ColorLists[n]) {
        for (brp_HitRecord* r : *m_ColorLists[n]) delete r;
        m_ColorLists[n]->clear();
    }
    // The masks hold just the winning number for a component, so one colour cannot be taken out of
    // them alone. With face 7 in lists 2 and 5 the mask says 5; after ClearColor(5) the repaint
    // finds it in list 2 and the face falls back to 2.
    if (m_FacetMask) m_FacetMask->ClearAll();
    if (m_WireMask) m_WireMask->ClearAll();
    ComputeWireColors();
    ComputeFacetColors();
}

void brp_PDO::ClearCompColors(const omu_Varray<void*>& hits) {
    if (hits.length() == 0) return;
    for (void* p : hits) {
        auto* hit = static_cast<brp_HitRecord*>(static_cast<gdy_HitRecord*>(p));
        if (!hit || hit->GetKind() != brp_HitRecord::kKind) continue;
        for (std::vector<brp_HitRecord*>* list : m_ColorLists) {
            if (!list) continue;
            for (auto it = list->begin(); it != list->end(); ++it)
                if (**it == *hit) {
                    delete *it;
                    list->erase(it);
                    // The erase invalidates the iterator, so the search of this list has to stop
                    // here and go on with the next list. One call therefore removes at most one
                    // matching record from each list.
                    break;
                }
        }
    }
    if (m_FacetMask) m_FacetMask->ClearAll();
    if (m_WireMask) m_WireMask->ClearAll();
    ComputeWireColors();
    ComputeFacetColors();
}

void brp_PDO::ClearCompColors(const brp_HitRecord& hit) {
    omu_Varray<void*> one;
    // Stored as a gdy_HitRecord pointer because the array form casts it back that way. The record
    // is only compared there and is not taken over, so casting away const does not lead to a
    // write.
    one.append(static_cast<gdy_HitRecord*>(const_cast<brp_HitRecord*>(&hit)));
    ClearCompColors(one);
}

void brp_PDO::ClearColors() {
    DeleteColorLists();
    if (m_FacetMask) m_FacetMask->ClearAll();
    if (m_WireMask) m_WireMask->ClearAll();
    ComputeWireColors();
    ComputeFacetColors();
}

void brp_PDO::SetColorGC(const brp_ColorGC& gc) {
    m_ColorGC = gc;
    // Changing the colour context also discards the colour lists, so components have to be
    // coloured again afterwards.
    ClearColors();
}

// Writes v for the components a hit covers. Faces are marked as such for a facet mask, but as
// their bounding edges when wire is set, since a wire drawing has no faces to colour. A cell
// expands to its faces first: in a wire mask a box-shaped cell reaches its 12 edges through 6
// faces, writing each edge twice with the same value.
void brp_PDO::MarkRecord(brp_Mask& mask, const brp_HitRecord& hit, int v, bool wire) const {
    const gml_GeometricModel* model = Model();
    if (!model) return;
    const auto markFace = [&](unsigned face) {
        if (!wire) {
            mask.SetFace(face, v);
            return;
        }
        for (int e : FaceEdges(*model, face)) mask.SetEdge(static_cast<unsigned>(e), v);
    };
    switch (hit.Type()) {
        case brp_HitRecord::VERTEX:
            // Virtual components have number ranges of their own in the mask, so the same index
            // means different entries depending on this test.
            hit.SoftVirtualTopology() ? mask.SetVirtualVertex(hit.Index(), v) : mask.SetVertex(hit.Index(), v);
            break;
        case brp_HitRecord::EDGE:
            hit.SoftVirtualTopology() ? mask.SetVirtualEdge(hit.Index(), v) : mask.SetEdge(hit.Index(), v);
            break;
        case brp_HitRecord::FACE: markFace(hit.Index()); break;
        case brp_HitRecord::CELL:
            for (int f : CellFaces(*model, hit.Index())) markFace(static_cast<unsigned>(f));
            break;
        case brp_HitRecord::BODY:
        case brp_HitRecord::ALL_BODIES:
            if (wire)
                for (int e = 1; e <= mask.NumEdges(); ++e) mask.SetEdge(static_cast<unsigned>(e), v);
            else
                for (int f = 1; f <= mask.NumFaces(); ++f) mask.SetFace(static_cast<unsigned>(f), v);
            break;
        default: break;
    }
}

void brp_PDO::ComputeWireColors() {
    if (!m_Body || !m_WireMask) return;
    // Lists are painted in ascending order, so where records overlap the highest colour number
    // wins. Records under numbers from 256 up stay in their lists but are not painted.
    for (std::size_t n = 0; n < m_ColorLists.size() && n < 256; ++n)
        if (m_ColorLists[n])
            for (const brp_HitRecord* r : *m_ColorLists[n]) MarkRecord(*m_WireMask, *r, static_cast<int>(n), true);
}

void brp_PDO::ComputeFacetColors() {
    if (!m_Body || !m_FacetMask) return;
    for (std::size_t n = 0; n < m_ColorLists.size() && n < 256; ++n)
        if (m_ColorLists[n])
            for (const brp_HitRecord* r : *m_ColorLists[n]) MarkRecord(*m_FacetMask, *r, static_cast<int>(n), false);
}

void brp_PDO::ClearTranslucencyOf(const brp_HitRecord& hit) {
    if (!m_TranslucencyMask) return;
    // Vertices and edges have entries of their own; a face, a cell's faces or every face.
    switch (hit.Type()) {
        case brp_HitRecord::VERTEX: m_TranslucencyMask->SetVertex(hit.Index(), 0); break;
        case brp_HitRecord::EDGE: m_TranslucencyMask->SetEdge(hit.Index(), 0); break;
        default: MarkRecord(*m_TranslucencyMask, hit, 0, false); break;
    }
}

// --- transparency, translucency, sides, seams

void brp_PDO::MakeTransparent(unsigned number, int kind) {
    const gml_GeometricModel* model = Model();
    if (!model || !m_TransparencyMask) return;
    brp_Mask& mask = *m_TransparencyMask;
    // The edges go with the face, so its outline becomes transparent too.
    const auto face = [&](unsigned f) {
        mask.SetFace(f, 1);
        for (int e : FaceEdges(*model, f)) mask.SetEdge(static_cast<unsigned>(e), 1);
    };
    switch (kind) {
        case kCellKind:
            mask.SetCell(number, 1);
            for (int f : CellFaces(*model, number)) face(static_cast<unsigned>(f));
            break;
        case kFaceKind: face(number); break;
        case kEdgeKind: mask.SetEdge(number, 1); break;
        default: break;
    }
}

void brp_PDO::ResetTransparency() {
    if (m_Body && m_TransparencyMask) m_TransparencyMask->ClearAll();
}

// Values from 0 up to but not including 1 count as translucent. With 0.4 and all false just the
// value is stored and the faces' own entries stay; with 0.4 and all true each face is marked. With
// 1.0 the mask is cleared, whatever all says.
void brp_PDO::SetFaceTranslucency(float t, bool all) {
    m_Translucency = t;
    m_Translucent = t >= 0.0f && t < 1.0f;
    if (m_Translucent && !all) return;
    if (!m_Body || !m_TranslucencyMask) return;
    if (!m_Translucent) {
        m_TranslucencyMask->ClearAll();
        return;
    }
    for (int f = 1; f <= m_TranslucencyMask->NumFaces(); ++f) m_TranslucencyMask->SetFace(static_cast<unsigned>(f), 1);
}

// Creates a set on first use, even when a face is being switched off. ClearSidedFaceData later
// empties such a set but keeps it allocated.
omi_BlkBitVect& brp_PDO::SideSet(std::unique_ptr<omi_BlkBitVect>& set) {
    if (!set) set = std::make_unique<omi_BlkBitVect>();
    return *set;
}

void brp_PDO::SetSidedFace(int face, bool on) { SideSet(m_Sided).Set(face, on); }
void brp_PDO::FlipSidedFace(int face, bool on) { SideSet(m_Flipped).Set(face, on); }
void brp_PDO::SetDoubleSidedFace(int face, bool on) { SideSet(m_DoubleSided).Set(face, on); }

void brp_PDO::ClearSidedFaceData() {
    for (auto* set : {&m_Sided, &m_Flipped, &m_DoubleSided})
        if (*set) (*set)->Clear();
}

void brp_PDO::SetSeamEdges(const omi_BlkBitVect& seams) { m_Seams = std::make_unique<omi_BlkBitVect>(seams); }

void brp_PDO::SetVertexMarking(int mode) {
    if (m_Body) m_VertexMark = mode;
}

// --- highlighting

const brp_PDO::HighlightRecord* brp_PDO::GetHighlightRecord(int level) const {
    return level >= 0 && level < kLevels ? m_Highlights[level].get() : nullptr;
}

// Records a component in the bit sets of its level, or switches the flag of the whole level.
// Single components return from inside the switch; a body, a sided pick on an analytic rigid part
// and ALL_BODIES go on to the flag at the end. ALL_BODIES skips the checks for body and model
// because it touches nothing but that flag.
void brp_PDO::Highlight(const brp_HitRecord& hit, bool on, int level) {
    if (level < 0 || level >= kLevels) return;
    if (hit.Type() != brp_HitRecord::ALL_BODIES) {
        HighlightRecord* record = m_Highlights[level].get();
        const gml_GeometricModel* model = Model();
        if (!m_Body || !record || !model) return;
        // A sided pick on an analytic rigid part highlights the whole body's level only.
        const bool sidedRigid = hit.Side() != gdy_SURF_NONE && model->GetTheory().GetAnalysis() == bdo_ANALYSIS_ANALYTIC_RIGID;
        if (!sidedRigid) {
            if (typ_DebugFlags::GetDebugFlags(776) > 1) HighlightDump(hit);
            const int i = static_cast<int>(hit.Index());
            switch (hit.Type()) {
                case brp_HitRecord::VERTEX:
                    (hit.SoftVirtualTopology() ? record->virtualVertices : record->vertices).Set(i, on);
                    return;
                case brp_HitRecord::EDGE:
                    if (hit.SoftVirtualTopology()) {
                        record->virtualEdges.Set(i, on);
                    } else {
                        record->edges.Set(i, on);
                        // Separates edges highlighted for themselves from those lit as the outline
                        // of a face or cell, which go into edges alone. AppendHighlightedItems
                        // reads this set, so highlighting a face does not report its edges as
                        // selected.
                        record->edgesAsEdges.Set(i, on);
                    }
                    return;
                case brp_HitRecord::FACE:
                    record->faces.Set(i, on);
                    for (int e : FaceEdges(*model, hit.Index())) record->edges.Set(e, on);
                    return;
                case brp_HitRecord::CELL:
                    record->cells.Set(i, on);
                    for (int f : CellFaces(*model, hit.Index()))
                        for (int e : FaceEdges(*model, static_cast<unsigned>(f))) record->edges.Set(e, on);
                    return;
                // There is a single reference point, so bit 0 serves as its on/off state and the
                // hit's index is not used.
                case brp_HitRecord::REF_POINT: record->refPoint.Set(0, on); return;
                case brp_HitRecord::BODY: break;
                default: return;
            }
        }
    }
    m_LevelFlags[level] = on ? 1 : 0;
}

// Uses the model without a null check, relying on Highlight having tested it before the call. Hits
// that are not a vertex, edge, face or cell print nothing.
void brp_PDO::HighlightDump(const brp_HitRecord& hit) const {
    const gml_GeometricModel* model = Model();
    const gml_GeometricComponent* gc = nullptr;
    const char* heading = nullptr;
    switch (hit.Type()) {
        case brp_HitRecord::VERTEX:
            heading = "\n ****** Highlighting vertex \n";
            gc = model->GetVertex(static_cast<int>(hit.Index()));
            break;
        case brp_HitRecord::EDGE:
            heading = "\n ****** Highlighting coedge \n";
            gc = model->GetCoedge(model->EdgeToCoedge(hit.Index()));
            break;
        case brp_HitRecord::FACE:
            heading = "\n ****** Highlighting face \n";
            gc = model->GetFace(static_cast<int>(hit.Index()));
            break;
        case brp_HitRecord::CELL:
            heading = "\n ****** Highlighting cell \n";
            gc = model->GetCell(static_cast<int>(hit.Index()));
            break;
        default: return;
    }
    pnt_debugPrint << heading;
    if (!gc) return;
    pnt_debugPrint << cls_PrettyPrintObject(gc, gc->DynTypeId()) << "Mod Op Id: " << gc->GetModOpId(true);
    cax_ENTITY entity = gc->CaxRepresentation();
    const std::pair<const char*, const char*> attributes[] = {
        {"\nCAD Id: ", "ATTRIB_XACIS_ID"}, {"\nCAD PId: ", "ATTRIB_XACIS_PID"}, {"\nCAD PName: ", "ATTRIB_XACIS_PNAME"}};
    for (const auto& [label, name] : attributes) {
        // Reset for each attribute, so one that is absent is skipped instead of repeating the
        // previous text.
        const char* value = nullptr;
        if (entity.entity) cax_Entity_GetStringAttribute(&entity, name, &value);
        if (value) pnt_debugPrint << label << value;
    }
    pnt_debugPrint << "\n";
}

// Splits a composite geometry hit into single records that share its context and passes each to
// Highlight. Entries that cannot be read are skipped and the rest still take effect.
void brp_PDO::HighlightCompositeHit(const gdy_CompositeHit& hit, bool on, int level) {
    if (hit.HitRecType() != gdy_HITREC_GEOMETRY) return;
    const gdy_CompositeHitCTX context = hit.Context();
    for (int k = 0; k < hit.NumHits(); ++k) {
        int index = 0;
        gsl_Point point;
        if (!hit.GetEntry(k, index, point)) continue;
        const brp_HitRecord record(context, static_cast<unsigned>(index), 0.0f,
                                   g3d_Point(float(point.X()), float(point.Y()), float(point.Z())));
        Highlight(record, on, level);
    }
}

void brp_PDO::ClearHighlights(int level) {
    // Dropped for any level, because the list was drawn from the sets that are about to be
    // emptied. A negative level then clears each level and the sided face sets; a single level
    // leaves the sided sets alone.
    gdr_Renderer::DeleteUnknownDL(m_DLs[kHighlightDL]);
    if (level < 0) {
        for (int l = 0; l < kLevels; ++l) {
            if (m_Highlights[l]) m_Highlights[l]->Clear();
            m_LevelFlags[l] = 0;
        }
        ClearSidedFaceData();
        return;
    }
    if (level >= kLevels) return;
    if (m_Highlights[level]) m_Highlights[level]->Clear();
    m_LevelFlags[level] = 0;
}

// Adds the highlighted vertices, edges, faces and cells of each level to the caller's set, one
// context per kind. Virtual components, the reference point and levels lit through their flag
// alone are not reported.
void brp_PDO::AppendHighlightedItems(gdy_CompositeHitSet& hits) {
    for (int level = 0; level < kLevels; ++level) {
        const HighlightRecord* record = m_Highlights[level].get();
        if (!record) continue;
        gdy_CompositeHitCTX context;
        context.compositeType = static_cast<gdy_CompositeType>(1);
        context.hitRecKind = gdy_HITREC_GEOMETRY;
        context.side = m_HitSide;
        context.instanceId = static_cast<unsigned>(GetPage());
        const std::pair<int, const omi_BlkBitVect*> sets[] = {{gdy_COMPHIT_VERTICES, &record->vertices},
                                                              {gdy_COMPHIT_EDGES, &record->edgesAsEdges},
                                                              {gdy_COMPHIT_FACES, &record->faces},
                                                              {gdy_COMPHIT_CELLS, &record->cells}};
        for (const auto& [code, set] : sets) {
            context.compHitCode = code;
            hits.AddBitVecHit(context, *set);
        }
    }
}

void brp_PDO::DisplayOptionsChanged() {
    // Display lists are discarded only if the options ask for a rebuild; the colour masks and
    // highlight sets stay as they are.
    if (DisplayOptions().GetRebuild()) DeleteDisplayLists();
}

// Only answers whether the pick settings admit the hit; nothing is added here. A kind passes under
// its own switch or that of any kind listed before it. With just vertices switched on, a cell hit
// passes, whereas with just cells switched on a face hit is refused.
bool brp_PDO::VerifyAndAddCompHit(const gdy_CompositeHit* hit, const sesC_PickGC* pick) {
    if (!hit || !pick || hit->HitRecType() != gdy_HITREC_GEOMETRY) return false;
    const bool v = pick->GetPickVertices(), e = pick->GetPickGeomEdges(), f = pick->AllowFaces(), c = pick->GetPickCells();
    switch (hit->CompHitType()) {
        case gdy_COMPHIT_VERTICES: return v;
        case gdy_COMPHIT_EDGES: return v || e;
        case gdy_COMPHIT_FACES: return v || e || f;
        case gdy_COMPHIT_CELLS: return v || e || f || c;
        default: return false;
    }
}
