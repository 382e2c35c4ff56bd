#pragma once
// acm_MPS: the common machinery of mid-point subdivision. A face with n corners is split into n
// quadrilaterals around a face centre: every side (the run of coedges from one corner to the next)
// is split at its mid-point, and a radial edge joins the centre to each mid-point. The caller
// gives one cax_CoedgeMpTable record per split side and the corner vertices.
//
// The object keeps the edge mid-point table (one entry per record), the wire store (every one-wire
// body the subdivision builds: edge pieces, radial edges, combined half-sides), and the
// quadrilateral table (one one-face sheet per corner and face). The drivers acm_MPS2D and
// acm_MPS3D run the routines inside their own API bracket; a routine that fails stores its
// message and returns false, and the driver then abandons the bracket (RaiseFailure), which
// undoes every entity of the run.
//
// Kernel headers are included: for the kernel-interface modules only.

#include <vector>

#include "app/mem/mem_AllocationOperators.h"
#include "cax/impl/cax_CoedgeMpTable.h"
#include "kernel/geom/spa_values.h"

class BODY;
class COEDGE;
class EDGE;
class FACE;
class SURFACE;
class VERTEX;
class WIRE;

class acm_MPS : public mem_AllocationOperators {
public:
    // Limits of the tables.
    static constexpr int kMaxEdgeMidPoints = 40;   // the 40th record fails
    static constexpr int kMaxWires = 1360;
    static constexpr int kMaxQuads = 300;          // the 300th quadrilateral fails

    acm_MPS(cax_CoedgeMpTable** records, int recordCount, VERTEX** corners, int cornerCount);
    virtual ~acm_MPS();
    acm_MPS(const acm_MPS&) = delete;
    acm_MPS& operator=(const acm_MPS&) = delete;

    // --- lookups
    bool HasMidPoint(const EDGE* edge) const;
    bool IsNotCorner(const VERTEX* vertex) const;
    int CountCorners(const FACE* face) const;
    const SPAposition* RetEdgeMidPt(const EDGE* edge) const;
    const SPAposition* RetEdgeSidePt(const EDGE* edge) const;
    bool RetRadialCount(const COEDGE* coedge, double& count) const;
    double RetSideFraction(const COEDGE* coedge) const;
    static bool Coincident(const SPAposition& a, const SPAposition& b);
    static bool CoedgeStartParam(const COEDGE* coedge, double& t);
    static bool CoedgeEndParam(const COEDGE* coedge, double& t);
    static bool IsAgainstCurve(const COEDGE* coedge);
    bool RetSG(const VERTEX* corner, const FACE* face, BODY*& sheet) const;

    // --- building (true on success; a failure stores its message)
    bool FillEdgeMidPoints();
    // The face centre: the weighted mean of the corners' parallelogram points, on the surface.
    bool ComputeFaceMidPt(FACE* face, SPAposition& centre);
    bool MkEdgePieceWire(EDGE* edge, const SPAposition& from, const SPAposition& to, bool freshCurve);
    bool MkFaceRadialEdges(FACE* face, const SPAposition& centre);
    // The stored wire from p to q (a wire stored from q to p is reversed in place).
    bool RetNewWire(const SPAposition& p, const SPAposition& q, BODY*& body);
    bool MkCombinedEdges(FACE* face);
    bool BuildQuadFaces(FACE* face, const SPAposition& centre, bool reversed);
    bool SetQuadBackPointers(COEDGE* newCorner, COEDGE* sourceCorner, COEDGE* radialOut, COEDGE* radialIn,
                             bool reversed);
    bool CoverClosedWire(BODY* wireBody, SURFACE* surface, bool reversedSense);
    bool MergeSheet(BODY* target, BODY* sheet);
    bool ShareEdge(COEDGE* kept, COEDGE* merged);
    [[noreturn]] void RaiseFailure();
    // Runs BuildResult in an API bracket with update on success: true and the body when the work
    // succeeded; false and no body otherwise (every entity of the run undone).
    bool GenerateInBracket(BODY*& body);
    // The driver's work (the default builds nothing and fails).
    virtual bool BuildResult(BODY*& body);

    // --- radial edges
    bool MkFaceRadialEdge(COEDGE* k, const SPAposition& centre);
    bool NeedsCurvedRadialEdge(COEDGE* k, const SPAposition& centre, bool& curved);
    bool MkSurfaceRadialEdge(FACE* face, const SPAposition& c, const SPAposition& m, BODY*& body);
    bool MkPlaneCutRadialEdge(COEDGE* k, const SPAposition& centre, BODY*& body);
    bool MkSectionWire(FACE* face, const SPAposition polygon[5], BODY*& body);
    bool KeepRadialLump(BODY* section);
    bool SelectRadialWire(BODY* section, const SPAposition& c, const SPAposition& m);
    bool MkCurvedFaceRadialEdge(COEDGE* k, const SPAposition& centre);
    bool HalfSidePointAtFraction(COEDGE* c, double x, bool backward, SPAposition& out);
    // The points of the last curved radial edge (for inspection).
    const std::vector<SPAposition>& LastCurvedPoints() const { return m_lastCurved; }

    // --- state
    int EdgeMidPointCount() const { return static_cast<int>(m_edgeMid.size()); }
    int WireCount() const { return static_cast<int>(m_wires.size()); }
    BODY* Wire(int i) const { return m_wires[i]; }
    int QuadCount() const { return static_cast<int>(m_quads.size()); }
    bool Valid() const { return m_valid; }

    // The one wire of a wire body (a wire of the body or of its first lump's shell), or null.
    static WIRE* WireOf(const BODY* body);
    // The first and last vertices of a wire's chain.
    static VERTEX* WireStart(const WIRE* wire);
    static VERTEX* WireEnd(const WIRE* wire);

protected:
    struct EdgeMid {
        EDGE* edge;
        SPAposition mid;
        SPAposition side;
    };
    struct Quad {
        VERTEX* corner;
        FACE* face;
        BODY* sheet;
    };

    // Adds a body to the wire store; false (message stored) beyond the last slot.
    bool AddWire(BODY* body, const char* message);
    // Unites four wire copies in turn (each into the next) into the closed wire copies[3] and
    // turns it so that its coedge on firstEdge starts at start; that coedge, or null (message
    // stored: uniteMessage, then context when given) on failure.
    COEDGE* UniteClosedWire(BODY* copies[4], EDGE* firstEdge, const SPAposition& start, const char* uniteMessage,
                            const char* context);
    bool SidePointAtFraction(COEDGE* c, double f, SPAposition& out) const;
    COEDGE* FirstCornerCoedge(const FACE* face) const;
    COEDGE* FindCoincidentCoedge(BODY* target, COEDGE* c) const;
    // Deletes the entity through the kernel; false (message and kernel error stored) on failure.
    static bool DeleteEntity(void* entity, const char* message);

    std::vector<EdgeMid> m_edgeMid;
    std::vector<BODY*> m_wires;
    std::vector<Quad> m_quads;
    std::vector<cax_CoedgeMpTable*> m_records;
    std::vector<VERTEX*> m_corners;
    std::vector<SPAposition> m_lastCurved;
    bool m_valid = true;
};
