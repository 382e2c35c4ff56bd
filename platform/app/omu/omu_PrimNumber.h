#pragma once
// A number of either kind as one value: written as an integer when it holds a whole number
// within 2^53, else as the shortest text that reads back as the same double.
#include "app/omu/omu_Primitive.h"

class omu_PrimNumber : public omu_Primitive {
public:
    explicit omu_PrimNumber(double value) : m_Value(value) {}
    explicit omu_PrimNumber(long value) : m_Value(static_cast<double>(value)) {}
    double Value() const { return m_Value; }
    bool IsInteger() const;
    cow_String TypeString() const override { return cow_String(IsInteger() ? "int" : "float"); }
    cow_String AsString() const override;
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimNumber(*this); }

private:
    double m_Value;
};
