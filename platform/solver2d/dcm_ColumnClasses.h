#pragma once
// Classes of columns tied by rows of the form s (e_i - e_j) (coincident coordinates, parallel
// directions), shared by the two sides of the independence test: union by size and no path
// compression, so that the joins made since the last Commit can be undone in reverse.

#include <utility>
#include <vector>

namespace dcm {

class ColumnClasses {
public:
    // n columns, each a class of its own, nothing to undo.
    void Reset(int n) {
        parent_.resize(n);
        size_.assign(n, 1);
        for (int i = 0; i < n; ++i) parent_[i] = i;
        undo_.clear();
    }
    // A new column in a class of its own; its index.
    int Add() {
        const int i = static_cast<int>(parent_.size());
        parent_.push_back(i);
        size_.push_back(1);
        return i;
    }
    int Root(int i) const {
        while (parent_[i] != i) i = parent_[i];
        return i;
    }
    bool Same(int i, int j) const { return Root(i) == Root(j); }
    // Joins the classes of i and j; true when they were two.
    bool Join(int i, int j) {
        i = Root(i), j = Root(j);
        if (i == j) return false;
        if (size_[i] < size_[j]) std::swap(i, j);
        parent_[j] = i;
        size_[i] += size_[j];
        undo_.push_back(j);
        return true;
    }
    // Undoes the last join not yet committed.
    void Undo() {
        const int j = undo_.back();
        undo_.pop_back();
        size_[parent_[j]] -= size_[j];
        parent_[j] = j;
    }
    // Undoes every join since the last Commit.
    void UndoAll() {
        while (!undo_.empty()) Undo();
    }
    // The joins so far stay.
    void Commit() { undo_.clear(); }

private:
    std::vector<int> parent_, size_, undo_;
};

} // namespace dcm
