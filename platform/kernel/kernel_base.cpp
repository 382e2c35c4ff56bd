/*
 * Turns kernel error numbers into texts and carries them to callers, by value in an outcome or by
 * throwing an acis_exception. Both can share one counted error_info, which sys_error and
 * interrupt_acis also put in a global slot. Other process-wide state here is the algorithmic
 * version, which a span replaces for its lifetime, the error depth and mark, and the interrupt
 * hooks. An interrupt sets a flag that makes ACISExceptionCheck throw until clear_acis_interrupted
 * resets it.
 */
#include "kernel/kernel_base.h"

#include <cstdio>
#include <thread>
#include <utility>

const message_module spaacis_api_errmod("api", 1000);
const message_module spaacis_errorbase_errmod("errorbase", 2000);
const message_module spaacis_kernel_errmod("kernel", 5000);
const message_module spaacis_insanity_errmod("insanity", 9000);
const message_module& spabase_errorbase_errmod = spaacis_errorbase_errmod;
static_assert(kernel_err::INTERRUPT == 2000 + 12, "the interrupt is message 12 of the error base");

namespace {

struct ErrText {
    err_mess_type number;
    const char* ident;
    const char* text;
};

const ErrText kErrTable[] = {
    {kernel_err::API_FAILED, "API_FAILED", "API call failed"},
    {kernel_err::NULL_ENTITY, "NULL_ENTITY", "null entity given"},
    {kernel_err::WRONG_TYPE, "WRONG_TYPE", "entity of the wrong type"},
    {kernel_err::BAD_ARGUMENT, "BAD_ARGUMENT", "invalid argument"},
    {kernel_err::NOT_SUPPORTED, "NOT_SUPPORTED", "operation not supported"},
    {kernel_err::BAD_OPTION, "BAD_OPTION", "unknown option or wrong option type"},
    {kernel_err::NO_STATE, "NO_STATE", "no such delta state"},
    {kernel_err::BAD_STATE, "BAD_STATE", "delta state not in the history stream"},
    {kernel_err::NOT_STARTED, "NOT_STARTED", "modeller not started"},
    {kernel_err::INTERRUPT, "INTERRUPT", "interrupt detected"},
    {kernel_err::SYSTEM_ERROR, "SYSTEM_ERROR", "system error"},
    {kernel_err::DEGENERATE, "DEGENERATE", "degenerate geometry"},
    {kernel_err::BAD_TOPOLOGY, "BAD_TOPOLOGY", "inconsistent topology"},
    {kernel_err::DELETED_ENTITY, "DELETED_ENTITY", "entity has been deleted"},
    {kernel_err::OPEN_SHELL, "OPEN_SHELL", "shell is open: it has free edges"},
    // kernel_err::BOOL_BAD_RESULT (ops_bool/bool_api.h)
    {5005, "BOOL_BAD_RESULT", "the Boolean's result has faults its operands did not have"},
    {kernel_err::CHECK_INSANE, "CHECK_INSANE", "entity check failed: entity too damaged to check"},
    {kernel_err::NO_MEMORY, "NO_MEMORY", "insufficient memory"},
    {kernel_err::EDGE_SELF_INTERSECT, "EDGE_SELF_INTERSECT", "edge self-intersects"},
};

const ErrText* find_entry(err_mess_type n) {
    for (const ErrText& e : kErrTable)
        if (e.number == n) return &e;
    return nullptr;
}

constexpr int kMajor = 17, kMinor = 0, kPoint = 0;

// A function-local static is built on first use, so code running in another file's static
// initialisation already gets a valid version.
AcisVersion& current_version() {
    static AcisVersion v(kMajor, kMinor, kPoint);
    return v;
}

error_info* g_global_info = nullptr;
int g_error_depth = 0;
error_save g_error_mark;
acis_interrupt_checker g_checker = nullptr;
bool g_interrupted = false;

}  // namespace

const char* find_err_mess(err_mess_type number) {
    if (number == 0) return "No error";
    const ErrText* e = find_entry(number);
    return e ? e->text : "unknown error";
}

const char* find_err_ident(err_mess_type number) {
    const ErrText* e = find_entry(number);
    return e ? e->ident : "";
}

// ---------------------------------------------------------------------------------------------
AcisVersion::AcisVersion() : major_(kMajor), minor_(kMinor), point_(kPoint) {}
AcisVersion::AcisVersion(int major, int minor, int point) : major_(major), minor_(minor), point_(point) {}

int get_major_version() { return kMajor; }
int get_minor_version() { return kMinor; }
int get_point_version() { return kPoint; }

AcisVersion GET_ALGORITHMIC_VERSION() { return current_version(); }

acis_version_span::acis_version_span() : saved_(current_version()) {}

// Saves the version in force before replacing it, so nested spans unwind in reverse order. A null
// pointer changes nothing and leaves active_ false, and the destructor then restores nothing.
acis_version_span::acis_version_span(const AcisVersion* version) : saved_(current_version()) {
    if (version) {
        current_version() = *version;
        active_ = true;
    }
}

acis_version_span::acis_version_span(const AcisVersion& version) : acis_version_span(&version) {}

acis_version_span::~acis_version_span() {
    if (active_) current_version() = saved_;
}

// ---------------------------------------------------------------------------------------------
error_info::error_info() = default;

