#pragma once
// Release of the kernel's sweep settings made for one sweep.

class sweep_options;

// Deletes the settings; null is harmless.
void acm_DeleteSweepOptions(sweep_options* options);
