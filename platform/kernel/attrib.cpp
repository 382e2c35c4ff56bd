/*
 * Keeps attributes on the chain of their owner and searches that chain. Joining and leaving a
 * chain go through the owner's add_attrib and remove_attrib, while the setters here change one
 * link each and back up first, so that a rollback can restore it. The searches walk from the
 * owner's first attribute, or from just after a given one, and pass over lost attributes. The free
 * functions at the end forward to the ENTITY members and accept a null entity.
 */
#include "kernel/attrib.h"

#include <cstdio>

#include "kernel/entity_list.h"

ATTRIB::ATTRIB(ENTITY* owner) {
    if (owner) owner->add_attrib(this);
}

void ATTRIB::set_entity(ENTITY* e) {
    // Setting the same value records nothing; otherwise the backup must come before the
    // assignment, or it would save the new owner.
    if (owner_ == e) return;
    backup();
    owner_ = e;
}

void ATTRIB::set_next(ATTRIB* a) {
    if (next_ == a) return;
    backup();
    next_ = a;
}

void ATTRIB::set_previous(ATTRIB* a) {
    if (previous_ == a) return;
    backup();
    previous_ = a;
}

void ATTRIB::unhook() {
    if (owner_) owner_->remove_attrib(this);
}

void ATTRIB::lose() {
    if (is_deleted()) return;
    // Leaves the chain while still alive, so the owner's chain does not keep a lost attribute. A
    // second lose returns above.
    unhook();
    ENTITY::lose();
}

void ATTRIB::move(ENTITY* new_owner) {
    if (new_owner == owner_) return;
    // An attribute has one pair of links, so it must leave the old chain before it joins another.
    // A null new owner leaves it unowned.
    unhook();
    if (new_owner) new_owner->add_attrib(this);
}

void ATTRIB::trans_owner_list(const SPAtransf& t, ENTITY_LIST& done) {
    if (done.lookup(this) >= 0) return;
    done.add(this);
    trans_owner(t);
}

ENTITY* kernel_checked_roll_copy(const ENTITY* e);

ENTITY* ATTRIB::copy_data() const {
    ATTRIB* c = static_cast<ATTRIB*>(adopt_copy(kernel_checked_roll_copy(this)));
    // The copy starts with the original's links, which would point into a chain it is not part of.
    // They are cleared directly, with no backup, because the copy is new.
    c->owner_ = nullptr;
    c->next_ = nullptr;
    c->previous_ = nullptr;
    return c;
}

void ATTRIB::copy_common(const ATTRIB* from, const entity_copy_map* map) {
    (void)from;
    if (map && owner_) owner_ = map->find(owner_);
}

void ATTRIB::fix_common(const entity_copy_map& map) {
    if (owner_) owner_ = map.find(owner_);
}

METHOD_TABLE& ATTRIB::method_table() {
    static METHOD_TABLE t;
    return t;
}

logical ATTRIB::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
    // The function receives its arguments as the base METHOD_ARGS, so this name check is what ties
    // them to the type it expects. FALSE can mean a wrong type, no such method, or the method's
    // own answer.
    if (std::string(id.arg_type()) != args.id()) return FALSE;
    if (METHOD_FN fn = method_table().find(id)) return fn(this, args);
    return FALSE;
}

void ATTRIB::debug_ent(const char* prefix) const {
    ENTITY::debug_ent(prefix);
    std::printf("%s  owner #%llu\n", prefix ? prefix : "",
                static_cast<unsigned long long>(owner_ ? owner_->serial() : 0));
}

// ---------------------------------------------------------------------------------------------
namespace {
// Arguments t2 to t5 are compared with identity levels 2 to 5, and -1 skips a level: (7, -1, -1,
// -1) takes any attribute with 7 at level 2.
bool matches(const ATTRIB* a, int t2, int t3, int t4, int t5) {
    if (a->is_deleted()) return false;
    if (t2 != -1 && a->identity(2) != t2) return false;
    if (t3 != -1 && a->identity(3) != t3) return false;
    if (t4 != -1 && a->identity(4) != t4) return false;
    if (t5 != -1 && a->identity(5) != t5) return false;
    return true;
}
}  // namespace

ATTRIB* find_attrib(const ENTITY* owner, int t2, int t3, int t4, int t5) {
    if (!owner) return nullptr;
    for (ATTRIB* a = owner->attrib(); a; a = a->next())
        if (matches(a, t2, t3, t4, t5)) return a;
    return nullptr;
}

ATTRIB* find_next_attrib(const ATTRIB* attrib, int t2, int t3, int t4, int t5) {
    if (!attrib) return nullptr;
    for (ATTRIB* a = attrib->next(); a; a = a->next())
        if (matches(a, t2, t3, t4, t5)) return a;
    return nullptr;
}

ATTRIB* find_leaf_attrib(const ENTITY* owner, int leaf_type) {
    if (!owner) return nullptr;
    for (ATTRIB* a = owner->attrib(); a; a = a->next())
        if (!a->is_deleted() && a->identity(0) == leaf_type) return a;
    return nullptr;
}

ATTRIB* find_next_leaf_attrib(const ATTRIB* attrib) {
    if (!attrib) return nullptr;
    const int leaf = attrib->identity(0);
    for (ATTRIB* a = attrib->next(); a; a = a->next())
        if (!a->is_deleted() && a->identity(0) == leaf) return a;
    return nullptr;
}

void split_attrib(ENTITY* original, ENTITY* new_piece) {
    if (original) original->split_attrib(new_piece);
}

void merge_attrib(ENTITY* survivor, ENTITY* gone, logical delete_gone) {
    if (!survivor || !gone) return;
    // Both chains are told, the survivor's first with FALSE because its owner stays.
    survivor->merge_attrib(gone, FALSE);
    gone->merge_attrib(survivor, delete_gone);
}

void copy_attrib(ENTITY* original, ENTITY* copy) {
    if (original) original->copy_attrib(copy);
}

void trans_attrib(ENTITY* owner, const SPAtransf& t) {
    if (owner) owner->trans_attrib(t);
}
