// The stored record of the geometric model: the kernel verdicts, the precision by name, the
// pending rigid transform, the theory, the caller's verdict and the body as kernel save data in
// a blob. Interface objects are not stored with the model: reading regenerates them.
#include <cstdlib>
#include <exception>

#include "aci/impl/aci_caxBlob.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxModeling.h"
#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/cow/cow_String.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "cax/impl/cax_PrimEnums.h"
#include "gml/impl/gml_Blob.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Persistence.h"

namespace {

const cls_FieldHandle kBody(0, "_cax_body");
const cls_FieldHandle kCaxGoodBody(1, "_cax_good_body");
const cls_FieldHandle kCaxOriginallyGood(2, "_cax_originally_good_body");
const cls_FieldHandle kTolerant(3, "_cax_tolerant");
const cls_FieldHandle kRigidTransform(4, "_rigid_transform");
const cls_FieldHandle kTheory(5, "_theory");
const cls_FieldHandle kGoodBody(6, "_good_body");

// The ReadWithoutFacets scopes standing on this thread.
thread_local int t_ReadsWithoutFacets = 0;

constexpr int kBool = 13;
constexpr int kText = 14;
constexpr int kObject = 15;
constexpr int kBlob = 17;
constexpr int kBlobFlags = 6;

// A body of more faces than this is faceted coarser (level 1) after reading.
constexpr int kFineFacetFaceLimit = 400;

using Precision = omu_PrimEnum<cax_BodyPrecision, 1>;

// The seven attributes of the model record (every stored version has the same ones).
cls_ClassMetadata& AddModelAttributes(cls_ClassMetadata& md) {
    return md.AddAttribute(kBody, kBlob, cls_BlobTypeId, kBlobFlags)
        .AddAttribute(kCaxGoodBody, kBool, cls_NoTypeId, 0)
        .AddAttribute(kCaxOriginallyGood, kBool, cls_NoTypeId, 0)
        .AddAttribute(kTolerant, kText, cls_NoTypeId, 0)
        .AddAttribute(kRigidTransform, kObject, gsl_PersistentMatrix::TypeId(), 0)
        .AddAttribute(kTheory, kObject, bdo_Theory::TypeId(), 0)
        .AddAttribute(kGoodBody, kBool, cls_NoTypeId, 0);
}

// Destroys a model held by a heap-allocated counted holder and frees the holder.
void DeleteModelHolder(void* holder) { delete static_cast<cow_IntrusiveCountedHld<gml_GeometricModel>*>(holder); }

// Readers of the older stored versions: the same seven attributes, upgraded unchanged
// (800 -> 1009 -> 1108).
class gml_GeometricModel_OldVersion : public dbc_OldClassVersion {
public:
    gml_GeometricModel_OldVersion(unsigned version, unsigned next) : m_Version(version), m_Next(next) {}
    void DefineSchema(cls_ClassRegistrar& registrar) override {
        AddModelAttributes(registrar.CreateClassMD("gml_GeometricModel", gml_GeometricModel::TypeId(), m_Version,
                                                   nullptr, cls_NoTypeId));
    }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(m_Next).Upgrade("gml_GeometricModel", gml_GeometricModel::TypeId(), m_Version);
    }

private:
    unsigned m_Version;
    unsigned m_Next;
};

void PostMilestone(const char* text) { cmdC_WIP::Get().Milestone(atr_String(text)); }

}  // namespace

// --- writing -------------------------------------------------------------------------------------

void gml_GeometricModel::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kCaxGoodBody, m_CaxGoodBody);
    visitor.Write(kCaxOriginallyGood, m_CaxOriginallyGoodBody);
    visitor.Write(kTolerant, Precision(m_Precision).GetString());
    {
        cls_WriteVisitor sub(visitor, kRigidTransform);
        m_RigidTransform.DBWrite(sub);
    }
    {
        cls_WriteVisitor sub(visitor, kTheory);
        m_Theory.DBWrite(sub);
    }
    visitor.Write(kGoodBody, m_GoodBody);

    cls_BlobWriter writer(visitor, kBody, m_BodyBlobUid);
    if (!m_Body.body && m_UnreadBody) {
        // The stored body could not be read: its bytes go back as they were stored, under the
        // blob's own uid, never an empty body in their place.
        writer.Write(m_UnreadBody->data(), m_UnreadBody->size());
        return;
    }
    cax_WriteBodyToDatabase(m_Body, &writer, gml_blobWriteFunc);
}

