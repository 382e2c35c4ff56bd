#pragma once
// Shared helpers of the discrete-entity tests: the started module over the shared block, a plain
// entity that keeps the base behaviour, list builders, the debug-printer capture and the mutation
// of stored records.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_List.h"
#include "app/nex/nex_Exception.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"

namespace msh_test {

// A test with the mesh module started and the model of the shared block.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        msh_initialize(m_Counter);
        vtp_fixtures::Start();
        m_Block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(m_Block);
    }
    void TearDown() override { msh_finalize(m_Counter); }

    int m_Counter = 0;
    std::unique_ptr<gml_GeometricModel> m_Block;
};

// The same with a model-database file of its own (removed before and after the test).
class BlockStoreTest : public BlockTest {
protected:
    void SetUp() override {
        BlockTest::SetUp();
        m_Path = (std::filesystem::temp_directory_path() / ("msh_store_" + std::to_string(::getpid()) + ".mdb"))
                     .string();
        std::filesystem::remove(m_Path);
    }
    void TearDown() override {
        std::filesystem::remove(m_Path);
        BlockTest::TearDown();
    }

    std::string m_Path;
};

// An entity with the base's behaviour and a stored component index.
class PlainEntity : public msh_DiscreteEntity {
public:
    explicit PlainEntity(std::vector<unsigned> nodes = {}, std::vector<unsigned> elements = {}, int gc = 0)
        : msh_DiscreteEntity(nullptr, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                             nodes.data(), elements.data()),
          m_Gc(gc) {}
    bool Rewire(const ftr_FeatureList*, unsigned) override { return true; }
    void UpdateIdFromPtr() override {}
    int GCId() const override { return m_Gc; }

private:
    int m_Gc;
};

inline std::vector<unsigned> Nodes(const msh_DiscreteEntity& e) {
    return std::vector<unsigned>(e.NodesIndices(), e.NodesIndices() + e.NumNodes());
}
inline std::vector<unsigned> Elements(const msh_DiscreteEntity& e) {
    return std::vector<unsigned>(e.ElementsIndices(), e.ElementsIndices() + e.NumElements());
}
inline cow_List<int> List(std::initializer_list<int> items) { return cow_List<int>(items); }
// The identity map over n indices with the given entries changed.
inline cow_List<int> Map(int n, std::initializer_list<std::pair<int, int>> changes = {}) {
    cow_List<int> m;
    for (int i = 0; i < n; ++i) m.Append(i);
    for (const auto& c : changes) m.Set(c.first, c.second);
    return m;
}

// Captures the debug printer and sets debug flag 800 for the scope.
class DebugCapture {
public:
    explicit DebugCapture(int level) : m_Old(pnt_debugPrint.rdbuf(m_Out.rdbuf())) {
        typ_DebugFlags::SetDebugFlags(800, level);
    }
    ~DebugCapture() {
        pnt_debugPrint.rdbuf(m_Old);
        typ_DebugFlags::SetDebugFlags(800, 0);
    }
    std::string Text() const { return m_Out.str(); }

private:
    std::ostringstream m_Out;
    std::streambuf* m_Old;
};

// In written records: appends one integer to the stored list that the attribute `field` of the
// first record of the type refers to (its count follows). False when there is no such list.
inline bool GrowStoredList(std::vector<cls_Record>& records, std::uint32_t typeId, const char* field) {
    for (cls_Record& r : records) {
        if (r.typeId != typeId) continue;
        const cls_Value* ref = r.Find(field);
        if (!ref) return false;
        for (cls_Record& list : records) {
            if (list.uid != ref->GetRef().oid) continue;
            list.Find(cls_ItemsField)->Items().push_back(cls_Value::MakeInt(1));
            list.Set(cls_CountField, cls_Value::MakeUint(list.Find(cls_ItemsField)->Items().size()));
            return true;
        }
        return false;
    }
    return false;
}

