#pragma once
// Housekeeping of the kernel between jobs.

// In a call frame: collapses all of the kernel's free lists and then keeps them; reports nothing.
void aci_CompressFreeLists();
