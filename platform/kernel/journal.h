#pragma once
// Journals of kernel calls. A journal is named in the options (api_set_journal_name; the
// kernel's default name "acis_journal" when none was set) and switched on and off with
// api_start_journal / api_end_journal. While it is on, every journalled call made with those
// options writes a step to the journal file "<name>.jrl" in the current folder: the call's name,
// its arguments other than entities, and the operands, each saved before the call as a kernel
// text save file "<name>_<step>_<operand>.sat" so that the call can be replayed. Starting a
// journal again starts the file afresh. Journalled calls: api_boolean, api_sweep_with_options.

#include <initializer_list>
#include <string>

#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"

class ENTITY;

inline constexpr const char* kernel_default_journal_name = "acis_journal";

outcome api_set_journal_name(const char* name, AcisOptions* ao);
outcome api_start_journal(AcisOptions* ao);
outcome api_end_journal(AcisOptions* ao);

// The journal file of the options' journal name.
std::string journal_file_name(const AcisOptions& ao);

// Writes one step when the options journal (nothing otherwise; never fails the call).
void journal_call(const AcisOptions* ao, const char* call, std::initializer_list<const ENTITY*> operands,
                  const std::string& arguments = std::string());
