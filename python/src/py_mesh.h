#pragma once
// The mesh side of the module: a part's mesh job and the mesh its last run left, kept beside the
// part (the part object is the frame's; a part has at most one mesh state). The mesh goes into the
// part's feature list as its instance's mesh, where the mesh scripting objects find it.
#include <memory>

#include "pmj/pmj_ModelJob.h"
#include "py_frame.h"
#include "py_part.h"

namespace cae_py {

struct MeshState {
    std::weak_ptr<PartState> part;
    std::unique_ptr<pmj_ModelJob> job;
    std::shared_ptr<const pmj_JobMesh> mesh;
};

// The Python object of a part's mesh (cae.Mesh): the part (for the scripting objects, which find
// the mesh through the part's list) and the mesh itself (for the arrays and searches).
struct Mesh {
    Part part;
    std::shared_ptr<const pmj_JobMesh> mesh;
    // Raises cae.DeletedError when the part was closed or meshed again since: a replaced mesh
    // does not answer for the new one's numbering.
    const pmj_JobMesh& Open() const;
};

// The mesh state of a part (made on first use); raises cae.DeletedError for a closed part.
MeshState& MeshOf(const Part& part);
// The part's mesh, or cae.Error when the part has none.
std::shared_ptr<const pmj_JobMesh> CurrentMesh(const Part& part);
// Puts the job's mesh into the part's list as its instance's mesh (the tetrahedra, C3D4), or
// takes it out (null).
void FileMesh(PartState& part, const std::shared_ptr<const pmj_JobMesh>& mesh);

}  // namespace cae_py
