#pragma once
// The readers of the older stored versions of the sketch's classes (skc_Constraint 822 and 828,
// skc_Sketch 822 and 889, skc_Line 822, skc_DisplayOptions 822): each declares the stored form of
// its version and the step to the next version, which fills what the version lacked.

// Registers the six readers with the application's registrar of older versions, in the order
// the module's start gives. Every call registers them anew.
void skc_RegisterOldVersions();
