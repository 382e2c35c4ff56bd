// The independence test of the automatic searches (local bounds, classes of tied columns, the
// factor of the whole system when those leave a proposal open) gives the answers of a full rank
// computation: every row of every relation and of every accepted proposal in one dense matrix,
// a proposal independent when each of its rows lies at least the threshold from the span of
// those and of its rows before it.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <unordered_map>
#include <vector>

#include "solver2d/dcm_Independence.h"
#include "solver2d/dcm_LocalSpan.h"
#include "solver2d/dcm_Nodes.h"
#include "solver2d/dcm_Solve.h"
#include "solver2d_model.h"

namespace CAE_TEST_FILE {

using namespace s2;
using dcm::LocalSpan;

namespace {

dcm::Dim Proposed(int kind, const std::vector<dcm::Geom*>& gs, double value) {
    dcm::Dim d;
    d.kind = kind;
    d.ng = static_cast<int>(gs.size());
    d.radial = d.ng == 1;
    d.value = value;
    d.sense = 1;
    d.ownHelp[0] = d.ownHelp[1] = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < d.ng; ++i) d.g[i] = gs[i];
    return d;
}

// One proposal of a scripted run: created (and synchronised) when accepted, or kept pending.
struct Step {
    int kind;
    double value;
    std::vector<int> ents; // indices into the model's entities
    bool create;
};

class Script {
public:
    explicit Script(Model& m) : m_(m), s_(*dcm::SystemOf(m.sys)) {}

    dcm::Geom* G(int i) { return s_.Find<dcm::Geom>(m_.ents[i].node, dcm::NodeType::Geom); }

    // The full computation's answer for a proposal over the system and the pending rows.
    bool Reference(int kind, const std::vector<dcm::Geom*>& gs, double value) {
        std::vector<LocalSpan::Row> all, mine;
        std::vector<LocalSpan::Row> rows;
        for (auto& n : s_.nodes) {
            if (!n->alive || n->type != dcm::NodeType::Dim) continue;
            EXPECT_TRUE(LocalSpan::RowsOf(s_, *static_cast<dcm::Dim*>(n.get()), rows));
            all.insert(all.end(), rows.begin(), rows.end());
        }
        all.insert(all.end(), pending_.begin(), pending_.end());
        dcm::Dim d = Proposed(kind, gs, value);
        if (!LocalSpan::RowsOf(s_, d, mine)) return false;
        std::unordered_map<LocalSpan::Key, int, LocalSpan::KeyHash> col;
        for (const auto* set : {&all, &mine})
            for (const LocalSpan::Row& r : *set)
                for (const auto& [k, v] : r) col.emplace(k, static_cast<int>(col.size()));
        const int n = static_cast<int>(col.size());
        auto dense = [&](const LocalSpan::Row& r) {
            Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
            for (const auto& [k, v] : r) x[col.at(k)] += v;
            return x;
        };
        Eigen::MatrixXd span(n, all.size() + mine.size());
        for (std::size_t i = 0; i < all.size(); ++i) span.col(static_cast<Eigen::Index>(i)) = dense(all[i]);
        Eigen::Index used = static_cast<Eigen::Index>(all.size());
        for (const LocalSpan::Row& r : mine) {
            const Eigen::VectorXd x = dense(r);
            if (used == 0) {
                if (x.norm() < dcm::kRankThreshold) return false;
                span.col(used++) = x;
                continue;
            }
            Eigen::JacobiSVD<Eigen::MatrixXd> svd(span.leftCols(used), Eigen::ComputeFullU);
            Eigen::Index rank = 0;
            for (Eigen::Index i = 0; i < svd.singularValues().size(); ++i)
                if (svd.singularValues()[i] > 1e-10) ++rank;
            const Eigen::MatrixXd q = svd.matrixU().leftCols(rank);
            if ((x - q * (q.transpose() * x)).norm() < dcm::kRankThreshold) return false;
            span.col(used++) = x;
        }
        return true;
    }

    // Each step's answer against the reference; accepted rows become pending or relations.
    void Play(dcm::Independence& check, const std::vector<Step>& steps, const std::vector<bool>& want) {
        ASSERT_EQ(steps.size(), want.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& st = steps[i];
            std::vector<dcm::Geom*> gs;
            for (int e : st.ents) gs.push_back(G(e));
            const bool ref = Reference(st.kind, gs, st.value);
            EXPECT_EQ(want[i], ref) << "fixture of step " << i;
            const bool got = check.Try(st.kind, gs, st.value);
            EXPECT_EQ(ref, got) << "step " << i;
            if (!got) continue;
            if (st.create) {
                std::vector<Ent*> es;
                for (int e : st.ents) es.push_back(&m_.ents[e]);
                m_.Relate(st.kind, st.value, es);
                pending_.clear();
                check.Sync();
            } else {
                dcm::Dim d = Proposed(st.kind, gs, st.value);
                std::vector<LocalSpan::Row> rows;
                ASSERT_TRUE(LocalSpan::RowsOf(s_, d, rows));
                pending_.insert(pending_.end(), rows.begin(), rows.end());
            }
        }
    }

private:
    Model& m_;
    dcm::System& s_;
    std::vector<LocalSpan::Row> pending_;
};

} // namespace

