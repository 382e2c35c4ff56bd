#pragma once
// Readers of the older stored versions of gmu_Feature: 800 (no kernel version; the upgrade to 845
// sets it to -1) and 845 (the upgrade to 1009 sets it to 14500, the version every older feature
// was built with). A version-800 record passes both steps.
#include "app/dbc/dbc_OldClassVersion.h"

class gmu_Feature_800 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& registrar) override;
    void SchemaChanges(dbc_DatabaseConverter& converter) override;
};

class gmu_Feature_845 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& registrar) override;
    void SchemaChanges(dbc_DatabaseConverter& converter) override;
};
