/*
 * Keeps a lump's division into cells as linked entities and carries it through loss, copying, face
 * splits, reversal and saving. Lookups go from a lump or face to its attribute and on to the cells
 * or cell faces; a cell face leads back up through its shell to its cell. Losing runs down the
 * same links, contents before container, while copy_owner gathers the tree, copies it and then
 * redirects the links. Setters call backup before they write, so a transaction can bring the old
 * state back. Each save and its restore must handle the fields in the same order.
 */
#include "kernel/cells/cellular_topology.h"

#include <unordered_map>
#include <vector>

#include "kernel/entity_list.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/io/record_io.h"

// The static local draws the number on the first call and keeps it, so later calls return the same
// type. Drawing it afresh on each call would make type comparisons fail.
int SUPERCELL_TYPE_fn() {
    static const int t = kernel_new_type_number();
    return t;
}

// =============================================================================================
// CELL
ENTITY* CELL::owner() const { return lump_ ? find_cell_attrib(lump_) : nullptr; }
// As in the other setters, backup comes before the assignment: the saved state has to hold the old
// link, or a rollback would restore the new one. Only this link changes; keeping the list
// consistent is up to the caller.
void CELL::set_next(CELL* c) {
    backup();
    next_ = c;
}
void CELL::set_lump(LUMP* l) {
    backup();
    lump_ = l;
}
void CELL::set_supercell(SUPERCELL* s) {
    backup();
    supercell_ = s;
}
void CELL::validate() {
    // A mark that already stands is left alone, so repeated calls do not back up an entity that
    // does not change.
    if (valid_) return;
    backup();
    valid_ = true;
}
void CELL::invalidate() {
    if (!valid_) return;
    backup();
    valid_ = false;
}
// Rewrites the links in place, without backup. In copy_owner it runs on fresh copies whose fields
// still name the source's entities, and the map turns each into its counterpart.
void CELL::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    lump_ = map.map(lump_);
    supercell_ = map.map(supercell_);
}
void CELL::save() const {
    entity_save_begin(this);
    save_part();
    entity_save_end(this);
}
// Kept apart from save so that derived cells can embed these fields in their own record between
// entity_save_begin and entity_save_end.
void CELL::save_part() const {
    write_id_level("cell", 1);
    write_ptr(next_);
    write_ptr(lump_);
    write_ptr(supercell_);
    // The word for false comes first and the word for true second; restore_part passes the same
    // pair in the same order.
    write_logical(valid_, "invalid", "valid");
}
// Reads exactly the fields save_part writes after its id level, in that order. The pointers are
// stored as read_ptr yields them and are not followed here.
void CELL::restore_part() {
    next_ = reinterpret_cast<CELL*>(read_ptr());
    lump_ = reinterpret_cast<LUMP*>(read_ptr());
    supercell_ = reinterpret_cast<SUPERCELL*>(read_ptr());
    valid_ = read_logical("invalid", "valid");
}

// =============================================================================================
// CELL3D
void CELL3D::set_cshell(CSHELL* s) {
    backup();
    cshell_ = s;
}
int CELL3D::count_cshells() const {
    int n = 0;
    for (CSHELL* s = cshell_; s; s = s->next()) ++n;
    return n;
}
// Counts cell faces, not faces: a double-sided face with this cell on both sides has two cell
// faces here and adds 2.
int CELL3D::count_cfaces() const {
    int n = 0;
    for (CSHELL* s = cshell_; s; s = s->next()) n += s->count_cfaces();
    return n;
}
// The shells go first, and each takes its cell faces along through CSHELL::lose. The is_deleted
// test makes a second call harmless to a cell that is already lost.
void CELL3D::lose() {
    if (is_deleted()) return;
    lose_chain(cshell_, &CSHELL::next);
    ENTITY::lose();
}
// Lists the shells only; their cell faces come from CSHELL::sub_entities when the caller visits
// the shells in turn, as copy_owner does.
void CELL3D::sub_entities(ENTITY_LIST& list) const {
    for (CSHELL* s = cshell_; s; s = s->next()) list.add(s);
}
void CELL3D::fix_copy(const entity_copy_map& map) {
    CELL::fix_copy(map);
    cshell_ = map.map(cshell_);
}
void CELL3D::save() const {
    entity_save_begin(this);
    // The derived level is written before the base part, and the cell's own pointer last. That is
    // why restore calls restore_part first and reads cshell_ after it.
    write_id_level("cell3d", 2);
    CELL::save_part();
    write_ptr(cshell_);
    entity_save_end(this);
}
ENTITY* CELL3D::restore() {
    auto* c = new CELL3D();
    c->restore_part();
    c->cshell_ = reinterpret_cast<CSHELL*>(read_ptr());
    return c;
}