// Parallel lines: a chain is closed only once, whether its links are relations or proposals
// still pending, and a line far along the chain is tied to its start however long the chain.
TEST(Independence, ParallelChainsAnswerAsTheFullRank) {
    Model m;
    for (int i = 0; i < 40; ++i) m.Line(0, i, 1, 0);
    for (int i = 0; i + 1 < 30; ++i) m.Relate(4, 0, {&m.ents[i], &m.ents[i + 1]});
    ASSERT_EQ(0, m.Evaluate()); // the solver's copy of the geometry read
    Script run(m);
    dcm::Independence check(*dcm::SystemOf(m.sys));
    run.Play(check,
             {{4, 0, {0, 2}, true},
              {4, 0, {0, 29}, true},
              {4, 0, {30, 31}, false},
              {4, 0, {29, 30}, false},
              {4, 0, {0, 31}, true},
              {4, 0, {31, 32}, true},
              {4, 0, {5, 32}, true},
              {0, 1, {30, 31}, true}},
             {false, false, true, true, false, true, true, true});
}

// A closed rectangle: its fourth perpendicular is already redundant; a parallel of opposite
// sides is dependent, a distance between them independent.
TEST(Independence, ARectangleAnswersAsTheFullRank) {
    Model m;
    MakeRectangle(m, 0, 0, 2, 1);
    ASSERT_EQ(0, m.Evaluate()); // the solver's copy of the geometry read
    Script run(m);
    dcm::Independence check(*dcm::SystemOf(m.sys));
    // Entities: the lines 0-3, then the corners 4-7 (as MakeRectangle adds them).
    run.Play(check,
             {{4, 0, {0, 2}, true},
              {5, 0, {0, 1}, true},
              {0, 1, {0, 2}, true},
              {6, 0, {4, 6}, false}},
             {false, false, true, true});
}

// Angles down a chain of forty lines from a fixed one: a second angle between the far end and
// another fixed line is dependent only through the whole chain, beyond what the relations
// around the proposal show, and is answered by the factor of the whole system; the answers
// after it stay those of the full rank.
TEST(Independence, ADependenceThroughALongChainAnswersAsTheFullRank) {
    Model m;
    for (int i = 0; i < 41; ++i) m.Line(0, i, 1, 0);
    m.Line(0, -5, 1, 0);
    DCM_fix(m.sys, m.ents[0].node);
    DCM_fix(m.sys, m.ents[41].node);
    for (int i = 0; i < 40; ++i) m.Relate(1, 0, {&m.ents[i], &m.ents[i + 1]});
    ASSERT_EQ(0, m.Evaluate()); // the solver's copy of the geometry read
    Script run(m);
    dcm::Independence check(*dcm::SystemOf(m.sys));
    run.Play(check,
             {{1, 0, {41, 40}, true},
              {0, 1, {39, 40}, true},
              {4, 0, {5, 35}, true},
              {0, 2, {38, 40}, true}},
             {false, true, false, true});
}

// A distance between two lines is the distance of the first line's placement point from the
// second line. The same distance again is dependent; the other way round it measures the second
// line's point from the first, a point elsewhere along the lines, so it is independent, and the
// two together hold the lines parallel: a parallel after them is dependent. Relations made while
// the search runs (not solved yet, so without a sense of their own) count with the sense their
// first solve will take: the same distance or right angle made again is dependent.
TEST(Independence, RelationsBetweenTwoLinesAnswerAsTheFullRank) {
    {
        Model m;
        m.Line(0, 0, 1, 0);
        m.Line(3, 1, 1, 0);
        m.Relate(0, 1, {&m.ents[0], &m.ents[1]});
        ASSERT_EQ(0, m.Evaluate()); // the solver's copy of the geometry read
        Script run(m);
        dcm::Independence check(*dcm::SystemOf(m.sys));
        run.Play(check,
                 {{0, 1, {0, 1}, true}, {0, 1, {1, 0}, true}, {0, 1, {1, 0}, true}, {4, 0, {0, 1}, true}},
                 {false, true, false, false});
    }
    {
        Model m;
        m.Line(0, 0, 1, 0);
        m.Line(3, 1, 0, 1);
        m.Line(0, 5, 1, 0);
        ASSERT_EQ(0, m.Evaluate());
        const double right = std::acos(-1.0) / 2;
        Script run(m);
        dcm::Independence check(*dcm::SystemOf(m.sys));
        run.Play(check,
                 {{1, right, {0, 1}, true},
                  {1, right, {0, 1}, true},
                  {0, 2, {2, 1}, true},
                  {0, 2, {2, 1}, true},
                  {0, 5, {0, 2}, true}},
                 {true, false, true, false, true});
    }
}

} // namespace CAE_TEST_FILE
