// Mesh.export: the part's mesh through the mesh writers, with the part's named sets and surfaces.
#include <stdexcept>
#include <string>

#include <pybind11/stl.h>

#include "py_mesh.h"

namespace cae_py {

namespace {

py::dict Export(const Mesh& mesh, const std::string& path, int order) {
    // The result is not used; the call stands first so that whatever it raises comes before the
    // part's state is touched.
    mesh.Open();
    // This is the same state GenerateMesh fills. Its job is dereferenced below, so it must exist
    // by now; GenerateMesh creates it before it files a mesh.
    MeshState& state = MeshOf(mesh.part);
    PartState& part = mesh.part.Open();
    pmj_ExportResult written;
    try {
        written = state.job->Export(path, order, &part.List());
    } catch (const std::runtime_error& e) {
        // Turns the writer's runtime_error into cae.Error. RaiseError does not return, so the
        // dictionary is built only from a finished result.
        RaiseError(e.what());
    }
    py::dict out;
    out["path"] = written.path;
    out["nodes"] = written.nodes;
    out["elements"] = written.elements;
    out["notes"] = written.notes;
    return out;
}

}  // namespace

// The macro pastes and stringises its first argument, so the C++ keyword export can serve as a
// name here.
CAE_PY_BINDINGS(export, 22) {
    py::class_<Mesh> mesh = py::reinterpret_borrow<py::class_<Mesh>>(m.attr("Mesh"));
    mesh.def(
        "export", &Export, py::arg("path"), py::arg("order") = 0,
        "Writes the mesh in the format of the path's extension: .inp the solver deck, .msh MSH 4.1 text, "
        ".bin.msh MSH 4.1 binary, .vtu the XML unstructured grid, .stl the surface. A node set and a surface "
        "of every part face go with it, and the part's named sets and surfaces; order 2 writes the second-"
        "order elements, order 0 (the default) the order the cells' element type asks (C3D10: 2). Returns "
        "the path, the node and element counts and notes on what a format left out.");
}

}  // namespace cae_py
