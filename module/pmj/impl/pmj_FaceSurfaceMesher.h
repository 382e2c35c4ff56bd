#pragma once
// The job's surface mesher (MakeSurfaceMesher): the faces meshed one by one, each on its own road
// first and the fit of its facets to the seeds as the fallback, and what it keeps of a face on its
// roads. Its parts: the Mesh loop and the faces in worker processes (pmj_PartJobSurface.cpp), one
// face on its roads with the retries (pmj_FaceRoads.cpp), the face from its boundary
// (pmj_FaceBoundaryRoad.cpp), the fit of its facets (pmj_FaceFit.cpp), and a face's mesh made
// quad-dominant and put into the surface (pmj_FaceResult.cpp).

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pmj/impl/pmj_DisplayFacets.h"
#include "pmj/impl/pmj_FaceWorkers.h"
#include "pmj/impl/pmj_KeptFaces.h"
#include "pmj/impl/pmj_PartJob.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "tri/impl/tri_SizeLimit.h"

class btr_Mesh;
class tri_MeshRefiner;
class tri_QMorphMesher;

// The way the faceter turned the facets against their normals, taken by majority: 1 along, -1
// against.
int FacetTurn(const cax_DisplayMesh& facets);

// A face's facets of one kind (FacetsOf), made when first asked and kept while the face is on
// its roads; null when the kernel cannot facet the face so. The refiner copies the facets it
// starts from, so every road and fit that starts from them shares one faceting.
class FaceFacets {
public:
    FaceFacets(gml_FaceGI* face, double size, Facets how) : m_Face(face), m_Size(size), m_How(how) {}
    FaceFacets(const FaceFacets&) = delete;
    FaceFacets& operator=(const FaceFacets&) = delete;
    ~FaceFacets() {
        if (m_Mesh) cax_DisplayMesh_Delete(m_Mesh);
    }
    // The facets, and in planar whether the kernel's face is a plane.
    cax_DisplayMesh* Mesh(bool& planar) {
        if (!m_Made) m_Mesh = FacetsOf(m_Face, m_Size, m_Planar, m_How), m_Made = true;
        planar = m_Planar;
        return m_Mesh;
    }

private:
    gml_FaceGI* m_Face;
    double m_Size;
    Facets m_How;
    bool m_Made = false, m_Planar = false;
    cax_DisplayMesh* m_Mesh = nullptr;
};

// A face's facets of each kind its roads and fits start from, made when first asked and kept for
// every try of the face at one size (as quads, then as triangles, at the part's sag limit): they
// depend on the face and the size alone.
struct FaceStarts {
    FaceStarts(gml_FaceGI* face, double size)
        : coarse(face, size, Facets::kCoarse), fine(face, size, Facets::kFine), closed(face, size, Facets::kClosed) {}
    FaceFacets coarse, fine, closed;
};

// One face's mesh as the refiner (or the QMorph mesher, a refiner too) left it, with the mesh it
// started from and the way its elements turn against the facets'.
struct FaceResult {
    std::unique_ptr<btr_Mesh> start;
    std::unique_ptr<tri_MeshRefiner> refiner;
    tri_QMorphMesher* qmorph = nullptr;
    int turn = 1;
    bool complete = true;
    bool remeshed = false;  // from the fine triangulation, on the surface
    // The smallest angle before the needle mend moved nodes (degrees); negative when it did not.
    double unmendedAngle = -1.0;

    // Quad-dominant: the QMorph fronts turn the face's triangles into quads, and its smoother
    // cleans up (nothing for triangles). False, the reason in why, when the quads do not keep the
    // triangles' boundary or one is folded: the face is then meshed as triangles. So too on a
    // thin wall's face (thinWall: held to its wall's sag limit) when the quads keep fewer than
    // half the inside nodes that limit gave its triangles: a boundary of few sides closes into
    // as few quads, whose chords then cut into the wall (a cylinder face of four sides and 16
    // inside nodes became one quad, as it was without the limit).
    bool MakeQuads(std::string& why, bool thinWall);
};

