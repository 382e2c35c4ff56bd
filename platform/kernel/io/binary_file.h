#pragma once
// BinaryFile: the tagged binary form of save files. Every value is one tag byte followed by its
// data; numbers go through the raw writer with the swap flag 1 (little-endian on file), character
// data with the swap flag 0. Type-name chains are written part by part: tag 14 when more of the
// chain follows, 13 for the last part, then one length byte and the characters.
//
// A derived class supplies the raw reader and writer (a FILE, a callback into a database blob
// ...) and may replace the header and identifier forms.

#include <cstddef>
#include <string>

#include "kernel/io/summary_file_interface.h"

class BinaryFile : public SummaryFileInterface {
public:
    // Tags of the binary stream.
    enum tag : unsigned char {
        tag_char = 1,
        tag_short = 2,
        tag_long = 3,          // 4 bytes
        tag_float = 4,
        tag_double = 6,
        tag_string = 7,        // 4-byte length, then the characters
        tag_literal_string = 8,
        tag_false = 10,
        tag_true = 11,
        tag_pointer = 12,      // 4 bytes, -1 for none
        tag_id_last = 13,
        tag_id_more = 14,
        tag_subtype_start = 15,
        tag_subtype_end = 16,
        tag_terminator = 17,
        tag_position = 19,     // three doubles
        tag_vector = 20,
        tag_enum = 21,         // 4 bytes
        tag_long8 = 22         // 8 bytes (binary format 3 and above)
    };

    BinaryFile();
    ~BinaryFile() override;

    // --- raw transfer (the swap flag marks numbers)
    virtual std::size_t read(void* buffer, std::size_t length, int swap) = 0;
    virtual void write(const void* data, std::size_t length, int swap) = 0;

    // --- FileInterface
    void write_header(int h0, int h1, int h2, int h3) override;
    void write_id(const char* id, int level) override;
    void write_terminator() override;
    void write_long(long v) override;
    void write_double(double v) override;
    void write_string(const char* s, std::size_t len) override;
    void write_logical(bool v, const char* false_word, const char* true_word) override;
    void write_enum(int v, const char* name) override;
    void write_pointer(long index) override;
    void write_position(double x, double y, double z) override;
    void write_vector(double x, double y, double z) override;

    bool read_header(int& h0, int& h1, int& h2, int& h3) override;
    std::string read_record_start(long expected_index) override;
    bool read_value(io_value& v) override;
    int read_id(char* buf, int size) override;

    const char* file_type_name() const override { return "binary"; }
    bool is_text() const override { return false; }

    // --- tagged values
    void write_tagged(unsigned char t);
    void write_char(char c);
    void write_short(short v);
    void write_float(float v);
    void write_literal_string(const char* s);
    void write_subtype_start();
    void write_subtype_end();
    // The next tag (raises at the end of data).
    int read_type();
    // Reads exactly length bytes or raises the truncation error.
    void read_and_test(void* buffer, std::size_t length, int swap);
    // Reads the tag and raises unless it is t.
    void read_data_type(int t);
    bool test_type(int t);   // reads the next tag; true when it is t
    long read_long();
    double read_double();
    std::string read_string();
    bool read_logical();
    long read_pointer();   // a record index, -1 for none

    // The 15 characters that begin a binary save file of this kernel.
    static const char* const magic;

protected:
    // The header forms for the given 15 header characters (a stream that begins with a text of
    // its own writes and tests that one): the text with swap 0, then four 4-byte integers.
    void write_header_text(const char* text, int h0, int h1, int h2, int h3);
    // False, back at the mark, when the text or an integer is missing or differs.
    bool read_header_text(const char* text, int& h0, int& h1, int& h2, int& h3);

private:
    void write_number(unsigned char t, const void* data, std::size_t length);
};
