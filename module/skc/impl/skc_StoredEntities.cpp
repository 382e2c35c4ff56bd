// The stored records of the sketch's vertices and curves. Every class level is a record of its
// own under its own persistent id: a line is its skc_Entity, skc_Geom and skc_Line records. Ids
// of vertices stay ids here; the sketch resolves (and checks) them once its tables are read.
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_CountedHld.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_StoredEnums.h"
#include "skc/impl/skc_Vertex.h"

using namespace skc_Store;

namespace {

// skc_Entity
const cls_FieldHandle kEntId(0, "_id");
// Field numbers start again at 0 for each class, because each class level fills a record of its
// own. Numbers and names must stay unique within one class only.
const cls_FieldHandle kOk(1, "_ok");
const cls_FieldHandle kStatus(2, "_status");
const cls_FieldHandle kIsMoved(3, "_ismoved");
const cls_FieldHandle kInternal(4, "_internal");
const cls_FieldHandle kDrawType(5, "_drawType");
// skc_Geom
const cls_FieldHandle kRefEdge(0, "_refEdge");
// skc_Vertex
const cls_FieldHandle kPoint(0, "_point");
const cls_FieldHandle kDot(1, "_dot");
const cls_FieldHandle kIsSpot(2, "_isSpot");
const cls_FieldHandle kIsTwistCenter(3, "_isTwistCenter");
const cls_FieldHandle kOwnerIds(4, "_ownerIds");
// skc_Line, skc_ConstructionLine
const cls_FieldHandle kVertexId1(0, "_vertexId1");
// The line uses the first two ids and the arc all three. Number 2 is kVertexId3 in an arc but
// kDirection in a line, which do not meet in one record.
const cls_FieldHandle kVertexId2(1, "_vertexId2");
const cls_FieldHandle kVertexId3(2, "_vertexId3");
// Numbers 0 and 1 again, for the construction line, which stores points where skc_Line stores
// vertex ids.
const cls_FieldHandle kLinePoint1(0, "_point1");
const cls_FieldHandle kLinePoint2(1, "_point2");
const cls_FieldHandle kDirection(2, "_direction");
const cls_FieldHandle kIsCenterLine(3, "_is_center_line");
// skc_Arc
const cls_FieldHandle kIsAntiClockwise(3, "_isAntiClockwise");
const cls_FieldHandle kArcType(4, "_arctype");
// skc_Circle, skc_ConstructionCircle, skc_Ellipse
const cls_FieldHandle kCenterVertexId(0, "_centerVertexId");
const cls_FieldHandle kStartVertexId(1, "_startVertexId");
const cls_FieldHandle kEndVertexId(2, "_endVertexId");
// These belong to the construction circle; the circle and the ellipse use the vertex ids with the
// same numbers.
const cls_FieldHandle kCenterPoint(0, "_centerPoint");
const cls_FieldHandle kStartPoint(1, "_startPoint");
const cls_FieldHandle kMajorAxis(3, "_majorAxis");
const cls_FieldHandle kMinorAxis(4, "_minorAxis");
const cls_FieldHandle kClockwise(5, "_clockwise");
// skc_Spline
const cls_FieldHandle kVertexIds(0, "_vertexIds");
const cls_FieldHandle kControlPoints(1, "_control_points");
const cls_FieldHandle kKnots(2, "_knots");
const cls_FieldHandle kWeights(3, "_weights");
const cls_FieldHandle kDegree(4, "_degree");
const cls_FieldHandle kIsPeriodic(5, "_is_periodic");

// A shared reference (the background line of a curve, the background point of a vertex): the
// referenced object's own record, written once per save however many holders share it.
template <class T>
void WriteShared(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const T* object) {
    // An absent object is written as an explicit null of the expected type, so the field is
    // present in the record either way.
    if (!object) {
        visitor.WriteNull(field, T::TypeId());
        return;
    }
    cls_WriteVisitor sub(visitor, field, object);
    object->DBWrite(sub);
}

// The holder of a stored shared reference: the sketch's copy-on-write holders take a copy of
// the object the read session keeps.
template <class T>
T* ReadShared(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    // The local holder keeps the shared object alive while it is copied. The new copy belongs to
    // the caller, and an empty holder gives null.
    const cow_CountedHld<T> shared = visitor.ReadShared<cow_CountedHld<T>>(field, T::TypeId());
    return shared ? shared->Copy() : nullptr;
}

// Starts a curve's own record and writes its skc_Geom part first; false when this curve's
// record was already written in this save.
bool StartCurve(const skc_Geom& curve, std::uint32_t typeId, const cls_Uid& uid, const cls_WriteVisitor& visitor) {
    if (!visitor.StartWrite(typeId, uid)) return false;
    cls_WriteVisitor base(visitor, skc_Geom::TypeId());
    // The qualified name switches off virtual dispatch. A plain DBWrite would go to the curve's
    // own class, which called this function in the first place, and the skc_Geom part would not be
    // written.
    curve.skc_Geom::DBWrite(base);
    return true;
}

}  // namespace

