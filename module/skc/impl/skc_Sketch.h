#pragma once
// skc_Sketch: the constraint sketch. It owns every curve, vertex, dimension, constraint and
// parameter (through counted holders in id-keyed tables and an ordered list), hands out their
// ids (one counter per kind, never going down, ids never reused), finds them again by id,
// position or name, and carries the placement, the display options, the solver's dimension
// system and the time stamp. Solving and dragging: skc_SketchEvaluate.cpp; searches, counts and
// parameters: skc_SketchQueries.cpp; the feature requests of gml_BaseSketch:
// skc_SketchProfiles.cpp.
#include <cstdint>

#include "app/cls/cls_xc1DArrayList.h"
#include "app/cls/cls_xcUintTable.h"
#include "app/cow/cow_CountedHld.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_BBox.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omi/omi_IntTable.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Types.h"
#include "gml/impl/gml_BaseSketch.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Enums.h"
#include "solver2d/DCM_Solver.h"

class gsl_Dot;
class gsl_StLine;
class skc_Constraint;
class skc_Dim;
class skc_Entity;
class skc_Geom;
class skc_Parameter;
class skc_Vertex;

class skc_Sketch : public gml_BaseSketch {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520001u; }

    using GeomTable = cls_xcUintTable<cow_CountedHld<skc_Geom>, skc_Geom>;
    using VertexTable = cls_xcUintTable<cow_CountedHld<skc_Vertex>, skc_Vertex>;
    using DimTable = cls_xcUintTable<cow_CountedHld<skc_Dim>, skc_Dim>;
    using ConstraintTable = cls_xcUintTable<cow_CountedHld<skc_Constraint>, skc_Constraint>;
    using ParameterList = cls_xc1DArrayList<cow_CountedHld<skc_Parameter>, skc_Parameter>;

    // An empty sketch with that placement (null: the identity) and a dimension system of its own.
    explicit skc_Sketch(const gsl_Matrix* placement = nullptr);
    // Takes the state of `other` (id, counters, transforms, display options by assignment, time
    // stamp, every entity cloned) and builds a dimension system with all of it; keeps its own uid.
    skc_Sketch& operator=(const skc_Sketch& other);
    ~skc_Sketch() override;
    // Reads a stored sketch (skc_SketchStore.cpp) and completes it: every id checked against its
    // table (a damaged record is refused with the model database's error), counters above the
    // ids in use, pointers restored, curves and dimensions updated, a new time stamp; no
    // dimension system until the first evaluation.
    explicit skc_Sketch(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // A copy (the caller owns it): every id, counter, the parameter order and the time stamp;
    // without the solver it has no dimension system until its first evaluation.
    skc_Sketch* Copy(bool withSolver) const;
    gml_BaseSketch* DeepCopy() const override;
    gml_BaseSketch* DeepCopy(int id) override;

    // --- gml_BaseSketch
    unsigned int GetID() const override { return m_Id; }
    void SetID(unsigned int id) override { m_Id = id; }
    const gsl_Matrix* RigidTransform() const override { return &m_Transform; }
    void SetRigidTransform(const gsl_Matrix& transform) override { m_Transform = transform; }
    double GetSheetSize() const override { return m_DisplayOptions._sheetSize; }
    int NmrProfiles() const override { return m_Profiles.count; }
    double GetTimeStamp() const override { return m_TimeStamp; }
    bool CheckSection(atr_String& message, bool flag) override;
    bool PointAtProfileStart(gsl_Point& point) override;
    // The start of the first profile and the tangent there pointing back, away from the profile.
    bool TangentAtProfileStart(gsl_Point& point, gsl_Vector& tangent) const override;
    bool FindVertex(int id, gsl_Point& point) override;
    gml_ToolGeometry* WireFromSketch1(int profile, bool checkIntersections) override;
    gml_GeometricModel* WireFromSketch(int profile, bool checkIntersections) override;
    gml_ToolGeometry* ShellFromSketch() override;
    bool MakeProfile(int geomId) override;
    bool MakeSection(Failure* failure) override;
    bool MakePath(Failure* failure) override;
    bool MakeSweepPath(Failure* failure) override;
    int MakePaths(MakePathsOptions options) override;
    bool IsUniqueCenterLine(Failure* failure) const override;
    bool MakeCenterLine(gsl_Point& start, gsl_Point& end, bool& side, Failure* failure, bool onXAxis) override;
    bool TestValidCenterLine(const gsl_Point& start, const gsl_Point& end, bool& side,
                             Failure* failure) const override;
    bool MakeTwistCenter(gsl_Point& center, Failure* failure) override;
    bool IsUniqueTwistCenter(Failure* failure) const override;
    bool PointOffLine(const gsl_StLine& line, gsl_Point& point) override;
    void DeleteUnusedReferences(int keep) override;
    // The two points of the first flagged centre line (skc_SketchCentreLines.cpp); false when
    // none is flagged.
    bool GetCenterLinePoints(gsl_Point& first, gsl_Point& second) const;
    // Whether the sketch suits an analytic rigid surface: one profile of lines, arcs under 180
    // degrees and three-point splines (and, when asked, a centre line no curve lies on); the
    // reason, translated, in `message` when not.
    bool CheckAnalyticRigid(atr_String& message, bool needCenterLine);
    std::uint32_t DynTypeId() const override { return TypeId(); }

    // --- accessors
    gsl_Matrix GetInverseTransform() const { return m_Transform.InverseRigidTransform(); }
    const gsl_Matrix& SketchToGridTransform() const { return m_SketchToGrid; }
    void SetSketchToGridTransform(const gsl_Matrix& transform) { m_SketchToGrid = transform; }
    skc_DisplayOptions& DisplayOptions() { return m_DisplayOptions; }
    const skc_DisplayOptions& DisplayOptions() const { return m_DisplayOptions; }
    skc_ViewEnm GetViewType() const { return m_ViewType; }
    void SetViewType(skc_ViewEnm type) { m_ViewType = type; }
    // The time counter's value now; the profiles are discarded with the old stamp.
    void UpdateTimeStamp();
    // The axis curves; null when the sketch has none (a sketch made without its axes).
    const skc_Geom* X_AXIS() const;
    const skc_Geom* Y_AXIS() const;
    void SetAxisIds(unsigned x, unsigned y) {
        m_XAxisId = x;
        m_YAxisId = y;
    }
    ParameterList& GetParameters() { return m_Parameters; }
    DCM_system GetDcmSystem() const { return m_System; }
    // While non-zero both forms of Evaluate answer true at once and change nothing.
    void SetEvaluationLock(int lock) { m_EvaluationLock = lock; }
    int GetEvaluationLock() const { return m_EvaluationLock; }
    bool IsConsistent() const { return m_IsConsistent; }
    void SetConsistent(bool consistent) { m_IsConsistent = consistent; }
    void SetCheckAutoConstraint(bool check) { m_CheckAutoConstraint = check; }
    bool GetCheckAutoConstraint() const { return m_CheckAutoConstraint; }
    int LastGeomId() const { return m_LastGeomId; }
    int LastVertexId() const { return m_LastVertexId; }
    int LastDimId() const { return m_LastDimId; }
    int LastConstraintId() const { return m_LastConstraintId; }
    int LastParameterId() const { return m_LastParameterId; }
    // This sketch's own persistent id: copies draw a fresh one, the assignment keeps it.
    const cls_Uid& SketchUid() const { return m_Uid; }

    // --- adding (the sketch takes ownership; the entity gets the next id of its kind)
    bool AddGeom(skc_Geom* curve);
    bool AddVertex(skc_Vertex* vertex);
    bool AddDimension(skc_Dim* dimension);
    bool AddConstraint(skc_Constraint* constraint);
    // After the parameter named `after` (empty: first); false and nothing added when no
    // parameter has that name.
    bool AddParameter(skc_Parameter* parameter, const cow_String& after);

    // --- finding by id (null when absent)
    skc_Geom* GetGeom(int id);
    skc_Vertex* GetVertex(int id);
    skc_Dim* GetDimension(int id);
    skc_Constraint* GetConstraint(int id);
    const skc_Geom* ConstGetGeom(int id) const;
    const skc_Vertex* ConstGetVertex(int id) const;
    const skc_Dim* ConstGetDimension(int id) const;
    const skc_Constraint* ConstGetConstraint(int id) const;

    // --- deleting (the time stamp stays; other entities are not touched)
    void DeleteGeom(int id);
    void DeleteVertex(int id);
    void DeleteConstraint(int id);
    void DeleteDimension(int id);
    // Unknown parameters raise the list's out-of-range error before anything is changed.
    void DeleteParameter(skc_Parameter* parameter);

    // --- counts and id lists (ascending ids)
    int NmrParameters() const { return static_cast<int>(m_Parameters.Count()); }
    int NmrVertices() const { return static_cast<int>(m_Vertices.Size()); }
    int NmrDimensions() const { return static_cast<int>(m_Dimensions.Size()); }
    int NmrGeoms(bool all) const;
    int NmrConstraints(bool all) const;
    int NmrForegroundGeoms(bool withConstruction) const;
    cow_List<int> GetGeomIds(bool all) const;
    void GetGeomIds(omi_BlkBitVect& set, bool all) const;
    cow_List<int> GetVertexIds() const;
    void GetVertexIds(omi_BlkBitVect& set) const;
    cow_List<int> GetDimensionIds() const;
    cow_List<int> GetConstraintIds(bool all) const;
    cow_List<int> GetReferenceVertexIds() const;
    cow_List<int> GetReferenceGeomIds() const;

    // --- searches
    skc_Vertex* FindVertex(const gsl_Point& point) const;
    skc_Vertex* FindVertex(const gsl_Point& point, skc_SearchVertexType type) const;
    void FindVertex(const gsl_Point& point, skc_SearchVertexType type, omi_BlkBitVect& found) const;
    bool HasDuplicateGeom(const skc_Geom* curve) const;
    skc_Vertex* LocateVertexOnGeom(int curveId, const gsl_Point& point) const;
    skc_Constraint* FindConstraint(const skc_Entity* a, const skc_Entity* b, skc_ConstraintType type) const;

    // --- parameters by name and by dimension
    skc_Parameter* GetParameter(const cow_String& name);
    const skc_Parameter* ConstGetParameter(const cow_String& name) const;
    cow_List<cow_String> GetParameterNames() const;
    bool ReInsertParameter(const cow_String& name, const cow_String& after);
    // The parameter (not its name) bound to the dimension of that id; null when none.
    skc_Parameter* GetParameterName(int dimensionId) const;
    bool HasParameterForDimension(int dimensionId) const { return GetParameterName(dimensionId) != nullptr; }

    // --- solver data, evaluation and dragging (skc_SketchEvaluate.cpp)
    void RecreateDcmData();
    void DeleteDcmData();
    bool Evaluate(skc_EvalEnm mode);
    // Ids of curves and vertices the caller moved itself; false before the solver is called
    // when an id names no entity.
    bool Evaluate(skc_EvalEnm mode, skc_SolutionType solution, const omi_BlkBitVect& curves,
                  const omi_BlkBitVect& vertices);
    // Drags one entity (a vertex when typeId is the vertex type, else a curve) by the first move.
    bool DynamicEvaluate(const cow_List<int>& ids, std::uint32_t typeId, const cow_List<gsl_Vector>& moves);
    void UpdateFromSolver(bool changedOnly);
    bool IsOverdefined() const;
    void GetDegreesofFreedom(int& freedom, int& redundant, int& overdefined) const;
    void DummyCall() {}
    // The solver's mode code of a solution type (0, 1, 2, 3 give 1, 3, 0, 2; others pass).
    static int SolverMode(int solutionType);

    // --- copying and transforming selections (skc_SketchTransform.cpp). A selection is a set of
    // curve ids and, beside them, single vertices that belong to no selected curve.
    void Translate(const omi_BlkBitVect& geoms, const gsl_Vector& vector, bool copy, const omi_BlkBitVect& vertices);
    void Rotate(const omi_BlkBitVect& geoms, const gsl_Point& centre, double degrees, bool copy,
                const omi_BlkBitVect& vertices);
    void Scale(const omi_BlkBitVect& geoms, const gsl_Point& centre, double factor, bool copy,
               const omi_BlkBitVect& vertices);
    // A line that is not straight is refused with an error and nothing changes.
    void Mirror(const omi_BlkBitVect& geoms, int mirrorLineId, bool copy, const omi_BlkBitVect& vertices);
    // Copies the selection of `source` (which may be this sketch) into this sketch, transformed;
    // the maps receive source id -> new id. The whole of another sketch brings its parameters.
    void CopyTransform(const skc_Sketch* source, const omi_BlkBitVect& geoms, const gsl_Matrix& transform,
                       skc_TransformOp op, omi_IntTable<int>& vertexMap, omi_IntTable<int>& geomMap,
                       omi_BlkBitVect vertices, double factor);
    void TransformInPlace(const omi_BlkBitVect& geoms, const gsl_Matrix& transform, skc_TransformOp op,
                          omi_BlkBitVect vertices, double factor);
    void Delete(const omi_BlkBitVect& geoms, omi_BlkBitVect vertices, const omi_BlkBitVect& dimensions,
                const omi_BlkBitVect& constraints);

    // Background references (skc_SketchReferences.cpp): the link of a vertex to a model point
    // and of a curve to a model edge (the entity takes the object over); cutting every link
    // (draw types stay); deleting the background curves (vertices that kept curves end on stay,
    // as foreground and no longer fixed).
    void AssociateVertexToBackground(int vertexId, gsl_Dot* dot);
    void AssociateCoedgeToBackground(int geomId, gsl_StLine* edge);
    void UnhookReferences();
    void DeleteAllBackgroundEntities();
    // The first owner of a that also owns b; null when none.
    skc_Geom* GetCommonOwner(const skc_Vertex* a, const skc_Vertex* b) const;

    // The profile wires made from the curves; discarded with every new time stamp.
    void DeleteProfiles();
    // Joins the edges of the taking-part curves (the ids given, else all; BG curves only when
    // asked) into profile wires. False with the reason in `failure` (which may be null).
    bool MakeProfiles(bool checkSelfIntersection, Failure* failure, bool oneWirePerCurveFallback, bool markCurveIds,
                      const cow_List<int>* ids, bool includeBackground);
    // A cleaned copy of profile number `profile` (from 1), owned by the caller; null for 0 or
    // when the copy fails.
    gml_ToolGeometry* ProfileToolGeometry(int profile) const;
    // Appends where profiles cross themselves or touch each other (no shared curve ends).
    void FindProfileIntersections(cls_xo1DArrayList<gsl_Point>& points) const;
    // Appends the free ends (and junctions of three or more edges) of the open profiles there are.
    void FindOpenProfilePoints(cls_xo1DArrayList<gsl_Point>& points) const;
    // The tangent at the point of the curve with the geometry id; for an id that names no curve,
    // that of the first owner curve of the vertex at the point. False when neither answers.
    bool TangentAtPoint(int geomId, const gsl_Point& point, gsl_Vector& tangent) const;
    // The curve ids of each profile's edges in wire order, keyed by profile index (from 0); with
    // `forward`, the bit of each curve traversed in its own direction; with `points` and
    // `tangents`, a point a quarter along each edge of the last profile and the tangent there.
    // Rebuilds the profiles from `ids` (all when null) and drops them again; false when none.
    bool FindGeomsInProfile(cow_Map<int, cow_List<int>>& byProfile, const cow_List<int>* ids,
                            omi_BlkBitVect* forward, cax_PointArray* points, cax_PointArray* tangents) const;
    // The curves reached from `geomId` through the profiles' smooth-enough joints, in the
    // kernel's order (the curve itself included); empty when it is in no profile.
    cow_List<int> GetGeomChain(int geomId);

private:
    skc_Sketch(const skc_Sketch& other, bool withSolver);
    void CopyContents(const skc_Sketch& other);
    void EmptyContents();
    void RecoverPointersFromIds();
    void CreateDcmSystem();
    // Reading (skc_SketchStore.cpp): what every stored id names must exist; the counters are
    // raised above the ids in use.
    void CheckStoredIds();
    void RaiseCounters();
    // Every entry takes fresh persistent ids before it is written (copies share their source's).
    void RenewCopiedUids(const cls_WriteVisitor& visitor) const;

    ParameterList m_Parameters;
    GeomTable m_Geoms;
    VertexTable m_Vertices;
    DimTable m_Dimensions;
    ConstraintTable m_Constraints;
    cax_ENTITY_LIST m_Profiles{nullptr, 0};
    int m_LastGeomId = 0;
    int m_LastVertexId = 0;
    int m_LastDimId = 0;
    int m_LastConstraintId = 0;
    int m_LastParameterId = 0;
    unsigned m_XAxisId = 0;
    unsigned m_YAxisId = 0;
    double m_TimeStamp = 0.0;
    gsl_PersistentMatrix m_Transform;
    gsl_PersistentMatrix m_SketchToGrid;
    skc_DisplayOptions m_DisplayOptions;
    skc_ViewEnm m_ViewType = skc_ViewEnm::NORMALVIEW;
    gsl_BBox m_BaseBBox;
    unsigned m_Id = 0;
    DCM_system m_System = nullptr;
    bool m_IsConsistent = true;
    bool m_CheckAutoConstraint = false;
    int m_EvaluationLock = 0;
    cls_Uid m_Uid;
};
