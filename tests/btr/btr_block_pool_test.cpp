#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "bgm/impl/bgm_TriElemInfo.h"
#include "btr/impl/btr_BlockPool.h"
#include "btr/impl/btr_Element.h"
#include "btr/impl/btr_Mesh.h"

namespace CAE_TEST_FILE {

namespace {

// Blocks are distinct, aligned for an object of their size (whose alignment divides it) and
// writable across several slabs; a freed block is handed out again, also one whose link sits
// off a pointer's alignment; the slabs go back once the last block is freed, and the pool
// starts afresh after.
TEST(BtrBlockPool, BlocksAcrossSlabsReuseAndRelease) {
    btr_BlockPool pool(20);
    EXPECT_EQ(pool.BlockSize(), 20u);
    EXPECT_EQ(btr_BlockPool(4).BlockSize(), sizeof(void*));
    std::vector<void*> blocks;
    for (int i = 0; i < 10000; ++i) {
        void* b = pool.Allocate();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 4u, 0u);
        std::fill_n(static_cast<char*>(b), 20, static_cast<char>(i));
        blocks.push_back(b);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(static_cast<char*>(blocks[i])[0], static_cast<char>(i));
        ASSERT_EQ(static_cast<char*>(blocks[i])[19], static_cast<char>(i));
    }
    // Neighbouring blocks do not overlap, and freed blocks come back last freed first.
    EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 20);
    pool.Release(blocks[1]);
    pool.Release(blocks[2]);
    EXPECT_EQ(pool.Allocate(), blocks[2]);
    EXPECT_EQ(pool.Allocate(), blocks[1]);
    EXPECT_EQ(pool.Live(), 10000u);
    EXPECT_GT(pool.Slabs(), 1u);

    void* freed = blocks[1234];
    pool.Release(freed);
    EXPECT_EQ(pool.Allocate(), freed);

    for (void* b : blocks) pool.Release(b);
    EXPECT_EQ(pool.Live(), 0u);
    EXPECT_EQ(pool.Slabs(), 0u);
    pool.Release(nullptr);
    void* again = pool.Allocate();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(pool.Slabs(), 1u);
    pool.Release(again);
}

// A class's own allocation: its objects come from the pool of its size and go back to it when
// the mesh that owns them is deleted; a derived class of another size is not taken from it.
struct WiderInfo : bgm_TriElemInfo {
    double extra[4] = {1, 2, 3, 4};
};

TEST(BtrBlockPool, MeshObjectsComeFromThePools) {
    btr_BlockPool& elements = btr_BlockPool::Of<sizeof(btr_Element)>();
    const std::size_t before = elements.Live();
    {
        btr_Mesh mesh(0, 0);
        for (int i = 0; i < 3; ++i) mesh.AddNode(new btr_Node(i, i % 2, 0));
        for (int i = 0; i < 500; ++i) mesh.AddElement(new btr_Element(0, 1, 2));
        EXPECT_EQ(elements.Live(), before + 500);
        mesh.DeleteElement(7);
        EXPECT_EQ(elements.Live(), before + 499);
    }
    EXPECT_EQ(elements.Live(), before);

    btr_BlockPool& infos = btr_BlockPool::Of<sizeof(bgm_TriElemInfo)>();
    const std::size_t infosBefore = infos.Live();
    bgm_TriElemInfo* wide = new WiderInfo;
    EXPECT_EQ(infos.Live(), infosBefore);
    delete wide;
    bgm_TriElemInfo* plain = new bgm_TriElemInfo(1, 2, 3);
    EXPECT_EQ(infos.Live(), infosBefore + 1);
    delete plain;
    EXPECT_EQ(infos.Live(), infosBefore);
}

}  // namespace

}  // namespace CAE_TEST_FILE
