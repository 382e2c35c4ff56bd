/*
 * Builds, copies, stores and queries a point that is tied to model geometry. Each way of making
 * one chooses a method number, and that number decides which descriptors are filled and which
 * lookup is used later. The constructors also record the parent feature ids and the owning
 * instance; those that start from a descriptor, a parameter or distances leave the point to
 * Regenerate. Methods that only answer questions search with copies of the descriptors, because a
 * search changes them. The cached vertex pointer is neither copied nor stored.
 */
#include "gmu/impl/gmu_Dot.h"

#include "app/atr/atr_Translate.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_AssertException.h"
#include "app/nex/nex_TextException.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_IPOnEdge.h"
#include "gmu/impl/gmu_Owner.h"

namespace {
// The reading constructor, DBWrite and BuildClassMetadata share these handles, so a new field
// needs a handle and an entry in each of them.
const cls_FieldHandle kVtx(0, "_vtx_descriptor");
const cls_FieldHandle kEdge1(1, "_edge1_descriptor");
const cls_FieldHandle kEdge2(2, "_edge2_descriptor");
const cls_FieldHandle kFace(3, "_face_descriptor");
const cls_FieldHandle kFirstRegen(4, "_first_regen");
const cls_FieldHandle kParam(5, "_param");
const cls_FieldHandle kD1(6, "_d1");
const cls_FieldHandle kD2(7, "_d2");
const cls_FieldHandle kParentIds(8, "_parent_ids");
constexpr std::uint32_t kUintList = 0x00230001u;
// Where the construction errors are raised from (kept stable: callers and logs quote them).
constexpr const char* kSource = "gmu/impl/gmu_Dot";

// A null pointer stays null and anything else is duplicated, so two dots never share a descriptor
// that a lookup by one of them could change.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p) {
    return p ? std::make_unique<T>(*p) : nullptr;
}
}  // namespace

void gmu_DebugNote(const char* className, const char* text) {
    if (typ_DebugFlags::GetDebugFlags(815) < 1) return;
    pnt_debugPrint << className << ": " << text << '\n';
}

gmu_Dot::gmu_Dot(const gml_BaseIGC<gml_VertexGI>& vertex, const ftr_FeatureList& list)
    : m_Vtx(std::make_unique<geu_VtxDescriptor>(vertex)), m_Vertex(vertex.Component()) {
    SetMethod(gsl_DOT_MODEL_VERTEX);
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, *vertex.Component(), vertex.InstanceId()));
    gsl_Point p;
    vertex->GetCoords(p);
    // GetCoords gives the vertex in its part's own space; the transform of the instance places it
    // in the assembly.
    SetPoint(p.Transform(list.ConstEvaluatedRep().GetTransform(m_Vtx->PartInst())));
    SetOwnerId(m_Vtx->PartInst());
    SetEntityId(static_cast<unsigned>(vertex->GetGCIndex()));
}

// The raw point is set first and replaced by the transformed one only at the end, so a rejected
// input keeps the untransformed point and has no method, descriptor or parent set here.
gmu_Dot::gmu_Dot(const gml_Interesting_point* ip, unsigned instanceId, const ftr_FeatureList& list) {
    if (!ip) return;
    SetPoint(ip->point);
    // The cast gives null for a null component and for one that is not a coedge; the test below
    // rejects both.
    const auto* edge = dynamic_cast<const gml_CoedgeGI*>(ip->component);
    const bool edgeKind = ip->kind == 1 || ip->kind == 2;
    // Kind 3 fails because it is neither an edge kind nor 0. Kind 0 also needs a vertex, while
    // kinds 1 and 2 need only the edge.
    if ((!edgeKind && ip->kind != 0) || !edge || (ip->kind == 0 && !ip->vertex)) {
        gmu_DebugNote("gmu_Dot", "invalid IP type");
        return;
    }
    if (edgeKind) {
        SetMethod(ip->kind == 1 ? 8 : 9);
    } else {
        SetMethod(7);
        m_Vtx = std::make_unique<geu_VtxDescriptor>(ip->vertex, instanceId);
        // For kind 0 the vertex's feature becomes parent 0 and the edge's becomes parent 1; for
        // kinds 1 and 2 the edge's is parent 0.
        m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, *ip->vertex, instanceId));
    }
    m_Edge1 = std::make_unique<geu_EdgeDescriptor>(gml_BaseIGC<gml_CoedgeGI>(instanceId, edge), true);
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, *edge, instanceId));
    const unsigned inst = m_Edge1->PartInst();
    // Transform changes the point it is called on, so it works on a copy and leaves the caller's
    // interesting point alone.
    gsl_Point p = ip->point;
    SetPoint(p.Transform(list.ConstEvaluatedRep().GetTransform(inst)));
    SetOwnerId(inst);
    SetEntityId(static_cast<unsigned>(edge->GetGCIndex()));
}

