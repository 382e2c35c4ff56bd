#pragma once
// Per-element quality measures of a mesh, kept in float arrays by element index: angular
// deviation, aspect ratio with the shortest and longest edge, shape factor, smallest and largest
// face corner angle, and for two-dimensional and shell elements one angular deviation per
// corner. Bound to one element data set; node coordinates are passed to each call, so the same
// evaluator re-measures a mesh whose nodes have moved.
//
// Arrays come into being on the first operation that writes them, sized by the element count
// (or by the record count given to the packed operations), filled with the values of a perfect
// element so that an element not measured (yet) passes every quality limit: aspect ratio 1,
// angular deviation 0, shape factor 1, small angle 360 (above any real angle), large angle 0,
// nodal deviations and edge lengths 0. An element whose shape has no faces keeps those angles.
// Packed element arrays hold five ints per element: the node count (3 or 4), then four node ids.
// An element index, packed offset or node id outside its array throws nex_AssertException.
#include <cstddef>
#include <cstdint>

class bme_ElementClass;
class bme_ElementData;
class bme_NodeData;
class shp_Topology;

enum gme_MQMType : int {
    MQM_ANGULAR_DEVIATION = 0,
    MQM_SMALL_ANGLE = 1,
    MQM_LARGE_ANGLE = 2,
    MQM_ASPECT_RATIO = 3,
    MQM_SHAPE_FACTOR = 4,
    MQM_SHORTEST_EDGE = 6,
    MQM_LONGEST_EDGE = 7,
    MQM_ALL = 10,
};

class gme_MeshQualityEvaluator {
public:
    explicit gme_MeshQualityEvaluator(const bme_ElementData& elements);
    gme_MeshQualityEvaluator();
    // Copies the element data binding and every array except the nodal deviations.
    gme_MeshQualityEvaluator(gme_MeshQualityEvaluator& other);
    gme_MeshQualityEvaluator& operator=(const gme_MeshQualityEvaluator&) = delete;
    ~gme_MeshQualityEvaluator();

    const float* AspectRatio() const { return m_Arrays[kAR]; }
    const float* AngularDeviation() const { return m_Arrays[kAD]; }
    const float* ShapeFactor() const { return m_Arrays[kSF]; }
    const float* SmallAngle() const { return m_Arrays[kSmall]; }
    const float* LargeAngle() const { return m_Arrays[kLarge]; }
    const float* NodalAngDev() const { return m_Arrays[kNodal]; }
    const float* ShortestElemEdge() const { return m_Arrays[kShort]; }
    const float* LongestElemEdge() const { return m_Arrays[kLong]; }
    // The array of a measure, null for none (and for 5, 8, 9, 10).
    const float* GetMetric(gme_MQMType type) const;
    // Entries of the array of a measure (0 when absent).
    std::size_t MetricSize(gme_MQMType type) const;
    const bme_ElementData* ElementData() const { return m_Elements; }

    void SetAspectRatio(unsigned element, float value);
    void SetAngularDeviation(unsigned element, float value);
    void SetLargeAngle(unsigned element, float value);
    // Copies values[start .. start+3] into the element's four nodal deviations; nothing when the
    // nodal array does not exist.
    void SetNodalAngDev(unsigned element, unsigned start, const float* values);

    void UpdateQualityMetrics(const bme_NodeData& nodes, gme_MQMType type, signed char dim);
    void UpdateQualityMetrics(const bme_ElementClass* const* classes, unsigned numClasses, const bme_NodeData& nodes,
                              gme_MQMType type, signed char dim);
    void UpdateQualityMetrics(const int* packed, unsigned numRecords, const bme_NodeData& nodes, gme_MQMType type,
                              signed char dim);
    void UpdateAngDevAtNodes(const bme_NodeData& nodes);

    float EvaluateAngularDeviation(unsigned element, const bme_NodeData& nodes, signed char dim) const;
    float EvaluateAngularDeviation(unsigned element, unsigned node, const bme_NodeData& nodes, signed char dim) const;
    float EvaluateAngularDeviation(const int* packed, unsigned offset, const bme_NodeData& nodes, signed char dim) const;
    // Returns the aspect ratio and stores the element's shortest and longest edge (creating
    // those two arrays when absent); the aspect-ratio array is not written.
    float EvaluateAspectRatio(unsigned element, const bme_NodeData& nodes, signed char dim);
    float EvaluateAspectRatio(const int* packed, unsigned offset, const bme_NodeData& nodes, signed char dim) const;
    // Trial per-corner deviations after moving `node`: out[0] the largest, out[1..4] corners 0..3.
    float EvaluateAngDevAtNodesQuad(unsigned element, unsigned node, const bme_NodeData& nodes, float* out) const;
    float EvaluateAngDevAtNodesQuad(unsigned element, unsigned node, const int* elemNodes, const bme_NodeData& nodes,
                                    float* out) const;
    float EvaluateAngDevAtNodesTri(unsigned element, unsigned node, const bme_NodeData& nodes, float* out) const;
    float EvaluateAngDevAtNodesTri(unsigned element, unsigned node, const int* elemNodes, const bme_NodeData& nodes,
                                   float* out) const;
    float GetAngDevAtNodeQuad(unsigned element, unsigned node) const;

