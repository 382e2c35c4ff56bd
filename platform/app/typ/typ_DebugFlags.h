#pragma once
// Numbered debug flags (9 general, 801 mesher utilities, 814 geometric model ...). A level
// above 1 prints, higher levels dump files. All flags are 0 until set.

class typ_DebugFlags {
public:
    static int GetDebugFlags(int flag);
    static void SetDebugFlags(int flag, int level);
    static void ClearAll();
};
