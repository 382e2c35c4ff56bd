/*
 * Records entity changes so that they can be undone and redone. Each bracket opens a board on a
 * stack, and the ENTITY hooks record into the innermost one. A failed bracket is discarded, a
 * nested one merges into its parent, and an outermost one joins the open delta state. Noting a
 * state moves the open state into the history stream, where applied states stand before
 * rolled-back ones behind a fixed root. Rolling swaps saved and current data, and releasing a
 * state frees the entities that can no longer come back.
 */
#include "kernel/bulletin.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "kernel/entity.h"

// The process-wide transaction state. Friend of ENTITY, BULLETIN_BOARD, DELTA_STATE and
// HISTORY_STREAM.
class kernel_history {
public:
    // Board serials are taken with a pre-increment, so they start at 1 and 0 never names a board.
    static std::uint64_t& serial_counter() {
        static std::uint64_t s = 0;
        return s;
    }
    static BULLETIN_BOARD*& top() {
        static BULLETIN_BOARD* t = nullptr;
        return t;
    }
    static int& depth() {
        static int d = 0;
        return d;
    }
    static bool& logging() {
        static bool l = true;
        return l;
    }
    static HISTORY_STREAM*& stream() {
        static HISTORY_STREAM* s = nullptr;
        return s;
    }
    static DELTA_STATE*& open_state() {
        static DELTA_STATE* s = nullptr;
        return s;
    }
    // Board collecting changes made outside any bracket.
    static BULLETIN_BOARD*& loose() {
        static BULLETIN_BOARD* b = nullptr;
        return b;
    }
    static bb_update_hook& hook() {
        static bb_update_hook h = nullptr;
        return h;
    }

    static std::uint64_t entity_serial(ENTITY* e) { return e->bb_serial_; }
    static void set_entity_serial(ENTITY* e, std::uint64_t s) { e->bb_serial_ = s; }
    static void set_deleted(ENTITY* e, bool d) { e->deleted_ = d; }

    // Removes every record of an entity that its owner frees (see kernel_forget_entity): the
    // open boards, the open state and the states of the stream.
    static void forget(ENTITY* e) {
        // The loose board needs no loop of its own, because target_board puts it in the open state
        // as soon as it is made.
        for (BULLETIN_BOARD* b = top(); b; b = b->parent()) b->forget(e);
        if (open_state())
            for (BULLETIN_BOARD* b : open_state()->boards_) b->forget(e);
        if (stream())
            for (DELTA_STATE* ds : stream()->states_)
                for (BULLETIN_BOARD* b : ds->boards_) b->forget(e);
    }

    static HISTORY_STREAM* ensure_stream() {
        if (!stream()) stream() = new HISTORY_STREAM();
        return stream();
    }

    // Drops the rolled-back states of the stream (new work replaces them).
    static void drop_future() {
        HISTORY_STREAM* hs = ensure_stream();
        // Rolled-back states stand at the end, so popping stops at the first applied one. The size
        // test keeps the root.
        while (hs->states_.size() > 1 && !hs->states_.back()->applied_) {
            DELTA_STATE* ds = hs->states_.back();
            hs->states_.pop_back();
            release_state(ds, false);
        }
    }

    // Frees the state and its boards. Applied boards are released oldest first and rolled-back
    // ones newest first, and the boards are deleted only after all have been released. The
    // destructor of the state does not free boards, so a state must end here.
    static void release_state(DELTA_STATE* ds, bool applied) {
        if (applied) {
            for (BULLETIN_BOARD* b : ds->boards_) b->release(true);
        } else {
            for (auto it = ds->boards_.rbegin(); it != ds->boards_.rend(); ++it) (*it)->release(false);
        }
        for (BULLETIN_BOARD* b : ds->boards_) delete b;
        ds->boards_.clear();
        ds->stream_ = nullptr;
        delete ds;
    }

    static DELTA_STATE* ensure_open_state() {
        if (!open_state()) {
            drop_future();
            open_state() = new DELTA_STATE();
        }
        return open_state();
    }

