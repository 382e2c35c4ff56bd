/*
 * Encodes the values of a save file as tags with data and decodes them again, over the raw read
 * and write that a derived class supplies. Single numbers go out through write_number, while
 * strings, identifiers and point triples write their tag and data themselves. On the way in,
 * read_value turns a tag into an io_value, and typed readers such as read_long call it and raise
 * when the kind does not fit. The header integers carry no tags, so their reader has to follow the
 * writer's layout exactly.
 */
#include "kernel/io/binary_file.h"

#include <cstdint>
#include <cstring>

#include "kernel/io/io_errors.h"
#include "kernel/options.h"

// Fifteen bytes are written and compared, without the closing null, so a replacement text must
// keep this length.
const char* const BinaryFile::magic = "CAE KernelBinry";   // 15 characters

BinaryFile::BinaryFile() = default;
BinaryFile::~BinaryFile() = default;

void BinaryFile::write_tagged(unsigned char t) { write(&t, 1, 1); }

// The data go out in one write, since the swap flag marks a single number whose bytes may have to
// be reordered together. A 4-byte long of 5 becomes the bytes 3, 5, 0, 0, 0.
void BinaryFile::write_number(unsigned char t, const void* data, std::size_t length) {
    write_tagged(t);
    write(data, length, 1);
    count_value();
}

void BinaryFile::write_header(int h0, int h1, int h2, int h3) { write_header_text(magic, h0, h1, h2, h3); }

void BinaryFile::write_header_text(const char* text, int h0, int h1, int h2, int h3) {
    write(text, 15, 0);
    // With the text before them, these untagged integers make a header of 15 + 4 * 4 = 31 bytes.
    const std::int32_t v[4] = {h0, h1, h2, h3};
    for (std::int32_t x : v) write(&x, 4, 1);
}

// Splits the text at its dashes, which are not stored; read_id puts them back. At level 1,
// "a-b-attrib" becomes 14 1 "a", 14 1 "b", 13 6 "attrib". At a higher level the last part also
// gets tag 14, so that the reader goes on with the parts of the next call.
void BinaryFile::write_id(const char* id, int level) {
    const char* p = id;
    for (;;) {
        const char* dash = std::strchr(p, '-');
        const std::size_t n = dash ? static_cast<std::size_t>(dash - p) : std::strlen(p);
        // The length has to fit the single byte below; the test comes before the tag, so nothing
        // of an oversized part is written.
        if (n > 255) kernel_io_error(kernel_io_err::ID_TOO_LONG, "identifier part longer than 255 characters");
        write_tagged((dash || level > 1) ? tag_id_more : tag_id_last);
        const unsigned char len = static_cast<unsigned char>(n);
        write(&len, 1, 1);
        write(p, n, 0);
        if (!dash) break;
        p = dash + 1;
    }
}

void BinaryFile::write_terminator() {
    write_tagged(tag_terminator);
    count_record();
}

void BinaryFile::write_long(long v) {
    // Without the option, or with a count of 2, the value 5 takes tag 3 and 4 bytes, but
    // 3000000000 in a 64-bit long takes tag 22 and 8 bytes. read_value gives an integer for both
    // tags, so one file may mix them.
    const option_header* fmt = find_option("binary_format");
    // Format 3 and above write every long in 8 bytes; older formats 4 bytes, unless the value
    // does not fit (it is never cut short).
    if ((fmt && fmt->count() >= 3) || v < INT32_MIN || v > INT32_MAX) {
        const std::int64_t x = v;
        write_number(tag_long8, &x, 8);
    } else {
        const std::int32_t x = static_cast<std::int32_t>(v);
        write_number(tag_long, &x, 4);
    }
}

void BinaryFile::write_double(double v) { write_number(tag_double, &v, 8); }

// The caller's length is stored and no null is looked for, so a string with null characters in it
// comes back whole.
void BinaryFile::write_string(const char* s, std::size_t len) {
    write_tagged(tag_string);
    const std::uint32_t n = static_cast<std::uint32_t>(len);
    write(&n, 4, 1);
    write(s, len, 0);
    count_value();
}

// Unlike write_string, this ends at the first null. read_value delivers both forms as the same
// string kind.
void BinaryFile::write_literal_string(const char* s) {
    write_tagged(tag_literal_string);
    const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(s));
    write(&n, 4, 1);
    write(s, n, 0);
    count_value();
}

void BinaryFile::write_logical(bool v, const char*, const char*) {
    // The tag itself is the value: no data follow it, and the two words do not reach the stream.
    write_tagged(v ? tag_true : tag_false);
    count_value();
}

