#pragma once
// The local side of the independence test (dcm_Independence): bounds on a proposed row's
// distance from the span of the system's rows, taken from the relations around it only.
//
// For a set S of free geometry around the proposal:
//  - every vector of unknowns that is zero off S and that every row touching S leaves at zero
//    (the rows cut down to S's columns) is a motion the whole system allows, so the row's
//    distance from the span of those cut rows is a lower bound of its distance from the span
//    of all rows: far above the threshold, the row is independent;
//  - the rows lying wholly on S are rows of the system, so the distance from their span is an
//    upper bound: far below the threshold, the row is dependent.
// Only when neither settles it (after S has grown over a few rings of relations) does the caller
// ask the factor of the whole system. Columns tied by rows of the form s (e_i - e_j) (coincident
// coordinates, parallel directions) are kept in classes, so that a difference of two columns
// of one class is dependent however long the chain that ties them.
//
// Every relation of the system is evaluated once (the geometry does not move while a search
// runs); relations added by the caller are taken in at Sync.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solver2d/dcm_ColumnClasses.h"
#include "solver2d/dcm_Nodes.h"

namespace dcm {

class LocalSpan {
public:
    // A column: a parameter of a free geometry (node, index) or a help value of a relation's
    // own (node, -1 - slot).
    struct Key {
        const void* node = nullptr;
        int k = 0;
        bool operator==(const Key& o) const { return node == o.node && k == o.k; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.node) * 31u + static_cast<std::size_t>(key.k + 8);
        }
    };
    // A row at unit length: its entries by column.
    using Row = std::vector<std::pair<Key, double>>;
    enum class Answer { Independent, Dependent, Unknown };

    explicit LocalSpan(System& s);
    LocalSpan(const LocalSpan&) = delete;
    LocalSpan& operator=(const LocalSpan&) = delete;

    // The rows of a relation over the columns of its free geometry and its own help values;
    // false when it cannot be evaluated.
    static bool RowsOf(System& s, Dim& d, std::vector<Row>& rows);

    // Whether the local answer may stand for the whole system's: every free geometry is in a
    // component without help parameters, variables or equations whose relations all evaluate.
    bool Covers(const std::vector<Geom*>& free) const;
    // The answer for rows of a proposal over `free` (taken in order: each against the span
    // with the ones before it).
    Answer Test(const std::vector<Geom*>& free, const std::vector<Row>& rows);
    // A row of a proposal known to add to the span: counted until the next Sync.
    void AddPending(const std::vector<Geom*>& free, const std::vector<Row>& rows);
    // Forgets the pending rows and takes in the relations the caller made; false when one of
    // them cannot be evaluated (the caller then starts again).
    bool Sync(const std::vector<Dim*>& made);

private:
    struct Pending {
        std::vector<Geom*> free;
        Row row;
    };
    struct Relation {
        std::vector<Row> rows;
        bool ok = false;
    };
    int Id(const Key& k);
    // Joins the two columns of a difference row; true when it joined two classes.
    bool TakeDifference(const Row& r);
    bool SameClass(const Row& r);
    const Relation& Of(Dim* d);
    int CompOf(const Geom* g) const;
    void TakeIn(Dim* d);

    System& s_;
    std::unordered_map<const Dim*, Relation> relations_;
    std::unordered_map<const Geom*, int> comp_;  // free geometry -> component (union by Sync)
    std::vector<int> compParent_;
    std::vector<char> compOk_;
    std::unordered_map<Key, int, KeyHash> ids_;
    ColumnClasses classes_;                      // pending joins undone at Sync
    std::vector<Pending> pending_;
    std::unordered_map<const Geom*, std::vector<int>> pendingOf_;
};

} // namespace dcm
