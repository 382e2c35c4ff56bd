// Part.generate_mesh: the part mesh job over the part's own model, with the seeds and controls
// its list set, a progress callback and Ctrl-C; the job's result as cae.JobResult.
#include <map>
#include <memory>
#include <string>

#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include "gml/impl/gml_GeometricModel.h"
#include "py_mesh.h"

namespace cae_py {

namespace {

// The parts' mesh states; a closed part's state goes (with the job's count of its model) at the
// next use of any, and all of them before the library stops.
std::map<const PartState*, MeshState>& States() {
    // The key is the bare address of the part's state and keeps nothing alive; the weak reference
    // inside the entry tells whether the part still exists.
    static std::map<const PartState*, MeshState> states;
    return states;
}

void Purge() {
    // The loop has no increment of its own: erase already returns the next entry, and stepping
    // again would skip one.
    for (auto it = States().begin(); it != States().end();) {
        // Taking a shared pointer keeps the part from vanishing between the two tests. An expired
        // reference gives null, which must be tested before Alive is called.
        const std::shared_ptr<PartState> part = it->second.part.lock();
        if (!part || !part->Alive()) it = States().erase(it);
        else ++it;
    }
}

pmj_SurfaceRoad RoadOf(const std::string& name) {
    // Built once, on the first call. The names are matched exactly, so "Quad" raises ValueError.
    static const std::map<std::string, pmj_SurfaceRoad> roads = {{"free", pmj_SurfaceRoad::kFree},
                                                                 {"quad", pmj_SurfaceRoad::kQuad},
                                                                 {"delaunay", pmj_SurfaceRoad::kDelaunay},
                                                                 {"fit", pmj_SurfaceRoad::kFit},
                                                                 {"facets", pmj_SurfaceRoad::kFacets}};
    const auto found = roads.find(name);
    if (found == roads.end())
        throw py::value_error("the surface road must be free, quad, delaunay, fit or facets, not '" + name + "'");
    return found->second;
}

using Progress = std::function<void(const std::string&, const std::string&, int, int)>;

// Runs in three steps: arguments are checked while the old mesh still stands, the old mesh is
// dropped and the job runs without the interpreter's lock, then the outcome is sorted. A
// callback's exception comes first, then a pending Python error, then refused options. Other
// failures do not raise: they come back as a JobResult that tests false.
pmj_JobResult GenerateMesh(const Part& part, double elementSize, double sizeFraction, int refine,
                           const std::string& road, const std::string& tetMesher, const std::string& database,
                           const py::object& progress) {
    MeshState& state = MeshOf(part);
    PartState& open = part.Open();
    pmj_JobOptions options;
    options.elementSize = elementSize;
    options.sizeFraction = sizeFraction;
    options.refine = refine;
    // An unknown road raises here, before the old mesh is dropped, so a misspelt name costs the
    // script nothing.
    options.road = RoadOf(road);
    options.tetMesher = tetMesher;
    options.database = database;
    if (!progress.is_none() && !PyCallable_Check(progress.ptr())) throw py::type_error("progress must be callable");

    // The callbacks run with the interpreter's lock taken again; an exception the progress
    // callback raises ends the job at the next poll and is raised when the job has unwound.
    std::shared_ptr<py::error_already_set> failure;
    pmj_JobCallbacks callbacks;
    // Without a progress argument the callback stays empty. Both callbacks capture locals by
    // reference, so they must not be called after this function has returned.
    if (!progress.is_none())
        callbacks.progress = [&](const std::string& stage, const std::string& text, int done, int total) {
            py::gil_scoped_acquire gil;
            // Once a call has failed, later reports are dropped until the job ends, so the first
            // exception is the one kept.
            if (failure) return;
            try {
                progress(stage, text, done, total);
            } catch (py::error_already_set& e) {
                // The exception is stored and not thrown on, so it does not unwind through the
                // job's own frames; the interrupted callback sees it and asks the job to stop.
                failure = std::make_shared<py::error_already_set>(std::move(e));
            }
        };
    callbacks.interrupted = [&] {
        {
            // The lock is held just long enough to read failure and is given back before
            // PollInterrupt, whose default poll takes it for itself.
            py::gil_scoped_acquire gil;
            if (failure) return true;
        }
        return PollInterrupt();
    };

    // The interpreter's lock is let go while the job runs: another thread of the script could
    // start a second job on the library, which runs one job at a time.
    static bool running = false;
    // The test and the set below both run under the interpreter's lock, with no release between
    // them, so two threads cannot both pass. The flag is shared by all parts. A progress callback
    // that calls generate_mesh itself also lands here, and its cae.Error, if not caught there,
    // ends the outer job.
    if (running) RaiseError("a mesh job is already running: the library meshes one part at a time");
    struct Running {
        Running() { running = true; }
        // Clears the flag on every way out, exceptions included; otherwise one failed job would
        // block all later ones.
        ~Running() { running = false; }
    } mark;
    // The old mesh is withdrawn before the run, so a job that fails, is interrupted or has its
    // options refused leaves the part without a mesh, not with an outdated one.
    FileMesh(open, nullptr);
    state.mesh.reset();
    // The job is made on the first call and reused by later ones, and it is also what Export
    // writes from.
    if (!state.job) state.job = std::make_unique<pmj_ModelJob>(open.Model());
    pmj_JobResult result;
    {
        // The scope ends right after Run, which takes the lock back, also when Run throws; the
        // Python calls below need it.
        py::gil_scoped_release release;
        result = state.job->Run(options, callbacks);
    }
    if (failure) {
        // The job stopped at the poll after the callback raised: the callback's error is the news.
        PyErr_Clear();
        // Puts the stored exception back as Python's current error, because the error_already_set
        // constructed next picks up whatever is set at that moment.
        failure->restore();
        throw py::error_already_set();
    }
    // Ctrl-C: the poll left Python's KeyboardInterrupt set; the job has unwound cleanly.
    if (PyErr_Occurred()) throw py::error_already_set();
    // Options the job refuses are the script's mistake, not the part's.
    if (result.failedStage == "options") RaiseError(result.error);
    // The mesh may be null; then nothing is filed and the part stays without one, as left by the
    // reset above.
    state.mesh = state.job->Mesh();
    if (state.mesh) FileMesh(open, state.mesh);
    return result;
}

}  // namespace

MeshState& MeshOf(const Part& part) {
    // Purging must come before the lookup: a new part may be allocated at the address of a freed
    // one, and would otherwise find that part's job and mesh under its own key.
    Purge();
    PartState& open = part.Open();
    // Creates an empty state on first use. References into a std::map survive the insertion and
    // removal of other entries, so callers may hold this one while states of other parts come and
    // go.
    MeshState& state = States()[&open];
    // A new entry starts with an empty reference, and the next Purge would erase it if this were
    // not set.
    state.part = part.state;
    return state;
}

CAE_PY_BINDINGS(job, 20) {
    // Before the library stops: every job lets its model go while the interpreter still runs.
    py::module_::import("atexit").attr("register")(py::cpp_function([] { States().clear(); }));

    // The result classes are bound read-only: a script can inspect the figures but cannot assign
    // to the attributes.
    py::class_<pmj_SharpFace>(m, "SharpFace", "A face with a surface triangle below the sharp angle.")
        .def_readonly("face", &pmj_SharpFace::face)
        .def_readonly("smallest_angle", &pmj_SharpFace::smallestAngle)
        .def_readonly("corner_forced", &pmj_SharpFace::cornerForced,
                      "Two of the face's own sides meet at the smallest angle: no mesh on its boundary does better.")
        .def_readonly("narrow", &pmj_SharpFace::narrow,
                      "The face is narrower than the smallest size: its triangles span it.")
        .def("__repr__", [](const pmj_SharpFace& f) {
            return "<cae.SharpFace face " + std::to_string(f.face) + ": " + std::to_string(f.smallestAngle) + " deg>";
        });
    py::class_<pmj_JobQuality>(m, "JobQuality", "The quality figures of a job's mesh.")
        .def_readonly("worst_triangle_shape", &pmj_JobQuality::worstTriangleShape)
        .def_readonly("smallest_triangle_angle", &pmj_JobQuality::smallestTriangleAngle)
        .def_readonly("smallest_quad_half_angle", &pmj_JobQuality::smallestQuadHalfAngle)
        .def_readonly("sharp_angle", &pmj_JobQuality::sharpAngle)
        .def_readonly("sharp_faces", &pmj_JobQuality::sharpFaces)
        .def_readonly("min_scaled_jacobian", &pmj_JobQuality::minScaledJacobian)
        .def_readonly("mean_scaled_jacobian", &pmj_JobQuality::meanScaledJacobian)
        .def_readonly("tets_below_02", &pmj_JobQuality::tetsBelow02)
        .def_readonly("inverted", &pmj_JobQuality::inverted);
    py::class_<pmj_FaceFailure>(m, "FaceFailure", "A face a road of the surface could not mesh.")
        .def_readonly("face", &pmj_FaceFailure::face)
        .def_readonly("surface", &pmj_FaceFailure::surface)
        .def_readonly("reason", &pmj_FaceFailure::reason)
        .def_readonly("meshed", &pmj_FaceFailure::meshed)
        .def("__repr__", [](const pmj_FaceFailure& f) {
            // For face 4 on surface "cone" with reason "no loop" this gives <cae.FaceFailure face
            // 4 (cone): no loop>.
            return "<cae.FaceFailure face " + std::to_string(f.face) + " (" + f.surface + "): " + f.reason + ">";
        });
    py::class_<pmj_CellVolume>(m, "CellVolume", "A cell's own volume and its tetrahedra's.")
        .def_readonly("cell", &pmj_CellVolume::cell)
        .def_readonly("volume", &pmj_CellVolume::volume)
        .def_readonly("tet_volume", &pmj_CellVolume::tetVolume);
    py::class_<pmj_JobResult>(m, "JobResult", "What the part mesh job did: counts, quality, failures, stage times.")
        .def_readonly("done", &pmj_JobResult::done)
        .def_readonly("interrupted", &pmj_JobResult::interrupted)
        .def_readonly("failed_stage", &pmj_JobResult::failedStage)
        .def_readonly("error", &pmj_JobResult::error)
        .def_readonly("faces", &pmj_JobResult::faces)
        .def_readonly("edges", &pmj_JobResult::edges)
        .def_readonly("vertices", &pmj_JobResult::vertices)
        .def_readonly("cells", &pmj_JobResult::cells)
        .def_readonly("element_size", &pmj_JobResult::elementSize)
        .def_readonly("surface_nodes", &pmj_JobResult::surfaceNodes)
        .def_readonly("volume_nodes", &pmj_JobResult::volumeNodes)
        .def_readonly("triangles", &pmj_JobResult::triangles)
        .def_readonly("quads", &pmj_JobResult::quads)
        .def_readonly("tetrahedra", &pmj_JobResult::tetrahedra)
        .def_readonly("part_volume", &pmj_JobResult::partVolume)
        .def_readonly("tet_volume", &pmj_JobResult::tetVolume)
        .def_readonly("cell_volumes", &pmj_JobResult::cellVolumes)
        .def_readonly("quality", &pmj_JobResult::quality)
        .def_readonly("failures", &pmj_JobResult::failures)
        .def_readonly("stored", &pmj_JobResult::stored)
        .def_property_readonly("times",
                               [](const pmj_JobResult& r) {
                                   py::dict out;
                                   // A Python dictionary keeps insertion order, which is what
                                   // preserves the order of the stages. If a stage name came
                                   // twice, the later time would replace the earlier one at its
                                   // first position.
                                   for (const pmj_StageTime& t : r.times) out[py::str(t.stage)] = t.seconds;
                                   return out;
                               },
                               "Seconds by stage, in the order the stages ran.")
        .def("__bool__", [](const pmj_JobResult& r) { return r.done; })
        .def("__repr__", [](const pmj_JobResult& r) {
            // With 1200 volume nodes and 5000 tetrahedra this reads <cae.JobResult done: 1200
            // nodes, 5000 tetrahedra>. A result that is not done shows its stage and error
            // instead.
            return r.done ? "<cae.JobResult done: " + std::to_string(r.volumeNodes) + " nodes, " +
                                std::to_string(r.tetrahedra) + " tetrahedra>"
                          : "<cae.JobResult failed in " + r.failedStage + ": " + r.error + ">";
        });

    py::class_<Part> part = py::reinterpret_borrow<py::class_<Part>>(m.attr("Part"));
    // The default road "free" has to remain a key of the table in RoadOf, or a call without
    // arguments would raise.
    part.def(
        "generate_mesh", &GenerateMesh, py::arg("element_size") = 0.0,
        py::arg("size_fraction") = 0.0, py::arg("refine") = 0, py::arg("road") = "free", py::arg("tet_mesher") = "auto",
        py::arg("database") = "", py::arg("progress") = py::none(),
        "Meshes the part through the part mesh job, honouring the seeds and mesh controls set on it: the "
        "global seed gives the size when element_size and size_fraction are 0, edge seeds stand on their "
        "edges, a face's element shape picks its road. progress(stage, text, done, total) is called as the "
        "job goes; Ctrl-C ends it cleanly (KeyboardInterrupt). Returns cae.JobResult; the mesh is then "
        "Part.mesh.");
}

}  // namespace cae_py
