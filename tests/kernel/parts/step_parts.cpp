#include "kernel/parts/step_parts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>

namespace step_parts {

std::string parts_dir() {
    if (const char* env = std::getenv("CAE_PARTS_DIR")) return env;
    return CAE_PARTS_DIR;
}

TopoDS_Shape read_step(const std::string& path) {
    STEPControl_Reader rd;
    if (rd.ReadFile(path.c_str()) != IFSelect_RetDone) {
        ADD_FAILURE() << "cannot read " << path;
        return TopoDS_Shape();
    }
    EXPECT_GT(rd.TransferRoots(), 0) << path;
    return rd.OneShape();
}

double solids_volume(const TopoDS_Shape& s) {
    double v = 0.0;
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
        GProp_GProps g;
        BRepGProp::VolumeProperties(ex.Current(), g);
        v += g.Mass();
    }
    return v;
}

std::string test_name(const std::string& file) {
    std::string n = std::filesystem::path(file).stem().string();
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

std::vector<const char*> for_this_build(std::initializer_list<const char*> all, std::initializer_list<const char*> sanitized) {
    if (!kSanitized) return std::vector<const char*>(all);
    std::vector<const char*> out;
    for (const char* s : sanitized) {
        bool listed = false;
        for (const char* a : all) listed = listed || std::string(a) == s;
        // A part of the subset that the whole table lacks is a slip in the table, not a part to
        // run under the sanitizers alone (the tables are made before any test runs).
        if (!listed) {
            std::fprintf(stderr, "%s is in the sanitizers' subset but not in the table\n", s);
            std::abort();
        }
        out.push_back(s);
    }
    return out;
}

}  // namespace step_parts
