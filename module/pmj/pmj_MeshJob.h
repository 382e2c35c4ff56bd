#pragma once
// One call meshes a part: the library's part mesh job for a host application. The host hands
// over a body (for a part read from a file, the body `api_body_from_host_shape` made of it), the
// options, and callbacks for progress and for the interrupt poll; the job builds the part's
// geometric model, sets the mesh controls (a global element size as a curvature-refined part seed,
// propagated to every edge, intervals of four-sided faces matched), meshes the surface face by
// face along the road asked for, fills it with tetrahedra, measures the quality and, given a
// path, stores the model and meshes in a model database and reads them back. Before any work that
// grows with the size, a size the run could not finish is refused. The result gives the counts,
// the quality, the faces the surface roads refused and why, and each stage's time.
//
// A body of faces that enclose no volume (a sheet: a sheet-metal part, a mid-surface, a skin) is
// meshed as shells on the same roads: its surface elements are the mesh, their boundary its free
// edges, and there is no volume stage (the result says sheet, with no tetrahedra).
//
// The library must be started (CAE_Module_initialize) before the call. Nothing here names the
// kernel's own headers: a host includes this header and links libcae.

#include <functional>
#include <string>
#include <vector>

struct cax_BODY;

// The surface mesh: each face first from its boundary in its parameter plane, the fit of its
// display facets where that fails (kFree); the same with quads by the QMorph mesher (kQuad); the
// faces closed round their surface split along their seams first (kDelaunay); the facets' fit
// alone (kFit), and with quads (kQuadFit); the display facets as they are (kFacets).
enum class pmj_SurfaceRoad { kFree, kQuad, kDelaunay, kFit, kFacets, kQuadFit };

struct pmj_JobOptions {
    // The element size: a length, or (when 0) sizeFraction times the diagonal of the part's
    // bounding box, or (when both are 0) the job's default: a tenth of that diagonal, but no more
    // than half the box's smallest extent, so that a bar or a plate gets two elements across its
    // thickness. Halved `refine` times.
    double elementSize = 0.0;
    double sizeFraction = 0.0;
    int refine = 0;
    // The bound of the curvature seeds and of the sizes inside the faces; 0: a tenth of the
    // element size.
    double smallestSize = 0.0;
    // Mesh a part whose estimate passes the most tetrahedra a run takes (20 million) all the same.
    bool force = false;
    pmj_SurfaceRoad road = pmj_SurfaceRoad::kFree;
    // The tetrahedral mesher bridge: "ghs", "tgrid", or "auto" (ghs, then tgrid if it fails).
    std::string tetMesher = "auto";
    // Build the virtual faces and edges the automatic virtual topology chooses at the element
    // size, and mesh on them.
    bool virtualTopology = false;
    // Choose them all the same, and tell the choice, without building it (the choice is no
    // meshing: without either the job does not make it).
    bool chooseVirtualTopology = false;
    // The threads the job works on where the work of faces is independent (the engine's facets
    // of the faces), and the worker processes forked from the host's for the faces' roads (each
    // face's mesh comes back to the job; the workers end before the job returns, or with the
    // host if it is killed); 0: the cores the job may run on (its CPU affinity and its control
    // group's quota), at most 8; 1: one thread, no workers. The mesh is the same whatever the
    // count.
    int threads = 0;
    // The model database to write; empty: nothing is stored. The run writes beside a database
    // already there, which stays until the new one is whole: a run that does not end well keeps
    // it (and drops its own), and with none there leaves the model it saved.
    std::string database;
};

struct pmj_JobResult;

// A stage of the host's own, run in the job's order just before the job's stage `before`
// (whether or not that stage runs for the options given); with `before` empty, after the job's
// last. The job's stages, in order: "model", "face splits" (the Delaunay road only), "estimate",
// "virtual topology", "controls", "save model" (given a database), "surface mesh", "surface
// check", "volume mesh" (not for a sheet), "quality", "store" (given a database). Where the
// surface check finds the part's own faces crossing each other, "solid rebuild" follows it and,
// when the solid was rebuilt, the stages from "model" on run again (host stages and all) on the
// rebuilt solid (a sheet's own faces that cross are kept as they are). Host
// stages of the same place run in the order given. Each is announced, polled and timed as the
// job's own; an exception it throws ends the job there with its message.
struct pmj_HostStage {
    std::string name;
    std::string before;
    std::function<void(const pmj_JobResult& sofar)> work;
};

struct pmj_JobCallbacks {
    // The stage under way, and within it a milestone: its text, and done of total (-1 when the
    // milestone has no count).
    std::function<void(const std::string& stage, const std::string& text, int done, int total)> progress;
    // Polled while the job works: true ends it at the next poll (the result says interrupted).
    std::function<bool()> interrupted;
    // Called as each stage (the job's or the host's) ends well or is refused, before the next
    // starts: the host reads what it found in the result so far. An exception it throws ends the
    // job there.
    std::function<void(const std::string& stage, const pmj_JobResult& sofar)> stageDone;
    std::vector<pmj_HostStage> stages;
};

