#pragma once
// The cellular topology: a lump partitioned into regions (cells) that share faces.
//
//   LUMP --ATTRIB_CELL--> cells (CELL::next), plus an optional supercell tree grouping them;
//   CELL3D -> cell shells (CSHELL::next) -> cell faces (CFACE::next);
//   CELL2D -> cell faces directly (a sheet region: no volume);
//   CFACE -> the FACE it uses and its sense: FORWARD when the face's normal points out of the
//   cell (the cell lies behind the face), REVERSED when the cell lies in front of it.
//   FACE --ATTRIB_FACECFACE--> the back CFACE (the cell behind the face) and the front CFACE
//   (the cell in front of it). A single-sided face of a solid has only a back cell face; an
//   internal face (double-sided, both sides inside) has both; a sheet face has neither side
//   in a 3-D cell.
//
// Every entity of this file is an ENTITY: its setters back it up, so the transactions roll cell
// edits back with the rest of the model, and each class saves its own record in the kernel file
// (registered by ct_register_restore_defs). A cell carries a validity mark: operations that
// change the faces of a lump invalidate its cells, and the next attachment replaces the invalid
// ones.

#include "kernel/attrib.h"
#include "kernel/entity.h"
#include "kernel/topology.h"

class CELL;
class CELL3D;
class CELL2D;
class CSHELL;
class CFACE;
class SUPERCELL;
class ATTRIB_CELL;
class ATTRIB_FACECFACE;

// Type number of SUPERCELL (drawn at run time: the fixed numbers reserve none for it).
int SUPERCELL_TYPE_fn();

// ---------------------------------------------------------------------------------------------
class CELL : public ENTITY {
    ENTITY_FUNCTIONS(CELL, ENTITY, 1, CELL_TYPE, "cell")
public:
    CELL() = default;
    CELL* next() const { return next_; }
    LUMP* lump() const { return lump_; }
    SUPERCELL* supercell() const { return supercell_; }
    ENTITY* owner() const override;   // the lump's ATTRIB_CELL (null when detached)
    void set_next(CELL* c);
    void set_lump(LUMP* l);
    void set_supercell(SUPERCELL* s);

    // The validity mark (a new cell is valid).
    logical valid() const { return valid_; }
    void validate();
    void invalidate();

    void* cellular_extension() const override { return const_cast<CELL*>(this); }
    void fix_copy(const entity_copy_map& map) override;
    void save() const override;
    void save_part() const;
    void restore_part();

private:
    CELL* next_ = nullptr;
    LUMP* lump_ = nullptr;
    SUPERCELL* supercell_ = nullptr;
    bool valid_ = true;
};
ENTITY_IS_FUNCTION(CELL)

class CELL3D : public CELL {
    ENTITY_FUNCTIONS(CELL3D, CELL, 2, CELL3D_TYPE, "cell3d")
public:
    CELL3D() = default;
    CSHELL* cshell() const { return cshell_; }
    void set_cshell(CSHELL* s);
    // Number of cell shells and of cell faces over all of them.
    int count_cshells() const;
    int count_cfaces() const;

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;
    void save() const override;
    static ENTITY* restore();

private:
    CSHELL* cshell_ = nullptr;
};
ENTITY_IS_FUNCTION(CELL3D)

class CELL2D : public CELL {
    ENTITY_FUNCTIONS(CELL2D, CELL, 2, CELL2D_TYPE, "cell2d")
public:
    CELL2D() = default;
    CFACE* cface() const { return cface_; }
    void set_cface(CFACE* f);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;
    void save() const override;
    static ENTITY* restore();

private:
    CFACE* cface_ = nullptr;
};
ENTITY_IS_FUNCTION(CELL2D)

class CSHELL : public ENTITY {
    ENTITY_FUNCTIONS(CSHELL, ENTITY, 1, CSHELL_TYPE, "cshell")
public:
    explicit CSHELL(CELL3D* cell = nullptr) : cell_(cell) {}
    CSHELL* next() const { return next_; }
    CFACE* cface() const { return cface_; }
    CELL3D* cell() const { return cell_; }
    ENTITY* owner() const override;
    void set_next(CSHELL* s);
    void set_cface(CFACE* f);
    void set_cell(CELL3D* c);
    int count_cfaces() const;

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;
    void save() const override;
    static ENTITY* restore();

private:
    CSHELL* next_ = nullptr;
    CFACE* cface_ = nullptr;
    CELL3D* cell_ = nullptr;
};
ENTITY_IS_FUNCTION(CSHELL)

class CFACE : public ENTITY {
    ENTITY_FUNCTIONS(CFACE, ENTITY, 1, CFACE_TYPE, "cface")
public:
    explicit CFACE(FACE* face = nullptr, REVBIT sense = FORWARD) : face_(face), sense_(sense) {}
    CFACE* next() const { return next_; }
    FACE* face() const { return face_; }
    REVBIT sense() const { return sense_; }
    CSHELL* cshell() const { return cshell_; }
    CELL2D* cell2d() const { return cell2d_; }
    // The cell the cell face bounds (the 3-D cell of its shell, else its 2-D cell).
    CELL* cell() const;
    ENTITY* owner() const override;   // its CSHELL, else its CELL2D
    void set_next(CFACE* f);
    void set_face(FACE* f);
    void set_sense(REVBIT s);
    void set_cshell(CSHELL* s);
    void set_cell2d(CELL2D* c);

