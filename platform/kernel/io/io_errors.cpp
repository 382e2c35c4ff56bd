/*
 * Gives the text for each file error number and raises such errors through sys_error, with an
 * optional detail after a colon: BAD_POINTER with "wire owner" reads "invalid entity reference in
 * save file: wire owner".
 */
#include "kernel/io/io_errors.h"

#include <string>

const message_module spaacis_fileio_errmod("fileio", 7000);

const char* kernel_io_err_text(err_mess_type number) {
    switch (number) {
    case kernel_io_err::FILE_IO: return "file input or output failed";
    case kernel_io_err::ID_TOO_LONG: return "identifier too long";
    case kernel_io_err::BAD_HEADER: return "not a kernel save file: bad header";
    case kernel_io_err::TRUNCATED: return "unexpected end of data in save file";
    case kernel_io_err::UNKNOWN_TYPE: return "unknown entity type in save file";
    case kernel_io_err::BAD_TAG: return "unexpected tag in save file";
    case kernel_io_err::BAD_VALUE: return "invalid value in save file";
    case kernel_io_err::BAD_POINTER: return "invalid entity reference in save file";
    case kernel_io_err::BAD_TOPOLOGY: return "inconsistent topology in save file";
    case kernel_io_err::BAD_VERSION: return "save version not supported";
    case kernel_io_err::NO_FILE: return "no save or restore in progress";
    case kernel_io_err::BAD_GEOMETRY: return "invalid geometry in save file";
    case kernel_io_err::RECORD_OVERRUN: return "read beyond the end of a record";
    default: return nullptr;
    }
}

void kernel_io_error(err_mess_type number, const char* detail) {
    // A number outside the table has a null text, which must not reach std::string, so
    // find_err_mess supplies the message instead.
    std::string text = kernel_io_err_text(number) ? kernel_io_err_text(number) : find_err_mess(number);
    if (detail && *detail) text += std::string(": ") + detail;
    // sys_error leaves by throwing, so the use taken by add() is given back in the catch block
    // before the exception goes on.
    error_info* info = new error_info(number, text.c_str());
    info->add();
    try {
        sys_error(number, info);
    } catch (...) {
        info->remove();
        throw;
    }
}