// =============================================================================================
// CELL2D
void CELL2D::set_cface(CFACE* f) {
    backup();
    cface_ = f;
}
void CELL2D::lose() {
    if (is_deleted()) return;
    lose_chain(cface_, &CFACE::next);
    ENTITY::lose();
}
void CELL2D::sub_entities(ENTITY_LIST& list) const {
    for (CFACE* f = cface_; f; f = f->next()) list.add(f);
}
void CELL2D::fix_copy(const entity_copy_map& map) {
    CELL::fix_copy(map);
    cface_ = map.map(cface_);
}
void CELL2D::save() const {
    entity_save_begin(this);
    write_id_level("cell2d", 2);
    CELL::save_part();
    write_ptr(cface_);
    entity_save_end(this);
}
ENTITY* CELL2D::restore() {
    auto* c = new CELL2D();
    c->restore_part();
    c->cface_ = reinterpret_cast<CFACE*>(read_ptr());
    return c;
}

// =============================================================================================
// CSHELL
ENTITY* CSHELL::owner() const { return cell_; }
void CSHELL::set_next(CSHELL* s) {
    backup();
    next_ = s;
}
void CSHELL::set_cface(CFACE* f) {
    backup();
    cface_ = f;
}
void CSHELL::set_cell(CELL3D* c) {
    backup();
    cell_ = c;
}
int CSHELL::count_cfaces() const {
    int n = 0;
    for (CFACE* f = cface_; f; f = f->next()) ++n;
    return n;
}
void CSHELL::lose() {
    if (is_deleted()) return;
    lose_chain(cface_, &CFACE::next);
    ENTITY::lose();
}
void CSHELL::sub_entities(ENTITY_LIST& list) const {
    for (CFACE* f = cface_; f; f = f->next()) list.add(f);
}
void CSHELL::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    cface_ = map.map(cface_);
    cell_ = map.map(cell_);
}
void CSHELL::save() const {
    entity_save_begin(this);
    write_id_level("cshell", 1);
    write_ptr(next_);
    write_ptr(cface_);
    write_ptr(cell_);
    entity_save_end(this);
}
ENTITY* CSHELL::restore() {
    auto* s = new CSHELL();
    s->next_ = reinterpret_cast<CSHELL*>(read_ptr());
    s->cface_ = reinterpret_cast<CFACE*>(read_ptr());
    s->cell_ = reinterpret_cast<CELL3D*>(read_ptr());
    return s;
}

