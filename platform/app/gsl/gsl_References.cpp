/*
 * Implements the stored form and base behaviour of the point, line and plane references, and
 * intersects a line with a plane or another line. The point reference reads and writes its own
 * record, while line and plane share ReadBase and WriteBase and differ there only in the type id
 * they pass. The record id taken on reading goes back to StartWrite on writing. The base
 * Regenerate functions change nothing and report success, so the geometry last set or read stays
 * in force.
 */
#include "app/gsl/gsl_References.h"

#include <cmath>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListUint.h"
#include "app/gsl/gsl_Util.h"

namespace {
// gsl_Dot
const cls_FieldHandle kDotPoint(0, "point");
const cls_FieldHandle kDotMethod(1, "method");
const cls_FieldHandle kDotOwner(2, "ownerId");
const cls_FieldHandle kDotEntity(3, "entityId");
// gsl_StLine, gsl_Plane
const cls_FieldHandle kRefPoint(0, "pointOn");
// The handle numbers follow the order of the attributes in BuildOrientedMetadata, and ReadBase and
// WriteBase use the same handles, so a new field has to be added in all four places.
const cls_FieldHandle kRefDx(1, "dx");
const cls_FieldHandle kRefDy(2, "dy");
const cls_FieldHandle kRefDz(3, "dz");
const cls_FieldHandle kRefMethod(4, "method");
const cls_FieldHandle kRefFlip(5, "flip");
const cls_FieldHandle kRefOk(6, "ok");
const cls_FieldHandle kRefOwner(7, "ownerFeatId");
const cls_FieldHandle kRefParents(8, "parentIds");
// Passed as the attribute type of the parent id list, where the point attribute passes
// gsl_Point::TypeId(); packed the same way, with 35 in the high half and 1 in the low half.
constexpr std::uint32_t kUintList = 0x00230001u;
}  // namespace

// ---------------------------------------------------------------------------------------------
// gsl_Dot

gsl_Dot::gsl_Dot(const cls_ReadVisitor& visitor) {
    // Without a record the member defaults stand: the origin, method 0, and zero owner and entity
    // ids.
    if (!visitor.HasRecord()) return;
    if (!visitor.IsNull(kDotPoint)) m_Point = gsl_Point(cls_ReadVisitor(visitor, kDotPoint));
    m_Method = visitor.Read(kDotMethod, 0);
    m_OwnerId = visitor.Read(kDotOwner, 0u);
    m_EntityId = visitor.Read(kDotEntity, 0u);
    m_Uid = visitor.GetUid();
}

gsl_Dot::~gsl_Dot() = default;

// The caller owns the new object, which also carries the source's m_Uid; a derived class must
// override this or it is copied as a plain gsl_Dot.
gsl_Dot* gsl_Dot::Copy() const { return new gsl_Dot(*this); }

bool gsl_Dot::Regenerate(const ftr_FeatureList*) { return true; }

gdy_HitRecord* gsl_Dot::CreateHitRecord(const ftr_FeatureList*) const { return nullptr; }

unsigned gsl_Dot::GetParentId(int) const { return 0; }

void gsl_Dot::SetParameters(double, double, double) {}

// Leaves the three arguments as they were, so a caller must set them beforehand.
void gsl_Dot::GetParameters(double&, double&, double&) const {}

void gsl_Dot::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite returns false, neither the fields nor the nested point are written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor point(visitor, kDotPoint);
        m_Point.DBWrite(point);
    }
    visitor.Write(kDotMethod, m_Method);
    visitor.Write(kDotOwner, m_OwnerId);
    visitor.Write(kDotEntity, m_EntityId);
}

void gsl_Dot::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<gsl_Dot>("gsl_Dot", TypeId(), ClassVersion(), nullptr, cls_NoTypeId))
        .AddAttribute(kDotPoint, cls_AttrObject, gsl_Point::TypeId(), 0)
        .AddAttribute(kDotMethod, cls_AttrInt, 1, 0)
        .AddAttribute(kDotOwner, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kDotEntity, cls_AttrUnsigned, 1, 0);
}

// ---------------------------------------------------------------------------------------------
// gsl_OrientedRef

