/*
 * Describes the stored layout of the sketch module's classes to the metadata registrar.
 * skc_RegisterClassMetadata hands over one build function per class; each adds its class through
 * Concrete or Abstract, with a name, version and base type id, and most then list their attributes
 * through Declare. The rows have to agree with the field handles used when the classes are written
 * and read, as in skc_StoredRelations.cpp. Base classes are named by type id, so inherited
 * attributes are declared once, at the level that owns them.
 */
#include "skc/impl/skc_StoredSchema.h"

#include <initializer_list>

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cow/cow_CountedHld.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_Singleton.h"
#include "gml/impl/gml_BaseSketch.h"
#include "gml/impl/gml_Persistence.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_NewPlacement.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// These four ids go into the argument column of attributes that hold such a value. They must equal
// the ids under which the value classes write themselves; nothing here compares the two.
constexpr std::uint32_t kPointType = 0x30A0001u;
constexpr std::uint32_t kVectorType = 0x30A0003u;
constexpr std::uint32_t kMatrixType = 0x30A0002u;
constexpr std::uint32_t kBBoxType = 0x30A0007u;
// For classes at the root of a record chain, such as skc_Entity and skc_Relation.
constexpr std::uint32_t kNoBase = cls_NoTypeId;
// Shared by most of the classes below, so changing it changes the declared version of them all. A
// class with a version of its own passes the number directly, as skc_Line does with 1134.
constexpr std::uint32_t kVersion = 822;

// One row of a class's layout. A plain kind has argument 1 and collection 0. Kind O has the type
// id of the nested object with collection 0, or the list or table type id with a collection
// number: {14, "_childIds", O, cls_ListTypeId, 54} is a list of integers.
struct Attr {
    // Position within this class's own record, not counting the base's attributes; -1 declares the
    // attribute by name only.
    int ordinal;
    const char* name;
    int kind;
    unsigned argument;
    int collection;
};

// Adds the rows in the order given. It returns nothing, so a release function has to be attached
// to the metadata before it is passed in, as BuildVertex does.
void Declare(cls_ClassMetadata& md, std::initializer_list<Attr> attributes) {
    for (const Attr& a : attributes)
        md.AddAttribute(cls_FieldHandle(a.ordinal, a.name), a.kind, a.argument, a.collection);
}

// The release function of a counted holder of T: lowers the count, deletes the object at zero
// and frees the holder; a null holder is ignored.
template <class T>
void ReleaseHolder(void* holder) {
    // The void pointer carries no type, so T must be the type the holder was made for; with
    // another T the delete would be undefined.
    delete static_cast<cow_CountedHld<T>*>(holder);
}

// Registers a class that is stored as an object in its own right. The adapter is created with new
// and handed to the registrar, and nothing here deletes it. The returned metadata is then extended
// by AddDtor or Declare.
template <class T>
cls_ClassMetadata& Concrete(cls_ClassRegistrar& r, const char* name, std::uint32_t version, std::uint32_t base) {
    return r.AddClassMD(new cls_TypeAdapter<T>(name, T::TypeId(), version, nullptr, base));
}

// The counterpart for classes that serve as bases: skc_Entity, skc_Geom, skc_Relation and skc_Dim.
// It differs from Concrete only in the adapter type.
template <class T>
cls_ClassMetadata& Abstract(cls_ClassRegistrar& r, const char* name, std::uint32_t version, std::uint32_t base) {
    return r.AddClassMD(new cls_AbsTypeAdapter<T>(name, T::TypeId(), version, nullptr, base));
}

// Attribute kinds (cls_AttributeType) and collections (cls_CollectionType) by their numbers.
constexpr int I = 5, U = 7, D = 10, S = 11, B = 13, E = 14, O = 15;

// The sketch's own level above gml_BaseSketch. The geometry, vertices, dimensions and constraints
// are tables (collection 3), while the parameters are a list (collection 1).
void BuildSketch(cls_ClassRegistrar& r) {
    // The five last-id counters are unsigned (U), whereas the ids themselves are declared signed
    // (I). Both transforms use the matrix type, so each is a nested record and not a row of
    // numbers.
    Declare(Concrete<skc_Sketch>(r, "skc_Sketch", 1043, gml_BaseSketch::TypeId()),
            {{0, "_id", I, 1, 0},
             {1, "_geoms", O, cls_TableTypeId, 3},
             {2, "_vertices", O, cls_TableTypeId, 3},
             {3, "_dimensions", O, cls_TableTypeId, 3},
             {4, "_constraints", O, cls_TableTypeId, 3},
             {5, "_parameters", O, cls_ListTypeId, 1},
             {6, "_lastgeomid", U, 1, 0},
             {7, "_lastvertexid", U, 1, 0},
             {8, "_lastdimid", U, 1, 0},
             {9, "_lastconstraintid", U, 1, 0},
             {10, "_lastParameterid", U, 1, 0},
             {11, "_xAxisId", I, 1, 0},
             {12, "_yAxisId", I, 1, 0},
             {13, "_transform", O, kMatrixType, 0},
             {14, "_sketch2grid_transform", O, kMatrixType, 0},
             {15, "_displayOptions", O, skc_DisplayOptions::TypeId(), 0},
             {16, "_baseBBox", O, kBBoxType, 0},
             {17, "_viewType", E, 1, 0},
             {18, "_is_consistent", B, 1, 0},
             {19, "_check_autoconstraint", B, 1, 0}});
}

