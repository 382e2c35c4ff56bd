// The incremental independence test of the automatic searches (see dcm_Independence.h).
//
// Why the parts add up to the solve's measure: the blocks have disjoint columns, so the span of
// their rows is the orthogonal sum of each block's span, and a row's distance from it is taken
// block by block. The links are stored as residuals against the blocks, so they are orthogonal
// to every block: the span of blocks and links is the blocks' span plus the links' span, and a
// row's distance from it is the distance of its block residual from the links' span. That last
// one comes from the Cholesky factor L of the links' Gram matrix (h = R^T r, L w = h, distance
// squared |r|^2 - |w|^2); near the threshold, where that difference loses its digits, the
// residual itself is formed (twice, against the loss of orthogonality) and measured.
#include "solver2d/dcm_Independence.h"

#include <Eigen/OrderingMethods>
#include <Eigen/Sparse>
#include <Eigen/SparseQR>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

#include "solver2d/dcm_Internal.h"

namespace dcm {

namespace {

using IndependenceMatrix = Eigen::SparseMatrix<double>;

// Below this squared distance the difference of squares is not trusted: the residual is formed.
constexpr double kMeasured = 1e-6;
// Blocks are factorised whole: kept small, the rest of a component's rows are links.
constexpr int kBlockColumns = 48;

} // namespace

struct Independence::Block {
    Component comp;
    bool prepared = false;
    bool broken = false; // its rows cannot be evaluated
    int owner = 0;       // the component of the system it is part of
    int n = 0;
    int rank = 0;
    std::vector<int> place; // column -> row of the factorised transpose
    std::unique_ptr<Eigen::SparseQR<IndependenceMatrix, Eigen::NaturalOrdering<int>>> qr;
    std::vector<int> links; // links with a part on this block, ascending
    std::vector<std::pair<int, int>> edges; // rows of the form s (e_i - e_j): columns i, j

