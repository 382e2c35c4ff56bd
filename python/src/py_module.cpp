// The module `cae`: importing it starts the library once (and the session the scripting objects
// run in); it stops at the interpreter's exit. The library's exceptions become Python's.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "app/bas/bas_Basis.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_Exception.h"
#include "app/omu/omu_AccessErrorException.h"
#include "app/omu/omu_AttributeErrorException.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/uti/uti_InterruptedException.h"
#include "cae/impl/CAE_Module.h"
#include "py_frame.h"

namespace cae_py {

namespace {

struct Entry {
    std::string name;
    int rank;
    Binder binder;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// The module's exception types (the module's attributes keep them; held here without a count of
// their own, so that nothing is released after the interpreter has finished).
PyObject* g_error = nullptr;
PyObject* g_deleted = nullptr;
PyObject* g_access = nullptr;
std::function<bool()> g_poll;
// The exception a signal handler raised during the library's interrupt poll.
std::unique_ptr<py::error_already_set> g_pending;

// Collects what the library reports while the module is loaded: errors for the guards, warnings
// as Python warnings, printed results on Python's standard output.
struct Sink : cmdC_WIPSink {
    std::vector<std::string> errors;
    void Post(const cmdC_WIPEvent& e) override {
        switch (e.kind) {
            case cmdC_WIPEvent::kError:
                errors.push_back(e.text.CStr());
                break;
            case cmdC_WIPEvent::kWarning: {
                py::gil_scoped_acquire gil;
                // A warning the filters make an error cannot unwind the library's operation: it
                // is shown and the operation goes on.
                if (PyErr_WarnEx(PyExc_UserWarning, e.text.CStr(), 1) != 0) {
                    PyErr_WriteUnraisable(nullptr);
                }
                break;
            }
            case cmdC_WIPEvent::kPrint: {
                py::gil_scoped_acquire gil;
                py::print(e.text.CStr());
                break;
            }
            default:
                break;
        }
    }
    bool Interrupted() override { return PollInterrupt(); }
};

Sink g_sink;

// The session: the library started, its reports routed here and a model database of its own
// kept in a private temporary folder.
struct Session {
    int components = 0;
    std::filesystem::path folder;
    bool started = false;
};

Session g_session;
int g_liveSerial = 0;

void Start() {
    CAE_Module_initialize(g_session.components);
    g_session.started = true;
    cmdC_WIP::Get().SetSink(&g_sink);
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    std::string dir = (ec ? std::filesystem::path("/tmp") : tmp).string() + "/cae_python_XXXXXX";
    if (!::mkdtemp(dir.data())) throw std::runtime_error("cannot make a folder for the session's model database");
    g_session.folder = dir;
    bas_Basis::Instance().SetCurrent(bas_Mdb::Create((g_session.folder / "session.mdb").string()));
}

// Runs after the interpreter has finished (Py_AtExit): the module's objects, the parts and their
// models with them, were let go while the library still ran. Touches no Python object.
void Stop() {
    if (!g_session.started) return;
    g_session.started = false;
    bas_Basis::Instance().SetCurrent(nullptr);
    cmdC_WIP::Get().SetSink(nullptr);
    CAE_Module_finalize(g_session.components);
    std::error_code ec;
    std::filesystem::remove_all(g_session.folder, ec);
}

std::string Message(const nex_Exception& e) { return e.UserReport().CStr(); }

}  // namespace

Registration::Registration(const char* name, int rank, Binder binder) { Entries().push_back({name, rank, binder}); }

void BindAll(py::module_& m) {
    std::vector<Entry> entries = Entries();
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return std::tie(a.rank, a.name) < std::tie(b.rank, b.name); });
    for (const Entry& e : entries) e.binder(m);
}

py::object ErrorType() { return py::reinterpret_borrow<py::object>(g_error); }
py::object DeletedErrorType() { return py::reinterpret_borrow<py::object>(g_deleted); }

void RaiseError(const std::string& message) {
    PyErr_SetString(g_error, message.c_str());
    throw py::error_already_set();
}

void RaiseDeleted(const std::string& message) {
    PyErr_SetString(g_deleted, message.c_str());
    throw py::error_already_set();
}

