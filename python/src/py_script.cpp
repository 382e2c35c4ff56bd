// The bridge between the library's scripting objects and Python: values both ways, and the
// Python classes cae.ScriptObject (members and methods by their script names), cae.Sequence
// (length, indexing, slicing, iteration, concatenation) and cae.Repository (objects by key).
#include <memory>
#include <string>
#include <vector>

#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_DictIntObj.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_PrimDictionary.h"
#include "app/omu/omu_PrimEnumBase.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_SeqIntObj.h"
#include "app/ses/sesC_JournalOptions.h"
#include "py_frame.h"

namespace cae_py {

namespace {

// A symbolic constant of the library (an element shape, a technique ...): its name, comparable
// with a string of the same name.
struct Constant {
    std::shared_ptr<omu_PrimEnumBase> value;
    std::string Name() const { return value->GetString().CStr(); }
};

using IntDictionary = omu_DictIntObjABC<int>;

// The Python classes of sequences and repositories (distinct types for pybind11).
struct SequenceObject : ScriptObject {};
struct RepositoryObject : ScriptObject {};

// The cast is unchecked: it holds because Wrap makes a SequenceObject only after a dynamic_cast to
// omu_SeqIntObj succeeded. Use it only on objects that came that way.
omu_SeqIntObj& Sequence(ScriptObject& s) { return static_cast<omu_SeqIntObj&>(*s.object); }

// A Python index into a sequence of n: negative from the end; IndexError outside.
int Position(long index, int n) {
    // For n = 5, index -1 becomes 4, while -6 becomes -1 and is refused below along with 5 and
    // above.
    const long i = index < 0 ? index + n : index;
    if (i < 0 || i >= n) {
        PyErr_SetString(PyExc_IndexError, ("index " + std::to_string(index) + " is out of range for a sequence of " +
                                           std::to_string(n))
                                              .c_str());
        throw py::error_already_set();
    }
    return static_cast<int>(i);
}

// The length is read afresh for each access, so an index that was good earlier is tested against
// the sequence as it is now. The guard is checked before the conversion, so a reported failure is
// raised instead of a result being handed out.
py::object Item(ScriptObject& s, long index) {
    s.owner->Check();
    ReportGuard guard;
    omu_SeqIntObj& seq = Sequence(s);
    const int i = Position(index, seq.Length());
    std::unique_ptr<omu_Primitive> item(seq.Index(i));
    guard.Check();
    return ToPython(std::move(item), s.owner);
}

py::object Slice(ScriptObject& s, const py::slice& slice) {
    s.owner->Check();
    ReportGuard guard;
    omu_SeqIntObj& seq = Sequence(s);
    py::ssize_t start = 0, stop = 0, step = 0, count = 0;
    if (!slice.compute(seq.Length(), &start, &stop, &step, &count)) throw py::error_already_set();
    // An empty slice comes here whatever its step, because the loop below would leave nothing
    // joined and the script would get None. Its stop may lie before its start: [4:2] of six items
    // gives start 4, stop 2 and count 0, so start is passed twice to ask for an empty range.
    if (step == 1 || count == 0) {
        std::unique_ptr<omu_Primitive> part(seq.Slice(static_cast<int>(start), static_cast<int>(count == 0 ? start : stop)));
        guard.Check();
        return ToPython(std::move(part), s.owner);
    }
    // A stride: the items one by one, joined by the sequence's concatenation.
    std::unique_ptr<omu_Primitive> joined;
    // The count drives the loop, so a negative step works as well: [5:0:-2] of six items visits 5,
    // 3 and 1. Each item is taken as a slice of length one rather than by Index, since Concat
    // needs sequences.
    for (py::ssize_t k = 0, i = start; k < count; ++k, i += step) {
        std::unique_ptr<omu_Primitive> one(seq.Slice(static_cast<int>(i), static_cast<int>(i + 1)));
        auto* oneSeq = dynamic_cast<omu_SeqIntObj*>(one.get());
        if (!oneSeq) RaiseError("the sequence cannot be sliced with a step");
        if (!joined) {
            joined = std::move(one);
        } else {
            std::unique_ptr<omu_Primitive> next(static_cast<omu_SeqIntObj&>(*joined).Concat(*oneSeq));
            if (!next) RaiseError("the sequence cannot be sliced with a step");
            // Concat hands back a separate object, so the previous partial result is freed here
            // and only the last one reaches the script.
            joined = std::move(next);
        }
    }
    guard.Check();
    return ToPython(std::move(joined), s.owner);
}

// Resolves a script name at run time: a member is read at once, a method comes back as a callable,
// and a name that is both reads as the member. Python asks __getattr__ only after normal lookup
// fails, so names bound on the class, such as type_name, hide library names spelled the same.
py::object Member(ScriptObject& s, const std::string& name) {
    s.owner->Check();
    omu_InterfaceObj& o = *s.object;
    if (o.HasMember(name.c_str())) {
        ReportGuard guard;
        std::unique_ptr<omu_Primitive> value = o.GetMember(name.c_str());
        guard.Check();
        return ToPython(std::move(value), s.owner);
    }
    if (o.HasMethod(name.c_str())) {
        // The callable keeps its own copy of the script object, whose shared pointer holds the
        // library object alive when a script stores the method and calls it later. CallMethod
        // checks the owner again at that time.
        ScriptObject self = s;
        return py::cpp_function([self, name](py::args args, py::kwargs kwargs) mutable {
            return CallMethod(*self.object, self.owner, name.c_str(), args, kwargs);
        });
    }
    // It has to be AttributeError, since hasattr and getattr with a default catch only that type.
    PyErr_SetString(PyExc_AttributeError,
                    ("'" + std::string(o.TypeString().CStr()) + "' object has no attribute '" + name + "'").c_str());
    throw py::error_already_set();
}

}  // namespace

// Positional arguments go in first, in order, then the keyword arguments under their names. All
// are converted before the guard is set up, so a value that cannot be converted raises its own
// Python error and the library method is not called.
py::object CallMethod(omu_InterfaceObj& object, const OwnerRef& owner, const char* name, const py::args& args,
                      const py::kwargs& kwargs) {
    owner->Check();
    omu_Arguments arguments;
    for (const py::handle& a : args) arguments.Add(FromPython(a));
    for (const auto& [key, value] : kwargs) arguments.Add(py::cast<std::string>(key), FromPython(value));
    ReportGuard guard;
    std::unique_ptr<omu_Primitive> result = object.CallMethod(name, arguments);
    guard.Check();
    return ToPython(std::move(result), owner);
}

// Takes ownership of the object, so the pointer must not already belong to another smart pointer
// or it would be deleted twice. The class chosen here is what the unchecked casts in the Sequence
// and Repository methods depend on.
py::object Wrap(omu_InterfaceObj* object, const OwnerRef& owner) {
    ScriptObject s{std::shared_ptr<omu_InterfaceObj>(object), owner};
    if (dynamic_cast<omu_SeqIntObj*>(object)) return py::cast(SequenceObject{s});
    if (dynamic_cast<IntDictionary*>(object)) return py::cast(RepositoryObject{s});
    return py::cast(s);
}

py::object ToPython(omu_Primitive* value, const OwnerRef& owner) {
    return ToPython(std::unique_ptr<omu_Primitive>(value), owner);
}

// Consumes the value. Plain values are copied into Python ones and the primitive is freed on
// return; constants and interface objects are kept and pass to a shared pointer. Containers
// convert their items recursively with the same owner.
py::object ToPython(std::unique_ptr<omu_Primitive> value, const OwnerRef& owner) {
    omu_Primitive* p = value.get();
    // A null result reads as None, so callers for whom null means failure must test for it before
    // converting.
    if (!p || dynamic_cast<omu_PrimNone*>(p)) return py::none();
    if (auto* b = dynamic_cast<omu_PrimBool*>(p)) return py::bool_(b->Value() != 0);
    if (auto* i = dynamic_cast<omu_PrimInt*>(p)) return py::int_(i->Value());
    if (auto* f = dynamic_cast<omu_PrimFloat*>(p)) return py::float_(f->Value());
    if (auto* s = dynamic_cast<omu_PrimString*>(p)) return py::str(s->Value());
    if (auto* t = dynamic_cast<omu_PrimTuple*>(p)) {
        py::list items;
        for (std::size_t k = 0; k < t->Size(); ++k) {
            const omu_Primitive* item = t->Get(k);
            // The tuple keeps its own items, while this conversion consumes what it is given, so
            // each item is copied first. A null item becomes None.
            items.append(ToPython(item ? item->Copy() : nullptr, owner));
        }
        // The bracket tells a list from a tuple, and FromPython records it the same way, so the
        // distinction survives a round trip.
        if (t->Bracket() == '[') return items;
        return py::tuple(items);
    }
    if (auto* d = dynamic_cast<omu_PrimDictionary*>(p)) {
        py::dict out;
        for (std::size_t k = 0; k < d->Size(); ++k) {
            const omu_Primitive* item = d->Get(d->KeyAt(k));
            out[py::str(d->KeyAt(k))] = ToPython(item ? item->Copy() : nullptr, owner);
        }
        return out;
    }
    if (dynamic_cast<omu_PrimEnumBase*>(p)) {
        // Ownership has to leave the unique_ptr before the shared pointer takes over, or the
        // constant would be deleted on return while Python still held it.
        value.release();
        return py::cast(Constant{std::shared_ptr<omu_PrimEnumBase>(static_cast<omu_PrimEnumBase*>(p))});
    }
    if (auto* o = dynamic_cast<omu_InterfaceObj*>(p)) {
        value.release();
        return Wrap(o, owner);
    }
    // Values with no Python counterpart (expressions, matrices) as their script text.
    return py::str(p->AsString().CStr());
}

// Returns a new primitive that the caller owns. The order of the tests matters, because several
// Python types satisfy more than one of them.
omu_Primitive* FromPython(const py::handle& value) {
    if (value.is_none()) return new omu_PrimNone();
    // Tested before int because Python's bool is a subclass of int: True would otherwise arrive as
    // the integer 1.
    if (py::isinstance<py::bool_>(value)) return new omu_PrimBool(value.cast<bool>());
    if (py::isinstance<py::int_>(value)) return new omu_PrimInt(value.cast<long>());
    if (py::isinstance<py::float_>(value)) return new omu_PrimFloat(value.cast<double>());
    if (py::isinstance<py::str>(value)) return new omu_PrimString(value.cast<std::string>());
    if (py::isinstance<ScriptObject>(value)) {
        const ScriptObject& s = value.cast<const ScriptObject&>();
        s.owner->Check();
        // The library gets a copy, so the object the script holds stays with the script.
        return s.object->Copy();
    }
    if (py::isinstance<Constant>(value)) return value.cast<const Constant&>().value->Copy();
    if (py::isinstance<py::dict>(value)) {
        // The unique_ptr owns the half-built dictionary, which is thus freed when a key is not a
        // str or a nested value cannot be converted.
        auto out = std::make_unique<omu_PrimDictionary>();
        for (const auto& [k, v] : value.cast<py::dict>()) {
            if (!py::isinstance<py::str>(k)) throw py::type_error("a dictionary passed to the library needs str keys");
            out->Put(k.cast<std::string>(), FromPython(v));
        }
        return out.release();
    }
    if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value) ||
        (py::hasattr(value, "__len__") && py::hasattr(value, "__getitem__") && py::hasattr(value, "tolist"))) {
        // Tuples, lists and NumPy arrays (through their nested lists).
        py::object items = py::hasattr(value, "tolist") ? value.attr("tolist")() : py::reinterpret_borrow<py::object>(value);
        // The bracket follows the value passed in, not the result of tolist. A 2 by 3 NumPy array
        // therefore becomes a '(' tuple holding two '[' tuples of three numbers, as its rows come
        // back as Python lists.
        auto out = std::make_unique<omu_PrimTuple>(0, py::isinstance<py::list>(value) ? '[' : '(');
        for (const py::handle& item : items) out->Append(FromPython(item));
        return out.release();
    }
    // Other numbers (NumPy scalars) by their value.
    if (PyIndex_Check(value.ptr())) {
        // The integer route comes before the general number test, which integers pass too: a NumPy
        // int64 stays an integer here, while a float32 has no __index__ and falls through to the
        // float below.
        const long v = PyLong_AsLong(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())).ptr());
        // A return of -1 is also a valid value, so only the pending Python error tells a failure,
        // such as an integer too large for long.
        if (PyErr_Occurred()) throw py::error_already_set();
        return new omu_PrimInt(v);
    }
    if (PyNumber_Check(value.ptr())) {
        const double v = PyFloat_AsDouble(value.ptr());
        if (PyErr_Occurred()) throw py::error_already_set();
        return new omu_PrimFloat(v);
    }
    throw py::type_error("a value of type " + std::string(py::str(value.get_type().attr("__name__"))) +
                         " cannot be passed to the library");
}

