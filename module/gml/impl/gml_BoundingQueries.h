#pragma once
// Queries that find a model's components again from what bounds them or from a point: the
// coedges at a point, the face most of a set of coedges bound, the cell a set of faces bounds.
// The entity descriptors use them to find an entity of a regenerated model.

template <class T>
class omu_ObjVarray;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gsl_Point;

// Appends the model's coedges at the point: to `inside` those whose containment code for the
// point is 0 (the point lies on the coedge), to `atEnd` those whose code is 2 (within the linear
// tolerance of an end vertex). Coedges whose box (grown by the geometric tolerance) does not hold
// the point are tried only when `inside` stays empty. Coedges are taken in index order.
void gml_GetMatchingCoedges(const gml_GeometricModel& model, const gsl_Point& point,
                            omu_ObjVarray<gml_GeometricComponent>& inside,
                            omu_ObjVarray<gml_GeometricComponent>& atEnd);

// The face bounded by the most of the given coedges: every face around each coedge's edge counts
// once per coedge. A tie is settled for the face whose boundary has the fewest coedges (the face
// the given coedges close best), then for the one met first. Null for no coedges or no face.
gml_FaceGI* gml_GetFaceFromEdges(int count, const gml_CoedgeGI* const* coedges);

// The cell that the most of the given faces bound (each face counts for its front and its back
// cell); ties go to the cell met first. Null for no faces or when no face has a cell.
gml_CellGI* gml_GetCellFromFaces(int count, const gml_FaceGI* const* faces);
