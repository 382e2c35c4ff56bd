#include "kernel/entity.h"

#include <cstdio>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "kernel/attrib.h"
#include "kernel/bulletin.h"
#include "kernel/copy_hooks.h"

void kernel_record_change(ENTITY* e);
void kernel_record_create(ENTITY* e);
void kernel_record_delete(ENTITY* e);
void kernel_count_entity(int delta);

namespace {
std::uint64_t g_entity_serial = 0;
int g_next_type = kernel_first_runtime_type;

std::vector<ATTRIB*> chain_of(const ENTITY* e) {
    std::vector<ATTRIB*> v;
    for (ATTRIB* a = e->attrib(); a; a = a->next()) v.push_back(a);
    return v;
}

// An attribute still attached to the entity whose chain was taken.
bool still_on(const ATTRIB* a, const ENTITY* e) { return !a->is_deleted() && a->entity() == e; }
}  // namespace

int kernel_new_type_number() { return g_next_type++; }

namespace {
std::uint64_t g_state_stamp = 0;
free_listener g_free_listener = nullptr;
}

std::uint64_t& kernel_change_counter() {
    static std::uint64_t count = 0;
    return count;
}

std::uint64_t kernel_change_count() { return kernel_change_counter(); }

// The copy of a live graph maps every entity to one of its own class: nothing to refuse.
void entity_copy_map::check_target(const ENTITY*, int) const {}

ENTITY::ENTITY() : serial_(++g_entity_serial), state_(++g_state_stamp) {
    ++kernel_change_counter();
    kernel_count_entity(1);
    kernel_record_create(this);
}

ENTITY::ENTITY(const ENTITY& other) : attrib_(other.attrib_), deleted_(other.deleted_), state_(other.state_) {}

ENTITY& ENTITY::operator=(const ENTITY& other) {
    attrib_ = other.attrib_;
    deleted_ = other.deleted_;
    state_ = other.state_;
    return *this;
}

free_listener set_free_listener(free_listener l) {
    free_listener old = g_free_listener;
    g_free_listener = l;
    return old;
}

ENTITY::~ENTITY() {
    if (serial_ == 0) return;   // a roll-back copy
    if (g_free_listener) g_free_listener(this);
    ++kernel_change_counter();
    kernel_count_entity(-1);
    // A board holds a record of it: the history did not free it, so it forgets it now.
    if (bb_serial_ != 0) kernel_forget_entity(this);
}

void ENTITY::backup() {
    // A roll-back copy is never recorded; nor is a deleted entity: its state until the
    // deletion is recorded already, and only a roll-back of that deletion brings it back.
    if (serial_ == 0 || is_deleted()) return;
    ++kernel_change_counter();
    kernel_record_change(this);
    state_ = ++g_state_stamp;
}

ENTITY* ENTITY::roll_copy() const {
    // Every concrete class must declare ENTITY_FUNCTIONS; reaching this is a programming error.
    throw std::logic_error(std::string("entity class without roll-back functions: ") + typeid(*this).name());
}

void ENTITY::roll_assign(const ENTITY& from) { *this = from; }

ENTITY* kernel_checked_roll_copy(const ENTITY* e);

ENTITY* ENTITY::copy_data() const { return adopt_copy(kernel_checked_roll_copy(this)); }

ENTITY* ENTITY::adopt_copy(ENTITY* c) {
    c->serial_ = ++g_entity_serial;
    c->attrib_ = nullptr;
    c->deleted_ = false;
    c->rolled_out_ = false;
    c->bb_serial_ = 0;
    c->state_ = ++g_state_stamp;
    ++kernel_change_counter();
    kernel_count_entity(1);
    kernel_record_create(c);
    return c;
}

void ENTITY::debug_ent(const char* prefix) const {
    std::printf("%s%s #%llu%s\n", prefix ? prefix : "", type_name(), static_cast<unsigned long long>(serial_),
                is_deleted() ? " (deleted)" : "");
}

void ENTITY::set_attrib(ATTRIB* first) {
    if (attrib_ == first) return;
    // The attribute chain is no part of the entity's shape: its state stamp stays.
    const std::uint64_t keep = state_;
    backup();
    state_ = keep;
    attrib_ = first;
}

void ENTITY::add_attrib(ATTRIB* a) {
    if (!a) return;
    ATTRIB* last = attrib_;
    while (last && last->next()) last = last->next();
    a->set_entity(this);
    a->set_next(nullptr);
    a->set_previous(last);
    if (last)
        last->set_next(a);
    else
        set_attrib(a);
}

void ENTITY::remove_attrib(ATTRIB* a) {
    if (!a || a->entity() != this) return;
    ATTRIB* p = a->previous();
    ATTRIB* n = a->next();
    if (p)
        p->set_next(n);
    else
        set_attrib(n);
    if (n) n->set_previous(p);
    a->set_next(nullptr);
    a->set_previous(nullptr);
    a->set_entity(nullptr);
}

void ENTITY::lose_attrib() {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->lose();
}

void ENTITY::split_attrib(ENTITY* new_piece) {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->split_owner(new_piece);
}

void ENTITY::merge_attrib(ENTITY* other, logical delete_owner) {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->merge_owner(other, delete_owner);
}

void ENTITY::copy_attrib(ENTITY* copy) {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->copy_owner(copy);
}

void ENTITY::trans_attrib(const SPAtransf& t) {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->trans_owner(t);
}

void ENTITY::reverse_attrib() {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->reverse_owner();
}

void ENTITY::warp_attrib() {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->warp_owner();
}

void ENTITY::replace_geometry_attrib(ENTITY* new_geometry) {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->replace_owner_geometry(new_geometry);
}

void ENTITY::to_tolerant_attrib(ENTITY* tolerant) {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->to_tolerant_owner(tolerant);
}

void ENTITY::from_tolerant_attrib(ENTITY* exact) {
    for (ATTRIB* a : chain_of(this))
        if (still_on(a, this)) a->from_tolerant_owner(exact);
}

void ENTITY::lose() {
    if (is_deleted()) return;
    lose_attrib();
    kernel_mark_deleted(this);
}

void kernel_mark_deleted(ENTITY* e) {
    if (!e || e->is_deleted()) return;
    e->backup();
    // deleted_ is part of the entity's state: a roll-back of the backup brings it back.
    kernel_record_delete(e);
    e->deleted_ = true;
}