gmu_Dot::gmu_Dot(const gml_BaseIGC<gml_FaceGI>& face, const gml_BaseIGC<gml_CoedgeGI>& edge1,
                 const gml_BaseIGC<gml_CoedgeGI>& edge2, const gsl_Point* distances, const ftr_FeatureList& list) {
    // The types are checked before anything is recorded. Type 1 means straight for an edge and,
    // further down, planar for a face; RegenerateFromFace tests the same again, since the geometry
    // may have changed by then.
    if (edge1->Type() != 1 || edge2->Type() != 1)
        nex_TextException(atr_TranslatedString("Selected edge is not straight")).Throw(kSource, 274);
    if (face->Type() != 1) nex_TextException(atr_TranslatedString("Selected face is not planar.")).Throw(kSource, 280);
    // With this flag set, RegenerateFromFace turns the distances towards the face's centroid;
    // without it they would follow the directions of the edges and the face normal.
    m_FirstRegen = true;
    SetMethod(gsl_DOT_FACE_TWO_EDGES);
    m_Edge1 = std::make_unique<geu_EdgeDescriptor>(edge1, true);
    m_Edge2 = std::make_unique<geu_EdgeDescriptor>(edge2, true);
    m_Face = std::make_unique<geu_FaceDescriptor>(face, false);
    // The order is fixed: parent 0 belongs to edge 1, parent 1 to edge 2 and parent 2 to the face.
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, *edge1.Component(), edge1.InstanceId()));
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, *edge2.Component(), edge2.InstanceId()));
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, *face.Component(), face.InstanceId()));
    // Without distances both stay 0, which puts the regenerated point where the lines of the two
    // edges cross.
    if (distances) {
        m_D1 = distances->X();
        m_D2 = distances->Y();
    }
    SetOwnerId(m_Face->PartInst());
    SetEntityId(static_cast<unsigned>(face->GetGCIndex()));
}

gmu_Dot::gmu_Dot(const gml_BaseIGC<gml_CoedgeGI>& coedge, double parameter, const ftr_FeatureList& list)
    : m_Edge1(std::make_unique<geu_EdgeDescriptor>(coedge, true)), m_FirstRegen(true), m_Param(parameter) {
    SetMethod(gsl_DOT_EDGE_PARAMETER);
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, *coedge.Component(), coedge.InstanceId()));
    SetOwnerId(m_Edge1->PartInst());
    SetEntityId(static_cast<unsigned>(coedge->GetGCIndex()));
}

gmu_Dot::gmu_Dot(const ftr_FeatureList& list, const geu_EdgeDescriptor& edge, cax_IPRules rule)
    : m_Edge1(std::make_unique<geu_EdgeDescriptor>(edge)) {
    if (rule == cax_IP_CENTER) SetMethod(8);
    if (rule == cax_IP_MIDDLE) SetMethod(9);
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, edge));
    // A descriptor alone gives neither a position nor a component index; Regenerate sets both once
    // it has found the edge.
    SetOwnerId(edge.PartInst());
}

