/*
 * Turns the opposite sides of each four-sided face into equality rows over edge counts and solves
 * them as integer programs. The constructor checks the input, builds the rows and sorts them into
 * groups that share edges. BuildProgram then writes a group as an ips_Model, in a plain form that
 * looks for new counts or an elastic form that looks for blame. Solve runs the plain form of each
 * group and, where that fails, FindConflicts runs the elastic one. All of them rely on one column
 * order: the group's counts come first, in the order of its edge list, and the helper columns
 * follow.
 */
#include "ips/impl/ips_IntervalMatch.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numeric>
#include <utility>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_TextException.h"

namespace {

const char* const kSource = "ips/impl/ips_IntervalMatch";

void BadInput(const char* text) { nex_TextException(atr_String(text)).Throw(kSource, __LINE__); }

// Union-find over the edges: the edges of one row end in one set.
int Root(std::vector<int>& parent, int e) {
    // A root is its own parent. Each step also points the visited edge at its grandparent, which
    // shortens later lookups: with the chain 5, 3, 1, edge 5 is hung directly on 1 and the walk
    // ends there.
    while (parent[e] != e) {
        parent[e] = parent[parent[e]];
        e = parent[e];
    }
    return e;
}

// BuildProgram asks this both when it counts the columns and when it hands them out; the two
// places must agree or the column numbers run past the model.
bool Fixed(const ips_MatchEdge& e) { return e.status == 3 || e.systemFixed; }

// Names of the programs' rows and columns ("face12_sides_0_2", "e7_up").
std::string Name(const char* format, int id, const char* suffix = "") {
    // A name that does not fit is cut to 63 characters, never written past the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, id, suffix);
    return buffer;
}

// A slack or a change counts from half an element on (the engine's values are not exact).
constexpr double kHalf = 0.5;

}  // namespace

