/*
 * Builds kernel positions and vectors from flat-interface values and back, component by component;
 * the two fill functions overwrite their output, which must not be null.
 */
#include "cax/impl/cax_KernelValues.h"

SPAposition Acis(const cax_Point& p) { return SPAposition(p.x, p.y, p.z); }

SPAvector Acis(const cax_Vector& v) { return SPAvector(v.x, v.y, v.z); }

SPAunit_vector UnitAcis(const cax_Vector& v) { return SPAunit_vector(v.x, v.y, v.z); }

cax_Point Cax(const SPAposition& p) { return cax_Point{p.x(), p.y(), p.z()}; }

void cax_point_init(cax_Point* out, const SPAposition& p) { *out = Cax(p); }

void cax_point_init2(cax_Point* out, const SPAvector& v) { *out = cax_Point{v.x(), v.y(), v.z()}; }
