#pragma once
// The mesh of a part instance, reached through its feature list and mesh id (the instance id):
// reading, replacing and deleting it (keeping the undo stack, the list's mesh sets and its time
// stamps in step), and small queries over meshes and picks: which spaces and dimensions a
// selection spans, and which nodes of a mesh are corner or pore-pressure nodes.
//
// Space bits: 1 three-dimensional, 2 two-dimensional planar, 4 axisymmetric. Dimension bits:
// 8 point-like, 4 line-like, 2 surface-like, 1 solid. The space and dimension queries only add
// bits to what the caller passes, except where said.
#include "app/bme/bme_Types.h"

class bme_FEMNodeList;
class bme_Mesh;
class bmg_HitRecord;
class ftr_FeatureList;
class gdy_CompositeHitSet;
class gme_Mesh;
class gme_MeshUndoWrapper;
class mes_EvaluatedMesh;

// Time-stamp kind of meshes in the feature list.
inline constexpr int mes_MeshTimeStampKind = 4;

const bme_Mesh* mes_ConstGetMesh(const ftr_FeatureList& list, int meshId);
bool mes_MeshExists(const ftr_FeatureList& list, int meshId);
// The instance's evaluated mesh, null when it has none (or its mesh data is of another kind).
const mes_EvaluatedMesh* mes_ConstGetEvaluatedMesh(const ftr_FeatureList& list, int meshId);
mes_EvaluatedMesh* mes_GetEvaluatedMesh(ftr_FeatureList& list, int meshId);

// The instance's mesh for changing; null when it has none or only shares it. Advances the
// list's mesh time stamp.
bme_Mesh* mes_GetMesh(ftr_FeatureList& list, int meshId);
// Replaces the instance's mesh (taken over; null removes it), dropping the instance's undo
// steps.
void mes_SetMesh(ftr_FeatureList& list, int meshId, bme_Mesh* mesh);
// Replaces the instance's mesh as an undoable edit: the wrapper's undo object is posted (the
// stack takes it whatever happens) and the wrapper emptied; no undo step is dropped.
void mes_SetMesh(ftr_FeatureList& list, int meshId, gme_Mesh* mesh, gme_MeshUndoWrapper& wrapper);
// Deletes the instance's mesh and its undo steps; nothing for an instance without a mesh.
void mes_DeleteMesh(ftr_FeatureList& list, int meshId);

// Widens the bits by the composite hits of a pick (their selected entities and the theory of
// each instance).
void mes_UpdateSpaceAndDim(const gdy_CompositeHitSet& hits, const ftr_FeatureList& list, int& space, int& dim);
// Widens the bits by one picked entity of a mesh (hit kind and entity index). A mesh without
// element classes sets them to exactly 1 and 8.
void mes_UpdateSpaceAndDim(const bme_Mesh* mesh, bme_CType kind, unsigned index, int& space, int& dim);
// Widens the bits by a hit record on the list's mesh of its instance (nothing without a mesh).
void mes_UpdateSpaceAndDim(const ftr_FeatureList* list, const bmg_HitRecord* record, int& space, int& dim);

// Fills the list (bound to its mesh) with the corner nodes of every element.
void mes_GetCornerNodeIds(bme_FEMNodeList& nodes);
// Fills the list with the pore-pressure nodes: every node of six-node triangles and ten-node
// tetrahedra, the corner nodes of other elements.
void mes_GetPorePressureNodeIds(bme_FEMNodeList& nodes);