// A root class with no base. The sketch refers to it by type id at its ordinal 15, so the options
// form a nested record.
void BuildDisplayOptions(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_DisplayOptions>(r, "skc_DisplayOptions", 1137, kNoBase),
            {{0, "_showGrid", B, 1, 0},
             {1, "_gridSize", D, 1, 0},
             {2, "_sheetSize", D, 1, 0},
             {3, "_sheetAuto", B, 1, 0},
             {4, "_gridAuto", B, 1, 0},
             {5, "_gridFrequency", I, 1, 0},
             {6, "_dimensionTextHeight", D, 1, 0},
             {7, "_dimensionPrecision", I, 1, 0},
             {8, "_showMinorGrid", B, 1, 0},
             {9, "_minNumMinorGridLines", I, 1, 0},
             {10, "_maxNumMinorGridLines", I, 1, 0}});
}

// The rows after _varNames go on at 5, which leaves 4 free for it; no other attribute may take
// that ordinal. Collection 55 is the text list that WriteTexts produces.
void BuildParameter(cls_ClassRegistrar& r) {
    // _varNames is declared by name (ordinal -1); the record addresses it as ordinal 4.
    Declare(Concrete<skc_Parameter>(r, "skc_Parameter", kVersion, kNoBase).AddDtor(&ReleaseHolder<skc_Parameter>),
            {{0, "_name", S, 1, 0},
             {1, "_associatedDim", S, 1, 0},
             {2, "_expression", S, 1, 0},
             {3, "_dimId", I, 1, 0},
             {-1, "_varNames", O, cls_ListTypeId, 55},
             {5, "_originalExpression", S, 1, 0},
             {6, "_paramId", I, 1, 0},
             {7, "_status", E, 1, 0}});
}

// The level shared by vertices and geometry: skc_Vertex and skc_Geom both name it as their base
// and do not repeat these rows.
void BuildEntity(cls_ClassRegistrar& r) {
    Declare(Abstract<skc_Entity>(r, "skc_Entity", kVersion, kNoBase), {{0, "_id", I, 1, 0},
                                                                       {1, "_ok", B, 1, 0},
                                                                       {2, "_status", E, 1, 0},
                                                                       {3, "_ismoved", B, 1, 0},
                                                                       {4, "_internal", B, 1, 0},
                                                                       {5, "_drawType", E, 1, 0}});
}

// The release function is attached at this level, for cow_CountedHld<skc_Geom>; none of the curve
// classes below adds one of its own.
void BuildGeom(cls_ClassRegistrar& r) {
    Declare(Abstract<skc_Geom>(r, "skc_Geom", kVersion, skc_Entity::TypeId()).AddDtor(&ReleaseHolder<skc_Geom>),
            {{0, "_refEdge", O, gsl_StLine::TypeId(), 0}});
}

// Has its own release function because it derives from skc_Entity directly and not through
// skc_Geom. The owner ids are an integer list, so collection 54 must match WriteInts.
void BuildVertex(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_Vertex>(r, "skc_Vertex", kVersion, skc_Entity::TypeId()).AddDtor(&ReleaseHolder<skc_Vertex>),
            {{0, "_point", O, kPointType, 0},
             {1, "_dot", O, gsl_Dot::TypeId(), 0},
             {2, "_isSpot", B, 1, 0},
             {3, "_isTwistCenter", B, 1, 0},
             {4, "_ownerIds", O, cls_ListTypeId, 54}});
}

// The ends are ids of vertices, while the direction is a nested vector record. A full line has
// three levels: skc_Entity, skc_Geom and this one.
void BuildLine(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_Line>(r, "skc_Line", 1134, skc_Geom::TypeId()), {{0, "_vertexId1", I, 1, 0},
                                                                          {1, "_vertexId2", I, 1, 0},
                                                                          {2, "_direction", O, kVectorType, 0},
                                                                          {3, "_is_center_line", B, 1, 0}});
}

