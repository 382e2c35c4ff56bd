#include "app/cls/cls_MetadataRegistrar.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "ref/impl/ref_Dot.h"

namespace {

// Type table of component 837: class 1 is the reference-point reference, on the point
// reference's record (778:5); index 0 holds no class.
const typ_Entry kTypeTable[2] = {
    {0, 0u, nullptr},
    {7, typ_ArchCompTable::MakeTypeId(778, 5), "ref_Dot"},
};

// The entry, the atoms and the class metadata stay after the module stops.
void ref_StartUp() {
    typ_ArchCompTable::InsertEntry(837, typ_ArchCompEntry(kTypeTable, 2));
    omu_Atom::CreateAtom("ref_RefPointEditor");
    omu_Atom::CreateAtom("ref_FeatureAdapter");
    cls_MetadataRegistrar& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    // What the stored class rests on: the point and the point reference's own level.
    registrar.initClassMetadata(&gsl_Point::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gsl_Dot::BuildClassMetadata, 3);
    registrar.initClassMetadata(&ref_Dot::BuildClassMetadata, 3);
}

}  // namespace

CAE_MODULE_FRAME(ref, ref_StartUp, cae_NoModuleWork)
