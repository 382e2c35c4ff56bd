#pragma once
// The conforming Delaunay triangulation of one face in its stretched parameter plane. The point
// generator places the boundary points and sets up each point's virtual coordinates; the
// triangulation inserts them with Delaunay flips, adds boundary points until every piece of every
// edge segment is an edge of the triangulation, and classifies each triangle as inside or outside
// the face. Every predicate works on virtual coordinates and gives exact signs.
//
// Calling order: construct; Triangable (and the other flags); Triangulate only when Triangable
// holds; then GetDomainTriangles, the queries and MakeMesh2D. Failures throw mut_MesException.

#include <cstddef>
#include <unordered_map>
#include <vector>

class dtr_DelEdge;
class dtr_DelPoint;
class dtr_DelTri;
class dtr_PointGenerator;
class dtr_SegLink;
class gml_CoedgeGI;
class gml_FaceGI;
class gsl_Point;
class msh_Mesh2D;

class dtr_Triang2D {
public:
    // capacity: the initial capacity of the triangle lists (callers pass 40 per coedge).
    dtr_Triang2D(const gml_FaceGI* face, int capacity, bool shared);
    ~dtr_Triang2D();
    dtr_Triang2D(const dtr_Triang2D&) = delete;
    dtr_Triang2D& operator=(const dtr_Triang2D&) = delete;

    bool Triangable();
    bool NeedsSeamSplitting();
    bool TooDistorted();
    bool FaceHasSingularity();

    bool FaceIsAligned() const { return m_aligned; }
    const gml_FaceGI* GetParentFace() const { return m_face; }
    dtr_PointGenerator* GetPointGenerator() const { return m_generator; }
    bool IsShared() const { return m_shared; }
    int NumOfDPoints() const;
    dtr_DelPoint* GetDPoint(int i) const;

    void Triangulate();
    const std::vector<dtr_DelTri*>& GetDomainTriangles(const gml_FaceGI* face);
    int NumOfTriangles() const { return static_cast<int>(m_domain.size()); }
    // Every live triangle, each at the position of its index.
    const std::vector<dtr_DelTri*>& GetAllTriangles() const { return m_tris; }
    // mode 0: 3-D positions, 1: (u, v, 0), 2: virtual (X, Y, 0). The caller owns the mesh.
    msh_Mesh2D* MakeMesh2D(int mode);

    // Logs a point where a coming split meets the coedge (a coedge of the face as it is now: its
    // segment is found at once).
    void LogNonDelaunaySplitPt(gsl_Point p, const gml_CoedgeGI* coedge);
    // After the split of `face` (a live piece of it): see dtr_PointGenerator::UpdateAfterSplit.
    void UpdateAfterSplit(const gml_FaceGI* face);
    void PrintTriangulation() const;

    // Points a triangulation may add beyond the generator's initial points, as a multiple of
    // those; past it Triangulate throws "dtr_Triang2D*** FACE CANNOT BE TRIANGULATED".
    static constexpr int kDefaultAddedPointFactor = 100;
    void SetAddedPointCap(long long cap) { m_addedCap = cap; }

    // --- predicates and insertion (on virtual coordinates)
    // 1 when r lies left of p->q, 0 right, 2 exactly on the line.
    static int Orient(const dtr_DelPoint* p, const dtr_DelPoint* q, const dtr_DelPoint* r);
    // d strictly inside the circle through the counter-clockwise a, b, c.
    static bool InCircle(const dtr_DelPoint* a, const dtr_DelPoint* b, const dtr_DelPoint* c,
                         const dtr_DelPoint* d);
    dtr_DelTri* MakeSuperTriangle();
    dtr_DelTri* LocatePoint(const dtr_DelPoint* p, dtr_DelTri* start, int& steps) const;
    bool InsertPoint(dtr_DelPoint* p, dtr_DelTri* start);

    // --- boundary recovery and refinement
    void EnsureBoundaryPieces();
    void SplitMissingPiece(int a, int b, dtr_SegLink* segment);
    double SplitParamLimit(const gml_CoedgeGI* coedge, int point, bool upward);
    bool SplitEncroachedPieces(dtr_SegLink** segments, int count);
    bool RefineCurvedEdges();
    bool ProjectVerticesOntoEdges();
    void DividePiece(dtr_DelPoint* p, dtr_DelPoint* q, int parts, dtr_SegLink* segment,
                     std::vector<dtr_DelPoint*>& out);
    // Steps 4 and 5 of the choice of a missing piece's split parameter: tA, tB the ends, o the
    // reach of the circles around A (upward), u that around B (downward).
    static double ChooseSplitParam(double tA, double tB, double o, double u);

    // --- queries
    bool IsDelEdgeOnBndr(const dtr_DelPoint* a, const dtr_DelPoint* b) const;
    int NumberOfBndrEdges(const dtr_DelTri* t) const;
    bool IsDelEdgeOnIntGeomEdge(const dtr_DelEdge* e) const;
    dtr_DelTri* GetEndOfTChain(dtr_DelTri* t);
    void GetNgbrFiniteContacts(dtr_DelTri* t, bool* marks, dtr_DelTri** out, int capacity,
                               int& count);
    bool IsAllTType() const;
    void SetDPVisited(bool flag);
    void SetDTVisited(bool flag);
    dtr_SegLink* EdgeSegment(const gml_CoedgeGI* coedge) const;

private:
    void Classify();
    void Propagate(dtr_DelTri* t);
    void RestoreDelaunay(dtr_DelTri* a, dtr_DelTri* b, dtr_DelTri* c);
    void FlipIfNeeded(dtr_DelTri* t);
    bool InsertNewGeneratorPoints(int from);
    void InsertInOrder(const std::vector<dtr_DelPoint*>& points, std::vector<dtr_DelPoint*>* failed);
    dtr_DelEdge* FindEdge(dtr_DelPoint* p, const dtr_DelPoint* q) const;
    double PointParamOnCoedge(const dtr_DelPoint* p, const gml_CoedgeGI* coedge, bool first) const;
    void CountAddedPoints();
    void ComputeAligned();
    // The segments whose coedge is k (rebuilt when the segment count changes).
    const std::vector<int>& SegmentsOf(const gml_CoedgeGI* k) const;
    // The slot of point index p in segment j, or -1 (a cache checked on every use and refreshed
    // per segment when points were inserted into it).
    int SlotOf(int j, int p) const;
    [[noreturn]] static void Fail(const char* text, int line);

    dtr_PointGenerator* m_generator = nullptr;
    // A logged split point with its segment and the segment's frame, taken at logging.
    struct Pending;
    std::vector<Pending> m_pending;
    const gml_FaceGI* m_face = nullptr;
    std::vector<const gml_FaceGI*> m_faces;
    int m_surfaceKind = 0;
    std::vector<dtr_DelTri*> m_tris;
    std::vector<dtr_DelTri*> m_domain;
    const gml_FaceGI* m_domainFace = nullptr;
    std::vector<dtr_DelTri*> m_work;
    std::vector<char> m_dead;
    bool m_aligned = true;
    bool m_planar = false;
    bool m_triangable = false;
    bool m_tested = false;
    bool m_needsSeamSplitting = false;
    bool m_hasSingularity = false;
    bool m_tooDistorted = false;
    bool m_shared = false;
    int m_initialPoints = 0;
    long long m_addedCap = -1;
    double m_shortCoedgeLimit = 0.0;  // a tenth of the face's mean coedge length
    dtr_DelTri* m_hint = nullptr;
    mutable std::unordered_map<const gml_CoedgeGI*, std::vector<int>> m_segmentsOf;
    mutable int m_segmentsOfCount = -1;
    mutable std::vector<int> m_slot;
};
