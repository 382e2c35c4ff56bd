#pragma once
// Helpers of the geometry-set tests: hit arrays that own their records, a set class that lets a
// test reach its descriptors, and a scratch model-database path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "fixtures/rgn_part_list.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"

namespace rgn_test {

// Hit arrays (vertices, edges, faces, cells, reference points) over records they own.
struct Hits {
    std::vector<std::unique_ptr<gdy_HitRecord>> owned;
    rgnF_HitArray v, e, f, c, r;

    // A hit on the component of the instance (side 116 unless given).
    brp_HitRecord* Add(rgnF_HitArray& array, const gml_GeometricComponent* gc, unsigned instance,
                       bool excluded = false, int side = gdy_HitRecord::kNoSurfType) {
        auto* hit = new brp_HitRecord(gc, instance, side);
        hit->SetExcludedLowerDimEntity(excluded);
        Own(array, hit);
        return hit;
    }
    void AddRefPoint(int feature, int instance) { Own(r, new brp_RefHitRecord(feature, instance, 0.0f)); }
    void Own(rgnF_HitArray& array, gdy_HitRecord* record) {
        owned.emplace_back(record);
        array.append(static_cast<void*>(record));
    }
};

// A geometry set whose descriptors a test may change.
class Set : public rgnF_GeomSet {
public:
    using rgnF_GeomSet::rgnF_GeomSet;
    geu_EdgeDescriptor* EdgeAt(int i) { return m_Edges.at(static_cast<std::size_t>(i)).get(); }
    geu_FaceDescriptor* FaceAt(int i) { return m_Faces.at(static_cast<std::size_t>(i)).get(); }
    void NullFace(int i) { m_Faces.at(static_cast<std::size_t>(i)).reset(); }
    void SetNames(const rgnF_NameMap& names) { m_Names = names; }
};

// A names map of single names by key.
inline rgnF_NameMap Names(std::initializer_list<std::pair<int, const char*>> entries) {
    rgnF_NameMap names;
    for (const auto& [key, name] : entries) names.Insert(key, cow_List<cow_String>{cow_String(name)});
    return names;
}

// A fresh database path for one test (removed by the caller's TearDown through Paths).
inline std::string DbPath(const char* tag) {
    return ::testing::TempDir() + "cae_rgn_" + tag + "_" + std::to_string(::getpid()) + ".mdb";
}

// A test over the part list of the imprinted plate (skipped when the kernel refuses the plate),
// with scratch database paths that are removed after the test.
class PlateTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = rgn_fixtures::MakePartList();
        if (!p.Ok()) GTEST_SKIP() << "the kernel refused the plate";
        list = p.list.get();
    }
    void TearDown() override {
        for (const std::string& path : m_Paths) std::filesystem::remove(path);
    }
    std::string Path(const char* tag) {
        m_Paths.push_back(DbPath(tag));
        std::filesystem::remove(m_Paths.back());
        return m_Paths.back();
    }

    rgn_fixtures::PartList p;
    ftr_FeatureList* list = nullptr;

private:
    std::vector<std::string> m_Paths;
};

}  // namespace rgn_test
