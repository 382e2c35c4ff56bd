// brp_Body: what the display object draws of the model beyond component sets (face display
// meshes and strips, the nodes of edges in them, isolines) and the virtual components that the
// model's integrator holds out of its arrays (the soft edges and hidden vertices).
#include "app/omi/omi_BlkBitVect.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_Utils.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

// A null answer covers both a missing model and a model without an integrator; the counts below
// turn it into 0, so loops over virtual components simply do not run.
const gml_VirtualCompIntegrator* IntegratorOf(const gml_GeometricModel* model) {
    return model ? model->GetVirtualCompIntegrator() : nullptr;
}

// The hidden vertex n (1-based), as the hit records name it.
const gml_VertexGI* HiddenVertex(const gml_GeometricModel* model, int n) {
    return model && n > 0 ? brp_GetVertexGI(*model, static_cast<unsigned>(n), true) : nullptr;
}

}  // namespace

int brp_Body::NumVirtualEdges() const {
    const gml_VirtualCompIntegrator* integrator = IntegratorOf(m_Model);
    return integrator ? integrator->SoftEdgeCount() : 0;
}

int brp_Body::NumVirtualVertices() const {
    auto* integrator = const_cast<gml_VirtualCompIntegrator*>(IntegratorOf(m_Model));
    return integrator ? integrator->SoftVertices().length() : 0;
}

// The soft coedge of soft edge n, as the hit records name it.
const gml_CoedgeGI* brp_Body::SoftCoedgeOf(int edge) const {
    return m_Model && edge > 0 ? brp_GetCoedgeGI(*m_Model, static_cast<unsigned>(edge), true) : nullptr;
}

// In a good model classes 1, 2 and 3 do not overlap: a wire edge falls in 3 alone, and the others
// split on IsShell. If the model failed its checks, the same shell edge is reported for class 3
// and not for 2. An edge without a coedge in a good model shows up only for class 0. Matching bits
// are added to those the caller already has.
void brp_Body::GetVirtualEdges(omi_BlkBitVect& edges, int edgeClass) const {
    const int n = NumVirtualEdges();
    // A model that failed its checks cannot tell shell from solid: all its virtual edges show
    // as wires.
    const bool good = m_Model && m_Model->GetGoodBody();
    for (int e = 1; e <= n; ++e) {
        const gml_CoedgeGI* coedge = SoftCoedgeOf(e);
        const bool wire = coedge && coedge->IsWire();
        bool in = false;
        switch (edgeClass) {
            case 0: in = true; break;
            case 3: in = wire || !good; break;
            case 2: in = good && coedge && !wire && coedge->IsShell(); break;
            case 1: in = good && coedge && !wire && !coedge->IsShell(); break;
            default: break;
        }
        if (in) edges.Set(e);
    }
}

void brp_Body::GetVirtualVertices(omi_BlkBitVect& vertices) const {
    const int n = NumVirtualVertices();
    // The guard keeps a model without hidden vertices from asking for the backward range 1 to 0.
    if (n > 0) vertices.SetRange(1, n);
}

// The number refers to the hidden vertices, which are counted separately from the ordinary ones:
// vertex 1 here and vertex 1 in GetVertexPoint are different vertices. A failed lookup leaves xyz
// unchanged.
bool brp_Body::GetVirtualVertexPoint(int n, float xyz[3]) const {
    const gml_VertexGI* vertex = HiddenVertex(m_Model, n);
    if (!vertex) return false;
    gsl_Point p;
    vertex->GetCoords(p);
    xyz[0] = static_cast<float>(p.X());
    xyz[1] = static_cast<float>(p.Y());
    xyz[2] = static_cast<float>(p.Z());
    return true;
}

// The virtual flag matters just for vertices and edges; faces and cells come from the ordinary
// sets whichever way it is set. The class is ignored for virtual edges, so callers that need one
// class of them must use GetVirtualEdges directly.
void brp_Body::GetComps(omi_BlkBitVect& comps, brp_HitRecord::brp_CType kind, int compClass, bool virtualComps) const {
    switch (kind) {
        case brp_HitRecord::VERTEX:
            if (virtualComps)
                GetVirtualVertices(comps);
            else
                GetAllVertices(comps);
            break;
        case brp_HitRecord::EDGE:
            if (virtualComps)
                GetVirtualEdges(comps, 0);
            else
                GetEdges(comps, compClass);
            break;
        case brp_HitRecord::FACE: GetFaces(comps, compClass); break;
        case brp_HitRecord::CELL: GetCells(comps); break;
        default: break;
    }
}

