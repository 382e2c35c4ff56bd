// Bodies, lumps, shells, subshells and faces (see topology.h).
#include "kernel/topology.h"
#include "kernel/topology_fields.h"

#include <algorithm>
#include <cmath>

#include "kernel/entity_list.h"
#include "kernel/geometry.h"

using namespace topo_fields;

// ---------------------------------------------------------------------------------------------
BODY::BODY(LUMP* lump) : lump_(lump) {
    // Points every lump of the given chain back at this body, since LUMP::owner answers from that
    // field. A lump linked in later through set_lump or set_next gets no such walk here, so its
    // caller must call set_body too.
    for (LUMP* l = lump; l; l = l->next()) l->set_body(this);
}

BODY::BODY(WIRE* wire) : wire_(wire) {
    for (WIRE* w = wire; w; w = w->next()) w->set_body(this);
}

void BODY::set_lump(LUMP* l) { set_field(this, lump_, l); }
void BODY::set_wire(WIRE* w) { set_field(this, wire_, w); }

void BODY::set_transform(TRANSFORM* t) {
    // Setting the same transform again must stop here, or the code below would lose the very
    // entity it has just stored.
    if (t == transform_) return;
    // The backup has to come before transform_ changes, so that it holds the old pointer.
    backup();
    TRANSFORM* old = transform_;
    transform_ = t;
    if (old) old->lose();
}

void BODY::lose() {
    // A second call on a deleted body does nothing. Otherwise the loss runs downwards: each chain
    // is lost through its own lose methods, and the body itself goes last.
    if (is_deleted()) return;
    lose_chain(lump_, &LUMP::next);
    lose_chain(wire_, &WIRE::next);
    if (transform_) transform_->lose();
    ENTITY::lose();
}

void BODY::sub_entities(ENTITY_LIST& list) const {
    // Siblings are listed by their parent: a lump lists its shells but not its next lump, so the
    // whole chain has to be walked here.
    for (LUMP* l = lump_; l; l = l->next()) list.add(l);
    for (WIRE* w = wire_; w; w = w->next()) list.add(w);
    if (transform_) list.add(transform_);
}

void BODY::fix_copy(const entity_copy_map& map) {
    // The members still hold the original's pointers at this point. They are replaced through the
    // map directly, without the setters and their backup.
    lump_ = map.map(lump_);
    wire_ = map.map(wire_);
    transform_ = map.map(transform_);
}

// ---------------------------------------------------------------------------------------------
LUMP::LUMP(SHELL* shell, LUMP* next) : next_(next), shell_(shell) {
    for (SHELL* s = shell; s; s = s->next()) s->set_lump(this);
}

ENTITY* LUMP::owner() const { return body_; }
void LUMP::set_next(LUMP* l) { set_field(this, next_, l); }
void LUMP::set_shell(SHELL* s) { set_field(this, shell_, s); }
void LUMP::set_body(BODY* b) { set_field(this, body_, b); }

void LUMP::lose() {
    if (is_deleted()) return;
    lose_chain(shell_, &SHELL::next);
    ENTITY::lose();
}

void LUMP::sub_entities(ENTITY_LIST& list) const {
    for (SHELL* s = shell_; s; s = s->next()) list.add(s);
}

void LUMP::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    shell_ = map.map(shell_);
    body_ = map.map(body_);
}

// ---------------------------------------------------------------------------------------------
SHELL::SHELL(FACE* face, SUBSHELL* subshell, SHELL* next) : next_(next), face_(face), subshell_(subshell) {
    // Only the shell's own faces get a direct shell pointer. Faces held by a subshell reach the
    // shell by climbing the parent links.
    for (FACE* f = face; f; f = f->next()) f->set_shell(this);
    for (SUBSHELL* s = subshell; s; s = s->sibling()) s->set_parent(this);
}

ENTITY* SHELL::owner() const { return lump_; }
void SHELL::set_next(SHELL* s) { set_field(this, next_, s); }
void SHELL::set_face(FACE* f) { set_field(this, face_, f); }
void SHELL::set_subshell(SUBSHELL* s) { set_field(this, subshell_, s); }
void SHELL::set_wire(WIRE* w) { set_field(this, wire_, w); }
void SHELL::set_lump(LUMP* l) { set_field(this, lump_, l); }

namespace {
// Next subshell in depth-first order below the shell, after s (s null: the first one).
SUBSHELL* next_subshell(const SHELL* shell, const SUBSHELL* s) {
    if (!s) return shell->subshell();
    if (s->child()) return s->child();
    // With no child left, the walk climbs until some ancestor has a sibling. For top subshells S1
    // (children A and B) and S2 the order is S1, A, B, S2: B has neither child nor sibling, so the
    // climb goes to S1 and takes its sibling S2.
    for (const SUBSHELL* cur = s; cur;) {
        if (cur->sibling()) return cur->sibling();
        ENTITY* p = cur->parent();
        // A parent that is the shell itself ends the climb, so the order depends on every parent
        // link being right.
        cur = is_SUBSHELL(p) ? static_cast<const SUBSHELL*>(p) : nullptr;
    }
    return nullptr;
}

FACE* first_face_from(const SHELL* shell, const SUBSHELL* after) {
    // The search starts behind the given subshell, never in it, and passes over subshells without
    // faces.
    for (SUBSHELL* s = next_subshell(shell, after); s; s = next_subshell(shell, s))
        if (s->face()) return s->face();
    return nullptr;
}
}  // namespace

FACE* SHELL::first_face() const { return face_ ? face_ : first_face_from(this, nullptr); }

