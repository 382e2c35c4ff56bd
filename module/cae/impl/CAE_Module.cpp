#include "cae/impl/CAE_Module.h"
#include <iterator>

#include "app/cls/cls_MetadataRegistrar.h"
#include "app/lib/app_Libraries.h"
#include "app/uti/uti_ModuleFrame.h"

namespace {

int g_libraryCounter = 0;

using StartStop = void (*)(int&);

struct Component {
    StartStop initialize;
    StartStop finalize;
};

// The application libraries, in start-up order.
const Component kLibraries[] = {
    {UTI_CoreUtils_initialize, UTI_CoreUtils_finalize},
    {Zad_API_initialize, Zad_API_finalize},
    {UTI_BasicUtils_initialize, UTI_BasicUtils_finalize},
    {UTI_CaeUtils_initialize, UTI_CaeUtils_finalize},
    {UTI_XmlParser_initialize, UTI_XmlParser_finalize},
    {DDB_Communications_initialize, DDB_Communications_finalize},
    {UTI_RfmInterface_initialize, UTI_RfmInterface_finalize},
    {DDB_ROM_initialize, DDB_ROM_finalize},
    {DDB_AnalysisSupport_initialize, DDB_AnalysisSupport_finalize},
    {DDB_CoreGeometry_initialize, DDB_CoreGeometry_finalize},
    {DDB_NonGeometricAttributes_initialize, DDB_NonGeometricAttributes_finalize},
    {DDB_GeometricAttributes_initialize, DDB_GeometricAttributes_finalize},
    {DDB_Core_initialize, DDB_Core_finalize},
    {DDB_ODB_API_initialize, DDB_ODB_API_finalize},
    {Viewer_PyUtils_initialize, Viewer_PyUtils_finalize},
    {ZadForZelvarCom_initialize, ZadForZelvarCom_finalize},
    {Viewer_SessionCom_initialize, Viewer_SessionCom_finalize},
    {Viewer_Com_initialize, Viewer_Com_finalize},
    {Viewer_Command_initialize, Viewer_Command_finalize},
    {Graphics_and_Printing_initialize, Graphics_and_Printing_finalize},
    {Viewer_Scene_initialize, Viewer_Scene_finalize},
    {Model_Database_initialize, Model_Database_finalize},
    {Viewer_Ker_initialize, Viewer_Ker_finalize},
    {Viewer_ModKer_initialize, Viewer_ModKer_finalize},
};

// The library's modules, in start-up order. The order carries dependencies: the kernel starts
// (aciH) before the kernel attribute classes register (aci), the mesh-control attributes (acm)
// come after them, and the geometric model (gml) after the kernel interface is open.
#define CAE_MODULES(X) \
    X(tgr) X(gme) X(ghs) X(cax) X(att) X(aciH) X(ome) X(mes) X(btr) X(aci) X(acm) X(gml) X(vtp) \
    X(mut) X(geu) X(tet) X(ske) X(ips) X(brp) X(bgm) X(tri) X(rgnF) X(ref) X(ipe) X(dns) X(msh) \
    X(gmu) X(sktF) X(dtr) X(dtmF) X(max) X(gcu) X(psl) X(as2) X(skc)

}  // namespace

// A module whose layer library the program does not load (a test links only the layers it
// uses) is left out of the start: its pair is referenced weakly, and is null when absent.
#define CAE_WEAK_PAIR(prefix)                               \
    __attribute__((weak)) void prefix##_initialize(int&); \
    __attribute__((weak)) void prefix##_finalize(int&);
CAE_MODULES(CAE_WEAK_PAIR)
#undef CAE_WEAK_PAIR

namespace {

#define CAE_MODULE(prefix) {prefix##_initialize, prefix##_finalize},
const Component kModules[] = {CAE_MODULES(CAE_MODULE)};
#undef CAE_MODULE

bool Present(const Component& c) { return c.initialize && c.finalize; }

}  // namespace

void CAE_Module_initialize(int& counter) {
    if (!uti_ModuleFrame::Enter(g_libraryCounter, counter)) return;
    for (const Component& lib : kLibraries) lib.initialize(counter);
    for (const Component& mod : kModules)
        if (Present(mod)) mod.initialize(counter);
    // The modules hand their class builders over at start; running them now makes a clash of
    // class ids fail the start, not the first read of a stored model.
    cls_MetadataRegistrar::ClassRegistrar();
}

void CAE_Module_finalize(int& counter) {
    if (!uti_ModuleFrame::Leave(g_libraryCounter, counter)) return;
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it)
        if (Present(*it)) it->finalize(counter);
    for (auto it = std::rbegin(kLibraries); it != std::rend(kLibraries); ++it) it->finalize(counter);
}

int CAE_Module_ComponentCount() {
    return 1 + static_cast<int>(std::size(kLibraries)) + static_cast<int>(std::size(kModules)) -
           CAE_Module_AbsentCount();
}

int CAE_Module_AbsentCount() {
    int absent = 0;
    for (const Component& mod : kModules) absent += Present(mod) ? 0 : 1;
    return absent;
}
