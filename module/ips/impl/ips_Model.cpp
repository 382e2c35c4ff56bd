// The one source that talks to lp_solve: its header defines some 1,800 macros (TRUE, LE, REAL
// ...), so it stays here.
#include "ips/impl/ips_Model.h"

#include <lpsolve/lp_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_InterruptedException.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

const char* const kSource = "ips/impl/ips_Model";

// The engine's program, released on every path.
class LpHandle {
public:
    explicit LpHandle(lprec* lp) : m_Lp(lp) {}
    ~LpHandle() {
        // Build may have returned null, in which case there is nothing to release.
        if (m_Lp) delete_lp(m_Lp);
    }
    // A copy would release the same program twice.
    LpHandle(const LpHandle&) = delete;
    LpHandle& operator=(const LpHandle&) = delete;
    lprec* Get() const { return m_Lp; }

private:
    lprec* m_Lp;
};

// What the abort callback found: a user interrupt, or a failure of the poll itself.
struct AbortState {
    bool interrupted = false;
    std::exception_ptr failure;
};

// The engine calls this during a solve, with the AbortState that Run registered. An exception must
// not travel through the engine's C code, so it is stored here and thrown again by Run; a nonzero
// return asks the engine to stop.
int __WINAPI PollInterrupt(lprec*, void* handle) {
    AbortState* state = static_cast<AbortState*>(handle);
    try {
        if (cmdC_WIP::Get().Interrupted()) state->interrupted = true;
    } catch (...) {
        state->failure = std::current_exception();
    }
    return (state->interrupted || state->failure) ? TRUE : FALSE;
}

void BadInput(const char* text) { nex_TextException(atr_String(text)).Throw(kSource, __LINE__); }

}  // namespace

const char* ips_Model::FailureText() { return "ERROR*** FAILED TO FIND A SOLUTION TO SEEDING CONSTRAINTS"; }

const char* ips_Model::MilestoneText() { return "Propagating mesh seeds..."; }

// The engine's own value for infinity, so a column that keeps it as upper bound is open above.
double ips_Model::Infinity() { return DEF_INFINITE; }

ips_Model::ips_Model(int columns) {
    if (columns < 0) BadInput("ips_Model: negative column count");
    m_Columns.resize(static_cast<std::size_t>(columns));
    // Column gives its upper bound no starting value, so it has to be filled in here.
    for (Column& c : m_Columns) c.upper = Infinity();
}

ips_Model::~ips_Model() = default;

void ips_Model::CheckColumn(int column) const {
    if (column < 0 || column >= NumColumns()) BadInput("ips_Model: column index out of range");
}

void ips_Model::SetBounds(int column, double lower, double upper) {
    CheckColumn(column);
    // Equal bounds are allowed; they pin a column to one value.
    if (lower > upper) BadInput("ips_Model: lower bound above the upper bound");
    m_Columns[column].lower = lower;
    m_Columns[column].upper = upper;
}

void ips_Model::SetLowerBound(int column, double lower) {
    CheckColumn(column);
    // The new bound is checked against the other one as it stands. Moving a column from [5, 5] to
    // [8, 8] therefore takes one SetBounds call, since raising the lower bound alone would throw.
    SetBounds(column, lower, m_Columns[column].upper);
}

void ips_Model::SetUpperBound(int column, double upper) {
    CheckColumn(column);
    SetBounds(column, m_Columns[column].lower, upper);
}

void ips_Model::SetInteger(int column, bool integer) {
    CheckColumn(column);
    m_Columns[column].integer = integer;
}

void ips_Model::SetColumnName(int column, const std::string& name) {
    CheckColumn(column);
    m_Columns[column].name = name;
}

void ips_Model::SetObjective(int column, double coefficient) {
    CheckColumn(column);
    m_Columns[column].objective = coefficient;
}

int ips_Model::AddRow(const std::string& name, int count, const int* columns, const double* values, RowKind kind,
                      double rhs) {
    // All checks come before the first append, so a refused row leaves the model as it was.
    if (count < 0 || (count > 0 && (!columns || !values))) BadInput("ips_Model: bad row entries");
    for (int i = 0; i < count; ++i) CheckColumn(columns[i]);
    // The engine takes each column once per row.
    std::vector<std::pair<int, double>> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) entries.emplace_back(columns[i], values[i]);
    // After sorting by column the repeats lie side by side. Columns 4, 1, 4 with values 1, 2, -1
    // are stored as the single entry 2 on column 1, because the two values on column 4 cancel.
    std::sort(entries.begin(), entries.end(),
              [](const std::pair<int, double>& a, const std::pair<int, double>& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < entries.size();) {
        const int column = entries[i].first;
        double sum = 0.0;
        for (; i < entries.size() && entries[i].first == column; ++i) sum += entries[i].second;
        if (sum != 0.0) {
            m_Entries.push_back(column);
            m_Values.push_back(sum);
        }
    }
    // The end of this row is the start of the next, so the array holds one offset more than there
    // are rows. A row whose entries all cancelled still gets its index, with an empty range.
    m_RowStart.push_back(static_cast<int>(m_Entries.size()));
    m_RowKinds.push_back(kind);
    m_Rhs.push_back(rhs);
    m_RowNames.push_back(name);
    // The row's kind is already stored, so NumRows counts the new row too.
    return NumRows() - 1;
}