// --- skc_Entity

skc_Entity::skc_Entity(const cls_ReadVisitor& visitor)
    : m_Id(visitor.Read(kEntId, 0)),
      m_Ok(visitor.Read(kOk, false)),
      m_IsMoved(visitor.Read(kIsMoved, false)),
      m_Status(ReadEnum<skc_Status>(visitor, kStatus)),
      m_Internal(visitor.Read(kInternal, false)),
      m_DrawType(ReadEnum<skc_DrawType>(visitor, kDrawType)),
      m_Uid(visitor.GetUid()) {}

// Ends the chain of base records: each derived DBWrite reaches this one through its base call,
// with a visitor opened for skc_Entity.
void skc_Entity::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kEntId, m_Id);
    visitor.Write(kOk, m_Ok);
    WriteEnum(visitor, kStatus, m_Status);
    visitor.Write(kInternal, m_Internal);
    WriteEnum(visitor, kDrawType, m_DrawType);
    // Written last although its number is 3. Values are written and read by handle, so the order
    // of these calls need not follow the numbers.
    visitor.Write(kIsMoved, m_IsMoved);
}

// Each override calls its base first and then renews its own id. A level left out would keep the
// id taken over from the copied object, and both would then name the same record.
void skc_Entity::RenewUids() {
    m_Uid.Renew();
}

// --- skc_Geom

skc_Geom::skc_Geom(const cls_ReadVisitor& visitor)
    : skc_Entity(cls_ReadVisitor(visitor)),
      m_RefEdge(ReadShared<gsl_StLine>(visitor, kRefEdge)),
      m_GeomUid(visitor.GetUid()) {}

void skc_Geom::DBWrite(const cls_WriteVisitor& visitor) const {
    // StartWrite comes before the base part as well, so an object met a second time in one save
    // writes nothing again at any level.
    if (!visitor.StartWrite(TypeId(), m_GeomUid)) return;
    {
        // The block ends the base visitor's life before this class writes its own attribute
        // through the outer one.
        cls_WriteVisitor base(visitor, skc_Entity::TypeId());
        skc_Entity::DBWrite(base);
    }
    // m_RefEdge may be empty, in which case WriteShared records a null.
    WriteShared(visitor, kRefEdge, m_RefEdge.Get());
}

void skc_Geom::RenewUids() {
    skc_Entity::RenewUids();
    m_GeomUid.Renew();
}

// --- skc_Vertex

skc_Vertex::skc_Vertex(const cls_ReadVisitor& visitor)
    : skc_Entity(cls_ReadVisitor(visitor)),
      m_Point(ReadPoint(visitor, kPoint)),
      m_Dot(ReadShared<gsl_Dot>(visitor, kDot)),
      m_IsSpot(visitor.Read(kIsSpot, false)),
      m_IsTwistCenter(visitor.Read(kIsTwistCenter, false)),
      m_Uid(visitor.GetUid()) {
    // Owners are known by id only until the sketch restores its pointers; a repeated id is
    // entered once.
    for (int id : ReadInts(visitor, kOwnerIds)) AddOwner(id, nullptr);
}

void skc_Vertex::DBWrite(const cls_WriteVisitor& visitor) const {
    // m_Uid here is the vertex class's own member, apart from the skc_Entity one of the same name.
    // Each names the record of its level.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, skc_Entity::TypeId());
        skc_Entity::DBWrite(base);
    }
    WritePoint(visitor, kPoint, m_Point);
    WriteShared(visitor, kDot, m_Dot.Get());
    visitor.Write(kIsSpot, m_IsSpot);
    visitor.Write(kIsTwistCenter, m_IsTwistCenter);
    // Only the owners' ids are stored, not the pointers. Reading enters each id with a null
    // pointer, so the order of AddOwner and the later restoring of pointers matters.
    WriteInts(visitor, kOwnerIds, ToVector(m_OwnerIds));
}

void skc_Vertex::RenewUids() {
    skc_Entity::RenewUids();
    // Renews the vertex's id only; the skc_Entity id of the same name was renewed by the call
    // above.
    m_Uid.Renew();
}

// --- curves: the skc_Geom part first, then the class's own attributes

skc_Line::skc_Line(const cls_ReadVisitor& visitor)
    : skc_Geom(cls_ReadVisitor(visitor)),
      m_VertexId1(visitor.Read(kVertexId1, 0)),
      m_VertexId2(visitor.Read(kVertexId2, 0)),
      m_Direction(ReadVector(visitor, kDirection)),
      m_IsCenterLine(visitor.Read(kIsCenterLine, false)),
      m_ClassUid(visitor.GetUid()) {}

