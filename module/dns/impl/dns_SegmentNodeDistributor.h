#pragma once
// dns_SegmentNodeDistributor: places the nodes of one run of consecutive size samples of an edge
// (a segment) so that element lengths follow the samples' target sizes. The first and last node
// sit on the segment's first and last sample; only interior nodes move. Single-precision values
// throughout; interpolation keeps cursors so that walks along increasing parameters cost
// constant time per call.

#include "app/cow/cow_List.h"

class gml_CoedgeGI;

class dns_SegmentNodeDistributor {
public:
    dns_SegmentNodeDistributor() = default;
    ~dns_SegmentNodeDistributor();
    dns_SegmentNodeDistributor(const dns_SegmentNodeDistributor&) = delete;
    dns_SegmentNodeDistributor& operator=(const dns_SegmentNodeDistributor&) = delete;

    // The run: count samples from the given points (3 each), parameters and sizes on.
    void Init(const gml_CoedgeGI* coedge, const float* points, const float* params, const float* sizes, int count);
    void Clear();

    // Chooses the element number and places the nodes; false after 1000 insertions or removals.
    bool DistributeToTargetSizes();
    // n elements (false for n below 1).
    bool DistributeNumber(int n);

    void StartUniform(int n);
    void Smooth();
    void InsertNode();
    void RemoveNode();
    float SizeError();
    float TargetSizeAt(float t);
    float ParamAtLengthFraction(float f);
    float ElementLengthAt(float t, const cow_List<float>& lengths);
    void EvaluateNodePositions();

    int NodeCount() const { return m_nodeParams.Length(); }
    const cow_List<float>& NodeParams() const { return m_nodeParams; }
    const cow_List<float>& NodePositions() const { return m_nodePositions; }
    const cow_List<float>& NodeSizes() const { return m_nodeSizes; }
    int Count() const { return m_count; }

private:
    const gml_CoedgeGI* m_coedge = nullptr;
    const float* m_points = nullptr;
    const float* m_params = nullptr;
    const float* m_sizes = nullptr;
    float* m_fractions = nullptr;
    int m_count = 0;
    cow_List<float> m_nodePositions;
    cow_List<float> m_nodeParams;
    cow_List<float> m_nodeSizes;
    int m_sizeCursor = 0;
    int m_lengthCursor = 0;
    int m_elementCursor = 0;
};
