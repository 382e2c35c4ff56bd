/*
 * Answers questions about one part's model by combining bit sets borrowed from the model with
 * lookups of single components. The constructor records the attribute context, the box, the id and
 * the set pointers; the set getters then merge those sets into the caller's bits, and the
 * per-feature lists walk component numbers and compare decoded feature ids. Since the sets are
 * pointers and not copies, they have to be taken again whenever the model changes.
 */
#include "brp/impl/brp_Body.h"

#include "aci/impl/aci_caxPersAttrib.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_TopologyQuery.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// The array is read row by row: element (1, 2) comes from a[1 * 4 + 2], that is a[6].
g3d_XForm ToXForm(const gsl_Matrix& m) {
    g3d_XForm x;
    const double* a = m.AsArray();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) x.SetM(r, c, a[r * 4 + c]);
    return x;
}

// Bits already in the target stay, so callers can gather several classes into one set. A null set,
// as in a body without a model, adds nothing.
void OrInto(omi_BlkBitVect& into, const omi_BlkBitVect* set) {
    if (set) into |= *set;
}

}  // namespace

brp_Body::brp_Body(gml_GeometricModel* model, const gsl_Matrix& transform, int defaultFeatureId)
    : m_Model(model), m_Transform(transform), m_XForm(ToXForm(transform)), m_DefaultFeatureId(defaultFeatureId) {
    if (!m_Model) return;
    cax_PersAttrib_GetCurrentContext(&m_Context);
    ComputeBox();
    m_Id = m_Model->GetPID();
    TakeSets();
}

brp_Body::~brp_Body() = default;

void brp_Body::TakeSets() {
    if (!m_Model) return;
    m_Model->GetTopoInfo(m_WireEdges, m_ShellEdges, m_SolidEdges, m_ShellFaces, m_SolidFaces, m_Vertices, m_Cells);
}

void brp_Body::ComputeBox() {
    if (!m_Model) return;
    gsl_BBox box = m_Model->GetBBox();
    // A model without extent still shows where the part is.
    if (box.IsEmpty()) box = gsl_BBox(gsl_Point(0, 0, 0), gsl_Point(1, 1, 1));
    // The substitute cube is defined in the model's frame and moves with the part: under a
    // translation by (10, 0, 0) it spans (10, 0, 0) to (11, 1, 1).
    m_Box = box.Transform(m_Transform);
}

void brp_Body::SetModel(gml_GeometricModel* model) {
    m_Model = model;
    // Cleared first because TakeSets returns at once for a null model, which would leave these
    // pointing into the previous model's sets.
    m_WireEdges = m_ShellEdges = m_SolidEdges = m_ShellFaces = m_SolidFaces = m_Vertices = m_Cells = nullptr;
    TakeSets();
}

void brp_Body::SetTransform(const gsl_Matrix& transform) {
    m_Transform = transform;
    m_XForm = ToXForm(transform);
    ComputeBox();
}

int brp_Body::RefPointCount() const { return m_Model && m_Model->RefPointExists() ? 1 : 0; }

void brp_Body::GetVertices(omi_BlkBitVect& vertices, const omi_BlkBitVect* edges, const omi_BlkBitVect* faces) const {
    if (!edges || !faces) {
        OrInto(vertices, m_Vertices);
        return;
    }
    const gml_TopologyQuery query(m_Model);
    query.EdgeVertices(*edges, vertices);
    query.FaceVertices(*faces, vertices);
}

// Class 0 passes all three tests and merges every set, class 2 adds just the shell edges, and a
// number outside 0 to 3 leaves the caller's bits as they were.
void brp_Body::GetEdges(omi_BlkBitVect& edges, int edgeClass) const {
    if (edgeClass == 0 || edgeClass == 1) OrInto(edges, m_SolidEdges);
    if (edgeClass == 0 || edgeClass == 2) OrInto(edges, m_ShellEdges);
    if (edgeClass == 0 || edgeClass == 3) OrInto(edges, m_WireEdges);
}

void brp_Body::GetFaces(omi_BlkBitVect& faces, int faceClass) const {
    if (faceClass == 0 || faceClass == 1) OrInto(faces, m_SolidFaces);
    if (faceClass == 0 || faceClass == 2) OrInto(faces, m_ShellFaces);
}

void brp_Body::GetCells(omi_BlkBitVect& cells) const { OrInto(cells, m_Cells); }

void brp_Body::GetAllVertices(omi_BlkBitVect& vertices) const { OrInto(vertices, m_Vertices); }

// The component must not be null; the callers check that. In a body with context 3, an id that
// decodes to feature 12, context 3 answers 12, while feature 12, context 5 answers the default
// feature id, because a feature number means something only within its own context.
int brp_Body::FeatureIdOf(const gml_GeometricComponent* component) const {
    int feature = 0, context = 0;
    cax_PersAttrib_DecodeFeatureId(component->GetMaskedModOpId(true), &feature, &context);
    return context == m_Context ? feature : m_DefaultFeatureId;
}

