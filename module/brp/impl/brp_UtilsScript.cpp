/*
 * Turns script arguments into model components and datum records. A Source says where the argument
 * lies (tuple element, keyword value or next positional argument), Ask checks its script type, and
 * Lookup takes the hit record from the object and resolves it in the instance's model. The public
 * functions are thin forms of that path, differing in kind and in whether they also return the
 * instance id or the sense. Tuples and positional arguments have a read position that moves on
 * when an object is accepted, so successive calls read successive elements. Datums pass through
 * Ask too, but are resolved in the instance's evaluated datum store.
 */
#include "brp/impl/brp_UtilsScript.h"

#include <memory>
#include <string>

#include "app/dtf/dtf_HitRecord.h"
#include "app/dtmC/dtmC_DatumRef.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_DatumInterfaceObj.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_GeomSeqIntObj.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Where a lookup reads its object: the next element of a tuple, a keyword's value, or the next
// positional argument.
struct Source {
    // One of tuple, args and positional is set. Ask tests them in that order and takes positional
    // for granted when the other two are null.
    const omu_PrimTuple* tuple = nullptr;
    const omu_Arguments* args = nullptr;
    omu_Arguments* positional = nullptr;
    // Used with args only. It points into the caller's string, which must outlive the Source.
    const char* keyword = nullptr;
};
Source FromTuple(const omu_PrimTuple& t) { return Source{&t, nullptr, nullptr, nullptr}; }
Source FromKeyword(const omu_Arguments& a, const cow_String& k) { return Source{nullptr, &a, nullptr, k.CStr()}; }

// The object of the type, taken from the source; null when there is none. `other` tells that an
// element is there but of another type (the tuple's element then stays unread), so another type
// may be tried for it.
const omu_InterfaceObj* Ask(const Source& s, const char* typeName, bool& other) {
    // Looks without taking, so that a refused element can be asked for again under another type
    // name.
    const omu_Primitive* value = s.tuple ? s.tuple->Peek()
                                 : s.args ? s.args->FindKeyword(s.keyword)
                                          : s.positional->PeekPositional();
    other = false;
    if (!value) return nullptr;
    const auto* object = dynamic_cast<const omu_InterfaceObj*>(value);
    // A value that is no interface object at all, such as a number or None, counts as another type
    // in the same way.
    if (!object || !object->IsA(typeName)) {
        other = true;
        return nullptr;
    }
    // The read position moves only once the type is accepted. A keyword has no position, so asking
    // for it again gives the same value.
    if (s.tuple) s.tuple->Skip();
    if (s.positional) s.positional->Next(nullptr, false);
    return object;
}

[[noreturn]] void WrongType() {
    throw nex_TextException(atr_String("Incorrect type for hitrecord"));
}

// The instance's model, accepted only through its evaluated geometry.
const gml_GeometricModel* ModelOf(const ftr_EvaluatedRep* rep, unsigned instanceId) {
    if (!rep) return nullptr;
    const ftr_EvaluatedData* data = rep->GetGeom(instanceId);
    // The type is checked first, so that geometry of another kind gives null and never reaches the
    // conversion.
    if (!data || data->DynTypeId() != brp_EvaluatedGeom::TypeId()) return nullptr;
    return brp_ConstGetGM(rep, instanceId);
}

// One single-kind lookup: the object's record (checked against the kind, except for vertices),
// its component and the instance id. `found` tells that an object was found.
struct Found {
    // Object and component are separate answers: an object with a null component means the script
    // named something that the model does not have, while a null object means nothing suitable was
    // given.
    const brp_GeomInterfaceObj* object = nullptr;
    const gml_GeometricComponent* component = nullptr;
    // Set when an argument is there but is not of the kind asked for; the any-kind searches go on
    // to the next kind only then.
    bool other = false;
    unsigned InstanceId() const { return object ? object->Hit().InstanceId() : 0u; }
};

