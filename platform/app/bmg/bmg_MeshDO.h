#pragma once
// Display objects of meshes. bmg_MeshDO draws one mesh under a placement. A mesh already held
// through counted handles (as evaluated mesh data holds its mesh) is kept alive by a further
// handle while it is shown; a mesh with a single plain owner is only pointed at and must outlive
// the display object. bmg_DisplayMesh is the display data of a feature
// list's display representation for one instance id: the time it was made at and its mesh
// display object (owned).
#include <memory>

#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_Matrix.h"

class bme_Mesh;

class bmg_MeshDO {
public:
    bmg_MeshDO(const bme_Mesh* mesh, const gsl_Matrix& transform);
    ~bmg_MeshDO();
    bmg_MeshDO(const bmg_MeshDO&) = delete;
    bmg_MeshDO& operator=(const bmg_MeshDO&) = delete;

    // The mesh shown, null for none.
    const bme_Mesh* GetMesh() const { return m_Plain; }
    const gsl_Matrix& GetTransform() const { return m_Transform; }
    void SetTransform(const gsl_Matrix& transform) { m_Transform = transform; }

private:
    const bme_Mesh* m_Plain;
    cow_IntrusiveCountedHld<bme_Mesh> m_Hold;
    gsl_Matrix m_Transform;
};

class bmg_DisplayMesh : public gdy_DisplayData {
public:
    // Takes over the display object; `rep` is the representation the data is made for.
    bmg_DisplayMesh(unsigned id, unsigned time, bmg_MeshDO* display, gdy_DisplayRep* rep);
    ~bmg_DisplayMesh() override;

    unsigned Id() const { return m_Id; }
    unsigned Time() const { return m_Time; }
    gdy_DisplayRep* Rep() const { return m_Rep; }
    bmg_MeshDO* GetMeshDO() override { return m_Display.get(); }
    const bmg_MeshDO* GetMeshDO() const override { return m_Display.get(); }

private:
    unsigned m_Id;
    unsigned m_Time;
    std::unique_ptr<bmg_MeshDO> m_Display;
    gdy_DisplayRep* m_Rep;
};
