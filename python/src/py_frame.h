#pragma once
// The frame every source of the Python module `cae` is written in: how a source adds its classes
// and functions to the module, the session the library runs in while the module is loaded, the
// errors raised into Python, and the bridge between the library's scripting objects and Python.
//
// A source registers its bindings once, at file scope:
//
//     CAE_PY_BINDINGS(mesh, 20) { py::class_<...>(m, "..."); }
//
// The module runs every registration in order of rank (then name) when it is imported, after the
// library has started; the frame's own classes come first (ranks below 10).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
// Every source sees the same conversions of the standard containers and optionals.
#include <pybind11/stl.h>

class omu_InterfaceObj;
class omu_Primitive;

namespace cae_py {

namespace py = pybind11;

using Binder = void (*)(py::module_& m);

struct Registration {
    Registration(const char* name, int rank, Binder binder);
};

// Runs every registered binder (the module's start).
void BindAll(py::module_& m);

#define CAE_PY_BINDINGS(name, rank)                                                   \
    static void cae_py_bind_##name(::cae_py::py::module_& m);                         \
    static const ::cae_py::Registration cae_py_registration_##name(#name, rank, &cae_py_bind_##name); \
    static void cae_py_bind_##name(::cae_py::py::module_& m)

// --- errors -------------------------------------------------------------------------------------

// cae.Error, the base of the library's own errors (a failed operation, a bad file).
py::object ErrorType();
// cae.DeletedError (a cae.Error): a call on an object whose part or model is gone.
py::object DeletedErrorType();
[[noreturn]] void RaiseError(const std::string& message);
[[noreturn]] void RaiseDeleted(const std::string& message);

// The library reports a failed script operation through its work-in-progress channel (and the
// operation gives nothing back). A guard collects those reports while it lives; Check raises
// cae.Error with them when any came.
class ReportGuard {
public:
    ReportGuard();
    ~ReportGuard();
    ReportGuard(const ReportGuard&) = delete;
    ReportGuard& operator=(const ReportGuard&) = delete;
    // Raises a pending interrupt, else cae.Error with every error reported since the guard began
    // (or since the last Check).
    void Check();
    std::vector<std::string> Errors() const;

private:
    std::size_t m_Start;
};

// --- the session --------------------------------------------------------------------------------

// The session database (a temporary file while the module is loaded) keeps every live part under
// a name: the geometry scripting objects find their part there.
// A fresh name for a live object of the session ("part 3").
std::string NewLiveName(const std::string& kind);
// Files (or removes, with a null object) a live object of the session database.
void SetLiveObject(const std::string& name, std::shared_ptr<void> object);

// Polled by the library's interrupt checks while a long operation runs; the default polls
// Python's signal handlers (Ctrl-C), taking the interpreter lock to do so. The exception a
// handler raised (KeyboardInterrupt) is held, not left set, while the library unwinds or ends
// its operation: RaisePendingInterrupt raises it then (ReportGuard::Check and the translation of
// the library's interrupt do).
void SetInterruptPoll(std::function<bool()> poll);
bool PollInterrupt();
void RaisePendingInterrupt();

// --- owners and scripting objects ----------------------------------------------------------------

// What a scripting object stands on (a part, a mesh): while `alive` is true the object may be
// used; a closed or deleted owner makes every call on its objects raise cae.DeletedError.
class Owner {
public:
    explicit Owner(std::string what) : m_What(std::move(what)) {}
    virtual ~Owner() = default;
    bool Alive() const { return m_Alive; }
    const std::string& What() const { return m_What; }
    // Raises cae.DeletedError when the owner is gone.
    void Check() const;
    void Kill() { m_Alive = false; }

private:
    std::string m_What;
    bool m_Alive = true;
};

using OwnerRef = std::shared_ptr<Owner>;

// A scripting object of the library seen from Python: its members and methods by their script
// names as attributes (keyword arguments as the library's keywords), sequences with len, indexing,
// slicing and iteration, dictionaries by key. The Python object keeps its owner alive as an object
// but every call first checks that the owner was not closed.
struct ScriptObject {
    std::shared_ptr<omu_InterfaceObj> object;
    OwnerRef owner;
};

// The Python value of a library value (taken over): plain values as Python's, scripting objects
// as cae.ScriptObject (sequences as cae.Sequence, dictionaries as cae.Repository), symbolic
// constants as cae.SymbolicConstant; null as None.
py::object ToPython(std::unique_ptr<omu_Primitive> value, const OwnerRef& owner);
py::object ToPython(omu_Primitive* value, const OwnerRef& owner);
// The library value of a Python value (the caller owns it): None, bool, int, float, str, tuples
// and lists (nested), dicts of str keys, scripting objects and symbolic constants. TypeError
// for anything else.
omu_Primitive* FromPython(const py::handle& value);

// The Python object of a scripting object (taken over).
py::object Wrap(omu_InterfaceObj* object, const OwnerRef& owner);

// Calls a method of a scripting object by its script name with Python's arguments, raising the
// library's errors as Python exceptions.
py::object CallMethod(omu_InterfaceObj& object, const OwnerRef& owner, const char* name, const py::args& args,
                      const py::kwargs& kwargs);

}  // namespace cae_py
