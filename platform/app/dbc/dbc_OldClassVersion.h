#pragma once
// Reader of one older stored version of one class: it declares the stored schema of that version
// (OldClassMetadata, or DefineSchema which it calls by default) and the upgrade to the next
// version with its row conversion (SchemaChanges). Subclasses are named after the class and the
// version they read (skc_Sketch_889) and are registered with dbc_OldClassRegistrar at module
// start-up.
#include <string>
#include <utility>
#include <vector>

#include "app/mem/mem_AllocationOperators.h"

class cls_ClassRegistrar;
class dbc_DatabaseConverter;

class dbc_OldClassVersion : public mem_AllocationOperators {
public:
    dbc_OldClassVersion() = default;
    virtual ~dbc_OldClassVersion();

    virtual void OldClassMetadata(cls_ClassRegistrar& registrar);
    virtual void SchemaChanges(dbc_DatabaseConverter& converter);
    virtual std::vector<std::string> ClassesToDelete() const;
    virtual std::vector<std::pair<std::string, std::string>> ClassesToRename() const;
    virtual std::vector<std::pair<std::string, std::string>> TablesToRename() const;

    // Schema builder called by the default OldClassMetadata.
    virtual void DefineSchema(cls_ClassRegistrar& registrar);
};
