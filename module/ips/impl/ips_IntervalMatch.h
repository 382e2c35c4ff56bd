#pragma once
// Interval matching over plain arrays: the element counts of the edges on opposite sides of every
// mapped quadrilateral face must add up to the same number (sides 0 and 2, sides 1 and 3). The
// counts are the columns of an integer program (ips_Model): a fixed or system-fixed edge keeps
// its count, a finer one keeps at least its user count, a free one at least 1; each face gives
// one row per pair of opposite sides; the objective keeps every count near its current one (the
// absolute change weighted by 1 / current count).
//
// Only edges that some face constrains enter a program, and the faces fall into independent
// groups (rows that share no edge), each solved as a program of its own. When a group has no
// solution, its elastic form (one penalised slack per face row) names the faces whose rows cannot
// hold. Nothing here touches a model: the geometric binding (ips_FaceMatch) maps a model's faces
// and densities onto these arrays and writes the result back.

#include <memory>
#include <string>
#include <vector>

#include "ips/impl/ips_Model.h"

// One edge: its current count, its user count, its seed status (cax_SeedStatus values: 1 free,
// 2 finer, 3 fixed; any other value counts as free) and whether the system fixed it.
struct ips_MatchEdge {
    int count = 1;
    int userCount = 1;
    int status = 1;
    bool systemFixed = false;
    // The fewest elements a count that may change takes (a curved edge's floor).
    int least = 1;
};

struct ips_MatchInput {
    int edgeCount = 0;
    const ips_MatchEdge* edges = nullptr;
    int faceCount = 0;
    // Side s (0..3) of face f holds the edge indices sideEdges[sideStart[4f + s]] up to (not
    // including) sideEdges[sideStart[4f + s + 1]]; 4 faceCount + 1 offsets. Sides 0/2 and 1/3
    // are opposite. An edge may appear on several sides and faces.
    const int* sideStart = nullptr;
    const int* sideEdges = nullptr;
    // Names of the faces and edges in the programs' row and column names (null: their indices).
    const int* faceIds = nullptr;
    const int* edgeIds = nullptr;
};

class ips_IntervalMatch {
public:
    // Checks the input (edge indices in range, every side with an edge, counts not negative)
    // and throws nex_TextException when it is bad; then sorts the face rows into groups (one
    // group of every row when `solveApart` is false: the same optimum, far slower on large
    // input, kept for comparison). The arrays must outlive the object.
    explicit ips_IntervalMatch(const ips_MatchInput& input, bool solveApart = true);
    ~ips_IntervalMatch();
    ips_IntervalMatch(const ips_IntervalMatch&) = delete;
    ips_IntervalMatch& operator=(const ips_IntervalMatch&) = delete;

    // The independent groups: their edges (ascending input indices) and the faces with a row in
    // them (ascending, each once).
    int NumGroups() const { return static_cast<int>(m_Groups.size()); }
    const std::vector<int>& GroupEdges(int group) const;
    std::vector<int> GroupFaces(int group) const;
    int GroupRowCount(int group) const;

    // The program of a group in the engine's text format: rows named "face<id>_sides_0_2" and
    // "face<id>_sides_1_3", count columns "e<id>".
    std::string ProgramText(int group) const;

    // Solves every group, posting the milestone "Propagating mesh seeds..." once. True when every
    // group has a solution: Counts() gives the new count of each edge (edges no face constrains
    // keep theirs). False otherwise: ConflictFaces() names the faces (input indices, ascending)
    // whose rows could not hold; it is empty only when the engine failed outright. Throws
    // uti_InterruptedException (kind 2) when the user stops a solve.
    bool Solve();
    const std::vector<int>& Counts() const { return m_Counts; }
    const std::vector<int>& ConflictFaces() const { return m_ConflictFaces; }

private:
    // One row of a face: +1 per edge on side a, -1 per edge on side b, repeated edges summed,
    // zero entries dropped.
    struct Row {
        int face;
        int pair;  // 0: sides 0/2, 1: sides 1/3
        std::vector<int> edges;
        std::vector<double> coefficients;
    };
    struct Group {
        std::vector<int> edges;
        std::vector<int> rows;
    };
    std::unique_ptr<ips_Model> BuildProgram(const Group& group, bool elastic) const;
    int FaceId(int face) const;
    int EdgeId(int edge) const;
    void FindConflicts(const Group& group);

    ips_MatchInput m_Input;
    std::vector<Row> m_Rows;
    std::vector<Group> m_Groups;
    std::vector<int> m_Counts;
    std::vector<int> m_ConflictFaces;
};