// =============================================================================================
// CFACE
CELL* CFACE::cell() const {
    // The shell link wins over the 2-D link. A cell face that ct_unlink_cface has detached has
    // neither, so the result is null.
    if (cshell_) return cshell_->cell();
    return cell2d_;
}
ENTITY* CFACE::owner() const {
    if (cshell_) return cshell_;
    return cell2d_;
}
void CFACE::set_next(CFACE* f) {
    backup();
    next_ = f;
}
void CFACE::set_face(FACE* f) {
    backup();
    face_ = f;
}
void CFACE::set_sense(REVBIT s) {
    backup();
    sense_ = s;
}
void CFACE::set_cshell(CSHELL* s) {
    backup();
    cshell_ = s;
}
void CFACE::set_cell2d(CELL2D* c) {
    backup();
    cell2d_ = c;
}
void CFACE::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    face_ = map.map(face_);
    cshell_ = map.map(cshell_);
    cell2d_ = map.map(cell2d_);
}
void CFACE::save() const {
    entity_save_begin(this);
    write_id_level("cface", 1);
    write_ptr(next_);
    write_ptr(face_);
    // The logical is true for REVERSED, so "forward" stands for false; restore maps true back to
    // REVERSED with the same word order.
    write_logical(sense_ == REVERSED, "forward", "reversed");
    write_ptr(cshell_);
    write_ptr(cell2d_);
    entity_save_end(this);
}
ENTITY* CFACE::restore() {
    auto* f = new CFACE();
    f->next_ = reinterpret_cast<CFACE*>(read_ptr());
    f->face_ = reinterpret_cast<FACE*>(read_ptr());
    f->sense_ = read_logical("forward", "reversed") ? REVERSED : FORWARD;
    f->cshell_ = reinterpret_cast<CSHELL*>(read_ptr());
    f->cell2d_ = reinterpret_cast<CELL2D*>(read_ptr());
    return f;
}

// =============================================================================================
// SUPERCELL
void SUPERCELL::set_child(SUPERCELL* s) {
    backup();
    child_ = s;
}
void SUPERCELL::set_sibling(SUPERCELL* s) {
    backup();
    sibling_ = s;
}
void SUPERCELL::set_parent(SUPERCELL* s) {
    backup();
    parent_ = s;
}
void SUPERCELL::lose() {
    if (is_deleted()) return;
    // Each child runs this same method, so the loss reaches the whole subtree before the node
    // itself goes. Siblings of this node are not touched.
    lose_chain(child_, &SUPERCELL::sibling);
    ENTITY::lose();
}
void SUPERCELL::sub_entities(ENTITY_LIST& list) const {
    for (SUPERCELL* c = child_; c; c = c->sibling()) list.add(c);
}
void SUPERCELL::fix_copy(const entity_copy_map& map) {
    child_ = map.map(child_);
    sibling_ = map.map(sibling_);
    parent_ = map.map(parent_);
}
void SUPERCELL::save() const {
    entity_save_begin(this);
    write_id_level("supercell", 1);
    write_ptr(child_);
    write_ptr(sibling_);
    write_ptr(parent_);
    entity_save_end(this);
}
ENTITY* SUPERCELL::restore() {
    auto* s = new SUPERCELL();
    s->child_ = reinterpret_cast<SUPERCELL*>(read_ptr());
    s->sibling_ = reinterpret_cast<SUPERCELL*>(read_ptr());
    s->parent_ = reinterpret_cast<SUPERCELL*>(read_ptr());
    return s;
}

// =============================================================================================
// ATTRIB_CT
void ATTRIB_CT::save() const {
    entity_save_begin(this);
    save_part();
    entity_save_end(this);
}
void ATTRIB_CT::save_part() const {
    write_id_level("ct", 2);
    attrib_save_common(this);
}
void ATTRIB_CT::restore_part() { attrib_restore_common(this); }
ENTITY* ATTRIB_CT::restore() {
    auto* a = new ATTRIB_CT();
    a->restore_part();
    return a;
}

// =============================================================================================
// ATTRIB_CELL
ATTRIB_CELL::ATTRIB_CELL(LUMP* owner, CELL* first) : ATTRIB_CT(owner), cell_(first) {}

