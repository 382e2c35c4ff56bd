#pragma once
// The main job's stages on one part, as a host application drives the library: the geometric
// model of the body, mesh controls (a global element size and curvature seeding), seed
// propagation and interval matching of mapped faces, the surface mesh, tetrahedra through the
// mesher-kit layer, quality, the model database and the picture. Each stage throws JobError with
// a text for the user when it cannot do its work; a user interrupt polled by the library comes
// out of a stage as uti_InterruptedException.

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pmj/impl/pmj_AssociatedMesh.h"
#include "pmj/impl/pmj_GeometryPicture.h"
#include "pmj/impl/pmj_DelaunayPrep.h"
#include "pmj/impl/pmj_MeshRegions.h"
#include "pmj/impl/pmj_ThinWalls.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "cax/impl/cax_Handles.h"
#include "pmj/impl/pmj_VirtualTopology.h"

class gml_GeometricModel;
class ftr_FeatureList;

class JobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ModelFacts {
    int faces = 0, edges = 0, vertices = 0, cells = 0;
    double volume = 0.0;
    double area = 0.0;      // of all faces
    double partSize = 0.0;  // diagonal of the bounding box
    double thinnest = 0.0;  // smallest extent of the bounding box
    double middle = 0.0;    // the middle one of its three extents
    // The body is a sheet: faces that enclose no volume (a sheet-metal part, a mid-surface),
    // meshed as shells; volume 0, no cells, no volume stage.
    bool sheet = false;
    std::string summary;    // the model's one-line summary
    // Faces narrower than the kernel's point tolerance merged into their neighbours before the
    // model was built, and those found so but kept (their merge failed its checks).
    int narrowMerged = 0, narrowKept = 0;
    int shortEdgesMerged = 0;  // edges shorter than the tolerance collapsed into vertices
    // What the stage healed of a body the check found faulty, or the faults it meshes as they
    // are, a sentence each.
    std::vector<std::string> notes;
};

// The geometric model of a part's body as the job builds it, with persistent ids for every
// entity and the facts counted; JobError when the body is not a valid solid or has no faces (the
// model, which owns the body, then deletes it). The handle is gml_GMHandle, spelt out: the model's
// headers stay out of this one, which sources that see the kernel's own types include.
cow_IntrusiveCountedHld<gml_GeometricModel> BuildPartModel(cax_BODY body, ModelFacts& facts);

// The element size when none is given: a tenth of the part's diagonal, but no more than half its
// smallest extent, so that a bar or a plate gets at least two elements across its thickness (a
// quadratic tetrahedron alone across a bent section is markedly too stiff). A sheet has no
// thickness, but a skin round a section (a wing's) has a smallest extent as a solid does: no more
// than half of that (ExtentAcross).
double DefaultElementSize(const ModelFacts& model);
// The extent the default size puts two elements across: the box's smallest; for a sheet whose box
// is thinner than kFlatSheet of its diagonal (a flat or barely bent one, whose smallest extent is
// the reader's rounding or a slight warp), its middle one, two shells across a strip.
constexpr double kFlatSheet = 0.05;
double ExtentAcross(const ModelFacts& model);

struct SeedFacts {
    double elementSize = 0.0;
    int edges = 0;
    int elementsAlongEdges = 0;      // after propagation and matching
    int elementsBeforeCurvature = 0; // the part seed's own counts, edge by edge
    int mappedFaces = 0;             // four-sided faces handed to interval matching
    std::vector<int> conflictFaces;  // faces whose sides could not be matched
    std::string matchMessage;        // the solver's text when it found no solution
    double smallestSize = 0.0;       // the bound of the curvature seeds and of the sizes inside faces
    std::map<int, ThinWall> thinWalls;  // by face: curved sides of walls thin against the size
    WallGaps wallGaps;                  // the faces across those walls' gaps, their sides bound
    double triangles = 0.0;          // the counts expected from the area, volume and seeds
    double tetrahedra = 0.0;
};

// A face a road of the surface mesher refused: its number (1-based), its surface type and why.
struct FaceRoadFailure {
    int face = 0;
    std::string surface;
    std::string reason;
    std::string Text() const { return "face " + std::to_string(face) + ": " + reason; }
};

