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

class ftr_PrimaryObject;

// Shortcut to a part or an assembly the session works on: the name under which the current model
// database keeps it alive (bas_Mdb::SetLiveObject), its script path and the script path of its
// model. It has a value while the current database holds the object.
template <>
class bas_Shortcut<ftr_PrimaryObject> {
public:
    bas_Shortcut() = default;
    bas_Shortcut(std::string rootName, std::string path, std::string modelPath)
        : m_Root(std::move(rootName)), m_Path(std::move(path)), m_ModelPath(std::move(modelPath)) {}

    // The object's script path (mdb.models['M'].parts['P'] and the like).
    const std::string& Path() const { return m_Path; }
    // The shortcut of the object's model: its Path is the model's script path.
    bas_Shortcut ModelShortcut() const { return bas_Shortcut(std::string(), m_ModelPath, m_ModelPath); }
    bool IsNull() const { return m_Root.empty(); }

    ftr_PrimaryObject* Fetch() const {
        bas_Mdb* mdb = m_Root.empty() ? nullptr : bas_Basis::Instance().Fetch();
        return mdb ? static_cast<ftr_PrimaryObject*>(mdb->LiveObject(m_Root)) : nullptr;
    }
    bool HasValue() const { return Fetch() != nullptr; }

    bool operator==(const bas_Shortcut& o) const { return m_Root == o.m_Root && m_Path == o.m_Path; }

private:
    std::string m_Root;
    std::string m_Path;
    std::string m_ModelPath;
};
