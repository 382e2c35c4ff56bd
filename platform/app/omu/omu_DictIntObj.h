#pragma once
// Scripting dictionaries of objects by key. omu_DictIntObjABC<K> is the base of dictionaries
// that build their items on request: the derived class answers the count, the item of a key,
// changes and the key list; HasKey looks in the key list, Values and Items walk it. The own
// shortcut is the dictionary's script path.
#include <memory>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_Shortcut.h"

class omu_DictIntObj : public omu_InterfaceObj {
public:
    explicit omu_DictIntObj(omu_Shortcut shortcut) : m_Shortcut(std::move(shortcut)) {}
    omu_DictIntObj(const omu_DictIntObj&) = default;
    ~omu_DictIntObj() override;
    const omu_Shortcut& Shortcut() const { return m_Shortcut; }
    cow_String FullRepr() const override { return m_Shortcut.HasValue() ? m_Shortcut.Path() : TypeString(); }

private:
    omu_Shortcut m_Shortcut;
};

template <class K>
class omu_DictIntObjABC : public omu_DictIntObj {
public:
    using omu_DictIntObj::omu_DictIntObj;

    virtual int EntryCount() const = 0;
    // A new object for the key (the caller owns it); null when there is none.
    virtual omu_Primitive* GetItem(const K& key) const = 0;
    virtual int SetItem(const K& key, const omu_Primitive& value) = 0;
    virtual int DeleteItem(const K& key) = 0;
    virtual void Keys(cow_List<K>& keys) const = 0;
    virtual bool HasKey(const K& key) const {
        cow_List<K> keys;
        Keys(keys);
        for (int i = 0; i < keys.Size(); ++i)
            if (keys[i] == key) return true;
        return false;
    }
    virtual int ChangeKey(const K& from, const K& to) { return 0; }
    // The items of the listed keys, in key order (the caller owns them).
    std::vector<std::unique_ptr<omu_Primitive>> Values() const {
        cow_List<K> keys;
        Keys(keys);
        std::vector<std::unique_ptr<omu_Primitive>> out;
        for (int i = 0; i < keys.Size(); ++i) out.emplace_back(GetItem(keys[i]));
        return out;
    }
};
