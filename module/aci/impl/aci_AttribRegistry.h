#pragma once
// Registration of the restore definitions of the kernel attribute classes of the aci module
// (called once by aci_initialize before the kernel interface starts, and by aci_finalize).
// Unregistration runs in the order of registration.

void aci_RegisterAttributeRestoreDefs();
void aci_UnregisterAttributeRestoreDefs();
