// The part's mesh controls from Python: seeds of the part and of its edges (by number, by size,
// biased, with curvature bounds), the mesh style of faces and cells (element shape, technique,
// algorithm) and their element types, each a feature of the part's list as the region features
// hold them; and what the meshers read back from the part's entities.
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/ftr/ftr_FeatureList.h"
#include "cax/impl/cax_ElemControls.h"
#include "cax/impl/cax_MeshControls.h"
#include "cax/impl/cax_SeedControls.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "py_picks.h"
#include "rgn/ftr/impl/rgnF_DelEdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "rgn/ftr/impl/rgnF_PropertyMgr.h"

namespace cae_py {

namespace {

// Names of the library's enumerations in scripts, both ways.
template <class E>
using Names = std::vector<std::pair<const char*, E>>;

// Serves both directions: Lookup turns a script's word into the value for a new seed, and NameOf
// turns the value read back into the same word.
const Names<cax_SeedStatus> kConstraints = {{"free", SEED_FREE}, {"finer", SEED_FINER}, {"fixed", SEED_FIXED}};
// Used for reading back only; a script chooses the kind of seed by the method it calls, not by one
// of these words.
const Names<cax_SeedType> kSeedKinds = {{"by_number", SEED_BY_NUMBER}, {"by_size", SEED_BY_SIZE},
                                        {"biased", SEED_BIASED},       {"explicit", SEED_EXPLICIT},
                                        {"part", SEED_PART}};
// An entry added here is accepted by set_mesh_controls at once; a solid shape must also join the
// test for cells there, or it would be taken as a face shape.
const Names<cax_MeshTopology> kShapes = {{"line", LINE_TOPO},   {"tri", TRI_TOPO},     {"quad", QUAD_TOPO},
                                         {"quad_tri", QUAD_TRI_TOPO}, {"tet", TET_TOPO}, {"wedge", WEDGE_TOPO},
                                         {"hex", HEX_TOPO},     {"hex_wedge", HEX_WEDGE_TOPO}};
const Names<cax_MeshTechnique> kTechniques = {{"free", FREE},           {"map", MAP},
                                              {"sweep_rev", SWEEP_REV}, {"auto_compute", AUTO_COMPUTE},
                                              {"bottom_up", BOTTOM_UP}, {"unmeshable", UNMESHABLE}};
const Names<cax_MeshAlgorithm> kAlgorithms = {{"medial_axis", MEDIAL_AXIS}, {"adv_front", ADV_FRONT}};

// The match is exact, case included. The names passed over are collected on the way, so a miss can
// list them all: "constraint 'loose' is not one of 'free', 'finer', 'fixed'".
template <class E>
E Lookup(const Names<E>& names, const std::string& name, const char* what) {
    std::string known;
    for (const auto& [n, v] : names) {
        if (name == n) return v;
        known += (known.empty() ? "" : ", ") + std::string("'") + n + "'";
    }
    throw py::value_error(std::string(what) + " '" + name + "' is not one of " + known);
}

// Takes an int because the read-back calls fill plain ints. A value without an entry in the table
// gives None rather than an error, so reading an entity does not fail on it.
template <class E>
py::object NameOf(const Names<E>& names, int value) {
    for (const auto& [n, v] : names)
        if (static_cast<int>(v) == value) return py::str(n);
    return py::none();
}

// The comparison is negated so that NaN, which compares false with everything, is refused along
// with zero and negative values.
void Positive(double value, const char* what) {
    if (!(value > 0.0)) throw py::value_error(std::string(what) + " must be positive, not " + std::to_string(value));
}

// The curvature bounds of a seed: the largest sag as a fraction of the element size (0 < f < 1)
// and the smallest element as a fraction of the size (0 < f <= 1); unset: the seed's defaults.
void CurvatureBounds(const std::optional<double>& deviation, const std::optional<double>& minSize, double& sag,
                     double& factor) {
    // -1 stands for "not given" in both outputs. It cannot clash with a real bound, since the
    // accepted ones are above 0, and callers test for it with factor > 0.
    sag = -1.0;
    factor = -1.0;
    if (deviation) {
        if (!(*deviation > 0.0 && *deviation < 1.0))
            throw py::value_error("deviation_factor must lie between 0 and 1, not " + std::to_string(*deviation));
        sag = *deviation;
    }
    if (minSize) {
        // Unlike the deviation, 1 itself is allowed here: the smallest element may be as large as
        // the seed size. NaN fails this test too.
        if (!(*minSize > 0.0 && *minSize <= 1.0))
            throw py::value_error("min_size_factor must lie in (0, 1], not " + std::to_string(*minSize));
        factor = *minSize;
    }
}

// The common end of the three seed_edge methods, which differ only in the cax_SeedControls they
// build. They check their numbers and words first, so a bad argument raises before the pick is
// read.
Feature EdgeSeed(const Part& part, const py::object& edges, cax_SeedControls seed, const std::string& name) {
    PartState& s = part.Open();
    const Pick pick = ReadPick(s, edges, {brp_HitRecord::EDGE}, "edges");
    // An empty pick is refused before the feature is created, so the call leaves no feature
    // without edges in the list.
    if (pick.components.Size() == 0) throw py::value_error("edges: the pick holds no edge");
    ftr_FeatureList& list = s.List();
    auto* feature = new rgnF_EdgeSeedProp(&list, pick.components, seed, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1);
    return Feature{part.state, s.AddFeature(feature, name, "Edge seeds")};
}

// The one entity of a read-back pick.
gml_InstanceGC One(PartState& s, const py::object& value, std::initializer_list<brp_HitRecord::brp_CType> kinds,
                   const char* what) {
    // ReadPick is given the permitted kinds, and the count is checked after it. Both an empty pick
    // and one of several entities raise, as in "edge: give one entity, not 3", so the callers may
    // use the single component without a further test.
    const Pick pick = ReadPick(s, value, kinds, what);
    if (pick.components.Size() != 1) throw py::value_error(std::string(what) + ": give one entity, not " +
                                                           std::to_string(pick.components.Size()));
    return pick.components[0];
}

// Reads the seed through the mesh property call rather than from the features, so the result is
// what holds for the edge now and not what one particular seed feature asked for.
py::dict SeedData(const Part& part, const py::object& edge) {
    PartState& s = part.Open();
    const gml_InstanceGC gc = One(s, edge, {brp_HitRecord::EDGE}, "edge");
    // The call takes the addresses of the edge's and the body's handles, so both are kept in
    // locals.
    cax_ENTITY handle = gc.Component()->CaxRepresentation();
    cax_BODY body = s.Model().GetCaxBody();
    // All outputs start at zero, so the dict never shows an indeterminate value should the call
    // leave one of them alone.
    int status = 0, type = 0, creator = 0, number = 0;
    double size = 0, ratio = 0, sag = 0, minSize = 0, factor = 0;
    cax_MeshPropUtils_GetSeedControlData(&handle, &body, &status, &type, &creator, &number, &size, &ratio, &sag,
                                         &minSize, &factor);
    py::dict out;
    out["kind"] = NameOf(kSeedKinds, type);
    out["constraint"] = NameOf(kConstraints, status);
    out["number"] = number;
    out["size"] = size;
    out["ratio"] = ratio;
    // A bound that is not positive means none was set: 0.1 comes back as 0.1, while the -1 of an
    // unset bound becomes None. The minSize output is received but not passed on; only the factor
    // is.
    out["deviation_factor"] = sag > 0 ? py::object(py::float_(sag)) : py::none();
    out["min_size_factor"] = factor > 0 ? py::object(py::float_(factor)) : py::none();
    // The static_cast checks nothing at run time. It relies on One having let only edges through,
    // so widening the kinds above would break it.
    out["elements"] = dns_EdgeDensity(static_cast<const gml_CoedgeGI*>(gc.Component())).NumElem();
    return out;
}

// Works on one face or cell. The call also fills the transition and allow values, but these are
// left out of the dict because set_mesh_controls gives scripts no way to choose them.
py::dict StyleData(const Part& part, const py::object& region) {
    PartState& s = part.Open();
    const gml_InstanceGC gc = One(s, region, {brp_HitRecord::FACE, brp_HitRecord::CELL}, "region");
    cax_ENTITY e = gc.Component()->CaxRepresentation();
    int topo = 0, tech = 0, alg = 0, trans = 0, allow = 0;
    double growth = 0.0;
    cax_MeshPropUtils_GetMeshControlData(&e, &topo, &tech, &alg, &trans, &allow, &growth);
    py::dict out;
    out["elem_shape"] = NameOf(kShapes, topo);
    out["technique"] = NameOf(kTechniques, tech);
    out["algorithm"] = NameOf(kAlgorithms, alg);
    out["growth_ratio"] = growth;
    return out;
}

py::dict ElementTypes(const Part& part, const py::object& region) {
    PartState& s = part.Open();
    const gml_InstanceGC gc = One(s, region, {brp_HitRecord::FACE, brp_HitRecord::CELL, brp_HitRecord::EDGE}, "region");
    cax_ENTITY e = gc.Component()->CaxRepresentation();
    py::dict out;
    // The number selects the family in the call's last argument. The keys are the keyword names of
    // set_element_type, so what is read here can be passed back there, None included.
    const std::pair<const char*, int> groups[] = {{"line_quad_hex", 0}, {"tri_wedge", 1}, {"tet", 2}};
    for (const auto& [key, group] : groups) {
        char type[cax_ElemCtrlParams::kElemTypeSize] = {0};
        // Room for the call's other outputs, which are not used: it fills i[0] to i[18] and d[0]
        // to d[11]. Their order must follow the call's parameter list, so an index may change but
        // not the type at a position.
        int i[24] = {0};
        double d[16] = {0};
        cax_MeshPropUtils_ElemCtrlParams_GetData(&e, 0, type, &i[0], &i[1], &i[2], &i[3], &i[4], &i[5], &d[0], &d[1],
                                                 &d[2], &i[6], &i[7], &d[3], &i[8], &i[9], &i[10], &i[11], &i[12],
                                                 &d[4], &d[5], &d[6], &d[7], &i[13], &i[14], &i[15], &i[16], &i[17],
                                                 &d[8], &d[9], &i[18], &d[10], &d[11], group);
        // The buffer is zeroed for each family, so a first character still 0 means no type was
        // given for it, and the key then holds None.
        out[key] = type[0] ? py::object(py::str(type)) : py::none();
    }
    return out;
}

}  // namespace

CAE_PY_BINDINGS(controls, 3) {
    // Borrows the class already registered in the module and adds methods to it, so Part must be
    // bound before this block runs. Registering it a second time would make pybind11 raise.
    py::class_<Part> part = py::reinterpret_borrow<py::class_<Part>>(m.attr("Part"));
    part.def(
        "seed_part",
        [](const Part& p, double size, std::optional<double> deviation, std::optional<double> minSize,
           const std::string& constraint, const std::string& name) {
            // The numbers are checked before the part is opened. The constraint is looked up while
            // the constructor's arguments are evaluated, so an unknown word also raises before
            // AddFeature and the list stays as it was.
            Positive(size, "size");
            double sag = 0, factor = 0;
            CurvatureBounds(deviation, minSize, sag, factor);
            PartState& s = p.Open();
            // There is no pick here: kPartInstance stands where the edge features pass their
            // components. Unset bounds go in as -1.
            auto* feature = new rgnF_PartSeedProp(&s.List(), kPartInstance, size, sag, factor,
                                                  Lookup(kConstraints, constraint, "constraint"), PART_PROPERTY_SEED);
            return Feature{p.state, s.AddFeature(feature, name, "Part seeds")};
        },
        py::arg("size"), py::kw_only(), py::arg("deviation_factor") = py::none(), py::arg("min_size_factor") = py::none(),
        py::arg("constraint") = "free", py::arg("name") = "",
        "Seeds every edge of the part at the element size; curved edges finer as the deviation factor "
        "asks, never below min_size_factor times the size.");
    part.def(
        "seed_edge_by_number",
        [](const Part& p, const py::object& edges, int number, const std::string& constraint, const std::string& name) {
            // The parameter is signed, so zero and negative counts reach this test and get a
            // message that names the value.
            if (number < 1) throw py::value_error("number must be at least 1, not " + std::to_string(number));
            return EdgeSeed(p, edges, cax_SeedControls(number, Lookup(kConstraints, constraint, "constraint"), USER_CREATOR),
                            name);
        },
        py::arg("edges"), py::arg("number"), py::kw_only(), py::arg("constraint") = "free", py::arg("name") = "");
    part.def(
        "seed_edge_by_size",
        [](const Part& p, const py::object& edges, double size, std::optional<double> deviation,
           std::optional<double> minSize, const std::string& constraint, const std::string& name) {
            Positive(size, "size");
            cax_SeedControls seed(size, Lookup(kConstraints, constraint, "constraint"), USER_CREATOR, SEED_BY_SIZE);
            double sag = 0, factor = 0;
            CurvatureBounds(deviation, minSize, sag, factor);
            // The two bounds are handed over differently. The sag is stored as it is, so an unset
            // one overwrites the member with -1; the factor's setter is called only for a given
            // value, so an unset one keeps what the constructor chose.
            seed.m_maxRelativeSag = sag;
            if (factor > 0) seed.SetMinElemSzFactor(factor);
            return EdgeSeed(p, edges, seed, name);
        },
        py::arg("edges"), py::arg("size"), py::kw_only(), py::arg("deviation_factor") = py::none(),
        py::arg("min_size_factor") = py::none(), py::arg("constraint") = "free", py::arg("name") = "");
    part.def(
        "seed_edge_biased",
        [](const Part& p, const py::object& edges, int number, double ratio, const std::string& constraint,
           const std::string& name) {
            if (number < 1) throw py::value_error("number must be at least 1, not " + std::to_string(number));
            // A ratio of 3 makes the last element three times the first, and 0.5 makes it half.
            // Exactly 1 would be no bias at all, which seed_edge_by_number already covers. NaN
            // fails the first test.
            if (!(ratio > 0.0) || ratio == 1.0)
                throw py::value_error("ratio must be positive and not 1, not " + std::to_string(ratio));
            return EdgeSeed(p, edges, cax_SeedControls(number, ratio, Lookup(kConstraints, constraint, "constraint"), USER_CREATOR),
                            name);
        },
        py::arg("edges"), py::arg("number"), py::arg("ratio"), py::kw_only(), py::arg("constraint") = "free",
        py::arg("name") = "",
        "Seeds the edges with elements growing by the ratio (last to first) along each edge's sense.");
    part.def(
        "set_mesh_controls",
        [](const Part& p, const py::object& regions, const std::string& shape, const std::string& technique,
           std::optional<std::string> algorithm, double growth, const std::string& name) {
            PartState& s = p.Open();
            const Pick pick = ReadPick(s, regions, {brp_HitRecord::FACE, brp_HitRecord::CELL}, "regions");
            if (pick.components.Size() == 0) throw py::value_error("regions: the pick holds no face or cell");
            const cax_MeshTopology topology = Lookup(kShapes, shape, "elem_shape");
            // The shapes that fill a volume; line, tri, quad and quad_tri leave this false.
            const bool solid = topology == TET_TOPO || topology == HEX_TOPO || topology == WEDGE_TOPO || topology == HEX_WEDGE_TOPO;
            // Shape and entity must agree in both directions: hex on a cell passes, while quad on
            // a cell and hex on a face both raise. One comparison covers the whole pick because
            // the pick carries a single kind.
            if (solid != (pick.kind == brp_HitRecord::CELL))
                throw py::value_error("elem_shape '" + shape + "' does not fit " + KindName(pick.kind));
            // The transition and the permission for structured algorithms are fixed here, since
            // the method has no arguments for them.
            cax_MeshControls controls(topology, Lookup(kTechniques, technique, "technique"), DEFAULT_TRANS, ALLOW_STRUCT_ALG,
                                      growth);
            // Without an algorithm the setter is not called, and the controls keep the one their
            // constructor chose.
            if (algorithm) controls.SetMeshAlgorithm(Lookup(kAlgorithms, *algorithm, "algorithm"));
            auto* feature = new rgnF_MeshStyleProp(&s.List(), pick.components, controls, SPLIT_COPY, MERGE_CUSTOM,
                                                   PROPERTY_MESH, 1);
            return Feature{p.state, s.AddFeature(feature, name, "Mesh controls")};
        },
        py::arg("regions"), py::kw_only(), py::arg("elem_shape"), py::arg("technique") = "free",
        py::arg("algorithm") = py::none(), py::arg("growth_ratio") = 0.0, py::arg("name") = "");
    part.def(
        "set_element_type",
        [](const Part& p, const py::object& regions, std::optional<std::string> lineQuadHex,
           std::optional<std::string> triWedge, std::optional<std::string> tet, const std::string& name) {
            PartState& s = p.Open();
            const Pick pick =
                ReadPick(s, regions, {brp_HitRecord::EDGE, brp_HitRecord::FACE, brp_HitRecord::CELL}, "regions");
            if (pick.components.Size() == 0) throw py::value_error("regions: the pick holds no entity");
            // With all three left out the feature would carry no type of its own, so the call is
            // refused instead of adding it.
            if (!lineQuadHex && !triWedge && !tet) throw py::value_error("give at least one element type");
            cax_ElemControls controls;
            // Pairs each argument with the parameter block it fills inside controls. These are
            // pointers, so the loop writes into controls itself and not into a copy.
            const std::pair<std::optional<std::string>*, cax_ElemCtrlParams*> groups[] = {
                {&lineQuadHex, &controls.m_lineQuadHexParams}, {&triWedge, &controls.m_triWedgeParams},
                {&tet, &controls.m_tetParams}};
            for (const auto& [type, params] : groups) {
                // A family that was not given keeps the parameters cax_ElemControls starts with.
                if (!*type) continue;
                // The name must leave room for its terminating null in kElemTypeSize characters:
                // with 16, a name of 15 fits and one of 16 is refused. A throw here discards only
                // the local controls, even when an earlier family was already set.
                if ((*type)->empty() || (*type)->size() >= cax_ElemCtrlParams::kElemTypeSize)
                    throw py::value_error("an element type name has 1 to 15 characters, not '" + **type + "'");
                params->SetElemType((*type)->c_str());
            }
            auto* feature = new rgnF_ElemTypeProp(&s.List(), pick.components, controls, 0);
            return Feature{p.state, s.AddFeature(feature, name, "Element types")};
        },
        py::arg("regions"), py::kw_only(), py::arg("line_quad_hex") = py::none(), py::arg("tri_wedge") = py::none(),
        py::arg("tet") = py::none(), py::arg("name") = "");
    part.def(
        "delete_edge_seeds",
        [](const Part& p, const py::object& edges, const std::string& name) {
            PartState& s = p.Open();
            const Pick pick = ReadPick(s, edges, {brp_HitRecord::EDGE}, "edges");
            if (pick.components.Size() == 0) throw py::value_error("edges: the pick holds no edge");
            // Deleting is itself a feature added to the list; the earlier seed features are not
            // removed here. Where it stands among them therefore matters: a seed added later can
            // apply again.
            auto* feature = new rgnF_DelEdgeSeedProp(&s.List(), pick.components, SPLIT_COPY, MERGE_CUSTOM,
                                                     PROPERTY_DEL_EDGE_SEED, 0);
            return Feature{p.state, s.AddFeature(feature, name, "Deleted edge seeds")};
        },
        py::arg("edges"), py::kw_only(), py::arg("name") = "",
        "Takes the edges' own seeds off (the part's seeds then reach them again).");
    part.def(
        "delete_part_seeds",
        [](const Part& p, const std::string& name) {
            PartState& s = p.Open();
            // Takes the whole part like seed_part, through kPartInstance, so there is no pick to
            // read or to find empty.
            auto* feature = new rgnF_DelPartSeedProp(&s.List(), kPartInstance, DEL_PART_PROPERTY_SEED);
            return Feature{p.state, s.AddFeature(feature, name, "Deleted part seeds")};
        },
        py::kw_only(), py::arg("name") = "");
    part.def_property_readonly(
        "controls_summary", [](const Part& p) { return rgnF_PropertyMgr(&p.Open().List()).Summary(); },
        "The property manager's summary of the part's mesh controls.");
    // The three readers go through One, so a script asks entity by entity. They add no feature,
    // unlike the methods above.
    part.def("edge_seed", &SeedData, py::arg("edge"),
             "The seed the meshers read for the edge (its own, else the part's) and its element count.");
    part.def("mesh_controls", &StyleData, py::arg("region"), "The mesh style the meshers read for a face or cell.");
    part.def("element_types", &ElementTypes, py::arg("region"), "The element type of each family on the entity.");
}

}  // namespace cae_py