void BinaryFile::write_enum(int v, const char*) {
    const std::int32_t x = v;
    write_number(tag_enum, &x, 4);
}

void BinaryFile::write_pointer(long index) {
    const std::int32_t x = static_cast<std::int32_t>(index);
    write_number(tag_pointer, &x, 4);
}

void BinaryFile::write_position(double x, double y, double z) {
    write_tagged(tag_position);
    const double v[3] = {x, y, z};
    // One write per number, because a swap must reverse the bytes within a double and not across
    // all three. The triple counts as one value and takes 1 + 3 * 8 = 25 bytes.
    for (double d : v) write(&d, 8, 1);
    count_value();
}

void BinaryFile::write_vector(double x, double y, double z) {
    write_tagged(tag_vector);
    const double v[3] = {x, y, z};
    for (double d : v) write(&d, 8, 1);
    count_value();
}

void BinaryFile::write_char(char c) { write_number(tag_char, &c, 1); }
void BinaryFile::write_short(short v) { write_number(tag_short, &v, 2); }
void BinaryFile::write_float(float v) { write_number(tag_float, &v, 4); }
void BinaryFile::write_subtype_start() { write_tagged(tag_subtype_start); }
void BinaryFile::write_subtype_end() { write_tagged(tag_subtype_end); }

// ---------------------------------------------------------------------------------------------
void BinaryFile::read_and_test(void* buffer, std::size_t length, int swap) {
    // An identifier part may be empty, and then the raw reader is not called at all.
    if (length == 0) return;
    if (read(buffer, length, swap) != length) kernel_io_error(kernel_io_err::TRUNCATED, "binary data cut short");
}

int BinaryFile::read_type() {
    unsigned char t = 0;
    read_and_test(&t, 1, 1);
    return t;
}

void BinaryFile::read_data_type(int t) {
    if (read_type() != t) kernel_io_error(kernel_io_err::BAD_TAG, "unexpected tag");
}

// The tag is consumed even when it does not match; a caller that wants to look at it again needs a
// mark from before the call.
bool BinaryFile::test_type(int t) { return read_type() == t; }

bool BinaryFile::read_header(int& h0, int& h1, int& h2, int& h3) {
    return read_header_text(magic, h0, h1, h2, h3);
}

bool BinaryFile::read_header_text(const char* text, int& h0, int& h1, int& h2, int& h3) {
    // Returning to the mark lets a caller try another form on the same stream. A stream that keeps
    // the do-nothing marks of FileInterface stays where the failed read left it.
    const long mark = set_mark();
    char m[15];
    if (read(m, 15, 0) != 15 || std::memcmp(m, text, 15) != 0) {
        goto_mark(mark);
        return false;
    }
    // The results are stored one at a time, so after a failure some may already have changed; they
    // count only when the function returns true.
    int* out[4] = {&h0, &h1, &h2, &h3};
    for (int* o : out) {
        std::int32_t x = 0;
        if (read(&x, 4, 1) != 4) {
            goto_mark(mark);
            return false;
        }
        *o = x;
    }
    return true;
}

int BinaryFile::read_id(char* buf, int size) {
    // A size of 4096 gives the limit 4095, and the tests below then allow 4094 characters and the
    // null. With a size of zero or less, the caller's buffer must have room for 32767 bytes.
    const int limit = size > 0 ? size - 1 : 32767;
    int len = 0;
    for (;;) {
        const int t = read_type();
        if (t != tag_id_last && t != tag_id_more) kernel_io_error(kernel_io_err::BAD_TAG, "identifier expected");
        unsigned char n = 0;
        read_and_test(&n, 1, 1);
        if (len + n >= limit) kernel_io_error(kernel_io_err::ID_TOO_LONG, "identifier too long");
        read_and_test(buf + len, n, 0);
        len += n;
        if (t == tag_id_last) break;
        // Room for the dash is checked apart from the part before it, since another part is still
        // to come.
        if (len + 1 >= limit) kernel_io_error(kernel_io_err::ID_TOO_LONG, "identifier too long");
        buf[len++] = '-';
    }
    buf[len] = '\0';
    return len;
}

// Binary records carry no index, so the expected one is ignored. A text with dashes, such as
// kernel_end_of_data_marker, comes back from its parts unchanged.
std::string BinaryFile::read_record_start(long) {
    char buf[4096];
    const int n = read_id(buf, sizeof buf);
    return std::string(buf, static_cast<std::size_t>(n));
}