// The type test guards the cast: an attribute whose entity is not a lump gives null, which
// add_cell then stores as the cell's lump.
LUMP* ATTRIB_CELL::lump() const { return is_LUMP(entity()) ? static_cast<LUMP*>(entity()) : nullptr; }
void ATTRIB_CELL::set_cell(CELL* c) {
    backup();
    cell_ = c;
}
void ATTRIB_CELL::set_supercell(SUPERCELL* s) {
    backup();
    supercell_ = s;
}
// The cell must not be in a list yet, because its next link is cleared before it is appended. The
// end is found by walking the list, so the cost grows with the number of cells.
void ATTRIB_CELL::add_cell(CELL* c) {
    if (!c) return;
    c->set_next(nullptr);
    c->set_lump(lump());
    if (!cell_) {
        set_cell(c);
        return;
    }
    CELL* last = cell_;
    while (last->next()) last = last->next();
    last->set_next(c);
}
void ATTRIB_CELL::remove_cell(CELL* c) {
    if (!c) return;
    if (cell_ == c) {
        set_cell(c->next());
    } else {
        // Looks for the predecessor and links it past the cell: with A, B, C and B removed, A's
        // next becomes C. The break matters, as the link just searched for has changed.
        for (CELL* p = cell_; p; p = p->next())
            if (p->next() == c) {
                p->set_next(c->next());
                break;
            }
    }
    // Clears the stale link so the detached cell no longer leads into the list. Its lump and
    // supercell links stay as they were.
    c->set_next(nullptr);
}
int ATTRIB_CELL::count_cells() const {
    int n = 0;
    for (CELL* c = cell_; c; c = c->next()) ++n;
    return n;
}
void ATTRIB_CELL::lose() {
    if (is_deleted()) return;
    for (CELL* c = cell_; c;) {
        // The next cell is read before this one is lost, so the walk does not depend on the links
        // of a lost entity.
        CELL* n = c->next();
        c->lose();
        c = n;
    }
    if (supercell_) supercell_->lose();
    ATTRIB_CT::lose();
}
void ATTRIB_CELL::sub_entities(ENTITY_LIST& list) const {
    for (CELL* c = cell_; c; c = c->next()) list.add(c);
    if (supercell_) list.add(supercell_);
}
void ATTRIB_CELL::fix_copy(const entity_copy_map& map) {
    ATTRIB::fix_copy(map);
    cell_ = map.map(cell_);
    supercell_ = map.map(supercell_);
}

namespace {
class ct_copy_map : public entity_copy_map {
public:
    // Gives null for an entity outside the copied set; find is used rather than operator[], which
    // would insert an entry and cannot be called in a const method.
    ENTITY* find(const ENTITY* source) const override {
        auto it = m.find(source);
        return it == m.end() ? nullptr : it->second;
    }
    std::unordered_map<const ENTITY*, ENTITY*> m;
};
}  // namespace

// The lump was copied (faces in the same walk order): the cells, shells, cell faces, supercells
// and face attributes are copied onto the copy; the attributes of the cells hear copy_owner.
void ATTRIB_CELL::copy_owner(ENTITY* copy) {
    LUMP* src = lump();
    if (!src || !is_LUMP(copy)) return;
    LUMP* dst = static_cast<LUMP*>(copy);
    // A copy that already has cells keeps them; going on would give it a second set.
    if (find_cell_attrib(dst)) return;
    const std::vector<FACE*> from = topo_edit::lump_faces(src);
    const std::vector<FACE*> to = topo_edit::lump_faces(dst);
    if (from.size() != to.size()) return;   // not a copy of this lump: nothing to carry over
    ct_copy_map map;
    map.m[src] = dst;
    // Pairs faces purely by position, face i of the source with face i of the copy, so both walks
    // must visit the faces in the same order. Equal counts alone do not prove that.
    for (std::size_t i = 0; i < from.size(); ++i) map.m[from[i]] = to[i];
    ENTITY_LIST all;
    for (CELL* c = cell_; c; c = c->next()) all.add(c);
    if (supercell_) all.add(supercell_);
    // The list serves as its own work queue, and count is read again on each pass. With one 3-D
    // cell, index 0 adds its shells, and the indexes that follow add the cell faces of those
    // shells.
    for (int i = 0; i < all.count(); ++i)
        if (is_live(all[i])) all[i]->sub_entities(all);
    std::vector<std::pair<ENTITY*, ENTITY*>> pairs;
    for (ENTITY* e : all) {
        if (!is_live(e)) continue;
        ENTITY* c = e->copy_data();
        map.m[e] = c;
        pairs.emplace_back(e, c);
    }
    // Links are redirected only once every copy is in the map. They run both ways, shell to cell
    // as well as cell to shell, so fixing each copy as it is made would miss targets not yet
    // copied.
    for (auto& p : pairs) p.second->fix_copy(map);
    auto* a = new ATTRIB_CELL(dst, map.map(cell_));
    a->set_supercell(map.map(supercell_));
    // The face attributes are not part of the gathered list, since they hang on the faces. They
    // are built anew here on the matching face, with their cell faces looked up in the map.
    for (std::size_t i = 0; i < from.size(); ++i) {
        ATTRIB_FACECFACE* fa = find_cface_attrib(from[i]);
        if (!fa) continue;
        new ATTRIB_FACECFACE(to[i], map.map(fa->front_cface()), map.map(fa->back_cface()));
    }
    // Comes last, when the copied cells are fully linked, so attributes that react to the copy see
    // finished entities.
    for (auto& p : pairs) p.first->copy_attrib(p.second);
}