    // The board that receives a record now.
    static BULLETIN_BOARD* target_board() {
        // An open bracket comes first. Without one, the change goes to a loose board, which is
        // made on demand and shared by later loose changes until a bracket begins or a state is
        // noted.
        if (top()) return top();
        if (!loose()) {
            DELTA_STATE* ds = ensure_open_state();
            loose() = new BULLETIN_BOARD(nullptr, true);
            ds->boards_.push_back(loose());
        }
        return loose();
    }

    // Commits an outermost board into the history (or forgets it when not logging).
    static void commit_outermost(BULLETIN_BOARD* b, bool keep) {
        if (b->empty()) {
            delete b;
            return;
        }
        if (!keep) {
            // With no history to undo it, the work is final, so the entities deleted in it are
            // freed now.
            b->release(true);
            delete b;
            return;
        }
        DELTA_STATE* ds = ensure_open_state();
        // ensure_open_state drops the rolled-back states only when it makes a new state, so the
        // call is repeated for a state that was already open.
        drop_future();
        ds->boards_.push_back(b);
    }

    static DELTA_STATE* close_open_state(bool delete_if_empty) {
        // The loose board belongs to the state being closed; a later loose change must start a new
        // one.
        loose() = nullptr;
        HISTORY_STREAM* hs = ensure_stream();
        DELTA_STATE* ds = open_state();
        open_state() = nullptr;
        if (!ds) {
            if (delete_if_empty) return nullptr;
            ds = new DELTA_STATE();
        } else if (delete_if_empty && ds->is_empty()) {
            release_state(ds, true);
            return nullptr;
        }
        // An empty state leaves the rolled-back states in place. With root, A applied and B rolled
        // back, noting an empty state E gives root, A, E, B; a state with changes drops B first
        // and gives root, A, E.
        if (!ds->is_empty()) drop_future();
        // Insert at the current position: after the applied states.
        auto pos = std::find_if(hs->states_.begin() + 1, hs->states_.end(),
                                [](DELTA_STATE* s) { return !s->applied_; });
        ds->stream_ = hs;
        ds->applied_ = true;
        hs->states_.insert(pos, ds);
        return ds;
    }

    // Undo runs the boards newest first and redo oldest first, so each board meets the entities as
    // it left them.
    static void roll_state(DELTA_STATE* ds, bool backward) {
        if (backward) {
            for (auto it = ds->boards_.rbegin(); it != ds->boards_.rend(); ++it) (*it)->roll(true);
        } else {
            for (BULLETIN_BOARD* b : ds->boards_) b->roll(false);
        }
        ds->applied_ = !backward;
    }
};

namespace {
std::size_t g_live_entities = 0;
}

std::size_t kernel_live_entity_count() { return g_live_entities; }

ENTITY* kernel_checked_roll_copy(const ENTITY* e) {
    ENTITY* c = e->roll_copy();
    // A class without its own ENTITY_FUNCTIONS would be copied as its base: refuse.
    if (typeid(*c) != typeid(*e)) {
        delete c;
        throw std::logic_error(std::string("entity class without its own ENTITY_FUNCTIONS: ") + typeid(*e).name());
    }
    return c;
}
// A negative delta wraps when converted to the unsigned type, and the sum still comes out lower by
// that amount.
void kernel_count_entity(int delta) { g_live_entities += delta; }

void kernel_forget_entity(ENTITY* e) { kernel_history::forget(e); }

