#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Outcome.h"

namespace {
// Type table of component 810: {kind, base type id, class name}. The virtual classes are
// written by their base classes, so the module registers no class metadata of its own.
const typ_Entry kTypeTable[5] = {
    {0, 1u, nullptr},
    {7, gml_VertexGI::TypeId(), "vtp_Vertex"},
    {7, gml_CoedgeGI::TypeId(), "vtp_Coedge"},
    {7, gml_FaceGI::TypeId(), "vtp_Face"},
    {7, gml_CellGI::TypeId(), "vtp_Cell"},
};

void vtp_StartUp() {
    typ_ArchCompTable::InsertEntry(810, typ_ArchCompEntry(kTypeTable, 5));
    omi_Singleton<vtp_Outcome>::Instance();
}

void vtp_ShutDown() { vtp_Outcome::Destroy(); }
}  // namespace

CAE_MODULE_FRAME(vtp, vtp_StartUp, vtp_ShutDown)
