/*
 * Builds, stores and edits mesh records and answers geometric questions about them. Node and
 * element data sit in counted holders that the constructors fill, if only with an empty part, so
 * the methods dereference them without a null test. Constructors that take or read connectivity
 * finish with CheckNodeReferences; later edits and replacements do not repeat it, so whoever makes
 * them keeps the node numbers in range. Edits go through GetNodeDataToModify and
 * GetElementDataToModify, which split shared data and drop the inverse connectivity that
 * CreateInverseConnectivity builds on demand.
 */
#include "app/bme/bme_Mesh.h"

#include "app/bme/bme_MeshAdo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/bme/bme_Blob.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/nex/nex_AssertException.h"
#include "app/omi/omi_Utils.h"
#include "app/typ/typ_ArchCompTable.h"
#include "app/uti/uti_CoordCont3D.h"

namespace {
// The reading constructor, DBWrite and BuildClassMetadata share these handles, so a new stored
// field needs an entry here and a line in each of the three.
const cls_FieldHandle kTag(0, "tag");
const cls_FieldHandle kType(1, "meshType");
const cls_FieldHandle kTime(2, "timeValue");
const cls_FieldHandle kCounter(3, "changeCounter");
const cls_FieldHandle kSpaceDim(4, "spaceDim");
const cls_FieldHandle kHasTransform(5, "hasTransform");
const cls_FieldHandle kTransform(6, "transform");
const cls_FieldHandle kNodes(7, "nodeData");
const cls_FieldHandle kElements(8, "elementData");

void DeleteClasses(unsigned n, bme_ElementClass** classes) {
    if (!classes) return;
    for (unsigned i = 0; i < n; ++i) delete classes[i];
}

// Component table of the mesh record's classes.
const typ_Entry kTypeTable[6] = {
    {0, 1u, nullptr},
    {4, 1u, "bme_Mesh"},
    {4, 1u, "bme_NodeData"},
    {4, 1u, "bme_ElementData"},
    {4, 1u, "bme_ElementClass"},
    {4, 1u, "bme_MeshAdo"},
};
}  // namespace

bme_Mesh::bme_Mesh(bme_MeshType type)
    : m_Nodes(new bme_NodeData()), m_Elements(new bme_ElementData()),
      m_Time(static_cast<double>(omi_gettimecounter())), m_Type(type) {}

bme_Mesh::bme_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
                   bme_ElementClass** classes, bme_MeshType type, unsigned spaceDim, const gsl_Matrix* transform)
    : m_Time(static_cast<double>(omi_gettimecounter())), m_Type(type), m_Tag(tag), m_SpaceDim(spaceDim) {
    // Until the element data exists nothing else owns the classes, so a failure to build the node
    // data, such as more nodes asked for than coords holds, has to free them here. After that
    // m_Elements holds them and lets go of them if the node check throws.
    try {
        m_Nodes = cow_IntrusiveCountedHld<bme_NodeData>(new bme_NodeData(numNodes, coords));
    } catch (...) {
        DeleteClasses(numClasses, classes);
        throw;
    }
    m_Elements = cow_IntrusiveCountedHld<bme_ElementData>(new bme_ElementData(numClasses, classes));
    if (transform) m_Transform = std::make_unique<gsl_Matrix>(*transform);
    CheckNodeReferences(false);
}

bme_Mesh::bme_Mesh(unsigned tag, bme_NodeData* nodes, bme_ElementData* elements, bme_MeshType type,
                   const gsl_Matrix* transform, unsigned spaceDim)
    : m_Nodes(nodes ? nodes : new bme_NodeData()), m_Elements(elements ? elements : new bme_ElementData()),
      m_Time(static_cast<double>(omi_gettimecounter())), m_Type(type), m_Tag(tag), m_SpaceDim(spaceDim) {
    if (transform) m_Transform = std::make_unique<gsl_Matrix>(*transform);
    CheckNodeReferences(false);
}