namespace {
// Frees an entity on behalf of the history: its records go with the board that frees it, so its
// destructor has nothing to forget.
void free_recorded(ENTITY* e) {
    kernel_history::set_entity_serial(e, 0);
    delete e;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
BULLETIN_BOARD::BULLETIN_BOARD(BULLETIN_BOARD* parent, bool normal)
    : serial_(++kernel_history::serial_counter()), parent_(parent), normal_(normal) {}

// Frees no records, so discard, merge_into or release must have emptied the board first.
BULLETIN_BOARD::~BULLETIN_BOARD() = default;

// Must be called before the entity is modified, because the copy is the state to go back to. The
// entity then carries this board's serial, which lets kernel_record_change skip further changes
// under the same board.
void BULLETIN_BOARD::note_change(ENTITY* e) {
    const std::uint64_t prev = kernel_history::entity_serial(e);
    ENTITY* saved = kernel_checked_roll_copy(e);
    changed_.push_back({e, saved, prev});
    kernel_history::set_entity_serial(e, serial_);
}

// No copy is saved, since undoing a creation means freeing the entity. The serial keeps later
// changes under this board from being recorded as well.
void BULLETIN_BOARD::note_create(ENTITY* e) {
    created_.push_back(e);
    kernel_history::set_entity_serial(e, serial_);
}

// The entity stays allocated until release, so that the deletion can still be undone.
void BULLETIN_BOARD::note_delete(ENTITY* e) { deleted_.push_back(e); }

void BULLETIN_BOARD::discard() {
    ++kernel_change_counter();
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) {
        it->entity->roll_assign(*it->saved);
        // Gives back the serial of the outer board, so that board neither saves the entity twice
        // nor misses a change.
        kernel_history::set_entity_serial(it->entity, it->prev_serial);
        delete it->saved;
    }
    // Notification waits until all the changed entities are restored, so none of them sees a
    // half-restored neighbour.
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) it->entity->roll_notify();
    changed_.clear();
    std::vector<ENTITY*> created;
    // The list is moved out first, so the loop does not run over a member that forget can erase
    // from.
    created.swap(created_);
    for (auto it = created.rbegin(); it != created.rend(); ++it) free_recorded(*it);
    deleted_.clear();
}

void BULLETIN_BOARD::merge_into(BULLETIN_BOARD* parent) {
    const std::uint64_t ps = parent->serial_;
    for (record& r : changed_) {
        // Example: an entity is changed under board 1 and then under board 3, whose parent is
        // board 2. Its record has prev_serial 1, so it moves to board 2 unchanged; when board 2
        // joins board 1 the serials match, and the newer copy is dropped in favour of the older
        // one.
        if (r.prev_serial == ps) {
            // The parent already holds the older state of this entity.
            delete r.saved;
            kernel_history::set_entity_serial(r.entity, ps);
        } else {
            // prev_serial stays: an older record in the grandparent makes this one redundant
            // when the parent joins it in turn.
            parent->changed_.push_back(r);
            kernel_history::set_entity_serial(r.entity, ps);
        }
    }
    changed_.clear();
    for (ENTITY* e : created_) {
        parent->created_.push_back(e);
        kernel_history::set_entity_serial(e, ps);
    }
    created_.clear();
    // Entities deleted in the child are freed only when the outermost board is released, since the
    // parent may still fail.
    parent->deleted_.insert(parent->deleted_.end(), deleted_.begin(), deleted_.end());
    deleted_.clear();
}

void BULLETIN_BOARD::roll(bool backward) {
    ++kernel_change_counter();
    auto swap_state = [](record& r) {
        // Swaps the entity with its saved copy through a temporary. The record then holds the
        // other state, so the same record serves for both undo and redo.
        ENTITY* now = r.entity->roll_copy();
        r.entity->roll_assign(*r.saved);
        r.saved->roll_assign(*now);
        delete now;
    };
    if (backward) {
        for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) swap_state(*it);
        // Created entities are only marked, not freed, because a later roll forward brings them
        // back at the same address.
        for (ENTITY* e : created_) e->rolled_out_ = true;
    } else {
        for (ENTITY* e : created_) e->rolled_out_ = false;
        for (record& r : changed_) swap_state(r);
    }
    for (record& r : changed_) r.entity->roll_notify();
}

void BULLETIN_BOARD::release(bool applied) {
    for (record& r : changed_) delete r.saved;
    changed_.clear();
    std::vector<ENTITY*> created, deleted;
    created.swap(created_);
    deleted.swap(deleted_);
    // Applied work frees what it deleted, and rolled-back work frees what it created. An entity
    // both created and deleted under this board is in both lists but is freed once, as only one
    // list is used.
    for (ENTITY* e : applied ? deleted : created) free_recorded(e);
}

