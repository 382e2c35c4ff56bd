/*
 * Supplies defaults that declare nothing, so a reader overrides just the hooks it needs.
 */
#include "app/dbc/dbc_OldClassVersion.h"

dbc_OldClassVersion::~dbc_OldClassVersion() = default;
// An override of this method bypasses DefineSchema unless it calls it itself.
void dbc_OldClassVersion::OldClassMetadata(cls_ClassRegistrar& registrar) { DefineSchema(registrar); }
void dbc_OldClassVersion::SchemaChanges(dbc_DatabaseConverter&) {}
std::vector<std::string> dbc_OldClassVersion::ClassesToDelete() const { return {}; }
std::vector<std::pair<std::string, std::string>> dbc_OldClassVersion::ClassesToRename() const { return {}; }
std::vector<std::pair<std::string, std::string>> dbc_OldClassVersion::TablesToRename() const { return {}; }
void dbc_OldClassVersion::DefineSchema(cls_ClassRegistrar&) {}