// Delegates to the full copy first, then overrides the tag; time value, change counter and uid
// stay those of other.
bme_Mesh::bme_Mesh(const bme_Mesh& other, unsigned tag) : bme_Mesh(other) { m_Tag = tag; }

// The counted base is built afresh, so the copy does not inherit the reference count of other. The
// transform is duplicated rather than shared, and m_Connect starts empty.
bme_Mesh::bme_Mesh(const bme_Mesh& other)
    : cow_IntrusiveCountedBase(), m_Nodes(other.m_Nodes), m_Elements(other.m_Elements),
      m_Transform(other.m_Transform ? std::make_unique<gsl_Matrix>(*other.m_Transform) : nullptr),
      m_Time(other.m_Time), m_Type(other.m_Type), m_ChangeCounter(other.m_ChangeCounter), m_Tag(other.m_Tag),
      m_SpaceDim(other.m_SpaceDim), m_Uid(other.m_Uid) {}

bme_Mesh::bme_Mesh(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    m_Tag = visitor.Read(kTag, 0u);
    m_Type = static_cast<bme_MeshType>(visitor.Read(kType, 0));
    m_Time = visitor.Read(kTime, 0.0);
    m_ChangeCounter = visitor.Read(kCounter, 0u);
    m_SpaceDim = visitor.Read(kSpaceDim, 3u);
    // The flag decides whether the 16 matrix values are read, because DBWrite leaves that field
    // out for a mesh without a transform.
    if (visitor.Read(kHasTransform, false)) {
        const std::vector<double> m = bme_ReadArray<double>(visitor, kTransform, 16, "transform");
        m_Transform = std::make_unique<gsl_Matrix>(m.data());
    }
    bme_NodeData* nodes = visitor.ReadObject<bme_NodeData>(kNodes);
    m_Nodes = cow_IntrusiveCountedHld<bme_NodeData>(nodes ? nodes : new bme_NodeData());
    bme_ElementData* elements = visitor.ReadObject<bme_ElementData>(kElements);
    m_Elements = cow_IntrusiveCountedHld<bme_ElementData>(elements ? elements : new bme_ElementData());
    CheckNodeReferences(true);
}

bme_Mesh::~bme_Mesh() = default;

// Walks the flat connectivity of each class and throws at the first node number that is negative
// or not below the node count: with 8 nodes, 7 passes and 8 is refused. The flag stored only
// selects the kind of exception.
void bme_Mesh::CheckNodeReferences(bool stored) const {
    const unsigned numNodes = m_Nodes->GetNumNodes();
    for (unsigned c = 0; c < m_Elements->GetNumClasses(); ++c) {
        const bme_ElementClass* cls = m_Elements->GetClass(c);
        // Widened before multiplying, so the product of two 32-bit counts does not wrap. With zero
        // nodes per element n is 0 and the division in the message below is not reached.
        const std::size_t n = static_cast<std::size_t>(cls->GetNumElems()) * cls->NumNodesPerElem();
        const int* conn = cls->GetConnectivityArray();
        for (std::size_t i = 0; i < n; ++i) {
            const int v = conn[i];
            if (v >= 0 && static_cast<unsigned>(v) < numNodes) continue;
            // Entry i belongs to element i / NumNodesPerElem of its class: with first index 10 and
            // 4 nodes per element, entry 9 gives 9 / 4 = 2 and is reported as element 12.
            const std::string text = "mesh record: element " +
                                     std::to_string(cls->GetFirstElemIndex() + i / cls->NumNodesPerElem()) +
                                     " uses node " + std::to_string(v) + " of " + std::to_string(numNodes);
            if (stored) DBM_FAIL(text);
            NEX_THROW(nex_AssertException(atr_String(text)));
        }
    }
}

bme_Mesh* bme_Mesh::Clone() const { return new bme_Mesh(*this); }

