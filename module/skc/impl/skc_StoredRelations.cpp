// The stored records of the sketch's relations: constraints and the six kinds of dimension.
// Every class level is a record of its own (a horizontal dimension is its skc_Relation, skc_Dim
// and skc_DimHor records). Entity ids stay ids here; the sketch resolves (and checks) them once
// its tables are read, and each dimension's computed points wait for the sketch's update.
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_StoredEnums.h"

using namespace skc_Store;

namespace {

// skc_Relation
const cls_FieldHandle kRelId(0, "_id");
// Ordinals start again at 0 for each class level, because each level has its own record. Ordinal
// and name must both match the rows the schema declares for that class.
const cls_FieldHandle kRelStatus(1, "_status");
// skc_Constraint
const cls_FieldHandle kEntityId[4] = {{0, "_entityId1"}, {1, "_entityId2"}, {2, "_entityId3"}, {3, "_entityId4"}};
// The kinds follow the four ids, so entity i has its id at ordinal i and its kind at 4 + i: for i
// = 2 these are _entityId3 at 2 and _entityType3 at 6.
const cls_FieldHandle kEntityType[4] = {
    {4, "_entityType1"}, {5, "_entityType2"}, {6, "_entityType3"}, {7, "_entityType4"}};
const cls_FieldHandle kConstraintType(8, "_constraint_type");
const cls_FieldHandle kIsInternal(9, "_isInternal");
const cls_FieldHandle kParamVal1(10, "_param_val1");
const cls_FieldHandle kParamVal2(11, "_param_val2");
const cls_FieldHandle kParam1Fixed(12, "_param1_fixed");
const cls_FieldHandle kParam2Fixed(13, "_param2_fixed");
// Stored as a nested list through WriteInts, unlike the plain fields around it.
const cls_FieldHandle kChildIds(14, "_childIds");
const cls_FieldHandle kAutoConstrain(15, "_autoConstrain");
// skc_Dim
const cls_FieldHandle kIsReference(0, "_isReference");
const cls_FieldHandle kTextOffset(1, "_text_offset");
const cls_FieldHandle kValue(2, "_value");
// skc_DimHor, skc_DimVer, skc_DimObl
const cls_FieldHandle kVertexId1(0, "_vertexId1");
const cls_FieldHandle kVertexId2(1, "_vertexId2");
// Used by the horizontal and vertical dimensions only; the oblique one ends at ordinal 1.
const cls_FieldHandle kShape(2, "_shape");
// skc_DimDist
const cls_FieldHandle kEntId1(0, "_entId1");
const cls_FieldHandle kEntId2(1, "_entId2");
// Only the first entity's kind has a field; there is none for the second.
const cls_FieldHandle kEntType1(2, "_entityType1");
// skc_DimAng
const cls_FieldHandle kLineId1(0, "_lineId1");
const cls_FieldHandle kLineId2(1, "_lineId2");
const cls_FieldHandle kIsClockwise(2, "_isclockwise");
// Same name as kShape but ordinal 3, since _isclockwise takes 2. The two handles cannot be
// swapped.
const cls_FieldHandle kAngShape(3, "_shape");
// skc_DimRad
const cls_FieldHandle kRadialGeomId(0, "_radialGeomId");
const cls_FieldHandle kLeaderAngle(1, "_leader_angle");
const cls_FieldHandle kDimType(2, "_dimtype");

// Starts a dimension's own record and writes its skc_Dim part first; false when this
// dimension's record was already written in this save.
bool StartDimension(const skc_Dim& dimension, std::uint32_t typeId, const cls_Uid& uid,
                    const cls_WriteVisitor& visitor) {
    // The outermost record is opened first, yet its own fields come last. For a horizontal
    // dimension the order is: open skc_DimHor, open skc_Dim, open skc_Relation, write _id and
    // _status, then the skc_Dim fields, then the vertices and shape.
    if (!visitor.StartWrite(typeId, uid)) return false;
    cls_WriteVisitor base(visitor, skc_Dim::TypeId());
    // The qualified name picks the skc_Dim level itself; a virtual call would lead back to the
    // derived DBWrite that called this helper.
    dimension.skc_Dim::DBWrite(base);
    return true;
}

}  // namespace

