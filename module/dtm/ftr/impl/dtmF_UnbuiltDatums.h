#pragma once
// The stored classes of the datum point and datum coordinate-system features, whose features
// are not built yet: their class metadata is registered (name, version, base) so that the
// module's class table is complete; reading or writing one of their records throws, as for any
// class without a creation function.
class cls_ClassRegistrar;

void dtmF_BuildFeatDatumCsysMetadata(cls_ClassRegistrar& registrar);
void dtmF_BuildFeatDatumPointMetadata(cls_ClassRegistrar& registrar);