// A surface mesh of triangles and quads: nodes shared between faces, elements turned outward,
// and the model face (1-based) of each element.
struct SurfaceMesh {
    std::string method;
    std::string smoothing;  // what was done to the elements after they were made
    std::vector<float> xyz;
    std::vector<int> triangles;
    std::vector<int> faceOfTriangle;
    std::vector<int> quads;
    std::vector<int> faceOfQuad;
    int edgeSeeds = 0;  // seeds inside the edges (not at their ends)
    int seedNodes = 0;  // of those, the ones a node of the surface stands at
    // The face's own road (from the boundary, the Delaunay road): the faces it meshed, the faces
    // fitted from their facets instead (1-based), and why the road failed on a face.
    bool delaunayRoad = false;
    int delaunayFaces = 0;
    std::vector<int> fittedFaces;
    std::vector<FaceRoadFailure> delaunayFailures;
    int Nodes() const { return static_cast<int>(xyz.size() / 3); }
    int Triangles() const { return static_cast<int>(triangles.size() / 3); }
    int Quads() const { return static_cast<int>(quads.size() / 4); }
    // The triangles with every quad split along its shorter diagonal (the boundary the
    // tetrahedra are made from, so that they conform to the surface), with the face of each.
    std::vector<int> BoundaryTriangles(std::vector<int>* faceOf = nullptr) const;
    // The diagonal of the nodes' box (0 without nodes).
    double Diagonal() const;
};

// A face the surface mesher could not mesh: its number, and the faces meshed before it (to be
// drawn with the failed face marked by its display facets).
class FaceFailure : public JobError {
public:
    FaceFailure(const std::string& text, std::vector<FaceRoadFailure> faces, SurfaceMesh done, std::vector<float> facets)
        : JobError(text), m_Faces(std::move(faces)), m_Done(std::move(done)), m_Facets(std::move(facets)) {}
    // The first face no road meshed (the one drawn).
    int Face() const { return m_Faces.front().face; }
    const FaceRoadFailure& Failure() const { return m_Faces.front(); }
    // Every face no road meshed, with its surface type and the reasons of every road that refused it.
    const std::vector<FaceRoadFailure>& Failures() const { return m_Faces; }
    const SurfaceMesh& Done() const { return m_Done; }
    // Corners of the failed face's display facets, nine coordinates a triangle.
    const std::vector<float>& Facets() const { return m_Facets; }

private:
    std::vector<FaceRoadFailure> m_Faces;  // never empty
    SurfaceMesh m_Done;
    std::vector<float> m_Facets;
};

// One cell's share of the tetrahedra of a part of several cells (cell_volumes.h).
struct CellFill {
    int cell = 0;
    int tets = 0;
    double volume = 0.0;      // of its tetrahedra
    double cellVolume = 0.0;  // the cell's own
    int sharedFaces = 0;      // faces it shares with another cell (0: a solid of its own)
    int sharedTriangles = 0;      // the surface triangles of those faces
    int conformingTriangles = 0;  // of those, the ones that are faces of its tetrahedra
};

struct VolumeMesh {
    std::string mesher;
    std::vector<float> xyz;
    std::vector<int> tets;
    double volume = 0.0;
    std::vector<CellFill> cells;  // parts of several cells: each cell's share, in order
    // The improver's work after the mesher: interior nodes moved, flips made, edges split, and
    // the worst scaled Jacobian the mesher left (1 when the improver did not run).
    int improvedNodes = 0;
    int improverFlips = 0;
    int improverSplits = 0;
    double worstBeforeImproving = 1.0;
    int Nodes() const { return static_cast<int>(xyz.size() / 3); }
    int Tets() const { return static_cast<int>(tets.size() / 4); }
};

struct WorstElement {
    std::string type;
    int index = 0;  // 1-based within its mesh
    int face = 0;   // surface elements: the model face
    float shape = 0.0f;
    float smallAngle = 0.0f;
};

