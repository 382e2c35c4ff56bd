#include "kernel/parts/part_measures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "kernel/entity_list.h"
#include "kernel/io/save_restore.h"
#include "kernel/topology.h"

namespace part_measures {

double solid_volume(const TopoDS_Shape& s) {
    double v = 0.0;
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
        GProp_GProps g;
        BRepGProp::VolumeProperties(ex.Current(), g);
        v += g.Mass();
    }
    return v;
}

BODY* round_trip(BODY* b, bool text) {
    ENTITY_LIST out;
    out.add(b);
    FILE* fp = std::tmpfile();
    EXPECT_NE(fp, nullptr);
    if (!fp) return nullptr;
    EXPECT_TRUE(api_save_entity_list(fp, text, out).ok());
    std::rewind(fp);
    ENTITY_LIST back;
    const outcome o = api_restore_entity_list(fp, text, back);
    EXPECT_TRUE(o.ok()) << "restore failed: " << o.error_number();
    std::fclose(fp);
    for (ENTITY* e : back)
        if (is_BODY(e)) return static_cast<BODY*>(e);
    return nullptr;
}

}  // namespace part_measures
