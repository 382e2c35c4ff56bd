/*
 * Holds the one toolset and a single query pointer shared by all callers, so installing a query
 * replaces the previous one for everyone.
 */
#include "app/ftr/ftr_Toolset.h"

namespace {
ftr_AssemblyCallbacks::PartInstancedQuery s_PartInstanced = nullptr;
}

ftr_Toolset& ftr_Toolset::TheToolset() {
    static ftr_Toolset toolset;
    return toolset;
}

void ftr_AssemblyCallbacks::SetPartInstancedQuery(PartInstancedQuery query) { s_PartInstanced = query; }

bool ftr_AssemblyCallbacks::PartInstancedGM(const gml_GeometricModel* model, const cow_String& partName) {
    return s_PartInstanced && s_PartInstanced(model, partName);
}
