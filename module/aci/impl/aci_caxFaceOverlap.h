#pragma once
// Flat interface of the overlap test of two part instances: samples of one instance's display
// meshes are shot as thickened rays at the other instance's faces.

#include "aci/impl/aci_EntityList.h"
#include "cax/impl/cax_Types.h"

// Per instance: its faces, per face a flip flag (1: the face's display-mesh normals point the
// wrong way) and a display mesh (cax_DisplayMesh*, null where the face has none), and the
// transform placing its display meshes in the model; missing flags or meshes count as 0 and
// none, a null transform as the identity.
// *out = 1 when the faces of the two instances overlap, else 0. Pass 0 samples the first side's
// meshes against the second side's faces; pass 1, only when pass 0 found nothing, the other way
// round. Per face with a mesh: up to 50 boundary nodes, then up to 50 interior nodes, or (a mesh
// without interior nodes) up to 50 triangle centroids and, for at most 20 of those, three points
// on each coedge of its edge records (taken on the kernel face, not transformed). The ray radius
// starts at 0.1 and shrinks for small triangles (pass 0) and for the coedge samples; it carries
// over to later faces and to pass 1. 0 always (a failed evaluation stores its error and counts
// as no hit).
int cax_Face_Overlap(cax_ENTITY_LIST* faces1, cax_IntArray* flips1, cax_VoidArray* meshes1, cax_Transform* transform1,
                     cax_ENTITY_LIST* faces2, cax_IntArray* flips2, cax_VoidArray* meshes2, cax_Transform* transform2,
                     int* out);
