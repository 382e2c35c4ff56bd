/*
 * Binds one mesh node to one geometric vertex. The node is kept twice, in m_NodeIndex and in the
 * node list of the base, so each renumbering has to go through both. The vertex is held as a
 * pointer and as an index; only the index is stored, and Rewire uses it to find the pointer again
 * after reading. DBWrite makes sure of the reference point first, then writes the base part and
 * the two fields.
 */
#include "msh/impl/msh_DiscreteVertex.h"

#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Functions.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {
// The same two handles serve the reading constructor, DBWrite and BuildClassMetadata, which keeps
// the three in step.
const cls_FieldHandle kNodeIndex(0, "nodeIndex");
const cls_FieldHandle kVertexId(1, "gVertexId");
}  // namespace

msh_DiscreteVertex::msh_DiscreteVertex() = default;

msh_DiscreteVertex::msh_DiscreteVertex(unsigned nodeIndex, const gml_VertexGI* vertex)
    : msh_DiscreteEntity(vertex), m_NodeIndex(nodeIndex) {
    // Puts the node in the base list as well, which the base methods work on.
    AppendNode(nodeIndex);
    TakeVertex(vertex);
}

msh_DiscreteVertex::msh_DiscreteVertex(unsigned nodeIndex, const gml_VertexGI* vertex, const gsl_Point& point)
    : msh_DiscreteEntity(vertex, point), m_NodeIndex(nodeIndex) {
    AppendNode(nodeIndex);
    TakeVertex(vertex);
}

msh_DiscreteVertex::msh_DiscreteVertex(const msh_DiscreteVertex& other)
    : msh_DiscreteEntity(other), m_NodeIndex(other.m_NodeIndex), m_Vertex(other.m_Vertex),
      m_GVertexId(other.m_GVertexId) {}

// The vertex pointer isn't part of the record; only its index is read here.
msh_DiscreteVertex::msh_DiscreteVertex(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntity(cls_ReadVisitor(visitor)),
      m_NodeIndex(visitor.Read(kNodeIndex, 0u)),
      m_GVertexId(static_cast<int>(visitor.Read(kVertexId, 0u))),
      m_VertexUid(visitor.GetUid()) {}

msh_DiscreteVertex::~msh_DiscreteVertex() = default;

// A null vertex clears the pointer but leaves the vertex index and the model id as they were.
void msh_DiscreteVertex::TakeVertex(const gml_VertexGI* vertex) {
    m_Vertex = vertex;
    if (!vertex) return;
    m_GVertexId = vertex->GetGCIndex();
    if (vertex->Model()) SetGmPid(static_cast<unsigned>(vertex->Model()->GetPID()));
}

// With a null vertex the reference point also stays, because the return comes before SetPoint.
void msh_DiscreteVertex::SetGVertex(const gml_VertexGI* vertex, const gsl_Point& point) {
    m_Vertex = vertex;
    if (!vertex) return;
    TakeVertex(vertex);
    SetPoint(point);
}

void msh_DiscreteVertex::DebugPrint() {
    if (typ_DebugFlags::GetDebugFlags(800) < 2) return;
    gsl_Point p;
    if (m_Vertex) m_Vertex->GetCoords(p);
    pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteVertex", __LINE__);
    pnt_debugPrint << "Vertex position: (" << p.X() << ", " << p.Y() << ", " << p.Z() << ")  ";
    pnt_debugPrint << "Node Index: \t" << m_NodeIndex << "\n";
    pnt_PrettyPrint::EndDebug();
}

void msh_DiscreteVertex::RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) {
    // The single index and the list are both checked against the map before either is changed.
    CheckMap(&m_NodeIndex, 1, oldToNew);
    CheckMap(NodesIndices(), NumNodes(), oldToNew);
    const int mapped = oldToNew[static_cast<int>(m_NodeIndex)];
    // A negative entry leaves m_NodeIndex alone. With the map 2, -1, 0, node 0 becomes 2 but node
    // 1 stays 1 here, and only the base call deals with its place in the list.
    if (mapped >= 0) m_NodeIndex = static_cast<unsigned>(mapped);
    msh_DiscreteEntity::RemoveAndRewireNodeIds(oldToNew);
}

