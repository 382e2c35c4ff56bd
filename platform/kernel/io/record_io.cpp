/*
 * Passes typed values to the current file and turns the parsed values of a record back into typed
 * values. Both directions find their state through two static context pointers, which a save or
 * restore sets while it runs. A save context without a file is a dry run: ids are counted, entity
 * pointers are collected and other values are dropped. Reading takes values through one cursor
 * over the current record, so values must be read in the order in which they were written. A wrong
 * kind, a value out of range or a record that is too short raises through kernel_io_error, which
 * does not return.
 */
#include "kernel/io/record_io.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/attrib.h"
#include "kernel/entity.h"
#include "kernel/io/file_interface.h"
#include "kernel/io/io_context.h"
#include "kernel/io/io_errors.h"

// Returns the slot itself, not a copy, so that a caller can install a context and later put the
// former one back. There is one slot for the whole process, not one per thread.
io_save_context*& current_io_save() {
    static io_save_context* c = nullptr;
    return c;
}

io_restore_context*& current_io_restore() {
    static io_restore_context* c = nullptr;
    return c;
}

namespace {
// Null outside a save and also in a dry run, so writers that test only this result do nothing in
// either case.
FileInterface* out() {
    io_save_context* c = current_io_save();
    return c ? c->file : nullptr;
}
}  // namespace

// --- writing ---------------------------------------------------------------------------------
void entity_save_begin(const ENTITY* e) {
    io_save_context* c = current_io_save();
    if (!c || !c->file) return;
    // The index must already be in the context; save_all sets it before it saves each entity.
    if (c->sequence_numbers) c->file->write_record_start(c->current_index);
    (void)e;
}

void entity_save_end(const ENTITY* e) {
    (void)e;
    if (FileInterface* f = out()) f->write_terminator();
}

void write_id_level(const char* id, int level) {
    io_save_context* c = current_io_save();
    if (!c || !id) return;
    // In a dry run only the number of ids matters: probe takes a count above zero as the sign that
    // the entity writes a record.
    if (!c->file) {
        ++c->ids_written;
        return;
    }
    c->file->write_id(id, level);
}

void attrib_save_common(const ATTRIB* a) {
    write_id_level("attrib", 1);
    // The owner goes out as an ordinary pointer, so a dry run collects it too, and saving an
    // attribute brings in the entity it belongs to.
    write_ptr(a ? a->entity() : nullptr);
}

void write_int(int v) {
    if (FileInterface* f = out()) f->write_long(v);
}
void write_long(long v) {
    if (FileInterface* f = out()) f->write_long(v);
}
void write_real(double v) {
    if (FileInterface* f = out()) f->write_double(v);
}
void write_double(double v) { write_real(v); }
void write_position(const SPAposition& p) {
    if (FileInterface* f = out()) f->write_position(p.x(), p.y(), p.z());
}
void write_vector(const SPAvector& v) {
    if (FileInterface* f = out()) f->write_vector(v.x(), v.y(), v.z());
}
void write_unit_vector(const SPAunit_vector& v) {
    if (FileInterface* f = out()) f->write_vector(v.x(), v.y(), v.z());
}

void write_ptr(const ENTITY* e) {
    io_save_context* c = current_io_save();
    if (!c) return;
    if (!c->file) {
        // Null pointers are left out here, while repeats are kept; collect drops those.
        if (e && c->targets) c->targets->push_back(e);
        return;
    }
    // -1 stands for null and also for an entity that got no record, such as a deleted one, which
    // therefore reads back as null.
    long idx = -1;
    if (e && c->index) {
        auto it = c->index->find(e);
        if (it != c->index->end()) idx = it->second;
    }
    c->file->write_pointer(idx);
}

void write_string(const char* s) {
    if (FileInterface* f = out()) f->write_string(s ? s : "", s ? std::strlen(s) : 0);
}
void write_string(const std::string& s) {
    if (FileInterface* f = out()) f->write_string(s.data(), s.size());
}
void write_logical(logical v, const char* false_word, const char* true_word) {
    if (FileInterface* f = out()) f->write_logical(v, false_word, true_word);
}
void write_enum(int v, const char* name) {
    if (FileInterface* f = out()) f->write_enum(v, name);
}