// A face a road of the surface could not mesh. meshed: another road (the facets' fit) meshed it
// instead; not meshed, the surface and the job ended on it.
struct pmj_FaceFailure {
    int face = 0;  // 1-based, in the order of the part's geometric model
    std::string surface;  // plane, cylinder, cone, sphere, torus, spline, ...
    std::string reason;
    bool meshed = false;
};

// A cell of a part of several (solids apart, or cells sharing a face): its own volume and its
// tetrahedra's.
struct pmj_CellVolume {
    int cell = 0;  // 1-based
    double volume = 0.0, tetVolume = 0.0;
};

struct pmj_StageTime {
    std::string stage;
    double seconds = 0.0;
    long peakKB = 0;  // the process's peak resident size at the stage's end; 0 where not told
};

// A face whose surface the tetrahedra stand on has a triangle sharper than
// pmj_JobQuality::sharpAngle: a triangle of its own, or the half of a quad split for them.
struct pmj_SharpFace {
    int face = 0;               // 1-based, as in pmj_FaceFailure
    float smallestAngle = 0.0f; // degrees, the smallest on the face (NaN: a triangle of no angles)
    // Two of the face's own sides meet at smallestAngle: the corner forces it (the one triangle
    // in it has its angle), so no mesh on the face's boundary does better there.
    bool cornerForced = false;
    // The face is narrower than the smallest size (twice its mesh's area over its boundary's
    // length): the seeds along its sides stand farther apart than it is wide, so that its
    // triangles span it, and only a coarser face (merged away) or finer seeds would mend that.
    bool narrow = false;
};

struct pmj_JobQuality {
    float worstTriangleShape = 1.0f;    // shape factor, 0 (degenerate) to 1 (equilateral)
    float smallestTriangleAngle = 180.0f;  // degrees, of the triangles; 180 when there are none
    float smallestQuadHalfAngle = 180.0f;  // degrees, of the quads' halves; 180 when there are no quads
    // Below this angle a surface triangle is not passed over silently: its face is in sharpFaces,
    // in the order of the faces.
    float sharpAngle = 5.0f;
    std::vector<pmj_SharpFace> sharpFaces;
    double minScaledJacobian = 1.0;     // of the tetrahedra
    double meanScaledJacobian = 0.0;
    int tetsBelow02 = 0;                // tetrahedra of scaled Jacobian below 0.2
    int inverted = 0;                   // tetrahedra and quads turned inside out
};

struct pmj_JobResult {
    bool done = false;          // every stage ran; the mesh passed its checks (nothing inverted,
                                // the database read back equal)
    bool interrupted = false;   // the interrupt poll ended it
    bool refused = false;       // the size asked for cannot be meshed: larger than the part, or a
                                // mesh larger than a run takes (see force)
    std::string failedStage;    // the stage that ended the job, when not done
    std::string error;          // why, for the user
    int faces = 0, edges = 0, vertices = 0, cells = 0;
    int narrowFacesMerged = 0;  // faces narrower than the kernel's point tolerance, merged into
                                // their neighbours before the model was built (not in `faces`)
    int shortEdgesMerged = 0;   // edges shorter than that tolerance, collapsed into vertices then
    double elementSize = 0.0;
    // The part is a sheet (faces that enclose no volume: a sheet-metal part, a mid-surface, a
    // skin): meshed as shells, its surface elements the mesh, with no volume stage, no tetrahedra
    // and a part volume of 0.
    bool sheet = false;
    // The counts expected at the element size: from the area and volume before the seeds are
    // set, from the seeds after.
    double estimatedTriangles = 0.0, estimatedTetrahedra = 0.0;
    int surfaceNodes = 0, volumeNodes = 0;
    int triangles = 0, quads = 0, tetrahedra = 0;
    // The volume of the part's model and of its tetrahedra: they fill the surface exactly, so a
    // share far between the two is the surface's (chords off curved faces, faces off their edges).
    double partVolume = 0.0, tetVolume = 0.0;
    std::vector<pmj_CellVolume> cellVolumes;  // the same cell by cell, for a part of several; else empty
    pmj_JobQuality quality;
    std::vector<pmj_FaceFailure> failures;
    // What the job changed of the part to mesh it, a sentence each for the user (a solid whose own
    // faces crossed, rebuilt as the region they enclose; a body the kernel's check found faulty,
    // healed, or meshed as it is where its faults leave its shape sound).
    std::vector<std::string> notes;
    bool stored = false;  // written to the database and read back equal
    // Where the run did not end well or its database could not be put in place: what stands at
    // the database path (the earlier database kept, or the model saved so far); else empty.
    std::string databaseNote;
    std::vector<pmj_StageTime> times;
};

// Meshes the body. Bad options come back at once (failedStage "options") and the body stays the
// caller's; otherwise the job takes the body over (it is deleted with the job's model). A body
// that is not a valid solid, a face no road meshes and an interrupt come back as a result with the
// error, never as an exception.
pmj_JobResult pmj_MeshBody(const cax_BODY& body, const pmj_JobOptions& options, const pmj_JobCallbacks& callbacks = {});
