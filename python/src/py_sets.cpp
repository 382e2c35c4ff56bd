// Named sets and surfaces made from picks (the geometry set and the surface of the region
// features), and their members as the part's geometry sequences.
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_ListArrayInt.h"
#include "brp/impl/brp_GeomSeqIntObj.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_HitRecord.h"
#include "gml/impl/gml_GeometricModel.h"
#include "py_picks.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"
#include "rgn/ftr/impl/rgnF_Property.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"

namespace cae_py {

namespace {

// The Python object of a set or a surface.
struct Set : Feature {};

// Looks the feature up anew on each call, because the Python object holds only the part and an id.
// Use the reference within the call and do not store it, as the feature can leave the list later.
const rgnF_GeomSet& Region(const Set& s) {
    const auto* set = dynamic_cast<const rgnF_GeomSet*>(&s.Get());
    if (!set) RaiseDeleted("the set is no longer a set of " + s.part->Path());
    return *set;
}

// The members of one kind the set finds on the part now, as a geometry sequence.
py::object Members(const Set& s, brp_HitRecord::brp_CType kind) {
    const rgnF_GeomSet& set = Region(s);
    omu_ObjVarray<gml_GeometricComponent> components;
    omu_Varray<int> instances;
    set.RetrieveSetComponents(components, instances, false);
    cow_List<int> indices;
    for (int k = 0; k < components.length(); ++k) {
        if (!components[k]) continue;
        const brp_HitRecord hit(components[k], kPartInstance, gdy_HitRecord::kNoSurfType);
        // Hit records count entities from 1 and the sequences built here from 0, so a hit with
        // index 1 is stored as 0.
        if (hit.Type() == kind) indices.Append(static_cast<int>(hit.Index()) - 1);
    }
    omu_ListArrayInt ids;
    // The indices go under the part instance even when none matched, so a set without members of
    // this kind still yields a geometry sequence and not None.
    ids.Append(omu_IntAndArrayInt(static_cast<int>(kPartInstance), indices));
    return Wrap(brp_MakeGeomSeq(s.part->ScriptOwner(), kind, ids, false), s.part);
}

// The hit records of a pick, one per member with the side (kept alive by `held`).
rgnF_HitArray Hits(const Pick& pick, int side, std::vector<std::unique_ptr<brp_HitRecord>>& held) {
    // The array stores bare pointers, so the caller must keep `held` alive for as long as the
    // array is read. The records are allocated one by one, so they stay in place when the vector
    // grows.
    rgnF_HitArray hits;
    for (int i = 0; i < pick.components.Size(); ++i) {
        held.push_back(std::make_unique<brp_HitRecord>(pick.components[i].Component(), pick.components[i].InstanceId(), side));
        // The cast to gdy_HitRecord comes before the one to void because a void pointer may only
        // be turned back into the type it was made from, and a base class part can lie at another
        // address than the whole object.
        hits.append(static_cast<void*>(static_cast<gdy_HitRecord*>(held.back().get())));
    }
    return hits;
}

// The match is exact, so "SIDE1" is refused. A missing side means no side, which SideName later
// prints as "none".
int SideCode(const std::optional<std::string>& side) {
    if (!side) return gdy_SURF_NONE;
    if (*side == "side1") return gdy_SURF_SIDE1;
    if (*side == "side2") return gdy_SURF_SIDE2;
    throw py::value_error("side '" + *side + "' is not one of 'side1', 'side2' or None");
}

const char* SideName(int code) {
    return code == gdy_SURF_SIDE1 ? "side1" : code == gdy_SURF_SIDE2 ? "side2" : "none";
}

// An empty name is refused here because AddFeature would accept it and make up a name from the
// stem, such as "Set-1".
std::string CheckName(const std::string& name) {
    if (name.empty()) throw py::value_error("a set or surface needs a name");
    return name;
}

// Builds a fresh dictionary on each read, so changing it does not alter the part. The entries hold
// the feature's id and not its address, and find the feature again when used.
py::dict Regions(const Part& p, bool surfaces) {
    PartState& s = p.Open();
    py::dict out;
    const ftr_FeatureList& list = s.List();
    for (unsigned id : list.GetIds()) {
        // The mesh controls are geometry sets too (their members are the entities they act on).
        const auto* set = dynamic_cast<const rgnF_GeomSet*>(list.Get(id));
        // Surfaces and sets share one base class, so the flag alone decides which of the two
        // properties lists a region.
        if (set && !dynamic_cast<const rgnF_Property*>(set) && set->IsSurfaceRegion() == surfaces)
            out[py::str(set->GetName())] = Set{{p.state, id}};
    }
    return out;
}

}  // namespace

CAE_PY_BINDINGS(sets, 4) {
    py::class_<Set, Feature>(m, "Set", "A named set or surface of a part: its members found on the part now.")
        .def_property_readonly("vertices", [](const Set& s) { return Members(s, brp_HitRecord::VERTEX); })
        .def_property_readonly("edges", [](const Set& s) { return Members(s, brp_HitRecord::EDGE); })
        .def_property_readonly("faces", [](const Set& s) { return Members(s, brp_HitRecord::FACE); })
        .def_property_readonly("cells", [](const Set& s) { return Members(s, brp_HitRecord::CELL); })
        .def_property_readonly("is_surface", [](const Set& s) { return Region(s).IsSurfaceRegion(); })
        .def("__repr__",
             [](const Set& s) {
                 // Alive has to be tested first, since List raises for a closed part and a repr
                 // should not. The second test catches a feature that was taken out of the list of
                 // an open part.
                 if (!s.part->Alive() || !s.part->List().Get(s.id)) return std::string("<cae.Set, deleted>");
                 const rgnF_GeomSet& set = Region(s);
                 return std::string(set.IsSurfaceRegion() ? "<cae.Set surface '" : "<cae.Set '") + set.GetName() +
                        "' of " + s.part->Path() + ">";
             })
        .def_property_readonly(
            "sides",
            [](const Set& s) {
                const auto* surface = dynamic_cast<const rgnF_SidedSet*>(&Region(s));
                py::dict out;
                // A plain set has no sides, so it gives an empty dictionary and no error.
                if (!surface) return out;
                const std::pair<const char*, rgnF_GeomSet::Kind> kinds[] = {{"vertices", rgnF_GeomSet::VERTICES},
                                                                            {"edges", rgnF_GeomSet::EDGES},
                                                                            {"faces", rgnF_GeomSet::FACES},
                                                                            {"cells", rgnF_GeomSet::CELLS}};
                for (const auto& [key, kind] : kinds) {
                    py::list sides;
                    for (int code : surface->Sides(kind)) sides.append(SideName(code));
                    // Kinds without members are left out: a surface of two faces picked on side1
                    // gives only "faces", with "side1" twice.
                    if (!sides.empty()) out[key] = sides;
                }
                return out;
            },
            "A surface's side of each member, by kind, in the order the members were picked.");

    py::class_<Part> part = py::reinterpret_borrow<py::class_<Part>>(m.attr("Part"));
    part.def(
        "create_set",
        [](const Part& p, const std::string& name, const py::object& vertices, const py::object& edges,
           const py::object& faces, const py::object& cells) {
            PartState& s = p.Open();
            CheckName(name);
            cow_List<gml_InstanceGC> members;
            const std::pair<const py::object*, brp_HitRecord::brp_CType> picks[] = {
                {&vertices, brp_HitRecord::VERTEX}, {&edges, brp_HitRecord::EDGE},
                {&faces, brp_HitRecord::FACE}, {&cells, brp_HitRecord::CELL}};
            // Each argument is read as a pick of its own, so one set can mix kinds although a
            // single pick cannot. Members are ordered by kind as in the table above, whatever the
            // order of the keywords. The kind's name doubles as the argument's name in messages.
            for (const auto& [value, kind] : picks) {
                if (value->is_none()) continue;
                const Pick pick = ReadPick(s, *value, {kind}, KindName(kind));
                for (int i = 0; i < pick.components.Size(); ++i) members.Append(pick.components[i]);
            }
            // Reached by passing nothing as well as by passing empty lists. It stands before the
            // feature is made, so the list is unchanged when it raises.
            if (members.Size() == 0) throw py::value_error("the set '" + name + "' would have no member");
            auto* set = new rgnF_GeomSet(&s.List(), members, SPLIT_VOLATILE, MERGE_VOLATILE, false, 0, rgnF_NameMap(),
                                         false);
            // The new feature passes to the part's list here. If it fails to regenerate,
            // AddFeature raises, and no Set object is returned for it.
            return Set{{p.state, s.AddFeature(set, name, "Set")}};
        },
        py::arg("name"), py::kw_only(), py::arg("vertices") = py::none(), py::arg("edges") = py::none(),
        py::arg("faces") = py::none(), py::arg("cells") = py::none(),
        "A named set of the picked vertices, edges, faces and cells.");
    part.def(
        "create_surface",
        [](const Part& p, const std::string& name, const py::object& faces, const py::object& edges,
           std::optional<std::string> side) {
            PartState& s = p.Open();
            CheckName(name);
            // Worked out before the picks are read, so a misspelt side raises first.
            const int code = SideCode(side);
            // Owns the hit records of both arrays. It is declared outside the calls that fill it,
            // so the records outlive the constructor and AddFeature.
            std::vector<std::unique_ptr<brp_HitRecord>> held;
            rgnF_HitArray faceHits, edgeHits;
            if (!faces.is_none()) faceHits = Hits(ReadPick(s, faces, {brp_HitRecord::FACE}, "faces"), code, held);
            if (!edges.is_none()) edgeHits = Hits(ReadPick(s, edges, {brp_HitRecord::EDGE}, "edges"), code, held);
            // Faces and edges fill the same vector, so this one test covers both arguments,
            // whether left out or given as empty lists.
            if (held.empty()) throw py::value_error("the surface '" + name + "' would have no member");
            // A kind without hits is passed as null and not as an empty array. The one side code
            // applies to all members of the call, so faces on different sides need separate
            // surfaces.
            auto* surface = new rgnF_SidedSet(&s.List(), nullptr, edgeHits.length() ? &edgeHits : nullptr,
                                              faceHits.length() ? &faceHits : nullptr, nullptr, name, SPLIT_VOLATILE,
                                              MERGE_VOLATILE);
            return Set{{p.state, s.AddFeature(surface, name, "Surface")}};
        },
        py::arg("name"), py::kw_only(), py::arg("faces") = py::none(), py::arg("edges") = py::none(),
        py::arg("side") = py::none(),
        "A named surface of the picked faces (and edges), each member on the side given (none: the "
        "face itself).");
    part.def_property_readonly("sets", [](const Part& p) { return Regions(p, false); }, "The part's sets by name.");
    part.def_property_readonly("surfaces", [](const Part& p) { return Regions(p, true); },
                               "The part's surfaces by name.");
}

}  // namespace cae_py