// Takes a char, short, enum or long of either size, because read_value makes an integer of them
// all. A terminator is an error here.
long BinaryFile::read_long() {
    io_value v;
    if (!read_value(v) || v.kind != io_value::integer) kernel_io_error(kernel_io_err::BAD_TAG, "integer expected");
    return static_cast<long>(v.i);
}

// An integer is accepted and converted, so a stored 3 reads as 3.0.
double BinaryFile::read_double() {
    io_value v;
    if (!read_value(v) || (v.kind != io_value::real && v.kind != io_value::integer))
        kernel_io_error(kernel_io_err::BAD_TAG, "real expected");
    return v.kind == io_value::real ? v.d[0] : static_cast<double>(v.i);
}

std::string BinaryFile::read_string() {
    io_value v;
    if (!read_value(v) || v.kind != io_value::string) kernel_io_error(kernel_io_err::BAD_TAG, "string expected");
    return v.s;
}

bool BinaryFile::read_logical() {
    io_value v;
    if (!read_value(v) || (v.kind != io_value::log_true && v.kind != io_value::log_false))
        kernel_io_error(kernel_io_err::BAD_TAG, "logical expected");
    return v.kind == io_value::log_true;
}

long BinaryFile::read_pointer() {
    io_value v;
    if (!read_value(v) || v.kind != io_value::pointer) kernel_io_error(kernel_io_err::BAD_TAG, "pointer expected");
    return static_cast<long>(v.i);
}

// Fills just the fields that belong to the kind found; the others keep what an earlier call left
// in them, and a terminator leaves v untouched. Callers must therefore look at the kind before the
// data.
bool BinaryFile::read_value(io_value& v) {
    const int t = read_type();
    switch (t) {
    case tag_terminator:
        return false;
    case tag_char: {
        // Explicitly signed, so that the byte 255 reads as -1 whatever the platform's plain char
        // is.
        signed char c = 0;
        read_and_test(&c, 1, 1);
        v.kind = io_value::integer;
        v.i = c;
        return true;
    }
    case tag_short: {
        std::int16_t x = 0;
        read_and_test(&x, 2, 1);
        v.kind = io_value::integer;
        v.i = x;
        return true;
    }
    case tag_long:
    case tag_enum: {
        std::int32_t x = 0;
        read_and_test(&x, 4, 1);
        v.kind = io_value::integer;
        v.i = x;
        return true;
    }
    case tag_long8: {
        std::int64_t x = 0;
        read_and_test(&x, 8, 1);
        v.kind = io_value::integer;
        v.i = x;
        return true;
    }
    case tag_pointer: {
        std::int32_t x = 0;
        read_and_test(&x, 4, 1);
        v.kind = io_value::pointer;
        v.i = x;
        return true;
    }
    case tag_float: {
        float x = 0;
        read_and_test(&x, 4, 1);
        v.kind = io_value::real;
        v.d[0] = x;
        return true;
    }
    case tag_double: {
        read_and_test(&v.d[0], 8, 1);
        v.kind = io_value::real;
        return true;
    }
    case tag_string:
    case tag_literal_string: {
        std::uint32_t n = 0;
        read_and_test(&n, 4, 1);
        v.kind = io_value::string;
        v.s.clear();
        // In pieces, so that a length that promises more than the data hold fails at their end
        // without reserving memory for it.
        char chunk[4096];
        std::uint32_t left = n;
        while (left > 0) {
            // A length of 5000 is read as 4096 and then 904 bytes.
            const std::size_t k = left < sizeof chunk ? left : sizeof chunk;
            read_and_test(chunk, k, 0);
            v.s.append(chunk, k);
            left -= static_cast<std::uint32_t>(k);
        }
        return true;
    }
    case tag_true:
    case tag_false:
        v.kind = t == tag_true ? io_value::log_true : io_value::log_false;
        return true;
    case tag_position:
    case tag_vector:
        for (double& d : v.d) read_and_test(&d, 8, 1);
        v.kind = t == tag_position ? io_value::position : io_value::vector;
        return true;
    case tag_subtype_start:
        v.kind = io_value::subtype_start;
        return true;
    case tag_subtype_end:
        v.kind = io_value::subtype_end;
        return true;
    default:
        // Identifier tags 13 and 14 end here too: a type name is not a value. This call has to
        // raise, as no result is returned after it.
        kernel_io_error(kernel_io_err::BAD_TAG, "unknown tag in binary data");
    }
}
