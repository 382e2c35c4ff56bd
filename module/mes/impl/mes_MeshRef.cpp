/*
 * Ties points, lines and planes to mesh entities: mes_Dot to a node, mes_StLine to an element
 * edge, mes_Plane to an element face. Evaluate turns the stored instance and entity code, or a
 * node label, into geometry by reading mesh nodes and applying the instance's transform.
 * Constructors taking a hit evaluate at once, and Regenerate evaluates again on the mesh the
 * feature list holds now. Constructors taking a visitor only read stored values and look at no
 * mesh. The last part registers an older stored layout of mes_Dot and its upgrade.
 */
#include "mes/impl/mes_MeshRef.h"

#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListUint.h"
#include "app/cow/cow_CountedHld.h"
#include "app/cow/cow_List.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_Row.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_Singleton.h"
#include "app/shp/shp_Topology.h"
#include "mes/impl/mes_MeshAccess.h"

namespace {

// Reading, writing and the metadata share these handles. mes_ConvertDot800 spells two of the names
// out again, so a rename has to reach it too.
const cls_FieldHandle kParentIds(0, "parent_ids");
const cls_FieldHandle kUseLabel(1, "_use_label");
const cls_FieldHandle kNodeLabel(2, "_node_label");
const cls_FieldHandle kInstId(-1, "instId");
const char kEdgeField[] = "edgeId";
const char kFaceField[] = "faceId";
constexpr std::uint32_t kUintList = 0x00230001u;  // the persistent list record

constexpr int kNodeHit = 1000;
constexpr int kEdgeHit = 1001;
constexpr int kFaceHit = 1002;
// An instance id, unrelated to kNodeHit although the number is the same.
constexpr unsigned kPartInstance = 1000;

// The part itself (1000 or 0) owns its references as feature 1.
unsigned OwnerFeature(unsigned instance) { return instance == kPartInstance || instance == 0 ? 1u : instance; }

// Gives the node in the mesh's own coordinates, before any instance transform. There is no range
// check here, so the caller must pass a node the mesh has.
gsl_Point NodePoint(const bme_Mesh& mesh, unsigned node) {
    float xyz[3] = {0, 0, 0};
    mesh.GetNodeData().GetNodalCoord(node, xyz);
    return gsl_Point(xyz[0], xyz[1], xyz[2]);
}

const bme_Mesh* MeshOf(const ftr_FeatureList* featureList, unsigned instance) {
    return featureList ? mes_ConstGetMesh(*featureList, static_cast<int>(instance)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// mes_Dot

mes_Dot::mes_Dot(const bmg_HitRecord& hit, const bme_Mesh& mesh, const gsl_Matrix& transform, bool useLabels)
    : m_UseLabel(useLabels) {
    SetMethod(gsl_DOT_MESH_NODE);
    SetOwnerId(hit.InstanceId());
    SetEntityId(hit.Index());
    // A label is kept only if the mesh has user labels and the node exists; otherwise the dot goes
    // by index. This must be settled before Evaluate, whose FindNode depends on m_UseLabel.
    if (m_UseLabel) {
        const bme_NodeData& nodes = mesh.GetNodeData();
        if (nodes.HasUserNodeLabels() && hit.Index() < nodes.GetNumNodes())
            m_NodeLabel = nodes.NodeLabelFromIndex(hit.Index());
        else
            m_UseLabel = false;
    }
    // Instance 7 gives the parent list {7}; a node of the part itself (1000 or 0) has no parent.
    if (hit.InstanceId() != kPartInstance && hit.InstanceId() != 0) m_ParentIds.push_back(hit.InstanceId());
    Evaluate(mesh, transform);
}

mes_Dot::mes_Dot(const mes_Dot& other) = default;

mes_Dot::mes_Dot(const cls_ReadVisitor& visitor)
    : gsl_Dot(cls_ReadVisitor(visitor)),
      m_UseLabel(visitor.Read(kUseLabel, false)),
      m_NodeLabel(visitor.Read(kNodeLabel, -1)),
      m_Uid(visitor.GetUid()) {
    // A null field leaves the parent list empty. The list's own uid is kept because DBWrite passes
    // it on when writing the list again.
    if (!visitor.IsNull(kParentIds)) {
        cls_xp1DArrayListUint list(cls_ReadVisitor(visitor, kParentIds), &m_ParentIdsUid);
        m_ParentIds = list.Items();
    }
}

mes_Dot::~mes_Dot() = default;

gsl_Dot* mes_Dot::Copy() const { return new mes_Dot(*this); }

unsigned mes_Dot::GetParentId(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_ParentIds.size())
        cow_RaiseListOutOfRange(index, static_cast<int>(m_ParentIds.size()));
    return m_ParentIds[static_cast<std::size_t>(index)];
}

// By index, the node is whatever now sits at the stored position; by label, it is the node
// carrying that label, even if its index has changed. In label mode a mesh without user labels
// gives false and not the node at the old index, which could be a different one. The output counts
// only when the result is true, since the index branch sets it before checking the range.
bool mes_Dot::FindNode(const bme_Mesh& mesh, unsigned& node) const {
    const bme_NodeData& nodes = mesh.GetNodeData();
    if (!m_UseLabel) {
        node = GetEntityId();
        return node < nodes.GetNumNodes();
    }
    if (!nodes.HasUserNodeLabels()) return false;
    const int found = nodes.NodeIndexFromLabel(m_NodeLabel);
    if (found < 0) return false;
    node = static_cast<unsigned>(found);
    return true;
}

// On failure the entity id and point keep their former values and only m_Evaluated changes. On
// success the id follows the label: if label 501 has moved from index 12 to 40, the id becomes 40
// and the point is taken from node 40.
bool mes_Dot::Evaluate(const bme_Mesh& mesh, const gsl_Matrix& transform) {
    unsigned node = 0;
    m_Evaluated = FindNode(mesh, node);
    if (!m_Evaluated) return false;
    SetEntityId(node);
    SetPoint(transform.Transform(NodePoint(mesh, node)));
    return true;
}

bool mes_Dot::Regenerate(const ftr_FeatureList* featureList) {
    const bme_Mesh* mesh = MeshOf(featureList, OwnerId());
    if (!mesh) return false;
    return Evaluate(*mesh, featureList->EvaluatedRep().GetTransform(OwnerId()));
}

bmg_HitRecord* mes_Dot::CreateHitRecord(const ftr_FeatureList* featureList) const {
    const bme_Mesh* mesh = MeshOf(featureList, OwnerId());
    if (!mesh) return nullptr;
    unsigned node = GetEntityId();
    // In label mode the stored id may date from an earlier mesh, so the label is looked up again,
    // without changing the dot; a label not found gives no record. The caller owns the record
    // returned.
    if (m_UseLabel && !FindNode(*mesh, node)) return nullptr;
    return new bmg_HitRecord(kNodeHit, OwnerId(), node);
}

void mes_Dot::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gsl_Dot::TypeId());
        gsl_Dot::DBWrite(base);
    }
    {
        cls_xp1DArrayListUint list(m_ParentIds, m_ParentIdsUid);
        cls_WriteVisitor sub(visitor, kParentIds);
        list.DBWrite(sub);
    }
    visitor.Write(kUseLabel, m_UseLabel);
    visitor.Write(kNodeLabel, m_NodeLabel);
}

