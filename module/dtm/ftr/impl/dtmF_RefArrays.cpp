/*
 * Instantiates the reference array templates once for planes, lines and points, matching the
 * header's extern template declarations, and registers their stored layouts with the class
 * registrar.
 */
#include "dtm/ftr/impl/dtmF_RefArrays.h"

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/omu/omu_xoObjVarrayMetadata.h"

template class omu_xoObjVarray<gsl_Plane>;
template class omu_xoObjVarray<gsl_StLine>;
template class omu_xoObjVarray<gsl_Dot>;

void dtmF_BuildRefArrayMetadata(cls_ClassRegistrar& registrar) {
    omu_BuildObjVarrayMetadata<dtmF_PlaneArray>(registrar);
    omu_BuildObjVarrayMetadata<dtmF_LineArray>(registrar);
    omu_BuildObjVarrayMetadata<dtmF_DotArray>(registrar);
}
