/*
 * Turns the Python value a script hands over into one flat list of components of a single kind.
 * ReadPick starts an empty pick and Add walks the value, recursing through lists and tuples. A
 * geometry sequence goes to Take as it stands, while a single entity is first wrapped in a
 * sequence of one, so both meet the same checks there. The pick is shared by the whole walk: its
 * kind is set as sequences are taken and its components grow in the order met. A refusal throws a
 * Python exception, which discards the partly filled pick.
 */
#include "py_picks.h"

#include <memory>
#include <vector>

#include "app/omu/omu_ListArrayInt.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "brp/impl/brp_GeomSeqIntObj.h"

namespace cae_py {

const char* KindName(brp_HitRecord::brp_CType kind) {
    switch (kind) {
        case brp_HitRecord::VERTEX: return "vertices";
        case brp_HitRecord::EDGE: return "edges";
        case brp_HitRecord::FACE: return "faces";
        case brp_HitRecord::CELL: return "cells";
        default: return "other entities";
    }
}

namespace {

[[noreturn]] void Refuse(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

// Joins the kind names for a message, with the separator chosen by position: three kinds give
// "vertices, edges or faces", two give "edges or faces", and one stands alone.
std::string Allowed(std::initializer_list<brp_HitRecord::brp_CType> kinds) {
    std::string text;
    std::size_t i = 0;
    for (brp_HitRecord::brp_CType k : kinds) {
        text += (i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ") + std::string(KindName(k));
        ++i;
    }
    return text;
}

// Appends the components of one geometry sequence to the pick.
void Take(PartState& part, const brp_GeomSeqIntObj& seq, std::initializer_list<brp_HitRecord::brp_CType> kinds,
          const char* what, Pick& pick) {
    if (!(seq.Owner() == part.ScriptOwner()))
        Refuse(PyExc_ValueError, std::string(what) + ": the pick is of another part than " + part.Path());
    bool allowed = false;
    for (brp_HitRecord::brp_CType k : kinds) allowed = allowed || k == seq.EntityKind();
    if (!allowed)
        Refuse(PyExc_TypeError, std::string(what) + " must be " + Allowed(kinds) + ", not " + KindName(seq.EntityKind()));
    // The kind is NONE only until a sequence has been taken, so an edge after a face is refused
    // even when the operation admits both kinds.
    if (pick.kind != brp_HitRecord::NONE && pick.kind != seq.EntityKind())
        Refuse(PyExc_TypeError, std::string(what) + ": a pick holds one kind of entity, not " + KindName(pick.kind) +
                                    " and " + KindName(seq.EntityKind()));
    if (seq.Ignored()) Refuse(PyExc_TypeError, std::string(what) + ": entities hidden by virtual topology cannot be picked");
    pick.kind = seq.EntityKind();
    // The sequence adds to what earlier items left in the pick, so only the growth is compared
    // with the ids asked for. With 3 components before, 5 ids and 7 components after, 5 - (7 - 3)
    // = 1 entity is reported as gone.
    const int before = pick.components.Size();
    seq.GetComponents(pick.components);
    const int wanted = seq.Ids().TotalSize();
    if (pick.components.Size() - before != wanted)
        Refuse(PyExc_IndexError, std::string(what) + ": " + std::to_string(wanted - (pick.components.Size() - before)) +
                                     " of the picked " + KindName(seq.EntityKind()) + " no longer exist");
}

void Add(PartState& part, const py::handle& value, std::initializer_list<brp_HitRecord::brp_CType> kinds,
         const char* what, Pick& pick) {
    if (py::isinstance<ScriptObject>(value)) {
        const ScriptObject& s = value.cast<const ScriptObject&>();
        s.owner->Check();
        if (const auto* seq = dynamic_cast<const brp_GeomSeqIntObj*>(s.object.get())) {
            Take(part, *seq, kinds, what, pick);
            return;
        }
        if (const auto* one = dynamic_cast<const brp_GeomInterfaceObj*>(s.object.get())) {
            // One entity: a sequence of it alone.
            cow_List<int> index;
            index.Append(one->Index());
            omu_ListArrayInt ids;
            ids.Append(omu_IntAndArrayInt(static_cast<int>(one->InstanceId()), index));
            const bool ignored = one->IsA("IgnoredVertex") || one->IsA("IgnoredEdge");
            std::unique_ptr<brp_GeomSeqIntObj> seq(brp_MakeGeomSeq(one->Owner(), one->Hit().Type(), ids, ignored));
            Take(part, *seq, kinds, what, pick);
            return;
        }
        Refuse(PyExc_TypeError, std::string(what) + " must be " + Allowed(kinds) + ", not a " +
                                    s.object->TypeString().CStr() + " object");
    }
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        // Lists may nest to any depth and share the one pick. An empty list adds nothing and
        // leaves the kind NONE, so refusing an empty pick is up to the caller.
        for (const py::handle& item : value) Add(part, item, kinds, what, pick);
        return;
    }
    Refuse(PyExc_TypeError, std::string(what) + " must be " + Allowed(kinds) + " of the part (a sequence, an entity or a list of them), not " +
                                std::string(py::str(value.get_type().attr("__name__"))));
}

}  // namespace

Pick ReadPick(PartState& part, const py::handle& value, std::initializer_list<brp_HitRecord::brp_CType> kinds,
              const char* what) {
    Pick pick;
    Add(part, value, kinds, what, pick);
    return pick;
}

}  // namespace cae_py
