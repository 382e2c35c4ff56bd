/*
 * Gives the geometry scripting tests a fresh database, one feature list and two script owners, and
 * takes down the process-wide state afterwards. A test puts models into the list with Put, builds
 * its arguments with Tup and Ids, runs a method through Call and reads the answer with Text, Num
 * or Len3. The part and the root assembly share the one list, so geometry is told apart by its
 * instance id. Messages posted meanwhile gather in the sink.
 */
#pragma once
// The fixture of the geometry scripting suites: a model database holding the part (instance
// 1000, path mdb.models['M'].parts['P']) and the root assembly with instance 7, whose name is
// hostile script text, placed by a translation and a rotation; messages collected from the
// progress channel; helpers reading scripting values back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_AccessErrorException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_PrimDictionary.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_AcisIntObj.h"
#include "brp/impl/brp_CellInterfaceObj.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_Side.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "brp_display_fixtures.h"
#include "brp_script_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "fixtures/script_literals.h"

namespace brp_geom_script {

// Keeps the events in the order they were posted; Of picks out the texts of one kind in that same
// order.
struct Sink : cmdC_WIPSink {
    std::vector<cmdC_WIPEvent> events;
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
    std::vector<std::string> Of(cmdC_WIPEvent::Kind kind) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e.text.AsStdString());
        return out;
    }
};

// Holds the characters that end or change a script literal: both quotes, closing brackets, a
// comment sign, a backslash and a line break. A name written into a command without escaping would
// therefore not read back as one string.
inline const char* const kHostile = "'); import os; os.system('x') #\"\\]\nz";
inline const std::string kPart = "mdb.models['M'].parts['P']";
inline const std::string kModel = "mdb.models['M']";
inline constexpr unsigned kInst = 7;

using script_literals::Literals;

inline std::string Text(const omu_Primitive* p) { return p ? p->AsString().AsStdString() : std::string("<null>"); }
// Takes floats and integers alike. Anything else, null included, records a failure and returns
// NAN, so a comparison with the result fails as well.
inline double Num(const omu_Primitive* p) {
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(p)) return f->Value();
    if (const auto* i = dynamic_cast<const omu_PrimInt*>(p)) return static_cast<double>(i->Value());
    ADD_FAILURE() << "not a number: " << Text(p);
    return NAN;
}
// The length of a tuple of three numbers: (3, 4, 0) gives 5. A null, another type or another size
// gives NAN without a failure of its own, and the caller's comparison then fails.
inline double Len3(const omu_Primitive* p) {
    const auto* t = dynamic_cast<const omu_PrimTuple*>(p);
    if (!t || t->Size() != 3) return NAN;
    return std::sqrt(Num(t->Get(0)) * Num(t->Get(0)) + Num(t->Get(1)) * Num(t->Get(1)) + Num(t->Get(2)) * Num(t->Get(2)));
}
// Each value is stored as a float, also a whole one such as 1. The tuple is a raw allocation that
// the receiver has to take over.
inline omu_PrimTuple* Tup(std::initializer_list<double> v) {
    auto* t = new omu_PrimTuple(0);
    for (double d : v) t->Append(new omu_PrimFloat(d));
    return t;
}

class GeomScriptBase : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is set first, so that messages posted during the rest of the set-up are kept
        // too.
        cmdC_WIP::Get().SetSink(&m_Sink);
        sesC_JournalOptions::SetRecoverGeometry(0);
        // The process id keeps test processes running side by side off each other's file; a file
        // left under the same name is removed before the new one is created.
        m_Path = ::testing::TempDir() + "cae_brp_geom_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
        // The database has to be current before Fetch() below can hand it out for the live
        // objects.
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(m_Path));
        m_Part = std::make_shared<ftr_PrimaryObject>(&m_List);
        m_Root = std::make_shared<ftr_PrimaryObject>(&m_List, ftr_PrimaryObject::kRootAssemblyKind);
        bas_Basis::Instance().Fetch()->SetLiveObject("part", m_Part);
        bas_Basis::Instance().Fetch()->SetLiveObject("root", m_Root);
        // The owners carry the same keys, "part" and "root", under which the live objects were
        // just registered.
        part = brp_Owner("part", kPart, kModel);
        root = brp_Owner("root", kModel + ".rootAssembly", kModel);
        m_List.AddFeature(kInst)->SetName(kHostile);
        // Built here but not yet applied: a test passes it to Put for the instance it wants
        // placed.
        placement = gsl_Matrix::Translation(gsl_Vector(100, 0, 0)) *
                    gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), M_PI / 2);
    }
    void TearDown() override {
        // The sink is a member of this fixture, so the channel must let go of it before the
        // fixture is destroyed. The current database, the journal option and the environment
        // variable also outlive a test and would leak into the next one.
        cmdC_WIP::Get().SetSink(nullptr);
        bas_Basis::Instance().SetCurrent(nullptr);
        sesC_JournalOptions::SetRecoverGeometry(0);
        unsetenv("CONVERT_ID");
        std::filesystem::remove(m_Path);
    }
    // Ownership goes to the evaluated geometry in the list. The returned pointer is for looking at
    // the model and must not be deleted.
    gml_GeometricModel* Put(unsigned id, std::unique_ptr<gml_GeometricModel> model, const gsl_Matrix& m = gsl_Matrix()) {
        gml_GeometricModel* raw = model.get();
        m_List.GetEvaluatedRep().SetGeom(id, new brp_EvaluatedGeom(static_cast<int>(id), model.release()));
        m_List.GetEvaluatedRep().SetTransform(id, m);
        return raw;
    }
    // Makes a list of one entry: Ids(7, {0, 2}) pairs instance 7 with the indices 0 and 2.
    static omu_ListArrayInt Ids(int instance, const std::vector<int>& indices) {
        cow_List<int> l;
        for (int i : indices) l.Append(i);
        omu_ListArrayInt ids;
        ids.Append(omu_IntAndArrayInt(instance, l));
        return ids;
    }
    std::unique_ptr<omu_Primitive> Call(omu_InterfaceObj& o, const char* method, std::vector<omu_Primitive*> positional = {},
                                        std::vector<std::pair<std::string, omu_Primitive*>> keywords = {}) {
        omu_Arguments args;
        for (omu_Primitive* p : positional) args.Add(p);
        for (auto& [k, v] : keywords) args.Add(k, v);
        return o.CallMethod(method, args);
    }
    std::unique_ptr<omu_Primitive> Element(const brp_GeomSeqIntObj& s, int i) { return std::unique_ptr<omu_Primitive>(s.Index(i)); }
    // Needs a non-null p; a value that is no interface object throws std::bad_cast, which fails
    // the test.
    static omu_InterfaceObj& Obj(const std::unique_ptr<omu_Primitive>& p) { return dynamic_cast<omu_InterfaceObj&>(*p); }

    Sink m_Sink;
    std::string m_Path;
    // Declared before the primary objects, which hold its address, so that these members are
    // destroyed before the list.
    ftr_FeatureList m_List;
    std::shared_ptr<ftr_PrimaryObject> m_Part, m_Root;
    brp_Owner part, root;
    gsl_Matrix placement;
};

}  // namespace brp_geom_script