// Histograms in five bins: shape factor in fifths of 0..1; smallest angle (triangles: corner,
// tetrahedra: face corner) below 10, 20, 30, 40 degrees and above; scaled Jacobian in fifths of
// 0..1 with the inverted (not positive) counted in the first.
struct TypeQuality {
    std::string type;
    int count = 0;
    int shapeBins[5] = {0, 0, 0, 0, 0};
    int angleBins[5] = {0, 0, 0, 0, 0};
    float worstShape = 1.0f;
    float smallestAngle = 180.0f;
};

// Quads: the angular deviation (the largest difference of a corner angle from 90 degrees) in
// bins below 10, 20, 30, 45 degrees and above, the largest corner angle and aspect ratio.
struct QuadQuality {
    int deviationBins[5] = {0, 0, 0, 0, 0};
    float largestDeviation = 0.0f;
    float largestAngle = 0.0f;
    float largestAspectRatio = 1.0f;
    float smallestHalfAngle = 180.0f;  // degrees, of the triangles the quads are split into for the tetrahedra
    std::vector<WorstElement> worst;  // the three of largest deviation (shape: the deviation)
};

struct QualityFacts {
    TypeQuality triangles, quads, tets;
    QuadQuality quadShape;
    int jacobianBins[5] = {0, 0, 0, 0, 0};
    double minScaledJacobian = 1.0, meanScaledJacobian = 0.0;
    int below02 = 0, below01 = 0;  // tetrahedra of scaled Jacobian below 0.2 and below 0.1
    // Of those below 0.2, the ones whose shortest edge is a surface side under a quarter of
    // their longest (tet_ShortEdgeCensus: the surface bounds them), the distinct sides, and the
    // faces of those sides with their counts, most first (at most five).
    int poorOnShortSides = 0, shortSides = 0;
    std::vector<std::pair<int, int>> shortSideFaces;
    int inverted = 0;          // tetrahedra of non-positive Jacobian and invertedQuads
    int invertedQuads = 0;     // quads with a corner turned against the others (folded or reflex)
    // The solver's element checks of the elements it is given (a solid's tetrahedra, a sheet's
    // shells) that fail; and of a solid's surface elements, which it is given only as faces of
    // its tetrahedra: as shells, a triangle with a corner under about 0.6 degrees fails.
    int solverFailures = 0;
    int surfaceSolverFailures = 0;
    std::vector<WorstElement> worst;
    // The faces with a surface triangle below kSharpAngle, each with its smallest angle.
    std::vector<std::pair<int, float>> sharpFaces;
    // Those of sharpFaces whose smallest angle is their own least corner's (LeastMeshCorners):
    // two of the face's sides meet below kSharpAngle, and no mesh on its boundary does better.
    std::vector<int> cornerFaces;
};

// The quality facts as bytes (a worker's result), every number to the bit, and read back: false
// when the bytes are not such facts.
std::string QualityBytes(const QualityFacts& q);
bool QualityFromBytes(const std::string& bytes, QualityFacts& q);

// A surface triangle below this many degrees is named with its face in the summary.
constexpr float kSharpAngle = 5.0f;

struct StoreFacts {
    std::string path;
    long long bytes = 0;
    bool equal = false;
    std::string difference;  // what differed, when not equal
    bool associated = false; // the mesh associated with the model was stored
    // The part seed stored with its feature list, read back and regenerated on the read part:
    // checked (every edge with the same seeds) or the first difference.
    bool seedsChecked = false;
    int seededEdges = 0;
    std::string seeds;
    AssociationFacts association;
    // The mesh set of the worst elements, the node set and the mesh surface of one face, stored
    // with the mesh and read back (checked: every region with the same members).
    bool meshRegionsChecked = false;
    MeshRegionFacts meshRegions;
};

struct ExportFacts {
    std::vector<std::string> files;  // the files written, in order
    std::vector<std::string> notes;  // the sets and surfaces left out, and why
    int nodes = 0, elements = 0;
    int midNodes = 0, projected = 0, keptStraight = 0;  // order 2 (mwr_SecondOrderFacts)
};