// The faces of a surface by how they were meshed, for its summary.
struct FaceLists {
    std::vector<int> partial, delaunay, fitted;
    std::vector<FaceRoadFailure> delaunayFailures;
    std::vector<std::pair<int, std::string>> triangles;  // quad-dominant faces meshed as triangles, with why
};

// A Delaunay-road face whose smallest angle is below this is meshed the fit's way too, and the
// better of the two kept. A plane is held to more: the fit's rounds of smoothing and swaps from
// its few coarse facets often end above the free mesh's angles next to a plane's boundary (37-41
// degrees against 29-35 on the shared parts' planes), and the part's smallest angle and its
// tetrahedra feel the worst face.
constexpr double kDelaunayGoodAngle = 20.0;
constexpr double kDelaunayGoodPlaneAngle = 35.0;

// The faces meshed one by one. Triangles: each face's coarse facets (planes: as few as cover
// the face; curved faces: bounded by the sag of the curvature seeding) go to the triangle
// refiner, which puts the boundary nodes at the seeds and fills the inside to the element size
// (FitFaceToSeeds). Quad-dominant: the same on the QMorph mesher, whose fronts then turn the
// triangles into quads, triangles left where a quad does not fit, and whose smoother cleans up.
// Facets only: the display facets at the element size as they are.
class FaceSurfaceMesher : public SurfaceMesher {
public:
    enum Kind { kFacets, kTriangles, kQuadDominant };
    FaceSurfaceMesher(Kind kind, bool fitFirst, bool seamPieces)
        : m_Kind(kind), m_FitFirst(fitFirst), m_SeamPieces(seamPieces) {}


    std::string Name() const override;

    // The faces named here go another way on the next Mesh: first the other road (the fit for a
    // face the boundary road meshed; the boundary road for a fitted face of the facet road),
    // then their own road at half the size inside, then at a quarter and an eighth (the seeds
    // stay). False when every face named has been through all of them already (or the display
    // facets are taken as they are).
    bool MeshAgain(const std::vector<int>& faces) override;

    void Reseeded(const std::vector<int>& faces) override;

    SurfaceMesh Mesh(gml_GeometricModel& model, double elementSize) override;

private:
    Kind m_Kind;
    double m_Sag = kPartSeedSag;  // the face on its roads: its sag limit (a thin wall's or the part's)
    bool m_LooseSag = false;      // the face again at the part's sag limit, its wall's refused
    // The face's sides across thin walls' gaps (none at the part's sag limit, nor as quads).
    std::unique_ptr<tri_SizeLimit> m_Limit;
    bool m_FitFirst;  // the facets' fit alone, without the face's own road
    bool m_SeamPieces;  // the Delaunay road: faces closed round their surface split along seams
    std::map<int, bool> m_Free;  // by face: the boundary road meshed it last (else the fit)
    // By face: 1 the other road next, 2 and on its own at the size halved round - 1 times.
    std::map<int, int> m_Again;
    static constexpr int kFinestRound = 4;
    // The size a face is meshed at: the element size, halved on the later rounds of a mend.
    double FaceSize(int f, double elementSize) const {
        const auto again = m_Again.find(f);
        const int round = again == m_Again.end() ? 0 : again->second;
        return round >= 2 ? std::ldexp(elementSize, 1 - round) : elementSize;
    }
    KeptFaces m_Kept;          // the faces' meshes of the last surface, for a mend
    bool m_Mending = false;    // MeshAgain or Reseeded since the last surface
    double m_KeptSize = 0.0;   // the element size of the faces kept



    // The face named by its number, its surface type and a point on it (a corner of its display
    // facets), with the reason; the corners of its facets in `corners`.
    static std::string Describe(int f, gml_FaceGI& face, double size, const std::string& why, std::vector<float>& corners);

    // Ends the surface with every face no road meshed, each with its surface type and reasons,
    // the first one's facets kept for the picture with the faces meshed.
    [[noreturn]] static void Fail(gml_GeometricModel& model, const std::vector<std::pair<int, std::string>>& failed,
                                  double size, const SurfaceMesh& done);

