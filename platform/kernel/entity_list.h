#pragma once
// ENTITY_LIST: an ordered list of entity pointers without repeats (add with check), with an
// internal iterator (init / next) and index access. Removing an entry leaves a hole so that
// indices stay valid: operator[] gives null for it and iteration skips it.

#include <unordered_map>
#include <vector>

class ENTITY;

class ENTITY_LIST {
public:
    ENTITY_LIST() = default;
    ENTITY_LIST(const ENTITY_LIST& other);
    ENTITY_LIST& operator=(const ENTITY_LIST& other);

    // Appends the entity unless it is there already (check) and returns its index; null: -1.
    int add(ENTITY* e, bool check = true);
    void add(const ENTITY_LIST& other, bool check = true);
    // Removes the entity (its index stays, as a hole); returns its former index or -1.
    int remove(const ENTITY* e);
    int remove(int index);
    // Index of the entity or -1.
    int lookup(const ENTITY* e) const;
    bool contains(const ENTITY* e) const { return lookup(e) >= 0; }

    // Number of entries including holes, and without them.
    int count() const { return static_cast<int>(items_.size()); }
    int iteration_count() const { return live_; }
    bool empty() const { return live_ == 0; }

    ENTITY* operator[](int index) const;
    ENTITY* first();        // resets the iterator and gives the first entry
    void init() { cursor_ = 0; }
    ENTITY* next();         // next entry or null at the end
    ENTITY* next_from(int& index) const;   // external iteration

    void clear();
    // Reverses the order; with compression the holes are dropped (indices change), without it
    // they are reversed with the entries.
    void reverse(bool compress = true);

    // Range-for over the entries that are not holes.
    class const_iterator {
    public:
        const_iterator(const std::vector<ENTITY*>* v, std::size_t i) : v_(v), i_(i) { skip(); }
        ENTITY* operator*() const { return (*v_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            skip();
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        void skip() {
            while (i_ < v_->size() && !(*v_)[i_]) ++i_;
        }
        const std::vector<ENTITY*>* v_;
        std::size_t i_;
    };
    const_iterator begin() const { return const_iterator(&items_, 0); }
    const_iterator end() const { return const_iterator(&items_, items_.size()); }

private:
    // Index of entities: open addressing with linear probing in one block (a power of two of
    // slots, at most half of them used), so that adding does not allocate per entry.
    struct slot {
        const ENTITY* key;
        int index;
    };
    void rebuild_index();
    int find_slot(const ENTITY* e) const;   // slot holding e, or -1
    void index_insert(const ENTITY* e, int i);   // e not yet indexed
    void index_erase(int slot_index);
    void index_clear();
    std::vector<ENTITY*> items_;
    std::vector<slot> index_;
    int indexed_ = 0;
    int live_ = 0;
    int cursor_ = 0;
};
