/*
 * Fixes axis 1 of the shared axial dimension, which makes it measure along y, and adds the V
 * label, bracketed in its second form.
 */
#include "skc/impl/skc_DimVer.h"

skc_DimVer::skc_DimVer(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference)
    : skc_DimAxial(1, first, second, label, reference) {}

skc_DimVer::skc_DimVer(const skc_DimVer& other) : skc_DimAxial(other), m_ClassUid(other.m_ClassUid) {}

skc_DimVer::~skc_DimVer() = default;

atr_String skc_DimVer::FormatLabel(const cow_String& number) const {
    return FillLabel("V %s\\@sketch vertical dimension", "( V %s )\\@sketch vertical dimension", number);
}
