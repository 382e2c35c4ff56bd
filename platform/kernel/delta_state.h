#pragma once
// Transactions of the kernel as its callers see them: bulletin-board brackets, delta states and
// the history stream.
//
// api_bb_begin opens a bulletin board (boards nest); ENTITY::backup, entity creation and
// deletion record into the innermost open board. api_bb_end with a good outcome keeps the
// board: an inner board joins its parent, an outermost one joins the open delta state of the
// history stream (or is forgotten when logging is off). A failed outcome, or a board opened as
// not normal (a query), rolls the board back exactly and frees what it created.
//
// Committed boards collect in the open delta state until api_note_state closes it and appends
// it to the stream. api_change_state / api_change_to_state move the model backward and forward
// along the stream; api_delete_ds prunes the history (the state and everything older when the
// state is applied; the state and everything newer when it has been rolled back), which is when
// deleted entities are finally freed. New work after a roll-back discards the rolled-back
// states.
//
// The boards themselves are kernel internals (bulletin.h).

#include <string>
#include <vector>

#include "kernel/kernel_base.h"

class BULLETIN_BOARD;
class DELTA_STATE;
class HISTORY_STREAM;

class DELTA_STATE {
public:
    const char* name() const { return name_.c_str(); }
    bool has_name() const { return !name_.empty(); }
    // The state before this one in its stream (the stream's root state has none).
    DELTA_STATE* prev() const;
    DELTA_STATE* next() const;
    HISTORY_STREAM* history_stream() const { return stream_; }
    bool applied() const { return applied_; }
    bool is_empty() const;
    bool is_root() const { return root_; }
    int board_count() const { return static_cast<int>(boards_.size()); }

private:
    friend class HISTORY_STREAM;
    friend class kernel_history;
    friend outcome api_change_to_state(HISTORY_STREAM*, DELTA_STATE*, int&);
    friend outcome api_delete_ds(DELTA_STATE*);
    friend outcome api_name_state(const char*, HISTORY_STREAM*);
    friend outcome api_find_named_state(const char*, HISTORY_STREAM*, std::vector<DELTA_STATE*>&);
    friend outcome api_add_state(DELTA_STATE*, HISTORY_STREAM*);
    friend outcome api_remove_state(DELTA_STATE*);
    friend void kernel_clear_history();
    DELTA_STATE() = default;
    ~DELTA_STATE();
    std::string name_;
    std::vector<BULLETIN_BOARD*> boards_;
    HISTORY_STREAM* stream_ = nullptr;
    bool applied_ = true;
    bool root_ = false;
};

typedef std::vector<DELTA_STATE*> DELTA_STATE_LIST;

class HISTORY_STREAM {
public:
    // Every delta state of the stream, oldest first (the root state is not listed).
    void list_delta_states(DELTA_STATE_LIST& out) const;
    bool contains(const DELTA_STATE* ds) const;
    DELTA_STATE* root() const { return states_.front(); }
    // The newest applied state (the model is at its end).
    DELTA_STATE* current() const;
    int state_count() const { return static_cast<int>(states_.size()) - 1; }

private:
    friend class DELTA_STATE;
    friend class kernel_history;
    friend outcome api_change_to_state(HISTORY_STREAM*, DELTA_STATE*, int&);
    friend outcome api_delete_ds(DELTA_STATE*);
    friend outcome api_name_state(const char*, HISTORY_STREAM*);
    friend outcome api_find_named_state(const char*, HISTORY_STREAM*, std::vector<DELTA_STATE*>&);
    friend outcome api_add_state(DELTA_STATE*, HISTORY_STREAM*);
    friend outcome api_remove_state(DELTA_STATE*);
    friend void kernel_clear_history();
    HISTORY_STREAM();
    ~HISTORY_STREAM();
    int index_of(const DELTA_STATE* ds) const;
    std::vector<DELTA_STATE*> states_;   // states_[0] is the root; applied states come first
};

HISTORY_STREAM* get_default_stream(logical create_if_absent = TRUE);

// --- bulletin boards
void api_bb_begin(logical normal = TRUE);
void api_bb_end(const outcome& result, logical normal = TRUE, logical dont_log = FALSE);
int bb_depth();
// Tells the kernel's observers about the changes of the open board.
void update_from_bb();

logical logging_opt_on();
void set_logging(logical on);
void set_application_logging(logical on, HISTORY_STREAM* stream = nullptr);

// --- delta states
outcome api_note_state(DELTA_STATE*& ds, HISTORY_STREAM* hs = nullptr, logical delete_if_empty = FALSE);
outcome api_change_state(DELTA_STATE* ds);
outcome api_change_to_state(HISTORY_STREAM* hs, DELTA_STATE* ds, int& n_actual);
outcome api_delete_ds(DELTA_STATE* ds);
outcome api_name_state(const char* name, HISTORY_STREAM* hs = nullptr);
outcome api_find_named_state(const char* name, HISTORY_STREAM* hs, DELTA_STATE_LIST& found);
outcome api_add_state(DELTA_STATE* ds, HISTORY_STREAM* hs = nullptr);
outcome api_remove_state(DELTA_STATE* ds);
