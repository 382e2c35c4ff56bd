// The element faces and nodes a face scripting object asks the mesh module for: the block
// partitioned at x = 4, meshed by two hexahedra whose faces on x = 4 are associated with the
// shared face, one per cell, held as the part's mesh in its feature list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "brp/impl/brp_Utils.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mes/impl/mes_SeqIntObj.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_FaceMeshQuery.h"
#include "msh/impl/msh_Mesh.h"
#include "msh_test_support.h"

// Declared here: the kernel fixtures' header brings kernel names that clash with the model's.
class BODY;
namespace kernel_fixtures {
BODY* make_partitioned_block();
}

namespace CAE_TEST_FILE {

namespace {

using U = std::vector<unsigned>;

// The face number (from 0) of the hexahedron's face on the plane x.
unsigned FaceOnX(const msh_Mesh& mesh, unsigned element, float x) {
    const int* row = mesh.GetElementData().GetElemConnectivity(element);
    for (int code = 1; code <= 6; ++code) {
        int pos[8];
        const int n = msh_ElementFaceNodePositions(8, code, pos);
        bool on = n > 0;
        for (int p = 0; p < n && on; ++p) {
            float c[3];
            mesh.GetNodeData().GetNodalCoord(static_cast<unsigned>(row[pos[p]]), c);
            on = std::fabs(c[0] - x) < 1e-6f;
        }
        if (on) return static_cast<unsigned>(code - 1);
    }
    ADD_FAILURE() << "no face of element " << element << " on x = " << x;
    return 0;
}

class MshFaceMeshQuery : public ::testing::Test {
protected:
    static constexpr unsigned kInst = 7;

    void SetUp() override {
        msh_initialize(m_Counter);
        vtp_fixtures::Start();
        m_Path = ::testing::TempDir() + "cae_msh_facemesh_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(m_Path));
        m_Part = std::make_shared<ftr_PrimaryObject>(&m_List);
        bas_Basis::Instance().Fetch()->SetLiveObject("part", m_Part);
        part = brp_Owner("part", "mdb.models['M'].parts['P']", "mdb.models['M']");

        // The part and an instance without a mesh share the partitioned block.
        for (unsigned id : {1000u, kInst}) {
            auto model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_partitioned_block()));
            ASSERT_TRUE(model);
            if (id == 1000) m_Model = model.get();
            m_List.GetEvaluatedRep().SetGeom(id, new brp_EvaluatedGeom(static_cast<int>(id), model.release()));
        }
        m_Shared = vtp_fixtures::FaceContaining(*m_Model, gsl_Point(4, 5, 5));
        m_Outer = vtp_fixtures::FaceContaining(*m_Model, gsl_Point(0, 5, 5));
        ASSERT_TRUE(m_Shared && m_Outer);
        ASSERT_TRUE(m_Shared->PtrFrontCell() && m_Shared->PtrBackCell());
        const gsl_Point left(2, 5, 5);
        // Element 0 fills the cell left of x = 4, element 1 the one right of it.
        const unsigned frontElement = m_Shared->PtrFrontCell()->PointContainment(&left) == 0 ? 0u : 1u;
        // The first side of the face is the one its normal points away from.
        gsl_Vector normal;
        m_Shared->EvaluateNormal(normal, gsl_Point(4, 5, 5));
        ASSERT_GT(std::fabs(normal.GetX()), 0.99);
        const unsigned behindElement = normal.GetX() > 0 ? 0u : 1u;

        std::unique_ptr<msh_Mesh> mesh = msh_test::TwoHexes();
        const unsigned leftFace = FaceOnX(*mesh, 0, 4.0f), rightFace = FaceOnX(*mesh, 1, 4.0f);
        m_Left = 0 * 8 + leftFace;
        m_Right = 1 * 8 + rightFace;
        m_Behind = behindElement == 0 ? m_Left : m_Right;
        m_Ahead = behindElement == 0 ? m_Right : m_Left;
        U shared = {1, 4, 7, 10}, e0 = {0}, e1 = {1};
        signed char c0 = static_cast<signed char>(leftFace + 1), c1 = static_cast<signed char>(rightFace + 1);
        const gml_CellGI* front = m_Shared->PtrFrontCell();
        const gml_CellGI* back = m_Shared->PtrBackCell();
        const gml_CellGI* cellOf[2] = {frontElement == 0 ? front : back, frontElement == 0 ? back : front};
        auto* faces = new msh_DiscreteFaceArray();
        faces->Append(new msh_DiscreteFace(m_Shared, cellOf[0], 4, 1, shared.data(), e0.data(), &c0));
        faces->Append(new msh_DiscreteFace(m_Shared, cellOf[1], 4, 1, shared.data(), e1.data(), &c1));
        mesh->SetDfl(faces);
        m_BehindCell = cellOf[behindElement];
        m_BehindFace = behindElement == 0 ? std::pair{leftFace, 0u} : std::pair{rightFace, 1u};
        m_Mesh = mesh.get();
        m_List.SetMesh(1000, mesh.release());
    }
    void TearDown() override {
        bas_Basis::Instance().SetCurrent(nullptr);
        std::filesystem::remove(m_Path);
        msh_finalize(m_Counter);
    }