void gsl_OrientedRef::ReadBase(const cls_ReadVisitor& visitor) {
    if (!visitor.HasRecord()) return;
    if (!visitor.IsNull(kRefPoint)) m_Point = gsl_Point(cls_ReadVisitor(visitor, kRefPoint));
    // A missing component reads as 0; if all three are missing the direction is degenerate and
    // both Intersect functions return false.
    m_Direction = gsl_Vector(visitor.Read(kRefDx, 0.0), visitor.Read(kRefDy, 0.0), visitor.Read(kRefDz, 0.0));
    m_Method = visitor.Read(kRefMethod, 0);
    m_Flip = visitor.Read(kRefFlip, false);
    m_Ok = visitor.Read(kRefOk, false);
    m_OwnerFeatId = visitor.Read(kRefOwner, 0u);
    if (!visitor.IsNull(kRefParents)) {
        // The list gets the address of m_ParentIdsUid, and WriteBase builds its list with that
        // same id. The ids read replace the current ones instead of being appended.
        cls_xp1DArrayListUint list(cls_ReadVisitor(visitor, kRefParents), &m_ParentIdsUid);
        m_ParentIds = list.Items();
    }
    m_Uid = visitor.GetUid();
}

void gsl_OrientedRef::WriteBase(const cls_WriteVisitor& visitor, std::uint32_t typeId) const {
    if (!visitor.StartWrite(typeId, m_Uid)) return;
    {
        cls_WriteVisitor point(visitor, kRefPoint);
        m_Point.DBWrite(point);
    }
    visitor.Write(kRefDx, m_Direction.StoredX());
    visitor.Write(kRefDy, m_Direction.StoredY());
    visitor.Write(kRefDz, m_Direction.StoredZ());
    visitor.Write(kRefMethod, m_Method);
    visitor.Write(kRefFlip, m_Flip);
    visitor.Write(kRefOk, m_Ok);
    visitor.Write(kRefOwner, m_OwnerFeatId);
    // A temporary list object gives the plain vector its stored form; an empty vector is written
    // as well, with no special case.
    cls_xp1DArrayListUint list(m_ParentIds, m_ParentIdsUid);
    cls_WriteVisitor parents(visitor, kRefParents);
    list.DBWrite(parents);
}

// ---------------------------------------------------------------------------------------------
// gsl_StLine

gsl_StLine::gsl_StLine(const cls_ReadVisitor& visitor) { ReadBase(visitor); }

gsl_StLine::~gsl_StLine() = default;

gsl_StLine* gsl_StLine::Copy() const { return new gsl_StLine(*this); }

bool gsl_StLine::Regenerate(const ftr_FeatureList*) { return true; }

gdy_HitRecord* gsl_StLine::CreateHitRecord(const ftr_FeatureList*) const { return nullptr; }

gsl_Vector gsl_StLine::DirectionAt(const ftr_FeatureList*, const gsl_Point&) const { return Direction(); }

// Passes the static TypeId, not DynTypeId, so a derived line that calls this still writes the base
// level under the line's own type.
void gsl_StLine::DBWrite(const cls_WriteVisitor& visitor) const { WriteBase(visitor, TypeId()); }

bool gsl_StLine::Intersect(const gsl_Plane& plane, gsl_Point& point) const {
    const double tol = gsl_Util::GetTolerance();
    if (Direction().IsZero() || plane.Direction().IsZero()) return false;
    const gsl_Vector d = Direction().NormalizedCopy();
    const gsl_Vector n = plane.Direction().NormalizedCopy();
    const double along = n.Dot(d);
    // A line parallel to the plane meets it nowhere or everywhere: no single point either way.
    if (std::fabs(along) < tol) return false;
    // Distance along the unit direction to the plane: the offset between the two points measured
    // along the normal, divided by the rate at which the line advances along it. From (0,0,5) with
    // direction (0,0,2) to the plane z = 0 with normal (0,0,1), along is 1, t is -5 and the point
    // is the origin.
    const double t = n.Dot(gsl_Vector(PointOn(), plane.PointOn())) / along;
    point = PointOn() + d * t;
    return true;
}