    // x minus its projection on the span of the block's rows.
    void ProjectOut(std::vector<double>& x) const {
        if (rank == 0) return;
        Eigen::VectorXd y(n);
        for (int j = 0; j < n; ++j) y[place[j]] = x[j];
        Eigen::VectorXd t = qr->matrixQ().transpose() * y;
        t.head(rank).setZero();
        y = qr->matrixQ() * t;
        for (int j = 0; j < n; ++j) x[j] = y[place[j]];
    }
};

struct Independence::Link {
    Row r;                                  // residual against the blocks
    std::vector<std::pair<int, double>> row; // L: entries left of the diagonal, ascending
    double diag = 1;
    std::vector<std::pair<int, double>> col; // L: entries below the diagonal, ascending
    bool joined = false;                     // joined two classes of columns (see ColumnClasses)
};

namespace {

const std::vector<double>* PartOn(const std::vector<std::pair<int, std::vector<double>>>& r, int b) {
    for (const auto& [blk, x] : r)
        if (blk == b) return &x;
    return nullptr;
}

// Whether two entries of a unit row are equal and opposite, to rounding.
bool Opposite(double a, double b) { return a != 0 && std::fabs(a + b) <= 1e-14 * std::fabs(a); }

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

} // namespace

Independence::Independence(System& s) : s_(s), local_(std::make_unique<LocalSpan>(s)) {
    syncedNodes_ = s_.nodes.size();
    syncedLive_ = s_.live.size();
    syncedStructure_ = s_.structure;
    syncedGeneration_ = s_.generation;
}

Independence::~Independence() = default;

void Independence::Reset() {
    blocks_.clear();
    links_.clear();
    where_.clear();
    broken_.clear();
    base_.clear();
    std::vector<Component> comps;
    std::vector<Geom*> fixed;
    BuildComponents(s_, comps, fixed);
    broken_.assign(comps.size(), 0);
    std::vector<std::pair<int, Dim*>> linked; // component, relation taken as a link
    for (std::size_t ci = 0; ci < comps.size(); ++ci) {
        Component& c = comps[ci];
        auto open = [&](Component&& part) {
            const int b = static_cast<int>(blocks_.size());
            blocks_.emplace_back();
            blocks_.back().comp = std::move(part);
            blocks_.back().owner = static_cast<int>(ci);
            for (Geom* g : blocks_.back().comp.geoms) where_[g] = {b, -1};
        };
        if (!c.params.empty() || !c.vars.empty() || !c.eqns.empty()) {
            // Help parameters and equations tie their rows to the component's other unknowns:
            // kept whole.
            open(std::move(c));
            continue;
        }
        // Split into blocks of at most kBlockColumns columns, relations in their order: one
        // that would join blocks past that size is taken as a link instead (one with a help
        // value of its own stays in its block, whose columns hold that value).
        std::unordered_map<const Geom*, int> at;
        for (std::size_t i = 0; i < c.geoms.size(); ++i) at[c.geoms[i]] = static_cast<int>(i);
        std::vector<int> parent(c.geoms.size()), size(c.geoms.size());
        for (std::size_t i = 0; i < c.geoms.size(); ++i) {
            parent[i] = static_cast<int>(i);
            size[i] = static_cast<int>(c.geoms[i]->p.size());
        }
        std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
        std::vector<std::vector<Dim*>> dimsOf(c.geoms.size());
        for (Dim* d : c.dims) {
            std::vector<int> roots;
            int gk[4] = {0, 0, 0, 0};
            for (int i = 0; i < d->ng; ++i) {
                gk[i] = d->g[i]->kind;
                if (d->g[i]->fixed) continue;
                const int r = root(at.at(d->g[i]));
                if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
            }
            int total = 0;
            for (int r : roots) total += size[r];
            const bool own = NeedsHelp(d->kind, d->ng, gk, 0) || NeedsHelp(d->kind, d->ng, gk, 1);
            if (roots.empty() || (roots.size() > 1 && total > kBlockColumns && !own)) {
                linked.emplace_back(static_cast<int>(ci), d);
                continue;
            }
            for (std::size_t k = 1; k < roots.size(); ++k) {
                parent[roots[k]] = roots[0];
                size[roots[0]] += size[roots[k]];
            }
            dimsOf[roots[0]].push_back(d);
        }
        std::unordered_map<int, Component> parts;
        std::vector<int> rootsInOrder;
        for (std::size_t i = 0; i < c.geoms.size(); ++i) {
            const int r = root(static_cast<int>(i));
            if (!parts.count(r)) rootsInOrder.push_back(r);
            parts[r].geoms.push_back(c.geoms[i]);
        }
        // Relations of a block in their order (each was filed under the root of its time).
            for (std::size_t i = 0; i < c.geoms.size(); ++i)
            for (Dim* d : dimsOf[i]) parts[root(static_cast<int>(i))].dims.push_back(d);
        for (int r : rootsInOrder) {
            Component& part = parts[r];
            std::sort(part.dims.begin(), part.dims.end(),
                      [](const Dim* x, const Dim* y) { return x->serial < y->serial; });
            open(std::move(part));
        }
    }
    for (std::size_t b = 0; b < blocks_.size(); ++b)
        if (!Prepared(static_cast<int>(b))) broken_[blocks_[b].owner] = 1;
    base_.assign(blocks_.size() + 1, 0);
    for (std::size_t b = 0; b < blocks_.size(); ++b) base_[b + 1] = base_[b] + blocks_[b].n;
    classes_.Reset(base_.back());
    for (std::size_t b = 0; b < blocks_.size(); ++b)
        for (const auto& [i, j] : blocks_[b].edges) classes_.Join(base_[b] + i, base_[b] + j);
    std::vector<Row> rows;
    for (const auto& [ci, d] : linked) {
        if (broken_[ci]) continue;
        if (!Rows(*d, rows)) {
            broken_[ci] = 1;
            continue;
        }
        for (Row& r : rows) Append(std::move(r));
    }
    syncedLinks_ = links_.size();
    syncedNodes_ = s_.nodes.size();
    syncedLive_ = s_.live.size();
    syncedStructure_ = s_.structure;
    syncedGeneration_ = s_.generation;
}

bool Independence::Prepared(int b) {
    Block& B = blocks_[b];
    if (B.prepared) return !B.broken;
    B.prepared = true;
    try {
        for (Geom* g : B.comp.geoms) g->hold = 0;
        Prepare(s_, B.comp, 1.0);
        for (Geom* g : B.comp.geoms) where_[g].second = g->col;
        std::vector<double> r;
        std::vector<int> ji, jj;
        std::vector<double> jv;
        Evaluate(s_, B.comp, r, &ji, &jj, &jv);
        const int m = B.comp.rows;
        const int n = static_cast<int>(B.comp.column.size());
        B.n = n;
        B.place.resize(n);
        for (int j = 0; j < n; ++j) B.place[j] = j;
        if (m == 0 || n == 0) return true;
        // As the solve's analysis: rows at unit length, unknowns ordered by the first row that
        // touches them (the factors of a chain stay banded), rows of J^T kept in their order.
        std::vector<double> norm(m, 0.0);
        for (std::size_t k = 0; k < jv.size(); ++k) norm[ji[k]] += jv[k] * jv[k];
        for (double& v : norm) v = std::sqrt(v);
        std::vector<int> first(n, m);
        for (std::size_t k = 0; k < jv.size(); ++k) first[jj[k]] = std::min(first[jj[k]], ji[k]);
        std::vector<int> order(n);
        for (int j = 0; j < n; ++j) order[j] = j;
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return first[x] < first[y]; });
        for (int j = 0; j < n; ++j) B.place[order[j]] = j;
        std::vector<Eigen::Triplet<double>> t;
        t.reserve(jv.size());
        for (std::size_t k = 0; k < jv.size(); ++k)
            if (norm[ji[k]] >= 1e-300) t.emplace_back(B.place[jj[k]], ji[k], jv[k] / norm[ji[k]]);
        std::vector<int> count(m, 0), at(m, -1);
        for (std::size_t k = 0; k < jv.size(); ++k) {
            if (count[ji[k]]++ == 0) at[ji[k]] = static_cast<int>(k);
        }
        for (std::size_t k = 0; k < jv.size(); ++k) {
            const int i = ji[k];
            if (count[i] == 2 && at[i] != static_cast<int>(k) && Opposite(jv[at[i]], jv[k]))
                B.edges.emplace_back(jj[at[i]], jj[k]);
        }
        IndependenceMatrix Jt(n, m);
        Jt.setFromTriplets(t.begin(), t.end());
        Jt.makeCompressed();
        B.qr = std::make_unique<Eigen::SparseQR<IndependenceMatrix, Eigen::NaturalOrdering<int>>>();
        B.qr->setPivotThreshold(kRankThreshold);
        B.qr->compute(Jt);
        if (B.qr->info() != Eigen::Success) throw Breakdown{};
        B.rank = static_cast<int>(B.qr->rank());
    } catch (...) {
        B.broken = true;
    }
    return !B.broken;
}