ips_IntervalMatch::ips_IntervalMatch(const ips_MatchInput& input, bool solveApart) : m_Input(input) {
    // The counts are checked before the pointers, and the pointers before the loops below read
    // through them; null arrays are accepted only where the matching count is zero.
    if (input.edgeCount < 0 || input.faceCount < 0) BadInput("ips_IntervalMatch: negative edge or face count");
    if ((input.edgeCount > 0 && !input.edges) || (input.faceCount > 0 && (!input.sideStart || !input.sideEdges)))
        BadInput("ips_IntervalMatch: missing arrays");
    for (int e = 0; e < input.edgeCount; ++e)
        if (input.edges[e].count < 0 || input.edges[e].userCount < 0)
            BadInput("ips_IntervalMatch: negative element count");
    for (int k = 0; k < 4 * input.faceCount; ++k) {
        // The comparison refuses an empty side and also offsets that run backwards.
        if (input.sideStart[k + 1] <= input.sideStart[k]) BadInput("ips_IntervalMatch: a face side without an edge");
        for (int i = input.sideStart[k]; i < input.sideStart[k + 1]; ++i)
            if (input.sideEdges[i] < 0 || input.sideEdges[i] >= input.edgeCount)
                BadInput("ips_IntervalMatch: edge index out of range");
    }

    // The rows.
    std::vector<std::pair<int, double>> entries;
    for (int f = 0; f < input.faceCount; ++f)
        for (int pair = 0; pair < 2; ++pair) {
            entries.clear();
            // Face 2 has its sides at 8 to 11, so its pair 1 compares sides 9 and 11.
            const int a = 4 * f + pair, b = 4 * f + pair + 2;
            for (int i = input.sideStart[a]; i < input.sideStart[a + 1]; ++i) entries.emplace_back(input.sideEdges[i], 1.0);
            for (int i = input.sideStart[b]; i < input.sideStart[b + 1]; ++i)
                entries.emplace_back(input.sideEdges[i], -1.0);
            // Sorting brings the repeats of an edge together, so that the loop below can add them
            // up, and leaves the row's edges ascending.
            std::sort(entries.begin(), entries.end());
            Row row{f, pair, {}, {}};
            for (std::size_t i = 0; i < entries.size();) {
                double sum = 0.0;
                const int edge = entries[i].first;
                for (; i < entries.size() && entries[i].first == edge; ++i) sum += entries[i].second;
                // The sums are made of +1 and -1 and are therefore exact, so comparing with zero
                // needs no tolerance. An edge twice on side a and once on side b comes to 1 and
                // stays in the row.
                if (sum != 0.0) {
                    row.edges.push_back(edge);
                    row.coefficients.push_back(sum);
                }
            }
            // An edge met equally often on both sides (a seam) constrains nothing.
            if (!row.edges.empty()) m_Rows.push_back(std::move(row));
        }

    // The groups: rows joined by shared edges.
    std::vector<int> parent(static_cast<std::size_t>(input.edgeCount));
    std::iota(parent.begin(), parent.end(), 0);
    auto join = [&parent](int a, int b) {
        const int ra = Root(parent, a), rb = Root(parent, b);
        // The smaller root wins, so a set is always represented by its lowest edge index.
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    };
    // All edges of a row are tied to its first edge, which is enough to put them in one set. Rows
    // that meet in an edge thereby end in the same set.
    for (std::size_t r = 0; r < m_Rows.size(); ++r) {
        for (std::size_t i = 1; i < m_Rows[r].edges.size(); ++i) join(m_Rows[r].edges[0], m_Rows[r].edges[i]);
        // Tying every row to the first one yields a single group.
        if (!solveApart) join(m_Rows[0].edges[0], m_Rows[r].edges[0]);
    }
    std::vector<int> groupOfRoot(static_cast<std::size_t>(input.edgeCount), -1);
    std::vector<char> constrained(static_cast<std::size_t>(input.edgeCount), 0);
    for (std::size_t r = 0; r < m_Rows.size(); ++r) {
        const int root = Root(parent, m_Rows[r].edges[0]);
        // A group is opened when its first row turns up, so groups are numbered by their first row
        // and the rows inside each group stay ascending. GroupFaces depends on that order to drop
        // repeats with one pass.
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = NumGroups();
            m_Groups.emplace_back();
        }
        m_Groups[groupOfRoot[root]].rows.push_back(static_cast<int>(r));
        for (int e : m_Rows[r].edges) constrained[e] = 1;
    }
    // Walking the edges upwards leaves each group's edge list ascending, which the binary search
    // in BuildProgram needs. Edges without a row join no group, and their sets have no group
    // number to look up.
    for (int e = 0; e < input.edgeCount; ++e)
        if (constrained[e]) m_Groups[groupOfRoot[Root(parent, e)]].edges.push_back(e);
}

ips_IntervalMatch::~ips_IntervalMatch() = default;

int ips_IntervalMatch::FaceId(int face) const { return m_Input.faceIds ? m_Input.faceIds[face] : face; }

int ips_IntervalMatch::EdgeId(int edge) const { return m_Input.edgeIds ? m_Input.edgeIds[edge] : edge; }

const std::vector<int>& ips_IntervalMatch::GroupEdges(int group) const {
    if (group < 0 || group >= NumGroups()) BadInput("ips_IntervalMatch: group index out of range");
    return m_Groups[group].edges;
}

std::vector<int> ips_IntervalMatch::GroupFaces(int group) const {
    // Called only for its range check; the returned list is not used.
    GroupEdges(group);
    std::vector<int> faces;
    for (int r : m_Groups[group].rows) faces.push_back(m_Rows[r].face);
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());  // rows go face by face
    return faces;
}

int ips_IntervalMatch::GroupRowCount(int group) const {
    GroupEdges(group);
    return static_cast<int>(m_Groups[group].rows.size());
}