Found Lookup(const ftr_EvaluatedRep* rep, const Source& s, brp_HitRecord::brp_CType kind) {
    // Indexed by the distance from VERTEX, so the names must follow the order of the record's type
    // values.
    static const char* const kNames[] = {"Vertex", "Edge", "Face", "Cell"};
    Found f;
    const omu_InterfaceObj* o = Ask(s, kNames[kind - brp_HitRecord::VERTEX], f.other);
    f.object = dynamic_cast<const brp_GeomInterfaceObj*>(o);
    if (!f.object) return f;
    const brp_HitRecord hit = f.object->Hit();
    // The script type was right but the record inside is of another kind, for example an Edge
    // object holding a face record. This throws instead of giving null, and the tuple element has
    // already been consumed by then.
    if (kind != brp_HitRecord::VERTEX && hit.Type() != kind) WrongType();
    const gml_GeometricModel* model = ModelOf(rep, hit.InstanceId());
    // The object is still reported, so callers can learn the instance id even though its model is
    // gone.
    if (!model) return f;
    switch (kind) {
        // Vertices and edges pass on the soft flag because it decides which numbering the index
        // follows; faces and cells are looked up by plain index.
        case brp_HitRecord::VERTEX: f.component = brp_GetVertexGI(*model, hit.Index(), hit.SoftVirtualTopology()); break;
        case brp_HitRecord::EDGE: f.component = brp_GetCoedgeGI(*model, hit.Index(), hit.SoftVirtualTopology()); break;
        case brp_HitRecord::FACE: f.component = model->GetFace(static_cast<int>(hit.Index())); break;
        default: f.component = model->GetCell(static_cast<int>(hit.Index())); break;
    }
    return f;
}

// An unchecked cast: T must be the class that belongs to the kind given to Lookup.
template <class T>
const T* As(const Found& f) {
    return static_cast<const T*>(f.component);
}
// Keeps the instance id when the object was found but its component was not. A default pair
// therefore means no object.
template <class T>
gml_BaseIGC<T> Pair(const Found& f) {
    return f.object ? gml_BaseIGC<T>(f.InstanceId(), As<T>(f)) : gml_BaseIGC<T>();
}
// Stricter than Pair: a vertex whose component is not found gives a default pair, without the
// instance id.
gml_VertexIGC VertexPair(const Found& f) {
    return f.component ? gml_VertexIGC(f.InstanceId(), As<gml_VertexGI>(f)) : gml_VertexIGC();
}

// The order in which the any-kind searches try the script types; vertex is last, so a refusal
// there means that no kind fitted.
const brp_HitRecord::brp_CType kAnyOrder[] = {brp_HitRecord::CELL, brp_HitRecord::FACE, brp_HitRecord::EDGE,
                                              brp_HitRecord::VERTEX};

const gml_GeometricComponent* AnyGC(const ftr_EvaluatedRep* rep, const Source& s) {
    for (brp_HitRecord::brp_CType kind : kAnyOrder) {
        const Found f = Lookup(rep, s, kind);
        if (f.component) return f.component;
        // Only an argument of another type is worth trying under the next kind. When the argument
        // is absent, or was accepted but names nothing, the search ends here.
        if (!f.other) return nullptr;
    }
    return nullptr;
}

// Like AnyGC, but the first accepted object ends the search even without a component, and the
// instance id is returned with it. On return `other` is true only if an element is there and none
// of the four kinds took it; that element is then still unread.
gml_InstanceGC AnyInstanceGC(const ftr_EvaluatedRep* rep, const Source& s, bool& other) {
    for (brp_HitRecord::brp_CType kind : kAnyOrder) {
        const Found f = Lookup(rep, s, kind);
        other = f.other;
        if (f.object) return gml_InstanceGC(f.component, f.InstanceId());
        if (!f.other) break;
    }
    return gml_InstanceGC();
}

// The sense is true unless an edge object says otherwise, also when nothing was found.
gml_CoedgeIGC CoedgeWithSense(const ftr_EvaluatedRep* rep, const Source& s, bool& forward) {
    forward = true;
    const Found f = Lookup(rep, s, brp_HitRecord::EDGE);
    if (const auto* edge = dynamic_cast<const brp_EdgeInterfaceObj*>(f.object)) forward = edge->ForwardSense();
    return Pair<gml_CoedgeGI>(f);
}
// Unlike the coedge form this sets no default: forward keeps the caller's value unless a face
// object is found, so the caller must initialise it.
gml_FaceIGC FaceWithSense(const ftr_EvaluatedRep* rep, const Source& s, bool& forward) {
    const Found f = Lookup(rep, s, brp_HitRecord::FACE);
    if (const auto* face = dynamic_cast<const brp_FaceInterfaceObj*>(f.object)) forward = face->ForwardSense();
    return Pair<gml_FaceGI>(f);
}

}  // namespace

