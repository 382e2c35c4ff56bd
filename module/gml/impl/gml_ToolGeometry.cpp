/*
 * Takes ownership of a kernel body at construction, writes it out through a local copy of its
 * handle, and deletes it on destruction.
 */
#include "gml/impl/gml_ToolGeometry.h"

#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_caxModeling.h"

gml_ToolGeometry::gml_ToolGeometry(cax_BODY body) : m_Body(body) {}

gml_ToolGeometry::~gml_ToolGeometry() {
    if (m_Body.body) cax_Modeling_Delete(&m_Body);
}

bool gml_ToolGeometry::WriteAcis(const char* fileName) const {
    if (!m_Body.body || !fileName || !*fileName) return false;
    cax_BODY body = m_Body;
    return cax_SimpleWrite(fileName, &body) == 0;
}