int bme_Mesh::GetMeshElemIndexFromLabel(int label) const { return m_Elements->GetMeshElemIndexFromLabel(label); }

// A sole owner edits in place; otherwise this mesh moves to its own clone and the other holders
// keep the old data. Take the reference anew after copying the mesh, since one obtained earlier
// would then write into data both meshes share.
bme_NodeData& bme_Mesh::GetNodeDataToModify() {
    if (m_Nodes->RefCount() > 1) m_Nodes = cow_IntrusiveCountedHld<bme_NodeData>(m_Nodes->Clone());
    InvalidateMeshData();
    return *m_Nodes;
}

// Nodes and elements split independently, so editing elements leaves the node data shared with
// other copies.
bme_ElementData& bme_Mesh::GetElementDataToModify() {
    if (m_Elements->RefCount() > 1) m_Elements = cow_IntrusiveCountedHld<bme_ElementData>(m_Elements->Clone());
    InvalidateMeshData();
    return *m_Elements;
}

// Only this mesh changes over; others that share the old node data keep it. The connectivity has
// to go because it was built with the old node count.
void bme_Mesh::SetNodeData(bme_NodeData* nodes) {
    m_Nodes = cow_IntrusiveCountedHld<bme_NodeData>(nodes ? nodes : new bme_NodeData());
    InvalidateMeshData();
}

void bme_Mesh::SetElementData(bme_ElementData* elements) {
    m_Elements = cow_IntrusiveCountedHld<bme_ElementData>(elements ? elements : new bme_ElementData());
    InvalidateMeshData();
}

// Null removes the transform. The connectivity depends on the elements and the node count alone,
// so it stays.
void bme_Mesh::SetTransform(const gsl_Matrix* transform) {
    m_Transform = transform ? std::make_unique<gsl_Matrix>(*transform) : nullptr;
}

// Destroys the connectivity object, so a pointer obtained earlier from CreateInverseConnectivity
// dangles after this call or after any method that makes it.
void bme_Mesh::InvalidateMeshData() { m_Connect.reset(); }

const bme_FEMConnect* bme_Mesh::CreateInverseConnectivity() const {
    if (!m_Connect) m_Connect = std::make_unique<bme_FEMConnect>(*m_Elements, m_Nodes->GetNumNodes());
    return m_Connect.get();
}

void bme_Mesh::GetBBox(gsl_BBox& box) const {
    // Cleared before the empty test, so a mesh without nodes gives a cleared box and not the
    // caller's previous one. The coordinates go in as stored, without the transform.
    box.Clear();
    const unsigned n = m_Nodes->GetNumNodes();
    const float* c = m_Nodes->GetCoordArray();
    if (n == 0) return;
    // The extremes first: a point object per node would draw a fresh id for each.
    float lo[3] = {c[0], c[1], c[2]}, hi[3] = {c[0], c[1], c[2]};
    for (unsigned i = 1; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[3 * i + k]);
            hi[k] = std::max(hi[k], c[3 * i + k]);
        }
    box.Add(gsl_Point(lo[0], lo[1], lo[2]));
    box.Add(gsl_Point(hi[0], hi[1], hi[2]));
}

