#pragma once
// Repairs of kernel bodies: the one set of tolerant stitch settings, the tolerant stitch of a
// new face into a part body, local face removal with the gap closed, the invalidation of the
// meshes around changed faces, the healing sequence and its entries for parts with and without
// 3-D cells, and the edge and vertex tolerance fixing.
//
// Every operation runs in the call frame and kernel brackets of aci_CallFrame.h, throws nothing,
// and keeps the current error of the flat interface up to date. Kernel types are only
// forward-declared here.

class BODY;
class ENTITY;
class ENTITY_LIST;
class FACE;
class edge_tolstitch_options;

// Healing flags.
inline constexpr int aci_kHealSimplify = 0x1;
inline constexpr int aci_kHealStitch = 0x10;
inline constexpr int aci_kHealHusk = 0x100;
inline constexpr int aci_kHealRecheckValidity = 0x10000;
inline constexpr int aci_kHealTightenGaps = 0x100000;
inline constexpr int aci_kHealMergeFaces = 0x1000000;

// --- stitching
// The tolerant stitch settings: maximum stitch tolerance 1.0, scanning of pre-existing
// attributes 1, coincident-face handling 2; body-orientation fixing 0 only for the stitch of a
// new face (otherwise the kernel's default stays).
void aci_SetTolerantStitchSettings(edge_tolstitch_options& options, bool newFace);
// Stitches the edges with the tolerant settings; false when the kernel call failed or more than
// one output body or any new body came back. Runs inside the caller's bracket.
bool aci_StitchEdgesTolerant(const ENTITY_LIST& edges, bool newFace);
// Moves the new face's body into the part body and stitches the face's edges and the given
// edges; true when the bracket ended without error.
bool aci_TolerantStitchFace(BODY* partBody, const ENTITY_LIST& edges, FACE* newFace);
// Invalidates the meshes of the faces and of every face across their edges; always true.
bool aci_InvalidateFaceMeshes(const ENTITY_LIST& faces);
// Removes the faces (all of one body) with the kernel's local face removal, closing the gap;
// the removal stays or is rolled back as a whole. flag and keep are for the older path only.
bool aci_RemoveAndStitchFaces(const ENTITY_LIST& faces, bool& flag, bool keep);

// --- healing
// The healing sequence over the body (see the flag constants); false when a step failed or an
// interrupt came, the model then being rolled back to its state before the call.
bool aci_HealBody(BODY* body, int flags, int logFlag, double gapTolerance);
// Heals a two-dimensional body and orients each shell so that its first face points up (+z);
// with aci_kHealRecheckValidity the validity is checked again. Returns the validity after the
// operation, false when healing failed; *valid receives the validity (unchanged when not
// re-checked).
bool aci_Fix2DBody(BODY* body, bool* valid, int flags, int logFlag, double gapTolerance);
// Runs the kernel's edge and vertex error checks over the entity at the linear tolerance; true
// when the kernel made new entities in either.
bool aci_FixEdgeAndVertexTolerances(ENTITY* entity);

// --- faces from edge loops
class surface;
// The surface of the face in which the loop of free edges is a hole: every loop edge must be
// free, and an inner loop of a face whose other loop edges lie on its surface is a candidate (a
// later one replaces an earlier). True when one was accepted; surf then holds a copy of its
// equation, except for a plane, for which it stays null (the covering chooses the plane).
bool aci_FindHoleSurface(const ENTITY_LIST& loopEdges, surface*& surf);
// Covers the edges as one circuit with a face on the surface (null: the kernel's choice) in a
// sheet body of its own, made two-dimensional. With project the edges are first projected onto
// the surface, or without one onto their best-fit plane; approximate is set when the face then
// does not lie exactly on its boundary. newFace: null on failure.
bool aci_MakeFaceFromCircuit(const ENTITY_LIST& edges, const surface* surf, bool& approximate, bool project,
                             FACE*& newFace);
