#pragma once
// geu_CellDescriptor: the descriptor of a cell. Beyond the geometry descriptor it records the id
// and a point of every face bounding the cell. With the lower dimension the cell is found as the
// one its bounding faces bound (GT route: by the faces' ids; point route: by their points);
// without it, by its own entity id or its own point. Never virtual.
#include <memory>

#include "geu/impl/geu_GeomDescriptor.h"
#include "geu/impl/geu_ListIO.h"
#include "gml/impl/gml_InstanceGC.h"

class gml_CellGI;
class gml_FaceGI;

class geu_CellDescriptor : public geu_GeomDescriptor {
public:
    geu_CellDescriptor();
    explicit geu_CellDescriptor(const geu_CellDescriptor* other);
    geu_CellDescriptor(const geu_CellDescriptor& other);
    // Copies the whole content (the recorded ids included; the target keeps its own object ids).
    geu_CellDescriptor& operator=(const geu_CellDescriptor& other);
    geu_CellDescriptor(const gml_CellGI* cell, unsigned partInst, bool useLowerDim);
    geu_CellDescriptor(const gml_BaseIGC<gml_CellGI>& cell, bool useLowerDim);
    // Throws dbm_DatabaseException for a record whose count and face ids disagree.
    explicit geu_CellDescriptor(const cls_ReadVisitor& visitor);
    ~geu_CellDescriptor() override;

    // The cell; relaxed plays no part and no virtual test is applied.
    gml_GeometricComponent* FindEntityUnique(const gml_GeometricModel* model, bool relaxed) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0001u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    gml_CellGI* FindCellUnique(const gml_GeometricModel* model);

    // Instance, model id, parent id, the count and the face ids.
    bool operator==(const geu_CellDescriptor& other) const;
    bool operator!=(const geu_CellDescriptor& other) const { return !(*this == other); }

    int NumFaces() const { return _num_faces; }
    const geu_IdList* FaceIds() const { return _faces_gt_ids.get(); }
    const geu_PointList* FacePoints() const { return _facePoints.get(); }
    geu_PointList* FacePoints() { return _facePoints.get(); }
    geu_IdList* FaceIds() { return _faces_gt_ids.get(); }
    const cls_Uid& CellUid() const { return m_CellUid; }

private:
    int FindCellCandidates(const gml_GeometricModel* model, gml_CellGI*** out);
    void AllocateLists(bool clear);
    bool RecordFaces(const gml_FaceGI* const* faces);
    void RecordCell(const gml_CellGI* cell);
    void RefreshPoints(const gml_CellGI* cell);
    gml_CellGI* FindCellByPoint(const gml_GeometricModel* model);
    int FindFacesByGT(const gml_GeometricModel* model, gml_FaceGI*** out);
    // The hint index for face point i: the face of face id i when both lists have that entry.
    int FaceHint(const gml_GeometricModel* model, int i) const;
    void CopyLists(const geu_CellDescriptor& other);

    int _num_faces = 0;
    std::unique_ptr<geu_IdList> _faces_gt_ids;
    std::unique_ptr<geu_PointList> _facePoints;
    cls_Uid m_CellUid;
    cls_Uid m_FacesPersUid, m_FacesFeatureUid;
};
