#pragma once
// vtp_Cell: the virtual cell. It wraps one real cell of the model (its child, not owned) whose
// faces or edges were absorbed by virtual faces and coedges, and stands in its place: the kernel
// back pointer of the child's cell names the virtual cell. Geometry queries run on the child's
// entity (the base class); the adjacency lists map kernel entities through their back pointers,
// so a merged virtual face is listed once and the coedges and vertices of softened topology are
// left out.

#include "gml/impl/gml_CellGI.h"
#include "vtp/impl/vtp_OneChild.h"

class vtp_Cell : public vtp_OneChild<gml_CellGI> {
public:
    // Over the child's model and entity. Inside one kernel bracket (a kernel failure is caught
    // and construction goes on) the child's entity gets its back pointer to this cell, with this
    // cell as its original, its virtual-child link to the child, and loses its sweep-path mesh
    // property.
    explicit vtp_Cell(gml_CellGI* child);
    ~vtp_Cell() override;

    // The counterpart in a copied model: a virtual cell over the target integrator's child cell
    // at this child's index (the entity is not used). Throws "vtp_FailedSanityCheck" when the
    // target has no such child.
    gml_GeometricComponent* Clone(gml_GeometricModel& target, cax_ENTITY entity) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032A0004u; }

    // The cell's faces as components, each once in first-met order (new arrays, mem_Free).
    gml_FaceGI** Faces(int& count) const override;
    // The coedges (all, or one per edge) and vertices, leaving out soft virtual topology; the
    // coedges each once.
    gml_CoedgeGI** Coedges(int& count) const override;
    gml_CoedgeGI** UniqueCoedges(int& count) const override;
    gml_VertexGI** Vertices(int& count) const override;
    int FaceCount() const override;
    int CoedgeCount() const override;
    int VertexCount() const override;
};