// --- single kind

const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return As<gml_VertexGI>(Lookup(rep, FromTuple(tuple), brp_HitRecord::VERTEX));
}
const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    return As<gml_VertexGI>(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::VERTEX));
}
// The instance id is written whenever a vertex object was found, even if the result is null, and
// is left alone otherwise.
const gml_VertexGI* brp_GetVertexAndInstId(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple, int& instanceId) {
    const Found f = Lookup(rep, FromTuple(tuple), brp_HitRecord::VERTEX);
    if (f.object) instanceId = static_cast<int>(f.InstanceId());
    return As<gml_VertexGI>(f);
}
const gml_VertexGI* brp_GetVertexAndInstId(const ftr_EvaluatedRep* rep, const omu_Arguments& args,
                                           const cow_String& keyword, int& instanceId) {
    const Found f = Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::VERTEX);
    if (f.object) instanceId = static_cast<int>(f.InstanceId());
    return As<gml_VertexGI>(f);
}
gml_VertexIGC brp_GetVertex(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return VertexPair(Lookup(rep, FromTuple(tuple), brp_HitRecord::VERTEX));
}
gml_VertexIGC brp_GetVertex(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    return VertexPair(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::VERTEX));
}

const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return As<gml_CoedgeGI>(Lookup(rep, FromTuple(tuple), brp_HitRecord::EDGE));
}
const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    return As<gml_CoedgeGI>(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::EDGE));
}
gml_CoedgeIGC brp_GetCoedge(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return Pair<gml_CoedgeGI>(Lookup(rep, FromTuple(tuple), brp_HitRecord::EDGE));
}
// Takes the keyword first, unlike the forms around it; the keyword-last form with the same
// arguments also asks for the sense. brp_GetFace follows the same pattern.
gml_CoedgeIGC brp_GetCoedge(const cow_String& keyword, const ftr_EvaluatedRep* rep, const omu_Arguments& args) {
    return Pair<gml_CoedgeGI>(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::EDGE));
}
gml_CoedgeIGC brp_GetCoedge(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple, bool& forward) {
    return CoedgeWithSense(rep, FromTuple(tuple), forward);
}
gml_CoedgeIGC brp_GetCoedge(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                            bool& forward) {
    return CoedgeWithSense(rep, FromKeyword(args, keyword), forward);
}

const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return As<gml_FaceGI>(Lookup(rep, FromTuple(tuple), brp_HitRecord::FACE));
}
const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    return As<gml_FaceGI>(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::FACE));
}
gml_FaceIGC brp_GetFace(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return Pair<gml_FaceGI>(Lookup(rep, FromTuple(tuple), brp_HitRecord::FACE));
}
gml_FaceIGC brp_GetFace(const cow_String& keyword, const ftr_EvaluatedRep* rep, const omu_Arguments& args) {
    return Pair<gml_FaceGI>(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::FACE));
}
gml_FaceIGC brp_GetFace(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                        bool& forward) {
    return FaceWithSense(rep, FromKeyword(args, keyword), forward);
}
// Reads the next positional argument and moves past it when it is a face, which is why the
// arguments are not const here.
gml_FaceIGC brp_GetFace(const ftr_EvaluatedRep* rep, omu_Arguments& args, bool& forward) {
    return FaceWithSense(rep, Source{nullptr, nullptr, &args, nullptr}, forward);
}

const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return As<gml_CellGI>(Lookup(rep, FromTuple(tuple), brp_HitRecord::CELL));
}
const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    return As<gml_CellGI>(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::CELL));
}
gml_CellIGC brp_GetCell(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return Pair<gml_CellGI>(Lookup(rep, FromTuple(tuple), brp_HitRecord::CELL));
}
gml_CellIGC brp_GetCell(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    return Pair<gml_CellGI>(Lookup(rep, FromKeyword(args, keyword), brp_HitRecord::CELL));
}

