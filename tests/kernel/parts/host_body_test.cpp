// The entry for bodies made outside the library: a host's shape becomes a body, and what is not
// a part is refused with the kernel's error and no body.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"

namespace {

class HostBody : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_F(HostBody, ASolidBecomesABodyOfTheSameShape) {
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        int faces;
        double volume;
    };
    const Case cases[] = {
        {"box", BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape(), 6, 24.0},
        {"cylinder", BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape(), 3, 2.0 * M_PI},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BODY* body = nullptr;
        const outcome result = api_body_from_host_shape(k.shape, body);
        ASSERT_TRUE(result.ok()) << result.error_number();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::FACE), k.faces);
        EXPECT_NEAR(kernel_fixtures::volume_of(body), k.volume, 1e-6 * k.volume);
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

TEST_F(HostBody, WhatIsNoPartIsRefusedWithoutABody) {
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        err_mess_type error;
    };
    const Case cases[] = {
        {"null shape", TopoDS_Shape(), kernel_err::NULL_ENTITY},
        {"a lone vertex", BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape(), kernel_err::BAD_ARGUMENT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BODY* body = reinterpret_cast<BODY*>(0x1);  // overwritten with null
        const outcome result = api_body_from_host_shape(k.shape, body);
        EXPECT_EQ(result.error_number(), k.error);
        EXPECT_EQ(body, nullptr);
    }
}

}  // namespace
