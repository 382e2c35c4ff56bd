/*
 * Keeps key and value pairs in a vector and finds keys by linear search, so insertion order is
 * also the order of the written text. The dictionary owns its values: Put replaces them in place
 * and copying clones them.
 */
#include "app/omu/omu_PrimDictionary.h"

#include "app/omu/omu_PrimValues.h"

omu_PrimDictionary::omu_PrimDictionary(const omu_PrimDictionary& other) : omu_Primitive(other) { *this = other; }

omu_PrimDictionary& omu_PrimDictionary::operator=(const omu_PrimDictionary& other) {
    if (this == &other) return *this;
    // The clones are gathered in a local vector first, so an exception while copying leaves the
    // present items as they were.
    std::vector<std::pair<std::string, std::unique_ptr<omu_Primitive>>> items;
    for (const auto& [key, value] : other.m_Items) items.emplace_back(key, value ? value->Copy() : nullptr);
    m_Items = std::move(items);
    return *this;
}

void omu_PrimDictionary::Put(const std::string& key, omu_Primitive* value) {
    std::unique_ptr<omu_Primitive> held(value);
    for (auto& [k, v] : m_Items)
        if (k == key) {
            // The old value is deleted here and the key keeps its position in the order.
            v = std::move(held);
            return;
        }
    m_Items.emplace_back(key, std::move(held));
}

const omu_Primitive* omu_PrimDictionary::Get(const std::string& key) const {
    for (const auto& [k, v] : m_Items)
        if (k == key) return v.get();
    return nullptr;
}

cow_String omu_PrimDictionary::AsString() const {
    std::string s = "{";
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        if (i) s += ", ";
        s += omu_PrimString::Quote(m_Items[i].first) + ": ";
        s += m_Items[i].second ? std::string(m_Items[i].second->AsRepr().CStr()) : "None";
    }
    return cow_String((s + "}").c_str());
}

// Insertion order plays no part, because each key is looked up in the other dictionary: {'a': 1,
// 'b': 2} equals {'b': 2, 'a': 1}.
bool omu_PrimDictionary::operator==(const omu_Primitive& other) const {
    const auto* d = dynamic_cast<const omu_PrimDictionary*>(&other);
    if (!d || d->Size() != Size()) return false;
    for (const auto& [k, v] : m_Items) {
        const omu_Primitive* w = d->Get(k);
        if (!v || !w ? v.get() != w : !(*v == *w)) return false;
    }
    return true;
}
