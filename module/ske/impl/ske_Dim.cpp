#include "ske/impl/ske_Dim.h"

OMU_PRIMENUM_DEFINE_TABLE(DimDrawType, 1) = {{"NORMAL_DIM", 0}, {"DOOMED_DIM", 1}, {nullptr, 0}};

ske_Dim& ske_Dim::operator=(const ske_Dim& other) {
    if (this == &other) return *this;
    _id = other._id;
    _color = other._color;
    _draw_type = other._draw_type;
    _reference_geomA = other._reference_geomA;
    _reference_geomB = other._reference_geomB;
    _reference_vertexA = other._reference_vertexA;
    _reference_vertexB = other._reference_vertexB;
    return *this;  // the record id stays
}

ske_Dim::~ske_Dim() = default;
