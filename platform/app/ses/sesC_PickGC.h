#pragma once
// The pick context of an editor: which kinds of entities a pick may take (meshes, nodes,
// elements, element faces, element edges, geometry; of geometry its vertices, edges, faces and
// cells; interesting and reference points), the pick tolerance in pixels, and per entity kind and
// instance an optional filter mask: the indices a pick may take (no mask: any).
#include <map>
#include <utility>
#include <vector>

class sesC_PickGC {
public:
    bool GetPickMesh() const { return m_Mesh; }
    void SetPickMesh(bool on) { m_Mesh = on; }
    bool GetPickNodes() const { return m_Nodes; }
    void SetPickNodes(bool on) { m_Nodes = on; }
    bool GetPickElements() const { return m_Elements; }
    void SetPickElements(bool on) { m_Elements = on; }
    bool GetPickFaces() const { return m_Faces; }
    void SetPickFaces(bool on) { m_Faces = on; }
    bool GetPickEdges() const { return m_Edges; }
    void SetPickEdges(bool on) { m_Edges = on; }
    bool GetPickGeometry() const { return m_Geometry; }
    void SetPickGeometry(bool on) { m_Geometry = on; }
    bool GetPickVertices() const { return m_Vertices; }
    void SetPickVertices(bool on) { m_Vertices = on; }
    bool GetPickGeomEdges() const { return m_GeomEdges; }
    void SetPickGeomEdges(bool on) { m_GeomEdges = on; }
    bool AllowFaces() const { return m_GeomFaces; }
    void SetAllowFaces(bool on) { m_GeomFaces = on; }
    bool GetPickCells() const { return m_Cells; }
    void SetPickCells(bool on) { m_Cells = on; }
    bool GetPickIPs() const { return m_IPs; }
    void SetPickIPs(bool on) { m_IPs = on; }
    bool GetPickRefPoints() const { return m_RefPoints; }
    void SetPickRefPoints(bool on) { m_RefPoints = on; }

    // Filter masks by composite-hit code (Part of the hit vocabulary: 1 nodes, 9 cells ...) or
    // record kind (1004 interesting points, 1005 reference points) and instance.
    void SetFilterMask(int kind, unsigned instance, std::vector<int> indices) {
        m_Masks[{kind, instance}] = std::move(indices);
    }
    void ClearFilterMask(int kind, unsigned instance) { m_Masks.erase({kind, instance}); }
    // The mask, null when there is none (every index may be picked).
    const std::vector<int>* GetFilterMask(int kind, unsigned instance) const {
        const auto it = m_Masks.find({kind, instance});
        return it == m_Masks.end() ? nullptr : &it->second;
    }
    const std::vector<int>* GetFilterMaskIPs(unsigned instance) const { return GetFilterMask(1004, instance); }
    const std::vector<int>* GetFilterMaskRefPoints(unsigned instance) const { return GetFilterMask(1005, instance); }

    // How a geometry pick collects: take every candidate drawn without asking the selector
    // (take-all), keep every hit rather than the nearest (keep-every-hit), report the picked
    // point of each hit (ask-for-point), pick whole bodies (the body setting), which sides of
    // interior and exterior entities a pick may go through (the two pick-through flags: the
    // first lets exterior entities be picked, the second interior ones; both on by default),
    // and the pick's code (6: a pick that keeps the highlight display list).
    bool GetTakeAll() const { return m_TakeAll; }
    void SetTakeAll(bool on) { m_TakeAll = on; }
    bool GetKeepEveryHit() const { return m_KeepEveryHit; }
    void SetKeepEveryHit(bool on) { m_KeepEveryHit = on; }
    bool GetAskForPoint() const { return m_AskForPoint; }
    void SetAskForPoint(bool on) { m_AskForPoint = on; }
    bool GetPickBody() const { return m_Body; }
    void SetPickBody(bool on) { m_Body = on; }
    void GetPickThruFlags(bool& exterior, bool& interior) const {
        exterior = m_ThruExterior;
        interior = m_ThruInterior;
    }
    void SetPickThruFlags(bool exterior, bool interior) {
        m_ThruExterior = exterior;
        m_ThruInterior = interior;
    }
    int GetPickCode() const { return m_Code; }
    void SetPickCode(int code) { m_Code = code; }