void write_interval(const SPAinterval& i) {
    // Three values go out for every type, with 0.0 in place of a missing bound, because
    // read_interval reads three before it looks at the type. An interval bounded only below, at
    // 2.5, writes its type, 2.5 and 0.0.
    write_int(static_cast<int>(i.type()));
    write_real(i.bounded_below() ? i.start_pt() : 0.0);
    write_real(i.bounded_above() ? i.end_pt() : 0.0);
}

void write_transf(const SPAtransf& t) {
    // Nine matrix elements go out row by row, then the translation, the scaling and three flags.
    // read_transf depends on this order and on the same flag words.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) write_real(t.affine().element(r, k));
    write_vector(t.translation());
    write_real(t.scaling());
    write_logical(t.rotate(), "no_rotate", "rotate");
    write_logical(t.reflect(), "no_reflect", "reflect");
    write_logical(t.shear(), "no_shear", "shear");
}

// --- reading ---------------------------------------------------------------------------------
namespace {
io_restore_context& in() {
    // restore_all clears the record after its second pass, so a read that comes later raises here.
    io_restore_context* c = current_io_restore();
    if (!c || !c->record) kernel_io_error(kernel_io_err::NO_FILE);
    return *c;
}

const io_value& next_value() {
    io_restore_context& c = in();
    // The returned reference points into the record, so it holds only while the record's values
    // stay unchanged. The cursor moves before the caller checks the kind.
    if (c.pos >= c.record->values.size())
        kernel_io_error(kernel_io_err::RECORD_OVERRUN, c.record->chain.c_str());
    return c.record->values[c.pos++];
}

long long word_integer(const std::string& w) {
    // strtoll sets errno on overflow but does not clear it on success, hence the reset. The end
    // test rejects trailing text such as "12x"; an empty word would pass that test and needs its
    // own.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(w.c_str(), &end, 10);
    if (w.empty() || errno != 0 || end != w.c_str() + w.size())
        kernel_io_error(kernel_io_err::BAD_VALUE, "integer expected");
    return v;
}

double word_real(const std::string& w) {
    errno = 0;
    char* end = nullptr;
    // strtod also accepts "inf" and "nan", so a caller that needs a finite number must test for
    // it, as read_transf does.
    const double v = std::strtod(w.c_str(), &end);
    if (w.empty() || end != w.c_str() + w.size()) kernel_io_error(kernel_io_err::BAD_VALUE, "real expected");
    return v;
}

long long value_integer(const io_value& v) {
    if (v.kind == io_value::integer) return v.i;
    if (v.kind == io_value::word) return word_integer(v.s);
    kernel_io_error(kernel_io_err::BAD_VALUE, "integer expected");
}

double value_real(const io_value& v) {
    if (v.kind == io_value::real) return v.d[0];
    // An integer is a valid real, so a value stored as 1 reads as 1.0. The reverse does not hold:
    // value_integer refuses a real.
    if (v.kind == io_value::integer) return static_cast<double>(v.i);
    if (v.kind == io_value::word) return word_real(v.s);
    kernel_io_error(kernel_io_err::BAD_VALUE, "real expected");
}

void read_triple(io_value::kind_t kind, double out3[3]) {
    io_restore_context& c = in();
    // Looks at the kind without moving the cursor. One value of the wanted kind holds the whole
    // triple and moves the cursor by one; otherwise three separate numbers are read and it moves
    // by three.
    if (c.pos < c.record->values.size() && c.record->values[c.pos].kind == kind) {
        const io_value& v = next_value();
        for (int k = 0; k < 3; ++k) out3[k] = v.d[k];
        return;
    }
    for (int k = 0; k < 3; ++k) out3[k] = value_real(next_value());
}
}  // namespace

void attrib_restore_common(ATTRIB* a) {
    ENTITY* owner = read_ptr();
    // Only notes the owner's record index; restore_all attaches the attribute once all entities
    // exist. The pointer is read even when a is null, which keeps the cursor in step.
    if (a) in().attrib_owner[a] = decode_index(owner);
}

int read_int() {
    const long long v = value_integer(next_value());
    // Tested on the wide type, because the cast would change an out-of-range value without notice.
    if (v < INT_MIN || v > INT_MAX) kernel_io_error(kernel_io_err::BAD_VALUE, "integer out of range");
    return static_cast<int>(v);
}

long read_long() {
    const long long v = value_integer(next_value());
    if (v < LONG_MIN || v > LONG_MAX) kernel_io_error(kernel_io_err::BAD_VALUE, "integer out of range");
    return static_cast<long>(v);
}

