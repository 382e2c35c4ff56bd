#pragma once
// ske_Sketch: the old two-dimensional sketch, edited without a constraint solver: its geometry
// shares vertices, moving a vertex moves every geometry on it, and a dimension measures. One
// object holds the tables of geometry, vertices, dimensions and interesting points, the working
// tables of profiles, group editing and pasting, the drawing settings, the placement transforms,
// the time stamp of the last change and one undo copy. It implements gml_BaseSketch.
//
// Tables: plain arrays of owned pointers with explicit capacities that grow only through their
// grow operations and always keep one free slot. Beside the geometry and vertex tables stand
// arrays of their entities' ids, position for position, which the lookups by id search without
// touching the entities: an entity in a table takes its id from the sketch (adding, the undo copy,
// assignment), and whoever sets one through the entity itself calls RefreshIds. Ids come from three counters shared by the
// three entity tables (user ids from 0, reference ids from 10000000, temporary ids from
// 20000000), so one id names one entity. ske_Sketch.cpp holds the object and its settings,
// ske_SketchTables.cpp the tables, ids and lookups, ske_SketchProfiles.cpp the profile side of
// the shared interface, ske_SketchCreate.cpp the creations, ske_SketchDelete.cpp deleting,
// tidying and undo, ske_SketchBlends.cpp the blends.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#include "app/cow/cow_List.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "gml/impl/gml_BaseSketch.h"
#include "ske/impl/ske_Enums.h"

struct cax_BODY;
struct cax_EDGE;
class geu_EdgeDescriptor;
class geu_VtxDescriptor;
class gsl_Matrix;
class ske_Arc;
class ske_Blend;
class ske_Dim;
class ske_Ellipse;
class ske_Geom;
class ske_Line;
class ske_SkVertex;
struct ske_InterestingPoint;
using ske_IPFlavor = int;

class ske_Sketch : public gml_BaseSketch {
public:
    struct ProfileEntry {
        ske_Geom* geom = nullptr;
        bool reversed = false;
    };
    // One geometry of the edit group with the flags of its handles (owned).
    struct GroupEntry {
        ske_Geom* geom = nullptr;
        bool startSelected = false;
        bool endSelected = false;
        bool centerSelected = false;
        int nFlags = 0;
        int* handleFlags = nullptr;
    };
    // A source entity and its copy: geom for a geometry, copy for a vertex or a dimension.
    struct AddressMapEntry {
        const void* source = nullptr;
        ske_Geom* geom = nullptr;
        void* copy = nullptr;
    };
    struct OpenEnds {
        int start = 0;
        int end = 0;
    };

    static constexpr unsigned int kFirstReferenceId = 10000000;
    static constexpr unsigned int kFirstTempId = 20000000;

    // A new, empty sketch placed by the transform (none: the matrix default), stamped at its
    // construction. A negative grid size takes the sheet's default grid.
    ske_Sketch(const gsl_Matrix* transform, double sheetSize, double gridSize);
    // The entity-by-entity copy of the undo mechanism (the unsigned only selects it): settings
    // and entities copied, counters restarted, links left pointing into the source. It serves
    // as the source of an assignment back to the sketch it was copied from; the time stamp is the
    // source's.
    ske_Sketch(const ske_Sketch& source, unsigned int);
    // The complete copy: a DeepCopy of the source, recalculated and tidied, whose whole state
    // this sketch takes over (new entity objects and record ids; the source's time stamp).
    ske_Sketch(const ske_Sketch& source);
    // Reads a stored sketch (ske_SketchRecords.cpp): the tables sized once from the stored
    // counts, the links rebuilt from the stored ids, the interesting points recalculated.
    // Counts that differ from their lists, and links that name nothing, fail the read with the
    // model database's error and build nothing.
    explicit ske_Sketch(const cls_ReadVisitor& visitor);
    ~ske_Sketch() override;

    // Assigns the source's values entity by entity, keeping this sketch's entity objects.
    // Stops at the first kind mismatch, or where this sketch's table runs out before the
    // source's, with nothing recalculated and no stamp.
    ske_Sketch& operator=(const ske_Sketch& source);
    bool operator==(const ske_Sketch& other) const { return this == &other; }
    bool operator!=(const ske_Sketch& other) const { return this != &other; }
    // Same id, same geometry, vertex and dimension counts, exactly equal time stamps.
    bool IsIdenticalTo(const ske_Sketch& other) const;

