#pragma once
// What the datum suites share: a feature list whose part (instance 1000) has an evaluated datum
// store, records put straight into that store, and references to them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/typ/typ_DebugFlags.h"
#include "cae/impl/CAE_Module.h"
#include "dtm/ftr/impl/dtmF_Dot.h"
#include "dtm/ftr/impl/dtmF_Plane.h"
#include "dtm/ftr/impl/dtmF_StLine.h"

namespace dtm_test {

inline void StartModule() {
    static int counter = 0;
    if (counter == 0) dtmF_initialize(counter);
}

struct PartList {
    ftr_FeatureList list;
    ftr_EvaluatedDatum* store = nullptr;

    PartList() {
        StartModule();
        store = new ftr_EvaluatedDatum(1000);
        list.GetEvaluatedRep().SetData(1000, store);
    }
    // Records of datums that no feature of the list makes (ids from 500 on).
    void Point(unsigned id, double x, double y, double z) {
        store->AddPointDatum(dtu_DatumPoint(id, 1000, gsl_Point(x, y, z)));
    }
    void Axis(unsigned id, const gsl_Point& p, const gsl_Vector& d) { store->AddAxisDatum(dtu_DatumAxis(id, 1000, p, d)); }
    void Plane(unsigned id, const gsl_Point& p, const gsl_Vector& n) {
        store->AddPlaneDatum(dtu_DatumPlane(id, 1000, p, n));
    }
    // References to records of the store.
    dtmF_Dot* DotOf(unsigned id) const {
        const auto* r = dynamic_cast<const dtu_DatumPoint*>(store->GetDatum(id));
        return r ? new dtmF_Dot(*r, 1000) : nullptr;
    }
    dtmF_Plane* PlaneOf(unsigned id) const {
        const auto* r = dynamic_cast<const dtu_DatumPlane*>(store->GetDatum(id));
        return r ? new dtmF_Plane(*r, &list, 1000, false) : nullptr;
    }
    dtmF_StLine* LineOf(unsigned id) const {
        return new dtmF_StLine(list, dtf_HitRecord(dtu_DATUM_AXIS, id, 1000), false);
    }
};

// A model database file of the test's own, removed with the object.
class Mdb {
public:
    Mdb()
        : m_Path((std::filesystem::temp_directory_path() /
                  ("dtm_" + std::to_string(::getpid()) + "_" + std::to_string(++Counter()) + ".mdb"))
                     .string()) {}
    ~Mdb() { std::filesystem::remove(m_Path); }
    // Writes one root through the writer, then reads it back as T (the caller owns it).
    template <class T>
    T* WriteAndRead(const std::function<void(const cls_WriteVisitor&)>& write) {
        std::filesystem::remove(m_Path);
        bas_Mdb::Create(m_Path)->Save({{"root", write}});
        return bas_Mdb::Open(m_Path)->LoadRoot<T>("root");
    }
    template <class T, class S>
    T* RoundTrip(const S& object) {
        return WriteAndRead<T>([&](const cls_WriteVisitor& v) { object.DBWrite(v); });
    }
    const std::string& Path() const { return m_Path; }

private:
    static int& Counter() {
        static int n = 0;
        return n;
    }
    std::string m_Path;
};

inline ::testing::AssertionResult Near(const gsl_Point& p, double x, double y, double z, double tol = 1e-9) {
    if (std::fabs(p.X() - x) <= tol && std::fabs(p.Y() - y) <= tol && std::fabs(p.Z() - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.X() << ", " << p.Y() << ", " << p.Z() << ") is not (" << x << ", "
                                         << y << ", " << z << ")";
}
// Compares the direction cosines.
inline ::testing::AssertionResult Near(const gsl_Vector& v, double x, double y, double z, double tol = 1e-9) {
    return Near(gsl_Point(v.GetX(), v.GetY(), v.GetZ()), x, y, z, tol);
}

}  // namespace dtm_test

namespace dtm_test {

// Captures what is written to a stream for the object's lifetime.
class Capture {
public:
    explicit Capture(std::ostream& os) : m_Os(os), m_Old(os.rdbuf(m_Buf.rdbuf())) {}
    ~Capture() { m_Os.rdbuf(m_Old); }
    std::string Text() const { return m_Buf.str(); }

private:
    std::ostream& m_Os;
    std::ostringstream m_Buf;
    std::streambuf* m_Old;
};

// Sets a debug flag for the object's lifetime.
class DebugFlag {
public:
    DebugFlag(int flag, int level) : m_Flag(flag), m_Old(typ_DebugFlags::GetDebugFlags(flag)) {
        typ_DebugFlags::SetDebugFlags(flag, level);
    }
    ~DebugFlag() { typ_DebugFlags::SetDebugFlags(m_Flag, m_Old); }

private:
    int m_Flag, m_Old;
};

}  // namespace dtm_test
