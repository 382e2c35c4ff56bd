#pragma once
// What the reference suites share: a feature list whose part (instance 1000) holds a geometric
// model, lookups of its components, a model database file of the test's own, and the debug
// printer captured under flag 815.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Point.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/debug_capture.h"
#include "gml/impl/gml_InstanceGC.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;
class gml_VertexGI;
struct cax_BODY;

namespace gmu_test {

enum class Body {
    Block,          // [0, 10]^3
    BlockTopSplit,  // the block with its top face split at x = 3
    Sheet,          // a cylindrical sheet of radius 2, height 3, closed by a seam edge
};

// A feature list whose part has the model of the body (persistent ids given, facets made).
struct Part {
    explicit Part(Body body = Body::Block);
    ftr_FeatureList list;
    const gml_GeometricModel* model = nullptr;

    // The coedge from a to b (a to b only, or either way), optionally on the face.
    gml_BaseIGC<gml_CoedgeGI> Coedge(const gsl_Point& a, const gsl_Point& b, bool anyWay = true,
                                     const gml_FaceGI* face = nullptr) const;
    gml_BaseIGC<gml_VertexGI> Vertex(const gsl_Point& p) const;
    gml_BaseIGC<gml_FaceGI> Face(const gsl_Point& inside) const;
};

::testing::AssertionResult Near(const gsl_Point& p, double x, double y, double z, double tol = 1e-6);

// Debug flag 815 at a level for the object's life, the debug printer captured.
class Flag815 {
public:
    explicit Flag815(int level) : m_Old(typ_DebugFlags::GetDebugFlags(815)) { typ_DebugFlags::SetDebugFlags(815, level); }
    ~Flag815() { typ_DebugFlags::SetDebugFlags(815, m_Old); }
    std::string Text() const { return m_Capture.Text(); }

private:
    int m_Old;
    DebugCapture m_Capture;
};

// A model database file of the test's own, removed with the object.
class Mdb {
public:
    Mdb();
    ~Mdb() { std::filesystem::remove(m_Path); }
    // Writes one root through the writer, then reads it back as T (the caller owns it).
    template <class T>
    T* WriteAndRead(const std::function<void(const cls_WriteVisitor&)>& write) {
        std::filesystem::remove(m_Path);
        bas_Mdb::Create(m_Path)->Save({{"root", write}});
        return bas_Mdb::Open(m_Path)->template LoadRoot<T>("root");
    }
    template <class T, class S>
    T* RoundTrip(const S& object) {
        return WriteAndRead<T>([&](const cls_WriteVisitor& v) { object.DBWrite(v); });
    }

private:
    std::string m_Path;
};

}  // namespace gmu_test
