// The numerical engine of one component. Steps are least-norm (the smallest weighted change of
// the unknowns that satisfies the linearised rows), so an under-defined sketch stays as near
// its current shape as its relations allow. Damping (Levenberg-Marquardt on the normal matrix
// of the rows, J W^-1 J^T + lambda I) takes over where a full step would not reduce the
// residual. Only independent rows take part: dependent ones are found before the solve by the
// rank analysis, so the normal matrix stays regular.
#include "solver2d/dcm_Solve.h"

#include "solver2d/dcm_RankQR.h"

#include <Eigen/Dense>
#include <Eigen/OrderingMethods>
#include <Eigen/Sparse>
#include <algorithm>
#include <cmath>
#include <limits>

namespace dcm {

namespace {

// Components up to this many rows or columns are handled with dense matrices: cheaper than the
// sparse machinery at the size of a rectangle or a small mechanism.
constexpr int kDense = 160;

using SpMat = Eigen::SparseMatrix<double>;

double Finite(double v) {
    if (!std::isfinite(v)) throw Breakdown{};
    return v;
}

// The residual of an equation through the caller (slot 65) or from its linear terms.
double EquationResidual(System& s, const Eqn& e) {
    if (e.constant) {
        double r = e.value;
        for (std::size_t i = 0; i < e.vars.size(); ++i) r += e.coefficients[i] * e.vars[i]->value;
        return r;
    }
    double out = 0;
    const int rc = s.Slot<DCM_p_residual_fn>(DCM_SLOT_P_RESIDUAL)(e.parameter, &out);
    if (rc != 0) throw Refused{const_cast<Eqn*>(&e)};
    return Finite(out);
}

} // namespace

void Prepare(System& s, Component& c, double heavy) {
    (void)s;
    c.column.clear();
    c.weight.clear();
    c.sources.clear();
    c.rows = 0;
    auto take = [&](double* v, double w) {
        c.column.push_back(v);
        c.weight.push_back(w);
        return static_cast<int>(c.column.size()) - 1;
    };
    for (Geom* g : c.geoms) {
        g->col = -1;
        if (g->fixed || g->hold == 2) continue;
        const double w = g->hold == 1 ? heavy : 1.0;
        g->col = static_cast<int>(c.column.size());
        for (double& v : g->p) take(&v, w);
    }
    for (Param* p : c.params) p->col = p->fixed ? -1 : take(&p->value, 1.0);
    for (Var* v : c.vars) v->col = v->unknown ? take(&v->value, 1.0) : -1;
    for (Dim* d : c.dims) {
        Source src;
        src.dim = d;
        RelView& view = src.view;
        view.kind = d->kind;
        view.ng = d->ng;
        for (int i = 0; i < d->ng; ++i) {
            const Geom* g = d->g[i];
            view.gk[i] = g->kind;
            view.geom[i] = g;
            view.anchor[i][0] = g->anchor[0];
            view.anchor[i][1] = g->anchor[1];
            view.at[i] = static_cast<int>(src.value.size());
            const bool free = !g->fixed && g->hold != 2 && g->col >= 0;
            for (std::size_t k = 0; k < g->p.size(); ++k) {
                src.value.push_back(const_cast<double*>(&g->p[k]));
                src.col.push_back(free ? g->col + static_cast<int>(k) : -1);
            }
        }
        for (int w = 0; w < 2; ++w) {
            d->helpCol[w] = -1;
            const Param* p = d->help[w];
            if (p != nullptr && p->alive) {
                view.help[w] = static_cast<int>(src.value.size());
                src.value.push_back(const_cast<double*>(&p->value));
                src.col.push_back(p->fixed ? -1 : p->col);
            } else if (NeedsHelp(d->kind, d->ng, view.gk, w)) {
                d->helpCol[w] = take(&d->ownHelp[w], 1.0);
                view.help[w] = static_cast<int>(src.value.size());
                src.value.push_back(&d->ownHelp[w]);
                src.col.push_back(d->helpCol[w]);
            }
        }
        if (d->var != nullptr && d->var->alive) {
            view.valueAt = static_cast<int>(src.value.size());
            src.value.push_back(&d->var->value);
            src.col.push_back(d->var->unknown ? d->var->col : -1);
        }
        view.value = d->value;
        view.directed = d->directed;
        view.dir[0] = d->dir[0];
        view.dir[1] = d->dir[1];
        view.sense = d->sense;
        src.rows = RowCount(view);
        c.rows += src.rows;
        c.sources.push_back(std::move(src));
    }
    for (Eqn* e : c.eqns) {
        Source src;
        src.eqn = e;
        src.rows = 1;
        for (Var* v : e->vars) {
            src.value.push_back(&v->value);
            src.col.push_back(v->unknown ? v->col : -1);
        }
        c.rows += 1;
        c.sources.push_back(std::move(src));
    }
}

bool EvaluateAlone(System& s, Dim& d, Component& tiny, std::vector<double>& r, std::vector<int>& ji,
                   std::vector<int>& jj, std::vector<double>& jv) {
    for (int i = 0; i < d.ng; ++i) {
        Geom* g = d.g[i];
        if (g == nullptr || !g->alive) return false;
        if (g->fixed || std::find(tiny.geoms.begin(), tiny.geoms.end(), g) != tiny.geoms.end()) continue;
        tiny.geoms.push_back(g);
    }
    tiny.dims.push_back(&d);
    // A relation not solved yet has no sense and no help values of its own: it is evaluated
    // with those its first solve will take from the same geometry (a sense of 0 would make a
    // distance's row vanish), and keeps none of them.
    bool placed[2] = {false, false};
    bool ok = true;
    try {
        for (Geom* g : tiny.geoms) g->hold = 0;
        Prepare(s, tiny, 1.0);
        Source& src = tiny.sources.front();
        std::vector<double> lv(src.value.size());
        for (std::size_t i = 0; i < lv.size(); ++i) lv[i] = *src.value[i];
        for (int w = 0; w < 2; ++w)
            if (d.helpCol[w] >= 0 && std::isnan(d.ownHelp[w])) {
                d.ownHelp[w] = PlaceHelp(src.view, lv.data(), w);
                lv[src.view.help[w]] = d.ownHelp[w];
                placed[w] = true;
            }
        if (d.sense == 0)
            src.view.sense = HasSense(d.kind, d.ng, src.view.gk) ? CaptureSense(src.view, lv.data()) : 1.0;
        Evaluate(s, tiny, r, &ji, &jj, &jv);
    } catch (...) {
        ok = false;
    }
    for (int w = 0; w < 2; ++w)
        if (placed[w]) d.ownHelp[w] = std::numeric_limits<double>::quiet_NaN();
    return ok;
}

void Evaluate(System& s, const Component& c, std::vector<double>& r, std::vector<int>* ji,
              std::vector<int>* jj, std::vector<double>* jv) {
    r.assign(c.rows, 0.0);
    if (ji != nullptr) {
        ji->clear();
        jj->clear();
        jv->clear();
    }
    std::vector<double> lv;
    std::vector<Dual> ld;
    double out[8];
    Dual dout[8];
    int row = 0;
    for (const Source& src : c.sources) {
        if (src.eqn != nullptr) {
            r[row] = EquationResidual(s, *src.eqn);
            if (ji != nullptr) {
                for (std::size_t i = 0; i < src.value.size(); ++i) {
                    if (src.col[i] < 0) continue;
                    double d;
                    if (src.eqn->constant) {
                        d = src.eqn->coefficients[i];
                    } else {
                        // The caller's expression has no derivative: central differences.
                        double& v = *src.value[i];
                        const double keep = v, h = 1e-6 * std::max(1.0, std::fabs(keep));
                        v = keep + h;
                        const double up = EquationResidual(s, *src.eqn);
                        v = keep - h;
                        const double down = EquationResidual(s, *src.eqn);
                        v = keep;
                        d = (up - down) / (2 * h);
                    }
                    ji->push_back(row);
                    jj->push_back(src.col[i]);
                    jv->push_back(d);
                }
            }
            ++row;
            continue;
        }
        const std::size_t n = src.value.size();
        lv.resize(n);
        for (std::size_t i = 0; i < n; ++i) lv[i] = *src.value[i];
        Residual<double>(src.view, lv.data(), out);
        for (int k = 0; k < src.rows; ++k) r[row + k] = Finite(out[k]);
        if (ji != nullptr) {
            ld.resize(n);
            for (std::size_t i = 0; i < n; ++i) ld[i] = Dual(lv[i]);
            for (std::size_t i = 0; i < n; ++i) {
                if (src.col[i] < 0) continue;
                ld[i].d = 1.0;
                Residual<Dual>(src.view, ld.data(), dout);
                ld[i].d = 0.0;
                for (int k = 0; k < src.rows; ++k) {
                    if (dout[k].d == 0.0) continue;
                    ji->push_back(row + k);
                    jj->push_back(src.col[i]);
                    jv->push_back(Finite(dout[k].d));
                }
            }
        }
        row += src.rows;
    }
}

Analysis Analyse(const Component& c, const std::vector<int>& ji, const std::vector<int>& jj,
                 const std::vector<double>& jv, bool determined) {
    const int m = c.rows;
    const int n = static_cast<int>(c.column.size());
    Analysis a;
    a.dependent.assign(m, 0);
    a.determined.assign(n, 0);
    if (m == 0) return a;
    // Rows scaled to unit length, so that the threshold means the same for every kind.
    std::vector<double> norm(m, 0.0);
    for (std::size_t k = 0; k < jv.size(); ++k) norm[ji[k]] += jv[k] * jv[k];
    for (double& v : norm) v = std::sqrt(v);
    if (n == 0) {
        a.dependent.assign(m, 1);
        return a;
    }
    if (m <= kDense && n <= kDense) {
        Eigen::MatrixXd J = Eigen::MatrixXd::Zero(m, n);
        for (std::size_t k = 0; k < jv.size(); ++k) J(ji[k], jj[k]) += jv[k] / norm[ji[k]];
        // Gram-Schmidt in row order, twice per row: the first rows win, a later row that adds
        // nothing new is the dependent one.
        std::vector<Eigen::VectorXd> basis;
        for (int i = 0; i < m; ++i) {
            if (norm[i] < 1e-300) {
                a.dependent[i] = 1;
                continue;
            }
            Eigen::VectorXd v = J.row(i).transpose();
            for (int pass = 0; pass < 2; ++pass)
                for (const Eigen::VectorXd& b : basis) v -= b.dot(v) * b;
            const double len = v.norm();
            if (len < kRankThreshold) {
                a.dependent[i] = 1;
                continue;
            }
            basis.push_back(v / len);
        }
        a.rank = static_cast<int>(basis.size());
        if (determined) {
            for (int j = 0; j < n; ++j) {
                double sum = 0;
                for (const Eigen::VectorXd& b : basis) sum += b[j] * b[j];
                a.determined[j] = sum > 1.0 - 1e-8 ? 1 : 0;
            }
        }
        return a;
    }
    // Large components: QR of J^T with the columns (rows of J) kept in their order, so that
    // what the factorisation sets aside as dependent are the later rows of a dependent set.
    // The unknowns (rows of J^T) are ordered by the first row of J that touches them: which
    // rows are dependent does not change, and the factors of a chain stay banded.
    std::vector<int> first(n, m);
    for (std::size_t k = 0; k < jv.size(); ++k) first[jj[k]] = std::min(first[jj[k]], ji[k]);
    std::vector<int> order(n);
    for (int j = 0; j < n; ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return first[x] < first[y]; });
    std::vector<int> place(n);
    for (int j = 0; j < n; ++j) place[order[j]] = j;
    std::vector<Eigen::Triplet<double>> t;
    t.reserve(jv.size());
    for (std::size_t k = 0; k < jv.size(); ++k)
        if (norm[ji[k]] >= 1e-300) t.emplace_back(place[jj[k]], ji[k], jv[k] / norm[ji[k]]);
    SpMat Jt(n, m);
    Jt.setFromTriplets(t.begin(), t.end());
    Jt.makeCompressed();
    std::vector<int> natural(m);
    for (int i = 0; i < m; ++i) natural[i] = i;
    const RankFactor qr = FactorRank(Jt, natural, kRankThreshold, false);
    a.rank = qr.rank;
    for (int k = a.rank; k < m; ++k) a.dependent[qr.order[k]] = 1;
    for (int i = 0; i < m; ++i)
        if (norm[i] < 1e-300) a.dependent[i] = 1;
    if (determined) {
        // A column is determined when every direction the rows leave free keeps it still: the
        // null space of J, from a rank-revealing QR of J itself (J P = Q R, R = [R1 R2], null
        // vectors P [-R1^-1 R2; I]), has a zero in its row. The free directions are few where
        // this matters (well-defined parts), so the triangular solves stay cheap. The columns
        // are taken in a fill-reducing order.
        std::vector<Eigen::Triplet<double>> tj;
        tj.reserve(jv.size());
        for (std::size_t k = 0; k < jv.size(); ++k)
            if (norm[ji[k]] >= 1e-300) tj.emplace_back(ji[k], jj[k], jv[k] / norm[ji[k]]);
        SpMat J(m, n);
        J.setFromTriplets(tj.begin(), tj.end());
        J.makeCompressed();
        Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> fill;
        Eigen::COLAMDOrdering<int>()(J, fill);
        std::vector<int> take(n);
        for (int j = 0; j < n; ++j) take[fill.indices()[j]] = j;
        const RankFactor qj = FactorRank(J, take, kRankThreshold, true);
        const int r = qj.rank;
        const std::vector<int>& perm = qj.order;
        if (r >= n) {
            a.determined.assign(n, 1);
        } else {
            const SpMat& R = qj.R;
            const SpMat R1 = R.topLeftCorner(r, r);
            const Eigen::MatrixXd R2 = Eigen::MatrixXd(R.block(0, r, r, n - r));
            Eigen::MatrixXd X = R1.triangularView<Eigen::Upper>().solve(R2);
            // Null vector k: -X(:, k) on the pivot columns, 1 on deferred column k; scaled to
            // unit length so that one threshold serves.
            Eigen::VectorXd scale(n - r);
            for (int k = 0; k < n - r; ++k) scale[k] = 1.0 / std::sqrt(1.0 + X.col(k).squaredNorm());
            for (int i = 0; i < r; ++i) {
                double biggest = 0;
                for (int k = 0; k < n - r; ++k) biggest = std::max(biggest, std::fabs(X(i, k)) * scale[k]);
                a.determined[perm[i]] = biggest < 1e-7 ? 1 : 0;
            }
            for (int k = r; k < n; ++k) a.determined[perm[k]] = 0;
        }
    }
    return a;
}