bool Independence::Rows(Dim& d, std::vector<Row>& rows) {
    rows.clear();
    // Every free geometry must sit in a block of a component the factor holds.
    for (int i = 0; i < d.ng; ++i) {
        Geom* g = d.g[i];
        if (g == nullptr || !g->alive) return false;
        if (g->fixed) continue;
        auto it = where_.find(g);
        if (it == where_.end() || broken_[blocks_[it->second.first].owner]) return false;
    }
    Component tiny;
    std::vector<double> r;
    std::vector<int> ji, jj;
    std::vector<double> jv;
    if (!EvaluateAlone(s_, d, tiny, r, ji, jj, jv)) return false;
    // Local column -> block and column there; a column of the relation's own (a help value)
    // belongs to no block.
    std::vector<std::pair<int, int>> at(tiny.column.size(), {-1, -1});
    for (Geom* g : tiny.geoms) {
        const auto& [b, c] = where_.at(g);
        for (std::size_t k = 0; k < g->p.size(); ++k) at[g->col + k] = {b, c + static_cast<int>(k)};
    }
    for (const auto& a : at)
        if (a.first < 0) return false;
    if (tiny.rows == 0) return false;
    std::vector<double> norm(tiny.rows, 0.0);
    for (std::size_t k = 0; k < jv.size(); ++k) norm[ji[k]] += jv[k] * jv[k];
    rows.resize(tiny.rows);
    for (std::size_t k = 0; k < jv.size(); ++k) {
        Row& row = rows[ji[k]];
        const auto [b, c] = at[jj[k]];
        auto part = std::find_if(row.begin(), row.end(), [b = b](const auto& p) { return p.first == b; });
        if (part == row.end()) {
            row.emplace_back(b, std::vector<double>(blocks_[b].n, 0.0));
            part = row.end() - 1;
        }
        part->second[c] += jv[k] / std::sqrt(norm[ji[k]]);
    }
    for (double v : norm)
        if (std::sqrt(v) < 1e-300) return false; // a zero row adds nothing
    return true;
}

