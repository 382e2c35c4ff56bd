/*
 * Builds a line from an edge or a conical or cylindrical face, then rebuilds it from a stored
 * descriptor each time the model changes. The method number set by a constructor decides which
 * descriptor Regenerate follows; it looks the entity up in the current model, carries its geometry
 * through the instance's transform and stores point and direction. The entity pointers refer to
 * the model found last and are not saved, while the descriptors are owned and saved. The direction
 * queries therefore fall back to the stored direction until a line made from a descriptor or read
 * back has been regenerated.
 */
#include "gmu/impl/gmu_StLine.h"

#include <iostream>

#include "app/atr/atr_Translate.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_TextException.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gmu/impl/gmu_Owner.h"

namespace {
// The read constructor, DBWrite and BuildClassMetadata share these handles. Changing an index or a
// name changes the stored layout, so existing records would no longer match.
const cls_FieldHandle kOk(0, "_ok");
const cls_FieldHandle kEdge(1, "_edge_descriptor");
const cls_FieldHandle kSurf(2, "_surf_descriptor");
// GetEdge and GetFace in the header compare the method with the literals 1 and 2, so these values
// must stay in step with them.
constexpr int kFromEdge = 1;
constexpr int kFromFace = 2;

bool Debug() { return typ_DebugFlags::GetDebugFlags(815) > 1; }

// Gives a copied line its own descriptor, since a lookup through one line may refresh what its
// descriptor records. A null descriptor stays null.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p) {
    return p ? std::make_unique<T>(*p) : nullptr;
}

// The cone's root point and axis, in the model's own coordinates.
bool Axis(const gml_FaceGI& face, gsl_Point& root, gsl_Vector& axis) {
    // The call fills the whole cone description; only root and axis matter for a line, so the
    // other values are dropped.
    gsl_Vector major;
    double ratio = 0, sine = 0, cosine = 0;
    return face.GetConeSurfaceData(root, axis, major, ratio, sine, cosine);
}
}  // namespace

gmu_StLine::gmu_StLine(const gml_BaseIGC<gml_CoedgeGI>& coedge, const ftr_FeatureList& list, bool flip)
    : m_Edge(coedge.Component()), m_EdgeDescriptor(std::make_unique<geu_EdgeDescriptor>(coedge, true)) {
    SetMethod(kFromEdge);
    m_OwnerFeatId = gmu_GetOwnerFeatId(list, *coedge.Component(), coedge.InstanceId());
    AppendParentId(m_OwnerFeatId);
    SetFlip(flip);
    FromEdge(*coedge.Component(), list.ConstEvaluatedRep().GetTransform(m_EdgeDescriptor->PartInst()));
    // FromEdge leaves the plain start-to-end or tangent direction, and the signs are applied
    // afterwards. The flip and a decreasing parameter each reverse it, so with both the two
    // reversals cancel: (1,0,0) becomes (-1,0,0) and then (1,0,0) again.
    gsl_Vector d = Direction();
    if (flip) d = d * -1.0;
    if (!coedge->IncreasingParameter()) d = -d;
    SetDirection(d);
}

gmu_StLine::gmu_StLine(const gml_BaseIGC<gml_FaceGI>& face, const ftr_FeatureList& list, bool flip)
    : m_Face(face.Component()), m_SurfDescriptor(std::make_unique<geu_SurfDescriptor>(face)) {
    SetMethod(kFromFace);
    m_OwnerFeatId = gmu_GetOwnerFeatId(list, *face.Component(), face.InstanceId());
    AppendParentId(m_OwnerFeatId);
    SetFlip(flip);
    // The type is checked before the cone data is asked for, because only a face of type 2 has an
    // axis to give.
    if (face->Type() != 2)
        nex_TextException(atr_TranslatedString("Selected face is not conical/cylindrical."))
            .Throw("gmu/impl/gmu_StLine", 74);
    gsl_Point root;
    gsl_Vector axis;
    Axis(*face.Component(), root, axis);
    const gsl_Matrix t = list.ConstEvaluatedRep().GetTransform(m_SurfDescriptor->PartInst());
    gsl_Vector d = axis.RotateAndTransform(t);
    SetDirection(flip ? d * -1.0 : d);
    // Every point of the axis defines the same line; this one is the face's box centre dropped
    // onto the axis, which keeps it beside the face. RegenerateFromFace stores the root point
    // instead, so the point may slide along the axis at the first regeneration.
    gsl_Point p = face->GetBBox().Center().ProjectOn(root, axis);
    SetPointOn(p.Transform(t));
}

// Neither an edge pointer nor a direction is set here, and m_Ok keeps its default of true until
// Regenerate is called.
gmu_StLine::gmu_StLine(const geu_EdgeDescriptor& edge, const ftr_FeatureList& list)
    : m_EdgeDescriptor(std::make_unique<geu_EdgeDescriptor>(edge)) {
    SetMethod(kFromEdge);
    m_OwnerFeatId = gmu_GetOwnerFeatId(list, edge);
    AppendParentId(m_OwnerFeatId);
}

