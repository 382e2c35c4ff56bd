#pragma once
// What the pick steps make of a set of picks: typed records, node hits, the entities bounding
// the picked ones, their box, the name of a picked point, the kinds of region the picks lie on,
// and the expansion of a pick by angle or by set. Every new hit is a bit-vector hit of side 116
// handed to the output with AddCompositeHit (united with the output's hit of one target).
// Instances without a model or mesh are passed over silently. No state.
#include <vector>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_String.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_BBox.h"
#include "app/omu/omu_Varray.h"

class ftr_FeatureList;
class ftr_PrimaryObject;
class gdy_CompositeEditor;
class gdy_DisplayRep;
class gdy_SingleCompHit;
class gsl_Dot;
class sesC_PickGC;

// One node hit (kind 1002, code 1) per mesh hit of the input: the nodes it holds, or the nodes
// of its elements, all elements (code 6), element faces or element edges.
void psl_HitSetToNodes(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out, const ftr_FeatureList& list);

// One new record per picked entity, in hit order (the caller frees them, psl_DeleteHitRecords);
// a hit of a kind without records gives a null entry per entity.
void psl_ConvertHitsetToVarray(const gdy_CompositeHitSet& in, omu_Varray<void*>& records);

// The faces, edges and vertices bounding the picked cells, faces and edges; a whole-instance
// pick (code 8) gives every cell, face, edge and vertex of the instance.
void psl_GetLowerDimEntities(const ftr_FeatureList& list, const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out);
// The set without the entities that bound other entities of it.
void psl_RemoveLowerDimEntities(const ftr_FeatureList& list, gdy_CompositeHitSet& set);

// The box of the picks in global coordinates: mesh picks by their nodes, geometry picks by their
// components; vertex picks do not widen it.
gsl_BBox psl_GetBBox(const gdy_CompositeHitSet& in, const ftr_FeatureList& list);

// The display name of a point reference: "Node[label]", "Vertex[index]" (0-based), the name of
// a datum point or reference point feature, or the coordinates; in an assembly the instance's
// name and a blank go first. "XXXXXX" when the reference no longer regenerates.
cow_String psl_GetFullPointName(const ftr_FeatureList& list, gsl_Dot& point, const ftr_PrimaryObject* primary);

// The kinds of region the picks lie on. The flags are cleared first; hits are examined in order
// until one sets `undecided` (a vertex or edge whose coedge is neither wire, shell nor pure
// solid, or a cell without faces).
void psl_UnderlyingRegionTypesFromHits(const ftr_FeatureList& list, const gdy_CompositeHitSet& in, bool& solid,
                                       bool& shell, bool& wire, bool& refPoint, bool& undecided);

// The faces or edges carrying the reinforcement named in each geometry hit (the scene's display
// representation); the number of composite hits of the input, 0 for an empty one.
int psl_ExpandSetPick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out);

// A face or edge hit grown over the entities within the angle (degrees) of it, in the current
// scene; the pick context's pick-through flags and its reinforcements setting steer the growth.
void psl_PropagateHitsByAngle(double angle, const gdy_SingleCompHit& hit, int compHitCode, gdy_CompositeHitSet& out,
                              const sesC_PickGC& context);

// --- psl_HitExpand.cpp
// The viewer ids the editor's display group shows of the instance (its page) for a code: 9
// cells, 10 faces, 11 edges, 12 vertices, 13 reference points. Null when the page has no display
// group (everything is shown) and for codes whose entities the group does not keep.
const std::vector<int>* psl_DisplayedEntitiesOfKind(const gdy_CompositeEditor* editor, unsigned instance,
                                                    int compHitCode);

// Every geometry hit grown over the faces smoothly connected to it (current scene). The growth
// clears the output first, so with several geometry hits the output holds the last one's. The
// two flags are not used.
void psl_ExpandCurvaturePick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out, bool a, bool b);

// The seeds of an ambiguous face or edge pick (geometry) or mesh pick, each grown by angle into
// `out` unless already there (current scene). The mesh form takes every face of the mesh as a
// candidate and the first two flags as its pick-through settings.
void psl_AmbiguousHitsByAngle(double angle, bool pickThru1, bool pickThru2, bool reinforcementsOnly,
                              const gdy_CompositeHit& hit, gdy_CompositeHitSet& candidates, gdy_CompositeHitSet& out);

// Appends (AppendCompositeHit) a single hit for every entity of the first set that bounds an
// entity of a bit-vector hit of the second set on the same instance (current scene). A
// depth-sorted hit of the first set stands by its nearest entry.
void psl_FindBoundingEntities(const gdy_CompositeHitSet& first, const gdy_CompositeHitSet& second,
                              gdy_CompositeHitSet& out);

// The vertices (code 12) of every geometry hit: all of the instance for code 8, those of each
// cell, face or edge, a copy of picked vertices. With nodesToo and a mesh hit in the input, the
// input's node hits (psl_HitSetToNodes) are added as well.
void psl_GetVertices(const ftr_FeatureList& list, const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out,
                     bool nodesToo);

// One node hit per vertex hit on an instance with a part mesh (the mesh's nodes on the picked
// vertices) and per node hit (its nodes). Nothing without a primary object.
void psl_GetAssociatedNodesFromVertices(const ftr_PrimaryObject* primary, const gdy_CompositeHitSet& in,
                                        gdy_CompositeHitSet& out);

// The start and end points, in global coordinates, of every picked edge (code 11) appended in
// step: entry i of both lists is one edge.
void psl_PointArrayFromEdgeHits(const gdy_CompositeHitSet& in, const ftr_FeatureList& list,
                                cls_xo1DArrayList<gsl_Point>& starts, cls_xo1DArrayList<gsl_Point>& ends);

// The name (psl_GetFullPointName) of the point the set's first entity stands at, in the current
// scene's display representation; "XXXXXX" for an empty or absent set or when no point is made.
cow_String psl_GetPointNameFromHits(const ftr_FeatureList& list, const gdy_CompositeHitSet* in,
                                    const ftr_PrimaryObject* primary);
