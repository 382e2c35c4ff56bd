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
class aci_BodyWrapper;
template <class T> class aci_DynArray;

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
// Joins the new face (in a sheet body of its own) to the part body along the edges that bound
// the gap. Edges of wires are first deleted from their wires; the tolerant stitch is used when
// allowed, the part body has no wire and every remaining edge is a free face edge, otherwise the
// precise (non-regularised union) join. True when the join succeeded. Sets no rollback mark.
bool aci_StitchNewFace(BODY* partBody, const ENTITY_LIST& edges, FACE* newFace, bool tolerant);
// Moves the new face's body into the part body and stitches the face's edges and the given
// edges; true when the bracket ended without error.
bool aci_TolerantStitchFace(BODY* partBody, const ENTITY_LIST& edges, FACE* newFace);
// Invalidates the meshes of the faces and of every face across their edges; always true.
bool aci_InvalidateFaceMeshes(const ENTITY_LIST& faces);
// Removes the faces (all of one body) with the kernel's local face removal, closing the gap;
// the removal stays or is rolled back as a whole. flag and keep are for the older path only
// (RemoveAndStitchFacesFromBody, kernel versions up to 14.0.5).
bool aci_RemoveAndStitchFaces(const ENTITY_LIST& faces, bool& flag, bool keep);

// --- healing
// The healing sequence over the body (see the flag constants); false when a step failed or an
// interrupt came, the model then being rolled back to its state before the call. Kernel versions
// before 14.0.5 take the older healing (HealBody, aci_RepairOld.h), which alone reads logFlag.
bool aci_HealBody(BODY* body, int flags, int logFlag, double gapTolerance);
// Heals the held body of a part with 3-D cells. A body with internal faces is refused (stage 10
// on the display function, nothing touched). Cells are removed before healing; afterwards, when
// the body had cells or cellMode is 1, they are attached again, else the body is made a shell
// (also when healing failed). With aci_kHealRecheckValidity after successful healing the
// validity is checked again; the holder's validity is stored. True when healing and the cell
// step succeeded.
bool aci_Fix3DBody(aci_BodyWrapper* holder, int flags, int cellMode, int logFlag, double gapTolerance);
// Heals the held two-dimensional body and orients each shell so that its first face points up
// (+z); with aci_kHealRecheckValidity the validity is checked again and stored in the holder.
// Returns the holder's validity after the operation, false when healing failed (the holder then
// keeps its validity).
bool aci_Fix2DBody(aci_BodyWrapper* holder, int flags, int logFlag, double gapTolerance);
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
// As aci_MakeFaceFromCircuit, for edges that may belong to the part body. With useWire the face
// covers a wire: the edges' own wire body, or one built from copies when the edges belong to the
// part body or were projected ("Cannot create valid wire loop to make face" when that fails); a
// covered face with invalid entities fails. Without, the edges are covered as one circuit and the
// face moved out into a body of its own. newFace: null on failure.
bool aci_MakeFaceFromEdges(BODY* partBody, const ENTITY_LIST& edges, const surface* surf, bool& approximate,
                           bool useWire, bool project, FACE*& newFace);
// Makes a face over one closed loop of edges and joins it to the loop's body. The surface is the
// one of the face the loop is a hole in, else (when mba is set) a multilevel B-spline fit of the
// loop and the interior points (released by the fit), else the kernel's covering. approximate
// tells whether the new face does not lie exactly on its boundary (written on success only).
// newFace: null on failure. Runs in its own bracket without a rollback mark.
bool aci_AddFaceFromLoop(const ENTITY_LIST& loopEdges, aci_DynArray<void*>& interiorPoints, bool mba,
                         bool& approximate, FACE*& newFace, int fairIterations);
// Fills every closed loop of the free edges (all of one body; the list is consumed as loops are
// found) with a new face and leaves the body two-dimensional without 3-D cells. The new faces are
// appended to newFaces in the order found; approximate is set when any of them does not lie
// exactly on its boundary. All or nothing: on failure ("Cannot find a closed loop", a loop that
// cannot be covered, more invalid entities around the edges than before, an interrupt) the model
// is rolled back and false returned, newFaces untouched.
bool aci_AddFaces(ENTITY_LIST& freeEdges, ENTITY_LIST& newFaces, bool mba, bool& approximate, int fairIterations);