// The entity pointers are shared with the source because the model owns them; the descriptors are
// duplicated.
gmu_StLine::gmu_StLine(const gmu_StLine& other)
    : gsl_StLine(other),
      m_Edge(other.m_Edge),
      m_Face(other.m_Face),
      m_Ok(other.m_Ok),
      m_EdgeDescriptor(CopyOf(other.m_EdgeDescriptor)),
      m_SurfDescriptor(CopyOf(other.m_SurfDescriptor)),
      m_Uid(other.m_Uid) {}

// The edge and face pointers are not part of the record, so they start null and are filled by the
// next successful Regenerate.
gmu_StLine::gmu_StLine(const cls_ReadVisitor& visitor)
    : gsl_StLine(cls_ReadVisitor(visitor)),
      m_Ok(visitor.Read(kOk, false)),
      m_EdgeDescriptor(visitor.ReadObject<geu_EdgeDescriptor>(kEdge)),
      m_SurfDescriptor(visitor.ReadObject<geu_SurfDescriptor>(kSurf)),
      m_Uid(visitor.GetUid()) {}

// Defined here because the header only forward-declares the descriptor classes, and unique_ptr
// needs the complete types to delete them.
gmu_StLine::~gmu_StLine() = default;

// Replaces point and direction without any sign handling; callers must apply flip and sense
// afterwards. For a straight edge both ends are transformed before the vector is taken, so a shift
// cancels out: ends (0,0,0) and (10,0,0) moved by (0,5,0) still give (10,0,0). Other curves use
// position and tangent at parameter 0.
void gmu_StLine::FromEdge(const gml_CoedgeGI& edge, const gsl_Matrix& transform) {
    if (edge.Type() == 1) {
        gsl_Point s, e;
        edge.StartPoint(s);
        edge.EndPoint(e);
        s.Transform(transform);
        e.Transform(transform);
        SetPointOn(gsl_Point(s, e));
        SetDirection(gsl_Vector(s, e));
        return;
    }
    gsl_Vector d;
    gsl_Point p;
    edge.EvaluateTangent(d, 0.0);
    edge.EvaluatePosition(p, 0.0);
    SetDirection(d.RotateAndTransform(transform));
    SetPointOn(p.Transform(transform));
}

// The result is kept in m_Ok as well as returned. A null feature list counts as a failure and is
// never dereferenced, thanks to the short-circuit.
bool gmu_StLine::Regenerate(const ftr_FeatureList* featureList) {
    if (GetMethod() == kFromEdge)
        m_Ok = featureList && RegenerateFromEdge(*featureList);
    else if (GetMethod() == kFromFace)
        m_Ok = featureList && RegenerateFromFace(*featureList);
    else {
        m_Ok = false;
        if (Debug()) std::cerr << "- Error - gmu_StLine::Regenerate - bad method\n";
    }
    return m_Ok;
}

bool gmu_StLine::RegenerateFromEdge(const ftr_FeatureList& list) {
    // Every failing exit comes before m_Edge, the point and the direction are written, so a failed
    // lookup leaves the previous line in place.
    if (!m_EdgeDescriptor) return false;
    const unsigned inst = m_EdgeDescriptor->PartInst();
    const gml_GeometricModel* model = brp_ConstGetGM(&list.ConstEvaluatedRep(), inst);
    if (!model) return false;
    bool reversed = false;
    // The strict lookup runs first and reports in `reversed` whether the match runs against the
    // recorded sense.
    const gml_CoedgeGI* e = m_EdgeDescriptor->FindEdgeUnique(model, reversed, true, false);
    if (!e) {
        // The edge of the stored identity whose end vertices changed: still the same edge.
        e = m_EdgeDescriptor->FindEntity(model);
        if (!e) {
            if (Debug()) std::cerr << "ERROR RegenerateFromEdge - couldn't find edge\n";
            return false;
        }
        if (Debug()) pnt_debugPrint << "RegenerateFromEdge: partial edge match\n ";
    }
    m_Edge = e;
    FromEdge(*e, list.ConstEvaluatedRep().GetTransform(inst));
    // Three independent reversals apply to the fresh direction: the user's flip, the sense
    // reported by the lookup and the edge's parameter sense. An odd number turns the line round
    // and an even number leaves it, so flipped and reversed on an increasing edge gives FromEdge's
    // direction.
    gsl_Vector d = Direction();
    if (IsFlipped()) d = -d;
    if (reversed) d = -d;
    if (!e->IncreasingParameter()) d = -d;
    SetDirection(d);
    if (Debug())
        std::cerr << "Point on StLine computed :: \n" << PointOn() << "Direction of StLine :: \n" << Direction() << '\n';
    return true;
}