    // The script's call on the face object of the instance's face.
    std::unique_ptr<omu_Primitive> Ask(unsigned instance, const gml_FaceGI& face, const char* method, const char* side) {
        brp_FaceInterfaceObj object(part, brp_MakeSeqHit(brp_HitRecord::FACE, static_cast<int>(instance), face.GetGdyGCId() - 1, false));
        omu_Arguments args;
        if (side) args.Add("faceSide", new omu_PrimString(side));
        return object.CallMethod(method, args);
    }
    // The codes of a sequence's items, checking their instance and script type.
    static U Codes(const omu_Primitive* result, const char* itemType) {
        const auto* seq = dynamic_cast<const mes_SeqIntObj*>(result);
        if (!seq) {
            ADD_FAILURE() << "not a mesh sequence";
            return {};
        }
        EXPECT_STREQ(seq->ItemTypeName(), itemType);
        U out;
        for (int i = 0; i < seq->Length(); ++i) {
            const std::optional<bmg_HitRecord> r = seq->ItemRecord(i);
            if (!r) {
                ADD_FAILURE() << "item " << i << " has no mesh";
                continue;
            }
            EXPECT_EQ(r->InstanceId(), 1000u);
            out.push_back(r->Index());
        }
        if (seq->Length() > 0) {
            std::unique_ptr<omu_Primitive> first(seq->Index(0));
            EXPECT_TRUE(first && first->TypeString() == itemType);
        }
        return out;
    }

    int m_Counter = 0;
    std::string m_Path;
    ftr_FeatureList m_List;
    std::shared_ptr<ftr_PrimaryObject> m_Part;
    brp_Owner part;
    const gml_GeometricModel* m_Model = nullptr;
    const gml_FaceGI* m_Shared = nullptr;
    const gml_FaceGI* m_Outer = nullptr;
    unsigned m_Left = 0, m_Right = 0, m_Behind = 0, m_Ahead = 0;
    msh_Mesh* m_Mesh = nullptr;
    const gml_CellGI* m_BehindCell = nullptr;
    std::pair<unsigned, unsigned> m_BehindFace;  // face number, element
};

TEST_F(MshFaceMeshQuery, TheModuleInstallsTheFaceObjectsMeshQuery) {
    EXPECT_EQ(brp_GetFaceMeshQuery(), &msh_FaceMeshEntities);
}

TEST_F(MshFaceMeshQuery, ElementFacesAndNodesOfEachSide) {
    const U nodes = {1, 4, 7, 10};
    struct Case {
        const char* side;
        U faces;
    };
    for (const Case& c : {Case{"SIDE1", {m_Behind}}, Case{"SIDE2", {m_Ahead}}, Case{"BOTH_SIDES", {m_Left, m_Right}},
                          Case{"NONE", {m_Left, m_Right}}, Case{nullptr, {m_Left, m_Right}}}) {
        const std::string what = c.side ? c.side : "default";
        U expected = c.faces;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Codes(Ask(1000, *m_Shared, "getElementFaces", c.side).get(), "MeshFace"), expected) << what;
        // Both hexahedra's faces on the shared face hold the same four nodes.
        EXPECT_EQ(Codes(Ask(1000, *m_Shared, "getNodes", c.side).get(), "MeshNode"), nodes) << what;
    }
    EXPECT_NE(m_Behind, m_Ahead);
}

TEST_F(MshFaceMeshQuery, OnlyTheMeshedSideHasNodes) {
    // Only the element behind the face keeps its association with it.
    U shared = {1, 4, 7, 10}, element = {m_BehindFace.second};
    signed char code = static_cast<signed char>(m_BehindFace.first + 1);
    auto* faces = new msh_DiscreteFaceArray();
    faces->Append(new msh_DiscreteFace(m_Shared, m_BehindCell, 4, 1, shared.data(), element.data(), &code));
    m_Mesh->SetDfl(faces);
    EXPECT_EQ(Codes(Ask(1000, *m_Shared, "getNodes", "SIDE1").get(), "MeshNode"), shared);
    EXPECT_EQ(Codes(Ask(1000, *m_Shared, "getNodes", "SIDE2").get(), "MeshNode"), U{});
    EXPECT_EQ(Codes(Ask(1000, *m_Shared, "getNodes", nullptr).get(), "MeshNode"), shared);
    EXPECT_EQ(Codes(Ask(1000, *m_Shared, "getElementFaces", "SIDE2").get(), "MeshFace"), U{});
    EXPECT_EQ(Codes(Ask(1000, *m_Shared, "getElementFaces", "BOTH_SIDES").get(), "MeshFace"), U{m_Behind});
}

TEST_F(MshFaceMeshQuery, AFaceTheMeshDoesNotCoverGivesAnEmptySequence) {
    EXPECT_EQ(Codes(Ask(1000, *m_Outer, "getElementFaces", nullptr).get(), "MeshFace"), U{});
    EXPECT_EQ(Codes(Ask(1000, *m_Outer, "getNodes", "SIDE1").get(), "MeshNode"), U{});
}

TEST_F(MshFaceMeshQuery, WithoutAMeshThereIsNoValue) {
    // The instance has the geometry but no mesh of its own.
    const gml_FaceGI* face = vtp_fixtures::FaceContaining(*brp_ConstGetGM(&m_List.ConstEvaluatedRep(), kInst), gsl_Point(4, 5, 5));
    ASSERT_NE(face, nullptr);
    for (const char* method : {"getElementFaces", "getNodes"}) {
        const auto result = Ask(kInst, *face, method, "BOTH_SIDES");
        EXPECT_TRUE(!result || dynamic_cast<const omu_PrimNone*>(result.get())) << method;
    }
    // Nor for the part once its mesh is gone, nor for a face id the model lacks.
    EXPECT_EQ(msh_FaceMeshEntities(part, 1000, m_Model->NumberOfFaces() + 1, 116, false), nullptr);
    m_List.SetMesh(1000, nullptr);
    EXPECT_EQ(msh_FaceMeshEntities(part, 1000, m_Shared->GetGdyGCId(), 116, false), nullptr);
    EXPECT_EQ(msh_FaceMeshEntities(part, 1000, m_Shared->GetGdyGCId(), 106, true), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
