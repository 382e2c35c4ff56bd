#pragma once
// gml_GeometricModel: the geometry of one part: one kernel body and one interface object per
// cell, face, coedge and vertex of it. Everything above the kernel layer reaches part geometry
// through the model; the model reaches the kernel only through the flat interface.
//
// Numbering: each kind has its own array and a component's index is its 1-based position there
// (stable until the next GenerateComponents, whose renumbering the index-change maps record).
// Edges have no object of their own: edge e (1 .. NumberOfEdges) stands for the ring of coedges
// on one kernel edge.
//
// Persistent-id lookup: two hash tables per kind (by own id and by parent id), built by the
// persistent-id synchronisation and by a copy; until then lookups find nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "aci/impl/aci_Handles.h"
#include "app/bdo/bdo_Theory.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperatorsTiny.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Table.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_Types.h"
#include "gml/impl/gml_IdChangeMaps.h"
#include "gml/impl/gml_Types.h"

class atr_String;
class att_Attrib;
class cls_ReadVisitor;
class cls_WriteVisitor;
class cow_String;
template <class T>
class cls_xo1DArrayList;
class ftr_FeatureList;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_PersIdTable;
class gml_VertexGI;
class gml_VirtualCompIntegrator;
class gsl_Matrix;
struct cax_CoedgeMpTable;
struct cax_ENTITY_LIST;

// An interesting point offered for picking: an edge mid-point (kind 2) or an arc centre (kind 1).
struct gml_Interesting_point {
    gsl_Point point;
    int id = 0;   // minus the 1-based position
    int kind = 0;
    gsl_Point second;
    int extra = 0;
    gml_GeometricComponent* component = nullptr;
    // The vertex of a vertex taken onto an edge (kind 0; the edge is the component).
    gml_VertexGI* vertex = nullptr;
};

class gml_GeometricModel : public cow_IntrusiveCountedBase, public mem_AllocationOperatorsTiny {
public:
    using CompList = omu_ObjVarray<gml_GeometricComponent>;

