#pragma once
// Kernel save files through the flat interface: writing entity lists with the product-id header,
// restoring them, preparing bodies for writing, kernel options by name, the part name of a body
// and the persistent tags of translated bodies.
//
// Status: 0 success, 1 failure with the current error set (cax_GetErrorNumber / String), unless
// said otherwise. A file that cannot be opened is a failure (kernel file error "no file").

#include <cstdio>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_String.h"
#include "cax/impl/cax_Types.h"

// Name and the actions of the part-name attribute.
inline constexpr const char* aci_kPartNameAttrib = "WPJ_PART_NAME";
// Prefix of the name of a valueless persistent-tag attribute ("ATTRIB_XACIS_ID:<tag>").
inline constexpr const char* aci_kTagAttribPrefix = "ATTRIB_XACIS_ID";

// The product id: maker designation (ending in " - "), product name, " ", version text, " - ",
// major and minor digits, and the point version digits when point > 0.
cax_String aci_BuildProductId(const char* maker, int major, int minor, int point);

// Sets the header for save version 17.0; false (error stored) when the kernel refuses the version.
bool aci_SetSatFileHeader();
// Writes one entity (a body: a copy without the system's attributes) with save version 12.0.
int aci_WriteEntitySat(const char* path, ENTITY* entity);

// At debug level 1 or more, writes the entity (not null) as a kernel save file of that name in the
// current folder (cax_WriteEntityList_Sat); otherwise nothing. Debugging aid: failures are not
// reported.
void aci_DebugSaveEntity(const char* path, ENTITY* entity);

// Save major and minor both 0 mean 17.0. The file ends with one extra newline.
int cax_WriteEntityList_Sat(cax_ENTITY_LIST* entities, const char* path, int saveMajor, int saveMinor);
int cax_GetMajorVersion(int* version);
int cax_GetMinorVersion(int* version);
// The restored entities are handed back also after an error (possibly partial).
int cax_RestoreEntityList(FILE* file, int textForm, cax_ENTITY_LIST* entities);
// The first body of a text save file (null handle when none).
int cax_SimpleRead(const char* path, cax_BODY* body);
int cax_SimpleWrite(const char* path, cax_BODY* body);
// Copies, moves (unless noTransform is 1) and strips the bodies; the copies made are handed back
// in every case.
int cax_PrepareWrite(cax_ENTITY_LIST* bodies, const cax_Transform* transforms, int transformCount, int noTransform,
                     cax_ENTITY_LIST* copies);
void cax_AttachPartName(cax_ENTITY_LIST* bodies, const char* partName);
// Unknown option names: status 1 with the error stored.
int cax_Find_BoolOptions(const char* name, int value);
int cax_Find_IntOptions(const char* name, int value);
int cax_Find_FloatOptions(const char* name, double value);
int cax_Set_StrOption(const char* name, const char* value);
// Raises the kernel's generic API error (for code running inside a kernel bracket).
[[noreturn]] int cax_SysError();

// Persistent tags: tags holds one C string per point (points: three reals each); attribName null
// gives valueless attributes named "ATTRIB_XACIS_ID:<tag>". Each returns 0.
int cax_Body_TagFacesAtPoints(cax_BODY* body, cax_PointArray* points, cax_VoidArray* tags, const char* attribName,
                              cax_VoidArray* secondValues, const char* secondAttribName);
int cax_Body_TagEdgesAtPoints(cax_BODY* body, cax_PointArray* points, cax_VoidArray* tags, const char* attribName,
                              cax_VoidArray* secondValues, const char* secondAttribName);
int cax_Body_TagVerticesAtPoints(cax_BODY* body, cax_PointArray* points, cax_VoidArray* tags,
                                 const char* attribName, cax_VoidArray* secondValues, const char* secondAttribName);
