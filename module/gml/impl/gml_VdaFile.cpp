/*
 * Refuses both directions: reading drops the bodies and header lines held and then throws, while
 * writing sets the kernel error text and returns false.
 */
#include "gml/impl/gml_VdaFile.h"

#include "aci/impl/aci_InterfaceState.h"
#include "app/atr/atr_String.h"
#include "app/nex/nex_TextException.h"

gml_VdaFile::gml_VdaFile(const cow_String& fileName, const cow_String& mode) : gml_File(fileName, mode) {}

gml_VdaFile::~gml_VdaFile() = default;

bool gml_VdaFile::ReadBodies(bool) {
    ReleaseBodies();
    m_HeaderLines = cow_List<cow_String>();
    nex_TextException(atr_String("Failed to read the geometry.")).Throw(__FILE__, __LINE__);
}

bool gml_VdaFile::WriteEntities(cax_ENTITY_LIST&) {
    // Clearing first keeps an earlier error from mixing with this one.
    cax_ClearError();
    cax_SetError("VDA geometry files are not written.");
    return false;
}