ReportGuard::ReportGuard() : m_Start(g_sink.errors.size()) {}

ReportGuard::~ReportGuard() {
    if (g_sink.errors.size() >= m_Start) g_sink.errors.resize(m_Start);
}

std::vector<std::string> ReportGuard::Errors() const {
    if (g_sink.errors.size() <= m_Start) return {};
    return std::vector<std::string>(g_sink.errors.begin() + static_cast<std::ptrdiff_t>(m_Start), g_sink.errors.end());
}

void ReportGuard::Check() {
    RaisePendingInterrupt();
    const std::vector<std::string> errors = Errors();
    if (errors.empty()) return;
    g_sink.errors.resize(m_Start);
    std::string text;
    for (const std::string& e : errors) text += (text.empty() ? "" : "\n") + e;
    RaiseError(text);
}

std::string NewLiveName(const std::string& kind) { return kind + " " + std::to_string(++g_liveSerial); }

void SetLiveObject(const std::string& name, std::shared_ptr<void> object) {
    if (bas_Mdb* mdb = bas_Basis::Instance().Fetch()) mdb->SetLiveObject(name, std::move(object));
}

void SetInterruptPoll(std::function<bool()> poll) { g_poll = std::move(poll); }

bool PollInterrupt() {
    if (g_poll) return g_poll();
    py::gil_scoped_acquire gil;
    if (g_pending) return true;
    if (PyErr_CheckSignals() != 0) {
        g_pending = std::make_unique<py::error_already_set>();  // fetches and clears the error
        return true;
    }
    return false;
}

void RaisePendingInterrupt() {
    if (!g_pending) return;
    std::unique_ptr<py::error_already_set> pending = std::move(g_pending);
    pending->restore();
    throw py::error_already_set();
}

void Owner::Check() const {
    if (!m_Alive) RaiseDeleted(m_What + " was closed or deleted: its objects can no longer be used");
}

}  // namespace cae_py

PYBIND11_MODULE(cae, m) {
    using namespace cae_py;
    m.doc() = "The geometry and meshing kernel from Python: parts read from STEP, their geometry, "
              "mesh controls, sets, datums and meshes.";
    // The new references go to the module's attributes.
    g_error = PyErr_NewException("cae.Error", PyExc_RuntimeError, nullptr);
    m.attr("Error") = py::reinterpret_steal<py::object>(g_error);
    g_deleted = PyErr_NewException("cae.DeletedError", g_error, nullptr);
    m.attr("DeletedError") = py::reinterpret_steal<py::object>(g_deleted);
    g_access = PyErr_NewException("cae.AccessError", g_error, nullptr);
    m.attr("AccessError") = py::reinterpret_steal<py::object>(g_access);

    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const omu_IndexErrorException& e) {
            PyErr_SetString(PyExc_IndexError, Message(e).c_str());
        } catch (const omu_AttributeErrorException& e) {
            PyErr_SetString(PyExc_AttributeError, Message(e).c_str());
        } catch (const omu_ValueErrorException& e) {
            PyErr_SetString(PyExc_ValueError, Message(e).c_str());
        } catch (const omu_AccessErrorException& e) {
            PyErr_SetString(g_access, Message(e).c_str());
        } catch (const uti_InterruptedException&) {
            if (g_pending) {
                std::unique_ptr<py::error_already_set> pending = std::move(g_pending);
                pending->restore();
            } else {
                PyErr_SetNone(PyExc_KeyboardInterrupt);
            }
        } catch (const nex_Exception& e) {
            PyErr_SetString(g_error, Message(e).c_str());
        } catch (const py::builtin_exception&) {
            throw;  // TypeError, ValueError ... raised by the bindings: pybind11's own translation
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            // The library's other failures (a database that cannot be written, a job's error).
            PyErr_SetString(g_error, e.what());
        }
    });

    Start();
    // Stopped when the interpreter has finished, after the module's objects (and the parts' models
    // they hold) were let go.
    Py_AtExit(&Stop);
    // A held interrupt is Python's to let go, while the interpreter still runs.
    py::module_::import("atexit").attr("register")(py::cpp_function([] { g_pending.reset(); }));
    m.attr("components") = g_session.components;
    BindAll(m);
}