// Translates m_NodeIndex in the same way, but the result comes from the base, which handles the
// list.
bool msh_DiscreteVertex::RewireNodeIds(const cow_List<int>& oldToNew) {
    CheckMap(&m_NodeIndex, 1, oldToNew);
    CheckMap(NodesIndices(), NumNodes(), oldToNew);
    const int mapped = oldToNew[static_cast<int>(m_NodeIndex)];
    if (mapped >= 0) m_NodeIndex = static_cast<unsigned>(mapped);
    return msh_DiscreteEntity::RewireNodeIds(oldToNew);
}

bool msh_DiscreteVertex::Rewire(const ftr_FeatureList* features, unsigned evalIndex) {
    const gml_GeometricComponent* found = nullptr;
    bool byPoint = false;
    const bool ok = FindComponent(features, evalIndex, VERTEX_TYPE, m_GVertexId, found, byPoint);
    // Assigned before ok is tested, so a failed search replaces the old pointer too.
    m_Vertex = static_cast<const gml_VertexGI*>(found);
    if (!ok) return false;
    if (!byPoint) return true;
    const bme_Mesh* mesh = features->ConstGetMesh(evalIndex);
    // A match found by point also requires the node to exist in the mesh: with 8 nodes, index 7
    // passes and 8 fails. MeshHasEntities comes first, so the node count is asked only when it
    // holds.
    return MeshHasEntities(mesh) && m_NodeIndex < mesh->GetNumNodes();
}

void msh_DiscreteVertex::UpdateIdFromPtr() {
    if (m_Vertex) m_GVertexId = m_Vertex->GetGCIndex();
}

// Without a child, pointer and index both stay. Otherwise the index is taken again from the child,
// so that it matches the new pointer.
bool msh_DiscreteVertex::UpdateBackPointer() {
    const gml_GeometricComponent* child = gml_GetChildsBackPointer(m_Vertex);
    if (!child) return false;
    m_Vertex = static_cast<const gml_VertexGI*>(child);
    m_GVertexId = m_Vertex->GetGCIndex();
    return true;
}

bool msh_DiscreteVertex::IsConsistent(const bme_NodeData& nodes) const {
    if (!m_Vertex) return false;
    float xyz[3];
    if (!nodes.GetNodalCoord(m_NodeIndex, xyz)) return false;
    gsl_Point p;
    m_Vertex->GetCoords(p);
    // Each axis is compared on its own with 0.01, so one coordinate out of range is enough to
    // fail.
    return gsl_RealEqual(p.X(), xyz[0], 0.01) && gsl_RealEqual(p.Y(), xyz[1], 0.01) &&
           gsl_RealEqual(p.Z(), xyz[2], 0.01);
}

// Compares the node index and the vertex pointer only; the stored vertex index and the base
// members play no part.
bool msh_DiscreteVertex::operator==(const msh_DiscreteVertex& o) const {
    return this == &o || (m_NodeIndex == o.m_NodeIndex && m_Vertex == o.m_Vertex);
}

msh_DiscreteVertex& msh_DiscreteVertex::operator=(const msh_DiscreteVertex& o) {
    if (*this == o) return *this;
    msh_DiscreteEntity::operator=(o);
    m_NodeIndex = o.m_NodeIndex;
    m_Vertex = o.m_Vertex;
    m_GVertexId = o.m_GVertexId;
    return *this;
}

void msh_DiscreteVertex::DBWrite(const cls_WriteVisitor& visitor) const {
    // Comes before the base part is written, since the reference point belongs to that part.
    EnsurePoint(m_Vertex);
    if (!visitor.StartWrite(TypeId(), m_VertexUid)) return;
    {
        // The block ends the life of the base visitor before the fields of this level are written.
        cls_WriteVisitor base(visitor, msh_DiscreteEntity::TypeId());
        msh_DiscreteEntity::DBWrite(base);
    }
    visitor.Write(kNodeIndex, m_NodeIndex);
    visitor.Write(kVertexId, static_cast<unsigned>(m_GVertexId));
}

void msh_DiscreteVertex::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_DiscreteVertex>("msh_DiscreteVertex", ClassVersion(),
                                                            msh_DiscreteEntity::TypeId()))
        .AddAttribute(kNodeIndex, 7, 1, 0)
        .AddAttribute(kVertexId, 7, 1, 0);
}
