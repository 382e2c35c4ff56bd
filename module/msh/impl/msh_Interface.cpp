/*
 * Ties two discrete faces on one geometric face together and finds them again after the geometry
 * or the mesh objects were rebuilt. The pointers serve at run time, while the component indices,
 * points and modeller version are what gets stored. After reading, either RelinkFaces restores the
 * pointers from the indices alone, or Rewire goes through the regenerated model and may renew the
 * indices first. UpdateIdsFromPtrs works the other way, from pointers to indices. Finding both
 * faces does not make the interface valid: IsValid also wants nodes and elements on each.
 */
#include "msh/impl/msh_Interface.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_BBox.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"

namespace {
// The numbers 0 to 7 follow the order in which BuildClassMetadata adds the fields. Reader, writer
// and metadata share these handles, so a change here changes the stored form.
const cls_FieldHandle kFaceId(0, "faceId");
const cls_FieldHandle kCellId1(1, "cellId1");
const cls_FieldHandle kCellId2(2, "cellId2");
const cls_FieldHandle kFacePoint(3, "_facePoint");
const cls_FieldHandle kCell1Point(4, "_cell1Point");
const cls_FieldHandle kCell2Point(5, "_cell2Point");
const cls_FieldHandle kAdjustDistance(6, "adjustDistance");
const cls_FieldHandle kAcisVersion(7, "_acisVersion");

gsl_Point ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    cls_ReadVisitor sub(visitor, field);
    // A field without a record yields a default point instead of a failed read.
    return sub.HasRecord() ? gsl_Point(sub) : gsl_Point();
}

void WritePoint(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Point& point) {
    cls_WriteVisitor sub(visitor, field);
    point.DBWrite(sub);
}

bool HoldsNodesAndElements(const msh_DiscreteFace* face) {
    return face && face->NumNodes() > 0 && face->NumElements() > 0;
}
}  // namespace

msh_Interface::msh_Interface(const msh_DiscreteFace* first, const msh_DiscreteFace* second)
    : m_AcisVersion(gml_GeometricModel::GetCurrentAcisVersion()) {
    // Two null geometric faces compare equal, so the last test is needed to turn them away. An
    // interface left empty here still carries the current modeller version.
    if (!first || !second || first->GFace() != second->GFace() || !first->GFace()) return;
    m_First = first;
    m_Second = second;
    const gml_FaceGI* face = first->GFace();
    m_FaceId = static_cast<unsigned>(face->GetGCIndex());
    m_FacePoint = face->GetRepresentativePoint(true);
    if (const gml_CellGI* cell = first->GCell()) {
        m_CellId1 = static_cast<unsigned>(cell->GetGCIndex());
        m_Cell1Point = cell->GetArbitraryPointIn();
    }
    if (const gml_CellGI* cell = second->GCell()) {
        m_CellId2 = static_cast<unsigned>(cell->GetGCIndex());
        m_Cell2Point = cell->GetArbitraryPointIn();
    }
    // Taken once from the face's bounding box; Rewire does not measure it again, even when the
    // face has changed.
    m_AdjustDistance = face->GetBBox().Size();
}

msh_Interface::msh_Interface(const cls_ReadVisitor& visitor)
    : m_FaceId(visitor.Read(kFaceId, 0u)),
      m_CellId1(visitor.Read(kCellId1, 0u)),
      m_CellId2(visitor.Read(kCellId2, 0u)),
      m_AcisVersion(visitor.Read(kAcisVersion, 0)),
      m_FacePoint(ReadPoint(visitor, kFacePoint)),
      m_Cell1Point(ReadPoint(visitor, kCell1Point)),
      m_Cell2Point(ReadPoint(visitor, kCell2Point)),
      m_AdjustDistance(visitor.Read(kAdjustDistance, 0.0)),
      m_Uid(visitor.GetUid()) {}

msh_Interface::~msh_Interface() = default;

// An index whose pointer is missing keeps its old value. DBWrite stores the indices as they stand,
// so call this first when components have been renumbered. The points and the version are not
// touched.
void msh_Interface::UpdateIdsFromPtrs() {
    if (m_First) {
        if (m_First->GFace()) m_FaceId = static_cast<unsigned>(m_First->GFace()->GetGCIndex());
        if (m_First->GCell()) m_CellId1 = static_cast<unsigned>(m_First->GCell()->GetGCIndex());
    }
    if (m_Second && m_Second->GCell()) m_CellId2 = static_cast<unsigned>(m_Second->GCell()->GetGCIndex());
}

