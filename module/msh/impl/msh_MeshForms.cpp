/*
 * Shares one nested base-class level and one small integer attribute among the mesh forms, so that
 * they store both alike; the integer is widened on writing and range-checked on reading.
 */
#include "msh/impl/msh_MeshForms.h"

#include <string>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "msh/impl/msh_Mesh.h"

namespace {
const cls_FieldHandle kSpaceDim(0, "spaceDim");
}

bool msh_WriteMeshLevel(const cls_WriteVisitor& visitor, std::uint32_t typeId, const cls_Uid& uid,
                        const msh_Mesh& mesh) {
    if (!visitor.StartWrite(typeId, uid)) return false;
    cls_WriteVisitor base(visitor, msh_Mesh::TypeId());
    // The qualified name runs msh_Mesh's own DBWrite even where a form overrides it.
    mesh.msh_Mesh::DBWrite(base);
    return true;
}

void msh_WriteSpaceDim(const cls_WriteVisitor& visitor, signed char spaceDim) {
    visitor.Write(kSpaceDim, static_cast<int>(spaceDim));
}

signed char msh_ReadSpaceDim(const cls_ReadVisitor& visitor) {
    const long long value = visitor.Read(kSpaceDim, 3LL);
    // Checked before narrowing: cast first, a stored 259 would become 3 and pass as valid.
    if (value < -128 || value > 127)
        DBM_FAIL("mesh record: space dimension " + std::to_string(value) + " is out of range");
    return static_cast<signed char>(value);
}

cls_ClassMetadata& msh_AddSpaceDimAttribute(cls_ClassMetadata& metadata) {
    return metadata.AddAttribute(kSpaceDim, cls_AttrInt, 1, cls_CollNone);
}
