#pragma once
// A reinforcement as the display geometry and the feature list's reinforcement table hold it: the
// id of the geometry set it is attached to and its name.
#include "app/cow/cow_String.h"

struct gdy_Reinforcement {
    int setId = 0;
    cow_String name;

    bool operator==(const gdy_Reinforcement& o) const { return setId == o.setId && name == o.name; }
};