    // Takes the body with the caller's verdicts, precision and facet level, then Recreate.
    gml_GeometricModel(cax_BODY* body, bool goodBody, bool kernelGoodBody, cax_BodyPrecision precision,
                       int facetLevel);
    // An empty kernel body, no components.
    gml_GeometricModel();
    // Takes the body (both kernel flags true, precise), then GenerateComponents(true, false, false).
    explicit gml_GeometricModel(cax_BODY* body);
    // A body of quadrilaterals made by mid-point subdivision of one face; the model keeps no body
    // (not OK) when the subdivision fails.
    gml_GeometricModel(const gml_FaceGI* face, cax_CoedgeMpTable** tables, int count, const gml_VertexGI** vertices);
    // A copy (bare: without lookup tables, facets, interesting points or split-affected list).
    // Throws nex_OutOfMemoryException or nex_TextException "Failed to copy model" and leaves
    // nothing behind when the body or its components cannot be copied.
    gml_GeometricModel(const gml_GeometricModel& other, bool bare = false);
    gml_GeometricModel& operator=(const gml_GeometricModel& other);
    // Clears the model; never throws (a kernel error while deleting the body stays readable
    // through the flat interface).
    ~gml_GeometricModel() override;

    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E0001u; }

    // --- stored record
    // Reads a stored model and rebuilds it: body, interface objects, box, facets, persistent ids
    // and lookup tables (the interesting points wait for their first use). A stored precision
    // name outside the table throws omu_ValueErrorException and no model is made. A body the
    // kernel cannot read leaves the model without one (not OK); its stored bytes are kept and
    // written back unchanged by DBWrite, so the stored geometry is never replaced by nothing.
    explicit gml_GeometricModel(const cls_ReadVisitor& visitor);
    // While one stands (on this thread), stored models are read without display facets: for a
    // read that only compares the stored part with the one it was written from. Facets come
    // with GenerateFacets.
    class ReadWithoutFacets {
    public:
        ReadWithoutFacets();
        ~ReadWithoutFacets();
        ReadWithoutFacets(const ReadWithoutFacets&) = delete;
        ReadWithoutFacets& operator=(const ReadWithoutFacets&) = delete;
    };
    // Writes the model record and the body blob.
    void DBWrite(const cls_WriteVisitor& visitor) const;
    // True when the model holds the unread bytes of a stored body the kernel could not read.
    bool HasUnreadStoredBody() const { return static_cast<bool>(m_UnreadBody); }

    gml_GeometricModel* Copy(bool bare) const;
    // A full copy for a part instance: every component counts as new and the body's entities
    // carry the modification-operation id.
    gml_GeometricModel* CreateInstance(int modificationId) const;
    // Attaches cells, then GenerateComponents(false, false, true).
    bool Recreate();
    // Deletes the current body, takes the new one (flags as the first constructor), attaches
    // cells and regenerates.
    void SetBodyAndBBox(cax_BODY* body, bool goodBody, bool kernelGoodBody, cax_BodyPrecision precision,
                        bool facets);
    bool OK() const { return m_Body.body != nullptr; }
    int GetPID() const { return 1; }
    static int GetTotalNumberOfGmsInSession();
    static int GetCurrentAcisVersion() { return 17000; }
    cax_BODY GetCaxBody() const { return m_Body; }

    // A number that moves whenever the model regenerates, takes another body, is cleared or
    // copied into, integrates its virtual components or changes its transform: what a component
    // keeps from its entity (gml_CoedgeGI's point and parameter range) is kept while both this
    // and the kernel's change count (cax_Entity_GetChangeCount) stay.
    std::uint64_t Generation() const { return m_Generation; }

    // --- components
    // (Re)builds the interface objects from the body. Throws gml_NotFoundException while the
    // integrator's virtual components are integrated (HasVirtualComps: release them first). With
    // a released integrator every real component, soft and child ones included, is put back into
    // the arrays; the integrator is told what was removed before the box is recomputed
    // (MarkRegeneratedRegion) and again after the persistent ids are synchronised
    // (RegenerateVirtualComps). The removed components still listed afterwards are deleted, then
    // those the integrator no longer lists (its pending ones).
    void GenerateComponents(bool renew, bool usePerFacePoints, bool facets);
    gml_FaceGI* GetFace(int index) const;
    gml_CoedgeGI* GetCoedge(int index) const;
    gml_CellGI* GetCell(int index) const;
    gml_VertexGI* GetVertex(int index) const;
    gml_GeometricComponent* GetComponent(gml_CompType kind, int index) const;
    // The model's own array of the kind (the vertex array for any other value).
    const CompList& GetComps(gml_CompType kind) const;
    // Appends the components of the kind; the number appended, but for CELL_TYPE the list's
    // length afterwards; 0 for an unknown kind.
    int GetGMComps(gml_CompType kind, CompList& list) const;
    int GetGMFaces(CompList& list) const;
    int GetGMCoedges(CompList& list) const;
    int GetGMVertices(CompList& list) const;
    int GetSolidCells(CompList& list) const;   // the list's length afterwards

    int NumberOfEdges() const { return m_EdgeCoedges.length(); }
    int NumberOfFaces() const { return GetComps(FACE_TYPE).length(); }
    // The first coedge index of edge e (0 when e is out of range); the edge number of coedge c
    // (0 when it has none).
    int EdgeToCoedge(unsigned edge) const;
    int CoedgeToEdge(unsigned coedge) const;
    // The coedge indices of edge e (null when out of range).
    const omu_Varray<int>* EdgeCoedgeList(unsigned edge) const;

    gml_GeometricComponent* ComponentByPersId(cax_PersId id, gml_CompType kind, bool byParent) const;
    gml_GeometricComponent* ComponentByPersId(cax_PersId parentId, cax_PersId id, gml_CompType kind) const;
    gml_CoedgeGI* FindCoedgeByVtxPersIds(cax_PersId start, cax_PersId end) const;

    const gml_IdChangeMaps& GetIdChangeMaps() const { return m_IdChangeMaps; }

    // --- body status, theory, transient attributes
    void GetCaxBodyStatus(int* good, int* originallyGood, cax_BodyPrecision* precision) const;
    void SetCaxGoodBody(bool value) { m_CaxGoodBody = value; }
    void SetGoodBody(bool value) { m_GoodBody = value; }
    bool GetGoodBody() const { return m_GoodBody; }
    const bdo_Theory& GetTheory() const { return m_Theory; }
    void SetTheory(const bdo_Theory& theory) { m_Theory = theory; }
    int GetFacetLevel() const { return m_FacetLevel; }
    // Keeps the level a model is refaceted at when its contents are replaced wholesale.
    void SetFacetLevel(int level) { m_FacetLevel = level; }
    bool IsBareCopy() const { return m_BareCopy; }
    void SetAttribHook(att_Attrib* head) { m_Attrib = head; }
    att_Attrib* GetAttrib() const { return m_Attrib; }
    // Deletes every attribute of the model's chain.
    void CleanTransientAttribs();

    // --- transform and box
    void Transform(const gsl_Matrix& matrix);
    void ApplyTransform();
    void ClearTransform();
    const gsl_Matrix& GetRigidTransform() const { return m_RigidTransform; }
    void ComputeBBox();
    gsl_BBox GetBBox() const { return m_BBox; }

    // --- persistent ids, original components, split-affected components
    // Gives every entity a persistent id, copies the ids into the interface objects and rebuilds
    // the lookup tables (a bare copy only clears the body's new-or-changed marks).
    void AddAndSynchPersIds(ftr_FeatureList* features);
    void PushFeatureIds(unsigned featureId);
    void SynchOriginalGCIndices();
    void ResetOriginalGCs();
    void SetManageSplitAffectedGCs(bool value) { m_ManageSplitAffected = value; }
    bool SplitAffectedGCsAreManaged() const { return m_ManageSplitAffected; }
    int NumSplitAffectedGCs() const { return m_SplitAffected.length(); }
    void ClearSplitAffectedGcList() { m_SplitAffected.clear(); }
    // A new list (the caller deletes it) of the split-affected components.
    CompList* GetSplitAffectedGCs() const { return new CompList(m_SplitAffected); }
    CompList& NonConstGetSplitAffectedGCs() { return m_SplitAffected; }

    // --- faceting
    // Facets every face (gml_FaceGI::GetFacets, refaceting with progress; with its per-face
    // point when there is one per face and they are asked for), every wire coedge and every
    // vertex, under the kernel refinement of the level (reset afterwards). With progress a
    // milestone names every 50th face ("Faceting face 50"), cleared at the end. The facet level
    // becomes `level` unless the refinement could not be set. Nothing for a bare copy.
    void GenerateFacets(int level, bool progress, bool usePerFacePoints);
    void SetPerFacePoints(const cow_List<gsl_Point>& points) { m_PerFacePoints = points; }
    const cow_List<gsl_Point>& GetPerFacePoints() const { return m_PerFacePoints; }
    // Removes the refinement attributes that faceting left on the body.
    void CleanFacetAttr();
    // The kernel's discretisation of the body's edges: the number of listed coedges, the index
    // of each one's component (0 where it has none), and copies of the kernel's integer and real
    // arrays. The three arrays are new[] arrays the caller frees with delete[].
    void GenerateCoedgeSMControls(int& count, int*& coedges, int*& integers, double*& reals) const;

    // --- virtual components
    gml_VirtualCompIntegrator* GetVirtualCompIntegrator() const { return m_Integrator; }
    // The integrator holds virtual components.
    bool HasVirtualComps() const;
    // Takes ownership (the previous integrator is deleted) and points it at this model.
    void SetVirtualCompIntegrator(gml_VirtualCompIntegrator* integrator);
    void ReleaseVirtualEntities();
    void UpdateVirtualComps();
    // Sorts the model's components by what the kernel entities name: an entity whose back
    // pointer names a virtual component puts that component in the array (once, at the place of
    // its first such entity) and its virtual-child link's component on the integrator's child
    // list; an entity of a soft vertex or coedge puts its component on the soft list; any other
    // its component in the array. Arrays are renumbered in body order; soft and child
    // components take their position among the body's entities of their kind as index. The
    // integrator is re-initialised and pointed at this model first; hasVirtualComps ends set
    // exactly when a virtual component was found. Then the edge numbering, the soft-edge
    // tables, the split-affected list and the bit sets are rebuilt. Nothing without an
    // integrator. A virtual component whose index is negative is passed over (its children
    // stand in the array).
    void IntegrateVirtualComponents();
    // The same, integrating only the components the lists name: the indices (in the arrays as
    // they are before the call) of the faces, coedges and vertices the new virtual components
    // replace. Each array keeps its order; every slot shows the component that now stands for
    // its entity (its virtual component, once: a later slot of the same one leaves); a named
    // slot whose component is soft leaves the array for the integrator's soft list, while an
    // unnamed soft one stays where it is. Indices outside the arrays are ignored.
    void IntegrateVirtualComponents(const cow_List<int>& faces, const cow_List<int>& coedges,
                                    const cow_List<int>& vertices);

    // --- topology bit sets (edge numbers, face indices, vertex and cell indices)
    const omi_BlkBitVect& WireEdges() const { return m_WireEdges; }
    const omi_BlkBitVect& ShellEdges() const { return m_ShellEdges; }
    const omi_BlkBitVect& SolidEdges() const { return m_SolidEdges; }
    const omi_BlkBitVect& ShellFaces() const { return m_ShellFaces; }
    const omi_BlkBitVect& OtherFaces() const { return m_OtherFaces; }
    const omi_BlkBitVect& AllVertices() const { return m_AllVertices; }
    const omi_BlkBitVect& AllCells() const { return m_AllCells; }

    // --- problem entities, topology counts, checks, selection, relations, measures, summary
    // Outputs are appended to. Kernel entities map to the components their back pointers name;
    // with virtual components held, soft virtual topology is left out and a virtual component is
    // appended once. Queries by number answer false, 0 or append nothing for a number outside
    // 1 .. the count of its kind (edges: 1 .. NumberOfEdges).

    // The kernel check with its problem list (and its log shown when readLog). True when the
    // list is not empty afterwards or a listed entity has no component. Throws
    // nex_OutOfMemoryException (kernel error 8008) or nex_TextException (6015).
    bool GetInvalidEntityList(CompList& list, bool readLog, int level, bool centroids) const;
    void GetTolerantEntityList(CompList& list) const;
    void GetTolerantToValueEntityList(double value, CompList& list) const;
    void GetFreeEdgeEntityList(CompList& list) const;
    // One coedge (the first in index order) per edge shorter than length.
    void GetShortEdgeEntityList(double length, CompList& list) const;
    // Every face whose display mesh does not exceed the area, in face order (a face without a
    // display mesh counts as large).
    void GetMinAreaFaceEntityList(double area, CompList& list) const;
    // The faces with a corner sharper than angle (radians).
    void GetMinAngleEdgeFaceList(double angle, CompList& list) const;

    int NumberOfLumps() const;
    int NumberOfCellsInLump(int lump) const;
    int NumberOfSolidFaces() const;
    void GetShellFaces(CompList& list) const;
    void GetShellEdges(CompList& list) const;
    void GetWireCoedges(CompList& list) const;
    int NumberOfShellFaces() const;
    int NumberOfWireEdges() const;
    // One coedge per kernel edge; the list's length afterwards.
    int GetEdgeCoedges(CompList& list) const;
    int NmrAttachmentPts() const;
    void GetAttachmentPts(CompList& list) const;
    int NmrAttachmentLines() const;
    void GetAttachmentLines(CompList& list) const;
    int NmrAttachments() const;
    void GetAllAttachments(CompList& list) const;
    void GetTopoInfo(const omi_BlkBitVect*& wireEdges, const omi_BlkBitVect*& shellEdges,
                     const omi_BlkBitVect*& solidEdges, const omi_BlkBitVect*& shellFaces,
                     const omi_BlkBitVect*& otherFaces, const omi_BlkBitVect*& vertices,
                     const omi_BlkBitVect*& cells) const;
    // The start and end vertex indices of the edge's first coedge (bits set, or appended start
    // first).
    bool EdgeVertices(unsigned edge, omi_BlkBitVect& vertices) const;
    bool EdgeVertices(unsigned edge, omu_Varray<int>& vertices) const;
    // The edge number of each coedge of the face, in the face's coedge order.
    bool FaceEdges(unsigned face, omu_Varray<int>& edges) const;
    bool CellFaces(unsigned cell, omu_Varray<int>& faces) const;

    // The kernel's validity check of the body (false without a body). Throws as
    // GetInvalidEntityList.
    bool CheckModel(bool withList, int level, bool centroids) const;
    // The neighbours of a face (FACE_TYPE) or of an edge (COEDGE_TYPE, index an edge number)
    // reached across edges within the feature angle (degrees); the optional list of kernel
    // entities is handed to the kernel's selection as its list of allowed entities.
    void SelectByFeatAngle(int index, gml_CompType kind, double angle, bool first, bool second, CompList& list,
                           const omu_Varray<cax_ENTITY>* stop = nullptr) const;
    // FACE_TYPE only: the faces connected to the face by smooth curvature.
    void SelectByCurvature(int index, gml_CompType kind, bool first, bool second, omi_BlkBitVect& faces) const;
    // Whether component (kind, index) bounds component (boundKind, boundIndex).
    bool IsBoundingEntity(int index, gml_CompType kind, int boundIndex, gml_CompType boundKind) const;
    // Volume (values[0]), centroid and inertia of the body; false when the kernel failed.
    bool MassProps(double* values, gsl_Point& centroid, gsl_Matrix& inertia, double accuracy) const;
    // Appends the one-line summary of the part to text and sets counts to cells, solid faces,
    // shell faces, wire edges, edges, vertices, attachment points, attachment lines (counts is
    // left alone for a part with no geometry).
    void Info(atr_String& text, cow_List<int>& counts) const;
    // Writes the body as a kernel file at the path (taken as given); false when it could not be
    // written.
    bool WriteAcis(const cow_String& path) const;
    // Shows the kernel check log at the path through the work-in-progress service's verbose
    // output (nothing when there is no file).
    static void ShowKernelCheckLog(const char* path);

    // --- reference points (reference nodes) and datums: attributes of the body, reached through
    // the flat interface's holders
    bool RefPointExists() const;
    int NmrRefPoints() const;
    // The ids replace the list's content.
    void GetRefPointsIds(cow_List<int>& ids) const;
    // A reference point with its id, node number, name and instance name; false when the
    // kernel refused it.
    bool AppendRefPoint(const gsl_Point& point, int id, int nodeNumber, const cow_String& name,
                        const cow_String& instanceName);
    bool RemoveRefPoint(int id);
    // The first reference point: position, id, node number and instance name; false when there
    // is none (outputs untouched).
    bool GetFirstRefPoint(gsl_Point& point, int& id, int& nodeNumber, cow_String& instanceName) const;
    // The reference point of the id: position, node number, name and instance name; false when
    // there is none (outputs untouched).
    bool GetRefPoint(gsl_Point& point, int id, int& nodeNumber, cow_String& name, cow_String& instanceName) const;
    // The positions replace the list's content, transformed by the matrix; the ids are appended.
    void GetRefPoints(const gsl_Matrix& transform, cls_xo1DArrayList<gsl_Point>& points, omu_Varray<int>& ids) const;
    // The box of the reference points whose id is set in `selected` (all when null); empty when
    // there are none.
    gsl_BBox GetRefPointsBBox(const omi_BlkBitVect* selected = nullptr) const;
    int NmrDatums() const;   // datums of kind 0
    int NmrCsys() const;     // datums of kind 4 (coordinate systems)
    // The ids replace the list's content.
    void GetDatumIds(cow_List<int>& ids) const;
    // Appends a new gsl_Point (the caller deletes it) per datum point, transformed by the
    // matrix, and its id.
    void GetDatumPoints(const gsl_Matrix& transform, omu_Varray<void*>& points, omu_Varray<int>& ids) const;

    // --- interesting points (edge mid-points, kind 2, and arc centres, kind 1, ids -1, -2, ...)
    // Once built their number; before, without building: one per edge plus one per circular
    // arc, attachment and unmeshable edges included.
    int GetNumIPs() const;
    // The n-th point (1-based), building the points first when needed; null when n is out of
    // range.
    const gml_Interesting_point* FindInterestingPoint(int n) const;
    int NumInterestingPoints() const { return m_InterestingPoints.length(); }
    const gml_Interesting_point* InterestingPoint(int i) const { return m_InterestingPoints.at(i); }

    const cls_Uid& Uid() const { return m_Uid; }

