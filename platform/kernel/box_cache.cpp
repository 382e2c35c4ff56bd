/*
 * Keeps computed boxes in one process-wide table keyed by entity address. set_ver_box stores a box
 * with the entity's current stamps, and get_ver_box returns it only while they still match,
 * erasing a stale entry on the way.
 */
#include "kernel/box_cache.h"

#include <cstdint>
#include <unordered_map>

#include "kernel/cells/cellular_topology.h"
#include "kernel/entity.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

namespace {

struct kept_box {
    std::uint64_t serial = 0;
    std::uint64_t state = 0;
    std::uint64_t geometry_state = 0;
    SPAbox box;
};

std::unordered_map<const ENTITY*, kept_box>& boxes() {
    static std::unordered_map<const ENTITY*, kept_box> table;
    return table;
}

std::uint64_t geometry_state(const ENTITY* e) {
    if (is_FACE(e)) {
        const SURFACE* s = static_cast<const FACE*>(e)->geometry();
        // The added 1 keeps a surface with stamp 0 apart from a face with no surface, which gives
        // 0.
        return s ? s->state_stamp() + 1 : 0;
    }
    return 0;
}

}  // namespace

const SPAbox* ENTITY_BOX_CONTAINER::get_ver_box() const {
    if (!owner_) return nullptr;
    auto& table = boxes();
    auto it = table.find(owner_);
    if (it == table.end()) return nullptr;
    const kept_box& k = it->second;
    if (owner_->is_deleted() || k.serial != owner_->serial() || k.state != owner_->state_stamp() ||
        k.geometry_state != geometry_state(owner_)) {
        table.erase(it);
        return nullptr;
    }
    // Points into the table, so it is good only until the entry is erased or overwritten.
    return &it->second.box;
}

void ENTITY_BOX_CONTAINER::set_ver_box(const SPAbox& box) {
    if (!owner_ || owner_->is_deleted()) return;
    boxes()[owner_] = kept_box{owner_->serial(), owner_->state_stamp(), geometry_state(owner_), box};
}

void ENTITY_BOX_CONTAINER::clear() {
    if (owner_) boxes().erase(owner_);
}

void clear_all_ver_boxes() { boxes().clear(); }
