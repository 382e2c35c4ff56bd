#pragma once
// Element-kind questions of the mesh tools: the default element type of a newly meshed region,
// the basic shape of an element shape, second-order classes, inverted (inside-out) elements, the
// centroid normal of a surface element and the dimensions of element a mesh holds.
#include "app/bdo/bdo_Theory.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_Vector.h"
#include "app/shp/shp_Topology.h"

class bme_ElementClass;
class bme_Mesh;
class bme_NodeData;

enum gme_BasicElementShape : int {
    BASIC_SHAPE_NONE = 0,
    BASIC_SHAPE_HEX = 1,
    BASIC_SHAPE_TET = 2,
    BASIC_SHAPE_WEDGE = 3,
    BASIC_SHAPE_QUAD = 4,
    BASIC_SHAPE_TRI = 5,
    BASIC_SHAPE_LINE = 6,
    BASIC_SHAPE_POINT = 7,
};

// The default element type name of a primitive in a modelling space and analysis kind; twist
// selects the generalized axisymmetric types with twist. The empty text where there is none;
// nex_TextException ("gme_DefaultElem_TypeNA") for the combinations that have no default by
// rule (a rigid or axisymmetric-twist variant of a shape that has a deformable default).
cow_String gme_GetDefaultElementType(shp_PrimitiveEnum primitive, bdo_Space space, bdo_Analysis analysis, bool twist);

// The basic shape of a shape's primitive; BASIC_SHAPE_NONE for a null shape.
gme_BasicElementShape gme_GetBasicShape(const shp_Shape* shape);

// True exactly for the classes of the second-order primitives (three-node lines, six-node
// triangles, eight-node quadrilaterals, twenty-node hexahedra, fifteen-node wedges, ten-node
// tetrahedra); false for a null class or one without a shape.
bool gme_ClassIsSecondOrder(const bme_ElementClass* cls);

// The inside-out test of one element (node ids in the shape's local node order): lines never
// are; a surface element is when it is folded or re-entrant in itself (whatever the direction of
// its normal); a solid is when the Jacobian determinant at one of its nodes is not positive. The
// positions are read for each call; an element with a node that cannot be read counts as
// inverted, because it cannot be shown sound.
bool gme_ElementIsInverted(const shp_Shape* shape, const bme_NodeData& nodes, const int* nodeIds);
// The same for a mesh element; false for an index outside the mesh or a class without a shape.
bool gme_ElementIsInverted(const bme_Mesh* mesh, int element);

// The unit normal of a surface element at its centroid; the zero vector for other shapes, a
// degenerate element or a node that cannot be read.
gsl_Vector gme_ComputeElem2DCentroidNormal(const shp_Topology* shape, const bme_NodeData& nodes, const int* nodeIds);

// Dimension kinds of the mesh's element classes (0 point, 1 line, 2 surface, 3 solid; a class
// without a shape has none). The has-forms: some class has the kind (false without classes);
// the only-forms: every class has it (true without classes).
bool gme_MeshHasElemsOfType(const bme_Mesh& mesh, int kind);
bool gme_MeshHasElemsOfTypeOnly(const bme_Mesh& mesh, int kind);
bool gme_MeshHasSolidElems(const bme_Mesh& mesh);
bool gme_MeshHasShellElems(const bme_Mesh& mesh);
bool gme_MeshHasBeamElems(const bme_Mesh& mesh);
bool gme_MeshHasPointElems(const bme_Mesh& mesh);
bool gme_MeshHasSolidElemsOnly(const bme_Mesh& mesh);
bool gme_MeshHasShellElemsOnly(const bme_Mesh& mesh);
bool gme_MeshHasBeamElemsOnly(const bme_Mesh& mesh);
bool gme_MeshHasPointElemsOnly(const bme_Mesh& mesh);
// Every class is of surface elements (true for a mesh without classes, false for null).
bool gme_AllElemClassesAre2D(const bme_Mesh* mesh);

// False when the mesh has solid elements; otherwise true when every node's z lies within the
// geometric length tolerance of 0 (on either side).
bool gme_MeshLiesInXY_Plane(const bme_Mesh& mesh);