    void fix_copy(const entity_copy_map& map) override;
    void save() const override;
    static ENTITY* restore();

private:
    CFACE* next_ = nullptr;
    FACE* face_ = nullptr;
    REVBIT sense_ = FORWARD;
    CSHELL* cshell_ = nullptr;
    CELL2D* cell2d_ = nullptr;
};
ENTITY_IS_FUNCTION(CFACE)

// A node of a lump's supercell tree: a group of cells (those whose supercell link names it)
// with child groups (first child, next sibling).
class SUPERCELL : public ENTITY {
    ENTITY_FUNCTIONS(SUPERCELL, ENTITY, 1, SUPERCELL_TYPE_fn(), "supercell")
public:
    SUPERCELL() = default;
    SUPERCELL* child() const { return child_; }
    SUPERCELL* sibling() const { return sibling_; }
    SUPERCELL* parent() const { return parent_; }
    ENTITY* owner() const override { return parent_; }
    void set_child(SUPERCELL* s);
    void set_sibling(SUPERCELL* s);
    void set_parent(SUPERCELL* s);

    void lose() override;   // the whole subtree
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;
    void save() const override;
    static ENTITY* restore();

private:
    SUPERCELL* child_ = nullptr;
    SUPERCELL* sibling_ = nullptr;
    SUPERCELL* parent_ = nullptr;
};
ENTITY_IS_FUNCTION(SUPERCELL)

// ---------------------------------------------------------------------------------------------
// Base of the cellular topology's attributes.
class ATTRIB_CT : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_CT, ATTRIB, 2, ATTRIB_CT_TYPE, "ct")
public:
    explicit ATTRIB_CT(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void save() const override;
    void save_part() const;
    void restore_part();
    static ENTITY* restore();
};
ENTITY_IS_FUNCTION(ATTRIB_CT)

// The cells of a lump. Losing the attribute loses the cells and the supercell tree; a copy of
// the lump gets a copy of the cells (on the copy's faces).
class ATTRIB_CELL : public ATTRIB_CT {
    ENTITY_FUNCTIONS(ATTRIB_CELL, ATTRIB_CT, 3, ATTRIB_CELL_TYPE, "cell")
public:
    explicit ATTRIB_CELL(LUMP* owner = nullptr, CELL* first = nullptr);
    CELL* cell() const { return cell_; }
    SUPERCELL* supercell() const { return supercell_; }
    LUMP* lump() const;
    void set_cell(CELL* c);
    void set_supercell(SUPERCELL* s);
    // Appends the cell at the end of the list (its lump becomes this attribute's lump).
    void add_cell(CELL* c);
    // Takes the cell out of the list (it stays alive).
    void remove_cell(CELL* c);
    int count_cells() const;

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;
    void copy_owner(ENTITY* copy) override;
    void save() const override;
    static ENTITY* restore();

private:
    CELL* cell_ = nullptr;
    SUPERCELL* supercell_ = nullptr;
};
ENTITY_IS_FUNCTION(ATTRIB_CELL)

// The cell faces on the two sides of a face. It follows its face: a split gives the new piece
// cell faces of its own in the same cell shells; a face merged away takes its cell faces along;
// reversing the face swaps the sides.
class ATTRIB_FACECFACE : public ATTRIB_CT {
    ENTITY_FUNCTIONS(ATTRIB_FACECFACE, ATTRIB_CT, 3, ATTRIB_FACECFACE_TYPE, "facecface")
public:
    explicit ATTRIB_FACECFACE(FACE* owner = nullptr, CFACE* front = nullptr, CFACE* back = nullptr);
    CFACE* front_cface() const { return front_; }
    CFACE* back_cface() const { return back_; }
    FACE* face() const;
    void set_front_cface(CFACE* c);
    void set_back_cface(CFACE* c);

    void lose() override;
    void split_owner(ENTITY* new_piece) override;
    void merge_owner(ENTITY* other, logical delete_owner) override;
    void reverse_owner() override;
    void fix_copy(const entity_copy_map& map) override;
    void save() const override;
    static ENTITY* restore();

private:
    CFACE* front_ = nullptr;
    CFACE* back_ = nullptr;
};
ENTITY_IS_FUNCTION(ATTRIB_FACECFACE)

// --- lookups
ATTRIB_CELL* find_cell_attrib(const LUMP* lump);
ATTRIB_FACECFACE* find_cface_attrib(const FACE* face);
// The lump of a face (through its shell or subshell); null for a free face.
LUMP* lump_of_face(const FACE* face);
// The 3-D cell on each side of a face (null where there is none).
CELL3D* back_cell(const FACE* face);
CELL3D* front_cell(const FACE* face);

// Unlinks a cell face from its shell's or 2-D cell's list (links of the cell face cleared).
void ct_unlink_cface(CFACE* cf);

// Registers the restore definitions of the classes above (idempotent; also done at load time).
void ct_register_restore_defs();