    // The faces not kept, each on its roads (MeshOwnFace) in worker processes on the kernel's facet
    // threads' count, when there are enough of them: by face, what a worker made of it. The loop
    // of Mesh then takes each face's result in the face's order, as it would have made it, and
    // meshes a face no worker sent back itself.
    WorkerRun FacesInWorkers(gml_GeometricModel& model, double elementSize, bool keep);

    // What a worker made of face f (FacesInWorkers) into the surface and the lists, as MeshOwnFace
    // would have put it there. A result that cannot be read has the face meshed here.
    bool TakeFace(int f, gml_FaceGI* face, double elementSize, const std::string& bytes, SurfaceJoiner& join,
                  SurfaceMesh& out, FaceLists& lists, std::string& why);

    // Face f on its roads (the retries as triangles and at the part's sag limit among them): true
    // when its mesh went into the joiner, else the reasons in why.
    bool MeshOwnFace(int f, gml_FaceGI* face, double elementSize, SurfaceJoiner& join, FaceLists& lists, std::string& why);

    // kOutdone: a fit left unrefined, as it could not beat the mesh it stands against.
    enum State { kFailed, kPartial, kDone, kOutdone };

    // One face on the roads of the mesher (triangles only when `quads` is false): true when its
    // mesh went into the joiner, else the reasons in why.
    bool MeshFace(int f, gml_FaceGI* face, double size, bool fitFirst, bool quads, FaceStarts& starts,
                  SurfaceJoiner& join, FaceLists& lists, std::string& why);

    // A face from its boundary (free_face_road.h): the free face mesher's triangles in the
    // face's parameter plane, then for quad-dominant meshes the QMorph mesher on them; kFailed
    // (the reason in why) when the road cannot mesh the face, which then goes the facets' way.
    State MeshByDelaunay(int f, gml_FaceGI* face, double size, FaceFacets& coarse, FaceResult& out, std::string& why,
                         bool swaps = true) const;

    // The face's normals (turned outward with the face's sense, as the facets' are) at the
    // middles of up to a few hundred of the mesh's triangles, where the face has one.
    static void FaceNormalsAt(const gml_FaceGI& face, tri_MeshRefiner& r, std::vector<double>& at,
                              std::vector<double>& normals);

    // 1 when the mesh's triangles (all turned one way) turn as the normals at the nearest of the
    // points do, -1 otherwise.
    static int TurnAgainst(tri_MeshRefiner& r, const std::vector<double>& at, const std::vector<double>& normals);
    double m_FaceSize = 0.0;  // the size of the face in hand (MeshFace)
    int m_Retried = 0;
    int m_FitMostNodes = 0;  // the most nodes the fit of the face in hand may make
    bool m_Quads = false;  // the face in hand meshed quad-dominant

    // The refiner of the face's result: the QMorph mesher (a refiner too) for quad-dominant meshes.
    void NewRefiner(FaceResult& out) const;

    // Meshes the face from its facets (its elements turned the facets' way) into `out`: kPartial
    // when QMorph gave up before the end (what it made stays), kFailed (the reason in why) when
    // the refiner could not fit the start to the seeds, kOutdone when the fit could not come out
    // above `outdo` by smallest angle (FitFaceToSeeds). An interrupt goes on.
    // A fit that left a chain's end off its vertex (FitFaceToSeeds) is made again with the
    // chains ending at the nodes nearest their vertices, and that one stands where it succeeds.
    State Refine(gml_FaceGI* face, const cax_DisplayMesh& facets, bool planar, double size, bool fillFirst,
                 FaceResult& out, std::string& why, double outdo) const;

    State RefineFrom(gml_FaceGI* face, const cax_DisplayMesh& facets, bool planar, double size, bool fillFirst,
                     FaceResult& out, std::string& why, double outdo, bool nearestEnds, bool* endOff) const;

    // The face's nodes into the joiner, then its elements turned the facets' way.
    void Emit(int f, const FaceResult& result, SurfaceJoiner& join) const;
};
