#pragma once
// Shared pieces of the part-mesh tests: a stored part mesh whose re-association the test
// steers, small meshes, and a feature list with the part-mesh module started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteSession.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "gme/gme_TestMeshes.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshUndoStack.h"
#include "mes/impl/mes_EvaluatedMesh.h"

// A stored mesh of the part kind given: re-association answers what the test sets and is counted.
class tst_PartMesh : public gme_Mesh {
public:
    explicit tst_PartMesh(bme_MeshType type, const char* elemType = "C3D8R") : gme_Mesh(Base(type, elemType), 0u) {}
    tst_PartMesh(const tst_PartMesh& other) : gme_Mesh(other, 0u) {}
    explicit tst_PartMesh(const cls_ReadVisitor& v) : gme_Mesh(cls_ReadVisitor(v)), m_Uid(v.GetUid()) {}

    bme_Mesh* Clone() const override { return new tst_PartMesh(*this); }
    bool RewireMesh(ftr_FeatureList*, unsigned id) override {
        ++s_Rewires;
        s_LastId = id;
        return s_RewireOk;
    }
    bool UpdateElemGeomSense() override {
        ++s_Orients;
        return false;
    }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& v) const override {
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        cls_WriteVisitor base(v, gme_Mesh::TypeId());
        gme_Mesh::DBWrite(base);
    }
    // Component 0x7F10 is used by no module.
    static constexpr std::uint32_t TypeId() { return 0x7F100001u; }
    static void Register() {
        static const typ_Entry table[2] = {{0, 0u, nullptr}, {7, gme_Mesh::TypeId(), "tst_PartMesh"}};
        typ_ArchCompTable::InsertEntry(0x7F10, typ_ArchCompEntry(table, 2));
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&tst_PartMesh::Build, 2);
    }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<tst_PartMesh>("tst_PartMesh", 1, gme_Mesh::TypeId()));
    }
    static void Reset() {
        s_Rewires = 0;
        s_Orients = 0;
        s_LastId = 0;
        s_RewireOk = true;
    }

    static inline int s_Rewires = 0;
    static inline int s_Orients = 0;
    static inline unsigned s_LastId = 0;
    static inline bool s_RewireOk = true;

private:
    static bme_Mesh Base(bme_MeshType type, const char* elemType) {
        std::unique_ptr<gme_Mesh> m = tst_GmeMesh(tst_UnitCube(), {{elemType, {0, 1, 2, 3, 4, 5, 6, 7}}});
        bme_Mesh copy(*m);
        copy.SetMeshType(type);
        return copy;
    }
    cls_Uid m_Uid;
};

// Starts the mesh base and the part-mesh module for each test; removes the files it made.
class MesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gme_initialize(m_Counter);
        mes_initialize(m_Counter);
        tst_PartMesh::Register();
        tst_PartMesh::Reset();
        gme_MeshUndoStack::Instance().Reset();
    }
    void TearDown() override {
        gme_MeshUndoStack::Instance().Reset();
        mes_finalize(m_Counter);
        gme_finalize(m_Counter);
        for (const std::string& p : m_Paths) std::filesystem::remove(p);
    }
    std::string TempPath(const std::string& stem) {
        const std::string p = ::testing::TempDir() + "cae_mes_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
        std::filesystem::remove(p);
        m_Paths.push_back(p);
        return p;
    }
    // A new instance of the list holding an empty evaluated mesh; the evaluated mesh.
    static mes_EvaluatedMesh* AddEvaluatedMesh(ftr_FeatureList& list, int id) {
        list.AddInstance(static_cast<unsigned>(id), bdo_Theory());
        auto* evaluated = new mes_EvaluatedMesh(id);
        list.EvaluatedRep().SetData(static_cast<unsigned>(id), evaluated);
        return evaluated;
    }

    int m_Counter = 0;
    std::vector<std::string> m_Paths;
};

// Records written in memory and read back as a model database does (older versions upgraded).
struct tst_Saved {
    std::vector<cls_Record> records;
    std::vector<cls_Ref> roots;

    static tst_Saved Of(const std::vector<const mes_EvaluatedMesh*>& objects) {
        tst_Saved saved;
        cls_WriteSession session;
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i]->DBWrite(session.RootVisitor("root" + std::to_string(i)));
        for (const auto& r : session.Roots()) saved.roots.push_back(r.ref);
        for (const cls_Record* r : session.Records()) saved.records.push_back(*r);
        return saved;
    }
    cls_Record* OfType(std::uint32_t typeId) {
        for (cls_Record& r : records)
            if (r.typeId == typeId) return &r;
        return nullptr;
    }
    // Reads every root in one session.
    std::vector<std::unique_ptr<mes_EvaluatedMesh>> Read() const {
        auto source = std::make_shared<cls_MemoryRecordSource>();
        for (const cls_Record& r : records) source->Put(std::make_shared<cls_Record>(r));
        auto session = std::make_shared<cls_ReadSession>(source);
        std::vector<std::unique_ptr<mes_EvaluatedMesh>> out;
        for (const cls_Ref& root : roots)
            out.emplace_back(static_cast<mes_EvaluatedMesh*>(session->CreateObject(root, mes_EvaluatedMesh::TypeId(), 0, "root")));
        return out;
    }
};