// --- any kind and lists

const gml_GeometricComponent* brp_GetGC(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    return AnyGC(rep, FromTuple(tuple));
}
const gml_GeometricComponent* brp_GetGC(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    return AnyGC(rep, FromKeyword(args, keyword));
}
gml_InstanceGC brp_GetInstanceGC(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple) {
    bool other = false;
    // The flag is dropped, so a caller cannot tell an absent element from one of another type;
    // both give a default pair.
    return AnyInstanceGC(rep, FromTuple(tuple), other);
}
gml_InstanceGC brp_GetInstanceGC(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword) {
    bool other = false;
    return AnyInstanceGC(rep, FromKeyword(args, keyword), other);
}

// Accepts a tuple of geometry objects or a single geometry sequence and appends to the list; any
// other value, or none, leaves it unchanged.
void brp_GetListInstanceGC(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                           cow_List<gml_InstanceGC>& list) {
    const omu_Primitive* value = args.FindKeyword(keyword.CStr());
    const auto* tuple = dynamic_cast<const omu_PrimTuple*>(value);
    if (!tuple) {
        const auto* object = dynamic_cast<const omu_InterfaceObj*>(value);
        if (const auto* seq = object && object->IsA("GeomSequence") ? dynamic_cast<const brp_GeomSeqIntObj*>(object)
                                                                   : nullptr) {
            cow_List<gml_InstanceGC> components;
            // A sequence's components are appended as they come, without the test for missing
            // components applied to tuple elements.
            seq->GetComponents(components);
            for (int i = 0; i < components.Size(); ++i) list.Append(components[i]);
        }
        return;
    }
    // The lookups read at the tuple's own position, so it is set to the start here and again after
    // the loop, leaving no half-read tuple for the next reader.
    tuple->Begin();
    // Each pass must move the position by exactly one element: Ask does so when it accepts an
    // object, the Skip below when no kind fitted. For (face, 7, edge) the face and the edge are
    // consumed by their lookups, 7 is skipped, and two pairs are appended if both resolve.
    for (std::size_t i = 0; i < tuple->Size(); ++i) {
        bool other = false;
        const gml_InstanceGC pair = AnyInstanceGC(rep, FromTuple(*tuple), other);
        // A pair without a component (its instance has no model any more) names nothing a
        // command could use: it is left out like an element that is no geometry.
        if (pair.InstanceId() != 0 && pair.Component()) list.Append(pair);
        else if (other) tuple->Skip();
    }
    tuple->Begin();
}

// Any geometry kind is accepted, and no model is consulted, so the record may name something that
// no longer exists. The caller owns the copy; null when the element is no geometry object.
brp_HitRecord* brp_GeomHitRecord(const omu_PrimTuple& tuple) {
    bool other = false;
    const auto* geom = dynamic_cast<const brp_GeomInterfaceObj*>(Ask(FromTuple(tuple), "Geom", other));
    return geom ? new brp_HitRecord(geom->Hit()) : nullptr;
}

// --- datums

void brp_GetDatumIds(const ftr_EvaluatedRep* rep, unsigned instanceId, cow_List<int>& ids) {
    // Emptied first, so that without a model the caller gets an empty list and not its old ids.
    ids = cow_List<int>();
    if (const gml_GeometricModel* model = brp_ConstGetGM(rep, instanceId)) model->GetDatumIds(ids);
}

// Returns a new record that the caller owns, or null when the store has no such datum. An axis of
// 1 to 3 matters for a coordinate system only; with 0 the whole system is returned.
dtu_Datum* brp_MakeDatumRecord(const ftr_EvaluatedDatum& store, unsigned datumId, unsigned instanceId,
                               const gsl_Matrix& transform, int axis) {
    if (const auto* body = dynamic_cast<const brp_EvaluatedDatum*>(&store))
        return body->MakeDatumRecord(datumId, instanceId, transform, axis);
    // A store that keeps its records beside the geometry: a moved copy, and a coordinate
    // system's axis as an axis record at its origin.
    const dtu_Datum* held = store.GetDatum(datumId);
    if (!held) return nullptr;
    std::unique_ptr<dtu_Datum> out(held->Copy());
    // The move comes before the axis is taken, so the axis record gets its origin and direction
    // from the moved system.
    out->TransformData(transform);
    if (const auto* csys = dynamic_cast<const dtu_DatumCsys*>(out.get()); csys && axis >= 1 && axis <= 3)
        return new dtu_DatumAxis(datumId, instanceId, csys->Origin(),
                                 dtf_GetCsysAxis(*csys, static_cast<gdy_CsysAxisType>(axis)));
    return out.release();
}

