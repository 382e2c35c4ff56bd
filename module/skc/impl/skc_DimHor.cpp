/*
 * Fixes axis 0 of the shared axial dimension, which makes it measure along x, and adds the H
 * label, bracketed in its second form.
 */
#include "skc/impl/skc_DimHor.h"

skc_DimHor::skc_DimHor(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference)
    : skc_DimAxial(0, first, second, label, reference) {}

skc_DimHor::skc_DimHor(const skc_DimHor& other) : skc_DimAxial(other), m_ClassUid(other.m_ClassUid) {}

skc_DimHor::~skc_DimHor() = default;

atr_String skc_DimHor::FormatLabel(const cow_String& number) const {
    return FillLabel("H %s\\@sketch horizontal dimension", "( H %s )\\@sketch horizontal dimension", number);
}
