#pragma once
// The enumerations of the sketch: solver statuses of entities and relations, how an entity is
// drawn, the kinds of geometric constraint, the view a sketch is drawn for, which vertices a
// position search accepts, and what an evaluation asks of the solver. Stored by name; the names
// are the enumerators' own.

enum class skc_Status : int { UD = 0, OD = 1, WD = 2 };

enum class skc_DrawType : int { FG = 0, BG = 1, CONS = 2, TEMP_CONS = 3, PREVIEW = 4, USER_CONS = 5 };

enum class skc_RelationStatus : int { VALID = 0, INVALID = 1 };

enum class skc_ConstraintType : int {
    COINCIDENT = 0,
    CONCENTRIC = 1,
    TANGENT = 2,
    PARALLEL = 3,
    PERPENDICULAR = 4,
    FIXED = 5,
    EQUAL_DISTANCE = 6,
    HORIZONTAL = 7,
    VERTICAL = 8,
    NORMAL = 9,
    SYMMETRY = 10,
    MIDPOINT = 11,
    EQUAL_RADIUS = 12,
};

enum class skc_ViewEnm : int { NORMALVIEW = 100, AXISYMVIEW = 101 };

// 0: vertices not drawn BG; 1: vertices drawn BG; 2: any (the single-result search prefers one
// that is not BG).
enum skc_SearchVertexType : int { skc_NotBackground = 0, skc_Background = 1, skc_AnyVertex = 2 };

// 0 full evaluation, 1 re-evaluation from the last solved state, any other a reset.
enum skc_EvalEnm : int { skc_FullEvaluation = 0, skc_ReEvaluation = 1, skc_Reset = 2 };

// What the solver is asked to favour (translated into its mode code by the sketch).
enum skc_SolutionType : int { skc_Solution0 = 0, skc_Solution1 = 1, skc_Solution2 = 2, skc_Solution3 = 3 };

// Where the label of a horizontal (vertical) dimension lies against its two vertices.
enum class skc_DimHorShapeType : int { HORABOVE = 0, HORBELOW = 1, HORBETWEEN = 2 };
enum class skc_DimVerShapeType : int { VERRIGHT = 0, VERLEFT = 1, VERBETWEEN = 2 };
// The sector of two lines in which an angle is measured: between +d1 and +d2, +d1 and -d2,
// -d1 and -d2, -d1 and +d2.
enum class skc_DimAngShapeType : int { FIRSTQUAD = 0, SECONDQUAD = 1, THIRDQUAD = 2, FOURTHQUAD = 3 };
// What a radial dimension measures; a diameter holds and shows the radius like RADIUS.
enum class skc_DimRadDimType : int { RADIUS = 0, DIAMETER = 1, MAJOR_RADIUS = 2, MINOR_RADIUS = 3 };
// How the three vertices of an arc define it.
enum class skc_ArcType : int { CENTERSTARTEND = 0, THREEPOINTSARC = 1 };

// The names under which the values are stored; null for a value outside the table.
const char* skc_StatusName(skc_Status value);
const char* skc_DrawTypeName(skc_DrawType value);
const char* skc_RelationStatusName(skc_RelationStatus value);
const char* skc_ConstraintTypeName(skc_ConstraintType value);
const char* skc_DimHorShapeTypeName(skc_DimHorShapeType value);
const char* skc_DimVerShapeTypeName(skc_DimVerShapeType value);
const char* skc_DimAngShapeTypeName(skc_DimAngShapeType value);
const char* skc_DimRadDimTypeName(skc_DimRadDimType value);
const char* skc_ArcTypeName(skc_ArcType value);

// The transform of a selection: 0 translate, 1 rotate, 2 scale, 3 mirror.
enum skc_TransformOp : int { skc_Translate = 0, skc_Rotate = 1, skc_Scale = 2, skc_Mirror = 3 };
