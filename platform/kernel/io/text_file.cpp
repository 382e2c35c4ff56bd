/*
 * Turns save values into whitespace-separated text and reads that text back one record at a time.
 * Output goes through put, which reports a failed write, while the value writers also advance the
 * inherited counters. Input goes through get, with one character of look-ahead shared by the word
 * and value readers. The text carries no type marks for numbers, so a caller must read values in
 * the order they were written, with read_header first and read_value until it returns false.
 */
#include "kernel/io/text_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/io/io_errors.h"

namespace {
// Accepts a word only if it is entirely a decimal integer that fits: "12x" fails because the end
// pointer stops at the x, and overflow fails through errno, which is why that is cleared first. On
// failure out keeps its old value.
bool parse_long(const std::string& w, long long& out) {
    if (w.empty() || w.size() > 24) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(w.c_str(), &end, 10);
    if (errno != 0 || end != w.c_str() + w.size()) return false;
    out = v;
    return true;
}
}  // namespace

TextFile::TextFile(FILE* fp) : fp_(fp) {
    if (!fp_) kernel_io_error(kernel_io_err::NO_FILE, "no file given");
}

// The FILE is not closed here; it stays with whoever passed it in.
TextFile::~TextFile() = default;

void TextFile::put(const char* s, std::size_t n) {
    if (n == 0) return;
    if (fwrite_unlocked(s, 1, n, fp_) != n && !write_failed_) {
        // Set before the error is raised, so a stream that keeps failing reports it once and later
        // failed writes pass quietly.
        write_failed_ = true;
        kernel_io_error(kernel_io_err::FILE_IO, "write failed");
    }
}

void TextFile::write_header(int h0, int h1, int h2, int h3) {
    char buf[96];
    const int n = std::snprintf(buf, sizeof buf, "%d %d %d %d\n", h0, h1, h2, h3);
    put(buf, static_cast<std::size_t>(n));
}

// A level above 1 joins the name to the next one with a hyphen, and level 1 ends the chain: "a" at
// level 2, then "b" at level 1, gives "a-b ".
void TextFile::write_id(const char* id, int level) {
    const std::size_t n = std::strlen(id);
    if (n == 0 || n > 255) kernel_io_error(kernel_io_err::ID_TOO_LONG, id);
    put(id, n);
    put(level > 1 ? "-" : " ", 1);
}

void TextFile::write_record_start(long index) {
    put_integer('-', index);
    count_record();
}

// A lead character, the integer in decimal and a space (printf's "%ld" without its cost).
void TextFile::put_integer(char lead, long v) {
    char buf[32];
    char* p = buf;
    if (lead) *p++ = lead;
    // to_chars adds no terminator, and the last byte of the buffer is held back for the space.
    p = std::to_chars(p, buf + sizeof buf - 1, v).ptr;
    *p++ = ' ';
    put(buf, static_cast<std::size_t>(p - buf));
}

void TextFile::write_terminator() { put("#\n", 2); }

void TextFile::write_long(long v) {
    put_integer(0, v);
    count_value();
}

void TextFile::write_double(double v) {
    // The characters of printf's "%.17g" (to_chars of a precision is defined as that, in the
    // "C" locale), at a fraction of its cost.
    char buf[48];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::general, 17);
    *r.ptr = ' ';
    put(buf, static_cast<std::size_t>(r.ptr + 1 - buf));
    count_value();
}

// The length prefix lets the text hold spaces, line breaks or "#" without confusing the reader: "a
// b" is written as "@3 a b ".
void TextFile::write_string(const char* s, std::size_t len) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "@%zu ", len);
    put(buf, static_cast<std::size_t>(n));
    put(s, len);
    put(" ", 1);
    count_value();
}

void TextFile::write_logical(bool v, const char* false_word, const char* true_word) {
    const char* w = v ? true_word : false_word;
    put(w, std::strlen(w));
    put(" ", 1);
    count_value();
}

void TextFile::write_enum(int v, const char* name) {
    if (name && *name) {
        put(name, std::strlen(name));
        put(" ", 1);
        count_value();
    } else {
        // write_long does its own counting, so the value is counted once on either branch.
        write_long(v);
    }
}

void TextFile::write_pointer(long index) {
    put_integer('$', index);
    count_value();
}

void TextFile::write_position(double x, double y, double z) {
    write_double(x);
    write_double(y);
    write_double(z);
}

void TextFile::write_vector(double x, double y, double z) { write_position(x, y, z); }

void TextFile::write_newline(int count) {
    for (int i = 0; i < count; ++i) put("\n", 1);
}

// ---------------------------------------------------------------------------------------------
int TextFile::get() {
    if (pushed_ != -2) {
        const int c = pushed_;
        pushed_ = -2;
        return c;
    }
    // The file is this reader's alone while it reads: no lock for each character.
    return getc_unlocked(fp_);
}

void TextFile::unget(int c) { pushed_ = c; }

