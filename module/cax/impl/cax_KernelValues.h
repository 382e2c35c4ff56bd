#pragma once
// Conversions between the flat interface's geometry values and the kernel's value types.

#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"

SPAposition Acis(const cax_Point& p);
SPAvector Acis(const cax_Vector& v);
// The vector normalised by the kernel.
SPAunit_vector UnitAcis(const cax_Vector& v);

cax_Point Cax(const SPAposition& p);
// Fill a flat-interface point from a kernel position or vector.
void cax_point_init(cax_Point* out, const SPAposition& p);
void cax_point_init2(cax_Point* out, const SPAvector& v);
