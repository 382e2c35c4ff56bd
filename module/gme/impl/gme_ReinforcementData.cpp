#include "gme/impl/gme_ReinforcementData.h"

#include <algorithm>

#include "app/bme/bme_Types.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "gme/impl/gme_Reinforcement.h"

namespace {
const cls_FieldHandle kReinforcements(0, "reinforcements");
}

gme_ReinforcementData::gme_ReinforcementData(unsigned capacity) { m_Items.reserve(capacity); }

gme_ReinforcementData::gme_ReinforcementData(const gme_ReinforcementData& other)
    : bme_ReinforcementData(other), mem_AllocationOperators(), m_Uid(other.m_Uid), m_ListUid(other.m_ListUid) {
    m_Items.reserve(other.m_Items.size());
    try {
        for (const gme_Reinforcement* r : other.m_Items) m_Items.push_back(r ? r->Copy() : nullptr);
    } catch (...) {
        ClearAll();
        throw;
    }
}

gme_ReinforcementData::gme_ReinforcementData(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    try {
        cls_ListReader reader(cls_ReadVisitor(visitor, kReinforcements));
        m_ListUid = reader.GetUid();
        while (reader.More()) m_Items.push_back(reader.NextObject<gme_Reinforcement>());
    } catch (...) {
        ClearAll();
        throw;
    }
}

gme_ReinforcementData::~gme_ReinforcementData() { ClearAll(); }

void gme_ReinforcementData::ClearAll() {
    for (gme_Reinforcement* r : m_Items) delete r;
    m_Items.clear();
}

void gme_ReinforcementData::AppendReinforcement(gme_Reinforcement* r) { m_Items.push_back(r); }

const gme_Reinforcement* gme_ReinforcementData::GetReinforcement(unsigned index) const {
    bme_CheckIndex("reinforcement", index, m_Items.size());
    return m_Items[index];
}

gme_Reinforcement* gme_ReinforcementData::GetReinforcementNonConst(unsigned index) {
    bme_CheckIndex("reinforcement", index, m_Items.size());
    return m_Items[index];
}

void gme_ReinforcementData::RemoveAndRewireElemIds(const cow_List<int>& oldToNew) {
    for (std::size_t k = m_Items.size(); k-- > 0;) {
        gme_Reinforcement* r = m_Items[k];
        if (!r) continue;
        r->RewireElemIds(oldToNew);
        if (r->GetNumElements() == 0) {
            delete r;
            m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

unsigned gme_ReinforcementData::ElementBound() const {
    unsigned bound = 0;
    for (const gme_Reinforcement* r : m_Items) {
        if (!r) continue;
        for (unsigned i = 0; i < r->GetNumElements(); ++i) bound = std::max(bound, r->GetElementIndices()[i] + 1);
    }
    return bound;
}

void gme_ReinforcementData::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    cls_WriteVisitor list(visitor, kReinforcements);
    if (!list.StartWrite(cls_ListTypeId, m_ListUid)) return;
    list.CheckCollectionType(1);
    cls_ListWriter writer(list);
    for (const gme_Reinforcement* r : m_Items) writer.WriteObject(r, gme_Reinforcement::TypeId());
}

void gme_ReinforcementData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<gme_ReinforcementData>("gme_ReinforcementData", TypeId(), ClassVersion(),
                                                               nullptr, 1u))
        .AddAttribute(kReinforcements, 15, 0x00230001u, 1);
}