    // What a selection asks of the scene's selection control: one entity only (single pick), the
    // entities of the highest dimension of each body (shell faces, wire edges and cells), picks as
    // sided surfaces, lower-dimension entities left out of a pick, the datum kinds that may be
    // picked (bits 1 points, 2 axes, 4 planes, 8 coordinate systems; 0 none), whole features
    // (feature picking) and whole instances.
    bool GetSinglePick() const { return m_Single; }
    void SetSinglePick(bool on) { m_Single = on; }
    bool GetPickMaxDimEntities() const { return m_MaxDim; }
    void SetPickMaxDimEntities(bool on) { m_MaxDim = on; }
    bool GetPickSurfaces() const { return m_Surfaces; }
    void SetPickSurfaces(bool on) { m_Surfaces = on; }
    bool GetPickExcludeLowerDimEntities() const { return m_ExcludeLower; }
    void SetPickExcludeLowerDimEntities(bool on) { m_ExcludeLower = on; }
    int GetPickDatumKinds() const { return m_DatumKinds; }
    void SetPickDatumKinds(int kinds) { m_DatumKinds = kinds; }
    bool GetPickFeatures() const { return m_Features; }
    void SetPickFeatures(bool on) { m_Features = on; }
    bool GetPickWholeInstances() const { return m_WholeInstances; }
    void SetPickWholeInstances(bool on) { m_WholeInstances = on; }

    // The pick steps' filters on top of the kinds above: geometry edges only straight, wire or
    // not wire; faces only planar, conical or of shells; skins and stringers (with their two
    // class arguments); ignored edges and vertices; geometry surfaces; 3-D shell edge surfaces;
    // element classes by dimension; mesh surfaces; the native pick permission; entities that do
    // not mesh (Boolean edges and vertices); attachment points and lines; two further point
    // settings; the pick mask (bit 0x800: whole instances); picking faces by angle; growth of a
    // pick by angle kept to the faces and edges that carry a reinforcement (reinforcements
    // only); and the colour number picks are highlighted with.
    struct Filters {
        bool straightEdges = false, wireEdges = false, nonWireEdges = false;
        bool planarFaces = false, conicalFaces = false, shellFaces = false;
        bool skins = false, stringers = false;
        unsigned skinArgs[2] = {0, 0}, stringerArgs[2] = {0, 0};
        bool ignoredEdges = false, ignoredVertices = false, geomSurfaces = false;
        bool shellEdgeSurfaces3D = false, onlyShellEdgeSurfaces3D = false;
        bool solidElements = true, shellElements = true, wireElements = true, pointElements = true;
        bool meshSurfaces = false, nativePermission = false;
        bool nonMeshableEdges = false, nonMeshableVertices = false;
        bool attachmentPoints = false, attachmentLines = false;
        bool furtherPoint1 = false, furtherPoint2 = false;
        int pickMask = 0;
        bool facesByAngle = false;
        bool reinforcementsOnly = false;
        int highlightColour = 0;
        // Geometry picks of the planar and rigid paths: virtual edges and vertices only; the
        // three planar settings (edges and faces of a planar or axisymmetric part as its
        // boundary); the combined pick of cells, shell faces and wire edges at once; faces of the
        // cells highlighted while only highlighted entities are picked; faces highlighted by
        // their isolines.
        bool virtualOnly = false;
        bool planar1 = false, planar2 = false, planar3 = false;
        bool combined = false;
        bool facesOfHighlightedCells = false;
        bool faceIsolines = false;
        bool operator==(const Filters&) const = default;
    };
    Filters& GetFilters() { return m_Filters; }
    const Filters& GetFilters() const { return m_Filters; }

    // Entities of a page a pick must pass over, by kind (0 vertices, 1 edges, 2 faces, 3 cells)
    // as entity numbers; none unless set.
    enum { kExcludedVertices, kExcludedEdges, kExcludedFaces, kExcludedCells, kExcludedKinds };
    void SetExcluded(int kind, unsigned page, std::vector<int> numbers) {
        if (kind >= 0 && kind < kExcludedKinds) m_Excluded[{kind, page}] = std::move(numbers);
    }
    void ClearExcluded() { m_Excluded.clear(); }
    bool IsExcluded(int kind, unsigned page, int number) const {
        const auto it = m_Excluded.find({kind, page});
        if (it == m_Excluded.end()) return false;
        for (int n : it->second)
            if (n == number) return true;
        return false;
    }