void ATTRIB_CELL::save() const {
    entity_save_begin(this);
    // CELL writes the same name at level 1; here it is level 3, followed by the "ct" level from
    // save_part.
    write_id_level("cell", 3);
    ATTRIB_CT::save_part();
    write_ptr(cell_);
    write_ptr(supercell_);
    entity_save_end(this);
}
ENTITY* ATTRIB_CELL::restore() {
    auto* a = new ATTRIB_CELL();
    a->restore_part();
    a->cell_ = reinterpret_cast<CELL*>(read_ptr());
    a->supercell_ = reinterpret_cast<SUPERCELL*>(read_ptr());
    return a;
}

// =============================================================================================
// ATTRIB_FACECFACE
ATTRIB_FACECFACE::ATTRIB_FACECFACE(FACE* owner, CFACE* front, CFACE* back)
    : ATTRIB_CT(owner), front_(front), back_(back) {}

FACE* ATTRIB_FACECFACE::face() const { return is_FACE(entity()) ? static_cast<FACE*>(entity()) : nullptr; }
void ATTRIB_FACECFACE::set_front_cface(CFACE* c) {
    backup();
    front_ = c;
}
void ATTRIB_FACECFACE::set_back_cface(CFACE* c) {
    backup();
    back_ = c;
}

// A face that goes takes its cell faces out of their cells, so no cell keeps a face that is gone.
void ATTRIB_FACECFACE::lose() {
    if (is_deleted()) return;
    for (CFACE* cf : {front_, back_}) {
        // A side can be null, or its cell face can have been lost with its cell while this
        // attribute still points at it.
        if (!is_live(cf)) continue;
        if (cf->cshell() && cf->cshell()->is_deleted()) continue;   // the whole cell goes anyway
        // Unlinking must precede the loss: it needs the cell face's container link to find the
        // list, and it keeps the neighbours from pointing at a lost entity.
        ct_unlink_cface(cf);
        cf->lose();
    }
    ATTRIB_CT::lose();
}

void ATTRIB_FACECFACE::split_owner(ENTITY* new_piece) {
    // Does nothing for a piece that already has the attribute, so a repeated notice adds no second
    // set of cell faces.
    if (!is_FACE(new_piece) || find_cface_attrib(static_cast<FACE*>(new_piece))) return;
    FACE* piece = static_cast<FACE*>(new_piece);
    // Makes the new piece's cell face for one side, with the same sense and container as the
    // original. It goes in right after it: a list cf, X becomes cf, n, X, so the head of the list
    // never needs changing. A side without a live cell face stays null.
    auto twin = [&](CFACE* cf) -> CFACE* {
        if (!is_live(cf)) return nullptr;
        auto* n = new CFACE(piece, cf->sense());
        n->set_next(cf->next());
        cf->set_next(n);
        if (cf->cshell()) n->set_cshell(cf->cshell());
        else n->set_cell2d(cf->cell2d());
        return n;
    };
    new ATTRIB_FACECFACE(piece, twin(front_), twin(back_));
}

