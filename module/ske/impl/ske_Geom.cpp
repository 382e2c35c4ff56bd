/*
 * Keeps the state common to all sketch geometry consistent: a handle pointer is set together with
 * its stored id, and the edge descriptor is owned here, copied on assignment and deleted with the
 * geometry. Only the ids of the two vertices are stored, not the pointers. MakeEdge and
 * SetFromEdge do nothing unless a kind overrides them, and ProjectPoint builds on whatever edge
 * MakeEdge returns. DetachHandle works through the sketch and the vertex's use count, then
 * regenerates the geometry.
 */
#include "ske/impl/ske_Geom.h"

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "cax/impl/cax_GslConvert.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace {

// The read constructor, DBWrite and BuildClassMetadata share these handles, so a changed field has
// to change in all three.
const cls_FieldHandle kId(0, "_id");
const cls_FieldHandle kColor(1, "_color");
const cls_FieldHandle kDrawType(2, "_draw_type");
const cls_FieldHandle kHandle1st(3, "_handle1stID");
const cls_FieldHandle kHandle2nd(4, "_handle2ndID");
const cls_FieldHandle kEdgeDescriptor(5, "_edge_descriptor");

}  // namespace

void ske_Geom::EdgeRelease::operator()(cax_EDGE* edge) const {
    if (!edge) return;
    // The kernel edge goes first, while the handle that names it still exists; an empty handle is
    // simply deleted.
    if (edge->edge) cax_Edge_Delete(edge);
    delete edge;
}

ske_Geom::ske_Geom(const ske_Geom& other) : mem_AllocationOperators() { *this = other; }

ske_Geom& ske_Geom::operator=(const ske_Geom& other) {
    if (this == &other) return *this;
    // Made before anything is changed, so that a copy that throws leaves this geometry and its old
    // descriptor intact.
    geu_EdgeDescriptor* copy = other._edge_descriptor ? new geu_EdgeDescriptor(other._edge_descriptor) : nullptr;
    _id = other._id;
    _color = other._color;
    _draw_type = other._draw_type;
    m_Handle1st = other.m_Handle1st;
    m_Handle2nd = other.m_Handle2nd;
    _handle1stID = other._handle1stID;
    _handle2ndID = other._handle2ndID;
    m_Flavor = other.m_Flavor;
    delete _edge_descriptor;
    _edge_descriptor = copy;
    return *this;
}

ske_Geom::~ske_Geom() { delete _edge_descriptor; }

// The colour is taken as stored and not derived again, since SetColor may have given one that
// differs from the draw type's.
ske_Geom::ske_Geom(const cls_ReadVisitor& visitor)
    : _id(visitor.Read(kId, 0u)),
      _color(visitor.Read(kColor, 0)),
      _draw_type(ske_DrawTypeEnum(visitor.Read(kDrawType, cow_String("FOREGROUND"))).Get()),
      _edge_descriptor(visitor.ReadObject<geu_EdgeDescriptor>(kEdgeDescriptor)),
      _handle1stID(visitor.Read(kHandle1st, 0u)),
      _handle2ndID(visitor.Read(kHandle2nd, 0u)),
      m_Uid(visitor.GetUid()) {}

void ske_Geom::UpdateColor() {
    switch (_draw_type) {
        case FOREGROUND: _color = 1; break;
        case CONSTRUCTION:
        case CENTERLINE_CONSTRUCTION: _color = 3; break;
        default: _color = 5; break;
    }
}

cax_EDGE* ske_Geom::MakeEdge(int) const { return nullptr; }

bool ske_Geom::SetFromEdge(cax_EDGE*, ske_Sketch*) { return false; }

bool ske_Geom::ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                            int& kind) const {
    // A kind without its own MakeEdge gets null here and reports no foot. On each failing path
    // foot and kind stay as the caller left them.
    EdgeHolder edge(MakeEdge(0));
    if (!edge) return false;
    cax_Point f = GslToCax(from);
    cax_Point guess = GslToCax(cursor);
    cax_Point onEdge{0.0, 0.0, 0.0};
    double param = 0.0;
    if (cax_Edge_EvalFootParam(edge.get(), &f, &guess, &onEdge, &param, 1) != 0) return false;
    const gsl_Point p = CaxToGsl(onEdge);
    // A foot exactly at the tolerance is still accepted.
    if (static_cast<double>(tolerance) < p.GetDistance(cursor)) return false;
    foot = p;
    kind = 6;
    return true;
}

void ske_Geom::SetHandle1st(ske_SkVertex* vertex) {
    m_Handle1st = vertex;
    _handle1stID = vertex ? vertex->GetID() : 0;
}

void ske_Geom::SetHandle2nd(ske_SkVertex* vertex) {
    m_Handle2nd = vertex;
    _handle2ndID = vertex ? vertex->GetID() : 0;
}

ske_SkVertex* ske_Geom::DetachHandle(ske_SkVertex* v, ske_Sketch* sketch) {
    if (!sketch || !v || v->UseCount() == 1) return v;
    // Read before the use is given up, since both the decrement and the new vertex need it.
    const int handleType = v->HandleType(this);
    v->UseCountDecrement(this, handleType);
    ske_SkVertex* fresh = sketch->AddVertex(v->Coords(), handleType);
    fresh->SetOwner(this, 0);
    Regenerate();
    return fresh;
}

void ske_Geom::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kId, _id);
    visitor.Write(kColor, _color);
    visitor.Write(kDrawType, ske_DrawTypeEnum(_draw_type).AsString());
    visitor.Write(kHandle1st, _handle1stID);
    visitor.Write(kHandle2nd, _handle2ndID);
    visitor.WriteObject(kEdgeDescriptor, _edge_descriptor);
}

void ske_Geom::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<ske_Geom>("ske_Geom", 800, 1u))
        .AddAttribute(kId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kColor, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kDrawType, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kHandle1st, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kHandle2nd, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kEdgeDescriptor, cls_AttrObject, geu_EdgeDescriptor::TypeId(), cls_CollNone);
}
