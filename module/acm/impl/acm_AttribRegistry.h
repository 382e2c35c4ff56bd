#pragma once
// Restore definitions of the mesh-control attribute classes (acm_initialize registers them after
// the aci module's, acm_finalize removes them in the same order).

void acm_RegisterAttributeRestoreDefs();
void acm_UnregisterAttributeRestoreDefs();