// Hands a model's description to the engine.
struct ips_ModelEngine {
    // The engine's program for the model; null when the engine refused it.
    static lprec* Build(const ips_Model& m) {
        // The program starts with every column and no row; the rows are appended below.
        lprec* lp = make_lp(0, m.NumColumns());
        if (!lp) return nullptr;
        set_verbose(lp, NEUTRAL);
        set_minim(lp);
        // Rows go in faster in row mode; nothing else may be set while it is on.
        set_add_rowmode(lp, TRUE);
        std::vector<int> cols;
        std::vector<REAL> vals;
        for (int r = 0; r < m.NumRows(); ++r) {
            cols.clear();
            vals.clear();
            for (int k = m.m_RowStart[r]; k < m.m_RowStart[r + 1]; ++k) {
                // The engine numbers columns from 1, the model from 0; rows are shifted the same
                // way when they are named.
                cols.push_back(m.m_Entries[k] + 1);
                vals.push_back(m.m_Values[k]);
            }
            const ips_Model::RowKind kind = m.m_RowKinds[r];
            const int type = kind == ips_Model::kEqual ? EQ : (kind == ips_Model::kLessEqual ? LE : GE);
            // No LpHandle owns the program yet, so a refused row must release it here.
            if (!add_constraintex(lp, static_cast<int>(cols.size()), vals.data(), cols.data(), type, m.m_Rhs[r])) {
                delete_lp(lp);
                return nullptr;
            }
        }
        set_add_rowmode(lp, FALSE);
        for (int r = 0; r < m.NumRows(); ++r)
            if (!m.m_RowNames[r].empty()) set_row_name(lp, r + 1, const_cast<char*>(m.m_RowNames[r].c_str()));
        // The engine's objective array has one slot before the first column; it stays 0, and
        // column c goes to slot c + 1.
        std::vector<REAL> objective(static_cast<std::size_t>(m.NumColumns()) + 1, 0.0);
        for (int c = 0; c < m.NumColumns(); ++c) {
            const ips_Model::Column& col = m.m_Columns[c];
            objective[c + 1] = col.objective;
            set_lowbo(lp, c + 1, col.lower);
            set_upbo(lp, c + 1, col.upper);
            if (col.integer) set_int(lp, c + 1, TRUE);
            if (!col.name.empty()) set_col_name(lp, c + 1, const_cast<char*>(col.name.c_str()));
        }
        set_obj_fn(lp, objective.data());
        return lp;
    }
};

ips_Model::Outcome ips_Model::Run() {
    // The former result is dropped first, so a solve that fails or is interrupted leaves no old
    // solution behind for Value to return.
    m_Solution.clear();
    m_ObjectiveValue = 0.0;
    if (m_PostMilestone) cmdC_WIP::Get().Milestone(atr_String(MilestoneText()));

    LpHandle lp(ips_ModelEngine::Build(*this));
    if (!lp.Get()) return kFailed;

    AbortState abort;
    // The engine keeps only the address of the state, which must stay valid until solve returns.
    put_abortfunc(lp.Get(), PollInterrupt, &abort);
    const int status = solve(lp.Get());
    // A failed poll stops the engine just as the user does, so it is checked first; otherwise its
    // exception would be reported as an interrupt.
    if (abort.failure) std::rethrow_exception(abort.failure);
    if (abort.interrupted || status == USERABORT) uti_InterruptedException(2).Throw(kSource, __LINE__);

    switch (status) {
        case OPTIMAL:
        case SUBOPTIMAL:
        case PRESOLVED: {
            m_Solution.assign(static_cast<std::size_t>(NumColumns()), 0.0);
            // A model without columns has nothing to fetch, and its empty vector need not have a
            // buffer to pass.
            if (NumColumns() > 0 && !get_variables(lp.Get(), m_Solution.data())) {
                m_Solution.clear();
                return kFailed;
            }
            m_ObjectiveValue = get_objective(lp.Get());
            return kSolved;
        }
        case INFEASIBLE:
            return kInfeasible;
        default:
            return kFailed;
    }
}

void ips_Model::Solve() {
    if (Run() != kSolved) mut_ThrowMesException(FailureText(), kSource, __LINE__);
}

double ips_Model::Value(int column) const {
    CheckColumn(column);
    // The solution is empty before the first Run and after any Run that did not end in kSolved.
    if (m_Solution.empty()) BadInput("ips_Model: no solution");
    return m_Solution[column];
}

std::string ips_Model::Text() const {
    // The engine's program is built anew just for the text, so writing it out leaves a kept
    // solution alone. A refused program or stream gives an empty string.
    LpHandle lp(ips_ModelEngine::Build(*this));
    if (!lp.Get()) return std::string();

    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    if (!out) return std::string();
    write_LP(lp.Get(), out);
    // The memory stream sets buffer and size reliably only once it is flushed or closed, so it is
    // closed before they are read. The buffer then belongs to the caller and is released with
    // free.
    std::fclose(out);
    std::string text(buffer ? buffer : "", size);
    std::free(buffer);
    return text;
}
