#pragma once
// Shared helpers of the discrete-entity tests: a plain entity that keeps the base behaviour,
// list builders and the debug-printer capture.

#include <sstream>
#include <string>
#include <vector>

#include "app/cls/cls_Record.h"
#include "app/cow/cow_List.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "msh/impl/msh_DiscreteEntity.h"

namespace msh_test {

// An entity with the base's behaviour and a stored component index.
class PlainEntity : public msh_DiscreteEntity {
public:
    explicit PlainEntity(std::vector<unsigned> nodes = {}, std::vector<unsigned> elements = {}, int gc = 0)
        : msh_DiscreteEntity(nullptr, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                             nodes.data(), elements.data()),
          m_Gc(gc) {}
    bool Rewire(const ftr_FeatureList*, unsigned) override { return true; }
    void UpdateIdFromPtr() override {}
    int GCId() const override { return m_Gc; }

private:
    int m_Gc;
};

inline std::vector<unsigned> Nodes(const msh_DiscreteEntity& e) {
    return std::vector<unsigned>(e.NodesIndices(), e.NodesIndices() + e.NumNodes());
}
inline std::vector<unsigned> Elements(const msh_DiscreteEntity& e) {
    return std::vector<unsigned>(e.ElementsIndices(), e.ElementsIndices() + e.NumElements());
}
inline cow_List<int> List(std::initializer_list<int> items) { return cow_List<int>(items); }
// The identity map over n indices with the given entries changed.
inline cow_List<int> Map(int n, std::initializer_list<std::pair<int, int>> changes = {}) {
    cow_List<int> m;
    for (int i = 0; i < n; ++i) m.Append(i);
    for (const auto& c : changes) m.Set(c.first, c.second);
    return m;
}

// Captures the debug printer and sets debug flag 800 for the scope.
class DebugCapture {
public:
    explicit DebugCapture(int level) : m_Old(pnt_debugPrint.rdbuf(m_Out.rdbuf())) {
        typ_DebugFlags::SetDebugFlags(800, level);
    }
    ~DebugCapture() {
        pnt_debugPrint.rdbuf(m_Old);
        typ_DebugFlags::SetDebugFlags(800, 0);
    }
    std::string Text() const { return m_Out.str(); }

private:
    std::ostringstream m_Out;
    std::streambuf* m_Old;
};

// In written records: appends one integer to the stored list that the attribute `field` of the
// first record of the type refers to (its count follows). False when there is no such list.
inline bool GrowStoredList(std::vector<cls_Record>& records, std::uint32_t typeId, const char* field) {
    for (cls_Record& r : records) {
        if (r.typeId != typeId) continue;
        const cls_Value* ref = r.Find(field);
        if (!ref) return false;
        for (cls_Record& list : records) {
            if (list.uid != ref->GetRef().oid) continue;
            list.Find(cls_ItemsField)->Items().push_back(cls_Value::MakeInt(1));
            list.Set(cls_CountField, cls_Value::MakeUint(list.Find(cls_ItemsField)->Items().size()));
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace msh_test
