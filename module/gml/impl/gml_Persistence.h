#pragma once
// The stored schema of the geometric model and its interface objects: the class-metadata
// builders handed to the metadata registrar at module start-up, and the readers of the older
// stored versions of the model (800 and 1009, upgraded to the current 1108 unchanged).

class cls_ClassRegistrar;

void gml_GeometricModel_BuildMetadata(cls_ClassRegistrar& registrar);
void gml_GeometricComponent_BuildMetadata(cls_ClassRegistrar& registrar);
void gml_CellGI_BuildMetadata(cls_ClassRegistrar& registrar);
void gml_CoedgeGI_BuildMetadata(cls_ClassRegistrar& registrar);
void gml_FaceGI_BuildMetadata(cls_ClassRegistrar& registrar);
void gml_VertexGI_BuildMetadata(cls_ClassRegistrar& registrar);
// The rigid transform's class (a record of the model refers to it).
void gml_PersistentMatrix_BuildMetadata(cls_ClassRegistrar& registrar);

// Registers the readers of versions 800 and 1009 of "gml_GeometricModel" (once).
void gml_RegisterOldModelVersions();

// Class versions written now.
inline constexpr unsigned gml_ModelClassVersion = 1108;
inline constexpr unsigned gml_ComponentClassVersion = 800;
