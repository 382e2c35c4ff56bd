#pragma once
// Scripting arguments to geometry and datums: the lookups a command uses to turn a vertex, edge,
// face, cell, "GeomSequence", "Geom" or "Datum" object, given as a keyword argument, as the next
// element of a tuple or as the next positional argument, into the component of the part instance
// it stands for, into a list of instance components, into a hit record, or into a datum record or
// datum reference. Nothing is kept: every lookup reads the object's record against the current
// representation.
//
// Sources: a tuple source takes its next element only when it is an object of the asked type
// (the element stays unread otherwise); a keyword source reads the keyword's value without
// counting it as read (the command still reads its signature); a positional source takes the
// next positional argument only when it is of the type. An element that is there but of another
// type lets the any-kind lookups try the next kind (cell, face, edge, vertex).
//
// Failures: a missing argument is no error (null, an empty pair, false, or the output left as it
// was); an edge, face or cell object whose record names another kind of entity raises
// nex_TextException "Incorrect type for hitrecord"; vertex objects are taken whatever their
// record's type. An instance without evaluated geometry or model gives no component.
#include "app/cow/cow_List.h"
#include "gml/impl/gml_InstanceGC.h"

class brp_HitRecord;
class bas_Mdb;
class cow_String;
class dtf_HitRecord;
class dtmC_DatumRef;
class dtu_Datum;
class ftr_EvaluatedDatum;
class ftr_EvaluatedRep;
class ftr_FeatureList;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_VertexGI;
class gsl_BBox;
class gsl_Matrix;
class omu_Arguments;
class omu_PrimTuple;

// --- single kind: the component alone, or with the record's instance id (instance 0 and no
// component when no object was found; the instance id even without a component, except for
// brp_GetVertex, which gives instance 0 then).
const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);
// The output receives the record's instance id as soon as an object was found.
const gml_VertexGI* brp_GetVertexAndInstId(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple, int& instanceId);
const gml_VertexGI* brp_GetVertexAndInstId(const ftr_EvaluatedRep* rep, const omu_Arguments& args,
                                           const cow_String& keyword, int& instanceId);
gml_VertexIGC brp_GetVertex(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
gml_VertexIGC brp_GetVertex(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);

const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);
gml_CoedgeIGC brp_GetCoedge(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
gml_CoedgeIGC brp_GetCoedge(const cow_String& keyword, const ftr_EvaluatedRep* rep, const omu_Arguments& args);
// The bool receives the edge object's forward sense; it is set to true first, so it is true
// when no edge was given.
gml_CoedgeIGC brp_GetCoedge(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple, bool& forward);
gml_CoedgeIGC brp_GetCoedge(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                            bool& forward);

const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);
gml_FaceIGC brp_GetFace(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
gml_FaceIGC brp_GetFace(const cow_String& keyword, const ftr_EvaluatedRep* rep, const omu_Arguments& args);
// The bool receives the face object's forward sense; left as it was when no face was given.
gml_FaceIGC brp_GetFace(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                        bool& forward);
// The next positional argument.
gml_FaceIGC brp_GetFace(const ftr_EvaluatedRep* rep, omu_Arguments& args, bool& forward);

const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);
gml_CellIGC brp_GetCell(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
gml_CellIGC brp_GetCell(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);

// --- any kind, tried as cell, face, edge, vertex while the element is of another type: the
// first component found (null for none), or the pair of the first kind whose object was found
// (no component and instance 0 when none was).
const gml_GeometricComponent* brp_GetGC(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
const gml_GeometricComponent* brp_GetGC(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);
gml_InstanceGC brp_GetInstanceGC(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple);
gml_InstanceGC brp_GetInstanceGC(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword);

// Appends the components the keyword's value names: every component of a "GeomSequence"
// object, or one pair per element of a tuple that is a geometry object. An element whose
// instance has no evaluated geometry or model (a pair without a component) is skipped, as is an
// element that is no geometry object.
void brp_GetListInstanceGC(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                           cow_List<gml_InstanceGC>& list);

// A new copy of the record of the tuple's next "Geom" object (the caller owns it); null when the
// next element is none.
brp_HitRecord* brp_GeomHitRecord(const omu_PrimTuple& tuple);

// --- datums
// The ids of the instance model's datums (the list replaced); nothing without a model.
void brp_GetDatumIds(const ftr_EvaluatedRep* rep, unsigned instanceId, cow_List<int>& ids);
// A new record of the datum of the store (the caller owns it), moved by the matrix; for a
// coordinate system and an axis 1 to 3 the record of that axis. Null when the store does not
// know the datum.
dtu_Datum* brp_MakeDatumRecord(const ftr_EvaluatedDatum& store, unsigned datumId, unsigned instanceId,
                               const gsl_Matrix& transform, int axis);
// The record of the datum the hit names, in the owner's frame: the hit's axis selector is kept
// for 1 to 3 and read as 0 (the whole datum) otherwise. Null without an evaluated datum of the
// hit's instance or for a datum the store does not know.
dtu_Datum* brp_MakeDatum(const ftr_FeatureList& list, const dtf_HitRecord& hit);
// Fills the caller's record from the "Datum" object (the tuple's next element, or the keyword's
// value) through the instance's evaluated datum, in the owner's frame; the instance id output
// receives the object's instance. False when there is no object, no evaluated datum or the store
// cannot fill the record. The box is the caller's and is not used by the stores here.
bool brp_ReadDatum(const ftr_EvaluatedRep* rep, const omu_PrimTuple& tuple, unsigned& instanceId, const gsl_BBox& box,
                   dtu_Datum* datum);
bool brp_ReadDatum(const ftr_EvaluatedRep* rep, const omu_Arguments& args, const cow_String& keyword,
                   unsigned& instanceId, const gsl_BBox& box, dtu_Datum* datum);
// The reference a "Datum" keyword argument names: None resets it to the empty reference, an
// absent argument leaves it as it was, an object replaces it (instance name empty for the part
// itself). Always true.
bool brp_ReadDatum(const omu_Arguments& args, bas_Mdb& mdb, dtmC_DatumRef& ref, const cow_String& keyword);