    // --- gml_BaseSketch
    gml_BaseSketch* DeepCopy() const override;
    gml_BaseSketch* DeepCopy(int id) override;
    unsigned int GetID() const override { return _id; }
    void SetID(unsigned int id) override { _id = id; }
    const gsl_Matrix* RigidTransform() const override { return &_rigid_transform; }
    void SetRigidTransform(const gsl_Matrix& transform) override;
    double GetSheetSize() const override { return _sheet_size; }
    int NmrProfiles() const override { return _nmr_profiles; }
    double GetTimeStamp() const override { return _timestamp; }
    bool CheckSection(atr_String& message, bool flag) override;
    bool PointAtProfileStart(gsl_Point& point) override;
    bool FindVertex(int id, gsl_Point& point) override;
    bool TangentAtProfileStart(gsl_Point& point, gsl_Vector& tangent) const override;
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
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 1u; }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    // Rebuilds the handle and owner links from the stored ids after reading.
    void RestorePointers();
    const cls_Uid& Uid() const { return m_Uid; }

    // --- settings (see the table of which ones stamp)
    void SetGridSize(double size) { _grid_size = size; }
    double GetGridSize() const { return _grid_size; }
    void SetSheetSize(double size) { _sheet_size = size; }
    void SetSheetGridSize(double sheet, double grid);
    // The 1-2-5 series step for which sheet / step is 60 or less (from 0.00001).
    static double DefaultGridSize(double sheet);
    void SetGridAuto(bool on);
    bool GetGridAuto() const { return _grid_auto; }
    void SetSheetAuto(bool on);
    bool GetSheetAuto() const { return _sheet_auto; }
    void SetGridFrequency(int frequency);
    int GetGridFrequency() const { return _grid_frequency; }
    void SetGridDisplayOn(bool on);
    bool GetGridDisplayOn() const { return _grid_display_on; }
    void SetConstructionsDisplayOn(bool on);
    bool GetConstructionsDisplayOn() const { return _constructions_display_on; }
    void SetDimensionTextHeight(double height);
    double GetDimensionTextHeight() const { return _dimension_text_height; }
    void SetDimensionPrecision(int digits);
    int GetDimensionPrecision() const { return _dimension_digits; }
    void SetDisplayDimensions(bool on);
    bool GetDisplayDimensions() const { return _display_dimensions; }
    void SetBaseBBox(const gsl_BBox& box) { _bbox = box; }
    gsl_BBox GetBaseBBox() const { return _bbox; }
    void SetIPCalculationsOn(bool on) { _ip_calculations_on = on ? 1 : 0; }
    bool GetIPCalculationsOn() const { return _ip_calculations_on != 0; }
    void SetIPCalculationsMode(int mode) { _ip_calculations_on = mode; }
    void SetOldStyleIDsOn(bool on) { _old_style_ids_on = on; }
    void SetSketch2GridTransform(const gsl_Matrix& m);
    const gsl_Matrix* InverseTransform() const { return &_inverse_transform; }
    gsl_Matrix Grid2SketchTransform() const { return _sketch2grid_transform.InverseRigidTransform(); }
    bool HasGridTransform() const { return !_sketch2grid_transform.IsIdentity(); }
    int GetViewType() const { return _viewType; }
    void SetViewType(int type) { _viewType = type; }

    // --- counts, time stamp, colour
    int NmrGeoms() const { return _nmr_geoms; }
    int NmrVisibleGeoms() const;
    int NmrVertices() const { return _nmr_vertices; }
    int NmrVisibleVertices() const;
    int NmrDimensions() const { return _nmr_dims; }
    int NmrInterestingPoints() const { return _nmr_ips; }
    void UpdateTimeStamp();
    void Color(int id, int colour);

    // --- interesting points (ske_SketchIPs.cpp). Mode (_ip_calculations_on): 0 none; 1 ends,
    // middles, centres, shared vertices and the crossings of guide lines; 2 crossings only.
    // Rebuilds the table from nothing (mode 0: empties it).
    void RecalculateIPs();
    // After an edit: the interesting points, every dimension regenerated, and DOOMED spread
    // from doomed geometry to its blends, the vertices only it used and the dimensions on them.
    void RecalculateIPsDims();
    // Appends an entry (second point absent: the default point); in mode 2 an EXTENSION_POINT is
    // not kept. Entry ids come from a counter: negative, never repeated within a sketch.
    void AddInterestingPoint(const gsl_Point& point, int kind, ske_Geom* geomA, const gsl_Point* secondPoint,
                             ske_Geom* geomB);
    void ClearInterestingPoints();
    void RemoveInterestingPoint(int index);
    // The entry with the id, searched from the last; false, outputs untouched, when none has it.
    bool FindInterestingPoint(int id, gsl_Point& point, int& kind, gsl_Point& secondPoint) const;
    void GrowInterestingPoints(int n);
    int InterestingPointsCapacity() const { return _ips_size; }
    void AddEndPointIP(const gsl_Point& point, DrawType drawType);
    // The entries of one geometry by its kind; partners from table position `start` on.
    void AddGeomIPs(ske_Geom* geom, int start);
    void AddLineIPs(ske_Geom* line, int start);
    void AddCircleIPs(ske_Geom* circle, int start);
    void AddArcIPs(ske_Geom* arc, int start);
    void AddEllipseIPs(ske_Geom* ellipse, int start);
    void AddSplineIPs(ske_Geom* spline, int start);
    void AddNurbsIPs(ske_Geom* nurbs, int start);
    void AddSpotIPs(ske_Geom* spot, int start);
    // The centre of the circle, arc or ellipse with the id; false for other kinds.
    bool GetGeomCenter(int id, gsl_Point& center) const;
    int GetIPCalculationsMode() const { return _ip_calculations_on; }

    // --- creating geometry and dimensions (ske_SketchCreate.cpp). Each returns the new entity's
    // id, or 0 when it refuses; a refusal leaves the sketch as it was apart from _duplicate.
    int CreateLine(const gsl_Point& start, const gsl_Point& end, DrawType type, ske_IPFlavor flavor);
    // Four lines on opposite corners with sides at the angle (degrees); the last line's id.
    int CreateRectangle(const gsl_Point& p1, const gsl_Point& p2, double angle, DrawType type);
    int Create2ptConstructionLine(const gsl_Point& p1, const gsl_Point& p2);
    int CreateHorConstructionLine(const gsl_Point& p, double angle);
    int CreateVerConstructionLine(const gsl_Point& p, double angle);
    int CreateAngConstructionLine(const gsl_Point& p, double angle);
    int CreateArcSE(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction, DrawType type);
    // The end only aims the arc's end from the centre: it lies on the start's radius.
    int CreateArcCSE(const gsl_Point& center, const gsl_Point& start, const gsl_Point& end,
                     const gsl_Vector& direction, DrawType type);
    int CreateArc3Points(const gsl_Point& start, const gsl_Point& end, const gsl_Point& through, DrawType type);
    int CreateCircle(const gsl_Point& center, const gsl_Point& rim, DrawType type);
    // The axis points may be adjusted (see ske_Ellipse). A duplicate stays, DOOMED, and gives 0.
    int CreateEllipse(const gsl_Point& center, gsl_Point& first, gsl_Point& second, DrawType type);
    int CreateEllipticalArc(const gsl_Point& center, const gsl_Point& majorPoint, const gsl_Point& minorPoint,
                            const gsl_Point& start, const gsl_Point& end, bool clockWise, DrawType type);
    int CreateEllipticalArc(const gsl_Point& center, const gsl_Vector& major, const double& ratio,
                            const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction, DrawType type);
    // FOREGROUND and FOREGROUND_NEW give a CONSTRUCTION spot.
    int CreateSpot(const gsl_Point& point, DrawType type);
    // A duplicate spline stays, DOOMED, and its id is returned.
    int CreateSpline(int n, const gsl_Point* points, DrawType type);
    // The vertices sit at the curve's ends; the two points are not read.
    int CreateNurbs(cax_EDGE* edge, const gsl_Point& start, const gsl_Point& end, DrawType type);
    int CreateDimHor(int vertexA, int vertexB, const gsl_Point& text);
    int CreateDimVer(int vertexA, int vertexB, const gsl_Point& text);
    int CreateDimObl(int vertexA, int vertexB, const gsl_Point& text);
    int CreateDimRad(int geomId, const gsl_Point& text);
    int CreateDimAng(int lineA, int lineB, const gsl_Point& text);
    // The temporary guide lines through the start of a line being drawn.
    void BeginLine(const gsl_Point& point, int geomId);
    void NewArcStartDirection(int id, const gsl_Vector& direction);
    // The first shareable vertex at the point, taking one more use, or a new one.
    ske_SkVertex* FindOrAddVertex(const gsl_Point& point, int handleType);
    // 1-based; none outside 1 .. NmrVertices.
    ske_SkVertex* GetVertexAt(int position) const;

    // --- blends (ske_SketchBlends.cpp)
    int CreateBlendArc(int idA, int idB, const gsl_Point& nearA, const gsl_Point& nearB, double radius,
                       DrawType type);
    bool SetBlendRadius(int id, double radius);
    bool IsBlendGeom(int id) const;

    // --- deleting, references, tidying and undo (ske_SketchDelete.cpp)
    void DeleteGeom(int id);
    void DeleteDim(int id);
    // Marks geometry DOOMED and dimensions DOOMED_DIM, then recalculates.
    void Delete(int n, const int* ids);
    void Delete(int id);
    void DetachBlend(ske_Blend* blend);
    void DeleteVertex(int id);
    void DeleteReferences();
    void ResetConstraintReferences(int a, int b);
    void Tidy(bool checkLinks, bool removeTemps, bool removeDoomed, bool removeMarkers);
    void SetUndoMark();
    bool Undo();
    void DeleteUndoMark();
    bool HasUndoMark() const { return _undo_sketch != nullptr; }

    // --- group editing, copying and pasting (ske_SketchGroup.cpp, ske_SketchCopy.cpp). The
    // group is a set of geometries with the handles of each that are selected; a transformation
    // moves exactly the selected handles, shared vertices carrying the neighbours along.
    // Empties the group; every dimension and geometry takes its normal colour again.
    void GroupClear();
    // The handle of the vertex in its first live owner is selected; later owners join unflagged.
    void GroupAddVertex(int vertexId);
    GroupEntry* GroupAddGeom(ske_Geom* geom);
    int NmrGroup() const { return _nmr_group; }
    const GroupEntry* GroupEntryAt(int i) const { return i >= 0 && i < _nmr_group ? &_group[i] : nullptr; }
    // The member's end flags, taking those of the member that first owns each end vertex.
    void GroupEndFlags(int position, bool& start, bool& end) const;
    // Kind: 0 move, 1 rotate, 2 mirror, 3 scale. True when an error occurred.
    bool GroupTransform(const gsl_Matrix& m, int kind, bool recalculate);
    bool GroupMove(const gsl_Vector& v, bool recalculate);
    bool GroupRotate(const gsl_Point& center, double degrees, bool recalculate);
    bool GroupMirror(int lineId, bool recalculate);
    bool GroupScale(double factor, const gsl_Point& center, bool recalculate);
    // Snaps the vertices within the distance onto each member's selected handle.
    bool GroupMerge(double distance, bool, bool);
    // False when a listed blend goes without one of the geometries it trims.
    bool IsCopyable(int n, const int* ids) const;
    // Copies the listed geometries with their handle vertices; the copies become the group.
    bool CopyAndGroup(int n, const int* ids);
    bool CopyMove(int n, const int* ids, const gsl_Vector& v);
    bool CopyRotate(int n, const int* ids, const gsl_Point& center, double degrees);
    bool CopyMirror(int n, const int* ids, int lineId);
    bool CopyScale(int n, const int* ids, double factor, const gsl_Point& center);
    // Copies the other sketch's content into this one; the number of the source's geometries.
    int Paste(const ske_Sketch* other, bool newIds);
    void MapRestart();
    // A new geometry (dimension) of the same kind, by the copy constructor of its kind; none for
    // a kind the sketch does not build.
    static ske_Geom* CopyGeomOfKind(const ske_Geom& g);
    static ske_Dim* CopyDimOfKind(const ske_Dim& d);

    // --- trim, extend and break (ske_SketchTrim.cpp); each 1 when the sketch changed, else 0
    int TrimCurve(int id, const gsl_Point& pick);
    int ExtendCurve(int id, int boundaryId, const gsl_Point& pick, const gsl_Point& boundaryPick);
    int BreakCurve(int idA, int idB, const gsl_Point& pickA, const gsl_Point& pickB);
    // The geometry itself, or for a spline the NURBS curve that replaces it (the spline DOOMED);
    // none when the curve could not be made (the spline left as it was).
    ske_Geom* ConvertSplineToNurbs(ske_Geom* geom);

    // --- dimension-driven moves (ske_SketchDimMoves.cpp)
    enum ConstrainByDim { HOR_DIM = 0, VER_DIM = 1 };
    // The dimension's value (and an ellipse's second value) and whether moving the group can
    // change it: exactly one side selected. Both values -2: a length between two vertices of
    // one closed ellipse.
    bool GroupValidateDimension(int dimId, double& value, double& value2, bool& sideA, bool& sideB);
    bool GroupMoveToDimension(int dimId, double value, double value2, bool recalculate);
    // The reference vertex through which a horizontal (vertical) dimension ties the sketch to
    // its BACKGROUND geometry, marked ones first; 0 when none.
    int SearchForConstrainingDimension(ConstrainByDim direction, bool any) const;
    // A vertex shared by a BACKGROUND and another geometry, marked ones first; 0 when none.
    int SearchForConstrainingCoincidence(bool any) const;

    // --- display data (the caller frees the arrays with delete[])
    void GetGeomDisplayData(int& n, ske_Geom**& geoms, int*& ids, int*& colours, int*& drawTypes, int*& ends,
                            double*& polylines) const;
    bool GetInterestingPoint(int index, gsl_Point& point, int& kind, gsl_Point& secondPoint, int& id,
                             ske_Geom*& geomA, ske_Geom*& geomB) const;
    bool GetProfileFailure() const { return _profile_failure; }
    int GetProfileOpenEnd(int profile, bool atEnd) const;

    // --- profiles, sections and paths (ske_SketchProfiles.cpp, ske_SketchPaths.cpp). A profile
    // is a chain of FOREGROUND geometry joined end to end, each entry with the direction the
    // chain runs through it. Profile and entry numbers are 1-based; out of range gives 0, null
    // or false. The store is transient: never stored, copied or undone.
    int NmrGeomsInProfile(int profile) const;
    const ske_Geom* GetGeomInProfile(int profile, int entry, bool* reversed) const;
    bool IsProfileClosed(int profile) const;
    int ProfileEnclosure(int profile) const;
    int ProfilesCapacity() const { return _profiles_size; }
    void ClearProfiles();
    void GrowProfileTables(int n);
    // The continuation of the chain under construction at the point; the point becomes its far end.
    bool NextInChain(const ske_Geom* current, gsl_Point& point, const ske_Geom*& next, bool& reversed);
    bool BuildChain(int geomId, bool stopAtBranch, bool reverse);
    // Rebuilds the store from all FOREGROUND geometry (start: the first chain's geometry).
    bool MakeProfiles(const ske_Geom* start);
    // The ids of the chain through the geometry in chain order; the store is left empty.
    cow_List<int> ChainThroughGeom(int geomId);
    // 0 when profile j (0-based) lies inside profile k, else 1.
    int TestEnclosure(int j, int k) const;
    // The tangent of the sketch's geometry at a point (geomId 0: of whatever live geometry meets there).
    bool PointTangent(int geomId, const gsl_Point& point, gsl_Vector& tangent) const;
    // --- wires and shells (ske_SketchWires.cpp)
    bool BuildWires(int profile, cax_BODY& wire, bool reverse, bool checkSelfIntersection);
    // Signed area of a closed profile, positive counter-clockwise; 0 for an open one.
    double ProfileArea(int profile) const;
    bool BuildShell(cax_BODY& body);

    // --- ids and adding (ske_SketchTables.cpp)
    void SetIdKind(DrawType drawType);
    unsigned int NextId();
    int GetIdKind() const { return _id_kind; }
    void AddGeom(ske_Geom* geom);
    ske_SkVertex* AddVertex(const gsl_Point& point, int handleType);
    void AddDim(ske_Dim* dim);
    void RemoveDim(ske_Dim* dim);
    bool IsDuplicateGeom(const ske_Geom* candidate) const;
    bool GetDuplicate() const { return _duplicate; }
    void SetDuplicate(bool on) { _duplicate = on; }

    void GrowGeoms(int n);
    void GrowDims(int n);
    void GrowVertices(int n);
    void GrowAddressMap(int n);
    int GeomsCapacity() const { return _geoms_size; }
    int DimsCapacity() const { return _dims_size; }
    int VerticesCapacity() const { return _vertices_size; }
    int AddressMapCapacity() const { return _address_map_size; }

    // --- lookups
    const ske_Geom* GetGeom(int id) const;
    ske_Geom* GetGeomForEdit(int id);
    ske_SkVertex* GetVert(int id) const;
    ske_SkVertex* GetVertex(int id) const { return GetVert(id); }
    const ske_SkVertex* ConstGetVertex(int id) const { return GetVert(id); }
    const ske_Dim* GetDim(int id) const;
    ske_Geom* MapLookup(const void* address) const;
    void MapInsert(const void* address, ske_Geom* geom);
    const ske_SkVertex* GetVertex(int index, gsl_Point& point, int& id) const;
    // The handle vertex of the geometry nearest to the point in the plane (ties: the lower
    // handle); 0 when the id names no geometry.
    int LocateVertexOnGeom(int geomId, const gsl_Point& point) const;
    static double PlanarDistance(const gsl_Point& a, const gsl_Point& b);
    // Table positions, for walks in table order.
    ske_Geom* GeomAt(int i) const { return _geoms[i]; }
    ske_SkVertex* VertexAt(int i) const { return _vertices[i]; }
    ske_Dim* DimAt(int i) const { return _dims[i]; }
    // Reads every table entity's id again into the id arrays the lookups search, after an id
    // was set through the entity rather than by the sketch.
    void RefreshIds();

    // --- indicative points: an entity named by a point and an occurrence count
    const ske_SkVertex* FindVertexAtIndicativePoint(const gsl_Point& point, int n) const;
    const ske_Geom* FindGeomAtIndicativePoint(const gsl_Point& point, int n) const;
    bool ConvertIdToIndicativePoint(int id, gsl_Point& point, int& n) const;
    static gsl_Point IndicativePoint(const ske_Geom& geom);

    // --- ties to the background model; every descriptor handed over is taken over (one that
    // cannot be used is deleted at once). None stamps.
    void AssociateCoedgeToBackground(int geomId, geu_EdgeDescriptor* descriptor);
    void AssociateVertexToBackground(int vertexId, geu_VtxDescriptor* descriptor);
    void AssociateVertexToBackground(int vertexId, geu_EdgeDescriptor* descriptor);
    void AssociateVertexToBackground(int vertexId, unsigned int datumId, unsigned int pageNumber);
    void AssociateVertexToBackground(int vertexId, unsigned int datumId, unsigned int pageNumber,
                                     ske_AxisEndType end);