bool Independence::Append(Row v) {
    // A row s (e_i - e_j) with columns i and j already tied by such rows is their sum: in the
    // span, whatever else the span holds.
    int ends[2] = {-1, -1}, found = 0;
    double vals[2] = {0, 0};
    for (const auto& [b, x] : v)
        for (std::size_t c = 0; c < x.size(); ++c)
            if (x[c] != 0) {
                if (found < 2) ends[found] = base_[b] + static_cast<int>(c), vals[found] = x[c];
                ++found;
            }
    const bool difference = found == 2 && Opposite(vals[0], vals[1]);
    if (difference && classes_.Same(ends[0], ends[1])) return false;
    for (auto& [b, x] : v) {
        // Twice: the second pass takes what the first left through rounding.
        blocks_[b].ProjectOut(x);
        blocks_[b].ProjectOut(x);
    }
    // L w = R^T x over the links reached from the blocks of x; returns w ascending.
    auto forward = [&](const Row& x) {
        // Scratch over the links, stamped per solve: the solve touches only what it reaches.
        if (mark_.size() < links_.size()) {
            mark_.resize(links_.size(), 0);
            scratch_.resize(links_.size(), 0.0);
        }
        ++stamp_;
        std::vector<int> heap;
        auto touch = [&](int j) {
            if (mark_[j] == stamp_) return;
            mark_[j] = stamp_;
            scratch_[j] = 0.0;
            heap.push_back(j);
            std::push_heap(heap.begin(), heap.end(), std::greater<int>());
        };
        for (const auto& [b, part] : x)
            for (int j : blocks_[b].links) {
                touch(j);
                scratch_[j] += Dot(*PartOn(links_[j].r, b), part);
            }
        std::vector<std::pair<int, double>> w;
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<int>());
            const int k = heap.back();
            heap.pop_back();
            const Link& l = links_[k];
            const double wk = scratch_[k] / l.diag;
            w.emplace_back(k, wk);
            for (const auto& [j, ljk] : l.col) {
                touch(j);
                scratch_[j] -= ljk * wk;
            }
        }
        return w;
    };
    // x minus R y, L^T y = w: x without its part in the links' span.
    auto subtract = [&](Row& x, const std::vector<std::pair<int, double>>& w) {
        std::unordered_map<int, double> y, rhs;
        std::priority_queue<int> next;
        for (const auto& [k, wk] : w) {
            rhs[k] = wk;
            next.push(k);
        }
        while (!next.empty()) {
            const int k = next.top();
            next.pop();
            if (y.count(k)) continue;
            const Link& l = links_[k];
            double sum = rhs.count(k) ? rhs[k] : 0.0;
            for (const auto& [j, ljk] : l.col) {
                auto it = y.find(j);
                if (it != y.end()) sum -= ljk * it->second;
            }
            y[k] = sum / l.diag;
            for (const auto& [i, lki] : l.row)
                if (!y.count(i)) next.push(i);
        }
        std::unordered_map<int, std::size_t> index;
        for (std::size_t i = 0; i < x.size(); ++i) index[x[i].first] = i;
        for (const auto& [k, yk] : y) {
            if (yk == 0) continue;
            for (const auto& [b, part] : links_[k].r) {
                auto [it, fresh] = index.emplace(b, x.size());
                if (fresh) x.emplace_back(b, std::vector<double>(part.size(), 0.0));
                std::vector<double>& into = x[it->second].second;
                for (std::size_t i = 0; i < part.size(); ++i) into[i] -= yk * part[i];
            }
        }
    };
    auto squared = [](const Row& x) {
        double s = 0;
        for (const auto& [b, part] : x) s += Dot(part, part);
        return s;
    };
    const std::vector<std::pair<int, double>> w = forward(v);
    double d2 = squared(v);
    for (const auto& [k, wk] : w) d2 -= wk * wk;
    double d = 0;
    if (d2 > kMeasured) {
        d = std::sqrt(d2);
    } else {
        Row res = v;
        subtract(res, w);
        subtract(res, forward(res));
        d = std::sqrt(squared(res));
    }
    if (!(d >= kRankThreshold)) return false;
    const int idx = static_cast<int>(links_.size());
    for (const auto& [k, wk] : w) links_[k].col.emplace_back(idx, wk);
    for (const auto& [b, part] : v) blocks_[b].links.push_back(idx);
    Link link;
    link.joined = difference && classes_.Join(ends[0], ends[1]);
    link.r = std::move(v);
    link.row = w;
    link.diag = d;
    links_.push_back(std::move(link));
    return true;
}

void Independence::PopLink() {
    const Link& l = links_.back();
    if (l.joined) classes_.Undo();
    for (const auto& [k, lk] : l.row) links_[k].col.pop_back();
    for (const auto& [b, part] : l.r) blocks_[b].links.pop_back();
    links_.pop_back();
}