// --- skc_Relation

skc_Relation::skc_Relation(const cls_ReadVisitor& visitor)
    : m_Id(visitor.Read(kRelId, 0)),
      m_Status(ReadEnum<skc_RelationStatus>(visitor, kRelStatus)),
      m_Uid(visitor.GetUid()) {}

// Writes the innermost record of every constraint and dimension. When StartWrite returns false,
// the fields are skipped.
void skc_Relation::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kRelId, m_Id);
    WriteEnum(visitor, kRelStatus, m_Status);
}

// Gives the record a new id so that a copy is no longer taken for its source. Derived classes call
// this first and then renew the ids of their own levels.
void skc_Relation::RenewUids() {
    m_Uid.Renew();
}

// --- skc_Constraint: the entity kinds are unsigned members, written as such and read back
// through the integer read.

skc_Constraint::skc_Constraint(const cls_ReadVisitor& visitor)
    : skc_Relation(cls_ReadVisitor(visitor)),
      m_Type(ReadEnum<skc_ConstraintType>(visitor, kConstraintType)),
      m_Help1(visitor.Read(kParamVal1, 0.0)),
      m_Help2(visitor.Read(kParamVal2, 0.0)),
      m_Help1Fixed(visitor.Read(kParam1Fixed, false)),
      m_Help2Fixed(visitor.Read(kParam2Fixed, false)),
      m_AutoConstrain(visitor.Read(kAutoConstrain, false)),
      m_IsInternal(visitor.Read(kIsInternal, false)),
      m_ChildIds(ToList(ReadInts(visitor, kChildIds))),
      m_Uid(visitor.GetUid()) {
    // A missing id or kind reads as 0. The kind comes through a signed read, and the cast maps it
    // modulo 2^32, so -1 becomes 4294967295.
    for (int i = 0; i < 4; ++i) {
        m_EntityId[i] = visitor.Read(kEntityId[i], 0);
        m_EntityType[i] = static_cast<std::uint32_t>(visitor.Read(kEntityType[i], 0));
    }
}

// Fields go out in ordinal order, 0 to 15, after the relation's record. The reading constructor
// asks for them in another order, which works because each read names its field.
void skc_Constraint::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The braces end the base visitor before the constraint's own fields are written through
        // the outer one.
        cls_WriteVisitor base(visitor, skc_Relation::TypeId());
        skc_Relation::DBWrite(base);
    }
    for (int i = 0; i < 4; ++i) visitor.Write(kEntityId[i], m_EntityId[i]);
    for (int i = 0; i < 4; ++i) visitor.Write(kEntityType[i], static_cast<unsigned>(m_EntityType[i]));
    WriteEnum(visitor, kConstraintType, m_Type);
    visitor.Write(kIsInternal, m_IsInternal);
    visitor.Write(kParamVal1, m_Help1);
    visitor.Write(kParamVal2, m_Help2);
    visitor.Write(kParam1Fixed, m_Help1Fixed);
    visitor.Write(kParam2Fixed, m_Help2Fixed);
    // ToVector and WriteInts here mirror ReadInts and ToList in the constructor; change both sides
    // together.
    WriteInts(visitor, kChildIds, ToVector(m_ChildIds));
    visitor.Write(kAutoConstrain, m_AutoConstrain);
}

// This class has an m_Uid of its own that hides the one in skc_Relation, so a constraint carries
// two ids and both must be renewed.
void skc_Constraint::RenewUids() {
    skc_Relation::RenewUids();
    m_Uid.Renew();
}

// --- skc_Dim