// Only a null text falls back to the table; an empty string is kept as given. The entities are
// held as plain pointers, not owned.
error_info::error_info(err_mess_type number, const char* text, ENTITY* e0, ENTITY* e1)
    : number_(number), text_(text ? text : find_err_mess(number)), e0_(e0), e1_(e1) {}

error_info::~error_info() = default;

void error_info::add() { ++count_; }

// A new object starts at count 0, so its creator takes a reference with add() before handing it
// on. It must live on the heap, as the last remove() deletes it.
void error_info::remove() {
    if (--count_ <= 0) delete this;
}

outcome::outcome(err_mess_type number, error_info* info) : number_(number), info_(info) {
    if (info_) info_->add();
}

outcome::outcome(const outcome& o) : number_(o.number_), info_(o.info_) {
    if (info_) info_->add();
}

outcome& outcome::operator=(const outcome& o) {
    if (this == &o) return *this;
    if (o.info_) o.info_->add();
    if (info_) info_->remove();
    number_ = o.number_;
    info_ = o.info_;
    return *this;
}

outcome::~outcome() {
    if (info_) info_->remove();
}

void outcome::set_error_info(error_info* info) {
    // Adding first matters when info is the object already held: a count of 1 goes to 2 and back
    // to 1, while removing first would reach 0 and free it.
    if (info) info->add();
    if (info_) info_->remove();
    info_ = info;
}

void outcome::debug(const char* where) const {
    // Error 1001 with where "copy" prints "copy: 1001 : null entity given"; a null where drops the
    // prefix.
    std::fprintf(stderr, "%s%s%d : %s\n", where ? where : "", where ? ": " : "", number_,
                 find_err_mess(number_));
}

acis_exception::acis_exception(err_mess_type number, error_info* info) : number_(number), info_(info) {
    if (info_) info_->add();
}

// Throwing may copy the exception, so each copy counts its own reference and the information
// outlives the frame that raised it.
acis_exception::acis_exception(const acis_exception& o) : std::exception(o), number_(o.number_), info_(o.info_) {
    if (info_) info_->add();
}

acis_exception& acis_exception::operator=(const acis_exception& o) {
    if (this == &o) return *this;
    if (o.info_) o.info_->add();
    if (info_) info_->remove();
    number_ = o.number_;
    info_ = o.info_;
    return *this;
}

acis_exception::~acis_exception() {
    if (info_) info_->remove();
}

// Gives the table text of the number, not the text in the error_info, as a string literal that
// stays valid after the exception is gone.
const char* acis_exception::what() const noexcept { return find_err_mess(number_); }

void sys_error(err_mess_type number, error_info* info) {
    set_global_error_info(info);
    throw acis_exception(number, info);
}

void sys_error(err_mess_type number, ENTITY* e0, ENTITY* e1) {
    error_info* info = new error_info(number, nullptr, e0, e1);
    // This reference keeps info alive during the call. The inner sys_error adds one for the global
    // slot and one for the exception, making 3, and the catch block drops this one, leaving 2.
    info->add();
    try {
        sys_error(number, info);
    } catch (...) {
        info->remove();
        throw;
    }
}

void sys_warning(err_mess_type number) {
    (void)number;  // warnings are not collected by this kernel layer
}

void set_global_error_info(error_info* info) {
    if (info) info->add();
    if (g_global_info) g_global_info->remove();
    g_global_info = info;
}

// Adds no reference: a caller that keeps the pointer past the next set_global_error_info must call
// add() itself.
error_info* get_global_error_info() { return g_global_info; }

void error_begin() { ++g_error_depth; }

void error_end() {
    if (g_error_depth > 0) --g_error_depth;
}

int error_depth() { return g_error_depth; }

error_save& get_error_mark() { return g_error_mark; }

void ACISExceptionCheck(const char* where) {
    (void)where;
    // An interrupt requested while no kernel work was running is raised at the next API entry.
    if (g_interrupted) sys_error(kernel_err::INTERRUPT);
}

acis_interrupt_checker set_acis_interrupt_checker(acis_interrupt_checker checker) {
    // After the swap the parameter holds the former checker, so the caller can put it back later.
    std::swap(g_checker, checker);
    return checker;
}

acis_interrupt_checker get_acis_interrupt_checker() { return g_checker; }

namespace {
acis_interrupt_query g_query = nullptr;
std::thread::id g_queryThread;
}  // namespace

void set_acis_interrupt_query(acis_interrupt_query query) {
    g_query = query;
    g_queryThread = std::this_thread::get_id();
}

// The tests run left to right, so the query is called only when one is set and this is its thread.
bool acis_interrupt_asked() { return g_query && std::this_thread::get_id() == g_queryThread && g_query(); }

void acis_check_interrupt(const char* where) {
    if (g_checker) g_checker(where ? where : "");
}

void interrupt_acis(const char* text) {
    g_interrupted = true;
    // Null and empty text both become the table's "interrupt detected".
    error_info* info = new error_info(kernel_err::INTERRUPT, text && *text ? text : nullptr);
    info->add();
    acis_exception ex(kernel_err::INTERRUPT, info);
    // The exception holds its own reference by now, so the creator's can go: the count runs 1, 2,
    // then 1, and the global slot makes it 2.
    info->remove();
    set_global_error_info(ex.get_error_info());
    throw ex;
}

logical acis_interrupted() { return g_interrupted ? TRUE : FALSE; }

void clear_acis_interrupted() { g_interrupted = false; }
