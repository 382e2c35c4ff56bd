/*
 * Builds and destroys the mesh display objects, and decides whether a mesh is shared or only
 * pointed at.
 */
#include "app/bmg/bmg_MeshDO.h"

#include "app/bme/bme_Mesh.h"

bmg_MeshDO::bmg_MeshDO(const bme_Mesh* mesh, const gsl_Matrix& transform)
    : m_Plain(mesh), m_Transform(transform) {
    // A count of zero means no handle owns the mesh, so a handle taken here would delete it on
    // release.
    if (mesh && mesh->RefCount() > 0) m_Hold = cow_IntrusiveCountedHld<bme_Mesh>(const_cast<bme_Mesh*>(mesh));
}

bmg_MeshDO::~bmg_MeshDO() = default;

bmg_DisplayMesh::bmg_DisplayMesh(unsigned id, unsigned time, bmg_MeshDO* display, gdy_DisplayRep* rep)
    : m_Id(id), m_Time(time), m_Display(display), m_Rep(rep) {}

bmg_DisplayMesh::~bmg_DisplayMesh() = default;