// The normal is written only on success; on a return of 1 the caller's vector is unchanged.
int bme_Mesh::ComputeFaceNorml(unsigned classIndex, unsigned indexInClass, unsigned face, gsl_Vector& normal) const {
    if (classIndex >= m_Elements->GetNumClasses()) return 1;
    const bme_ElementClass* cls = m_Elements->GetClass(classIndex);
    const shp_Topology* s = cls->GetShape();
    if (!s || indexInClass >= cls->GetNumElems() || static_cast<int>(face) >= s->GetNumFaces()) return 1;
    // Only corners enter the sum, so the loop below relies on FaceConnectivity listing them ahead
    // of any other nodes of the face. Fewer than three corners span no plane.
    const int n = s->NumFaceCorners(static_cast<int>(face));
    if (n < 3) return 1;
    int nodes[shp_Topology::kMaxNodes];
    s->FaceConnectivity(cls->GetElemConnectivity(indexInClass), static_cast<int>(face), nodes);
    double nx = 0, ny = 0, nz = 0;
    // Each edge from p to q adds one term, and the modulo closes the polygon. For the unit square
    // (0,0), (1,0), (1,1), (0,1) at z = 0 only the third edge counts: nz = (1 - 0) * (1 + 1) = 2,
    // giving the normal (0, 0, 1). Reversing the corner order flips the sign.
    for (int i = 0; i < n; ++i) {
        const float* p = m_Nodes->Coord(static_cast<unsigned>(nodes[i]));
        const float* q = m_Nodes->Coord(static_cast<unsigned>(nodes[(i + 1) % n]));
        nx += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
        ny += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
        nz += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
    }
    // For a flat face this length is twice its area, so zero means a collapsed face without a
    // direction, and dividing by it must be avoided.
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len == 0.0) return 1;
    normal = gsl_Vector(nx / len, ny / len, nz / len);
    return 0;
}

// Shared node and element data count in full for each mesh that holds them, so adding up the
// figures of several copies overstates the total.
std::size_t bme_Mesh::RecordBytes() const {
    return sizeof(*this) + m_Nodes->MemoryBytes() + m_Elements->MemoryBytes() + (m_Transform ? sizeof(gsl_Matrix) : 0);
}

// Reports what exists now and does not trigger a build: 0 until the connectivity has been asked
// for.
std::size_t bme_Mesh::DerivedBytes() const { return m_Connect ? m_Connect->MemoryBytes() : 0; }

void bme_Mesh::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite declines, none of the fields or the nested node and element objects are
    // written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kTag, m_Tag);
    visitor.Write(kType, static_cast<int>(m_Type));
    visitor.Write(kTime, m_Time);
    visitor.Write(kCounter, m_ChangeCounter);
    visitor.Write(kSpaceDim, m_SpaceDim);
    visitor.Write(kHasTransform, m_Transform != nullptr);
    if (m_Transform) bme_WriteArray(visitor, kTransform, m_Transform->AsArray(), 16);
    visitor.WriteObject(kNodes, m_Nodes.Get());
    visitor.WriteObject(kElements, m_Elements.Get());
}

// Also registers the node, element and element class metadata, so one call covers the nested
// objects that DBWrite stores.
void bme_Mesh::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<bme_Mesh>("bme_Mesh", TypeId(), ClassVersion(), nullptr, 1u))
        .AddAttribute(kTag, 7, 1, 0)
        .AddAttribute(kType, 5, 1, 0)
        .AddAttribute(kTime, 10, 1, 0)
        .AddAttribute(kCounter, 7, 1, 0)
        .AddAttribute(kSpaceDim, 7, 1, 0)
        .AddAttribute(kHasTransform, 13, 1, 0)
        .AddAttribute(kTransform, 17, 1, 0)
        .AddAttribute(kNodes, 15, bme_NodeData::TypeId(), 0)
        .AddAttribute(kElements, 15, bme_ElementData::TypeId(), 0);
    bme_NodeData::BuildClassMetadata(registrar);
    bme_ElementData::BuildClassMetadata(registrar);
    bme_ElementClass::BuildClassMetadata(registrar);
}

void bme_Mesh::RegisterClasses() {
    // The key is the upper half of the type id, 0x00250001 >> 16 = 0x25. The count 6 must follow
    // the length of kTypeTable, in which bme_Mesh (low half 1) and bme_MeshAdo (low half 5) sit at
    // the positions of their low halves.
    typ_ArchCompTable::InsertEntry(static_cast<int>(TypeId() >> 16), typ_ArchCompEntry(kTypeTable, 6));
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&bme_Mesh::BuildClassMetadata, 2);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&bme_MeshAdo::InitializeMetadata, 2);
}
