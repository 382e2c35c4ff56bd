#pragma once
// Error numbers of the kernel's file input and output (save files, restore, record readers).
// Message i of the file module is spaacis_fileio_errmod.message_code(i).

#include "kernel/kernel_base.h"

extern const message_module spaacis_fileio_errmod;   // base 7000

namespace kernel_io_err {
constexpr err_mess_type FILE_IO = 7000;            // generic read or write failure
constexpr err_mess_type ID_TOO_LONG = 7001;        // identifier part or text too long
constexpr err_mess_type BAD_HEADER = 7002;         // not a kernel save file / header unreadable
constexpr err_mess_type TRUNCATED = 7003;          // the data end before the file says
constexpr err_mess_type UNKNOWN_TYPE = 7004;       // record of an entity type nobody restores
constexpr err_mess_type BAD_TAG = 7005;            // a tag other than the one expected
constexpr err_mess_type BAD_VALUE = 7006;          // a value of the wrong kind or out of range
constexpr err_mess_type BAD_POINTER = 7007;        // a pointer to no record or to a wrong type
constexpr err_mess_type BAD_TOPOLOGY = 7008;       // restored links do not form valid topology
constexpr err_mess_type BAD_VERSION = 7009;        // save version the kernel cannot read/write
constexpr err_mess_type NO_FILE = 7010;            // no open file / no current save or restore
constexpr err_mess_type BAD_GEOMETRY = 7011;       // geometry data that do not make a curve/surface
constexpr err_mess_type RECORD_OVERRUN = 7012;     // a reader asked for more than its record holds
}  // namespace kernel_io_err

// The text of a file error number (null when the number is not one of them).
const char* kernel_io_err_text(err_mess_type number);

// Raises a file error (sys_error) with its text, and an optional detail.
[[noreturn]] void kernel_io_error(err_mess_type number, const char* detail = nullptr);
