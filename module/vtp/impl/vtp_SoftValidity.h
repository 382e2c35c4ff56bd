#pragma once
// Whether an edge or a vertex of a geometric model may be softened (disappear inside a virtual
// face or a virtual edge), the replacement of virtual components in a selection by their
// children, and the lookup from a softened ("ignored") component to the virtual component that
// absorbed it.
//
// An edge may go when it separates at most two faces cleanly (or is the seam of one face); a
// vertex may go when, once the soft edges at it are left out, exactly two edges meet there and
// joining them leaves a proper edge (or no edge at all remains).
//
// The vertex tests take the soft edges in one of three ways: the model's own marks
// (gml_IsSoftVirtTopo), a bit vector indexed by component index (a coedge is soft when the bit
// of its own index is set) or a list of instance components (a coedge is soft when it lies on
// the same edge as a listed coedge). Angles are the kernel's (gml_VertexGI::GetAngleBetweenEdges,
// gml_CoedgeGI::ApproxAngleBetweenFaces), passed through.

#include "app/cow/cow_List.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_InstanceGC.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_VertexGI;
class omi_BlkBitVect;

// The edge of c has at most two faces and a clean partner ring: no face (a wire) or more than
// two faces: false; one face: true when c has a partner (a seam); two faces: true when c's
// partner's partner is c. With wantAngle and two faces, angleFound tells whether the kernel gave
// the angle between the faces (angle). angleFound is false otherwise.
bool vtp_IsCoedgeValidAsSoft(const gml_CoedgeGI* c, bool wantAngle, double& angle, bool& angleFound);

// Soft edges by the model's marks. No angle, no spur rule.
bool vtp_IsVertexValidAsSoft(const gml_VertexGI* v);
// Soft edges by bit (component index). allowA: valid also without any soft edge at the vertex
// when no hard edge remains; allowB: tested also without any soft edge at the vertex when hard
// edges remain (callers pass one value for both). With no hard edge, angle = 0 and angleFound.
// With two hard edges and wantAngle, the angle between them (angleFound when the kernel gave it).
bool vtp_IsVertexValidAsSoft(const omi_BlkBitVect& softEdges, const gml_VertexGI* v, bool wantAngle, bool allowA,
                             bool allowB, double& angle, bool& angleFound);
// The previous form with both allow flags true.
bool vtp_IsVertexValidAsSoft(const omi_BlkBitVect& softEdges, const gml_VertexGI* v, bool wantAngle,
                             double& angle, bool& angleFound);
// Soft edges by list (coedges of the list, by edge). With no hard edge: valid, angle untouched.
bool vtp_IsVertexValidAsSoft(const cow_List<gml_InstanceGC>& softEdges, const gml_VertexGI* v, bool wantAngle,
                             double& angle, bool& angleFound);

// Replaces, in order, each virtual component by its children: a virtual face by its child faces,
// a virtual coedge by its child coedges in chain order, a virtual cell or vertex by its child;
// a virtual component of any other kind is dropped. Nothing changes when no virtual component is
// met, or when the first component's model has no integrator holding virtual components. The
// list form keeps the instance of the component replaced on each child.
void vtp_FlattenVirtualComponents(omu_ObjVarray<gml_GeometricComponent>& comps);
void vtp_FlattenVirtualComponents(cow_List<gml_InstanceGC>& comps);

// The virtual component that absorbed a soft component: for a vertex the virtual coedge through
// it, else the virtual face it lies inside; for a coedge the virtual face it lies inside. Null
// for any other kind, for a component not absorbed, or when the model has no integrator.
const gml_GeometricComponent* vtp_GetHostGCFromIgnoredGC(const gml_GeometricComponent* gc);

// --- shared with the builders, the domain and the integrator

// Among the coedges (wire coedges passed over), one is its edge's only coedge (a free edge) and
// one lies on an edge of more than two coedges (a non-manifold edge). False for none.
bool JoinsFreeAndNonManifoldEdges(gml_CoedgeGI* const* coedges, int count);
// The kernel angle at v between the edges of c1 and c2, a virtual coedge standing for its child
// at v; false when a virtual coedge has no child at v or the kernel gave no angle.
bool AngleBetweenEdgesAtVertex(const gml_VertexGI* v, const gml_CoedgeGI* c1, const gml_CoedgeGI* c2,
                               double& angle);
// The face a vertex lies in: for a virtual vertex with edges, the face of the coedge on its
// first circuit; otherwise the face the kernel finds hosting the vertex (an isolated vertex).
// Null when there is none.
const gml_FaceGI* HostFaceOfVertex(const gml_VertexGI* v);
