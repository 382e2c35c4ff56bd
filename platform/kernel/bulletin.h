#pragma once
// Kernel internals of the transactions: the bulletin board with its records, the hook that
// observes a board's changes, and the entity and history housekeeping of the entity model and
// the modeller stop. Callers of the kernel use delta_state.h.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/delta_state.h"
#include "kernel/kernel_base.h"

class ENTITY;

class BULLETIN_BOARD {
public:
    struct record {
        ENTITY* entity;
        ENTITY* saved;              // the other state of the entity
        std::uint64_t prev_serial;  // the entity's board serial before this record
    };

    explicit BULLETIN_BOARD(BULLETIN_BOARD* parent, bool normal);
    ~BULLETIN_BOARD();
    BULLETIN_BOARD(const BULLETIN_BOARD&) = delete;
    BULLETIN_BOARD& operator=(const BULLETIN_BOARD&) = delete;

    std::uint64_t serial() const { return serial_; }
    BULLETIN_BOARD* parent() const { return parent_; }
    bool normal() const { return normal_; }
    bool empty() const { return changed_.empty() && created_.empty() && deleted_.empty(); }

    const std::vector<record>& changed() const { return changed_; }
    const std::vector<ENTITY*>& created() const { return created_; }
    const std::vector<ENTITY*>& deleted() const { return deleted_; }

    // Recording (used by ENTITY).
    void note_change(ENTITY* e);
    void note_create(ENTITY* e);
    void note_delete(ENTITY* e);

    // Undo this board's changes and free what it created (failed bracket).
    void discard();
    // Join the parent board (successful inner bracket).
    void merge_into(BULLETIN_BOARD* parent);
    // Move the model across this board: backward undoes it, forward redoes it.
    void roll(bool backward);
    // Free the records of a board that will never be rolled again. applied: the board's changes
    // stand (deleted entities are freed); otherwise they were rolled back (created ones are).
    void release(bool applied);
    // Drops every record of an entity freed by its owner.
    void forget(ENTITY* e);

private:
    std::uint64_t serial_;
    BULLETIN_BOARD* parent_;
    bool normal_;
    std::vector<record> changed_;
    std::vector<ENTITY*> created_;
    std::vector<ENTITY*> deleted_;
};

BULLETIN_BOARD* current_bb();
// The counter behind kernel_change_count (entity.h), for the rolls of the boards.
std::uint64_t& kernel_change_counter();
// The observer update_from_bb calls with the open board.
typedef void (*bb_update_hook)(const BULLETIN_BOARD* board);
bb_update_hook set_update_from_bb_hook(bb_update_hook hook);

// Drops every record of an entity that is freed other than by the history (an entity built on
// the stack, or deleted directly): the history must never roll, restore or free it again. Called
// by the entity's destructor.
void kernel_forget_entity(ENTITY* e);
// Frees the whole history and every deleted entity it holds (modeller stop).
void kernel_clear_history();
// Counts for diagnostics and tests.
std::size_t kernel_live_entity_count();
