#include "cax/impl/cax_KernelValues.h"

SPAposition Acis(const cax_Point& p) { return SPAposition(p.x, p.y, p.z); }

SPAvector Acis(const cax_Vector& v) { return SPAvector(v.x, v.y, v.z); }

SPAtransf Acis(const cax_Transform& t) {
    const SPAmatrix rotation(SPAvector(t.m[0][0], t.m[1][0], t.m[2][0]), SPAvector(t.m[0][1], t.m[1][1], t.m[2][1]),
                             SPAvector(t.m[0][2], t.m[1][2], t.m[2][2]));
    const SPAvector translation(t.m[0][3], t.m[1][3], t.m[2][3]);
    return restore_transf(rotation, translation, 1.0, true, false, false);
}

SPAunit_vector UnitAcis(const cax_Vector& v) { return SPAunit_vector(v.x, v.y, v.z); }

cax_Point Cax(const SPAposition& p) { return cax_Point{p.x(), p.y(), p.z()}; }

void cax_point_init(cax_Point* out, const SPAposition& p) { *out = Cax(p); }

void cax_point_init2(cax_Point* out, const SPAvector& v) { *out = cax_Point{v.x(), v.y(), v.z()}; }