// The one range check behind the face mesh, strip, mesh record and isoline getters; they need to
// test only for null afterwards.
const gml_FaceGI* brp_Body::FaceOf(int face) const {
    return m_Model && face > 0 && face <= m_Model->NumberOfFaces() ? m_Model->GetFace(face) : nullptr;
}

const cax_DisplayMesh* brp_Body::GetFaceDisplayMesh(int face) const {
    const gml_FaceGI* gc = FaceOf(face);
    return gc ? gc->GetDisplayMesh() : nullptr;
}

// The strips and mesh record are built by the face on first request and kept by it.
bmg_FacetStrips* brp_Body::GetFacetStrips(int face) const {
    const gml_FaceGI* gc = FaceOf(face);
    return gc ? const_cast<gml_FaceGI*>(gc)->GetFacetStrips() : nullptr;
}

bme_Mesh* brp_Body::GetFaceBmeMesh(int face) const {
    const gml_FaceGI* gc = FaceOf(face);
    return gc ? const_cast<gml_FaceGI*>(gc)->GetBmeMesh() : nullptr;
}

const cax_DisplayMesh* brp_Body::EdgeNodesOf(const gml_CoedgeGI* coedge, cax_IntArray& nodes) {
    // Emptied before the first test, so each early return leaves the caller an empty list instead
    // of nodes from a previous call.
    nodes = cax_IntArray{0, nullptr};
    if (!coedge) return nullptr;
    const ENTITY* entity = coedge->CaxRepresentation().entity;
    // A wire coedge is never asked for its face; leaving the face null sends it on to the coedge's
    // own mesh below.
    const gml_FaceGI* face = coedge->IsWire() ? nullptr : coedge->GetFacePtr();
    const cax_DisplayMesh* mesh = face ? face->GetDisplayMesh() : nullptr;
    if (!mesh) mesh = coedge->GetDisplayMesh();
    // A negative index means the mesh does not carry this edge. The nodes are fetched only after
    // this test, with the same entity as key.
    if (!mesh || cax_DisplayMesh_FindEdge(mesh, entity) < 0) return nullptr;
    cax_DisplayMesh_GetEdgeNodes(mesh, entity, &nodes);
    return mesh;
}

const cax_DisplayMesh* brp_Body::GetEdgeDisplayNodes(int edge, cax_IntArray& nodes) const {
    const int coedge = m_Model && edge > 0 && edge <= m_Model->NumberOfEdges()
                           ? m_Model->EdgeToCoedge(static_cast<unsigned>(edge))
                           : 0;
    // A bad edge number is passed on as a null coedge rather than returned early, because
    // EdgeNodesOf is what empties the node list.
    return EdgeNodesOf(coedge > 0 ? m_Model->GetCoedge(coedge) : nullptr, nodes);
}

const cax_DisplayMesh* brp_Body::GetVirtualEdgeDisplayNodes(int edge, cax_IntArray& nodes) const {
    return EdgeNodesOf(SoftCoedgeOf(edge), nodes);
}

const brp_Isolines* brp_Body::GetIsolines(int face) {
    // The key is the face number alone, and a hit returns before the model is looked at. A second
    // request for face 5 therefore gives the same pointer as the first, without evaluating again.
    if (auto found = m_Isolines.find(face); found != m_Isolines.end()) return found->second.get();
    const gml_FaceGI* gc = FaceOf(face);
    // A missing face is not stored, so a later request for the same number looks it up afresh.
    if (!gc) return nullptr;
    if (typ_DebugFlags::GetDebugFlags(776) > 3) pnt_debugPrint << "computing isoline for face " << face << "\n";
    auto record = std::make_unique<brp_Isolines>();
    gc->EvalIsolines(2, record->counts, record->points);
    // Stored only after the evaluation has finished, so an exception there leaves no half-filled
    // record to be found later. The map owns the record; callers get a pointer that stays valid
    // while the body lives, even as more faces are added.
    return m_Isolines.emplace(face, std::move(record)).first->second.get();
}