void BULLETIN_BOARD::forget(ENTITY* e) {
    for (auto it = changed_.begin(); it != changed_.end();) {
        if (it->entity == e) {
            // The saved copy belongs to the record and goes with it. The loop runs on after a
            // match in case there is another record.
            delete it->saved;
            it = changed_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase(created_, e);
    std::erase(deleted_, e);
}

// ---------------------------------------------------------------------------------------------
DELTA_STATE::~DELTA_STATE() = default;

bool DELTA_STATE::is_empty() const {
    for (BULLETIN_BOARD* b : boards_)
        if (!b->empty()) return false;
    return true;
}

DELTA_STATE* DELTA_STATE::prev() const {
    if (!stream_) return nullptr;
    const int i = stream_->index_of(this);
    // The root and a state outside any stream have no previous state.
    return i > 0 ? stream_->states_[i - 1] : nullptr;
}

DELTA_STATE* DELTA_STATE::next() const {
    if (!stream_) return nullptr;
    const int i = stream_->index_of(this);
    return (i >= 0 && i + 1 < static_cast<int>(stream_->states_.size())) ? stream_->states_[i + 1] : nullptr;
}

HISTORY_STREAM::HISTORY_STREAM() {
    // The root stands for the time before any noted change. It holds no boards and stays at index
    // 0, which is why loops over the states start at 1.
    DELTA_STATE* root = new DELTA_STATE();
    root->root_ = true;
    root->stream_ = this;
    states_.push_back(root);
}

HISTORY_STREAM::~HISTORY_STREAM() {
    for (DELTA_STATE* ds : states_) delete ds;
}

int HISTORY_STREAM::index_of(const DELTA_STATE* ds) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i] == ds) return static_cast<int>(i);
    return -1;
}

bool HISTORY_STREAM::contains(const DELTA_STATE* ds) const { return ds && index_of(ds) >= 0; }

void HISTORY_STREAM::list_delta_states(DELTA_STATE_LIST& out) const {
    for (std::size_t i = 1; i < states_.size(); ++i) out.push_back(states_[i]);
}

DELTA_STATE* HISTORY_STREAM::current() const {
    // The last applied state is the current one; with everything rolled back this is the root.
    DELTA_STATE* cur = states_.front();
    for (DELTA_STATE* ds : states_)
        if (ds->applied_) cur = ds;
    return cur;
}

HISTORY_STREAM* get_default_stream(logical create_if_absent) {
    if (create_if_absent) return kernel_history::ensure_stream();
    return kernel_history::stream();
}

// ---------------------------------------------------------------------------------------------
void api_bb_begin(logical normal) {
    if (!kernel_history::top()) {
        // The board itself stays in the open state. Loose changes after this bracket get a new
        // board behind it, so the boards keep the order in which the work was done.
        kernel_history::loose() = nullptr;   // loose changes end with the next bracket
        clear_acis_interrupted();
    }
    kernel_history::top() = new BULLETIN_BOARD(kernel_history::top(), normal != FALSE);
    ++kernel_history::depth();
}

void api_bb_end(const outcome& result, logical normal, logical dont_log) {
    // An end without a matching begin does nothing.
    BULLETIN_BOARD* b = kernel_history::top();
    if (!b) return;
    kernel_history::top() = b->parent();
    --kernel_history::depth();
    // The board is already off the stack here, so nothing done while it is discarded is recorded
    // in it.
    if (!result.ok() || !normal || !b->normal()) {
        b->discard();
        delete b;
        return;
    }
    if (b->parent()) {
        // A nested bracket is not final: its records move to the parent, so a failure there still
        // undoes them. Logging matters only for the outermost bracket.
        b->merge_into(b->parent());
        delete b;
        return;
    }
    kernel_history::commit_outermost(b, kernel_history::logging() && !dont_log);
}

BULLETIN_BOARD* current_bb() { return kernel_history::top(); }
int bb_depth() { return kernel_history::depth(); }

void update_from_bb() {
    if (kernel_history::hook() && kernel_history::top()) kernel_history::hook()(kernel_history::top());
}

bb_update_hook set_update_from_bb_hook(bb_update_hook hook) {
    // Returns the hook that was set before, so a caller can put it back later.
    std::swap(kernel_history::hook(), hook);
    return hook;
}