CAE_PY_BINDINGS(script, 1) {
    // The form picked geometry prints in (the repr of a sequence or an entity): by coordinates
    // ("findAt" calls), by index (slices) or by mask ("getSequenceFromMask").
    static const char* const kForms[] = {"coordinates", "index", "mask"};
    m.def(
        "set_journal_form",
        [](const std::string& form) {
            // The position in kForms is the code given to the library, and journal_form reads it
            // back through the same table, so the order of the names must not change.
            for (int i = 0; i < 3; ++i)
                if (form == kForms[i]) return sesC_JournalOptions::SetRecoverGeometry(i);
            throw py::value_error("journal form '" + form + "' is not one of 'coordinates', 'index', 'mask'");
        },
        py::arg("form"), "How picked geometry prints: 'coordinates' (the default), 'index' or 'mask'.");
    m.def("journal_form", [] {
        const int form = sesC_JournalOptions::GetRecoverGeometry();
        // A code outside the table reads as the default form instead of indexing past its end.
        return std::string(form >= 0 && form < 3 ? kForms[form] : "coordinates");
    });

    // Constants compare by name, with each other and with plain strings. The hash is that of the
    // name string, so a constant and an equal string find the same dictionary entry; changing the
    // one without the other would break such lookups.
    py::class_<Constant>(m, "SymbolicConstant", "A named value of the library (an element shape, a technique, ...).")
        .def_property_readonly("name", &Constant::Name)
        .def("__str__", &Constant::Name)
        .def("__repr__", &Constant::Name)
        .def("__hash__", [](const Constant& c) { return py::hash(py::str(c.Name())); })
        .def("__eq__", [](const Constant& c, const py::object& other) {
            if (py::isinstance<Constant>(other)) return c.Name() == other.cast<const Constant&>().Name();
            if (py::isinstance<py::str>(other)) return c.Name() == other.cast<std::string>();
            return false;
        });

    // Must be registered ahead of Sequence and Repository, because pybind11 needs a base class to
    // be known when a derived one is bound.
    py::class_<ScriptObject> object(m, "ScriptObject",
                                    "A scripting object of the library: its members and methods are its attributes.");
    object
        .def("__getattr__", [](ScriptObject& s, const std::string& name) { return Member(s, name); })
        .def("__setattr__",
             [](ScriptObject& s, const std::string& name, const py::object& value) {
                 s.owner->Check();
                 // Each attribute assignment goes to the library, so a script cannot hang
                 // attributes of its own on these objects. The value is converted first, and an
                 // unsuitable type raises before the member is touched.
                 std::unique_ptr<omu_Primitive> v(FromPython(value));
                 ReportGuard guard;
                 const bool ok = s.object->SetMember(name.c_str(), *v);
                 // Checked before the plain refusal below, so that an error the library reported
                 // takes precedence over the general message.
                 guard.Check();
                 if (!ok) throw py::value_error("the value " + std::string(py::repr(value)) + " was refused for '" + name + "'");
             })
        .def("__dir__",
             [](const py::object& self) {
                 // The object's script names beside the Python class's own.
                 py::list names = py::module_::import("builtins").attr("object").attr("__dir__")(self);
                 for (const std::string& n : self.cast<const ScriptObject&>().object->Names()) names.append(n);
                 return names;
             })
        .def_property_readonly("type_name", [](const ScriptObject& s) { return std::string(s.object->TypeString().CStr()); })
        .def("is_a", [](const ScriptObject& s, const std::string& type) { return s.object->IsA(type.c_str()); })
        .def("has_member", [](const ScriptObject& s, const std::string& n) { return s.object->HasMember(n.c_str()); })
        .def("has_method", [](const ScriptObject& s, const std::string& n) { return s.object->HasMethod(n.c_str()); })
        .def("__repr__",
             [](const ScriptObject& s) {
                 // Asks Alive instead of calling Check, so that printing an object left over from
                 // a closed part gives a text and does not raise.
                 if (!s.owner->Alive()) return "<" + std::string(s.object->TypeString().CStr()) + " of a closed part>";
                 return std::string(s.object->FullRepr().CStr());
             })
        .def("__eq__",
             [](const ScriptObject& a, const py::object& other) {
                 if (!py::isinstance<ScriptObject>(other)) return false;
                 const ScriptObject& b = other.cast<const ScriptObject&>();
                 a.owner->Check();
                 b.owner->Check();
                 // Two wrappers are equal when they have the same owner and the library objects
                 // compare equal. Reading the same member twice may give separate wrappers, so
                 // their addresses say nothing.
                 return a.owner == b.owner && *a.object == *b.object;
             })
        .def("__hash__",
             [](const ScriptObject& s) {
                 // Hashing by the printed form lets separate wrappers of one object share a hash,
                 // but it needs the owner open, unlike the repr.
                 s.owner->Check();
                 return py::hash(py::str(s.object->FullRepr().CStr()));
             })
        ;

    py::class_<SequenceObject, ScriptObject>(m, "Sequence",
                                             "A scripting sequence: len, indexing, slicing, iteration and + as Python's.")
        .def("__len__", [](ScriptObject& s) {
            s.owner->Check();
            return Sequence(s).Length();
        })
        .def("__getitem__", [](ScriptObject& s, long i) { return Item(s, i); })
        .def("__getitem__", [](ScriptObject& s, const py::slice& slice) { return Slice(s, slice); })
        .def("__iter__",
             [](py::object self) {
                 // Index by index, so that an item that goes during the walk raises there.
                 py::list items;
                 ScriptObject& s = self.cast<ScriptObject&>();
                 s.owner->Check();
                 // The length is read once and the items are gathered into a list before the first
                 // is handed out, so the loop body works on a snapshot. Item tests each position
                 // against the current length, so a sequence that shrinks while being gathered
                 // raises IndexError.
                 const int n = Sequence(s).Length();
                 for (int i = 0; i < n; ++i) items.append(Item(s, i));
                 return py::iter(items);
             })
        .def("__add__", [](ScriptObject& a, const ScriptObject& b) {
            a.owner->Check();
            b.owner->Check();
            // The signature accepts any script object on the right, so the kind has to be tested
            // here.
            auto* other = dynamic_cast<omu_SeqIntObj*>(b.object.get());
            if (!other) throw py::type_error("only a sequence can be added to a sequence");
            ReportGuard guard;
            std::unique_ptr<omu_Primitive> joined(Sequence(a).Concat(*other));
            guard.Check();
            // Tested before the conversion, which would turn a null into None and hide the
            // refusal.
            if (!joined) RaiseError("these sequences cannot be joined (different kinds or owners)");
            return ToPython(std::move(joined), a.owner);
        });

    py::class_<RepositoryObject, ScriptObject>(m, "Repository", "A scripting repository: objects by key.")
        .def("__len__", [](ScriptObject& s) {
            s.owner->Check();
            return static_cast<IntDictionary&>(*s.object).EntryCount();
        })
        .def("keys", [](ScriptObject& s) {
            s.owner->Check();
            cow_List<int> keys;
            static_cast<IntDictionary&>(*s.object).Keys(keys);
            py::list out;
            for (int i = 0; i < keys.Size(); ++i) out.append(keys[i]);
            return out;
        })
        .def("__contains__", [](ScriptObject& s, int key) {
            s.owner->Check();
            // Keys are integers: asking for a str key raises TypeError from the argument
            // conversion and does not answer False.
            return static_cast<IntDictionary&>(*s.object).HasKey(key);
        })
        .def("__getitem__", [](ScriptObject& s, int key) {
            s.owner->Check();
            ReportGuard guard;
            std::unique_ptr<omu_Primitive> item(static_cast<IntDictionary&>(*s.object).GetItem(key));
            guard.Check();
            // A null item means the key is absent. Without this test the conversion would return
            // None, and a missing key would look like an empty entry.
            if (!item) {
                PyErr_SetString(PyExc_KeyError, std::to_string(key).c_str());
                throw py::error_already_set();
            }
            return ToPython(std::move(item), s.owner);
        })
        .def("__iter__", [](py::object self) { return py::iter(self.attr("keys")()); })
        .def("values", [](py::object self) {
            py::list out;
            // Goes through the bound __getitem__, so each lookup checks the owner again, and a key
            // that has gone since keys() was read raises KeyError.
            for (const py::handle& k : self.attr("keys")()) out.append(self.attr("__getitem__")(k));
            return out;
        })
        .def("items", [](py::object self) {
            py::list out;
            for (const py::handle& k : self.attr("keys")()) out.append(py::make_tuple(k, self.attr("__getitem__")(k)));
            return out;
        });
}

}  // namespace cae_py
