// The mesh module's start-up: its type table and the stored layouts it registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "gme/impl/gme_Mesh.h"
#include "msh/impl/msh_NodeData.h"

namespace {

TEST(MshModule, TypeTableAndStoredLayouts) {
    int counter = 0;
    msh_initialize(counter);
    EXPECT_STREQ(typ_ArchCompTable::ClassName(msh_NodeData::TypeId()), "msh_NodeData");
    EXPECT_STREQ(typ_ArchCompTable::ClassName(msh_Node::TypeId()), "msh_Node");
    EXPECT_STREQ(typ_ArchCompTable::ClassName((800u << 16) | 20u), "msh_Reinforcement");
    EXPECT_TRUE(nex_canDynamicCastPtr(bme_NodeData::TypeId(), msh_NodeData::TypeId()));
    EXPECT_TRUE(nex_canDynamicCastPtr(gme_Mesh::TypeId(), (800u << 16) | 12u));  // msh_Mesh2D
    EXPECT_TRUE(nex_canDynamicCastPtr((800u << 16) | 1u, (800u << 16) | 16u));    // cell is an entity

    cls_ClassRegistrar& registrar = cls_MetadataRegistrar::ClassRegistrar();
    const cls_ClassMetadata* nodes = registrar.Find(msh_NodeData::TypeId());
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->Name(), "msh_NodeData");
    EXPECT_EQ(nodes->Version(), 800u);
    EXPECT_EQ(nodes->BaseTypeId(), bme_NodeData::TypeId());
    struct Expected {
        const char* name;
        int index, type;
        unsigned argument;
        int collection;
    };
    for (const Expected& e : {Expected{"gr", 0, 10, 1u, 0}, Expected{"paramX", 1, 15, cls_ListTypeId, 53},
                              Expected{"paramY", 2, 15, cls_ListTypeId, 53}, Expected{"nodeType", 3, 15, cls_ListTypeId, 55},
                              Expected{"paramSet", 4, 15, cls_ListTypeId, 54}}) {
        const cls_AttributeInfo* a = nodes->FindAttribute(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->handle.Index(), e.index) << e.name;
        EXPECT_EQ(a->type, e.type) << e.name;
        EXPECT_EQ(a->typeArgument, e.argument) << e.name;
        EXPECT_EQ(a->collection, e.collection) << e.name;
    }
    const cls_ClassMetadata* point = registrar.Find(gsl_Point::TypeId());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Name(), "gsl_Point");
    for (const char* axis : {"x", "y", "z"}) {
        const cls_AttributeInfo* a = point->FindAttribute(axis);
        ASSERT_NE(a, nullptr) << axis;
        EXPECT_EQ(a->type, 10) << axis;
    }
    msh_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace
