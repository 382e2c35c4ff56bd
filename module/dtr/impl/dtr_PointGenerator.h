#pragma once
// The boundary points of one face for its Delaunay triangulation. The generator decides whether
// the face can be triangulated in its parameter plane, places points along every coedge (at the
// vertices, at equal parameter steps and grading points near the ends), keeps per edge the
// ordered points of its coedge (dtr_SegLink), and maps the parameter plane to the "virtual" plane
// in which the triangulation works: a periodic face is unrolled across its seam, the points are
// centred on their own box and stretched by the lengths of dR/du and dR/dv. Finally it places the
// three super points that enclose everything. Points 0, 1 and 2 are always the super points; a
// point's index is its position.
//
// Failures are mut_MesException with fixed texts; a face that cannot be triangulated is reported
// through Triangable() and its reason flags.

#include <unordered_map>
#include <unordered_set>
#include <vector>

class dtr_DelPoint;
class dtr_SegLink;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;
class gml_VertexGI;
class gsl_Point;
enum dtr_DPType : int;

// What the insertion of a point into a segment reads of the segment's coedge: its parameter range
// and its start position. Taken while the coedge lives, so that a point logged before a split of
// the face can be placed after the split replaced the coedge.
struct dtr_SegFrame {
    double t0 = 0.0, t1 = 0.0;
    double start[3] = {0.0, 0.0, 0.0};
};

// The point that stands for a vertex of the face.
struct dtr_PointVxRel {
    const gml_VertexGI* vertex;
    int point;
};

class dtr_PointGenerator {
public:
    // capacity: the number of points to make room for.
    dtr_PointGenerator(const gml_FaceGI* face, int capacity);
    dtr_PointGenerator(const dtr_PointGenerator&) = delete;
    dtr_PointGenerator& operator=(const dtr_PointGenerator&) = delete;
    ~dtr_PointGenerator();

    // The check runs on the first call of any of these (and of every accessor below).
    bool Triangable();
    bool NeedsSeamSplitting();
    bool HasSingularity();
    bool TooDistorted();

    // Places the super points; throws "dtr_PointGenerator*** FACE CANNOT BE TRIANGULATED" for a
    // face that is not triangable.
    void GeneratePoints();

    int NumOfDPoints();
    // Throws "dtr_PointGenerator: Index out of range" outside 0 .. NumOfDPoints() - 1.
    dtr_DelPoint* GetDPoint(int i);
    const std::vector<dtr_DelPoint*>& DPoints();

    int NumEdgeSegments();
    dtr_SegLink* EdgeSegment(int i);   // unchecked
    // The first segment whose coedge lies on the coedge's edge, or null.
    dtr_SegLink* EdgeSegment(const gml_CoedgeGI* coedge);
    int EdgeSegmentIndex(const gml_CoedgeGI* coedge);
    // A new array (delete[]) of the segment pointers; the segments stay the generator's.
    dtr_SegLink** EdgeSegments(int& count);
    // The vertex relations (count entries; owned by the generator).
    const dtr_PointVxRel* GetPtVxRels(int& count);
    double ShortestEdgeRatio();

    // Takes over a point made on the segment: it gets the next index, is appended and inserted
    // into the segment by its coedge parameter; with applyVirtual (non-planar faces) it gets its
    // period shift, origin and stretch.
    void AddPoint(dtr_DelPoint* point, dtr_SegLink* segment, bool applyVirtual);
    // As AddPoint without the virtual steps, placing the point by the segment's frame taken
    // earlier (FrameOf) instead of reading its coedge.
    void AddPoint(dtr_DelPoint* point, dtr_SegLink* segment, const dtr_SegFrame& frame);
    dtr_SegFrame FrameOf(const dtr_SegLink* segment) const;
    // Makes the point from the arguments and takes it over as AddPoint does; returns it.
    dtr_DelPoint* AddPointOnSegment(double u, double v, double t, const gsl_Point& position, dtr_DPType type,
                                    const void* owner, dtr_SegLink* segment, bool applyVirtual);

    // Throws "dtr_PointGenerator*** DATA CORRUPTION DETECTED" when a segment's coedge is no longer
    // one of the model's coedges (a split regenerated the model's interface objects since).
    void CheckSegmentsAlive() const;
    // After a split of `face` (a live face of the model, any piece of the split): the segments of
    // the faces the split produced (gml_GetSplitGCs) are cut and completed, and new coedges
    // discretised. New points are appended (stretch 1, no shift or origin); the triangulator finds
    // them from its old NumOfDPoints() upwards.
    //
    // The model regenerates its coedge objects on a split, so first every segment whose coedge is
    // gone is bound again (RebindSegments); "dtr_PointGenerator*** DATA CORRUPTION DETECTED",
    // before anything changes, when the face or a segment cannot be found again.
    void UpdateAfterSplit(const gml_FaceGI* face);
    // Trims the segments that the split shortened and gives the coedges on an old edge segments
    // made of the old points.
    void SplitExistingEdgeSegments(const gml_FaceGI* const* faces, int count);

    // --- pieces shared with the split update
    const gml_FaceGI* Face() const { return m_Face; }
    // Discretises one coedge of length `length` into a new segment (added to the generator).
    dtr_SegLink* DiscretiseCoedge(const gml_CoedgeGI* coedge, double length);
    // Adds grading points near the start and/or end of the segment (coedge length `length`).
    void GradeSegmentEnds(dtr_SegLink* segment, double length, bool startSide, bool endSide);
    // The position of the point standing for the vertex, -1 when none.
    int VertexPoint(const gml_VertexGI* vertex) const;
    void AddVertexRelation(const gml_VertexGI* vertex, int point);
    void AddSegment(dtr_SegLink* segment);
    // (u, v) of a 3-D point on the face, with the seam fix.
    void ParamsOf(const gsl_Point& position, double& u, double& v) const;

    const gml_GeometricModel* Model() const { return m_Model; }

    // Limits for the mending of runaway inputs.
    static constexpr double kSamePlaceTol = 1e-6;
    static constexpr double kParamTol = 1e-8;

private:
    void EnsureChecked();
    bool RunCheck();
    void GenerateBoundaryPoints();
    int MakeVertexPoint(const gml_VertexGI* vertex, double t);
    void Renumber();
    void SeamFix(double& u, double& v) const;
    bool UsedTwiceInLoop(const gml_CoedgeGI* coedge) const;
    bool SingleSeamCuts(bool inU);
    bool SeamGapOk() const;
    void DoubleSeamCuts();
    bool ClosedFaceTest() const;
    bool IsBoundaryCoedge(const gml_CoedgeGI* coedge) const;
    void CheckClosedDirections();
    void ClosedCut();
    void ShiftOne(dtr_DelPoint* p) const;
    void ShiftAcrossSeams();
    void CentreVirtualSpace();
    bool StretchFactors(double u, double v, double& fu, double& fv);
    bool ApplyStretch();
    bool DistortionOk() const;
    void InsertIntoSegment(dtr_SegLink* segment, int position);
    void InsertIntoSegment(dtr_SegLink* segment, int position, const dtr_SegFrame& frame);
    // The split update's steps.
    void RebindSegments(const gml_FaceGI* const* faces, int count);
    bool DescendsFrom(const dtr_SegLink* old, const gml_CoedgeGI* coedge) const;
    void SegmentFromOld(dtr_SegLink* old, const gml_CoedgeGI* coedge);
    void TrimSegment(dtr_SegLink* segment);
    // every: straight coedges too (their coedge object is new, with its own parameterisation).
    void Reparameterise(dtr_SegLink* segment, bool every);
    void FillShortSegment(dtr_SegLink* segment);

    const gml_FaceGI* m_Face;
    const gml_GeometricModel* m_Model;
    std::vector<dtr_DelPoint*> m_Points;
    std::vector<int> m_Class[4];
    std::vector<dtr_SegLink*> m_Segments;
    std::vector<dtr_PointVxRel> m_VxRels;
    // Position in m_VxRels of each vertex's relation: a face with many vertices finds its vertex
    // points in constant time.
    std::unordered_map<const gml_VertexGI*, int> m_VxIndex;
    std::unordered_set<const gml_CoedgeGI*> m_DoneCoedges;
    // During a split update: the coedges found lying along a rebound segment's old points, and
    // the segments whose coedge object was replaced.
    std::unordered_map<const gml_CoedgeGI*, const dtr_SegLink*> m_Descent;
    std::unordered_set<const dtr_SegLink*> m_Rebound;
    int m_BaseSegments;
    double m_ShortLimit = 0.0, m_LongLimit = 0.0;
    double m_ShortestCoedge = 100000.0;
    double m_ShortestEdgeRatio = 1.0;
    bool m_HasUSeam = false, m_HasVSeam = false, m_ClosedInU = false, m_ClosedInV = false;
    bool m_Triangable = true, m_CheckDone = false, m_NeedsSeamSplitting = false, m_HasSingularity = false,
         m_TooDistorted = false;
    double m_LowMaxU = 0.0, m_LowMaxV = 0.0, m_CutU = 0.0, m_CutV = 0.0;
    double m_Ou = 0.0, m_Ov = 0.0;
    double m_MinX = 0.0, m_MinY = 0.0, m_MaxX = 0.0, m_MaxY = 0.0;
    double m_CachedFu = 1.0, m_CachedFv = 1.0;
    bool m_FactorsCached = false;
    double m_ConeBaseV = 0.0, m_ConeSlope = 0.0;
    // Surface parameter range.
    double m_Umin = 0.0, m_Umax = 0.0, m_Vmin = 0.0, m_Vmax = 0.0;
};