// A surface mesher stage, face by face.
class SurfaceMesher {
public:
    virtual ~SurfaceMesher() = default;
    virtual std::string Name() const = 0;
    virtual SurfaceMesh Mesh(gml_GeometricModel& model, double elementSize) = 0;
    // The smallest size inside a face (0: no bound): short boundary sides keep their length,
    // the sizes grown from them start no smaller.
    void SetSmallestSize(double size) { m_Smallest = size; }
    double SmallestSize() const { return m_Smallest; }
    // The thin walls' faces, each held to its own sag limit (SeedFacts::thinWalls), and the faces
    // across their gaps, whose sides the walls' points bound (SeedFacts::wallGaps).
    void SetThinWalls(const std::map<int, ThinWall>& walls, const WallGaps& gaps = {}) {
        m_ThinWalls = walls;
        m_WallGaps = gaps.points;
        m_Slabs.clear();
        for (const auto& slab : gaps.slabs) m_Slabs.insert(slab.first);
        m_GradedEdges = gaps.gradedEdges;
    }
    // Whether face f bounds a thin slab of the body (WallGaps::slabs).
    bool BoundsSlab(int f) const { return m_Slabs.count(f) > 0; }
    // Whether an edge of face f was graded to a slab (WallGaps::gradedEdges).
    bool OnGradedEdges(int f) const { return m_GradedEdges.count(f) > 0; }
    // The points that bound face f's sides across thin walls' gaps; null for none.
    const std::vector<WallPoint>* WallGapPoints(int f) const {
        const auto it = m_WallGaps.find(f);
        return it == m_WallGaps.end() || it->second.empty() ? nullptr : &it->second;
    }
    // Face f's sag limit relative to the size: its wall's, or partSag.
    double WallSag(int f, double partSag) const {
        const auto it = m_ThinWalls.find(f);
        return it == m_ThinWalls.end() ? partSag : std::min(partSag, it->second.sag);
    }
    // The faces to mesh another way on the next Mesh (where the surface crosses itself); false
    // when the mesher has no other way left for any of them.
    virtual bool MeshAgain(const std::vector<int>& faces) { return false; }
    // The faces whose edges were seeded again: meshed again on the next Mesh, each on the road
    // it took last. After MeshAgain or this, the next Mesh at the same size may keep the other
    // faces' elements as they were.
    virtual void Reseeded(const std::vector<int>& faces) { (void)faces; }
    // The element shape of each face (PartJob::FaceShapes: 1 triangles, 2 quad-dominant, 0 or
    // past the end the mesher's own); the display facets keep theirs.
    void SetFaceShapes(std::vector<int> shapes) { m_Shapes = std::move(shapes); }
    // Face f (1-based) as triangles (1) or quad-dominant (2) from the next Mesh on.
    void SetFaceShape(int f, int shape) {
        if (f < 0) return;
        if (m_Shapes.size() <= static_cast<std::size_t>(f)) m_Shapes.resize(static_cast<std::size_t>(f) + 1, 0);
        m_Shapes[static_cast<std::size_t>(f)] = shape;
    }
    // Whether face f (1-based) is meshed quad-dominant, given the mesher's own choice.
    bool FaceQuads(int f, bool own) const {
        const int shape = f >= 0 && f < static_cast<int>(m_Shapes.size()) ? m_Shapes[static_cast<std::size_t>(f)] : 0;
        return shape == 0 ? own : shape == 2;
    }

private:
    double m_Smallest = 0.0;
    std::map<int, ThinWall> m_ThinWalls;
    std::map<int, std::vector<WallPoint>> m_WallGaps;
    std::set<int> m_Slabs;
    std::set<int> m_GradedEdges;
    std::vector<int> m_Shapes;
};
// The surface mesher of the job: triangles at the element size with the boundary nodes at the
// seeds, or quad-dominant (those triangles turned into quads by the QMorph mesher), or with
// facetsOnly the display facets as they are. Each face goes its own road first: its free mesh from
// the boundary in its parameter plane (free_face_road.h); the fit of its coarse facets to the
// seeds by the triangle refiner is the fallback of a face where that road fails, turns triangles
// over or comes out with a smaller angle; a face both roads refuse ends the surface with both
// reasons. With fitFirst the fit alone (the facet road). With delaunay (free triangles only) the
// same road as the default, on a model whose faces closed round their surface were split along
// their seams first (PartJob::SplitForDelaunay). Null (with the reason) when the kinds asked for
// do not go together.
std::unique_ptr<SurfaceMesher> MakeSurfaceMesher(bool quadDominant, bool facetsOnly, std::string& why,
                                                 bool delaunay = false, bool fitFirst = false);