void msh_Interface::RelinkFaces(const msh_DiscreteFaceArray& faces) {
    // Either search may come back null and nothing is reported; ask IsValid afterwards.
    m_First = faces.FindDFace(m_FaceId, m_CellId1);
    m_Second = faces.FindDFace(m_FaceId, m_CellId2);
}

bool msh_Interface::IsValid() const { return HoldsNodesAndElements(m_First) && HoldsNodesAndElements(m_Second); }

bool msh_Interface::Rewire(const ftr_FeatureList* features, unsigned stateIndex, const msh_DiscreteFaceArray* faces) {
    const gml_GeometricModel* model = msh_DiscreteEntity::ModelOf(features, stateIndex);
    if (!model || !faces || faces->NumDEntities() == 0) return false;
    const gml_FaceGI* face = nullptr;
    const gml_CellGI* cell1 = nullptr;
    const gml_CellGI* cell2 = nullptr;
    const int current = gml_GeometricModel::GetCurrentAcisVersion();
    // Indices stored under an older modeller version are not taken at face value: each component
    // is matched by its stored point, with the old index passed along. A stored version of 0 goes
    // this way whenever the current one is above 0.
    if (m_AcisVersion < current) {
        m_AcisVersion = current;
        omu_ObjVarray<gml_GeometricComponent> modelFaces, modelCells;
        model->GetGMComps(FACE_TYPE, modelFaces);
        model->GetGMComps(CELL_TYPE, modelCells);
        face = static_cast<const gml_FaceGI*>(
            gml_GetMatchingComponent(modelFaces, m_FacePoint, static_cast<int>(m_FaceId)));
        cell1 = static_cast<const gml_CellGI*>(
            gml_GetMatchingComponent(modelCells, m_Cell1Point, static_cast<int>(m_CellId1)));
        cell2 = static_cast<const gml_CellGI*>(
            gml_GetMatchingComponent(modelCells, m_Cell2Point, static_cast<int>(m_CellId2)));
        if (!face || !cell1 || !cell2) return false;
        // The indices change only once all three components were found, so a partial match leaves
        // the old set whole.
        m_FaceId = static_cast<unsigned>(face->GetGCIndex());
        m_CellId1 = static_cast<unsigned>(cell1->GetGCIndex());
        m_CellId2 = static_cast<unsigned>(cell2->GetGCIndex());
    } else {
        face = model->GetFace(static_cast<int>(m_FaceId));
        cell1 = model->GetCell(static_cast<int>(m_CellId1));
        cell2 = model->GetCell(static_cast<int>(m_CellId2));
    }
    // Needed for the lookup by index; the matched components were already tested above.
    if (!face || !cell1 || !cell2) return false;
    // Both pointers are overwritten even if one search fails, so after false one may be set and
    // the other null. The earlier returns leave the previous pointers in place.
    m_First = faces->FindDFace(face, cell1);
    m_Second = faces->FindDFace(face, cell2);
    return m_First && m_Second;
}

void msh_Interface::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite declines, no field is written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kFaceId, m_FaceId);
    visitor.Write(kCellId1, m_CellId1);
    visitor.Write(kCellId2, m_CellId2);
    WritePoint(visitor, kFacePoint, m_FacePoint);
    WritePoint(visitor, kCell1Point, m_Cell1Point);
    WritePoint(visitor, kCell2Point, m_Cell2Point);
    visitor.Write(kAdjustDistance, m_AdjustDistance);
    visitor.Write(kAcisVersion, m_AcisVersion);
}

void msh_Interface::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The points' type 778u * 65536u + 1u is packed as TypeId() is, with the module in the upper
    // 16 bits and the class number in the lower: 800 * 65536 + 18 is 0x03200012.
    registrar.AddClassMD(new cls_TypeAdapter<msh_Interface>("msh_Interface", ClassVersion(), 1u))
        .AddAttribute(kFaceId, 7, 1, 0)
        .AddAttribute(kCellId1, 7, 1, 0)
        .AddAttribute(kCellId2, 7, 1, 0)
        .AddAttribute(kFacePoint, 15, 778u * 65536u + 1u, 0)
        .AddAttribute(kCell1Point, 15, 778u * 65536u + 1u, 0)
        .AddAttribute(kCell2Point, 15, 778u * 65536u + 1u, 0)
        .AddAttribute(kAdjustDistance, 10, 1, 0)
        .AddAttribute(kAcisVersion, 5, 1, 0);
}
