#pragma once
// Flat interface of face orientation and of comparisons between faces: which faces of a set must
// be reversed so that all normals agree (the reversal itself is in aci_caxFaceFacets.h),
// clearance and clash of two faces, the distance a face can travel up to a target face, and the
// copy of a face into a body of its own.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// The faces to reverse so that the normals of the set agree, in list order, into a new output
// list. Marks spread from face 0 (kept) across shared edges; each further connected group starts
// kept unless more than half the faces are already to be reversed. The smaller side is returned:
// an output holding every input face (a single face included) says the normals agree already.
// Neighbours are the faces on the next coedge of each edge; with searchPartnerRing the ring of
// the edge is searched for a listed face. Without it an edge of three or more faces gives
// status 1, the text "Repair face normals only works for\nmanifold solid and shell parts.\n\nNo
// face normals were flipped." as the current error, and no output list. Else 0.
int cax_Face_AreNormalsAligned(cax_ENTITY_LIST* faces, cax_ENTITY_LIST* out, int searchPartnerRing);

// The closest points of the two faces and their distance: the kernel's entity distance for the
// pairs aci_FaceClearanceByDistance chooses, else its face clearance check with the clearance
// and faceting resolution. The distance is the kernel's in both cases; the points are written
// only on success. Status 1 when the kernel failed.
int cax_Face_Clearance(cax_FACE* a, cax_FACE* b, double clearance, double resolution, cax_Point* onA, cax_Point* onB,
                       double* distance);
// Whether the entity distance is used for faces of the surface kinds (1 plane, 2 cone, 3 sphere,
// 4 torus, 5 spline, 0 other): when the second is a torus, or the first is analytic (1 to 4) and
// the second a plane, cone or sphere.
bool aci_FaceClearanceByDistance(int kindA, int kindB);

// The kernel's clash code of the two faces, handed on unchanged (0 no contact, 1 touching, 2
// interpenetrating). Status 1 with *out 0 when the kernel failed.
int cax_Face_Clash(cax_FACE* a, cax_FACE* b, int* out);

// aci_FaceDistanceUpToFace: status 0 when the distance was lowered, 1 otherwise (every failure
// included).
int cax_Face_DistanceUpToFace(cax_ENTITY* face, cax_Point* planePoint, cax_Vector* planeNormal, cax_Vector* direction,
                              cax_ENTITY* target, cax_Transform* transform, double step, double* distance);

// The first face of a new two-dimensional body holding a copy of the face; the face itself is
// unchanged. Status 1 when the copy failed.
int cax_Face_CopyFace(cax_FACE* face, cax_FACE* out);