void ATTRIB_FACECFACE::merge_owner(ENTITY* other, logical delete_owner) {
    (void)other;
    // When the owner survives the merge, its cell faces stay valid as they are; only a face that
    // disappears gives them up.
    if (delete_owner) lose();
}

void ATTRIB_FACECFACE::reverse_owner() {
    // The swap writes the fields directly instead of using the setters, so the backup has to be
    // made here.
    backup();
    // Side and sense must change together. A solid's face with a FORWARD back cell face and no
    // front one ends with that cell face in front, now REVERSED, and nothing behind.
    std::swap(front_, back_);
    for (CFACE* cf : {front_, back_})
        if (is_live(cf)) cf->set_sense(cf->sense() == FORWARD ? REVERSED : FORWARD);
}

void ATTRIB_FACECFACE::fix_copy(const entity_copy_map& map) {
    ATTRIB::fix_copy(map);
    front_ = map.map(front_);
    back_ = map.map(back_);
}
void ATTRIB_FACECFACE::save() const {
    entity_save_begin(this);
    write_id_level("facecface", 3);
    ATTRIB_CT::save_part();
    write_ptr(front_);
    write_ptr(back_);
    entity_save_end(this);
}
ENTITY* ATTRIB_FACECFACE::restore() {
    auto* a = new ATTRIB_FACECFACE();
    a->restore_part();
    a->front_ = reinterpret_cast<CFACE*>(read_ptr());
    a->back_ = reinterpret_cast<CFACE*>(read_ptr());
    return a;
}

// =============================================================================================
ATTRIB_CELL* find_cell_attrib(const LUMP* lump) {
    return lump ? static_cast<ATTRIB_CELL*>(find_attrib(lump, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE)) : nullptr;
}
ATTRIB_FACECFACE* find_cface_attrib(const FACE* face) {
    return face ? static_cast<ATTRIB_FACECFACE*>(find_attrib(face, ATTRIB_CT_TYPE, ATTRIB_FACECFACE_TYPE)) : nullptr;
}
LUMP* lump_of_face(const FACE* face) {
    if (!face) return nullptr;
    SHELL* s = face->shell();
    // A face held by a subshell has no direct shell, so the shell is reached through the subshell.
    if (!s && face->subshell()) s = face->subshell()->shell();
    return s ? s->lump() : nullptr;
}
namespace {
CELL3D* cell3d_of(const CFACE* cf) {
    // A cell face of a 2-D cell has no shell and gives null, so back_cell and front_cell report
    // only 3-D cells.
    if (!is_live(cf) || !cf->cshell()) return nullptr;
    return cf->cshell()->cell();
}
}  // namespace
CELL3D* back_cell(const FACE* face) {
    ATTRIB_FACECFACE* a = find_cface_attrib(face);
    return a ? cell3d_of(a->back_cface()) : nullptr;
}
CELL3D* front_cell(const FACE* face) {
    ATTRIB_FACECFACE* a = find_cface_attrib(face);
    return a ? cell3d_of(a->front_cface()) : nullptr;
}

void ct_unlink_cface(CFACE* cf) {
    if (!cf) return;
    // Shared by both kinds of container, which differ only in how the head is set. A first element
    // needs the container's setter; any other is bypassed through its predecessor.
    auto unlink = [&](CFACE* first, auto set_first) {
        if (first == cf) {
            set_first(cf->next());
            return;
        }
        for (CFACE* p = first; p; p = p->next())
            if (p->next() == cf) {
                p->set_next(cf->next());
                return;
            }
    };
    if (CSHELL* s = cf->cshell()) unlink(s->cface(), [s](CFACE* n) { s->set_cface(n); });
    else if (CELL2D* c = cf->cell2d()) unlink(c->cface(), [c](CFACE* n) { c->set_cface(n); });
    // Done only after the list has been relinked, since the search reads these links. The face
    // link is kept, and so is the face attribute's pointer to this cell face; a caller that keeps
    // the cell face alive must deal with both.
    cf->set_next(nullptr);
    cf->set_cshell(nullptr);
    cf->set_cell2d(nullptr);
}
