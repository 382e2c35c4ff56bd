#pragma once
// vtp_Vertex: the virtual vertex. It wraps one real vertex of the model (its child, not owned)
// whose edges were partly absorbed by virtual coedges, and stands in its place: the kernel back
// pointer of the child's vertex names the virtual vertex. Its circuits are the child's seen
// through the back pointers (a virtual coedge once, soft edges left out).

#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_OneChild.h"

class vtp_Vertex : public vtp_OneChild<gml_VertexGI> {
public:
    // Over the child's model and entity. Inside one kernel bracket (a kernel failure is caught
    // and construction goes on) the child's entity gets its back pointer to this vertex, with
    // this vertex as its original, and its virtual-child link to the child.
    explicit vtp_Vertex(gml_VertexGI* child);
    // Drops (without freeing) the child's display mesh it points to.
    ~vtp_Vertex() override;

    // The counterpart in a copied model: a virtual vertex over the target integrator's child
    // vertex at this child's index (the entity is not used). Throws "vtp_FailedSanityCheck" when
    // the target has no such child.
    gml_GeometricComponent* Clone(gml_GeometricModel& target, cax_ENTITY entity) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032A0001u; }

    int CircuitCount() const override;
    // The child's circuit coedges without soft virtual topology and without repeats (first kept);
    // null with count 0 when none remains.
    gml_CoedgeGI** CircuitCoedges(int& count) const override;
    // The child's display mesh (this vertex points at it, the child owns it).
    cax_DisplayMesh* GetFacets(bool recompute = false) override;
    // A virtual coedge among the two stands for its child ending at this vertex; false when it
    // has none there (the vertex lies inside its chain). Then the kernel angle of the two edges.
    bool GetAngleBetweenEdges(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, double& angle) const override;
};