void mes_Dot::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<mes_Dot>("mes_Dot", TypeId(), ClassVersion(), nullptr, gsl_Dot::TypeId()))
        .AddAttribute(kParentIds, cls_AttrObject, kUintList, cls_CollUintList)
        .AddAttribute(kUseLabel, cls_AttrBool, 1, 0)
        .AddAttribute(kNodeLabel, cls_AttrInt, 1, 0);
}

// ---------------------------------------------------------------------------------------------
// mes_ElemRef

template <class Base, int Kind>
mes_ElemRef<Base, Kind>::mes_ElemRef(const bmg_HitRecord& hit, bool flip, int method) : m_Hit(hit) {
    this->SetFlip(flip);
    // The flag starts true; the derived constructor then calls Evaluate, which clears it if the
    // entity cannot be found.
    this->SetDefined(true);
    this->SetMethod(method);
    this->m_OwnerFeatId = OwnerFeature(hit.InstanceId());
}

// The kind is not stored, since the template argument fixes it; the zeros in m_Hit stand only
// until both numbers are read. The entity code is stored as an int and cast back here, so a code
// with the top bit set survives.
template <class Base, int Kind>
mes_ElemRef<Base, Kind>::mes_ElemRef(const cls_ReadVisitor& visitor, const char* entityField)
    : Base(cls_ReadVisitor(visitor)), m_Hit(Kind, 0, 0), m_Uid(visitor.GetUid()) {
    const int instance = visitor.Read(kInstId, 0);
    const int entity = visitor.Read(cls_FieldHandle(-1, entityField), 0);
    m_Hit = bmg_HitRecord(Kind, static_cast<unsigned>(instance), static_cast<std::uint32_t>(entity));
}