gmu_Dot::gmu_Dot(const geu_VtxDescriptor& vertex, const ftr_FeatureList& list)
    : m_Vtx(std::make_unique<geu_VtxDescriptor>(vertex)) {
    SetMethod(gsl_DOT_MODEL_VERTEX);
    SetOwnerId(vertex.PartInst());
    m_ParentIds.Items().push_back(gmu_GetOwnerFeatId(list, vertex));
}

// The cached vertex is left out, so GetVertex on a copy returns null until Regenerate or
// ResolveVertex finds the vertex through the copied descriptor.
gmu_Dot::gmu_Dot(const gmu_Dot& other)
    : gsl_Dot(other),
      m_Vtx(CopyOf(other.m_Vtx)),
      m_Edge1(CopyOf(other.m_Edge1)),
      m_Edge2(CopyOf(other.m_Edge2)),
      m_Face(CopyOf(other.m_Face)),
      m_FirstRegen(other.m_FirstRegen),
      m_Param(other.m_Param),
      m_D1(other.m_D1),
      m_D2(other.m_D2),
      m_ParentIds(other.m_ParentIds),
      m_Uid(other.m_Uid) {}

gmu_Dot::gmu_Dot(const cls_ReadVisitor& visitor)
    : gsl_Dot(cls_ReadVisitor(visitor)),
      m_Vtx(visitor.ReadObject<geu_VtxDescriptor>(kVtx)),
      m_Edge1(visitor.ReadObject<geu_EdgeDescriptor>(kEdge1)),
      m_Edge2(visitor.ReadObject<geu_EdgeDescriptor>(kEdge2)),
      m_Face(visitor.ReadObject<geu_FaceDescriptor>(kFace)),
      m_FirstRegen(visitor.Read(kFirstRegen, false)),
      m_Param(visitor.Read(kParam, 0.0)),
      m_D1(visitor.Read(kD1, 0.0)),
      m_D2(visitor.Read(kD2, 0.0)),
      m_Uid(visitor.GetUid()) {
    // A record without the list gives a dot with no parents, and NumParentIds then returns 0.
    if (!visitor.IsNull(kParentIds)) m_ParentIds = cls_xp1DArrayListUint(cls_ReadVisitor(visitor, kParentIds));
}

gmu_Dot::~gmu_Dot() = default;

// ComponentIndex still reaches the stored index, because it calls the base class version by its
// qualified name and so bypasses this override.
unsigned gmu_Dot::GetEntityId() const {
    nex_AssertException(atr_String("\"Invalid call\" == 0")).Throw(kSource, 425);
}

gdy_HitRecord* gmu_Dot::CreateHitRecord(const ftr_FeatureList* featureList) const {
    if (!featureList) return nullptr;
    const unsigned inst = GetInstanceId();
    const gml_GeometricModel* model = brp_ConstGetGM(&featureList->ConstEvaluatedRep(), inst);
    if (!model) return nullptr;
    // The lookups refresh what a descriptor records: work on copies.
    switch (GetMethod()) {
        case gsl_DOT_MODEL_VERTEX: {
            if (!m_Vtx) return nullptr;
            geu_VtxDescriptor d(*m_Vtx);
            const gml_VertexGI* v = d.FindEntity(model);
            return v ? new brp_HitRecord(v, inst, 116) : nullptr;
        }
        case 8:
        case 9: {
            if (!m_Edge1) return nullptr;
            geu_EdgeDescriptor d(*m_Edge1);
            // The lookup has to report the sense, but it is not used: the centre and the middle of
            // an edge are the same from either end.
            bool reversed = false;
            const gml_CoedgeGI* e = d.FindEdgeUnique(model, reversed, false, false);
            if (!e) return nullptr;
            // The lookup is a function pointer that has to be installed first; while it is null
            // there is no hit record for methods 8 and 9.
            const gmu_IPOnEdgeFinder find = gmu_GetIPOnEdgeFinder();
            if (!find) return nullptr;
            return find(inst, featureList->ConstEvaluatedRep(), *e, GetMethod() == 8 ? cax_IP_CENTER : cax_IP_MIDDLE);
        }
        // Methods 3, 4 and 7 end here as well, although Regenerate can evaluate them.
        default: return nullptr;
    }
}

