#pragma once
// What the mesh forms by dimension (msh_Mesh0D .. msh_Mesh3D) share in their stored records: the
// msh_Mesh level written under the form's own level, and the "spaceDim" attribute.
#include <cstdint>

class cls_ClassMetadata;
class cls_ReadVisitor;
class cls_Uid;
class cls_WriteVisitor;
class msh_Mesh;

// Starts the form's level (type id, uid) and writes the msh_Mesh part below it; false when the
// object was already written (the caller then writes nothing more).
bool msh_WriteMeshLevel(const cls_WriteVisitor& visitor, std::uint32_t typeId, const cls_Uid& uid,
                        const msh_Mesh& mesh);
// "spaceDim" (place 0): written as an integer; reading gives 3 when absent and refuses a value
// outside -128 .. 127 (dbm_DatabaseException).
void msh_WriteSpaceDim(const cls_WriteVisitor& visitor, signed char spaceDim);
signed char msh_ReadSpaceDim(const cls_ReadVisitor& visitor);
cls_ClassMetadata& msh_AddSpaceDimAttribute(cls_ClassMetadata& metadata);