// Columns: the group's counts first (in the order of group.edges); then, in the plain form, an
// upward and a downward change per edge that may change, tied to its count by a row and weighted
// by 1 / current count in the objective; in the elastic form a pair of slacks per face row, each
// of weight 1, and no objective on the counts.
std::unique_ptr<ips_Model> ips_IntervalMatch::BuildProgram(const Group& group, bool elastic) const {
    const int n = static_cast<int>(group.edges.size());
    // The model's column count is settled at construction, so the helper columns must be counted
    // beforehand. Five edges, one of them fixed, and three rows make 5 + 2 * 4 = 13 columns in the
    // plain form and 5 + 2 * 3 = 11 in the elastic one.
    int columns = n;
    if (elastic) {
        columns += 2 * static_cast<int>(group.rows.size());
    } else {
        for (int e : group.edges)
            if (!Fixed(m_Input.edges[e])) columns += 2;
    }
    auto model = std::make_unique<ips_Model>(columns);
    // Solve posts the milestone once for all groups.
    model->SetPostMilestone(false);

    // Local column of each edge of the group.
    std::vector<std::pair<int, int>> local;
    local.reserve(group.edges.size());
    for (int i = 0; i < n; ++i) local.emplace_back(group.edges[i], i);  // group.edges is ascending
    auto columnOf = [&local](int edge) {
        // Positions are never negative, so the pair with -1 sorts just before the edge's own entry
        // and the search lands on it. The edge must belong to the group, as there is no check for
        // a miss.
        return std::lower_bound(local.begin(), local.end(), std::make_pair(edge, -1))->second;
    };

    for (int i = 0; i < n; ++i) {
        const ips_MatchEdge& e = m_Input.edges[group.edges[i]];
        model->SetColumnName(i, Name("e%d%s", EdgeId(group.edges[i])));
        model->SetInteger(i, true);
        // A fixed count is pinned by equal bounds, and its floor plays no part. A finer edge with
        // user count 6 and floor 4 starts at 6, a free one with the same numbers at 4; neither has
        // an upper limit.
        if (Fixed(e))
            model->SetBounds(i, e.count, e.count);
        else if (e.status == 2)
            model->SetLowerBound(i, std::max({e.userCount, e.least, 1}));
        else
            model->SetLowerBound(i, std::max(e.least, 1));
    }

    // Helper columns are handed out from here on in strictly rising order; FindConflicts computes
    // the slack columns from that order.
    int next = n;
    std::vector<int> cols;
    std::vector<double> vals;
    for (int r : group.rows) {
        const Row& row = m_Rows[r];
        cols.clear();
        vals.clear();
        for (std::size_t k = 0; k < row.edges.size(); ++k) {
            cols.push_back(columnOf(row.edges[k]));
            vals.push_back(row.coefficients[k]);
        }
        const char* pair = row.pair == 0 ? "_sides_0_2" : "_sides_1_3";
        const std::string name = Name("face%d%s", FaceId(row.face), pair);
        // The slacks let a row hold although its sides differ. With 6 elements on side a against 4
        // on side b the row sums to 2, so the "_under" slack becomes 2 and "_over" stays 0.
        if (elastic) {
            for (int s = 0; s < 2; ++s) {
                std::string slack = name;
                slack.append(s == 0 ? "_over" : "_under");
                model->SetColumnName(next, slack);
                model->SetObjective(next, 1.0);
                cols.push_back(next++);
                vals.push_back(s == 0 ? 1.0 : -1.0);
            }
        }
        model->AddRow(name, static_cast<int>(cols.size()), cols.data(), vals.data(), ips_Model::kEqual, 0.0);
    }
    if (elastic) return model;

    for (int i = 0; i < n; ++i) {
        const ips_MatchEdge& e = m_Input.edges[group.edges[i]];
        if (Fixed(e)) continue;
        const int id = EdgeId(group.edges[i]);
        // Changing a count of 10 by one costs 0.1, a count of 2 costs 0.5, so long edges give way
        // first. A current count of 0 is weighted as 1 to avoid dividing by zero.
        const double weight = 1.0 / std::max(e.count, 1);
        const int up = next++, down = next++;
        model->SetColumnName(up, Name("e%d%s", id, "_up"));
        model->SetColumnName(down, Name("e%d%s", id, "_down"));
        model->SetObjective(up, weight);
        model->SetObjective(down, weight);
        // The row reads count - up + down = current count. Going from 4 to 6 makes up 2 and down
        // 0; since both cost something, the optimum never raises both at once.
        const int c[3] = {i, up, down};
        const double v[3] = {1.0, -1.0, 1.0};
        model->AddRow(Name("e%d%s", id, "_change"), 3, c, v, ips_Model::kEqual, e.count);
    }
    return model;
}

