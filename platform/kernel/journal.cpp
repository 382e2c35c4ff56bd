/*
 * Writes a replayable text log of kernel calls. The options object carries the journal name and
 * the on/off switch, while step counts live in one process-wide map keyed by name, so options
 * sharing a name share a file and its numbering. Starting truncates the file and resets the count;
 * journal_call and ending reopen it for append, so no handle stays open between calls.
 */
#include "kernel/journal.h"

#include <cstdio>
#include <map>

#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/io/save_restore.h"

namespace {

// Steps written per journal name since its journal was last started.
std::map<std::string, int>& Steps() {
    static std::map<std::string, int> steps;
    return steps;
}

const std::string& NameOf(const AcisOptions& ao) {
    static const std::string fallback = kernel_default_journal_name;
    return ao.journal_name().empty() ? fallback : ao.journal_name();
}

bool SaveOperand(const ENTITY* e, const std::string& file) {
    FILE* fp = std::fopen(file.c_str(), "w");
    if (!fp) return false;
    ENTITY_LIST list;
    list.add(const_cast<ENTITY*>(e));
    const bool ok = api_save_entity_list(fp, TRUE, list).ok();
    // fclose comes first so the file is closed even when the save failed; its result counts too,
    // because buffered data may only reach the disk here.
    return std::fclose(fp) == 0 && ok;
}

}  // namespace

outcome api_set_journal_name(const char* name, AcisOptions* ao) {
    if (!ao || !name || !*name) return outcome(kernel_err::BAD_ARGUMENT);
    ao->journal_name_ = name;
    return outcome(0);
}

std::string journal_file_name(const AcisOptions& ao) { return NameOf(ao) + ".jrl"; }

outcome api_start_journal(AcisOptions* ao) {
    if (!ao) return outcome(kernel_err::BAD_ARGUMENT);
    FILE* fp = std::fopen(journal_file_name(*ao).c_str(), "w");
    if (!fp) return outcome(kernel_err::SYSTEM_ERROR);
    std::fprintf(fp, "journal \"%s\"\n", NameOf(*ao).c_str());
    if (std::fclose(fp) != 0) return outcome(kernel_err::SYSTEM_ERROR);
    // Reached only once the header is written, so a failed start leaves the count and the switch
    // as they were. The next call becomes step 1.
    Steps()[NameOf(*ao)] = 0;
    ao->journal_on_ = true;
    return outcome(0);
}

outcome api_end_journal(AcisOptions* ao) {
    if (!ao) return outcome(kernel_err::BAD_ARGUMENT);
    if (!ao->journal_on_) return outcome(0);
    // Switched off before the file is opened, so journalling stops even when the closing line
    // cannot be written.
    ao->journal_on_ = false;
    FILE* fp = std::fopen(journal_file_name(*ao).c_str(), "a");
    if (!fp) return outcome(kernel_err::SYSTEM_ERROR);
    std::fprintf(fp, "end journal\n");
    return std::fclose(fp) == 0 ? outcome(0) : outcome(kernel_err::SYSTEM_ERROR);
}

void journal_call(const AcisOptions* ao, const char* call, std::initializer_list<const ENTITY*> operands,
                  const std::string& arguments) {
    if (!ao || !ao->journal_on()) return;
    const std::string& name = NameOf(*ao);
    const int step = ++Steps()[name];
    FILE* fp = std::fopen(journal_file_name(*ao).c_str(), "a");
    if (!fp) return;
    std::fprintf(fp, "call %d %s%s%s\n", step, call ? call : "", arguments.empty() ? "" : " ", arguments.c_str());
    int k = 0;
    for (const ENTITY* e : operands) {
        // Null operands are counted too, so k stays the position in the call.
        ++k;
        if (!e) {
            std::fprintf(fp, "  operand %d null\n", k);
            continue;
        }
        // With the name "acis_journal", step 3 and the second operand this gives
        // "acis_journal_3_2.sat".
        const std::string file = name + "_" + std::to_string(step) + "_" + std::to_string(k) + ".sat";
        std::fprintf(fp, "  operand %d %s%s\n", k, file.c_str(), SaveOperand(e, file) ? "" : " (not written)");
    }
    std::fclose(fp);
}
