/*
 * Gives the registrar singleton a metadata builder for the model, its component kinds and several
 * related classes, then registers the readers of older stored models. The work sits in one
 * start-up function, which is handed to the module frame instead of being called here.
 */
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/omi/omi_Singleton.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gml/impl/gml_BasePlacement.h"
#include "gml/impl/gml_BaseSketch.h"
#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_Persistence.h"

namespace {

// A class whose builder is missing from this list gets no metadata from this module's start-up.
void gml_StartUp() {
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    registrar.initClassMetadata(&gml_GeometricModel_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_GeometricComponent_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_CellGI_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_CoedgeGI_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_FaceGI_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_VertexGI_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_GMAdo::InitializeMetadata, 2);
    registrar.initClassMetadata(&gml_PersistentMatrix_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_BaseSketch_BuildMetadata, 2);
    registrar.initClassMetadata(&gml_BasePlacement_BuildMetadata, 2);
    gml_RegisterOldModelVersions();
}

}  // namespace

CAE_MODULE_FRAME(gml, gml_StartUp, cae_NoModuleWork)
