#pragma once
// The messages the picking procedures show when a part or an assembly may not be edited. Each
// answers its text translated; the assembly-locked text is translated on its first use only and
// kept for the life of the library.
#include "app/atr/atr_String.h"

class psl_Errors {
public:
    static atr_String PartIsLocked();
    static atr_String PartIsInvalid();
    static atr_String InstanceIsInvalid();
    static atr_String PartHasInitialStateField();
    static atr_String AllInstancesHaveInitialStateField();
    static atr_String SomeInstancesHaveInitialStateField();
    static atr_String MoveInstancesWithInitialStateField();
    static atr_String AssemblyIsEmpty();
    static atr_String AssemblyIsLocked();
};
