#pragma once
// TextFile: the text form of save files over a runtime-library FILE. Records are written one per
// line: an optional "-index", the type-name chain ("a-b-attrib"), the values and "#". Numbers are
// written in full precision ("%.17g"), strings as "@length text", pointers as "$index".

#include <cstdio>
#include <string>

#include "kernel/io/summary_file_interface.h"

class TextFile : public SummaryFileInterface {
public:
    explicit TextFile(FILE* fp);
    ~TextFile() override;

    void write_header(int h0, int h1, int h2, int h3) override;
    void write_id(const char* id, int level) override;
    void write_record_start(long index) override;
    void write_terminator() override;
    void write_long(long v) override;
    void write_double(double v) override;
    void write_string(const char* s, std::size_t len) override;
    void write_logical(bool v, const char* false_word, const char* true_word) override;
    void write_enum(int v, const char* name) override;
    void write_pointer(long index) override;
    void write_position(double x, double y, double z) override;
    void write_vector(double x, double y, double z) override;
    void write_newline(int count = 1) override;

    bool read_header(int& h0, int& h1, int& h2, int& h3) override;
    std::string read_record_start(long expected_index) override;
    bool read_value(io_value& v) override;
    int read_id(char* buf, int size) override;

    const char* file_type_name() const override { return "text"; }
    bool is_text() const override { return true; }

    // The longest word the reader accepts (identifiers, numbers).
    static constexpr std::size_t max_word = 4096;

private:
    void put(const char* s, std::size_t n);
    void put_integer(char lead, long v);   // lead (none: 0), the decimal digits, a space
    int get();                     // next character or EOF
    void unget(int c);
    bool skip_space();             // false at the end of data
    std::string word();            // the next whitespace-delimited word (raises at the end)
    FILE* fp_;
    int pushed_ = -2;              // one character of look-ahead (-2: none)
    bool write_failed_ = false;
};