bool gmu_StLine::RegenerateFromFace(const ftr_FeatureList& list) {
    if (!m_SurfDescriptor) return false;
    const unsigned inst = m_SurfDescriptor->PartInst();
    const gml_GeometricModel* model = brp_ConstGetGM(&list.ConstEvaluatedRep(), inst);
    if (!model) return false;
    const gml_FaceGI* f = m_SurfDescriptor->FindEntity(model);
    if (!f) {
        if (Debug()) std::cerr << "ERROR dtmF_FeatDatumAxis::RegenerateFromFace - couldn't find face\n";
        return false;
    }
    // An entity can be found again yet have changed shape, so the type is tested anew; here a
    // misfit returns false, where the constructor throws.
    if (f->Type() != 2) {
        if (Debug()) std::cerr << "Selected Face was not a revolute Face\n";
        return false;
    }
    m_Face = f;
    gsl_Point root;
    gsl_Vector axis;
    Axis(*f, root, axis);
    const gsl_Matrix t = list.ConstEvaluatedRep().GetTransform(inst);
    gsl_Vector d = axis.RotateAndTransform(t);
    SetDirection(IsFlipped() ? d * -1.0 : d);
    SetPointOn(root.Transform(t));
    if (Debug()) std::cerr << "Point on the Axis :: \n" << PointOn() << "Direction of Axis :: \n" << Direction() << '\n';
    return true;
}

// The edge descriptor takes precedence; with neither descriptor the answer is 0.
unsigned gmu_StLine::GetInstanceId() const {
    if (m_EdgeDescriptor) return m_EdgeDescriptor->PartInst();
    return m_SurfDescriptor ? m_SurfDescriptor->PartInst() : 0;
}

gdy_HitRecord* gmu_StLine::CreateHitRecord(const ftr_FeatureList* featureList) const {
    if (!featureList) return nullptr;
    const unsigned inst = GetInstanceId();
    const gml_GeometricModel* model = brp_ConstGetGM(&featureList->ConstEvaluatedRep(), inst);
    if (!model) return nullptr;
    // The lookups refresh what a descriptor records: work on copies.
    const gml_GeometricComponent* entity = nullptr;
    if (GetMethod() == kFromEdge && m_EdgeDescriptor) {
        geu_EdgeDescriptor d(*m_EdgeDescriptor);
        bool reversed = false;
        entity = d.FindEdgeUnique(model, reversed, false, false);
        if (!entity) {
            // A fresh copy is taken because the failed unique lookup may already have altered the
            // first one.
            geu_EdgeDescriptor plain(*m_EdgeDescriptor);
            entity = plain.FindEntity(model);
        }
    } else if (GetMethod() == kFromFace && m_SurfDescriptor) {
        geu_SurfDescriptor d(*m_SurfDescriptor);
        entity = d.FindEntity(model);
    }
    return entity ? new brp_HitRecord(entity, inst, 116) : nullptr;
}

gsl_Vector gmu_StLine::DirectionForDatum() const {
    // A line not yet regenerated has no edge to ask: the stored direction.
    if (GetMethod() != kFromFace && m_Edge && !m_Edge->IncreasingParameter()) return -Direction();
    return Direction();
}

gsl_Vector gmu_StLine::DirectionAt(const ftr_FeatureList* featureList, const gsl_Point& point) const {
    if (GetMethod() != kFromEdge || !m_Edge || m_Edge->Type() != 1 || !featureList) return Direction();
    const gsl_Matrix t = featureList->ConstEvaluatedRep().GetTransform(GetInstanceId());
    // The edge's geometry is in the model's own coordinates, so the point is brought there with
    // the inverse transform before distances are compared.
    gsl_Point local = point;
    local.Transform(t.InverseRigidTransform());
    gsl_Point q, s, e;
    // Without a closest point on the edge, the distances are measured from the given point itself.
    if (!m_Edge->GetClosestPoint(local, q)) q = local;
    m_Edge->StartPoint(s);
    m_Edge->EndPoint(e);
    // With s at 0, e at 10 and q at 8 along x, the distances are 8 and 2, so the vector runs from
    // e to s and the result is (-1,0,0) before rotation. A tie keeps start to end.
    gsl_Vector d = q.GetDistance(e) < q.GetDistance(s) ? gsl_Vector(e, s) : gsl_Vector(s, e);
    return d.NormalizedCopy().RotateAndTransform(t);
}

void gmu_StLine::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false answer from the visitor means this object is not to be written now, so nothing at
    // all is output.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The inner scope ends the base class's visitor before this class's own attributes are
        // written.
        cls_WriteVisitor base(visitor, gsl_StLine::TypeId());
        gsl_StLine::DBWrite(base);
    }
    visitor.Write(kOk, m_Ok);
    visitor.WriteObject(kEdge, m_EdgeDescriptor.get());
    visitor.WriteObject(kSurf, m_SurfDescriptor.get());
}

// The attributes use the same handles and order as DBWrite; each object attribute also names the
// type id of its descriptor.
void gmu_StLine::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<gmu_StLine>("gmu_StLine", ClassVersion(), gsl_StLine::TypeId()))
        .AddAttribute(kOk, cls_AttrBool, 1, 0)
        .AddAttribute(kEdge, cls_AttrObject, geu_EdgeDescriptor::TypeId(), 0)
        .AddAttribute(kSurf, cls_AttrObject, geu_SurfDescriptor::TypeId(), 0);
}
