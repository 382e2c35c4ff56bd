#pragma once
// Start-up and shut-down work of the mesher-utilities module (component 801), run by the
// module's counted frame (mut_initialize / mut_finalize) on the first initialize and the last
// finalize.
class cls_ClassRegistrar;

void mut_StartUp();
void mut_ShutDown();

// The module's class-metadata builder.
void mut_BuildClassMetadata(cls_ClassRegistrar& registrar);