private:
    ske_SkVertex* HandleVertex(const gsl_Point& point, int handleType, bool share);
    // Drops the free uses of each distinct vertex; one left without uses is deleted.
    void ReleaseVertices(ske_SkVertex* const* vertices, int n);
    int AcceptEllipse(ske_Ellipse* ellipse, DrawType type);
    int AcceptArc(ske_Arc* arc, ske_SkVertex* vs, ske_SkVertex* ve, DrawType type);
    bool FindDimVertices(int idA, int idB, ske_SkVertex*& a, ske_SkVertex*& b) const;
    int KeepDim(ske_Dim* dim);
    bool ReferenceInUse(const ske_Geom* g) const;
    // An entity left a table at the position: the undo mark goes when the copy holds that position.
    void TakenOut(int position, int copyCount);
    // A line's blended end gets a vertex of its own.
    void DetachLineEnd(ske_Line* line, bool atStart);
    void InitTables(const gsl_Matrix* transform);
    // The crossings of a line, circle or arc with one partner (ske_SketchIPs.cpp).
    void LinePartnerIPs(ske_Line& line, ske_Geom* partner);
    // Whether geometry g is intersected with its partners in the current mode.
    bool CalculatesCrossings(const ske_Geom* g, bool isLine) const;
    // Re-extends the CONSTRUCTION and centre lines to the sheet.
    void ReclipConstructionLines();
    // The extent that the automatic grid and sheet sizes follow.
    gsl_BBox AutoSizeBox() const;
    template <class T>
    static void GrowTable(T*& table, int count, int& capacity, int n, bool& grown);
    // The tables grown by GrowTable hold plain entries whose all-zero bytes are their empty
    // value, so they come zeroed from calloc: a fresh block is zero already and its pages are
    // touched only as entries are written, where value-initialising a doubled table (the
    // chain and the group twice over) wrote every page of it on each growth.
    template <class T>
    static T* NewTable(int n) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        void* p = std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    template <class T>
    static void FreeTable(T* table) {
        std::free(table);
    }
    void DebugGrow(const char* text, int size) const;
    // Takes over the whole state of the other sketch (ske_SketchRecords.cpp), leaving it ours.
    void TakeOver(ske_Sketch& other);
    // Profile helpers (ske_SketchProfiles.cpp).
    bool InChainOrProfiles(const ske_Geom* g) const;
    void StoreChainAsProfile();
    // Marks the crossings of FOREGROUND geometry as PROFILE_POINTs; true when there are any.
    bool MarkProfileCrossings(Failure* failure);
    void RecordOpenEnds(int profile);
    // The valency and contact checks of MakePaths; true when a chain branches, touches or crosses.
    bool PathsBranch();
    // Points a copied geometry's links at the copies of what they named (none when not copied).
    void RewireGeom(ske_Geom* g) const;
    void MapInsertEntity(const void* source, void* copy);
    void* MapLookupEntity(const void* source) const;
    // Table appends of a copied entity under the given id.
    void AppendGeom(ske_Geom* g, unsigned int id);
    void AppendVertex(ske_SkVertex* v, unsigned int id);
    void AppendDim(ske_Dim* d, unsigned int id);
    // Raises the counter of the id's range so that no later id repeats it.
    void KeepIdsAbove(unsigned int id);
    // Some group entry selects the vertex (start, end, centre or a flagged spline handle).
    bool SelectsVertex(const ske_SkVertex* v) const;
    // Some group entry has the vertex as its first handle with startSelected, or as its second
    // with endSelected.
    bool SelectsEnd(const ske_SkVertex* v) const;

    bool _duplicate = false;
    unsigned int _last_user_id = 0;
    unsigned int _last_temp_id = kFirstTempId;
    unsigned int _last_reference_id = kFirstReferenceId;
    int _id_kind = 0;
    unsigned int _id = 0;
    double _grid_size = 0.0;
    double _sheet_size = 0.0;
    bool _sheet_auto = true;
    bool _grid_auto = true;
    bool _grid_display_on = true;
    int _grid_frequency = 1;
    bool _constructions_display_on = true;
    double _dimension_text_height = 12.0;
    int _dimension_digits = 2;
    bool _display_dimensions = true;
    int _ip_calculations_on = 0;
    bool _old_style_ids_on = false;
    int _geoms_size = 32;
    int _dims_size = 32;
    int _vertices_size = 64;
    int _ips_size = 128;
    int _profiles_size = 16;
    int _address_map_size = 128;
    int _nmr_geoms = 0;
    ske_Geom** _geoms = nullptr;
    unsigned int* _geom_ids = nullptr;  // _geoms[i]->GetID(), same capacity
    int _nmr_vertices = 0;
    ske_SkVertex** _vertices = nullptr;
    unsigned int* _vertex_ids = nullptr;  // _vertices[i]->GetID(), same capacity
    int _nmr_dims = 0;
    ske_Dim** _dims = nullptr;
    int _nmr_ips = 0;
    ske_InterestingPoint** _ips = nullptr;
    int _last_ip_id = 0;  // the entry ids count down from -1
    gsl_BBox _bbox;
    int _nmr_chain = 0;
    ProfileEntry* _chain = nullptr;
    bool _chain_closed = false;
    int _nmr_group = 0;
    GroupEntry* _group = nullptr;
    AddressMapEntry* _address_map = nullptr;
    int _nmr_address_map = 0;
    bool _profile_failure = false;
    int _nmr_profiles = 0;
    int* _profile_sizes = nullptr;
    ProfileEntry** _profile_chains = nullptr;
    int* _profile_closed = nullptr;
    int* _profile_enclosure = nullptr;
    OpenEnds* _profile_open_ends = nullptr;
    gsl_PersistentMatrix _rigid_transform;
    gsl_PersistentMatrix _inverse_transform;
    gsl_PersistentMatrix _sketch2grid_transform;
    ske_Sketch* _undo_sketch = nullptr;
    int _viewType = 100;
    double _timestamp = 0.0;
    cls_Uid m_Uid;
    cls_Uid m_GeomListUid;
    cls_Uid m_VertexListUid;
    cls_Uid m_DimListUid;
};