logical logging_opt_on() { return kernel_history::logging() ? TRUE : FALSE; }
void set_logging(logical on) { kernel_history::logging() = on != FALSE; }

void set_application_logging(logical on, HISTORY_STREAM* stream) {
    (void)stream;
    set_logging(on);
    kernel_history::ensure_stream();
}

// Recording hooks used by ENTITY.
void kernel_record_change(ENTITY* e) {
    // Inside a bracket changes are recorded even with logging off, because a failing bracket must
    // still be undone.
    if (!kernel_history::top() && !kernel_history::logging()) return;   // nothing can roll back
    BULLETIN_BOARD* b = kernel_history::target_board();
    // The board already has this entity's older state, or created the entity itself. Only the
    // first change under a board needs a copy.
    if (kernel_history::entity_serial(e) == b->serial()) return;
    b->note_change(e);
}

void kernel_record_create(ENTITY* e) {
    if (!kernel_history::top() && !kernel_history::logging()) return;
    kernel_history::target_board()->note_create(e);
}

void kernel_record_delete(ENTITY* e) {
    if (!kernel_history::top() && !kernel_history::logging()) return;
    kernel_history::target_board()->note_delete(e);
}

// ---------------------------------------------------------------------------------------------
outcome api_note_state(DELTA_STATE*& ds, HISTORY_STREAM* hs, logical delete_if_empty) {
    (void)hs;
    ds = nullptr;
    if (kernel_history::top()) return outcome(kernel_err::BAD_STATE);   // inside a bracket
    // With delete_if_empty and no changes to note, ds stays null although the call succeeds, so
    // callers must test it.
    ds = kernel_history::close_open_state(delete_if_empty != FALSE);
    return outcome(0);
}

outcome api_change_to_state(HISTORY_STREAM* hs, DELTA_STATE* ds, int& n_actual) {
    n_actual = 0;
    if (!hs) hs = kernel_history::ensure_stream();
    if (kernel_history::top()) return outcome(kernel_err::BAD_STATE);
    if (!hs->contains(ds)) return outcome(kernel_err::NO_STATE);
    // Changes not yet noted become a state of their own first.
    if (kernel_history::open_state()) kernel_history::close_open_state(true);
    // Looked up only after the open state is closed, since closing inserts a state and can shift
    // the positions.
    const int target = hs->index_of(ds);
    auto& st = hs->states_;
    // With root, A, B and C applied and A as target, this loop undoes C and then B, and n_actual
    // is 2. Going back to C, the second loop redoes B and then C. As applied states stand first,
    // only one of the two loops finds work.
    for (int i = static_cast<int>(st.size()) - 1; i > target; --i) {
        if (st[i]->applied_) {
            kernel_history::roll_state(st[i], true);
            ++n_actual;
        }
    }
    for (int i = 1; i <= target; ++i) {
        if (!st[i]->applied_) {
            kernel_history::roll_state(st[i], false);
            ++n_actual;
        }
    }
    return outcome(0);
}

outcome api_change_state(DELTA_STATE* ds) {
    HISTORY_STREAM* hs = kernel_history::ensure_stream();
    if (!hs->contains(ds) || ds->is_root()) return outcome(kernel_err::NO_STATE);
    int n = 0;
    // Toggles the state: an applied one is undone together with everything newer, and a
    // rolled-back one is redone together with everything before it.
    return api_change_to_state(hs, ds->applied() ? ds->prev() : ds, n);
}

