// The local bounds of the independence test (see dcm_LocalSpan.h).
#include "solver2d/dcm_LocalSpan.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "solver2d/dcm_Internal.h"

namespace dcm {

namespace {

// A lower bound at least this far above the threshold settles independence, an upper bound this
// far below it dependence: what the cut and the rounding can move stays well inside the gap.
constexpr double kSureIndependent = 1e-6;
constexpr double kSureDependent = 1e-10;
// Rings of relations the set S grows by, and the size past which it stops growing (the dense
// factorisations stay small; what they do not settle goes to the whole system's factor).
constexpr int kRings = 3;
constexpr std::size_t kMostGeoms = 32;

bool OppositeEntries(double a, double b) { return a != 0 && std::fabs(a + b) <= 1e-14 * std::fabs(a); }

// Columns 0..rank-1 of Q: an orthonormal basis of the span of the columns of `m`, columns below
// a relative 1e-12 taken as rounding (a cut row is kept however short: dropping one would
// widen the motions it forbids).
Eigen::MatrixXd SpanBasis(const Eigen::MatrixXd& m) {
    if (m.cols() == 0 || m.rows() == 0) return Eigen::MatrixXd(m.rows(), 0);
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(m);
    qr.setThreshold(1e-12);
    const Eigen::Index rank = qr.rank();
    Eigen::MatrixXd q = qr.householderQ();
    return q.leftCols(rank);
}

// Distances of each row from the span of `basis` and the rows before it.
std::vector<double> SpanDistances(const Eigen::MatrixXd& basis, const std::vector<Eigen::VectorXd>& rows) {
    std::vector<Eigen::VectorXd> extra;
    std::vector<double> out;
    for (const Eigen::VectorXd& r : rows) {
        Eigen::VectorXd x = r;
        for (int pass = 0; pass < 2; ++pass) {
            if (basis.cols() > 0) x -= basis * (basis.transpose() * x);
            for (const Eigen::VectorXd& e : extra) x -= e * e.dot(x);
        }
        const double d = x.norm();
        out.push_back(d);
        if (d > 0) extra.push_back(x / d);
    }
    return out;
}

} // namespace

bool LocalSpan::RowsOf(System& s, Dim& d, std::vector<Row>& rows) {
    rows.clear();
    Component tiny;
    std::vector<double> r;
    std::vector<int> ji, jj;
    std::vector<double> jv;
    if (!EvaluateAlone(s, d, tiny, r, ji, jj, jv)) return false;
    std::vector<Key> at(tiny.column.size());
    for (Geom* g : tiny.geoms)
        for (std::size_t k = 0; k < g->p.size(); ++k) at[g->col + k] = {g, static_cast<int>(k)};
    for (int w = 0; w < 2; ++w)
        if (d.helpCol[w] >= 0) at[d.helpCol[w]] = {&d, -1 - w};
    std::vector<double> norm(tiny.rows, 0.0);
    for (std::size_t k = 0; k < jv.size(); ++k) norm[ji[k]] += jv[k] * jv[k];
    rows.assign(tiny.rows, Row{});
    for (std::size_t k = 0; k < jv.size(); ++k) {
        if (std::sqrt(norm[ji[k]]) < 1e-300) continue;
        Row& row = rows[ji[k]];
        const Key key = at[jj[k]];
        auto it = std::find_if(row.begin(), row.end(), [&](const auto& e) { return e.first == key; });
        if (it == row.end()) row.emplace_back(key, jv[k] / std::sqrt(norm[ji[k]]));
        else it->second += jv[k] / std::sqrt(norm[ji[k]]);
    }
    return true;
}

LocalSpan::LocalSpan(System& s) : s_(s) {
    std::vector<dcm::Component> comps;
    std::vector<Geom*> fixed;
    BuildComponents(s_, comps, fixed);
    compParent_.resize(comps.size());
    compOk_.assign(comps.size(), 1);
    for (std::size_t ci = 0; ci < comps.size(); ++ci) {
        const dcm::Component& c = comps[ci];
        compParent_[ci] = static_cast<int>(ci);
        if (!c.params.empty() || !c.vars.empty() || !c.eqns.empty()) compOk_[ci] = 0;
        for (Geom* g : c.geoms) comp_[g] = static_cast<int>(ci);
        for (Dim* d : c.dims) {
            if (d->var != nullptr || d->help[0] != nullptr || d->help[1] != nullptr || !Of(d).ok) {
                compOk_[ci] = 0;
                continue;
            }
            for (const Row& r : Of(d).rows) TakeDifference(r);
        }
    }
    classes_.Commit(); // the relations' classes stay
}

const LocalSpan::Relation& LocalSpan::Of(Dim* d) {
    auto it = relations_.find(d);
    if (it != relations_.end()) return it->second;
    Relation rel;
    rel.ok = d->var == nullptr && d->help[0] == nullptr && d->help[1] == nullptr && RowsOf(s_, *d, rel.rows);
    return relations_.emplace(d, std::move(rel)).first->second;
}

int LocalSpan::CompOf(const Geom* g) const {
    auto it = comp_.find(g);
    if (it == comp_.end()) return -1;
    int c = it->second;
    while (compParent_[c] != c) c = compParent_[c];
    return c;
}

bool LocalSpan::Covers(const std::vector<Geom*>& free) const {
    for (const Geom* g : free) {
        const int c = CompOf(g);
        if (c < 0 || !compOk_[c]) return false;
    }
    return true;
}

int LocalSpan::Id(const Key& k) {
    auto it = ids_.find(k);
    if (it != ids_.end()) return it->second;
    const int i = classes_.Add();
    ids_.emplace(k, i);
    return i;
}

bool LocalSpan::TakeDifference(const Row& r) {
    if (r.size() != 2 || !OppositeEntries(r[0].second, r[1].second)) return false;
    return classes_.Join(Id(r[0].first), Id(r[1].first));
}

bool LocalSpan::SameClass(const Row& r) {
    if (r.size() != 2 || !OppositeEntries(r[0].second, r[1].second)) return false;
    auto a = ids_.find(r[0].first), b = ids_.find(r[1].first);
    return a != ids_.end() && b != ids_.end() && classes_.Same(a->second, b->second);
}

LocalSpan::Answer LocalSpan::Test(const std::vector<Geom*>& free, const std::vector<Row>& rows) {
    for (const Row& r : rows)
        if (SameClass(r)) return Answer::Dependent;
    std::vector<const Geom*> S(free.begin(), free.end());
    std::unordered_set<const Geom*> inS(S.begin(), S.end());
    std::size_t frontier = 0;
    for (int ring = 0; ring <= kRings; ++ring) {
        if (ring > 0) {
            // One ring further: the free geometry of every relation and pending row touching S.
            const std::size_t end = S.size();
            auto add = [&](const Geom* g) {
                if (!g->fixed && inS.insert(g).second) S.push_back(g);
            };
            for (std::size_t i = frontier; i < end && S.size() <= kMostGeoms; ++i) {
                for (Dim* d : S[i]->dims)
                    if (d->alive)
                        for (int k = 0; k < d->ng; ++k) add(d->g[k]);
                auto p = pendingOf_.find(S[i]);
                if (p != pendingOf_.end())
                    for (int j : p->second)
                        for (const Geom* g : pending_[j].free) add(g);
            }
            frontier = end;
            if (S.size() == end) break; // nothing further: what follows would repeat this ring
        }
        // The rows touching S: its geometry's relations and pending rows.
        std::vector<const Row*> touching;
        std::unordered_set<const void*> seen;
        for (const Geom* g : S) {
            for (Dim* d : g->dims) {
                if (!d->alive || !seen.insert(d).second) continue;
                const Relation& rel = Of(d);
                if (!rel.ok) return Answer::Unknown;
                for (const Row& r : rel.rows) touching.push_back(&r);
            }
            auto p = pendingOf_.find(g);
            if (p != pendingOf_.end())
                for (int j : p->second)
                    if (seen.insert(&pending_[j]).second) touching.push_back(&pending_[j].row);
        }
        // Columns: the parameters of S and the help values of the relations touching it.
        std::unordered_map<Key, int, KeyHash> col;
        auto ofS = [&](const Key& k) { return k.k < 0 || inS.count(static_cast<const Geom*>(k.node)) != 0; };
        for (const Row* r : touching)
            for (const auto& [k, v] : *r)
                if (ofS(k)) col.emplace(k, static_cast<int>(col.size()));
        for (const Row& r : rows)
            for (const auto& [k, v] : r) col.emplace(k, static_cast<int>(col.size()));
        const int n = static_cast<int>(col.size());
        Eigen::MatrixXd cut(n, touching.size()), whole(n, touching.size());
        cut.setZero();
        whole.setZero();
        int wholeCount = 0;
        for (std::size_t i = 0; i < touching.size(); ++i) {
            bool inside = true;
            for (const auto& [k, v] : *touching[i]) {
                if (!ofS(k)) {
                    inside = false;
                    continue;
                }
                cut(col.at(k), static_cast<Eigen::Index>(i)) = v;
            }
            if (inside) whole.col(wholeCount++) = cut.col(static_cast<Eigen::Index>(i));
        }
        std::vector<Eigen::VectorXd> dense;
        for (const Row& r : rows) {
            Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
            for (const auto& [k, v] : r) x[col.at(k)] += v;
            dense.push_back(std::move(x));
        }
        const std::vector<double> upper = SpanDistances(SpanBasis(whole.leftCols(wholeCount)), dense);
        for (double d : upper)
            if (d < kSureDependent) return Answer::Dependent;
        const std::vector<double> lower = SpanDistances(SpanBasis(cut), dense);
        if (std::all_of(lower.begin(), lower.end(), [](double d) { return d >= kSureIndependent; }))
            return Answer::Independent;
        if (S.size() > kMostGeoms) break;
    }
    return Answer::Unknown;
}

void LocalSpan::AddPending(const std::vector<Geom*>& free, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        const int j = static_cast<int>(pending_.size());
        pending_.push_back({free, r});
        for (const Geom* g : free) pendingOf_[g].push_back(j);
        TakeDifference(r);
    }
}

void LocalSpan::TakeIn(Dim* d) {
    // The relation joins the components of its geometry.
    int into = -1;
    for (int i = 0; i < d->ng; ++i) {
        if (d->g[i] == nullptr || d->g[i]->fixed) continue;
        const int c = CompOf(d->g[i]);
        if (c < 0) continue;
        if (into < 0) into = c;
        else if (c != into) {
            compParent_[c] = into;
            compOk_[into] = compOk_[into] && compOk_[c];
        }
    }
    if (into >= 0 && !Of(d).ok) compOk_[into] = 0;
    for (const Row& r : Of(d).rows) TakeDifference(r);
}

bool LocalSpan::Sync(const std::vector<Dim*>& made) {
    classes_.UndoAll();
    pending_.clear();
    pendingOf_.clear();
    for (Dim* d : made) {
        if (!Of(d).ok) return false;
        TakeIn(d);
    }
    classes_.Commit();
    return true;
}

} // namespace dcm