Dim Independence::Relation(const Proposal& p) {
    Dim d;
    d.kind = p.kind;
    d.ng = static_cast<int>(p.gs.size());
    d.radial = d.ng == 1;
    d.value = p.value;
    d.sense = 1;
    d.ownHelp[0] = d.ownHelp[1] = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < d.ng && i < 4; ++i) d.g[i] = p.gs[i];
    return d;
}

void Independence::Build() {
    if (built_) return;
    Reset();
    built_ = true;
    std::vector<Row> rows;
    for (const Proposal& p : pending_) {
        Dim d = Relation(p);
        if (!Rows(d, rows)) continue;
        for (Row& r : rows) Append(std::move(r));
    }
}

bool Independence::FullTry(Dim& d) {
    std::vector<Row> rows;
    if (!Rows(d, rows)) return false;
    const std::size_t before = links_.size();
    for (Row& r : rows)
        if (!Append(std::move(r))) {
            while (links_.size() > before) PopLink();
            return false;
        }
    return true;
}

bool Independence::Try(int kind, const std::vector<Geom*>& gs, double value) {
    if (gs.size() > 4) return false;
    const Proposal p{kind, gs, value};
    Dim d = Relation(p);
    std::vector<Geom*> free;
    for (Geom* g : gs) {
        if (g == nullptr || !g->alive) return false;
        if (!g->fixed && std::find(free.begin(), free.end(), g) == free.end()) free.push_back(g);
    }
    std::vector<LocalSpan::Row> rows;
    const bool local = local_ != nullptr && local_->Covers(free);
    if (local) {
        // As Rows: a relation that cannot be evaluated, needs a help value of its own or has a
        // zero row is refused.
        if (!LocalSpan::RowsOf(s_, d, rows) || rows.empty()) return false;
        for (const LocalSpan::Row& r : rows) {
            if (r.empty()) return false;
            for (const auto& [k, v] : r)
                if (k.k < 0) return false;
        }
        switch (local_->Test(free, rows)) {
        case LocalSpan::Answer::Dependent: return false;
        case LocalSpan::Answer::Independent:
            local_->AddPending(free, rows);
            pending_.push_back(p);
            // The blocks and links no longer hold the span: built again when next needed.
            built_ = false;
            blocks_.clear();
            links_.clear();
            return true;
        case LocalSpan::Answer::Unknown: break;
        }
    }
    Build();
    if (!FullTry(d)) return false;
    if (local) local_->AddPending(free, rows);
    pending_.push_back(p);
    return true;
}

bool Independence::Made(std::vector<Dim*>& made) const {
    // What may have happened since: the caller created relations (new Dim nodes, one change of
    // structure each). Anything else starts again from the system's components.
    made.clear();
    bool ok = s_.generation == syncedGeneration_ && s_.nodes.size() >= syncedNodes_ &&
              s_.structure - syncedStructure_ == s_.nodes.size() - syncedNodes_;
    for (std::size_t i = syncedNodes_; ok && i < s_.nodes.size(); ++i) {
        DCM_node_t* n = s_.nodes[i].get();
        if (!n->alive) continue;
        if (n->type != NodeType::Dim) return false;
        auto* d = static_cast<Dim*>(n);
        if (d->var != nullptr || d->help[0] != nullptr || d->help[1] != nullptr) ok = false;
        made.push_back(d);
    }
    return ok && s_.live.size() == syncedLive_ + made.size();
}

void Independence::Sync() {
    pending_.clear();
    std::vector<Dim*> made;
    const bool ok = Made(made);
    if (!ok || local_ == nullptr || !local_->Sync(made)) local_ = std::make_unique<LocalSpan>(s_);
    if (built_ && ok) {
        while (links_.size() > syncedLinks_) PopLink();
        std::vector<Row> rows;
        for (Dim* d : made) {
            if (!Rows(*d, rows)) {
                built_ = false;
                break;
            }
            // A dependent row adds nothing to the span: it is left out, as the analysis would.
            for (Row& r : rows) Append(std::move(r));
        }
        syncedLinks_ = links_.size();
    } else {
        built_ = false;
    }
    if (!built_) {
        blocks_.clear();
        links_.clear();
    }
    syncedNodes_ = s_.nodes.size();
    syncedLive_ = s_.live.size();
    syncedStructure_ = s_.structure;
    syncedGeneration_ = s_.generation;
}

} // namespace dcm
