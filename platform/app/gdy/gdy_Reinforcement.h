#pragma once
// A reinforcement of a part instance as the viewer lists it: the id of the geometry set it is
// attached to and its name. The feature list keeps one list of them per instance.
#include "app/cow/cow_String.h"

struct gdy_Reinforcement {
    int setId = 0;
    cow_String name;
};
