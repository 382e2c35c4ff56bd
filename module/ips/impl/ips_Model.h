#pragma once
// ips_Model: an integer program of the seed solver, handed to the LP engine (lp_solve) when it is
// solved or written out. Columns (element counts and helper variables) have lower and upper
// bounds and an integer mark; rows are named equalities or inequalities over the columns; the
// objective is minimised.
//
// The engine prints nothing. A solve polls the user interrupt of the work-in-progress service
// while the engine works (its abort callback) and throws uti_InterruptedException (kind 2) when
// the user stops it; Solve throws mut_MesException "ERROR*** FAILED TO FIND A SOLUTION TO SEEDING
// CONSTRAINTS" when the engine finds no solution. Only ips_Model.cpp sees the engine's header.
//
// Columns and rows count from 0.

#include <string>
#include <vector>

class ips_Model {
public:
    enum RowKind { kEqual, kLessEqual, kGreaterEqual };
    enum Outcome {
        kSolved,      // an optimal (or, when the engine stopped early, a feasible) solution
        kInfeasible,  // no assignment satisfies the rows and bounds
        kFailed       // the engine gave up (numerical trouble, out of memory, unbounded)
    };

    // The text of the seed solver's failure.
    static const char* FailureText();
    // The milestone a solve posts.
    static const char* MilestoneText();
    // An upper bound that is no bound.
    static double Infinity();

    // `columns` continuous columns, bounds [0, infinity), objective 0.
    explicit ips_Model(int columns);
    ~ips_Model();
    ips_Model(const ips_Model&) = delete;
    ips_Model& operator=(const ips_Model&) = delete;

    int NumColumns() const { return static_cast<int>(m_Columns.size()); }
    int NumRows() const { return static_cast<int>(m_RowKinds.size()); }

    // A bad column index or crossed bounds throw nex_TextException.
    void SetBounds(int column, double lower, double upper);
    void SetLowerBound(int column, double lower);
    void SetUpperBound(int column, double upper);
    void SetInteger(int column, bool integer);
    void SetColumnName(int column, const std::string& name);
    // The objective coefficient of one column; the objective is minimised.
    void SetObjective(int column, double coefficient);
    // Appends a row: sum of values[i] * column columns[i] (kind) rhs; returns its index. A column
    // named twice adds up. Names are written out by Text(); an empty name gets the engine's own.
    int AddRow(const std::string& name, int count, const int* columns, const double* values, RowKind kind,
               double rhs);

    // Whether a solve posts the milestone (it does unless switched off: callers that solve many
    // small programs in one step post it once themselves).
    void SetPostMilestone(bool post) { m_PostMilestone = post; }

    // Solves; the solution is kept when the outcome is kSolved. Throws uti_InterruptedException
    // (kind 2) when the user stops the solve.
    Outcome Run();
    // Run, and mut_MesException with FailureText() unless it solved.
    void Solve();

    // After a solve: a column's value, all of them, the objective's value.
    double Value(int column) const;
    const std::vector<double>& Solution() const { return m_Solution; }
    double ObjectiveValue() const { return m_ObjectiveValue; }

    // The program in the engine's LP text format (write_LP).
    std::string Text() const;

private:
    friend struct ips_ModelEngine;
    struct Column {
        double lower = 0.0;
        double upper;
        double objective = 0.0;
        bool integer = false;
        std::string name;
    };
    void CheckColumn(int column) const;

    std::vector<Column> m_Columns;
    // Rows in compressed form: row r holds the entries [m_RowStart[r], m_RowStart[r + 1]).
    std::vector<int> m_RowStart{0};
    std::vector<int> m_Entries;
    std::vector<double> m_Values;
    std::vector<RowKind> m_RowKinds;
    std::vector<double> m_Rhs;
    std::vector<std::string> m_RowNames;
    std::vector<double> m_Solution;
    double m_ObjectiveValue = 0.0;
    bool m_PostMilestone = true;
};
