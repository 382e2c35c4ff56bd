#pragma once
// Atoms: interned names compared by identity. CreateAtom interns a name (a second call gives the
// same atom); Find gives the atom of a name only when it was created, else the null atom.
#include <string>

class omu_Atom {
public:
    // The null atom (no name).
    omu_Atom() = default;

    static omu_Atom CreateAtom(const char* name);
    static omu_Atom Find(const char* name);

    bool IsNull() const { return m_Name == nullptr; }
    // The name, "" for the null atom.
    const char* Name() const { return m_Name ? m_Name->c_str() : ""; }
    bool operator==(const omu_Atom& o) const { return m_Name == o.m_Name; }
    bool operator!=(const omu_Atom& o) const { return m_Name != o.m_Name; }
    bool operator<(const omu_Atom& o) const { return m_Name < o.m_Name; }

private:
    explicit omu_Atom(const std::string* name) : m_Name(name) {}
    const std::string* m_Name = nullptr;
};