void skc_Line::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartCurve returns true the skc_Geom and skc_Entity records are already complete, so
    // only this class's attributes remain.
    if (!StartCurve(*this, TypeId(), m_ClassUid, visitor)) return;
    visitor.Write(kVertexId1, m_VertexId1);
    visitor.Write(kVertexId2, m_VertexId2);
    // The direction is stored beside the vertex ids, and the reading constructor takes it from the
    // record, since the vertices cannot be reached at that time.
    WriteVector(visitor, kDirection, m_Direction);
    visitor.Write(kIsCenterLine, m_IsCenterLine);
}

void skc_Line::RenewUids() {
    skc_Geom::RenewUids();
    m_ClassUid.Renew();
}

skc_ConstructionLine::skc_ConstructionLine(const cls_ReadVisitor& visitor)
    : skc_Geom(cls_ReadVisitor(visitor)),
      m_Point1(ReadPoint(visitor, kLinePoint1)),
      m_Point2(ReadPoint(visitor, kLinePoint2)),
      m_Direction(ReadVector(visitor, kDirection)),
      m_IsCenterLine(visitor.Read(kIsCenterLine, false)),
      m_ClassUid(visitor.GetUid()) {}

void skc_ConstructionLine::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartCurve(*this, TypeId(), m_ClassUid, visitor)) return;
    // The points are stored by value, so a construction line has its position as soon as it is
    // read and needs no vertices from the sketch.
    WritePoint(visitor, kLinePoint1, m_Point1);
    WritePoint(visitor, kLinePoint2, m_Point2);
    WriteVector(visitor, kDirection, m_Direction);
    visitor.Write(kIsCenterLine, m_IsCenterLine);
}

void skc_ConstructionLine::RenewUids() {
    skc_Geom::RenewUids();
    m_ClassUid.Renew();
}

skc_Arc::skc_Arc(const cls_ReadVisitor& visitor)
    : skc_Geom(cls_ReadVisitor(visitor)),
      m_VertexId1(visitor.Read(kVertexId1, 0)),
      m_VertexId2(visitor.Read(kVertexId2, 0)),
      m_VertexId3(visitor.Read(kVertexId3, 0)),
      m_IsAntiClockwise(visitor.Read(kIsAntiClockwise, false)),
      m_ArcType(ReadEnum<skc_ArcType>(visitor, kArcType)),
      m_ClassUid(visitor.GetUid()) {}

void skc_Arc::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartCurve(*this, TypeId(), m_ClassUid, visitor)) return;
    // The three ids are read back by handle into the members of the same number; swapping two of
    // them here would change the arc's shape after reading.
    visitor.Write(kVertexId1, m_VertexId1);
    visitor.Write(kVertexId2, m_VertexId2);
    visitor.Write(kVertexId3, m_VertexId3);
    visitor.Write(kIsAntiClockwise, m_IsAntiClockwise);
    // Enumerations go through WriteEnum and come back through ReadEnum; the two must be used as a
    // pair for the same field.
    WriteEnum(visitor, kArcType, m_ArcType);
}

void skc_Arc::RenewUids() {
    skc_Geom::RenewUids();
    m_ClassUid.Renew();
}

skc_Circle::skc_Circle(const cls_ReadVisitor& visitor)
    : skc_Geom(cls_ReadVisitor(visitor)),
      m_CenterVertexId(visitor.Read(kCenterVertexId, 0)),
      m_StartVertexId(visitor.Read(kStartVertexId, 0)),
      m_ClassUid(visitor.GetUid()) {}

void skc_Circle::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartCurve(*this, TypeId(), m_ClassUid, visitor)) return;
    // No radius is stored. The record holds just the two vertex ids, so the circle's size depends
    // on the vertices they resolve to.
    visitor.Write(kCenterVertexId, m_CenterVertexId);
    visitor.Write(kStartVertexId, m_StartVertexId);
}

void skc_Circle::RenewUids() {
    skc_Geom::RenewUids();
    m_ClassUid.Renew();
}

skc_ConstructionCircle::skc_ConstructionCircle(const cls_ReadVisitor& visitor)
    : skc_Geom(cls_ReadVisitor(visitor)),
      m_Centre(ReadPoint(visitor, kCenterPoint)),
      m_Start(ReadPoint(visitor, kStartPoint)),
      m_ClassUid(visitor.GetUid()) {}

void skc_ConstructionCircle::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartCurve(*this, TypeId(), m_ClassUid, visitor)) return;
    // Same two roles as in skc_Circle, but with coordinates in place of ids, so nothing has to be
    // resolved after reading.
    WritePoint(visitor, kCenterPoint, m_Centre);
    WritePoint(visitor, kStartPoint, m_Start);
}