// --- reading -------------------------------------------------------------------------------------

gml_GeometricModel::ReadWithoutFacets::ReadWithoutFacets() { ++t_ReadsWithoutFacets; }
gml_GeometricModel::ReadWithoutFacets::~ReadWithoutFacets() { --t_ReadsWithoutFacets; }

gml_GeometricModel::gml_GeometricModel(const cls_ReadVisitor& visitor)
    : m_CaxGoodBody(visitor.Read(kCaxGoodBody, true)),
      m_CaxOriginallyGoodBody(visitor.Read(kCaxOriginallyGood, true)),
      // An unknown name throws here, before anything is built.
      m_Precision(Precision::FromStoredName(visitor.Read(kTolerant, cow_String())).Get()),
      m_RigidTransform(cls_ReadVisitor(visitor, kRigidTransform)),
      m_Theory(visitor.IsNull(kTheory) ? bdo_Theory::GeometryDefault() : bdo_Theory(cls_ReadVisitor(visitor, kTheory))),
      m_Uid(visitor.GetUid()) {
    ComputeBitSets();
    CountLiveModel(+1);
    try {
        m_GoodBody = visitor.Read(kGoodBody, true);

        PostMilestone("Reading the geometric information...");
        {
            cls_Uid storedBlobUid = cls_Uid::Nil();
            cls_BlobReader reader(visitor, kBody, &storedBlobUid);
            cax_BODY body{nullptr};
            if (cax_ReadBodyFromDatabase(&body, &reader, gml_blobReadFunc, 0) == 1 && body.body) {
                m_Body = body;
            } else {
                // No body: the empty one the kernel hands back is not kept, the stored bytes are.
                if (body.body) cax_Modeling_Delete(&body);
                if (reader.HasValue()) {
                    m_UnreadBody = std::make_shared<const std::string>(reader.Data());
                    if (!storedBlobUid.IsNil()) m_BodyBlobUid = storedBlobUid;
                }
            }
        }
        PostMilestone("   ");

        m_PerFacePoints = cow_List<gsl_Point>();
        int vertices = 0, coedges = 0, faces = 0, cells = 0;
        if (m_Body.body) cax_Body_CountEntities(&m_Body, &vertices, &coedges, &faces, &cells);
        m_FacetLevel = faces <= kFineFacetFaceLimit ? 2 : 1;
        CleanTransientAttribs();

        GenerateComponents(false, true, t_ReadsWithoutFacets == 0);
        AddAndSynchPersIds(nullptr);
        BuildEdgeTables();
        DeleteInterestingPoints();

        if (std::getenv("WPJ_PRINT_LOADING")) cmdC_WIP::Get().Landmark(atr_String("Reading GM"));
    } catch (...) {
        int ignored = 0;
        try {
            Clear(&ignored);
        } catch (...) {
        }
        CountLiveModel(-1);
        throw;
    }
}

// --- metadata ------------------------------------------------------------------------------------

void gml_GeometricModel_BuildMetadata(cls_ClassRegistrar& registrar) {
    AddModelAttributes(registrar.AddClassMD(
                           new cls_TypeAdapter<gml_GeometricModel>("gml_GeometricModel", gml_ModelClassVersion, cls_NoTypeId)))
        .AddDtor(&DeleteModelHolder);
}

void gml_PersistentMatrix_BuildMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md = registrar.CreateClassMD("gsl_PersistentMatrix", gsl_PersistentMatrix::TypeId(), 800,
                                                    nullptr, cls_NoTypeId);
    for (int i = 0; i < 16; ++i) md.AddAttribute(cls_FieldHandle(i, "_m" + std::to_string(i)), 10, cls_NoTypeId, 0);
}

void gml_RegisterOldModelVersions() {
    static const bool registered = [] {
        auto& old = omi_Singleton<dbc_OldClassRegistrar>::Instance();
        old.Register(cow_CountedHld<dbc_OldClassVersion>(new gml_GeometricModel_OldVersion(800, 1009)), 1);
        old.Register(cow_CountedHld<dbc_OldClassVersion>(new gml_GeometricModel_OldVersion(1009, gml_ModelClassVersion)), 1);
        return true;
    }();
    (void)registered;
}
