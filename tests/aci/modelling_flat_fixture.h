#pragma once
// The fixture of the flat-interface modelling and repair tests: the modeller started with the
// attribute classes, the current error cleared and a modelling step begun (new persistent ids
// numbered from 1) before each test; afterwards no call depth or bulletin board is left open and
// every body the test kept is deleted.

#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "attrib_test_util.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

class ModellingFlatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        cax_ClearError();
        aci_ModOp::SetCurrent(1);
    }
    void TearDown() override {
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
        for (BODY* b : bodies)
            if (!b->is_deleted()) api_del_entity(b);
    }
    // Deleted after the test (unless the test deleted it); null passes through.
    BODY* Keep(BODY* b) {
        if (b) bodies.push_back(b);
        return b;
    }
    std::vector<BODY*> bodies;
};

// A new flat list of the kernel list's items (released by the test).
inline cax_ENTITY_LIST Flat(const ENTITY_LIST& list) {
    cax_ENTITY_LIST out{nullptr, 0};
    Cax(list, &out);
    return out;
}
