/*
 * Registers metadata for the coordinate-system and point datum features, each under its own type
 * id and with dtmF_FeatDatum as base, but with no type adapter.
 */
#include "dtm/ftr/impl/dtmF_UnbuiltDatums.h"

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "dtm/ftr/impl/dtmF_FeatDatum.h"


void dtmF_BuildFeatDatumCsysMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_ClassMetadata("dtmF_FeatDatumCsys", dtmF_TypeId(3), 800u, nullptr, dtmF_FeatDatum::TypeId()));
}

void dtmF_BuildFeatDatumPointMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_ClassMetadata("dtmF_FeatDatumPoint", dtmF_TypeId(5), 800u, nullptr, dtmF_FeatDatum::TypeId()));
}
