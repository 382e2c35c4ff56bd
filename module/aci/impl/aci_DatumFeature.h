#pragma once
// aci_DatumFeature: the base of a part's datum attributes (points, axes, planes, coordinate
// systems). A datum hangs on its body's datum holder (aci_DatumHolder); its id is the first
// feature id. The datum kinds keep their stored geometry unchanged through splits, merges and
// transformations of their owner (the kernel's default reactions).

#include "aci/impl/aci_Feature.h"

class aci_DatumFeature : public aci_Feature {
    ACI_ATTRIB_FUNCTIONS(aci_DatumFeature, aci_Feature, 4, "aci_DatumFeature")
public:
    // Datum types answered by Type().
    enum { TypeNone = -1, TypePoint = 1, TypeAxis = 2, TypePlane = 3, TypeCoordSys = 4 };

    aci_DatumFeature();   // no owner, empty id list
    aci_DatumFeature(ENTITY* owner, int id);

    // The datum type of the class (-1 for the plain base).
    virtual int Type() const { return TypeNone; }
    // The datum id: the first feature id.
    int DatumId() const { return aci_Feature::GetFeatureId(0); }
    int DatumReserved() const { return m_reserved; }

private:
    int m_reserved = 0;
};
ENTITY_IS_FUNCTION(aci_DatumFeature)