dtu_Datum* brp_MakeDatum(const ftr_FeatureList& list, const dtf_HitRecord& hit) {
    const ftr_EvaluatedRep& rep = list.ConstEvaluatedRep();
    const unsigned instance = hit.GetInstanceId();
    const ftr_EvaluatedDatum* store = ftr_GetEvalDatum(instance, rep);
    if (!store) return nullptr;
    int axis = static_cast<int>(hit.GetCsysAxis());
    // Anything outside 1 to 3 becomes 0, which stands for the datum as a whole; an axis value of 5
    // would thus give the full coordinate system.
    if (axis < 1 || axis > 3) axis = 0;
    return brp_MakeDatumRecord(*store, hit.GetDatumId(), instance, rep.GetTransform(instance), axis);
}

namespace {

bool ReadDatumFrom(const ftr_EvaluatedRep* rep, const Source& s, unsigned& instanceId, dtu_Datum* datum) {
    bool other = false;
    const auto* object = dynamic_cast<const brp_DatumInterfaceObj*>(Ask(s, "Datum", other));
    if (!object) return false;
    const dtf_HitRecord record = object->Record();
    // Written before the store is looked up, so the caller has the instance id even when the
    // result is false for want of a store or of a record to fill.
    instanceId = record.GetInstanceId();
    const ftr_EvaluatedDatum* store = rep ? ftr_GetEvalDatum(instanceId, *rep) : nullptr;
    if (!store || !datum) return false;
    // Only the store over the model's body fills a caller's record; another store has none to
    // fill from.
    const auto* body = dynamic_cast<const brp_EvaluatedDatum*>(store);
    return body && body->FillDatumRecord(record.GetDatumId(), instanceId, rep->GetTransform(instanceId), *datum);
}

}  // namespace

bool brp_ReadDatum(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple, unsigned& instanceId, const gsl_BBox&,
                   dtu_Datum* datum) {
    return ReadDatumFrom(rep, FromTuple(tuple), instanceId, datum);
}
bool brp_ReadDatum(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                   unsigned& instanceId, const gsl_BBox&, dtu_Datum* datum) {
    return ReadDatumFrom(rep, FromKeyword(args, keyword), instanceId, datum);
}

bool brp_ReadDatum(const omu_Arguments& args, bas_Mdb&, dtmC_DatumRef& ref, const cow_String& keyword) {
    bool other = false;
    const auto* object = dynamic_cast<const brp_DatumInterfaceObj*>(Ask(FromKeyword(args, keyword), "Datum", other));
    if (!object) {
        // An explicit None resets the reference. An absent keyword or a value of some other type
        // leaves it as it was, and the result is true in all these cases.
        if (other && dynamic_cast<const omu_PrimNone*>(args.FindKeyword(keyword.CStr()))) ref = dtmC_DatumRef();
        return true;
    }
    const dtf_HitRecord& record = object->Record();
    const unsigned instance = record.GetInstanceId();
    int axis = static_cast<int>(record.GetCsysAxis());
    if (axis < 1 || axis > 3) axis = 0;
    std::string name;
    // Instance 1000 is the part itself and keeps an empty name. Other instances take the name of
    // the feature with that id in the owner's feature list, or stay unnamed if the list or feature
    // is missing.
    if (instance != 1000) {
        const ftr_FeatureList* list = brp_OwnerFeatureList(object->Owner());
        const ftr_Feature* feature = list ? list->Get(instance) : nullptr;
        if (feature) name = feature->GetName();
    }
    ref = dtmC_DatumRef(record.GetDatumId(), instance, name, axis);
    return true;
}
