#include "ske/impl/ske_Spot.h"

#include <ostream>

#include "ske/impl/ske_SkVertex.h"

ske_Spot::ske_Spot(gsl_Point* point) : _pointp(point) {}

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

bool ske_Spot::Regenerate() {
    if (GetHandle1st()) _pointp = GetHandle1st()->PointPtr();
    return true;
}

void ske_Spot::Print(std::ostream& os) const {
    os << "ske_Sketch isolated vertex, id:\t" << GetID() << '\n';
    os << "\tPoint\t";
    _pointp->Print(os);
}