// Unlike skc_Line, it holds its two points as nested records in place of vertex ids, so it can be
// read without looking up a vertex.
void BuildConstructionLine(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_ConstructionLine>(r, "skc_ConstructionLine", kVersion, skc_Geom::TypeId()),
            {{0, "_point1", O, kPointType, 0},
             {1, "_point2", O, kPointType, 0},
             {2, "_direction", O, kVectorType, 0},
             {3, "_is_center_line", B, 1, 0}});
}

// Only ids, a flag and an enumeration are declared; no coordinates or radius are stored, so the
// arc's position depends on its vertices.
void BuildArc(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_Arc>(r, "skc_Arc", kVersion, skc_Geom::TypeId()), {{0, "_vertexId1", I, 1, 0},
                                                                            {1, "_vertexId2", I, 1, 0},
                                                                            {2, "_vertexId3", I, 1, 0},
                                                                            {3, "_isAntiClockwise", B, 1, 0},
                                                                            {4, "_arctype", E, 1, 0}});
}

// No radius is declared, so the size has to come from the two vertices.
void BuildCircle(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_Circle>(r, "skc_Circle", kVersion, skc_Geom::TypeId()),
            {{0, "_centerVertexId", I, 1, 0}, {1, "_startVertexId", I, 1, 0}});
}

// The counterpart of skc_Circle with nested points in place of ids, as skc_ConstructionLine is to
// skc_Line.
void BuildConstructionCircle(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_ConstructionCircle>(r, "skc_ConstructionCircle", kVersion, skc_Geom::TypeId()),
            {{0, "_centerPoint", O, kPointType, 0}, {1, "_startPoint", O, kPointType, 0}});
}

// Mixes both styles: three vertex ids, and the two axes as nested vector records.
void BuildEllipse(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_Ellipse>(r, "skc_Ellipse", kVersion, skc_Geom::TypeId()),
            {{0, "_centerVertexId", I, 1, 0},
             {1, "_startVertexId", I, 1, 0},
             {2, "_endVertexId", I, 1, 0},
             {3, "_majorAxis", O, kVectorType, 0},
             {4, "_minorAxis", O, kVectorType, 0},
             {5, "_clockwise", B, 1, 0}});
}

// Each list has the collection number of its helper: 54 for WriteInts, 1 for WritePoints and 52
// for WriteDoubles. _is_periodic is declared as an integer, unlike the other flags in this schema,
// which are B.
void BuildSpline(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_Spline>(r, "skc_Spline", kVersion, skc_Geom::TypeId()),
            {{0, "_vertexIds", O, cls_ListTypeId, 54},
             {1, "_control_points", O, cls_ListTypeId, 1},
             {2, "_knots", O, cls_ListTypeId, 52},
             {3, "_weights", O, cls_ListTypeId, 52},
             {4, "_degree", I, 1, 0},
             {5, "_is_periodic", I, 1, 0}});
}

// Adds no attributes, so Declare is not called; the data is in the skc_Spline level. The class is
// still registered because it has a type id of its own, with skc_Spline and not skc_Geom as its
// base.
void BuildNurb(cls_ClassRegistrar& r) {
    Concrete<skc_Nurb>(r, "skc_Nurb", kVersion, skc_Spline::TypeId());
}

// Matches kRelId and kRelStatus. The enumeration kind E goes with a status that is written by name
// through WriteEnum.
void BuildRelation(cls_ClassRegistrar& r) {
    Declare(Abstract<skc_Relation>(r, "skc_Relation", kVersion, kNoBase),
            {{0, "_id", I, 1, 0}, {1, "_status", E, 1, 0}});
}

// Sixteen rows, ordinals 0 to 15, one for each handle in the skc_Constraint group of the stored
// relations. The entity types are declared as signed integers although the class writes them as
// unsigned.
void BuildConstraint(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_Constraint>(r, "skc_Constraint", 1043, skc_Relation::TypeId())
                .AddDtor(&ReleaseHolder<skc_Constraint>),
            {{0, "_entityId1", I, 1, 0},
             {1, "_entityId2", I, 1, 0},
             {2, "_entityId3", I, 1, 0},
             {3, "_entityId4", I, 1, 0},
             {4, "_entityType1", I, 1, 0},
             {5, "_entityType2", I, 1, 0},
             {6, "_entityType3", I, 1, 0},
             {7, "_entityType4", I, 1, 0},
             {8, "_constraint_type", E, 1, 0},
             {9, "_isInternal", B, 1, 0},
             {10, "_param_val1", D, 1, 0},
             {11, "_param_val2", D, 1, 0},
             {12, "_param1_fixed", B, 1, 0},
             {13, "_param2_fixed", B, 1, 0},
             {14, "_childIds", O, cls_ListTypeId, 54},
             {15, "_autoConstrain", B, 1, 0}});
}