// For each of the mesh's first `count` discrete faces (boundary faces of a cell), a domain face
// on the same face with the same lists appended to its face array, and an interface list pairing
// each boundary face (first) with its domain face.
inline void PairWithDomainFaces(msh_Mesh& mesh, unsigned count) {
    msh_DiscreteFaceArray* dfl = mesh.Dfl();
    const unsigned before = dfl->NumDEntities();
    for (unsigned i = 0; i < count; ++i) {
        const msh_DiscreteFace* b = dfl->GetDiscreteFace(i);
        dfl->Append(new msh_DiscreteFace(b->GFace(), b->NumNodes(), b->NumElements(), b->NodesIndices(),
                                         b->ElementsIndices()));
    }
    auto* list = new msh_InterfaceList(count);
    for (unsigned i = 0; i < count; ++i) list->AddInterface(dfl->GetDiscreteFace(i), dfl->GetDiscreteFace(before + i));
    mesh.SetIncompatibleFaces(list);
}

// Mutates `count` random fields of the records: small or huge numbers, a name no table knows,
// references to other records of the set, lists one entry shorter or longer or with an entry
// changed, and emptied fields.
inline void MutateRecords(std::vector<cls_Record>& records, const std::vector<cls_Record>& pristine,
                          const char* unknownName, std::mt19937& rng, int count) {
    for (int m = 0; m < count; ++m) {
        cls_Record& r = records[rng() % records.size()];
        if (r.fields.empty()) continue;
        cls_Value& v = r.fields[rng() % r.fields.size()].second;
        switch (rng() % 8) {
            case 0: v = cls_Value::MakeInt(static_cast<std::int64_t>(rng() % 64) - 8); break;
            case 1: v = cls_Value::MakeText(unknownName); break;
            case 2: {
                const cls_Record& target = pristine[rng() % pristine.size()];
                v = cls_Value::MakeRef(target.typeId, target.uid);
                break;
            }
            case 3:
                if (v.GetKind() == cls_Value::List && !v.Items().empty()) v.Items().pop_back();
                break;
            case 4:
                if (v.GetKind() == cls_Value::List) v.Items().push_back(cls_Value::MakeInt(rng() % 100));
                break;
            case 5: v = cls_Value::MakeUint(0xFFFFFFFFu); break;
            case 6:
                if (v.GetKind() == cls_Value::List && !v.Items().empty())
                    v.Items()[rng() % v.Items().size()] = cls_Value::MakeInt(static_cast<std::int64_t>(rng() % 40) - 4);
                break;
            default: v = cls_Value(); break;
        }
    }
}

// Reads `rounds` mutated copies of the records (one to three mutations each); counts the reads
// that were accepted and those refused with the application's exception (anything else, or a
// crash, fails the test run).
struct FuzzCounts {
    int accepted = 0;
    int rejected = 0;
};
inline FuzzCounts FuzzRecords(const std::vector<cls_Record>& pristine, const char* unknownName, unsigned seed,
                              int rounds, const std::function<void(const std::vector<cls_Record>&)>& read) {
    std::mt19937 rng(seed);
    FuzzCounts counts;
    for (int round = 0; round < rounds; ++round) {
        std::vector<cls_Record> records = pristine;
        MutateRecords(records, pristine, unknownName, rng, 1 + round % 3);
        try {
            read(records);
            ++counts.accepted;
        } catch (const nex_Exception&) {
            ++counts.rejected;
        }
    }
    return counts;
}

// The records of one write, kept in memory; they may be changed before they are read back.
struct Saved {
    std::vector<cls_Record> records;
    cls_Ref root;

    template <class T>
    static Saved Of(const T& object) {
        Saved saved;
        cls_WriteSession session;
        object.DBWrite(session.RootVisitor("root"));
        saved.root = session.Roots().at(0).ref;
        for (const cls_Record* r : session.Records()) saved.records.push_back(*r);
        return saved;
    }
    cls_Record* OfType(std::uint32_t typeId) {
        for (cls_Record& r : records)
            if (r.typeId == typeId) return &r;
        return nullptr;
    }
    // Reads the root back (older versions upgraded as a database does), expecting type T.
    template <class T>
    T* Read() const {
        auto source = std::make_shared<cls_MemoryRecordSource>();
        for (const cls_Record& r : records) source->Put(std::make_shared<cls_Record>(r));
        auto session = std::make_shared<cls_ReadSession>(source);
        return static_cast<T*>(session->CreateObject(root, T::TypeId(), 0, "root"));
    }
};

