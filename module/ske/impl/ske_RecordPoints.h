#pragma once
// Reading a point that a geometry or dimension record refers to. The points of lines, arcs,
// circles, spots and ellipses are their vertices' point objects, stored once under the vertex's
// record: a reader takes the point's values from that record without claiming the record as an
// object of its own, so that the vertex read in the same load still owns it.
#include <memory>

#include "app/cls/cls_ReadVisitor.h"
#include "app/gsl/gsl_Point.h"

// The point stored under the field (its values and id), or none when the field holds none.
inline std::unique_ptr<gsl_Point> ske_ReadPointRecord(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    const cls_ReadVisitor sub(visitor, field);
    return sub.HasRecord() ? std::make_unique<gsl_Point>(sub) : nullptr;
}
