#pragma once
// Shortcut to an object of the model database, by the name of the root it is stored under. The
// object is fetched from a model database (the current one by default) and kept by it, so every
// shortcut to one root gives the same object.
#include <string>

#include "app/bas/bas_Basis.h"
#include "app/cow/cow_CountedHld.h"

template <class T>
class bas_Shortcut {
public:
    bas_Shortcut() = default;
    explicit bas_Shortcut(std::string rootName) : m_Path(std::move(rootName)) {}

    const std::string& Path() const { return m_Path; }
    bool IsNull() const { return m_Path.empty(); }

    // The object in the given database; null when the shortcut is empty or the database has no
    // such root.
    T* Fetch(bas_Mdb& mdb) const {
        if (m_Path.empty() || !mdb.HasRoot(m_Path)) return nullptr;
        return mdb.LoadSharedRoot<cow_CountedHld<T>>(m_Path, T::TypeId()).Get();
    }
    // The object in the current model database (bas_Basis), null without one.
    T* Fetch() const {
        bas_Mdb* mdb = bas_Basis::Instance().Fetch();
        return mdb ? Fetch(*mdb) : nullptr;
    }

    bool operator==(const bas_Shortcut& o) const { return m_Path == o.m_Path; }

private:
    std::string m_Path;
};
