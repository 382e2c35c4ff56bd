#pragma once
// The independence test of the automatic searches: whether the rows of a proposed relation lie
// in the span of the rows the system already holds (the same measure and threshold as the rank
// analysis of the solve: the distance of each row, scaled to unit length, from the span of the
// rows before it, dependent below kRankThreshold).
//
// The test is incremental and local. The span is kept as two parts that are orthogonal by
// construction:
//  - blocks: the components of the system when the test was (re)built, each factorised once
//    (a QR of its rows), the first time a proposal touches it;
//  - links: every row accepted since, stored as its residual against the blocks it touches
//    (supported on those blocks only), with the Cholesky factor of the links' Gram matrix
//    (sparse: links of blocks that no chain of links joins have disjoint supports, so the
//    factor has no entry between them).
// A proposal's row is projected out of the blocks it touches, then out of the links through
// the factor; only the blocks and links it reaches cost anything, and nothing is refactored
// per proposal. When the caller has created what was accepted, Sync replaces the links taken
// for pending by the relations the system now holds; any other change of the system (geometry
// moved by an evaluation, nodes erased or of other kinds) rebuilds the blocks.
//
// Before any of that, the local bounds of dcm_LocalSpan answer from the relations around the
// proposal; blocks and links are built only when those leave a proposal open, and dropped again
// when a proposal accepted on the local answer changes the span (rebuilt, with the pending
// proposals, when next needed). In a long run of parallels the links' factor fills along the
// whole run, so that keeping it up to date per proposal would cost the run's length each.

#include <cstdint>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

#include "solver2d/dcm_ColumnClasses.h"
#include "solver2d/dcm_LocalSpan.h"
#include "solver2d/dcm_Nodes.h"

namespace dcm {

class Independence {
public:
    explicit Independence(System& s);
    ~Independence();
    Independence(const Independence&) = delete;
    Independence& operator=(const Independence&) = delete;

    // True when a relation of `kind` over `gs` (with `value`) adds rows independent of the
    // system's rows and of the relations accepted since the last Sync; it is then counted by
    // the next tests as pending.
    bool Try(int kind, const std::vector<Geom*>& gs, double value);
    // Forgets the pending relations and counts what the system holds now.
    void Sync();

private:
    struct Block;
    struct Link;
    // A row over the blocks' columns: per block touched, its dense part.
    using Row = std::vector<std::pair<int, std::vector<double>>>;

    struct Proposal {
        int kind;
        std::vector<Geom*> gs;
        double value;
    };
    static Dim Relation(const Proposal& p);
    // The blocks and links of the system with the pending proposals, when not built.
    void Build();
    // The proposal against blocks and links; on success its rows are pending links.
    bool FullTry(Dim& d);
    // The relations the caller made since the last Sync; false when anything else changed.
    bool Made(std::vector<Dim*>& made) const;
    void Reset();
    bool Prepared(int b);
    // The rows of a relation over the blocks' columns, unit length; false when they cannot be
    // evaluated or use a column of no block.
    bool Rows(Dim& d, std::vector<Row>& rows);
    // Tests one row against blocks and links; on success appends it as a link.
    bool Append(Row row);
    void PopLink();

    System& s_;
    std::unique_ptr<LocalSpan> local_;
    std::vector<Proposal> pending_; // accepted since the last Sync
    bool built_ = false;            // blocks and links hold the system and the pending proposals
    std::vector<Block> blocks_;
    std::vector<Link> links_;
    std::vector<int> base_;    // per block: its first column in the numbering of all columns
    ColumnClasses classes_;
    std::vector<char> broken_; // per component of the system: some row cannot be evaluated
    std::unordered_map<const Geom*, std::pair<int, int>> where_; // free geometry -> block, column
    std::vector<std::uint64_t> mark_; // scratch of the solves with the links' factor
    std::vector<double> scratch_;
    std::uint64_t stamp_ = 0;
    std::size_t syncedLinks_ = 0;
    std::size_t syncedNodes_ = 0;
    std::size_t syncedLive_ = 0;
    std::uint64_t syncedStructure_ = 0;
    std::uint64_t syncedGeneration_ = 0;
};

} // namespace dcm
