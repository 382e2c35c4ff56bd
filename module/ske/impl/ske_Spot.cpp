/*
 * Keeps an isolated sketch point behind one pointer, _pointp, which leads either to a point held
 * elsewhere or to the spot's own m_OwnPoint. Moving, drawing, printing and saving go through that
 * pointer, so a move is seen by whoever shares the point. A spot that was read or copied starts on
 * m_OwnPoint, and Regenerate switches it to the first handle's point.
 */
#include "ske/impl/ske_Spot.h"

#include <memory>
#include <ostream>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_RecordPoints.h"

namespace {

const cls_FieldHandle kPointp(0, "_pointp");
const cls_FieldHandle kOk(1, "_ok");

}  // namespace

// The point is borrowed: the destructor does not free it, so it must be non-null and outlive its
// use here.
ske_Spot::ske_Spot(gsl_Point* point) : _pointp(point) {}

ske_Spot::ske_Spot(const cls_ReadVisitor& visitor)
    : ske_Geom(cls_ReadVisitor(visitor)), _pointp(&m_OwnPoint), _ok(visitor.Read(kOk, true)), m_SpotUid(visitor.GetUid()) {
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, kPointp));
    if (p) m_OwnPoint = *p;
}

void ske_Spot::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_SpotUid)) return;
    {
        cls_WriteVisitor base(visitor, ske_Geom::TypeId());
        ske_Geom::DBWrite(base);
    }
    // The vertex's point object: written by identity, stored once.
    visitor.WriteObject(kPointp, _pointp);
    visitor.Write(kOk, _ok);
}

void ske_Spot::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_Spot>("ske_Spot", 800, ske_Geom::TypeId()))
        .AddAttribute(kPointp, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone);
}

// _pointp has to be set before the assignment, which writes the coordinates through it.
ske_Spot::ske_Spot(const ske_Spot& other) : ske_Geom(other), _pointp(&m_OwnPoint), m_SpotUid(other.m_SpotUid) {
    *this = other;
}

ske_Spot& ske_Spot::operator=(const ske_Spot& other) {
    if (this == &other) return *this;
    ske_Geom::operator=(other);
    *_pointp = *other._pointp;
    _ok = other._ok;
    return *this;
}

ske_Spot::~ske_Spot() = default;

bool ske_Spot::IsDuplicateOf(const ske_Geom* other) const {
    if (!other || other->DynTypeId() != DynTypeId() || GetDrawType() == BACKGROUND) return false;
    return other == this || Start() == other->Start();
}

// Returns the count of doubles written, 3 for the single point, so the array needs room for three.
int ske_Spot::GetPolyline(double* reals) const {
    reals[0] = _pointp->X();
    reals[1] = _pointp->Y();
    reals[2] = 0.0;
    return 3;
}

bool ske_Spot::Translate(const gsl_Vector& v) {
    _pointp->Set(_pointp->X() + v.StoredX(), _pointp->Y() + v.StoredY(), _pointp->Z());
    return true;
}

// Without a handle the pointer stays where it was.
bool ske_Spot::Regenerate() {
    if (GetHandle1st()) _pointp = GetHandle1st()->PointPtr();
    return true;
}

void ske_Spot::Print(std::ostream& os) const {
    os << "ske_Sketch isolated vertex, id:\t" << GetID() << '\n';
    os << "\tPoint\t";
    _pointp->Print(os);
}
