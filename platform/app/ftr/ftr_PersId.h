#pragma once
// The feature kernel's persistent id of a topology entity: the code of the feature that created
// it (as the kernel attribute holds it) and the entity number, in that order.
#include <cstddef>
#include <functional>

struct ftr_PersId {
    int featureId = 0;
    int entityId = 0;

    ftr_PersId() = default;
    ftr_PersId(int feature, int entity) : featureId(feature), entityId(entity) {}

    bool operator==(const ftr_PersId& o) const { return featureId == o.featureId && entityId == o.entityId; }
    bool operator!=(const ftr_PersId& o) const { return !(*this == o); }
};

template <>
struct std::hash<ftr_PersId> {
    std::size_t operator()(const ftr_PersId& id) const noexcept {
        return (static_cast<std::size_t>(static_cast<unsigned>(id.featureId)) << 32) ^
               static_cast<unsigned>(id.entityId);
    }
};