    std::size_t MemoryBytes() const;

private:
    enum Slot { kAR, kAD, kSF, kSmall, kLarge, kNodal, kShort, kLong, kSlots };
    enum Shape { kNone, kTri, kQuad, kTet, kPrism, kHex };
    struct Pt {
        double x, y, z;
    };

    float* Array(Slot s, std::size_t count);
    float* Existing(Slot s, unsigned element, unsigned width = 1);
    unsigned ElementCount() const;
    static Shape Recognise(const shp_Topology* shape);
    // Corner node ids of an element (corners of its shape in primitive order).
    static int Corners(const bme_ElementClass& cls, unsigned indexInClass, int* out);
    const bme_ElementClass& ClassOf(unsigned element, unsigned& indexInClass) const;

    void UpdateAspectRatio(const bme_ElementClass& cls, const bme_NodeData& nodes, signed char dim);
    void UpdateAngularDeviation(const bme_ElementClass& cls, const bme_NodeData& nodes, signed char dim);
    void UpdateShapeFactor(const bme_ElementClass& cls, const bme_NodeData& nodes, signed char dim);
    void UpdateSmallLargeAngles(const bme_ElementClass& cls, const bme_NodeData& nodes);
    void UpdateAngDevAtNodesQuad(unsigned element, const int* corners, const bme_NodeData& nodes);
    void UpdateAngDevAtNodesTri(unsigned element, const int* corners, const bme_NodeData& nodes);
    void UpdateClasses(const bme_ElementClass* const* classes, unsigned n, const bme_NodeData& nodes, gme_MQMType type,
                       signed char dim);
    float CalcElemAspectRatio(const bme_NodeData& nodes, const int* endNodes, unsigned numEdges, signed char dim,
                              float& shortest, float& longest) const;
    float ShapeFactorOf(Shape shape, const bme_NodeData& nodes, const int* corners, signed char dim) const;
    float ElementAngularDeviation(Shape shape, const bme_NodeData& nodes, const int* corners, signed char dim) const;
    float NodeAngularDeviation(Shape shape, const bme_NodeData& nodes, const int* corners, int numCorners,
                               unsigned node, signed char dim) const;
    float PerNodeQuad(const bme_NodeData& nodes, const int* c, unsigned node, const float* stored, float* out) const;
    void CheckPacked(unsigned offset) const;

    // The angular-deviation rules (degrees).
    static Pt Position(const bme_NodeData& nodes, int node);
    static Pt UnitEdge(const Pt& a, const Pt& b, bool planar);
    static double CornerCos(const Pt& arriving, const Pt& leaving);
    static float ClampedAcos(double c);
    static double CornerAngleWithNormal(const Pt& arriving, const Pt& leaving, Pt& normal);
    static void QuadCosines(const Pt* p, const int* order, bool planar, double* c);
    static float GetLargestAngularDeviationTri(const double* c);
    static float GetLargestAngularDeviationQuad(const double* c);
    static float GetLargestAngularDeviationAtNodeQuad(const double* c);
    static float TriangleRule(const Pt* p, bool planar);
    static float ComputeAngularDeviationTri2D(const Pt* p);
    static float ComputeAngularDeviationTri3D(const Pt* p);
    static float ComputeAngularDeviationQuad3D(const Pt* p);
    static float ComputeAngularDeviationQuad3D(const Pt* p, int nodeIndex);
    static float ComputeAngularDeviationQuad2D(const Pt* p, int nodeIndex);
    static float ComputeAngularDeviationHex(const Pt* p);
    static float ComputeAngularDeviationHex(const Pt* p, int nodeIndex);
    static float ComputeAngularDeviationPrism(const Pt* p);
    static float ComputeAngularDeviationPrism(const Pt* p, int nodeIndex);
    static float ComputeAngularDeviationTet(const Pt* p);
    // At-node rule on one quadrilateral face of a solid; -1 when the node is not on the face.
    static float AtNodeFaceDeviation(const Pt* p, const int* face, int node);
    // Array slot of a measure; false for a measure without an array.
    static bool SlotOf(gme_MQMType type, Slot& slot);
    static float EvaluateAngularDeviationTri(const Pt* p, signed char dim);
    static float EvaluateAngularDeviationQuad(const Pt* p, signed char dim);
    static float EvaluateAngularDeviationQuad(const Pt* p, int nodeIndex, signed char dim);

    float* m_Arrays[kSlots] = {};
    std::size_t m_Sizes[kSlots] = {};
    const bme_ElementData* m_Elements = nullptr;
};
