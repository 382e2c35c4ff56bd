#pragma once
// Sets the subdivider's debug flag (805) to a level for the object's lifetime.

#include "app/typ/typ_DebugFlags.h"

class As2DebugLevel {
public:
    explicit As2DebugLevel(int level) : m_Old(typ_DebugFlags::GetDebugFlags(805)) {
        typ_DebugFlags::SetDebugFlags(805, level);
    }
    ~As2DebugLevel() { typ_DebugFlags::SetDebugFlags(805, m_Old); }
    As2DebugLevel(const As2DebugLevel&) = delete;
    As2DebugLevel& operator=(const As2DebugLevel&) = delete;

private:
    int m_Old;
};
