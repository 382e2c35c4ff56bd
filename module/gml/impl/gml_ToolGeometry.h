#pragma once
// gml_ToolGeometry: a kernel body used as a construction tool (a sheet cutting a face, a wire, a
// body joined into the part), held and owned by the tool. Destroying the tool deletes the body it
// holds; SetCaxBody hands a body over without deleting the one it replaces, so a caller that took
// the body out (or gave it to another owner) keeps it.

#include "cax/impl/cax_Handles.h"

class gml_ToolGeometry {
public:
    // Holds and owns the body (a handle holding null makes a tool without body).
    explicit gml_ToolGeometry(cax_BODY body);
    virtual ~gml_ToolGeometry();

    gml_ToolGeometry(const gml_ToolGeometry&) = delete;
    gml_ToolGeometry& operator=(const gml_ToolGeometry&) = delete;

    // True when the tool holds a body.
    bool OK() const { return m_Body.body != nullptr; }
    // Replaces the held body without deleting the old one; a handle holding null takes it out.
    void SetCaxBody(cax_BODY body) { m_Body = body; }
    cax_BODY GetCaxBody() const { return m_Body; }

    // Writes the body as a kernel save file; false without a body or when the file cannot be
    // written.
    bool WriteAcis(const char* fileName) const;

private:
    cax_BODY m_Body;
};
