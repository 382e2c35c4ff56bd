#pragma once
// brp_FormatData: the number format through which every writer of coordinates into script text
// (findAt points, point tuples of the scripting objects and the command writer) rounds them
// (FormatDigits): the application's format of kind 1 with 20 and 6 as its second and third
// settings. One per process, made on first use (omi_Singleton<brp_FormatData>::Instance) and
// deleted when the module stops.
#include "app/omi/omi_Singleton.h"
#include "app/uti/uti_NumFormat.h"

class brp_FormatData : public uti_NumFormat, public omi_SingletonBase<brp_FormatData> {
public:
    // The format's singleton (made on first use).
    static brp_FormatData& Get() { return omi_Singleton<brp_FormatData>::Instance(); }
    // Deletes it; the next Get makes a fresh one.
    static void Release() { omi_Singleton<brp_FormatData>::DestroyInstance(); }

private:
    friend class omi_Singleton<brp_FormatData>;
    brp_FormatData();
};
