#pragma once
// geu_FaceDescriptor: the descriptor of a face. Beyond the surface descriptor it records, for
// every coedge bounding the face, the coedge's id, the ids of its end vertices, a point on it and
// its end positions (six parallel lists, all present or all absent). With the lower dimension
// the face is found as the one its bounding edges bound: on the GT route by the edges' ids (the
// vertex ids checking them and standing in for a vanished edge), on the point route by their
// points. Without it, by its own entity id or its own point.
#include <memory>

#include "geu/impl/geu_ListIO.h"
#include "geu/impl/geu_SurfDescriptor.h"

class gml_CoedgeGI;
template <class T>
class omu_ObjVarray;

class geu_FaceDescriptor : public geu_SurfDescriptor {
public:
    geu_FaceDescriptor();
    // New identities with the same content (the default for null).
    explicit geu_FaceDescriptor(const geu_FaceDescriptor* other);
    geu_FaceDescriptor(const geu_FaceDescriptor& other);
    // Copies the whole content of the other, the recorded ids included (the target keeps its own
    // object ids), so that afterwards the two compare equal.
    geu_FaceDescriptor& operator=(const geu_FaceDescriptor& other);
    geu_FaceDescriptor(const gml_FaceGI* face, unsigned partInst, bool useLowerDim);
    geu_FaceDescriptor(const gml_BaseIGC<gml_FaceGI>& face, bool useLowerDim);
    // Made from edges without a face: the non-null coedges in order.
    geu_FaceDescriptor(int count, const gml_BaseIGC<gml_CoedgeGI>* edges);
    // Throws dbm_DatabaseException for a record whose count and lists disagree.
    explicit geu_FaceDescriptor(const cls_ReadVisitor& visitor);
    ~geu_FaceDescriptor() override;

    gml_GeometricComponent* FindEntityUnique(const gml_GeometricModel* model, bool relaxed) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0002u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // The face, passed through the virtual test (relaxed or strict), or null.
    gml_FaceGI* FindFaceUnique(const gml_GeometricModel* model, bool relaxed);
    // The bounding coedges found (a new array, mem_Free, handed back for a count above 0).
    int FindEdges(const gml_GeometricModel* model, gml_CoedgeGI*** out);
    // Renews the recorded points from the coedges (point route: ids too, then the GT route).
    // A descriptor without point lists gets them here.
    void UpdateEdgeVertexPoints(const gml_CoedgeGI* const* coedges, int count);
    void SetUseLowerDim(bool on) { _useLowerDim = on; }

    // The surface-descriptor parts, the entity ids, the count and the ids of every entry.
    bool operator==(const geu_FaceDescriptor& other) const;
    bool operator!=(const geu_FaceDescriptor& other) const { return !(*this == other); }

    int NumEdges() const { return _num_edges; }
    const geu_IdList* BoundingEdgeIds() const { return _bounding_edges_gt_ids.get(); }
    const geu_IdList* Vert1Ids() const { return _vert1_gt_ids.get(); }
    const geu_IdList* Vert2Ids() const { return _vert2_gt_ids.get(); }
    const geu_PointList* EdgePoints() const { return _edgePoints.get(); }
    const geu_PointList* Vert1Points() const { return _vert1Points.get(); }
    const geu_PointList* Vert2Points() const { return _vert2Points.get(); }
    geu_IdList* BoundingEdgeIds() { return _bounding_edges_gt_ids.get(); }
    geu_IdList* Vert1Ids() { return _vert1_gt_ids.get(); }
    geu_IdList* Vert2Ids() { return _vert2_gt_ids.get(); }
    geu_PointList* EdgePoints() { return _edgePoints.get(); }
    const cls_Uid& FaceUid() const { return m_FaceUid; }

private:
    int FindFaceCandidates(const gml_GeometricModel* model, gml_FaceGI*** out);
    void AllocateLists(bool clear);
    void RecordEdgePoints(const gml_CoedgeGI* coedge);
    bool RecordEdges(const gml_CoedgeGI* const* coedges);
    void RecordFace(const gml_FaceGI* face);
    void RefreshPoints(const gml_FaceGI* face);
    int MatchEdgePoints(const omu_ObjVarray<gml_GeometricComponent>& candidates, const geu_PointList& points,
                        gml_CoedgeGI*** out);
    gml_FaceGI* FindFaceByPoint(const gml_GeometricModel* model);
    void CopyLists(const geu_FaceDescriptor& other);

    int _num_edges = 0;
    std::unique_ptr<geu_IdList> _bounding_edges_gt_ids;
    std::unique_ptr<geu_IdList> _vert1_gt_ids;
    std::unique_ptr<geu_IdList> _vert2_gt_ids;
    std::unique_ptr<geu_PointList> _edgePoints;
    std::unique_ptr<geu_PointList> _vert1Points;
    std::unique_ptr<geu_PointList> _vert2Points;
    cls_Uid m_FaceUid;
    cls_Uid m_EdgesPersUid, m_EdgesFeatureUid, m_Vert1PersUid, m_Vert1FeatureUid, m_Vert2PersUid, m_Vert2FeatureUid;
};
