#include "app/typ/typ_ArchCompTable.h"
#include "att/impl/att_Attrib.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {

// Type table of component 803: {kind, base type id, class name}. The element and radial
// densities have no row of their own.
const typ_Entry kTypeTable[2] = {
    {0, 0u, nullptr},
    {7, att_Attrib::TypeId(), "dns_EdgeDensity"},
};

// The entry stays registered after the module stops.
void dns_StartUp() { typ_ArchCompTable::InsertEntry(803, typ_ArchCompEntry(kTypeTable, 2)); }

}  // namespace

CAE_MODULE_FRAME(dns, dns_StartUp, cae_NoModuleWork)
