// Start and stop of the descriptor module: the type table of component 813, the class metadata
// of every descriptor class and array, and the reader of version-800 descriptor records. Only the
// first start registers; a stop only counts down.
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "geu/impl/geu_Persistence.h"

namespace {

constexpr std::uint32_t Id(int n) { return typ_ArchCompTable::MakeTypeId(813, n); }

// Type table of component 813: {kind, base type id, class name}.
const typ_Entry kTypeTable[20] = {
    {0, 1u, nullptr},
    {7, Id(5), "geu_CellDescriptor"},
    {7, Id(6), "geu_FaceDescriptor"},
    {7, Id(7), "geu_EdgeDescriptor"},
    {7, Id(8), "geu_VtxDescriptor"},
    {7, 1u, "geu_GeomDescriptor"},
    {7, Id(5), "geu_SurfDescriptor"},
    {7, Id(5), "geu_CurvDescriptor"},
    {7, Id(5), "geu_DotDescriptor"},
    {7, 1u, "dummy"},
    {7, 1u, "dummy"},
    {7, 1u, "dummy"},
    {7, 1u, "dummy"},
    {7, 1u, "geu_FeatureDescriptor"},
    {7, 1u, "geu_ArrayEdgeDescriptor"},
    {7, 1u, "geu_ArrayFaceDescriptor"},
    {7, 1u, "geu_ArrayCellDescriptor"},
    {7, Id(3), "geu_IgnoredEdgeDscr"},
    {7, 1u, "geu_ArrayIgnoredEdgeDscr"},
    {7, Id(4), "geu_IgnoredVtxDscr"},
};

void geu_StartUp() {
    typ_ArchCompTable::InsertEntry(813, typ_ArchCompEntry(kTypeTable, 20));
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    // The descriptors store points: the point's schema goes with them.
    registrar.initClassMetadata(&gsl_Point::BuildClassMetadata, 3);
    for (geu_MetadataBuilder builder : geu_MetadataBuilders) registrar.initClassMetadata(builder, 3);
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(
        cow_CountedHld<dbc_OldClassVersion>(geu_NewGeomDescriptorReader800()), 1);
}

}  // namespace

CAE_MODULE_FRAME(geu, geu_StartUp, cae_NoModuleWork)