// True says that a mesh was there. A missing edge or face is reported by Evaluate through the
// defined flag, not through this result.
template <class Base, int Kind>
bool mes_ElemRef<Base, Kind>::Regenerate(const ftr_FeatureList* featureList) {
    const bme_Mesh* mesh = MeshOf(featureList, m_Hit.InstanceId());
    if (!mesh) return false;
    Evaluate(*mesh, featureList->EvaluatedRep().GetTransform(m_Hit.InstanceId()));
    return true;
}

// Copies the stored record for the caller to own; unlike mes_Dot, it does not consult the mesh.
template <class Base, int Kind>
bmg_HitRecord* mes_ElemRef<Base, Kind>::CreateHitRecord(const ftr_FeatureList*) const {
    return new bmg_HitRecord(m_Hit);
}

template <class Base, int Kind>
void mes_ElemRef<Base, Kind>::WriteRef(const cls_WriteVisitor& visitor, std::uint32_t typeId,
                                       const char* entityField) const {
    if (!visitor.StartWrite(typeId, m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, Base::TypeId());
        Base::DBWrite(base);
    }
    visitor.Write(kInstId, static_cast<int>(m_Hit.InstanceId()));
    visitor.Write(cls_FieldHandle(-1, entityField), static_cast<int>(m_Hit.Index()));
}

template <class Base, int Kind>
void mes_ElemRef<Base, Kind>::BuildRefMetadata(cls_ClassRegistrar& registrar, cls_ClassMetadata* adapter,
                                                const char* entityField) {
    registrar.AddClassMD(adapter)
        .AddAttribute(kInstId, cls_AttrInt, 1, 0)
        .AddAttribute(cls_FieldHandle(-1, entityField), cls_AttrInt, 1, 0);
}

// The member templates are defined in this file, so a new pair of base and kind needs its own
// instantiation here to link from elsewhere.
template class mes_ElemRef<gsl_StLine, kEdgeHit>;
template class mes_ElemRef<gsl_Plane, kFaceHit>;

// ---------------------------------------------------------------------------------------------
// mes_StLine

mes_StLine::mes_StLine(const bmg_HitRecord& hit, const bme_Mesh& mesh, const gsl_Matrix& transform, bool flip)
    : mes_ElemRef(hit, flip, 4) {
    Evaluate(mesh, transform);
}

mes_StLine::mes_StLine(const mes_StLine& other) = default;

mes_StLine::mes_StLine(const cls_ReadVisitor& visitor) : mes_ElemRef(visitor, kEdgeField) {}

mes_StLine::~mes_StLine() = default;

gsl_StLine* mes_StLine::Copy() const { return new mes_StLine(*this); }

void mes_StLine::Evaluate(const bme_Mesh& mesh, const gsl_Matrix& transform) {
    // An index of another kind is coded differently and would be read as some unrelated edge.
    if (m_Hit.HitKind() != kEdgeHit) {
        SetDefined(false);
        return;
    }
    // Edge codes are element x 32 + face x 4 + edge, so 169 = 160 + 8 + 1 names element 5, face 2,
    // edge 1.
    const bme_EncodedEdge code(m_Hit.Index());
    const bme_ElementData& elements = mesh.GetElementData();
    unsigned cls = 0, inClass = 0;
    if (!elements.GetClassAndElemIndex(code.ElementIndex(), cls, inClass)) {
        SetDefined(false);
        return;
    }
    const bme_ElementClass* elementClass = elements.GetClass(cls);
    const shp_Topology* shape = elementClass->GetShape();
    int nodes[shp_Topology::kMaxNodes];
    const int count = shape ? shape->EdgeConnectivity(elementClass->GetElemConnectivity(inClass),
                                                      static_cast<int>(code.FaceIndex()),
                                                      static_cast<int>(code.EdgeIndex()), nodes)
                            : 0;
    if (count < 2) {  // no such edge on the element
        SetDefined(false);
        return;
    }
    const gsl_Point first = NodePoint(mesh, static_cast<unsigned>(nodes[0]));
    // The direction runs from the first to the last listed node; with three nodes, nodes[0] and
    // nodes[2] are used.
    gsl_Vector direction(first, NodePoint(mesh, static_cast<unsigned>(nodes[count - 1])));
    // Flipping reverses the direction only: for an edge from (0,0,0) to (2,0,0) it becomes
    // (-2,0,0), while the point stays at (0,0,0) before the transform.
    if (IsFlipped()) direction = -direction;
    SetPointOn(transform.Transform(first));
    SetDirection(direction.RotateAndTransform(transform));
}

