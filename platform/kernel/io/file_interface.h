#pragma once
// FileInterface: the kernel's view of a save file. The saver writes records through the
// write_ operations; the restorer reads the header, the file information, and then each record
// as its type-name chain followed by values up to the record's terminator. TextFile (text form)
// and BinaryFile (tagged binary form) are the two encodings; a caller can derive its own (a
// stream into a database blob, for instance).
//
// Every read either delivers what was asked or raises a file error (sys_error with a number of
// io_errors.h); no read goes beyond the data.

#include <cstddef>
#include <string>

#include "kernel/io/io_value.h"
#include "kernel/kernel_start.h"

class FileInterface : public ACIS_OBJECT {
public:
    virtual ~FileInterface();

    // --- writing
    // The header: four integers in the kernel's order (save version encoded as major * 100 +
    // minor, number of records, number of listed entities, format flags).
    virtual void write_header(int h0, int h1, int h2, int h3) = 0;
    // One part of a type-name chain; level > 1 means more parts follow in this record.
    virtual void write_id(const char* id, int level) = 0;
    virtual void write_record_start(long index) { (void)index; }
    virtual void write_terminator() = 0;
    virtual void write_long(long v) = 0;
    virtual void write_double(double v) = 0;
    virtual void write_string(const char* s, std::size_t len) = 0;
    virtual void write_logical(bool v, const char* false_word, const char* true_word) = 0;
    virtual void write_enum(int v, const char* name) = 0;
    virtual void write_pointer(long index) = 0;   // -1: none
    virtual void write_position(double x, double y, double z) = 0;
    virtual void write_vector(double x, double y, double z) = 0;
    virtual void write_newline(int count = 1) { (void)count; }

    // --- reading
    // False when the data do not start with a valid header.
    virtual bool read_header(int& h0, int& h1, int& h2, int& h3) = 0;
    // The next record's type-name chain ("a-b-attrib"); checks the record index when the file
    // carries one. The end-of-data marker reads as its own text.
    virtual std::string read_record_start(long expected_index) = 0;
    // The next value of the record; false at its terminator.
    virtual bool read_value(io_value& v) = 0;
    // A chain of identifier parts into buf (size bytes, terminated); its length.
    virtual int read_id(char* buf, int size) = 0;

    // --- marks (a stream that cannot be rewound records nothing)
    virtual long set_mark() { return 0; }
    virtual long goto_mark(long mark) { return mark; }

    virtual bool unknown_types_ok() const { return true; }
    virtual const char* file_type_name() const = 0;
    virtual bool is_text() const = 0;
};

// The end-of-data marker that closes the records of a save file.
extern const char* const kernel_end_of_data_marker;
