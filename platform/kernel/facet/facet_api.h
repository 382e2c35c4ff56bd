#pragma once
// The faceter's API: refinements, the mesh manager, faceting of faces and curves.
//
// Faceting runs Open CASCADE's BRepMesh on the faces (through the conversion module) with the
// surface and normal tolerances of the faces' refinements, then meets in our own layer what
// BRepMesh does not: the maximum edge length (long boundary segments are subdivided on the edge's
// curve once per edge, so that neighbouring faces stay conforming; long interior edges are split
// and the new nodes put back onto the surface), the surface tolerance on every facet edge and
// facet centre, and the maximum number of grid lines (no facet edge is refined below the face
// box's diagonal / max grid lines). The result goes to the installed mesh manager (see
// mesh_manager.h for the order of the announcements).
//
// The refinement of a face: its own for its surface kind, else its own for every kind
// (AF_SURF_ALL), else the same on its shell, lump and body in turn, else the default refinement.

#include "kernel/facet/indexed_mesh_manager.h"
#include "kernel/facet/mesh_manager.h"
#include "kernel/facet/refinement.h"
#include "kernel/kernel_base.h"

class ENTITY;
class ENTITY_LIST;
class curve;

// --- mesh manager
// The installed manager (not owned by the kernel; null at start: faceting then fails).
outcome api_set_mesh_manager(MESH_MANAGER* mm);
outcome api_get_mesh_manager(MESH_MANAGER*& mm);

// --- refinements
outcome api_create_refinement(REFINEMENT*& ref);
// The default refinement for faces that have none (surf_mode AF_SURF_ALL or a surface kind: the
// same default for every kind). The kernel keeps it; it is never null.
outcome api_get_default_refinement(REFINEMENT*& ref, int surf_mode = AF_SURF_ALL);
// Replaces the default (null: back to the built-in settings).
outcome api_set_default_refinement(REFINEMENT* ref, int surf_mode = AF_SURF_ALL);
// The entity's refinement for the surface mode: its own (null when none), or with inherit the
// first found up the owner chain.
outcome api_get_entity_refinement(ENTITY* ent, REFINEMENT*& ref, logical inherit = FALSE,
                                  int surf_mode = AF_SURF_ALL);
// Attaches the refinement to the entity for the surface mode (replacing the one it had); null
// removes it. apply_to_descendants: the same is done to every entity below (faces, shells ...),
// which for a removal clears the whole body.
outcome api_set_entity_refinement(ENTITY* ent, REFINEMENT* ref, logical apply_to_descendants = FALSE,
                                  int surf_mode = AF_SURF_ALL);

// --- faceting
// Facets the entity's faces (a body, lump, shell or face; an entity without faces facets
// nothing and succeeds) and announces them to the installed manager.
outcome api_facet_entity(ENTITY* ent);
// Facets the listed faces of the owner (a body) together into one run (shared edge and vertex
// nodes announced once); entries that are not faces are skipped. With a null list: every face
// of the owner.
outcome api_facet_entities(ENTITY* owner, ENTITY_LIST* faces);
// The faces' engine meshes made ahead, on api_facet_threads() threads at once: each face is
// converted and meshed by the engine as its faceting alone (api_facet_entity) would, and that
// faceting, when it comes with the same settings, goes on from the mesh made here. What is
// ahead from an earlier call goes. Nothing is done on one thread; a face that cannot be
// converted or meshed ahead is faceted as before when its turn comes, with the same errors.
outcome api_facet_premesh(const ENTITY_LIST& faces);
// Drops what is meshed ahead (a caller whose faces may change or go calls it when done).
void api_facet_premesh_clear();
// The faces meshed ahead and not yet taken.
int api_facet_premeshed_count();
// The threads api_facet_premesh uses (1 to 64; 1, the default, meshes nothing ahead).
outcome api_set_facet_threads(int threads);
int api_facet_threads();
// Whether a faceting leaves the engine's meshes it made on the faces and their edges (true, the
// default), where a later faceting of the face that asks no finer a sag goes on from its mesh, and
// a neighbour's from the polygons on the edges they share. Not kept, each faceting goes on from
// what the kept ones left and leaves the shapes as it found them: the facets of a face then do
// not hang on which faces were faceted before it.
void api_set_facet_keep_meshes(bool keep);
bool api_facet_keep_meshes();

// Removes the facets left on the entity by an INDEXED_MESH_MANAGER (and on every face below it);
// delete_point_lists: also the cached point lists (ATTRIB_EYE_POINTLIST_HEADER) of its edges and
// vertices.
outcome api_delete_entity_facets(ENTITY* ent, logical delete_point_lists = TRUE);

// Facets the curve between parameters t0 and t1 with chord tolerance tol: npts points with their
// parameters, ends included, in the order t0 to t1. At most nmax are written into pts and params;
// npts is the full count, so a caller whose arrays were too small calls again with larger ones.
outcome api_facet_curve(const curve& crv, double t0, double t1, double tol, int nmax, int& npts,
                        SPAposition pts[], double params[]);