bool Solve(System& s, Component& c, const std::vector<char>& excluded, double tolerance) {
    const int n = static_cast<int>(c.column.size());
    std::vector<int> keep;
    for (int i = 0; i < c.rows; ++i)
        if (!excluded[i]) keep.push_back(i);
    const int m = static_cast<int>(keep.size());
    std::vector<int> where(c.rows, -1);
    for (int k = 0; k < m; ++k) where[keep[k]] = k;
    std::vector<double> r, trial;
    std::vector<int> ji, jj;
    std::vector<double> jv;
    auto measure = [&](const std::vector<double>& res, double& inf) {
        double sum = 0;
        inf = 0;
        for (int i : keep) {
            sum += res[i] * res[i];
            inf = std::max(inf, std::fabs(res[i]));
        }
        return sum;
    };
    Evaluate(s, c, r, &ji, &jj, &jv);
    double inf = 0;
    double cost = measure(r, inf);
    double lambda = 0;
    std::vector<double> start(n);
    for (int iter = 0; iter < 200; ++iter) {
        if (inf <= tolerance) return true;
        if (n == 0) return false;
        // The rows kept, as a sparse m x n matrix, and the weighted normal matrix.
        std::vector<Eigen::Triplet<double>> t;
        t.reserve(jv.size());
        for (std::size_t k = 0; k < jv.size(); ++k)
            if (where[ji[k]] >= 0) t.emplace_back(where[ji[k]], jj[k], jv[k]);
        SpMat J(m, n);
        J.setFromTriplets(t.begin(), t.end());
        Eigen::VectorXd winv(n);
        for (int j = 0; j < n; ++j) winv[j] = 1.0 / c.weight[j];
        SpMat JW = J * winv.asDiagonal();
        SpMat A = (JW * J.transpose()).pruned();
        Eigen::VectorXd rk(m);
        for (int k = 0; k < m; ++k) rk[k] = r[keep[k]];
        double diagMax = 0;
        for (int k = 0; k < m; ++k) diagMax = std::max(diagMax, A.coeff(k, k));
        if (diagMax <= 0) return false;
        for (int j = 0; j < n; ++j) start[j] = *c.column[j];
        bool accepted = false;
        while (!accepted) {
            Eigen::VectorXd y;
            if (m <= kDense) {
                Eigen::MatrixXd D = Eigen::MatrixXd(A);
                D.diagonal().array() += lambda;
                Eigen::LDLT<Eigen::MatrixXd> ldlt(D);
                if (ldlt.info() != Eigen::Success) throw Breakdown{};
                y = ldlt.solve(rk);
            } else {
                SpMat D = A;
                if (lambda > 0) {
                    for (int k = 0; k < m; ++k) D.coeffRef(k, k) += lambda;
                }
                Eigen::SimplicialLDLT<SpMat> ldlt(D);
                if (ldlt.info() != Eigen::Success) throw Breakdown{};
                y = ldlt.solve(rk);
            }
            const Eigen::VectorXd step = -(JW.transpose() * y);
            // Shortened steps are tried before more damping: along a long chain a full step
            // overshoots where a shorter one in the same direction still gains.
            const bool finite = step.allFinite();
            for (double alpha = 1.0; finite && !accepted && alpha >= 0.25; alpha *= 0.5) {
                for (int j = 0; j < n; ++j) *c.column[j] = start[j] + alpha * step[j];
                double trialInf = 0;
                double trialCost = 0;
                bool refused = false;
                try {
                    Evaluate(s, c, trial, nullptr, nullptr, nullptr);
                    trialCost = measure(trial, trialInf);
                } catch (const Refused&) {
                    refused = true;
                } catch (const Breakdown&) {
                    refused = true;
                }
                if (!refused && trialCost < cost) {
                    accepted = true;
                    cost = trialCost;
                    inf = trialInf;
                    if (alpha == 1.0) {
                        lambda = lambda > 0 ? lambda / 10 : 0;
                        if (lambda < 1e-12 * diagMax) lambda = 0;
                    }
                }
            }
            if (accepted) break;
            for (int j = 0; j < n; ++j) *c.column[j] = start[j];
            lambda = lambda > 0 ? lambda * 10 : 1e-6 * diagMax;
            if (lambda > 1e10 * diagMax) return false;
        }
        Evaluate(s, c, r, &ji, &jj, &jv);
        cost = measure(r, inf);
    }
    return inf <= tolerance;
}

} // namespace dcm
