#pragma once
// The mesh utility module: the element vocabulary of the mesh tools. The subjects have their own
// headers, gathered here: element parts (gme_ElemTopology.h), element kinds and inverted elements
// (gme_DefaultElemTypes.h), coincident nodes and geometric queries (gme_MeshGeomQueries.h),
// neighbours through the inverse connectivity (gme_ElemAdjacency.h), node, edge and face sets
// (gme_MeshSets.h), orientation consistency (gme_ElemOrientation.h), the element type
// assignments of orphan meshes carried over to a new mesh record (gme_OrphanElemAssignments.h).
#include "app/bme/bme_Types.h"
#include "app/cow/cow_List.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemOrientation.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_MeshGeomQueries.h"
#include "gme/impl/gme_MeshSets.h"
#include "gme/impl/gme_OrphanElemAssignments.h"

class bme_ElementClass;
class bme_Mesh;
class bme_NodeData;
class bme_FEMFaceList;
class gdy_CompositeHitSet;
class shp_Topology;

// The diagonal of a quadrilateral through its largest corner angle (gme_GetLargestQuadCornerAngle,
// gme_QuadTriMeshConvertor.h): its corner nodes and their positions, (corner 1, corner 3, 1, 3)
// or (corner 0, corner 2, 0, 2).
void gme_GetOptimumQuadDiagonalNodes(const bme_NodeData& nodes, const int* quad, unsigned& first, unsigned& second,
                                     unsigned& firstPos, unsigned& secondPos);