// Two eight-node hexahedra over [0, 4] and [4, 10] x [0, 10]^2 (nodes i + 3 (j + 2 k) at
// x = 0, 4, 10, y = 10 j, z = 10 k), node records INTERNAL.
inline std::unique_ptr<msh_Mesh> TwoHexes() {
    const float xs[3] = {0, 4, 10};
    auto* nodes = new msh_NodeData(12u, 1.5);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (float x : xs) nodes->Append(x, 10.0f * j, 10.0f * k, INTERNAL);
    auto node = [](int i, int j, int k) { return i + 3 * (j + 2 * k); };
    std::vector<int> rows;
    for (int i = 0; i < 2; ++i)
        for (int n : {node(i, 0, 0), node(i + 1, 0, 0), node(i + 1, 1, 0), node(i, 1, 0), node(i, 0, 1),
                      node(i + 1, 0, 1), node(i + 1, 1, 1), node(i, 1, 1)})
            rows.push_back(n);
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(2, "C3D8", rows.data(), 8)};
    return std::make_unique<msh_Mesh>(0u, nodes, new bme_ElementData(1, classes), nullptr);
}

// The top face (z = 10) of the block [0, 10]^3, its coedge along y = 0 and that coedge's
// partner on the front face; nulls where the model lacks them.
struct BlockTopEdge {
    const gml_FaceGI* top = nullptr;
    const gml_CoedgeGI* edge = nullptr;
    const gml_CoedgeGI* partner = nullptr;
};
inline BlockTopEdge FindBlockTopEdge(const gml_GeometricModel& block) {
    BlockTopEdge out;
    out.top = vtp_fixtures::FaceContaining(block, gsl_Point(5, 5, 10));
    if (!out.top) return out;
    out.edge = vtp_fixtures::CoedgeFromTo(block, gsl_Point(0, 0, 10), gsl_Point(10, 0, 10), out.top);
    if (!out.edge) out.edge = vtp_fixtures::CoedgeFromTo(block, gsl_Point(10, 0, 10), gsl_Point(0, 0, 10), out.top);
    if (out.edge) out.partner = out.edge->NextOnEdge();
    return out;
}

// BlockTest with the block's top face, its coedge along y = 0 and that coedge's partner.
class BlockTopEdgeTest : public BlockTest {
protected:
    void SetUp() override {
        BlockTest::SetUp();
        if (HasFatalFailure()) return;
        const BlockTopEdge found = FindBlockTopEdge(*m_Block);
        m_Top = found.top;
        m_Edge = found.edge;
        m_Partner = found.partner;
        ASSERT_TRUE(m_Top && m_Edge);
        ASSERT_TRUE(m_Partner && m_Partner != m_Edge);
    }

    const gml_FaceGI* m_Top = nullptr;
    const gml_CoedgeGI* m_Edge = nullptr;
    const gml_CoedgeGI* m_Partner = nullptr;
};

// The seamed cylindrical sheet's seam coedge (a coedge whose partner lies on the same face) and
// its other coedges (the free circles).
struct SheetSeam {
    const gml_CoedgeGI* seam = nullptr;
    std::vector<const gml_CoedgeGI*> circles;
};
inline SheetSeam FindSheetSeam(const gml_GeometricModel& sheet) {
    SheetSeam out;
    for (int i = 1; i <= sheet.GetComps(COEDGE_TYPE).length(); ++i) {
        const gml_CoedgeGI* c = sheet.GetCoedge(i);
        const gml_CoedgeGI* next = c->NextOnEdge();
        if (next && next != c && next->GetFacePtr() == c->GetFacePtr()) {
            if (!out.seam) out.seam = c;
        } else {
            out.circles.push_back(c);
        }
    }
    return out;
}

}  // namespace msh_test
