#pragma once
// aci_BodyDimension: one int on an entity. Nothing in the system makes or reads it; the class is
// registered so that kernel data carrying it is restored, written back and copied with its value.

#include "aci/impl/aci_AttribWPJ.h"

class aci_BodyDimension : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_BodyDimension, AttribWPJ, 3, "BodyDimension")
public:
    aci_BodyDimension();
    aci_BodyDimension(ENTITY* owner, int dimension);

    int Dimension() const { return m_dimension; }

    // Same attribute or equal dimensions.
    bool operator==(const aci_BodyDimension& other) const {
        return this == &other || m_dimension == other.m_dimension;
    }
    bool operator!=(const aci_BodyDimension& other) const { return !(*this == other); }

    AttribWPJ* CopyOnto(ENTITY* target) override;

private:
    int m_dimension = 0;
};
ENTITY_IS_FUNCTION(aci_BodyDimension)
