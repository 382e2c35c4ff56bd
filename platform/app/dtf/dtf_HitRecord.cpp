#include "app/dtf/dtf_HitRecord.h"

#include "app/dtu/dtu_DatumCsys.h"

gsl_Vector dtf_GetCsysAxis(const dtu_DatumCsys& csys, gdy_CsysAxisType axis) {
    switch (axis) {
        case gdy_CSYS_X_AXIS: return csys.XAxis();
        case gdy_CSYS_Y_AXIS: return csys.YAxis();
        case gdy_CSYS_Z_AXIS: return csys.ZAxis();
        default: return gsl_Vector();
    }
}