void SHELL::lose() {
    if (is_deleted()) return;
    lose_chain(face_, &FACE::next);
    lose_chain(subshell_, &SUBSHELL::sibling);
    lose_chain(wire_, &WIRE::next);
    ENTITY::lose();
}

void SHELL::sub_entities(ENTITY_LIST& list) const {
    for (FACE* f = face_; f; f = f->next()) list.add(f);
    for (SUBSHELL* s = subshell_; s; s = s->sibling()) list.add(s);
    for (WIRE* w = wire_; w; w = w->next()) list.add(w);
}

void SHELL::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    face_ = map.map(face_);
    subshell_ = map.map(subshell_);
    wire_ = map.map(wire_);
    lump_ = map.map(lump_);
}

// ---------------------------------------------------------------------------------------------
SUBSHELL::SUBSHELL(FACE* face, SUBSHELL* sibling, SUBSHELL* child) : sibling_(sibling), child_(child), face_(face) {
    // These faces get the subshell and not the shell. The sibling passed in is only stored; its
    // parent is set by whoever takes the whole sibling chain as children.
    for (FACE* f = face; f; f = f->next()) f->set_subshell(this);
    for (SUBSHELL* s = child; s; s = s->sibling()) s->set_parent(this);
}

SHELL* SUBSHELL::shell() const {
    // Nested subshells are climbed one parent at a time; a top parent that is not a shell gives
    // null.
    ENTITY* p = parent_;
    while (is_SUBSHELL(p)) p = static_cast<SUBSHELL*>(p)->parent();
    return is_SHELL(p) ? static_cast<SHELL*>(p) : nullptr;
}

void SUBSHELL::set_parent(ENTITY* p) { set_field(this, parent_, p); }
void SUBSHELL::set_sibling(SUBSHELL* s) { set_field(this, sibling_, s); }
void SUBSHELL::set_child(SUBSHELL* s) { set_field(this, child_, s); }
void SUBSHELL::set_face(FACE* f) { set_field(this, face_, f); }
void SUBSHELL::set_wire(WIRE* w) { set_field(this, wire_, w); }

void SUBSHELL::lose() {
    if (is_deleted()) return;
    lose_chain(face_, &FACE::next);
    lose_chain(child_, &SUBSHELL::sibling);
    lose_chain(wire_, &WIRE::next);
    ENTITY::lose();
}

void SUBSHELL::sub_entities(ENTITY_LIST& list) const {
    for (FACE* f = face_; f; f = f->next()) list.add(f);
    for (SUBSHELL* s = child_; s; s = s->sibling()) list.add(s);
    for (WIRE* w = wire_; w; w = w->next()) list.add(w);
}

void SUBSHELL::fix_copy(const entity_copy_map& map) {
    parent_ = map.map(parent_);
    sibling_ = map.map(sibling_);
    child_ = map.map(child_);
    face_ = map.map(face_);
    wire_ = map.map(wire_);
}

// ---------------------------------------------------------------------------------------------
FACE::FACE(LOOP* loop, FACE* next, SURFACE* geometry, REVBIT sense) : next_(next), loop_(loop), sense_(sense) {
    for (LOOP* l = loop; l; l = l->next()) l->set_face(this);
    if (geometry) {
        // A surface can serve several faces, so each face counts as one use; lose gives that use
        // back.
        geometry->add_use();
        geometry_ = geometry;
    }
}

ENTITY* FACE::owner() const {
    // The subshell goes first because it is the closer owner when both fields are set.
    if (subshell_) return subshell_;
    return shell_;
}

FACE* FACE::next_face() const {
    if (next_) return next_;
    SHELL* sh = shell_ ? shell_ : (subshell_ ? subshell_->shell() : nullptr);
    if (!sh) return nullptr;
    // A face of the shell's own list has a null subshell, so the search begins at the first
    // subshell. With own faces F1 and F2, S1 holding F3, S2 empty and S3 holding F4, F2 leads to
    // F3, F3 leads past S2 to F4, and F4 gives null.
    return first_face_from(sh, subshell_);
}

void FACE::set_next(FACE* f) { set_field(this, next_, f); }
void FACE::set_loop(LOOP* l) { set_field(this, loop_, l); }
void FACE::set_shell(SHELL* s) { set_field(this, shell_, s); }
void FACE::set_subshell(SUBSHELL* s) { set_field(this, subshell_, s); }
void FACE::set_geometry(SURFACE* s) { swap_geometry(this, geometry_, s); }
void FACE::set_sense(REVBIT s) { set_field(this, sense_, s); }
// Any nonzero value counts as double sided; set_cont below folds its argument to two values in the
// same way.
void FACE::set_sides(int sides) { set_field(this, sides_, sides ? DOUBLE_SIDED : SINGLE_SIDED); }
void FACE::set_cont(int cont) { set_field(this, cont_, cont ? BOTH_INSIDE : BOTH_OUTSIDE); }

void FACE::lose() {
    if (is_deleted()) return;
    lose_chain(loop_, &LOOP::next);
    // Only this face's use is given up, not the surface outright, as other faces may still lie on
    // it.
    if (geometry_) geometry_->lose_use();
    ENTITY::lose();
}

void FACE::sub_entities(ENTITY_LIST& list) const {
    for (LOOP* l = loop_; l; l = l->next()) list.add(l);
    if (geometry_) list.add(geometry_);
}

void FACE::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    loop_ = map.map(loop_);
    shell_ = map.map(shell_);
    subshell_ = map.map(subshell_);
    geometry_ = map.map(geometry_);
}
