/*
 * Gathers the class-metadata builders of the descriptor classes and their arrays into one table,
 * and instantiates the array template for four descriptor types. At module start geu_StartUp walks
 * the table and hands each entry to the metadata registrar.
 */
#include "geu/impl/geu_Persistence.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/omu/omu_xoObjVarrayMetadata.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "geu/impl/geu_Arrays.h"
#include "geu/impl/geu_CurvDescriptor.h"
#include "geu/impl/geu_DotDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_IgnoredVtxDscr.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"

template class omu_xoObjVarray<geu_EdgeDescriptor>;
template class omu_xoObjVarray<geu_FaceDescriptor>;
template class omu_xoObjVarray<geu_CellDescriptor>;
template class omu_xoObjVarray<geu_IgnoredEdgeDscr>;

// The bound is repeated in the header's extern declaration, and both must change with the list.
// One entry too many does not compile; one too few leaves a null pointer at the end, which
// geu_StartUp would hand to the registrar.
const geu_MetadataBuilder geu_MetadataBuilders[15] = {
    &omu_BuildObjVarrayMetadata<geu_ArrayCellDescriptor>,
    &geu_CellDescriptor::BuildClassMetadata,
    &geu_CurvDescriptor::BuildClassMetadata,
    &geu_DotDescriptor::BuildClassMetadata,
    &omu_BuildObjVarrayMetadata<geu_ArrayEdgeDescriptor>,
    &geu_EdgeDescriptor::BuildClassMetadata,
    &omu_BuildObjVarrayMetadata<geu_ArrayFaceDescriptor>,
    &geu_FaceDescriptor::BuildClassMetadata,
    &geu_FeatureDescriptor::BuildClassMetadata,
    &geu_GeomDescriptor::BuildClassMetadata,
    &geu_SurfDescriptor::BuildClassMetadata,
    &geu_VtxDescriptor::BuildClassMetadata,
    &geu_IgnoredVtxDscr::BuildClassMetadata,
    &geu_IgnoredEdgeDscr::BuildClassMetadata,
    // Not among the builders of old: without it a stored array of ignored-edge descriptors
    // could be written but never read back.
    &omu_BuildObjVarrayMetadata<geu_ArrayIgnoredEdgeDscr>,
};
