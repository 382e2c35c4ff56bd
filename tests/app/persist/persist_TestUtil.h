#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "fixtures/persist_classes.h"

inline std::vector<std::string>& tst_TempFiles() {
    static std::vector<std::string> files;
    return files;
}

// A fresh file path in the test's temporary folder (old files and journals removed); the files
// are removed again when the test ends.
inline std::string tst_TempPath(const std::string& stem) {
    const std::string path = ::testing::TempDir() + "cae_persist_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
    tst_TempFiles().push_back(path);
    return path;
}

inline std::string tst_ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void tst_WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A model with every kind of attribute: a derived root, a child shared by two owners, an owned
// child, a list held by two objects, a point list and a blob with zero bytes inside.
inline std::unique_ptr<tst_Derived> tst_MakeModel(int children = 3) {
    auto root = std::make_unique<tst_Derived>(1, "root");
    root->value = 2.5;
    root->f = 1.25f;
    root->u = 4000000000u;
    root->flag = true;
    root->blob = std::string("kernel\0data\xff", 12);
    root->points.Items() = {tst_Point(1, 2, 3), tst_Point(-4, 5.5, 1e-300)};
    root->list.Items() = {3, -1, 2147483647};
    cow_CountedHld<tst_Node> shared(new tst_Node(7, "shared"));
    shared->value = -0.125;
    root->shared = shared;
    root->owned = std::make_unique<tst_Node>(8, "owned");
    root->owned->shared = shared;
    root->owned->list = root->list;  // same list uid: stored once
    tst_Node* tail = root->owned.get();
    for (int i = 0; i < children; ++i) {
        tail->owned = std::make_unique<tst_Node>(100 + i, "child" + std::to_string(i));
        tail->owned->value = i * 0.5;
        tail->owned->list.Items() = {i, i * i};
        tail = tail->owned.get();
    }
    return root;
}

class PersistTest : public ::testing::Test {
protected:
    void SetUp() override { tst_RegisterClasses(); }
    void TearDown() override {
        for (const std::string& f : tst_TempFiles()) {
            std::error_code ec;
            std::filesystem::remove(f, ec);
            std::filesystem::remove(f + "-journal", ec);
        }
        tst_TempFiles().clear();
    }
};