outcome api_delete_ds(DELTA_STATE* ds) {
    HISTORY_STREAM* hs = kernel_history::ensure_stream();
    if (!ds) return outcome(kernel_err::NO_STATE);
    if (!hs->contains(ds)) {
        // A noted state taken out of the stream (api_remove_state) is deleted on its own.
        if (ds == kernel_history::open_state()) return outcome(kernel_err::BAD_STATE);
        return outcome(kernel_err::NO_STATE);
    }
    if (ds->is_root()) return outcome(0);
    auto& st = hs->states_;
    const int idx = hs->index_of(ds);
    // With root, A, B and C applied, deleting B takes A and B away, and C can still be undone. If
    // B were rolled back, B and the rolled-back states after it would go instead.
    if (ds->applied()) {
        // The state and everything older can no longer be reached.
        std::vector<DELTA_STATE*> gone(st.begin() + 1, st.begin() + idx + 1);
        st.erase(st.begin() + 1, st.begin() + idx + 1);
        for (DELTA_STATE* s : gone) kernel_history::release_state(s, true);
    } else {
        std::vector<DELTA_STATE*> gone(st.begin() + idx, st.end());
        st.erase(st.begin() + idx, st.end());
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) kernel_history::release_state(*it, false);
    }
    return outcome(0);
}

outcome api_name_state(const char* name, HISTORY_STREAM* hs) {
    if (!hs) hs = kernel_history::ensure_stream();
    DELTA_STATE* cur = hs->current();
    // The name goes to the newest applied state; the root cannot be named.
    if (!cur || cur->is_root()) return outcome(kernel_err::NO_STATE);
    cur->name_ = name ? name : "";
    return outcome(0);
}

outcome api_find_named_state(const char* name, HISTORY_STREAM* hs, DELTA_STATE_LIST& found) {
    if (!hs) hs = kernel_history::ensure_stream();
    if (!name) return outcome(kernel_err::BAD_ARGUMENT);
    // Names need not be unique: matches are added oldest first, whether applied or rolled back.
    for (std::size_t i = 1; i < hs->states_.size(); ++i)
        if (hs->states_[i]->name_ == name) found.push_back(hs->states_[i]);
    return found.empty() ? outcome(kernel_err::NO_STATE) : outcome(0);
}

outcome api_remove_state(DELTA_STATE* ds) {
    HISTORY_STREAM* hs = kernel_history::ensure_stream();
    if (!hs->contains(ds) || ds->is_root()) return outcome(kernel_err::NO_STATE);
    // Only the newest applied state can leave the stream without breaking the chain.
    if (hs->current() != ds) return outcome(kernel_err::BAD_STATE);
    hs->states_.erase(hs->states_.begin() + hs->index_of(ds));
    // Nothing is rolled back or freed. The state stays applied, and the caller holds it until
    // api_add_state puts it into a stream again.
    ds->stream_ = nullptr;
    return outcome(0);
}

outcome api_add_state(DELTA_STATE* ds, HISTORY_STREAM* hs) {
    if (!hs) hs = kernel_history::ensure_stream();
    if (!ds) return outcome(kernel_err::NO_STATE);
    if (hs->contains(ds)) return outcome(0);
    // The state goes in behind the applied ones, so a rolled-back state is refused: it would break
    // the order that the stream relies on.
    if (ds->stream_ || !ds->applied_) return outcome(kernel_err::BAD_STATE);
    auto pos = std::find_if(hs->states_.begin() + 1, hs->states_.end(),
                            [](DELTA_STATE* s) { return !s->applied_; });
    ds->stream_ = hs;
    hs->states_.insert(pos, ds);
    return outcome(0);
}

void kernel_clear_history() {
    // Open brackets are undone from the innermost outwards, as if each had failed.
    while (kernel_history::top()) {
        BULLETIN_BOARD* b = kernel_history::top();
        kernel_history::top() = b->parent();
        b->discard();
        delete b;
    }
    kernel_history::depth() = 0;
    // Moves work not yet noted into the stream, so that the loops below release it with the rest.
    kernel_history::close_open_state(true);
    HISTORY_STREAM* hs = kernel_history::stream();
    if (!hs) return;
    auto& st = hs->states_;
    // Rolled-back states first (their creations go), then the applied ones.
    while (st.size() > 1 && !st.back()->applied_) {
        DELTA_STATE* ds = st.back();
        st.pop_back();
        kernel_history::release_state(ds, false);
    }
    // Releases the applied states oldest first, which makes their work final; the stream and its
    // root remain for later use.
    while (st.size() > 1) {
        DELTA_STATE* ds = st[1];
        st.erase(st.begin() + 1);
        kernel_history::release_state(ds, true);
    }
}
