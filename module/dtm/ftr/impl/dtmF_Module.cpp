/*
 * Start-up work of the module: dtmF_StartUp registers the classes this module builds on, enters
 * its type table under the component number, and then registers its own classes. The macro on the
 * last line hands that function to the module frame.
 */
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/dtu/dtu_Datum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "dtm/ftr/impl/dtmF_Dot.h"
#include "dtm/ftr/impl/dtmF_FeatDatum.h"
#include "dtm/ftr/impl/dtmF_FeatDatumAxis.h"
#include "dtm/ftr/impl/dtmF_FeatDatumCsys.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPoint.h"
#include "dtm/ftr/impl/dtmF_FeatureAdapter.h"
#include "dtm/ftr/impl/dtmF_Plane.h"
#include "dtm/ftr/impl/dtmF_RefArrays.h"
#include "dtm/ftr/impl/dtmF_StLine.h"

namespace {

constexpr int kComponent = 587;

// Rows by class number; row 0 is empty.
const typ_Entry kTypeTable[] = {
    {0, 0u, nullptr},
    {7, ftr_Feature::TypeId(), "dtmF_FeatDatum"},
    {7, dtmF_TypeId(1), "dtmF_FeatDatumAxis"},
    {7, dtmF_TypeId(1), "dtmF_FeatDatumCsys"},
    {7, dtmF_TypeId(1), "dtmF_FeatDatumPlane"},
    {7, dtmF_TypeId(1), "dtmF_FeatDatumPoint"},
    {7, gsl_Plane::TypeId(), "dtmF_Plane"},
    {7, gsl_Dot::TypeId(), "dtmF_Dot"},
    {7, gsl_StLine::TypeId(), "dtmF_StLine"},
};

void dtmF_StartUp() {
    // What the datum classes are stored on: the feature kernel's classes and the datum records.
    ftr_EvaluatedData::RegisterClasses();
    dtu_Datum::RegisterClasses();
    cls_MetadataRegistrar& r = omi_Singleton<cls_MetadataRegistrar>::Instance();
    // These come before the module's own classes, whose metadata names some of them as parent
    // types, as dtmF_Plane does with gsl_Plane.
    for (auto* base : {&gsl_Point::BuildClassMetadata, &gsl_Dot::BuildClassMetadata, &gsl_StLine::BuildClassMetadata,
                       &gsl_Plane::BuildClassMetadata, &dtmF_BuildRefArrayMetadata})
        r.initClassMetadata(base, 3);
    // Called for its side effect of creating the atom; the result is not needed here.
    dtmF_FeatureAdapter::Atom();
    // The 9 counts the empty row 0 and the eight classes. A new class needs a row at the index of
    // its class number, as dtmF_FeatDatumPoint has row 5 for dtmF_TypeId(5), and a higher count.
    typ_ArchCompTable::InsertEntry(kComponent, typ_ArchCompEntry(kTypeTable, 9));
    // The module's own classes, in this order.
    r.initClassMetadata(&dtmF_Dot::BuildClassMetadata, 3);
    // The common datum base goes ahead of the four features that the type table places under it.
    r.initClassMetadata(&dtmF_FeatDatum::BuildClassMetadata, 3);
    r.initClassMetadata(&dtmF_FeatDatumAxis::BuildClassMetadata, 3);
    r.initClassMetadata(&dtmF_FeatDatumCsys::BuildClassMetadata, 3);
    r.initClassMetadata(&dtmF_FeatDatumPlane::BuildClassMetadata, 3);
    r.initClassMetadata(&dtmF_FeatDatumPoint::BuildClassMetadata, 3);
    r.initClassMetadata(&dtmF_Plane::BuildClassMetadata, 3);
    r.initClassMetadata(&dtmF_StLine::BuildClassMetadata, 3);
}

}  // namespace

CAE_MODULE_FRAME(dtmF, dtmF_StartUp, cae_NoModuleWork)
