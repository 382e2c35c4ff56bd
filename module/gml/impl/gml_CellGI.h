#pragma once
// gml_CellGI: the interface object of one kernel 3-D cell (a region of a solid bounded by faces)
// of a geometric model. Solid meshers, mass properties and picking reach cells through it. Each
// operation forwards to the cell functions of the flat interface on the cell's handle. Arrays of
// interface objects are new arrays the caller releases with mem_Free; the objects belong to the
// model.
// Virtual-topology cells derive from it.

#include "app/cls/cls_Uid.h"
#include "gml/impl/gml_GeometricComponent.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;
class gsl_Matrix;

class gml_CellGI : public gml_GeometricComponent {
public:
    gml_CellGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_CellGI() override;
    // Reads a stored record (the base part, then the class's own); the object belongs to no
    // model and stands for no entity until the model that reads it places it.
    explicit gml_CellGI(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // A new cell over `entity` in `model` with a copy of this cell's display mesh (rewired),
    // this cell as its original and its persistent ids.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 9; }
    // Marks the cell's faceting record as having no mesh.
    void RewireDisplayMesh() override;
    cax_BBox GetCaxBox() const override;   // the kernel box of the cell
    unsigned TypeMask() const override { return 0xC000u; }
    gml_CompType CompType() const override { return CELL_TYPE; }
    bool IsBodyCandidate() const override { return true; }
    // A point inside the cell or on its boundary that belongs to this cell alone: on its first
    // outer face, else just inside one of its faces (each shared with another cell).
    gsl_Point GetArbitraryPointIn() const override;
    // 1 (outside) for a null point; else 0 inside, 1 outside, 2 on the boundary.
    int PointContainment(const gsl_Point* point) const override;
    // Centroid and volume (the inertia is dropped).
    bool GetMassProp(gsl_Point& centroid, double& volume, double tol) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E0008u; }

    virtual gml_FaceGI** Faces(int& count) const;
    virtual gml_CoedgeGI** Coedges(int& count) const;
    virtual gml_CoedgeGI** UniqueCoedges(int& count) const;   // one per edge
    virtual gml_VertexGI** Vertices(int& count) const;
    virtual int FaceCount() const;
    virtual int CoedgeCount() const;
    virtual int VertexCount() const;

    // Centroid, volume and the inertia rows as the flat interface gives them (about the centre
    // of the cell's box). False when the call fails; outputs the kernel did not give stay.
    bool GetCellMassProp(gsl_Point& centroid, double& volume, gsl_Matrix& inertia, double tol) const;
    int NumberOfShells() const;

    const cls_Uid& Uid() const { return m_Uid; }
    bool operator==(const gml_CellGI& o) const { return this == &o; }
    bool operator!=(const gml_CellGI& o) const { return this != &o; }

protected:
    cax_CELL Cell() const;

private:
    cls_Uid m_Uid;
};
