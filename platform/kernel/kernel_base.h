#pragma once
// Basic vocabulary of the solid-modelling kernel layer: the logical type, versions, error
// numbers and texts, error information, outcomes, kernel exceptions, error marks and the
// interrupt machinery.

#include <cstdint>
#include <exception>
#include <string>

using logical = bool;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef int err_mess_type;

// ---------------------------------------------------------------------------------------------
// Error numbers. Each message module owns a block of numbers; message_code(i) gives the kernel
// error number of message i of the module.
class message_module {
public:
    constexpr message_module(const char* name, int base) : name_(name), base_(base) {}
    err_mess_type message_code(int index) const { return base_ + index; }
    const char* module() const { return name_; }

private:
    const char* name_;
    int base_;
};

extern const message_module spaacis_api_errmod;    // generic API errors (base 1000)
extern const message_module spaacis_errorbase_errmod;  // interrupts and system errors
// The error-base module under its base-library name (the same module; message 12 is the
// interrupt).
extern const message_module& spabase_errorbase_errmod;
extern const message_module spaacis_kernel_errmod;  // entity and topology errors
extern const message_module spaacis_insanity_errmod;  // findings of the entity checks

// Numbers the callers test for.
namespace kernel_err {
constexpr err_mess_type API_FAILED = 1000;         // message 0 of the API module
constexpr err_mess_type NULL_ENTITY = 1001;
constexpr err_mess_type WRONG_TYPE = 1002;
constexpr err_mess_type BAD_ARGUMENT = 1003;
constexpr err_mess_type NOT_SUPPORTED = 1004;
constexpr err_mess_type BAD_OPTION = 1005;
constexpr err_mess_type NO_STATE = 1006;
constexpr err_mess_type BAD_STATE = 1007;
constexpr err_mess_type NOT_STARTED = 1008;
constexpr err_mess_type INTERRUPT = 2012;          // user interrupt: message 12 of the error base
constexpr err_mess_type SYSTEM_ERROR = 2001;
constexpr err_mess_type CHECK_INSANE = 6015;       // entity too broken to check
constexpr err_mess_type NO_MEMORY = 8008;          // out of memory
constexpr err_mess_type EDGE_SELF_INTERSECT = 78034;
constexpr err_mess_type DEGENERATE = 5001;
constexpr err_mess_type BAD_TOPOLOGY = 5002;
constexpr err_mess_type DELETED_ENTITY = 5003;
constexpr err_mess_type OPEN_SHELL = 5004;        // a solid's shell has free edges
}  // namespace kernel_err

// The text of an error number ("No error" for 0, "unknown error" for a number not in the table).
const char* find_err_mess(err_mess_type number);
const char* find_err_ident(err_mess_type number);   // symbolic name, "" when unknown

// ---------------------------------------------------------------------------------------------
// Versions.
class AcisVersion {
public:
    AcisVersion();                       // the kernel's own current version
    AcisVersion(int major, int minor, int point);
    int major_version() const { return major_; }
    int minor_version() const { return minor_; }
    int point_version() const { return point_; }
    int encoded() const { return major_ * 10000 + minor_ * 100 + point_; }
    bool operator==(const AcisVersion& o) const { return encoded() == o.encoded(); }
    bool operator!=(const AcisVersion& o) const { return encoded() != o.encoded(); }
    bool operator<(const AcisVersion& o) const { return encoded() < o.encoded(); }
    bool operator<=(const AcisVersion& o) const { return encoded() <= o.encoded(); }
    bool operator>(const AcisVersion& o) const { return encoded() > o.encoded(); }
    bool operator>=(const AcisVersion& o) const { return encoded() >= o.encoded(); }

private:
    int major_, minor_, point_;
};

int get_major_version();
int get_minor_version();
int get_point_version();

// The algorithmic version the kernel routines follow now.
AcisVersion GET_ALGORITHMIC_VERSION();