void skc_ConstructionCircle::RenewUids() {
    skc_Geom::RenewUids();
    m_ClassUid.Renew();
}

// The ellipse holds no kernel edge once read: the sketch's update after reading makes it, with
// the angles, from the restored vertices.
skc_Ellipse::skc_Ellipse(const cls_ReadVisitor& visitor)
    : skc_Geom(cls_ReadVisitor(visitor)),
      m_CenterVertexId(visitor.Read(kCenterVertexId, 0)),
      m_StartVertexId(visitor.Read(kStartVertexId, 0)),
      m_EndVertexId(visitor.Read(kEndVertexId, 0)),
      m_MajorAxis(ReadVector(visitor, kMajorAxis)),
      m_MinorAxis(ReadVector(visitor, kMinorAxis)),
      m_Clockwise(visitor.Read(kClockwise, false)),
      m_ClassUid(visitor.GetUid()) {}

void skc_Ellipse::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartCurve(*this, TypeId(), m_ClassUid, visitor)) return;
    visitor.Write(kCenterVertexId, m_CenterVertexId);
    visitor.Write(kStartVertexId, m_StartVertexId);
    visitor.Write(kEndVertexId, m_EndVertexId);
    // The flag precedes the axes although its number is higher, which is harmless because fields
    // are found by handle. The angles have no field here, so a new attribute that depends on them
    // must be derived after reading.
    visitor.Write(kClockwise, m_Clockwise);
    WriteVector(visitor, kMajorAxis, m_MajorAxis);
    WriteVector(visitor, kMinorAxis, m_MinorAxis);
}

void skc_Ellipse::RenewUids() {
    skc_Geom::RenewUids();
    m_ClassUid.Renew();
}

// The spline's vertex pointers wait for the sketch; its kernel curve and display points are
// made from the stored control data at once.
skc_Spline::skc_Spline(const cls_ReadVisitor& visitor)
    : skc_Geom(cls_ReadVisitor(visitor)),
      m_VertexIds(ReadInts(visitor, kVertexIds)),
      m_Vertices(m_VertexIds.size(), nullptr),
      m_ControlPoints(ReadPoints(visitor, kControlPoints)),
      m_Knots(ReadDoubles(visitor, kKnots)),
      m_Weights(ReadDoubles(visitor, kWeights)),
      m_Degree(visitor.Read(kDegree, 0)),
      m_IsPeriodic(visitor.Read(kIsPeriodic, 0) != 0),
      m_ClassUid(visitor.GetUid()) {
    // Runs in the body because it needs the members initialised above. The polyline is still empty
    // at this point, so it gets computed too. The result is not checked: control data the kernel
    // refuses leaves a spline for which HasEdge is false, with its stored values intact.
    RebuildFromControlData();
}

void skc_Spline::DBWrite(const cls_WriteVisitor& visitor) const {
    // TypeId is static and so means skc_Spline here even when the object is a skc_Nurb, whose
    // DBWrite calls this one for its base part. DynTypeId would give the derived class and put the
    // record under the wrong type.
    if (!StartCurve(*this, TypeId(), m_ClassUid, visitor)) return;
    WriteInts(visitor, kVertexIds, m_VertexIds);
    // Neither edge nor polyline is stored, as both can be made from these values. A periodic
    // spline that has been through AddToDcm may store its points already wrapped; the test in
    // WrapPeriodic recognises the repeated points when it is added again.
    WritePoints(visitor, kControlPoints, m_ControlPoints);
    WriteDoubles(visitor, kKnots, m_Knots);
    // An empty list is meaningful: it says that the curve is not rational, and it must come back
    // empty.
    WriteDoubles(visitor, kWeights, m_Weights);
    visitor.Write(kDegree, m_Degree);
    visitor.Write(kIsPeriodic, m_IsPeriodic);
}

void skc_Spline::RenewUids() {
    skc_Geom::RenewUids();
    m_ClassUid.Renew();
}

skc_Nurb::skc_Nurb(const cls_ReadVisitor& visitor)
    : skc_Spline(cls_ReadVisitor(visitor)), m_NurbUid(visitor.GetUid()) {}

void skc_Nurb::DBWrite(const cls_WriteVisitor& visitor) const {
    // The class adds no attributes, yet it has a record and an id of its own. A stored skc_Nurb
    // therefore consists of four records: skc_Entity, skc_Geom, skc_Spline and skc_Nurb.
    if (!visitor.StartWrite(TypeId(), m_NurbUid)) return;
    cls_WriteVisitor base(visitor, skc_Spline::TypeId());
    // Calls the spline's version by name, since a virtual call would come straight back to this
    // method.
    skc_Spline::DBWrite(base);
}

void skc_Nurb::RenewUids() {
    // Renews the three lower levels in turn, down to skc_Entity, before this one.
    skc_Spline::RenewUids();
    m_NurbUid.Renew();
}
