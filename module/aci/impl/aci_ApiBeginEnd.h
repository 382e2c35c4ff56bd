#pragma once
// The modifying bracket in split form, for modules outside the flat interface. The caller keeps
// three pointers (null at first) and passes their addresses to Init and Finalize:
//
//     aci_ErrorMarkRecord* mark = nullptr; aci_BBRecord* bb = nullptr; outcome* result = nullptr;
//     cax_ApiBeginEnd_Init(&mark, &bb, &result);
//     cax_ApiBeginEnd_InitTry();
//     try {
//         ... kernel work, usually through further cax_ functions ...
//         cax_ApiBeginEnd_FinalizeTry(0, 0);
//     } catch (...) {
//         int failed = 0;
//         cax_ApiBeginEnd_Catch(&failed, result);   // the bracket's board is then rolled back
//     }
//     cax_ApiBeginEnd_Finalize(&mark, &bb, &result);  // on every path
//
// Init leaves the call depth and the modifying-bracket depth raised until Finalize; the records
// come from the kernel's allocator. aci_ApiBeginEndScope below does the same with Finalize
// guaranteed by its destructor.
//
// No kernel header is included here.

struct aci_ErrorMarkRecord;
struct aci_BBRecord;
class outcome;

// Returns 0; 1 (and opens nothing) when an address is null.
int cax_ApiBeginEnd_Init(aci_ErrorMarkRecord** mark, aci_BBRecord** bb, outcome** result);
int cax_ApiBeginEnd_InitTry();
// update_from_bb when errorNumber is 0 and commit is 1.
int cax_ApiBeginEnd_FinalizeTry(int errorNumber, int commit);
// Marks the failure: *failed = 1 and the result becomes the kernel's generic API error.
int cax_ApiBeginEnd_Catch(int* failed, outcome* result);
// Closes what Init opened (a failed result rolls the board back), frees the records and sets
// the three pointers to null; then lowers the depths and runs the post-call hook at depth 0.
int cax_ApiBeginEnd_Finalize(aci_ErrorMarkRecord** mark, aci_BBRecord** bb, outcome** result);

class aci_ApiBeginEndScope {
public:
    aci_ApiBeginEndScope() { cax_ApiBeginEnd_Init(&m_mark, &m_bb, &m_result); }
    ~aci_ApiBeginEndScope() { cax_ApiBeginEnd_Finalize(&m_mark, &m_bb, &m_result); }
    aci_ApiBeginEndScope(const aci_ApiBeginEndScope&) = delete;
    aci_ApiBeginEndScope& operator=(const aci_ApiBeginEndScope&) = delete;

    // Marks the work failed (the board is rolled back at the end of the scope).
    void Fail() { cax_ApiBeginEnd_Catch(&m_failed, m_result); }
    bool Failed() const { return m_failed != 0; }

private:
    aci_ErrorMarkRecord* m_mark = nullptr;
    aci_BBRecord* m_bb = nullptr;
    outcome* m_result = nullptr;
    int m_failed = 0;
};