// A negative index fails the range check too: the cast turns -1 into the largest std::size_t
// value.
unsigned gmu_Dot::GetParentId(int index) const { return m_ParentIds[static_cast<std::size_t>(index)]; }

// This only stores the numbers. The point stays where it was until Regenerate runs, which reads
// the first value for method 3 and the other two for method 4.
void gmu_Dot::SetParameters(double a, double b, double c) {
    m_Param = a;
    m_D1 = b;
    m_D2 = c;
}

void gmu_Dot::GetParameters(double& a, double& b, double& c) const {
    a = m_Param;
    b = m_D1;
    c = m_D2;
}

// The pointer comes from the vertex constructor or from a successful RegenerateFromVertex, so a
// dot read from a record has none at first.
const gml_VertexGI* gmu_Dot::GetVertex() const { return GetMethod() == gsl_DOT_MODEL_VERTEX ? m_Vertex : nullptr; }

// A lookup that succeeds does more than answer: through RegenerateFromVertex it also caches the
// vertex and updates the point and the component index.
const gml_VertexGI* gmu_Dot::ResolveVertex(const ftr_FeatureList* featureList) {
    if (GetMethod() != gsl_DOT_MODEL_VERTEX) return nullptr;
    if (m_Vertex) return m_Vertex;
    // The setting is static and not tied to this descriptor. Catching everything below guarantees
    // that the line which switches it back is reached.
    geu_GeomDescriptor::SetIgnoreUsePoint(true);
    try {
        if (featureList) RegenerateFromVertex(*featureList);
    } catch (...) {
        // A pick step asks: a failed lookup is an answer, not an error.
    }
    geu_GeomDescriptor::SetIgnoreUsePoint(false);
    return m_Vertex;
}

void gmu_Dot::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite declines, nothing of this object is written, not even the base record.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gsl_Dot::TypeId());
        gsl_Dot::DBWrite(base);
    }
    // Descriptors the method does not use are passed as null, and the reading constructor gets
    // them back as empty pointers.
    visitor.WriteObject(kVtx, m_Vtx.get());
    visitor.WriteObject(kEdge1, m_Edge1.get());
    visitor.WriteObject(kEdge2, m_Edge2.get());
    visitor.WriteObject(kFace, m_Face.get());
    visitor.Write(kFirstRegen, m_FirstRegen);
    visitor.Write(kParam, m_Param);
    visitor.Write(kD1, m_D1);
    visitor.Write(kD2, m_D2);
    cls_WriteVisitor parents(visitor, kParentIds);
    m_ParentIds.DBWrite(parents);
}

void gmu_Dot::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<gmu_Dot>("gmu_Dot", ClassVersion(), gsl_Dot::TypeId()))
        .AddAttribute(kVtx, cls_AttrObject, geu_VtxDescriptor::TypeId(), 0)
        .AddAttribute(kEdge1, cls_AttrObject, geu_EdgeDescriptor::TypeId(), 0)
        .AddAttribute(kEdge2, cls_AttrObject, geu_EdgeDescriptor::TypeId(), 0)
        .AddAttribute(kFace, cls_AttrObject, geu_FaceDescriptor::TypeId(), 0)
        .AddAttribute(kFirstRegen, cls_AttrBool, 1, 0)
        .AddAttribute(kParam, cls_AttrDouble, 1, 0)
        .AddAttribute(kD1, cls_AttrDouble, 1, 0)
        .AddAttribute(kD2, cls_AttrDouble, 1, 0)
        .AddAttribute(kParentIds, cls_AttrObject, kUintList, cls_CollUintList);
}
