#pragma once
// geu_EdgeDescriptor: the descriptor of an edge (through one of its coedges). Beyond the curve
// descriptor it records the ids and positions of the coedge's two end vertices and whether the
// edge found last runs against the recorded direction. The GT route checks the end vertices of
// the coedge of the entity id; the point route finds the coedge at the recorded point and
// re-identifies its end vertices by their recorded positions.
#include "geu/impl/geu_CurvDescriptor.h"

class geu_EdgeDescriptor : public geu_CurvDescriptor {
public:
    geu_EdgeDescriptor() = default;
    // The same content as the other (the default for null) with fresh object ids.
    explicit geu_EdgeDescriptor(const geu_EdgeDescriptor* other);
    geu_EdgeDescriptor(const geu_EdgeDescriptor&) = default;
    geu_EdgeDescriptor& operator=(const geu_EdgeDescriptor&) = default;
    // Recorded from the coedge; useLowerDim decides whether the end vertices take part in
    // finding (they are recorded either way).
    geu_EdgeDescriptor(const gml_CoedgeGI* coedge, unsigned partInst, bool useLowerDim);
    geu_EdgeDescriptor(const gml_BaseIGC<gml_CoedgeGI>& coedge, bool useLowerDim);
    explicit geu_EdgeDescriptor(const cls_ReadVisitor& visitor);
    ~geu_EdgeDescriptor() override;

    gml_GeometricComponent* FindEntityUnique(const gml_GeometricModel* model, bool relaxed) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0003u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // The coedge, passed through the virtual test (relaxed or strict); flipped reports whether
    // it runs against the recorded direction (computed on the point route with checkSense, the
    // stored flag otherwise).
    gml_CoedgeGI* FindEdgeUnique(const gml_GeometricModel* model, bool& flipped, bool checkSense, bool relaxed);
    // The coedge at the recorded point that carries the entity id (point route), or the coedge of
    // the entity id (GT route); no vertex check, no virtual test.
    gml_GeometricComponent* FindConnectorEdge(const gml_GeometricModel& model);
    // The search behind FindEdgeUnique: 0 or 1, with a new one-element array (mem_Free) for 1.
    int FindEdgeCandidates(const gml_GeometricModel* model, gml_CoedgeGI*** out, bool& flipped, bool checkSense,
                           bool relaxed);
    // Null vertex ids, flag cleared.
    void Clear();

    // The curve-descriptor parts, the entity ids and both vertex ids in order.
    bool operator==(const geu_EdgeDescriptor& other) const;
    bool operator!=(const geu_EdgeDescriptor& other) const { return !(*this == other); }

    const cax_PersId& Vert1Id() const { return _vert1_gt_id; }
    const cax_PersId& Vert2Id() const { return _vert2_gt_id; }
    const gsl_Point& Vert1Point() const { return _vert1Point; }
    const gsl_Point& Vert2Point() const { return _vert2Point; }
    bool FlipCurveSense() const { return _flipCurveSense; }
    const cls_Uid& EdgeUid() const { return m_EdgeUid; }
    void SetVertexIds(const cax_PersId& first, const cax_PersId& second) {
        _vert1_gt_id = first;
        _vert2_gt_id = second;
    }
    void SetVertexPoints(const gsl_Point& first, const gsl_Point& second) {
        _vert1Point = first;
        _vert2Point = second;
    }
    void SetFlipCurveSense(bool flip) { _flipCurveSense = flip; }
    void SetUseLowerDim(bool on) { _useLowerDim = on; }

protected:
    // After a point-route find of c: the end vertices of c matched against the recorded vertex
    // positions (the edge's other end standing in for a vertex not found), their ids recorded.
    void ReidentifyVertices(const gml_CoedgeGI* c);
    // Whether the ids of c's end vertices are the recorded pair, in either order.
    bool VerticesMatch(const gml_CoedgeGI* c) const;
    // After a find: the point, and with the lower dimension the vertex positions, from c.
    void RefreshPoints(const gml_CoedgeGI* c);

    cax_PersId _vert1_gt_id{0, 0};
    cax_PersId _vert2_gt_id{0, 0};
    gsl_Point _vert1Point;
    gsl_Point _vert2Point;
    bool _flipCurveSense = false;
    cls_Uid m_EdgeUid;
};