skc_Dim::skc_Dim(const cls_ReadVisitor& visitor)
    : skc_Relation(cls_ReadVisitor(visitor)),
      m_IsReference(visitor.Read(kIsReference, false)),
      m_TextOffset(visitor.Read(kTextOffset, 0.0)),
      m_Value(visitor.Read(kValue, 0.0)),
      m_DimUid(visitor.GetUid()) {}

// Reached through StartDimension for each concrete dimension. The guard uses m_DimUid, separate
// from the ids of the relation below and the concrete class above.
void skc_Dim::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_DimUid)) return;
    {
        cls_WriteVisitor base(visitor, skc_Relation::TypeId());
        skc_Relation::DBWrite(base);
    }
    visitor.Write(kIsReference, m_IsReference);
    visitor.Write(kTextOffset, m_TextOffset);
    visitor.Write(kValue, m_Value);
}

// Renews two of a dimension's three ids; the concrete class adds the third, m_ClassUid.
void skc_Dim::RenewUids() {
    skc_Relation::RenewUids();
    m_DimUid.Renew();
}

// --- skc_DimHor, skc_DimVer: the text position waits for the update.

skc_DimAxial::skc_DimAxial(int axis, const cls_ReadVisitor& visitor)
    : skc_Dim(cls_ReadVisitor(visitor)),
      m_Axis(axis),
      m_VertexId1(visitor.Read(kVertexId1, 0)),
      m_VertexId2(visitor.Read(kVertexId2, 0)),
      m_Shape(axis == 0 ? static_cast<int>(ReadEnum<skc_DimHorShapeType>(visitor, kShape))
                        : static_cast<int>(ReadEnum<skc_DimVerShapeType>(visitor, kShape))) {}

// Adds the vertices and shape to the record the caller has already opened; skc_DimAxial starts
// none of its own. It must run only after StartDimension has returned true.
void skc_DimAxial::WriteAxial(const cls_WriteVisitor& visitor) const {
    visitor.Write(kVertexId1, m_VertexId1);
    visitor.Write(kVertexId2, m_VertexId2);
    // The shape is held as an int whose meaning depends on the axis: 1 is stored as HORBELOW when
    // the axis is 0 and as VERLEFT otherwise. The constructor makes the same choice when reading.
    if (m_Axis == 0)
        WriteEnum(visitor, kShape, static_cast<skc_DimHorShapeType>(m_Shape));
    else
        WriteEnum(visitor, kShape, static_cast<skc_DimVerShapeType>(m_Shape));
}

// The axis is not stored; it follows from the class being read, 0 here and 1 in skc_DimVer. The
// same visitor serves both levels, since skc_DimAxial reads from the skc_DimHor record.
skc_DimHor::skc_DimHor(const cls_ReadVisitor& visitor) : skc_DimAxial(0, visitor), m_ClassUid(visitor.GetUid()) {}

void skc_DimHor::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartDimension(*this, TypeId(), m_ClassUid, visitor)) return;
    WriteAxial(visitor);
}

// Goes straight to skc_Dim because skc_DimAxial has no record and so no id to renew.
void skc_DimHor::RenewUids() {
    skc_Dim::RenewUids();
    m_ClassUid.Renew();
}

skc_DimVer::skc_DimVer(const cls_ReadVisitor& visitor) : skc_DimAxial(1, visitor), m_ClassUid(visitor.GetUid()) {}

void skc_DimVer::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartDimension(*this, TypeId(), m_ClassUid, visitor)) return;
    WriteAxial(visitor);
}

// As in skc_DimHor, all three levels end up with new ids: relation, dimension and class.
void skc_DimVer::RenewUids() {
    skc_Dim::RenewUids();
    m_ClassUid.Renew();
}

// --- skc_DimObl, skc_DimDist: the four computed points wait for the update.

skc_DimObl::skc_DimObl(const cls_ReadVisitor& visitor)
    : skc_Dim(cls_ReadVisitor(visitor)),
      m_VertexId1(visitor.Read(kVertexId1, 0)),
      m_VertexId2(visitor.Read(kVertexId2, 0)),
      m_ClassUid(visitor.GetUid()) {}