// The self-intersection check of the surface before the tetrahedra (the mesher kits' own, on
// each cell's boundary) and the faces it made the surface mesher mesh again.
struct CrossingFacts {
    bool checked = false;     // the check ran on every cell's boundary
    std::string why;          // why it did not, when it did not
    std::vector<int> faces;   // the faces of the crossing triangles the first check found
    int rounds = 0;           // surfaces meshed again over such faces until none crossed
    int reseededEdges = 0;    // edges seeded finer because their seeds made a crossing
    // The check was the bridge's own, made alongside the tetrahedra (kept for MeshVolume).
    bool withTetrahedra = false;
    // A sheet whose own faces cross each other (1-based; 0 when not): its mesh crosses there as
    // the faces do, and is kept so.
    std::pair<int, int> sheetOwnCrossing{0, 0};
};

// A solid whose own faces cross each other, rebuilt as the region they enclose
// (PartJob::RebuildCrossingSolid).
struct SolidRebuildFacts {
    bool tried = false;   // the surface check found the part's own faces crossing
    bool done = false;    // the job's body is the rebuilt one
    int solid = 0;        // the first solid rebuilt (1-based)
    int solids = 0;       // solids rebuilt
    double volumeBefore = 0.0, volumeAfter = 0.0;
    int touching = 0;     // faces split along a line where the solid touches itself
    std::string why;      // why not, when not done
};

class PartJob {
public:
    // Takes the body (the geometric model deletes it with itself).
    explicit PartJob(cax_BODY body);
    // Over a model a host holds (a count of it is shared): BuildModel measures it instead of
    // building one, and ApplyControls can leave the global seed its body carries in place.
    explicit PartJob(gml_GeometricModel& model);
    ~PartJob();
    PartJob(const PartJob&) = delete;
    PartJob& operator=(const PartJob&) = delete;