// Scope that makes the kernel behave as a given version until it ends (spans nest).
class acis_version_span {
public:
    acis_version_span();                       // no change of version
    explicit acis_version_span(const AcisVersion* version);
    explicit acis_version_span(const AcisVersion& version);
    ~acis_version_span();
    acis_version_span(const acis_version_span&) = delete;
    acis_version_span& operator=(const acis_version_span&) = delete;

private:
    AcisVersion saved_;
    bool active_ = false;
};

// ---------------------------------------------------------------------------------------------
// Error information: reference counted; add() takes a reference, remove() drops one and frees
// the object at zero.
class ENTITY;
class error_info {
public:
    error_info();
    explicit error_info(err_mess_type number, const char* text = nullptr, ENTITY* e0 = nullptr,
                        ENTITY* e1 = nullptr);
    virtual ~error_info();
    void add();
    void remove();
    int use_count() const { return count_; }
    err_mess_type error_number() const { return number_; }
    const std::string& text() const { return text_; }
    ENTITY* entity(int i) const { return i == 0 ? e0_ : (i == 1 ? e1_ : nullptr); }

private:
    int count_ = 0;
    err_mess_type number_ = 0;
    std::string text_;
    ENTITY* e0_ = nullptr;
    ENTITY* e1_ = nullptr;
};

// The result of a kernel call: an error number (0 = success) and optional error information.
class outcome {
public:
    outcome(err_mess_type number = 0, error_info* info = nullptr);
    outcome(const outcome& o);
    outcome& operator=(const outcome& o);
    ~outcome();
    logical ok() const { return number_ == 0; }
    err_mess_type error_number() const { return number_; }
    error_info* get_error_info() const { return info_; }
    void set_error_info(error_info* info);
    logical encountered_errors() const { return number_ != 0; }
    void debug(const char* where = nullptr) const;

private:
    err_mess_type number_;
    error_info* info_;
};

// The kernel's error, thrown by sys_error and caught by the API brackets.
class acis_exception : public std::exception {
public:
    acis_exception(err_mess_type number, error_info* info = nullptr);
    acis_exception(const acis_exception& o);
    acis_exception& operator=(const acis_exception& o);
    ~acis_exception() override;
    const char* what() const noexcept override;
    err_mess_type error_number() const { return number_; }
    error_info* get_error_info() const { return info_; }

private:
    err_mess_type number_;
    error_info* info_;
};

[[noreturn]] void sys_error(err_mess_type number, error_info* info = nullptr);
[[noreturn]] void sys_error(err_mess_type number, ENTITY* e0, ENTITY* e1 = nullptr);
void sys_warning(err_mess_type number);

// The global error information the kernel keeps for the last error.
void set_global_error_info(error_info* info);
error_info* get_global_error_info();

// Error marks: error_begin/error_end bracket a region; the mark is two words that a bracket
// saves and restores.
struct error_save {
    long word[2] = {0, 0};
};
void error_begin();
void error_end();
int error_depth();
error_save& get_error_mark();

// Checks for a pending kernel error (an interrupt already requested) and raises it.
void ACISExceptionCheck(const char* where);

// ---------------------------------------------------------------------------------------------
// Interrupts. The checker is called by kernel work with a text; interrupt_acis makes the kernel
// abandon its work with the interrupt error.
typedef void (*acis_interrupt_checker)(const char*);
acis_interrupt_checker set_acis_interrupt_checker(acis_interrupt_checker checker);
acis_interrupt_checker get_acis_interrupt_checker();
void acis_check_interrupt(const char* where = "");   // kernel work calls this as it goes
[[noreturn]] void interrupt_acis(const char* text = "");
logical acis_interrupted();
// Whether the host asks for an interrupt, without raising it: for engine work that can only be
// told to stop. The query is the host's and is asked on the thread that set it alone (on any
// other thread, or with none set, false).
typedef bool (*acis_interrupt_query)();
void set_acis_interrupt_query(acis_interrupt_query query);
bool acis_interrupt_asked();
void clear_acis_interrupted();

// Tolerances and warnings are in the geometry layer (SPAresabs ...).
