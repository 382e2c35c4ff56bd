// cae.Mesh: a part's mesh as the mesh scripting objects (the whole-mesh node, element and element
// face sequences, the element face and edge dictionaries: labels, coordinates, connectivity,
// their lookups), its searches by box and sphere (answering mesh sequences), and its quality.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "app/cow/cow_List.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_ListArrayInt.h"
#include "app/omu/omu_Shortcut.h"
#include "gme/impl/gme_Mesh.h"
#include "mes/impl/mes_DictIntObj.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_SeqIntObj.h"
#include "pmj/impl/pmj_MeshRecords.h"
#include "py_mesh.h"

namespace cae_py {

namespace {

// Gives Python a part's tetrahedral mesh along two paths: scripting objects that find the mesh
// through the part's feature list, and NumPy arrays, searches and quality figures read straight
// from the pmj_JobMesh. FileMesh fills the first path by copying nothing but nodes and tetrahedra
// into the list. A Mesh handle pairs the part with one particular mesh, and its bindings, except
// __repr__, go through Mesh::Open so that a handle from before a new meshing raises instead of
// mixing two numberings. Searches turn their arguments into a Region, collect zero-based codes and
// pass them to Sequence.
std::array<double, 3> Point(const py::handle& value, const char* what) {
    const std::vector<double> p = py::cast<std::vector<double>>(value);
    if (p.size() != 3) throw py::value_error(std::string(what) + " must be a point of three numbers");
    return {p[0], p[1], p[2]};
}

// A mesh sequence of the part's instance over the codes.
py::object Sequence(const Mesh& mesh, bme_CType kind, const std::vector<int>& codes) {
    PartState& part = mesh.part.Open();
    cow_List<int> list;
    list.SetFromArray(codes.data(), static_cast<int>(codes.size()));
    // One entry pairs the part instance with all the codes; a search that found nothing still
    // makes this entry, with an empty code list.
    omu_ListArrayInt entries;
    entries.Append(omu_IntAndArrayInt(static_cast<int>(kPartInstance), list));
    return Wrap(new mes_SeqIntObj(part.ScriptOwner(), kind, std::move(entries)), mesh.part.state);
}

py::object WholeSequence(const Mesh& mesh, bme_CType kind) {
    // Called for its check alone: the sequence is built from the instance id and kind, not from
    // this handle's mesh, so without the check an old handle would answer with the newer mesh's
    // nodes or elements.
    mesh.Open();
    PartState& part = mesh.part.Open();
    return Wrap(new mes_SeqIntObj(omu_Shortcut(), part.ScriptOwner(), kPartInstance, kind), mesh.part.state);
}

// A dictionary of the part's element faces or edges (mes_FaceDictIntObj, mes_EdgeDictIntObj).
template <class D>
py::object Dictionary(const Mesh& mesh) {
    // The dictionary is likewise given only the instance id, so an outdated handle has to be
    // caught before it is built.
    mesh.Open();
    PartState& part = mesh.part.Open();
    return Wrap(new D(omu_Shortcut(), part.ScriptOwner(), static_cast<int>(kPartInstance)), mesh.part.state);
}

// The nodes inside the box (its faces included) or the sphere; the elements whose every node is.
struct Region {
    bool sphere = false;
    // For a box, a and b are the lower and upper corners; for a sphere, a is the center and b
    // stays unused.
    std::array<double, 3> a{}, b{};
    // The squared radius, used by spheres only, which saves a square root per node: radius 5 gives
    // 25, and a node at offset (3, 4, 0) gives 9 + 16 = 25, so it counts as inside.
    double r2 = 0.0;
    bool Holds(const float* p) const {
        if (sphere) {
            const double dx = p[0] - a[0], dy = p[1] - a[1], dz = p[2] - a[2];
            return dx * dx + dy * dy + dz * dz <= r2;
        }
        // The float coordinates widen to double and are compared without a tolerance. A NaN
        // coordinate fails these comparisons and so lies outside.
        return p[0] >= a[0] && p[0] <= b[0] && p[1] >= a[1] && p[1] <= b[1] && p[2] >= a[2] && p[2] <= b[2];
    }
};

Region Box(const py::handle& lower, const py::handle& upper) {
    Region r;
    r.a = Point(lower, "lower");
    r.b = Point(upper, "upper");
    // Written as a negated <= so that a NaN corner is refused too. Equal corners pass, which
    // allows a flat box or a single point, and so do infinite ones, which leave a side of the box
    // open.
    for (int c = 0; c < 3; ++c)
        if (!(r.a[c] <= r.b[c])) throw py::value_error("the box's lower corner must lie below its upper corner");
    return r;
}

Region Sphere(const py::handle& center, double radius) {
    // The negated comparison refuses NaN along with negative values, and isfinite refuses
    // infinity. Radius 0 is allowed and finds the nodes exactly at the center.
    if (!(radius >= 0.0) || !std::isfinite(radius)) throw py::value_error("the radius must be a length of 0 or more");
    Region r;
    r.sphere = true;
    r.a = Point(center, "center");
    r.r2 = radius * radius;
    return r;
}

// A node's code is its index in the mesh arrays, so the codes come out ascending and without
// duplicates. Node 2, for example, reads the floats at 6, 7 and 8; the index is widened before the
// multiplication so that 3 * i cannot overflow an int.
std::vector<int> NodesIn(const pmj_JobMesh& mesh, const Region& region) {
    std::vector<int> codes;
    const float* xyz = mesh.xyz.data();
    for (int i = 0, n = mesh.Nodes(); i < n; ++i)
        if (region.Holds(xyz + 3 * static_cast<std::size_t>(i))) codes.push_back(i);
    return codes;
}

// Works in two passes: each node is tested once and its answer kept, since neighboring tetrahedra
// share nodes, then each element only looks up its four answers. The entries of tets must be valid
// node indices, as they index the flags unchecked.
std::vector<int> ElementsIn(const pmj_JobMesh& mesh, const Region& region) {
    std::vector<char> inside(static_cast<std::size_t>(mesh.Nodes()));
    for (int i = 0, n = mesh.Nodes(); i < n; ++i) inside[static_cast<std::size_t>(i)] = region.Holds(&mesh.xyz[3 * static_cast<std::size_t>(i)]);
    std::vector<int> codes;
    for (int t = 0, n = mesh.Tets(); t < n; ++t) {
        const int* c = &mesh.tets[4 * static_cast<std::size_t>(t)];
        // Box and sphere are both convex, so four corners inside put the whole straight-edged
        // tetrahedron inside. One that merely crosses the region, or encloses it, is left out.
        if (inside[c[0]] && inside[c[1]] && inside[c[2]] && inside[c[3]]) codes.push_back(t);
    }
    return codes;
}

// A read-only array over the mesh's own memory, which it keeps alive.
template <class T>
py::array View(const std::shared_ptr<const pmj_JobMesh>& mesh, const std::vector<T>& data, int columns) {
    // A heap copy of the shared pointer adds an owner to the mesh. The capsule deletes it when the
    // array lets its base go, so the array stays valid after the part is meshed again or closed.
    auto* keep = new std::shared_ptr<const pmj_JobMesh>(mesh);
    py::capsule owner(keep, [](void* p) { delete static_cast<std::shared_ptr<const pmj_JobMesh>*>(p); });
    // Twelve coordinates in 3 columns make 4 rows, with strides of 12 and 4 bytes for float. Empty
    // data gives a (0, columns) array, such as surface_quads of a mesh without quads.
    const py::ssize_t rows = static_cast<py::ssize_t>(data.size() / static_cast<std::size_t>(columns));
    py::array_t<T> out({rows, static_cast<py::ssize_t>(columns)},
                       {static_cast<py::ssize_t>(columns * sizeof(T)), static_cast<py::ssize_t>(sizeof(T))},
                       data.data(), owner);
    // pybind11 marks an array over a capsule as writable, but this memory is const and shared by
    // the other handles and arrays of the same mesh.
    out.attr("flags").attr("writeable") = false;
    return out;
}

// The one-dimensional counterpart of View, with the same ownership through a capsule: entry k
// belongs to row k of the matching surface array.
py::array FaceView(const std::shared_ptr<const pmj_JobMesh>& mesh, const std::vector<int>& data) {
    auto* keep = new std::shared_ptr<const pmj_JobMesh>(mesh);
    py::capsule owner(keep, [](void* p) { delete static_cast<std::shared_ptr<const pmj_JobMesh>*>(p); });
    py::array_t<int> out({static_cast<py::ssize_t>(data.size())}, {static_cast<py::ssize_t>(sizeof(int))}, data.data(), owner);
    out.attr("flags").attr("writeable") = false;
    return out;
}

// Unlike the views, this computes a new array at each call, which the caller owns and may change.
// Entry t belongs to row t of the connectivity.
py::array_t<double> ScaledJacobians(const pmj_JobMesh& mesh) {
    py::array_t<double> out(static_cast<py::ssize_t>(mesh.Tets()));
    double* j = out.mutable_data();
    for (int t = 0, n = mesh.Tets(); t < n; ++t) {
        const int* c = &mesh.tets[4 * static_cast<std::size_t>(t)];
        // The corners are passed in their stored order because the sign depends on it: swapping
        // two of them would turn a good tetrahedron into an inverted one.
        j[t] = ScaledJacobian(&mesh.xyz[3 * static_cast<std::size_t>(c[0])], &mesh.xyz[3 * static_cast<std::size_t>(c[1])],
                              &mesh.xyz[3 * static_cast<std::size_t>(c[2])], &mesh.xyz[3 * static_cast<std::size_t>(c[3])]);
    }
    return out;
}

py::dict QualitySummary(const pmj_JobMesh& mesh, double below) {
    // The least starts at 1, the value of a regular tetrahedron, so a mesh without elements
    // reports a minimum of 1 and a mean of 0.
    double least = 1.0, sum = 0.0;
    int under = 0, inverted = 0;
    const py::array_t<double> all = ScaledJacobians(mesh);
    const double* j = all.data();
    for (py::ssize_t t = 0; t < all.size(); ++t) {
        least = std::min(least, j[t]);
        sum += j[t];
        // Both counts add a comparison's 0 or 1 and are independent. With a threshold of 0.2, the
        // values 0.5, 0.2, 0.1 and -0.3 give 2 below, as the threshold itself is not counted, and
        // 1 inverted, which is among those 2.
        under += j[t] < below;
        inverted += j[t] <= 0.0;
    }
    py::dict out;
    out["tetrahedra"] = mesh.Tets();
    out["min_scaled_jacobian"] = least;
    out["mean_scaled_jacobian"] = mesh.Tets() ? sum / mesh.Tets() : 0.0;
    out["below"] = under;
    out["inverted"] = inverted;
    return out;
}

}  // namespace

const pmj_JobMesh& Mesh::Open() const {
    MeshState& state = MeshOf(part);
    // Compares identity, not content, so a new meshing with an equal result still outdates the
    // handle. The handle owns its old mesh, so a new one can't appear at the same address and pass
    // by chance.
    if (state.mesh != mesh) RaiseDeleted("this mesh of " + part.state->What() + " was replaced by a newer one");
    return *mesh;
}

std::shared_ptr<const pmj_JobMesh> CurrentMesh(const Part& part) {
    MeshState& state = MeshOf(part);
    if (!state.mesh) RaiseError(part.state->What() + " has no mesh: generate_mesh makes one");
    // Returns a shared owner, so the caller's mesh outlives a later meshing of the part.
    return state.mesh;
}

void FileMesh(PartState& part, const std::shared_ptr<const pmj_JobMesh>& mesh) {
    ftr_FeatureList& list = part.List();
    const int id = static_cast<int>(kPartInstance);
    if (!mesh) {
        mes_DeleteMesh(list, id);
        return;
    }
    // The holder for the instance's mesh is made at the first filing only; later filings put their
    // mesh into the existing one.
    if (!mes_GetEvaluatedMesh(list, id)) list.EvaluatedRep().SetData(kPartInstance, new mes_EvaluatedMesh(id));
    // The 4 is the number of nodes per element in tets. The surface triangles and quads are not
    // passed on; they are reached through the arrays alone.
    mes_SetMesh(list, id, MakeMesh(1u, mesh->xyz, mesh->tets, 4, "C3D4").release());
}

// BindAll runs the bindings by ascending rank, so 21 comes after the part bindings' 2, and the
// Part class fetched below already exists.
CAE_PY_BINDINGS(mesh, 21) {
    py::class_<Mesh>(m, "Mesh",
                     "A part's mesh: its tetrahedra (C3D4) and their nodes as the mesh scripting objects, "
                     "NumPy views of its arrays, searches by box and sphere, and its quality.")
        .def_property_readonly("nodes", [](const Mesh& s) { return WholeSequence(s, bme_NODE); },
                               "Every node as a mesh sequence (labels from 1 in the arrays' order).")
        .def_property_readonly("elements", [](const Mesh& s) { return WholeSequence(s, bme_ELEMENT); },
                               "Every tetrahedron as a mesh sequence.")
        .def_property_readonly("elementFaces", [](const Mesh& s) { return WholeSequence(s, bme_ELEMENT_FACE); },
                               "The element faces, each shared face once, as a mesh sequence.")
        .def_property_readonly("elemFaces", &Dictionary<mes_FaceDictIntObj>,
                               "The element faces by code (element x 8 + face).")
        .def_property_readonly("elemEdges", &Dictionary<mes_EdgeDictIntObj>,
                               "The element edges by code (element x 32 + face x 4 + edge).")
        .def_property_readonly("node_count", [](const Mesh& s) { return s.Open().Nodes(); })
        .def_property_readonly("element_count", [](const Mesh& s) { return s.Open().Tets(); })
        .def_property_readonly("surface_node_count", [](const Mesh& s) { return s.Open().surfaceNodes; })
        .def_property_readonly("coordinates", [](const Mesh& s) { s.Open(); return View(s.mesh, s.mesh->xyz, 3); },
                               "The nodes' coordinates, (nodes, 3) float32, read-only, without a copy.")
        .def_property_readonly("connectivity", [](const Mesh& s) { s.Open(); return View(s.mesh, s.mesh->tets, 4); },
                               "The tetrahedra's nodes, (elements, 4) int32 indices from 0, without a copy.")
        .def_property_readonly("surface_triangles",
                               [](const Mesh& s) { s.Open(); return View(s.mesh, s.mesh->triangles, 3); })
        .def_property_readonly("surface_quads", [](const Mesh& s) { s.Open(); return View(s.mesh, s.mesh->quads, 4); })
        .def_property_readonly("triangle_faces",
                               [](const Mesh& s) { s.Open(); return FaceView(s.mesh, s.mesh->faceOfTriangle); },
                               "The model face (from 1) of each surface triangle.")
        .def_property_readonly("quad_faces", [](const Mesh& s) { s.Open(); return FaceView(s.mesh, s.mesh->faceOfQuad); })
        .def("nodes_in_box",
             [](const Mesh& s, const py::object& lower, const py::object& upper) {
                 // C++ leaves open whether Open or Box runs first, so an outdated mesh together
                 // with a bad corner may raise either error.
                 return Sequence(s, bme_NODE, NodesIn(s.Open(), Box(lower, upper)));
             },
             py::arg("lower"), py::arg("upper"), "The nodes inside the box (its faces included), as a mesh sequence.")
        .def("nodes_in_sphere",
             [](const Mesh& s, const py::object& center, double radius) {
                 return Sequence(s, bme_NODE, NodesIn(s.Open(), Sphere(center, radius)));
             },
             py::arg("center"), py::arg("radius"), "The nodes inside the sphere (on it included).")
        .def("elements_in_box",
             [](const Mesh& s, const py::object& lower, const py::object& upper) {
                 // The kind must match the search: codes are bare integers, and element codes
                 // given as nodes would select unrelated nodes.
                 return Sequence(s, bme_ELEMENT, ElementsIn(s.Open(), Box(lower, upper)));
             },
             py::arg("lower"), py::arg("upper"), "The elements whose every node lies inside the box.")
        .def("elements_in_sphere",
             [](const Mesh& s, const py::object& center, double radius) {
                 return Sequence(s, bme_ELEMENT, ElementsIn(s.Open(), Sphere(center, radius)));
             },
             py::arg("center"), py::arg("radius"), "The elements whose every node lies inside the sphere.")
        .def("scaled_jacobians", [](const Mesh& s) { return ScaledJacobians(s.Open()); },
             "The scaled Jacobian of every tetrahedron (1 the regular one, 0 or less inverted).")
        .def("check_quality", [](const Mesh& s, double below) { return QualitySummary(s.Open(), below); },
             py::arg("below") = 0.2,
             "The tetrahedra's scaled Jacobians: the least, the mean, how many lie below `below`, how many are "
             "inverted.")
        .def("__repr__", [](const Mesh& s) {
            // Reads the held mesh without Open, so printing an outdated handle shows its old
            // counts instead of raising.
            return "<cae.Mesh " + std::to_string(s.mesh->Nodes()) + " nodes, " + std::to_string(s.mesh->Tets()) +
                   " tetrahedra>";
        });

    // Borrows the class already registered in the module to add a property to it; registering Part
    // a second time would fail.
    py::class_<Part> part = py::reinterpret_borrow<py::class_<Part>>(m.attr("Part"));
    part.def_property_readonly(
        "mesh",
        [](const Part& p) -> py::object {
            // Raises for a closed part, so None means an open part without a mesh.
            MeshState& state = MeshOf(p);
            if (!state.mesh) return py::none();
            // Each access makes a new handle bound to the mesh of that moment; handles taken
            // earlier are not updated by a later meshing.
            return py::cast(Mesh{p, state.mesh});
        },
        "The mesh of the part's last generate_mesh, None before one succeeded.");
}

}  // namespace cae_py