void mes_StLine::DBWrite(const cls_WriteVisitor& visitor) const { WriteRef(visitor, TypeId(), kEdgeField); }

void mes_StLine::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    BuildRefMetadata(registrar,
                     new cls_TypeAdapter<mes_StLine>("mes_StLine", TypeId(), ClassVersion(), nullptr, gsl_StLine::TypeId()),
                     kEdgeField);
}

// ---------------------------------------------------------------------------------------------
// mes_Plane

mes_Plane::mes_Plane(const bmg_HitRecord& hit, const bme_Mesh& mesh, const gsl_Matrix& transform, bool flip)
    : mes_ElemRef(hit, flip, 3) {
    Evaluate(mesh, transform);
}

mes_Plane::mes_Plane(const mes_Plane& other) = default;

mes_Plane::mes_Plane(const cls_ReadVisitor& visitor) : mes_ElemRef(visitor, kFaceField) {}

mes_Plane::~mes_Plane() = default;

gsl_Plane* mes_Plane::Copy() const { return new mes_Plane(*this); }

void mes_Plane::Evaluate(const bme_Mesh& mesh, const gsl_Matrix& transform) {
    if (m_Hit.HitKind() != kFaceHit) {
        SetDefined(false);
        return;
    }
    // Code 43 splits into element 43 >> 3 = 5 and face 43 & 7 = 3.
    const unsigned element = m_Hit.Index() >> 3;
    const unsigned face = m_Hit.Index() & 7u;
    // A face of an element the mesh no longer has (or a face the element lacks, or one without
    // a normal) leaves the plane undefined: nothing is read outside the element data.
    const bme_ElementData& elements = mesh.GetElementData();
    unsigned cls = 0, inClass = 0;
    gsl_Vector normal;
    // The class and position are meaningful only after a successful lookup, and the short-circuit
    // keeps ComputeFaceNorml from running without them. Its nonzero results count as failure.
    if (!elements.GetClassAndElemIndex(element, cls, inClass) ||
        mesh.ComputeFaceNorml(cls, inClass, face, normal) != 0) {
        SetDefined(false);
        return;
    }
    const bme_ElementClass* elementClass = elements.GetClass(cls);
    int nodes[shp_Topology::kMaxNodes];
    // Of the face's nodes only nodes[0] is used, as one point and the normal fix the plane.
    elementClass->GetShape()->FaceConnectivity(elementClass->GetElemConnectivity(inClass), static_cast<int>(face), nodes);
    if (IsFlipped()) normal = normal * -1.0;
    SetPointOn(transform.Transform(NodePoint(mesh, static_cast<unsigned>(nodes[0]))));
    SetDirection(normal.RotateAndTransform(transform));
}

void mes_Plane::DBWrite(const cls_WriteVisitor& visitor) const { WriteRef(visitor, TypeId(), kFaceField); }

void mes_Plane::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    BuildRefMetadata(registrar,
                     new cls_TypeAdapter<mes_Plane>("mes_Plane", TypeId(), ClassVersion(), nullptr, gsl_Plane::TypeId()),
                     kFaceField);
}

// ---------------------------------------------------------------------------------------------
// Older stored versions

void mes_Dot_800::DefineSchema(cls_ClassRegistrar& registrar) {
    // Describes rows as version 800 stored them, with the parent list but without the two label
    // fields, so later fields must not be added here.
    registrar.CreateClassMD("mes_Dot", mes_Dot::TypeId(), 800, nullptr, gsl_Dot::TypeId())
        .AddAttribute(kParentIds, cls_AttrObject, kUintList, cls_CollUintList);
}

void mes_Dot_800::SchemaChanges(dbc_DatabaseConverter& converter) {
    converter.GetConverter(mes_Dot::ClassVersion())
        .Upgrade("mes_Dot", mes_Dot::TypeId(), 800)
        .BindConversionFunction(&mes_ConvertDot800);
}

// Fills just the two added fields. With _use_label false, FindNode goes by the entity id and does
// not consult the label of -1.
void* mes_ConvertDot800(const dbc_Row&, dbc_Row& newRow, int) {
    newRow.SetBool(rfm_FieldHandle("_use_label"), false);
    newRow.SetInt(rfm_FieldHandle("_node_label"), -1);
    return nullptr;
}

void mes_RegisterMeshRefOldVersions() {
    // The initializer of a local static runs once, so repeated calls do not register mes_Dot_800
    // again.
    static const bool registered = [] {
        omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(cow_CountedHld<dbc_OldClassVersion>(new mes_Dot_800()), 1);
        return true;
    }();
    (void)registered;
}