// Only the two vertex ids are added to the skc_Dim part, so the points must be computed again
// after reading.
void skc_DimObl::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartDimension(*this, TypeId(), m_ClassUid, visitor)) return;
    visitor.Write(kVertexId1, m_VertexId1);
    visitor.Write(kVertexId2, m_VertexId2);
}

void skc_DimObl::RenewUids() {
    skc_Dim::RenewUids();
    m_ClassUid.Renew();
}

// Absent ids and an absent kind become 0 without an error; an id is checked only when the sketch
// resolves it.
skc_DimDist::skc_DimDist(const cls_ReadVisitor& visitor)
    : skc_Dim(cls_ReadVisitor(visitor)),
      m_EntId1(visitor.Read(kEntId1, 0)),
      m_EntId2(visitor.Read(kEntId2, 0)),
      m_EntityType1(static_cast<std::uint32_t>(visitor.Read(kEntType1, 0))),
      m_ClassUid(visitor.GetUid()) {}

void skc_DimDist::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartDimension(*this, TypeId(), m_ClassUid, visitor)) return;
    visitor.Write(kEntId1, m_EntId1);
    visitor.Write(kEntId2, m_EntId2);
    // The cast selects the unsigned write, as for the entity kinds of skc_Constraint.
    visitor.Write(kEntType1, static_cast<unsigned>(m_EntityType1));
}

void skc_DimDist::RenewUids() {
    skc_Dim::RenewUids();
    m_ClassUid.Renew();
}

// --- skc_DimAng: the apex, the four arc points and the sketch wait for the update.

skc_DimAng::skc_DimAng(const cls_ReadVisitor& visitor)
    : skc_Dim(cls_ReadVisitor(visitor)),
      m_LineId1(visitor.Read(kLineId1, 0)),
      m_LineId2(visitor.Read(kLineId2, 0)),
      m_Shape(ReadEnum<skc_DimAngShapeType>(visitor, kAngShape)),
      m_IsClockwise(visitor.Read(kIsClockwise, false)),
      m_ClassUid(visitor.GetUid()) {}

// The direction flag precedes the shape to follow the ordinals, 2 and then 3. A shape outside its
// table makes WriteEnum throw after the earlier fields have been written.
void skc_DimAng::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartDimension(*this, TypeId(), m_ClassUid, visitor)) return;
    visitor.Write(kLineId1, m_LineId1);
    visitor.Write(kLineId2, m_LineId2);
    visitor.Write(kIsClockwise, m_IsClockwise);
    WriteEnum(visitor, kAngShape, m_Shape);
}

void skc_DimAng::RenewUids() {
    skc_Dim::RenewUids();
    m_ClassUid.Renew();
}

// --- skc_DimRad: the centre, curve point and text position wait for the update.

skc_DimRad::skc_DimRad(const cls_ReadVisitor& visitor)
    : skc_Dim(cls_ReadVisitor(visitor)),
      m_RadialGeomId(visitor.Read(kRadialGeomId, 0)),
      m_LeaderAngle(visitor.Read(kLeaderAngle, 0.0)),
      m_DimType(ReadEnum<skc_DimRadDimType>(visitor, kDimType)),
      m_ClassUid(visitor.GetUid()) {}

// The geometry is referred to by id alone; the leader angle is stored as a plain double with no
// conversion, so reading returns it in the same unit.
void skc_DimRad::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!StartDimension(*this, TypeId(), m_ClassUid, visitor)) return;
    visitor.Write(kRadialGeomId, m_RadialGeomId);
    visitor.Write(kLeaderAngle, m_LeaderAngle);
    WriteEnum(visitor, kDimType, m_DimType);
}

// Leaving out either call would let a copy share a record id with its source, and the later of the
// two would lose that level's fields in a save.
void skc_DimRad::RenewUids() {
    skc_Dim::RenewUids();
    m_ClassUid.Renew();
}