bool TextFile::skip_space() {
    // The first non-space character is pushed back, so the caller still sees it.
    for (;;) {
        const int c = get();
        if (c == EOF) return false;
        if (!std::isspace(static_cast<unsigned char>(c))) {
            unget(c);
            return true;
        }
    }
}

std::string TextFile::word() {
    if (!skip_space()) kernel_io_error(kernel_io_err::TRUNCATED, "end of data inside a record");
    std::string w;
    for (;;) {
        const int c = get();
        if (c == EOF) break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            unget(c);
            break;
        }
        // Tested before the append: a word of exactly max_word characters passes, one more raises.
        // This bounds memory on damaged input.
        if (w.size() >= max_word) kernel_io_error(kernel_io_err::ID_TOO_LONG, "word too long");
        w.push_back(static_cast<char>(c));
    }
    return w;
}

// Reports bad input by returning false where word() would raise. Numbers before the bad one have
// already been stored in their outputs by then.
bool TextFile::read_header(int& h0, int& h1, int& h2, int& h3) {
    int* out[4] = {&h0, &h1, &h2, &h3};
    for (int* o : out) {
        if (!skip_space()) return false;
        std::string w;
        for (int c = get(); c != EOF && !std::isspace(static_cast<unsigned char>(c)); c = get()) {
            if (w.size() > 24) return false;
            w.push_back(static_cast<char>(c));
        }
        long long v = 0;
        if (!parse_long(w, v) || v < -2147483647LL || v > 2147483647LL) return false;
        *o = static_cast<int>(v);
    }
    return true;
}

std::string TextFile::read_record_start(long expected_index) {
    std::string w = word();
    // The digit after the hyphen tells an index from a type name. "-7 body" with 7 expected
    // returns "body"; without an index the first word is returned and no sequence check is made.
    if (w.size() > 1 && w[0] == '-' && std::isdigit(static_cast<unsigned char>(w[1]))) {
        long long idx = 0;
        if (!parse_long(w.substr(1), idx) || idx != expected_index)
            kernel_io_error(kernel_io_err::BAD_VALUE, "record index out of sequence");
        w = word();
    }
    return w;
}

// Returns false only at a lone "#", the end of the record. Numbers, logicals and enum names come
// back as plain words for the caller to convert.
bool TextFile::read_value(io_value& v) {
    if (!skip_space()) kernel_io_error(kernel_io_err::TRUNCATED, "end of data inside a record");
    const int c = get();
    if (c == '@') {
        std::string digits;
        int d = get();
        while (d != EOF && std::isdigit(static_cast<unsigned char>(d))) {
            if (digits.size() >= 10) kernel_io_error(kernel_io_err::BAD_VALUE, "string length too long");
            digits.push_back(static_cast<char>(d));
            d = get();
        }
        long long len = 0;
        // Exactly one space must follow the digits, since the text starts right after it. "@0 " is
        // valid and gives an empty string.
        if (digits.empty() || d != ' ' || !parse_long(digits, len))
            kernel_io_error(kernel_io_err::BAD_VALUE, "malformed string");
        v.kind = io_value::string;
        v.s.clear();
        // Read as the data come, in pieces: a length that promises more than the file holds
        // fails at its end without reserving memory for it. (The space after the length was the
        // last character taken: nothing is pushed back.)
        char chunk[4096];
        for (long long left = len; left > 0;) {
            // A length of 5000 is read as 4096 and then 904 bytes.
            const std::size_t k = left < static_cast<long long>(sizeof chunk) ? static_cast<std::size_t>(left) : sizeof chunk;
            if (fread_unlocked(chunk, 1, k, fp_) != k) kernel_io_error(kernel_io_err::TRUNCATED, "string cut short");
            v.s.append(chunk, k);
            left -= static_cast<long long>(k);
        }
        return true;
    }
    unget(c);
    std::string w = word();
    if (w == "#") return false;
    // The word has at least one character, because skip_space stopped at one. Only the number's
    // form is checked here, not whether such a record exists.
    if (w[0] == '$') {
        long long idx = 0;
        if (!parse_long(w.substr(1), idx)) kernel_io_error(kernel_io_err::BAD_VALUE, "malformed pointer");
        v.kind = io_value::pointer;
        v.i = idx;
        return true;
    }
    v.kind = io_value::word;
    v.s = std::move(w);
    return true;
}

int TextFile::read_id(char* buf, int size) {
    const std::string w = word();
    // With a size of zero or less the buffer must have room for max_word characters and the
    // terminator, as word() stops long before 32767.
    const std::size_t limit = size > 0 ? static_cast<std::size_t>(size - 1) : 32767;
    if (w.size() >= limit) kernel_io_error(kernel_io_err::ID_TOO_LONG, "identifier too long");
    std::memcpy(buf, w.c_str(), w.size() + 1);
    return static_cast<int>(w.size());
}