    // Checks the body and builds its geometric model.
    ModelFacts BuildModel();
    // The entities to ignore at the element size chosen by the library's automatic virtual
    // topology; with build, the virtual components of that choice built into the job's model:
    // the seeds, the surface and volume meshes and the stored model are then on its virtual faces
    // and edges.
    VirtualFacts VirtualTopology(double elementSize, bool build);
    // A global element size (given, or from the part's size) as the part seed with curvature
    // refinement, propagated to every edge, intervals of mapped faces matched.
    // Curvature seeds and the sizes inside faces are bounded by smallestSize (0 or less: a tenth
    // of the element size); the facts carry the counts expected from the seeds.
    // With ownSeed false the job adds no part seed: the one the body carries stands (JobError
    // when it has none), and elementSize must be its size.
    SeedFacts ApplyControls(double elementSize, double sizeFraction, double smallestSize = 0.0, bool ownSeed = true);
    // The size of the global seed the model's body carries; 0 when it has none.
    double BodySeedSize() const;
    // The element shape the mesh controls ask of each face (1-based, index 0 unused): 1 triangles,
    // 2 quad-dominant, 0 the road's own.
    std::vector<int> FaceShapes() const;
    // The property manager's summary of the part's mesh controls (empty before ApplyControls).
    std::string ControlsSummary() const;
    // For the Delaunay road, before the controls: the faces closed round their surface split
    // along their seams (delaunay_prep.h); the facts' counts then follow the split model.
    // At the element size and smallest size (0: the default) that ApplyControls will be given.
    DelaunaySplitFacts SplitForDelaunay(ModelFacts& facts, double elementSize, double smallestSize);
    SurfaceMesh MeshSurface(SurfaceMesher& mesher, double elementSize);
    // MeshSurface; where faces fail, again with their edges seeded finer.
    SurfaceMesh MeshSurfaceOnFinerSeeds(SurfaceMesher& mesher, double elementSize);
    // Checks the surface for triangles crossing each other (both bridges refuse such a
    // surface) and, where some do, has the mesher mesh their faces another way (MeshAgain) and
    // the surface made again, until none cross; throws JobError naming the faces when the
    // mesher has no way left. A surface the check cannot take is left to the bridges.
    // With a volume mesher (as MeshVolume takes it), the first check is that bridge's own, made
    // alongside its tetrahedra: when it meshes the surface, no triangles cross and MeshVolume
    // on this surface returns those tetrahedra; otherwise the check runs on its own as without.
    CrossingFacts MendCrossings(SurfaceMesher& mesher, SurfaceMesh& surface, double elementSize,
                                const std::string& volumeMesher = std::string());
    // Whether MendCrossings last ended on two of the part's own faces crossing each other.
    bool OwnFacesCross() const;
    // Whether a face no road meshed (1-based) crosses another face of the part's own (their
    // geometry interpenetrates): a surface stage that ended so ends as MendCrossings does on such
    // faces. Looked at only once the surface has failed.
    bool FailedFacesCross(const std::vector<int>& failed);
    // After MendCrossings or the surface ended so: each solid whose faces cross is rebuilt as the region they
    // enclose, and the job's body becomes the rebuilt one, its model to be built again
    // (BuildModel) and the stages after it run again. Once a job only, and never on a model the
    // host holds: not done then, with the reason.
    SolidRebuildFacts RebuildCrossingSolid();
    // "tgrid" or "ghs": the two tetrahedral mesher bridges. The element size (0: none) bounds
    // the interior's tetrahedra where the bridge takes it; otherwise they follow the surface's
    // mean edge, which on parts with small features is far below the element size.
    VolumeMesh MeshVolume(const SurfaceMesh& surface, const std::string& mesher, double elementSize = 0.0);
    // The meshes' quality. Without tetShapes, the tetrahedra's scaled Jacobians alone (their
    // shape and angle histograms, worst and solver checks and the census of the poor on short
    // sides left out): what the result's quality tells, the rest measured elsewhere.
    QualityFacts Evaluate(const SurfaceMesh& surface, const VolumeMesh* volume, bool tetShapes = true);
    // Stores the model (and the meshes when given) in the model database file; with readBack,
    // reads everything again and compares. With both meshes it also stores them as one mesh
    // associated with the model (see associated_mesh.h), whose discrete entities and node kinds
    // must read back equal too.
    StoreFacts Store(const std::string& path, const SurfaceMesh* surface, const VolumeMesh* volume, bool readBack);
    // The databases Store writes are read by nobody before the caller has flushed them and moved
    // them into place (a DatabaseSwap's new file): their saves then do not wait for the disk.
    void SetStagedDatabase(bool staged);
    // The surface mesh as an SVG picture through the recording renderer: neighbouring faces in
    // different colours, the ten surface elements of lowest shape factor outlined in red, the
    // legend's lines under the title; with a failed face, that face's display facets in red.
    void Draw(const SurfaceMesh& surface, const std::string& path, const std::vector<std::string>& legend,
              const FaceFailure* failed);
    // The model as the viewer shows it (geometry_picture.h), written to the path on a thread of
    // its own while the next stages run: Draw and the job's end wait for the file, and Draw
    // throws JobError when it could not be written.
    GeometryPictureFacts DrawGeometry(const std::string& path);
    // Writes the final mesh (associated with the model, as Store keeps it) to each path in the
    // format of its extension (mwr_Export.h), with a node set and a surface of every part face
    // and the sets and surfaces of the regions given; order 2 writes its second-order form
    // (mwr_SecondOrder.h). JobError when a file cannot be written or holds no such elements.
    ExportFacts Export(const SurfaceMesh& surface, const VolumeMesh& volume, const std::vector<std::string>& paths,
                       int order, const ftr_FeatureList* regions);

private:
    // The store's share of the associated mesh that waits on the surface alone, built while the
    // tetrahedra of that surface are made (MeshVolume) and kept for Store.
    void AssociateAhead(const SurfaceMesh& surface);

    struct Impl;
    std::unique_ptr<Impl> m;
};
