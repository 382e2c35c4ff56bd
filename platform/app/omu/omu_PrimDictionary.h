#pragma once
// A dictionary of script values by text key, in the order the keys were first put; written as
// {'key': value, ...} with every key a quoted literal.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/omu/omu_Primitive.h"

class omu_PrimDictionary : public omu_Primitive {
public:
    omu_PrimDictionary() = default;
    omu_PrimDictionary(const omu_PrimDictionary& other);
    omu_PrimDictionary& operator=(const omu_PrimDictionary& other);

    // Takes the value over; a key already there gets the new value in its place.
    void Put(const std::string& key, omu_Primitive* value);
    // The value of a key, null when absent.
    const omu_Primitive* Get(const std::string& key) const;
    std::size_t Size() const { return m_Items.size(); }
    const std::string& KeyAt(std::size_t i) const { return m_Items[i].first; }

    cow_String TypeString() const override { return cow_String("dict"); }
    cow_String AsString() const override;
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimDictionary(*this); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<omu_Primitive>>> m_Items;
};