protected:
    // Gives this model a clone of each of other's components over the corresponding entity of
    // body (whose back pointers are copies of other's).
    void CopyComponents(const gml_GeometricModel& other, cax_BODY body, bool kernelGood);

private:
    friend class gml_GeometricModelTestAccess;

    void InitFields();
    static void CountLiveModel(int delta);
    void CopyFrom(const gml_GeometricModel& other);
    void Clear(int* kernelError);
    CompList& Array(gml_CompType kind);
    void Append(gml_GeometricComponent* component);
    void RegenerateKind(gml_CompType kind, const cax_ENTITY_LIST& entities, bool renew, CompList& removed);
    // The integration's walk of the body (arrays renumbered in body order, the integrator's
    // lists filled) and the bookkeeping after it.
    void IntegrateFromBody();
    void FinishIntegration();
    // After the walk: the kind's array back in the order of `before`, where only the components
    // of `named` may leave (gml_GeometricModelIntegration.cpp).
    void KeepUnnamedInPlace(gml_CompType kind, const CompList& before, const cow_List<int>& named);
    // The copy of an integrated model: arrays, soft and child lists in the other's order.
    void CopyIntegratedComponents(const gml_GeometricModel& other, cax_BODY body);
    void BuildEdgeTables();
    void ClearEdgeTables();
    void ComputeBitSets();
    void BuildLookupTables();
    void DeleteLookupTables();
    void RebuildSplitAffectedList();
    void DeleteInterestingPoints();
    void BuildInterestingPoints() const;
    gml_GeometricComponent* Lookup(cax_PersId id, gml_CompType kind, bool byParent) const;
    // Appends the component of each entity of the list by the virtual filter and releases the
    // list; true when some entity had no component.
    bool MapEntities(cax_ENTITY_LIST& entities, CompList& list) const;
    void AppendFiltered(gml_GeometricComponent* component, CompList& list) const;
    void ShowUnfacetableFaces() const;

    cax_BODY m_Body{nullptr};
    bool m_CaxGoodBody = true;
    bool m_CaxOriginallyGoodBody = true;
    cax_BodyPrecision m_Precision = PRECISE;
    att_Attrib* m_Attrib = nullptr;
    CompList m_SplitAffected;
    bool m_ManageSplitAffected = false;
    gsl_BBox m_BBox;
    gsl_PersistentMatrix m_RigidTransform;
    cow_List<gsl_Point> m_PerFacePoints;
    gml_PersIdTable* m_ParentTables[5] = {};
    gml_PersIdTable* m_OwnTables[5] = {};
    int m_BucketCounts[5] = {200, 200, 200, 200, 200};
    CompList m_Vertices, m_Faces, m_Coedges, m_Cells;
    omi_BlkBitVect m_WireEdges, m_ShellEdges, m_SolidEdges, m_ShellFaces, m_OtherFaces, m_AllVertices, m_AllCells;
    mutable omu_ObjVarray<gml_Interesting_point> m_InterestingPoints;   // built on first need
    bdo_Theory m_Theory;
    omu_Table<int> m_CoedgeToEdge{0};
    omu_ObjVarray<omu_Varray<int>> m_EdgeCoedges;
    int m_FacetLevel = 2;
    std::uint64_t m_Generation = 0;
    bool m_GoodBody = true;
    mutable bool m_InterestingPointsBuilt = false;
    bool m_BareCopy = false;
    gml_VirtualCompIntegrator* m_Integrator = nullptr;
    gml_IdChangeMaps m_IdChangeMaps;
    cls_Uid m_Uid;
    cls_Uid m_BodyBlobUid;
    // The stored body bytes the kernel could not read (with m_BodyBlobUid the blob's own uid).
    std::shared_ptr<const std::string> m_UnreadBody;
};
