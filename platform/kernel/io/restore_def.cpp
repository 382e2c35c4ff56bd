/*
 * Keeps the tree of restore definitions and looks up a record's type-name chain in it. Each
 * definition links itself into its base's list when constructed and leaves it when destroyed, and
 * the lists hold plain pointers they do not own. A lookup registers the kernel's definitions,
 * splits the chain at its dashes and walks from the last part towards the first, one list per
 * level.
 */
#include "kernel/io/restore_def.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/entity.h"
#include "kernel/io/kernel_records.h"

restore_def* subtype_list::find(const char* id) const {
    for (restore_def* d : defs_)
        if (std::strcmp(d->id(), id) == 0) return d;
    return nullptr;
}

restore_def::restore_def(subtype_list& base_list, const char* id, int* type_no, restore_fn_t restore_fn,
                         subtype_list& own_list)
    : base_(&base_list), id_(id), fn_(restore_fn), own_(&own_list) {
    // A type number that is already set is kept, so a second definition sharing the variable does
    // not renumber the class.
    if (type_no && *type_no < kernel_first_runtime_type) *type_no = kernel_new_type_number();
    base_->defs_.push_back(this);
}

restore_def::~restore_def() {
    if (!base_) return;
    auto& v = base_->defs_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void restore_def::remove_from_list(restore_def* list, restore_def* entry) {
    if (!list || !entry) return;
    auto& v = list->own_->defs_;
    auto it = std::find(v.begin(), v.end(), entry);
    if (it == v.end()) return;
    v.erase(it);
    // Tells the destructor that the entry is already unlinked, so it does not touch the list
    // again.
    entry->base_ = nullptr;
}

subtype_list& kernel_top_subtypes() {
    // Being local to the function, the list is built on first use, even when that comes from a
    // static definition in another source.
    static subtype_list l;
    return l;
}

subtype_list& attrib_subtypes() {
    static subtype_list l;
    return l;
}

namespace {
std::vector<std::string> split_chain(const char* chain) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = chain; *p; ++p) {
        if (*p == '-') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(*p);
        }
    }
    parts.push_back(cur);
    return parts;
}
}  // namespace

restore_def* find_restore_def_prefix(const char* chain, int& parts_known, int& parts_total) {
    parts_known = 0;
    parts_total = 0;
    kernel_register_restore_defs();
    if (!chain || !*chain) return nullptr;
    const std::vector<std::string> parts = split_chain(chain);
    parts_total = static_cast<int>(parts.size());
    const subtype_list* list = &kernel_top_subtypes();
    restore_def* found = nullptr;
    // Stops at the first unknown part. For "X-wpj-attrib" with only X unknown, parts_known is 2,
    // parts_total is 3 and the definition of "wpj" is returned.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        restore_def* d = list->find(it->c_str());
        if (!d) break;
        found = d;
        ++parts_known;
        list = &d->subclasses();
    }
    return found;
}

restore_def* find_restore_def(const char* chain) {
    int known = 0, total = 0;
    restore_def* d = find_restore_def_prefix(chain, known, total);
    return (d && known == total) ? d : nullptr;
}
