#pragma once
// Script path of a scripting object that has one ("mdb.models['M'].parts['P'].nodes"); empty for
// objects made on the fly.
#include "app/cow/cow_String.h"

class omu_Shortcut {
public:
    omu_Shortcut() = default;
    explicit omu_Shortcut(cow_String path) : m_Path(std::move(path)) {}

    const cow_String& Path() const { return m_Path; }
    bool HasValue() const { return !m_Path.IsEmpty(); }
    // The last component of the path: the text after its last '.'.
    cow_String Name() const {
        const int dot = m_Path.FindLast('.');
        return dot < 0 ? m_Path : m_Path.SubString(dot + 1);
    }
    bool operator==(const omu_Shortcut& o) const { return m_Path == o.m_Path; }

private:
    cow_String m_Path;
};