    // Pick-through: on or off, and when on its mode (0 interior only, 1 exterior only, 2 both).
    bool GetPickThru() const { return m_ThruOn; }
    int GetPickThruMode() const { return m_ThruMode; }
    void SetPickThruOn(bool on) { m_ThruOn = on; }
    void SetPickThru(int mode) { m_ThruMode = mode; }

    // The filter the user chose from the filter list (a single bit among bits 0 to 18; 0 none).
    int GetFilterMask() const { return m_FilterBits; }
    void SetFilterMask(int bits) { m_FilterBits = bits; }

    // A point typed in: whether it is allowed, the two flags the point method takes, and the
    // default point offered.
    void AllowPointKeyin(bool on, double x, double y, double z, bool flag) {
        m_Keyin = on;
        m_KeyinPoint[0] = x;
        m_KeyinPoint[1] = y;
        m_KeyinPoint[2] = z;
        m_KeyinFlag2 = flag;
    }
    bool GetKeyinAllowed() const { return m_Keyin; }
    bool GetKeyinFlag1() const { return m_KeyinFlag1; }
    void SetKeyinFlag1(bool on) { m_KeyinFlag1 = on; }
    bool GetKeyinFlag2() const { return m_KeyinFlag2; }
    const double* GetKeyinPoint() const { return m_KeyinPoint; }

    // Whether a pick can take anything at all: a mesh kind, a geometry kind, datums, reference
    // or interesting points, or entities that do not mesh.
    bool AllowsPicking() const {
        const bool mesh = m_Mesh || m_Nodes || m_Elements || m_Faces || m_Edges;
        const bool geometry = m_Geometry && (m_Vertices || m_GeomEdges || m_GeomFaces || m_Cells || m_Body);
        return mesh || geometry || m_DatumKinds != 0 || m_RefPoints || m_IPs || m_Filters.nonMeshableEdges ||
               m_Filters.attachmentPoints || m_Filters.attachmentLines;
    }
    bool AllowGeometryPicking() const { return m_Geometry; }

    // Whether picks are taken as samples of the viewer's pick (the step's pick-sample flag).
    bool GetPickSample() const { return m_PickSample; }
    void SetPickSample(bool on) { m_PickSample = on; }

    int GetTolerance() const { return m_Tolerance; }
    void SetTolerance(int pixels) { m_Tolerance = pixels; }
    bool operator==(const sesC_PickGC& o) const = default;

private:
    bool m_Mesh = true;
    bool m_Nodes = true;
    bool m_Elements = true;
    bool m_Faces = false;
    bool m_Edges = false;
    bool m_Geometry = true;
    bool m_Vertices = true;
    bool m_GeomEdges = true;
    bool m_GeomFaces = true;
    bool m_Cells = false;
    bool m_IPs = false;
    bool m_RefPoints = true;
    int m_Tolerance = 5;
    bool m_PickSample = false;
    bool m_TakeAll = false;
    bool m_KeepEveryHit = false;
    bool m_AskForPoint = false;
    bool m_Body = false;
    bool m_ThruExterior = true;
    bool m_ThruInterior = true;
    int m_Code = 0;
    bool m_Single = false;
    bool m_MaxDim = false;
    bool m_Surfaces = false;
    bool m_ExcludeLower = false;
    int m_DatumKinds = 0;
    bool m_Features = false;
    bool m_WholeInstances = false;
    std::map<std::pair<int, unsigned>, std::vector<int>> m_Masks;
    std::map<std::pair<int, unsigned>, std::vector<int>> m_Excluded;
    Filters m_Filters;
    bool m_ThruOn = true;
    int m_ThruMode = 2;
    int m_FilterBits = 0;
    bool m_Keyin = false;
    bool m_KeyinFlag1 = false;
    bool m_KeyinFlag2 = false;
    double m_KeyinPoint[3] = {0, 0, 0};
};