// The feature id is read from the coedge that the model maps the edge to. A lookup that finds no
// coedge answers 0, not the default feature id.
int brp_Body::EdgeFeatureId(int edge) const {
    const int coedge = m_Model && edge > 0 ? m_Model->EdgeToCoedge(static_cast<unsigned>(edge)) : 0;
    const gml_CoedgeGI* gc = coedge > 0 ? m_Model->GetCoedge(coedge) : nullptr;
    return gc ? FeatureIdOf(gc) : 0;
}

// Matches are appended in ascending edge number after whatever the array already holds; it is not
// emptied first. The class set is tested before the feature id is decoded, so edges of other
// classes cost no lookup.
void brp_Body::EdgesOfFeature(int feature, omu_Varray<int>& edges, int edgeClass) const {
    omi_BlkBitVect set;
    GetEdges(set, edgeClass);
    const int n = m_Model ? m_Model->NumberOfEdges() : 0;
    for (int e = 1; e <= n; ++e)
        if (set.Test(e) && EdgeFeatureId(e) == feature) edges.append(e);
}

int brp_Body::FaceFeatureId(int face) const {
    const gml_FaceGI* gc = m_Model && face > 0 && face <= m_Model->NumberOfFaces() ? m_Model->GetFace(face) : nullptr;
    return gc ? FeatureIdOf(gc) : 0;
}

void brp_Body::FacesOfFeature(int feature, omu_Varray<int>& faces) const {
    omi_BlkBitVect set;
    GetFaces(set, 0);
    const int n = m_Model ? m_Model->NumberOfFaces() : 0;
    for (int f = 1; f <= n; ++f)
        if (set.Test(f) && FaceFeatureId(f) == feature) faces.append(f);
}

int brp_Body::VertexFeatureId(int vertex) const {
    const int n = m_Model ? m_Model->GetComps(VERTEX_TYPE).length() : 0;
    const gml_VertexGI* gc = vertex > 0 && vertex <= n ? m_Model->GetVertex(vertex) : nullptr;
    return gc ? FeatureIdOf(gc) : 0;
}

// Unlike the edge and face lists, this one consults no topology set: every vertex number of the
// model is a candidate.
void brp_Body::VerticesOfFeature(int feature, omu_Varray<int>& vertices) const {
    const int n = m_Model ? m_Model->GetComps(VERTEX_TYPE).length() : 0;
    for (int v = 1; v <= n; ++v)
        if (VertexFeatureId(v) == feature) vertices.append(v);
}

// The instance transform is not applied here, so a caller that wants the displayed position must
// apply it. On false xyz is left untouched; on true the double coordinates have been narrowed to
// float.
bool brp_Body::GetVertexPoint(int vertex, float xyz[3]) const {
    const int n = m_Model ? m_Model->GetComps(VERTEX_TYPE).length() : 0;
    const gml_VertexGI* gc = vertex > 0 && vertex <= n ? m_Model->GetVertex(vertex) : nullptr;
    if (!gc) return false;
    gsl_Point p;
    gc->GetCoords(p);
    xyz[0] = static_cast<float>(p.X());
    xyz[1] = static_cast<float>(p.Y());
    xyz[2] = static_cast<float>(p.Z());
    return true;
}

int brp_Body::EdgeType(int edge) const {
    const int coedge = m_Model && edge > 0 && edge <= m_Model->NumberOfEdges()
                           ? m_Model->EdgeToCoedge(static_cast<unsigned>(edge))
                           : 0;
    const gml_CoedgeGI* gc = coedge > 0 ? m_Model->GetCoedge(coedge) : nullptr;
    // An edge number the model does not have also ends up as curved, so this answer does not prove
    // that the edge exists.
    return gc && gc->Type() == 1 ? kStraightEdge : kCurvedEdge;
}

int brp_Body::FaceType(int face) const {
    const gml_FaceGI* gc = m_Model && face > 0 && face <= m_Model->NumberOfFaces() ? m_Model->GetFace(face) : nullptr;
    if (!gc) return kOtherFace;
    switch (gc->Type()) {
        case 1: return kPlaneFace;
        case 2: return kConeFace;
        default: return kOtherFace;
    }
}

int brp_Body::NumIPs() const { return m_Model ? m_Model->GetNumIPs() : 0; }

// Shifts from counting at 0 to the model's counting at 1: i = 0 asks for interesting point 1.
const gml_Interesting_point* brp_Body::GetIP(unsigned i) const {
    return m_Model ? m_Model->FindInterestingPoint(static_cast<int>(i) + 1) : nullptr;
}

int brp_Body::CoedgeToEdge(int coedge) const {
    return m_Model && coedge > 0 ? m_Model->CoedgeToEdge(static_cast<unsigned>(coedge)) : 0;
}

int brp_Body::EdgeToCoedge(int edge) const {
    return m_Model && edge > 0 ? m_Model->EdgeToCoedge(static_cast<unsigned>(edge)) : 0;
}