bool gsl_StLine::Intersect(const gsl_StLine& line, gsl_Point& point) const {
    const double tol = gsl_Util::GetTolerance();
    // Has to come before the parallel test: a zero direction stays unnormalized and would give b =
    // 0 and denom = 1, which looks like two perpendicular lines.
    if (Direction().IsZero() || line.Direction().IsZero()) return false;
    const gsl_Vector d1 = Direction().NormalizedCopy();
    const gsl_Vector d2 = line.Direction().NormalizedCopy();
    const gsl_Vector w = gsl_Vector(line.PointOn(), PointOn());  // from the other line's point to ours
    const double b = d1.Dot(d2);
    // For unit directions this is the squared sine of the angle between the lines, hence the
    // comparison with the squared tolerance.
    const double denom = 1.0 - b * b;
    if (denom < tol * tol) return false;  // parallel (or the same line): no single point
    const double d = d1.Dot(w), e = d2.Dot(w);
    // s and t locate the closest points of the two lines. For the x axis from the origin and a
    // line through (3,-2,0) along y, w is (-3,2,0), b is 0, d is -3 and e is 2, so s = 3 and t = 2
    // both lead to (3,0,0).
    const double s = (b * e - d) / denom;
    const double t = (e - b * d) / denom;
    const gsl_Point p1 = PointOn() + d1 * s;
    const gsl_Point p2 = line.PointOn() + d2 * t;
    if (p1.GetDistance(p2) > tol) return false;  // skew lines
    // The result is taken from this line and may lie up to the tolerance off the other, so
    // swapping the lines can shift it slightly.
    point = p1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// gsl_Plane

gsl_Plane::gsl_Plane(const cls_ReadVisitor& visitor) { ReadBase(visitor); }

gsl_Plane::~gsl_Plane() = default;

gsl_Plane* gsl_Plane::Copy() const { return new gsl_Plane(*this); }

bool gsl_Plane::Regenerate(const ftr_FeatureList*) { return true; }

void gsl_Plane::ResetCentroid(const gsl_Point&, const ftr_FeatureList*) {}

gdy_HitRecord* gsl_Plane::CreateHitRecord(const ftr_FeatureList*) const { return nullptr; }

void gsl_Plane::DBWrite(const cls_WriteVisitor& visitor) const { WriteBase(visitor, TypeId()); }

// Compares normals only, so coincident planes count as parallel too.
bool gsl_PlanesAreParallel(const gsl_Plane& a, const gsl_Plane& b) { return a.Direction().IsOn(b.Direction()); }

// ---------------------------------------------------------------------------------------------
// Stored layouts of the line and plane levels (the same attributes).

namespace {
// T supplies just the type id and version; the attributes are fixed here because both classes
// store the same base fields.
template <class T>
void BuildOrientedMetadata(cls_ClassRegistrar& registrar, const char* name) {
    registrar.AddClassMD(new cls_TypeAdapter<T>(name, T::TypeId(), T::ClassVersion(), nullptr, cls_NoTypeId))
        .AddAttribute(kRefPoint, cls_AttrObject, gsl_Point::TypeId(), 0)
        .AddAttribute(kRefDx, cls_AttrDouble, 1, 0)
        .AddAttribute(kRefDy, cls_AttrDouble, 1, 0)
        .AddAttribute(kRefDz, cls_AttrDouble, 1, 0)
        .AddAttribute(kRefMethod, cls_AttrInt, 1, 0)
        .AddAttribute(kRefFlip, cls_AttrBool, 1, 0)
        .AddAttribute(kRefOk, cls_AttrBool, 1, 0)
        .AddAttribute(kRefOwner, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kRefParents, cls_AttrObject, kUintList, cls_CollUintList);
}
}  // namespace

void gsl_StLine::BuildClassMetadata(cls_ClassRegistrar& registrar) { BuildOrientedMetadata<gsl_StLine>(registrar, "gsl_StLine"); }

void gsl_Plane::BuildClassMetadata(cls_ClassRegistrar& registrar) { BuildOrientedMetadata<gsl_Plane>(registrar, "gsl_Plane"); }
