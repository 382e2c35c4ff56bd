#pragma once
// What the part job's sources share (for those sources only): the job's state, the curvature
// limit of the part seed, the smallest size by default and the text of a library exception.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pmj/impl/pmj_FinerSeeds.h"
#include "pmj/impl/pmj_GeometryPicture.h"
#include "pmj/impl/pmj_PartControls.h"
#include "pmj/impl/pmj_PartJob.h"
#include "aci/impl/aci_caxModeling.h"
#include "app/nex/nex_Exception.h"
#include "cax/impl/cax_Handles.h"
#include "gml/impl/gml_GMAdo.h"

// The curvature limit of the part seed (largest sag of an element against its edge, relative to
// the element size).
constexpr double kPartSeedSag = 0.1;

// The default smallest size, as a fraction of the element size: the curvature seeds' own
// default. On the shared components it holds every part that meshes within 10 times the
// estimate from the seeds, where without it the faces beside edges a thousandth of the size
// took up to 7 000 times the area's estimate.
constexpr double kSmallestSizeFraction = 0.1;

// The smallest size asked for, or by default a tenth of the element size.
inline double SmallestSizeAt(double elementSize, double smallestSize) {
    return smallestSize > 0.0 ? smallestSize : kSmallestSizeFraction * elementSize;
}

inline std::string Text(const nex_Exception& e) { return e.AsString().CStr(); }

// Why the tetrahedral kits' check of a surface (3 nodes a triangle, the model face of each) did
// not run, with the faces where the surface is at fault (those of the triangles the check named
// and of the triangles round the nodes it named).
struct tet_CrossingCheck;
struct SurfaceAssociation;
std::string SurfaceFault(const tet_CrossingCheck& check, const std::vector<int>& triangles, const std::vector<int>& faceOf);

struct PartJob::Impl {
    cax_BODY body{nullptr};
    // Counted: the controls' feature list holds the model as its part's evaluated geometry too.
    gml_GMHandle model;
    bool hostModel = false;  // the host's model: measured, not built
    std::unique_ptr<PartControls> controls;
    double volume = 0.0;
    bool sheet = false;  // the body is a sheet (ModelFacts::sheet)
    bool fillingOneCell = false;  // MeshVolume on one cell of several
    // The kernel faces of the pieces of faces split along their seams (SplitForDelaunay).
    std::set<const void*> seamPieces;
    // A copy of the body as it was before SplitForDelaunay cut faces along their seams, for a
    // rebuild of a solid whose faces cross (RebuildCrossingSolid) to start from: the pieces of a
    // lump with faces inside it (cells sharing a face) need not close one region the engine's
    // volume maker finds along their edges, where the faces as read do, and the volume maker
    // then intersects every face with every other, for minutes. `faces` are the body's kernel
    // faces before the split, `copyFaces` the copy's in the same order; `split` those the split
    // cut (each stays one of its pieces).
    struct UnsplitBody {
        UnsplitBody() = default;
        UnsplitBody(const UnsplitBody&) = delete;
        UnsplitBody& operator=(const UnsplitBody&) = delete;
        ~UnsplitBody() { cax_Modeling_Delete(&body); }
        cax_BODY body{nullptr};
        std::vector<const void*> faces;
        std::vector<cax_ENTITY> copyFaces;
        std::set<const void*> split;
    };
    std::unique_ptr<UnsplitBody> unsplit;
    // The mesh regions the last Store with both meshes made, for Export to write.
    std::unique_ptr<PartMeshRegions> meshRegions;
    bool stagedDatabase = false;
    // The tetrahedra the surface check made alongside its check, with what they were made of:
    // MeshVolume hands them out for that same surface, bridge and size.
    struct EarlyVolume {
        std::vector<float> xyz;
        std::vector<int> triangles;
        std::string mesher;
        double elementSize = 0.0;
        VolumeMesh volume;
    };
    std::unique_ptr<EarlyVolume> early;
    // The surface's share of the associated mesh, built while the tetrahedra were made
    // (MeshVolume), with the model and surface it was made of: Store takes it for that same
    // surface. It goes wherever the surface or the seeds may change after it (a volume refused
    // by the surface check, a rebuilt solid).
    struct AssociationAhead {
        const gml_GeometricModel* model = nullptr;
        std::vector<float> xyz;
        std::vector<int> triangles, faceOfTriangle, quads, faceOfQuad;
        std::shared_ptr<const SurfaceAssociation> association;
        bool Of(const gml_GeometricModel& m, const SurfaceMesh& s) const {
            return model == &m && xyz == s.xyz && triangles == s.triangles && faceOfTriangle == s.faceOfTriangle &&
                   quads == s.quads && faceOfQuad == s.faceOfQuad;
        }
    };
    std::unique_ptr<AssociationAhead> associationAhead;
    // The two faces (1-based) of the part's own that MendCrossings found crossing; 0 when none.
    // ownTouching: they touch along a line inside one of them rather than pass through each other
    // (the rebuild then splits the face there, once: touchingRebuilt).
    std::pair<int, int> ownCrossing{0, 0};
    bool ownTouching = false;
    bool touchingRebuilt = false;
    // The faces the first rebuild looks for crossings with (1-based): the surface check's
    // crossing faces, or the pair found crossing about a face no road meshed.
    std::vector<int> crossingFaces;
    // RebuildCrossingSolid replaced the body: once looking only for crossings with the faces found
    // crossing (narrowed), and at most once more asking every face.
    int solidRebuilds = 0;
    bool lastRebuildNarrowed = false;
    // The edges the surface's mends seeded finer, and how often.
    FinerSeeds finerSeeds;
    // The geometry picture's file while it is written beside the stages after it; the surface
    // picture waits for it, and so does the job's end.
    std::unique_ptr<PictureWrite> pictureWrite;
};