double read_real() { return value_real(next_value()); }
double read_double() { return read_real(); }

SPAposition read_position() {
    double d[3];
    read_triple(io_value::position, d);
    return SPAposition(d[0], d[1], d[2]);
}

SPAvector read_vector() {
    double d[3];
    read_triple(io_value::vector, d);
    return SPAvector(d[0], d[1], d[2]);
}

SPAunit_vector read_unit_vector() {
    const SPAvector v = read_vector();
    return SPAunit_vector(v.x(), v.y(), v.z());
}

ENTITY* read_ptr() {
    const io_value& v = next_value();
    if (v.kind != io_value::pointer) kernel_io_error(kernel_io_err::BAD_VALUE, "pointer expected");
    if (v.i == -1) return nullptr;
    // The limit is the record count, not the number of entities made so far, so a pointer may name
    // a later record. With 5 records, 4 is accepted and 5 raises.
    if (v.i < 0 || v.i >= in().record_count) kernel_io_error(kernel_io_err::BAD_POINTER, "pointer to no record");
    // The result is a wrapped index, not an address, and must not be dereferenced before it is
    // resolved.
    return encode_index(static_cast<long>(v.i));
}

std::string read_std_string() {
    const io_value& v = next_value();
    if (v.kind != io_value::string) kernel_io_error(kernel_io_err::BAD_VALUE, "string expected");
    return v.s;
}

char* read_string(int& length) {
    const std::string s = read_std_string();
    if (s.size() > static_cast<std::size_t>(INT_MAX - 1)) kernel_io_error(kernel_io_err::BAD_VALUE, "string too long");
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    length = static_cast<int>(s.size());
    return p;
}

logical read_logical(const char* false_word, const char* true_word) {
    const io_value& v = next_value();
    if (v.kind == io_value::log_true) return TRUE;
    if (v.kind == io_value::log_false) return FALSE;
    if (v.kind == io_value::word) {
        if (true_word && v.s == true_word) return TRUE;
        if (false_word && v.s == false_word) return FALSE;
    }
    kernel_io_error(kernel_io_err::BAD_VALUE, "logical expected");
}

int read_enum(const char* const names[], int count) {
    const io_value& v = next_value();
    if (v.kind == io_value::word && names) {
        // Names are tried first, and a word that matches none must be a number. With a count of 3,
        // the word "2" gives 2 and "3" raises.
        for (int k = 0; k < count; ++k)
            if (names[k] && v.s == names[k]) return k;
    }
    const long long n = value_integer(v);
    if (n < 0 || n >= count) kernel_io_error(kernel_io_err::BAD_VALUE, "enumeration value out of range");
    return static_cast<int>(n);
}

SPAinterval read_interval() {
    const int type = read_int();
    const double lo = read_real();
    const double hi = read_real();
    // The cast below is meaningful only for a type inside this range; interval_empty is the one
    // that reaches the default case.
    if (type < interval_finite || type > interval_empty) kernel_io_error(kernel_io_err::BAD_VALUE, "interval type");
    switch (static_cast<interval_type>(type)) {
    case interval_finite: return SPAinterval(lo, hi);
    case interval_finite_below: return SPAinterval(interval_finite_below, lo, hi);
    case interval_finite_above: return SPAinterval(interval_finite_above, lo, hi);
    case interval_infinite: return SPAinterval(interval_infinite);
    default: return SPAinterval();
    }
}

SPAtransf read_transf() {
    SPAmatrix m;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m.set_element(r, k, read_real());
    const SPAvector tr = read_vector();
    const double scaling = read_real();
    const logical rot = read_logical("no_rotate", "rotate");
    const logical refl = read_logical("no_reflect", "reflect");
    const logical shear = read_logical("no_shear", "shear");
    if (!std::isfinite(scaling)) kernel_io_error(kernel_io_err::BAD_VALUE, "transform scaling");
    return restore_transf(m, tr, scaling, rot, refl, shear);
}

logical record_has_more() {
    // Outside a restore this answers false, where the readers would raise.
    io_restore_context* c = current_io_restore();
    return c && c->record && c->pos < c->record->values.size();
}

int current_save_version() {
    // A save context wins when both are set. During a restore the answer is the version of the
    // file being read, not the one chosen for saving.
    if (io_save_context* s = current_io_save()) return s->version;
    if (io_restore_context* r = current_io_restore()) return r->version;
    return 0;
}
