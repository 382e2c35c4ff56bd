#pragma once
// The feature kernel's toolset (one per session) and the assembly's callbacks, as far as the
// geometric model uses them: the name of the part being worked on, and whether a model is
// instanced in an assembly.
#include "app/cow/cow_String.h"

class gml_GeometricModel;

class ftr_Toolset {
public:
    static ftr_Toolset& TheToolset();

    const cow_String& GetPartName() const { return m_PartName; }
    void SetPartName(const cow_String& name) { m_PartName = name; }

private:
    cow_String m_PartName;
};

class ftr_AssemblyCallbacks {
public:
    // The assembly's answer: true when the model of the named part is instanced in it.
    using PartInstancedQuery = bool (*)(const gml_GeometricModel* model, const cow_String& partName);

    // The assembly installs its query (null removes it); without one no model is instanced.
    static void SetPartInstancedQuery(PartInstancedQuery query);
    static bool PartInstancedGM(const gml_GeometricModel* model, const cow_String& partName);
};