// The release function is given here once for all dimensions; the concrete ones below add none.
// Their ordinals start again at 0, since these three rows belong to the skc_Dim record.
void BuildDim(cls_ClassRegistrar& r) {
    Declare(Abstract<skc_Dim>(r, "skc_Dim", kVersion, skc_Relation::TypeId()).AddDtor(&ReleaseHolder<skc_Dim>),
            {{0, "_isReference", B, 1, 0}, {1, "_text_offset", D, 1, 0}, {2, "_value", D, 1, 0}});
}

// The vertex and shape rows of skc_DimAxial are declared here, and again for skc_DimVer, because
// that shared class is not registered itself.
void BuildDimHor(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_DimHor>(r, "skc_DimHor", kVersion, skc_Dim::TypeId()),
            {{0, "_vertexId1", I, 1, 0}, {1, "_vertexId2", I, 1, 0}, {2, "_shape", E, 1, 0}});
}

// The rows equal those of skc_DimHor, but the shape names come from another table: 0 is VERRIGHT
// here and HORABOVE there.
void BuildDimVer(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_DimVer>(r, "skc_DimVer", kVersion, skc_Dim::TypeId()),
            {{0, "_vertexId1", I, 1, 0}, {1, "_vertexId2", I, 1, 0}, {2, "_shape", E, 1, 0}});
}

// Stops after the vertices, as an oblique dimension has no shape; the handles are the ones shared
// with the axial dimensions.
void BuildDimObl(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_DimObl>(r, "skc_DimObl", kVersion, skc_Dim::TypeId()),
            {{0, "_vertexId1", I, 1, 0}, {1, "_vertexId2", I, 1, 0}});
}

// Refers to general entities and not to vertices, so the first one's kind is kept beside the two
// ids.
void BuildDimDist(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_DimDist>(r, "skc_DimDist", kVersion, skc_Dim::TypeId()),
            {{0, "_entId1", I, 1, 0}, {1, "_entId2", I, 1, 0}, {2, "_entityType1", I, 1, 0}});
}

// The shape is at ordinal 3, after the direction flag, and not at 2 as in the horizontal and
// vertical dimensions.
void BuildDimAng(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_DimAng>(r, "skc_DimAng", kVersion, skc_Dim::TypeId()),
            {{0, "_lineId1", I, 1, 0}, {1, "_lineId2", I, 1, 0}, {2, "_isclockwise", B, 1, 0}, {3, "_shape", E, 1, 0}});
}

// The _dimtype row goes with the skc_DimRadDimType table, whose names tell a radius from a
// diameter and a major from a minor radius.
void BuildDimRad(cls_ClassRegistrar& r) {
    Declare(Concrete<skc_DimRad>(r, "skc_DimRad", kVersion, skc_Dim::TypeId()),
            {{0, "_radialGeomId", I, 1, 0}, {1, "_leader_angle", D, 1, 0}, {2, "_dimtype", E, 1, 0}});
}

}  // namespace

// Passes the value classes and the base sketch first, then the module's own classes. A new class
// needs an entry in the list below, or its build function is never passed on. All entries must
// have the same function pointer type, otherwise the loop does not compile. The order does not put
// bases first: BuildArc comes before BuildGeom, which works in the build functions because the
// base is given only as a type id.
void skc_RegisterClassMetadata() {
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    // The values the records refer to (points, vectors, background references).
    registrar.initClassMetadata(&gsl_Point::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gsl_PersistentVector::BuildClassMetadata, 3);
    // Needed for the _dot attribute of skc_Vertex, which names this class by type id.
    registrar.initClassMetadata(&gsl_Dot::BuildClassMetadata, 3);
    // Needed for _refEdge, which every curve carries through skc_Geom.
    registrar.initClassMetadata(&gsl_StLine::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gml_PersistentMatrix_BuildMetadata, 3);
    // The base that BuildSketch names; its attributes are declared there and not repeated in this
    // module.
    registrar.initClassMetadata(&gml_BaseSketch_BuildMetadata, 3);
    // The module's classes, in the order of their names.
    for (auto build : {&BuildArc,
                       &BuildCircle,
                       &BuildConstraint,
                       &BuildConstructionCircle,
                       &BuildConstructionLine,
                       &BuildDimAng,
                       &BuildDim,
                       &BuildDimDist,
                       &BuildDimHor,
                       &BuildDimObl,
                       &BuildDimRad,
                       &BuildDimVer,
                       &BuildDisplayOptions,
                       &BuildEllipse,
                       &BuildEntity,
                       &BuildGeom,
                       &BuildLine,
                       &skc_NewPlacement::BuildClassMetadata,
                       &BuildNurb,
                       &BuildParameter,
                       &BuildRelation,
                       &BuildSketch,
                       &BuildSpline,
                       &BuildVertex})
        registrar.initClassMetadata(build, 3);
}
