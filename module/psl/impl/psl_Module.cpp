#include "app/omu/omu_Atom.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {

// The pick step addresses the viewer's editors by these names when it sets their pickability;
// they are interned once at start. The module registers no types. The atoms stay after the
// module stops.
void psl_StartUp() {
    for (const char* name :
         {"ref_RefPointEditor", "dtf_DatumEditor", "brp_DisplayEditor", "bmg_MeshEditor", "ipe_IPEditor"})
        omu_Atom::CreateAtom(name);
}

}  // namespace

CAE_MODULE_FRAME(psl, psl_StartUp, cae_NoModuleWork)