std::string ips_IntervalMatch::ProgramText(int group) const {
    GroupEdges(group);
    return BuildProgram(m_Groups[group], false)->Text();
}

void ips_IntervalMatch::FindConflicts(const Group& group) {
    std::unique_ptr<ips_Model> model = BuildProgram(group, true);
    const int n = static_cast<int>(group.edges.size());
    std::vector<int> faces;
    // If the elastic program is not solved either, no face is added and Solve decides what to
    // report.
    if (model->Run() == ips_Model::kSolved) {
        for (std::size_t k = 0; k < group.rows.size(); ++k) {
            // Row k has its two slacks at n + 2k and n + 2k + 1, k being the position within the
            // group. With 5 edges, the second row reads columns 7 and 8.
            const double slack = model->Value(n + 2 * static_cast<int>(k)) + model->Value(n + 2 * static_cast<int>(k) + 1);
            if (slack >= kHalf) faces.push_back(m_Rows[group.rows[k]].face);
        }
    }
    m_ConflictFaces.insert(m_ConflictFaces.end(), faces.begin(), faces.end());
}

bool ips_IntervalMatch::Solve() {
    cmdC_WIP::Get().Milestone(atr_String(ips_Model::MilestoneText()));
    m_ConflictFaces.clear();
    std::vector<int> counts(static_cast<std::size_t>(m_Input.edgeCount));
    // Starting from the current counts leaves the edges outside every group as they are.
    for (int e = 0; e < m_Input.edgeCount; ++e) counts[e] = m_Input.edges[e].count;

    bool solved = true;
    // The loop goes on after a failed group, so that one call collects the conflicts of all
    // groups.
    for (const Group& group : m_Groups) {
        std::unique_ptr<ips_Model> model = BuildProgram(group, false);
        const ips_Model::Outcome outcome = model->Run();
        if (outcome == ips_Model::kSolved) {
            // The first columns follow group.edges. Rounding is needed because the engine may
            // return 3.9999999 for 4, which a plain cast would turn into 3.
            for (std::size_t i = 0; i < group.edges.size(); ++i)
                counts[group.edges[i]] = static_cast<int>(std::lround(model->Value(static_cast<int>(i))));
            continue;
        }
        solved = false;
        // The size beforehand shows afterwards whether FindConflicts blamed anybody.
        const std::size_t before = m_ConflictFaces.size();
        FindConflicts(group);
        // The engine called the rows infeasible but its elastic form blamed none: every face of
        // the group is suspect.
        if (outcome == ips_Model::kInfeasible && m_ConflictFaces.size() == before) {
            // The loop variable refers into m_Groups, so its distance from the start of the vector
            // is the group's index.
            const std::vector<int> faces = GroupFaces(static_cast<int>(&group - m_Groups.data()));
            m_ConflictFaces.insert(m_ConflictFaces.end(), faces.begin(), faces.end());
        }
    }
    // A face can come in twice, through both of its rows, and these may even lie in different
    // groups. Sorting first lets unique remove the repeats.
    std::sort(m_ConflictFaces.begin(), m_ConflictFaces.end());
    m_ConflictFaces.erase(std::unique(m_ConflictFaces.begin(), m_ConflictFaces.end()), m_ConflictFaces.end());
    // The result is all or nothing: one failed group also discards the counts found for the
    // others.
    if (solved) m_Counts = std::move(counts);
    else m_Counts.clear();
    return solved;
}
