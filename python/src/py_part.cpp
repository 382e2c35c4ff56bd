// cae.read_step and cae.Part: a part read from STEP as the main job reads it, its geometry
// sequences and its model's facts.
#include "py_part.h"

#include <memory>
#include <string>

#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_Shortcut.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_GeomSeqIntObj.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_PartJob.h"
#include "step_part.h"

namespace cae_py {

namespace {

// Turns a STEP file into a part and keeps together what its scripting objects work on: the
// geometric model, the feature list over it and a live object registered under a name of its own.
// ReadStep builds the model, the PartState constructor connects these pieces, and Close takes them
// apart. Model and List refuse a closed part, and the Python bindings reach the data through them.
// New features go through AddFeature, which regenerates the list and removes the feature again if
// that fails.
const std::string kModelPath = "mdb.models['Model-1']";

// The list of a new part: the part instance alone.
std::unique_ptr<ftr_FeatureList> NewList() {
    auto list = std::make_unique<ftr_FeatureList>();
    list->AddInstance(kPartInstance, bdo_Theory());
    return list;
}

}  // namespace

// A null list is replaced by a new one holding the part instance; a given list is used as it
// stands. The live name carries a serial number, so two open parts with the same name do not
// collide.
PartState::PartState(const std::string& name, gml_GMHandle model, std::unique_ptr<ftr_FeatureList> list,
                     std::shared_ptr<bas_Mdb> source)
    : Owner("the part '" + name + "'"),
      m_Name(name),
      m_Path(kModelPath + ".parts[" + omu_PrimString::Quote(name) + "]"),
      m_LiveName(NewLiveName("part")),
      m_Model(std::move(model)),
      m_Source(std::move(source)),
      m_List(list ? std::move(list) : NewList()) {
    // The list holds one count of the model.
    m_List->EvaluatedRep().SetGeom(kPartInstance, new brp_EvaluatedGeom(kPartInstance, m_Model.Get()));
    // The store the datum features evaluate into.
    brp_InstallEvaluatedDatum(m_List->EvaluatedRep(), kPartInstance);
    // Receives a bare pointer to the list and does not own it, so it must be let go before the
    // list is.
    m_Primary = std::make_shared<ftr_PrimaryObject>(m_List.get());
    SetLiveObject(m_LiveName, m_Primary);
    m_Owner = bas_Shortcut<ftr_PrimaryObject>(m_LiveName, m_Path, kModelPath);
}

// Does nothing more when the part was already closed by hand.
PartState::~PartState() { Close(); }

gml_GeometricModel& PartState::Model() {
    Check();
    return *m_Model;
}

ftr_FeatureList& PartState::List() {
    Check();
    return *m_List;
}

// Runs once; later calls return at the first line. Kill comes first, so Model and List raise from
// then on. The rest goes from user to used: the registered object, then the primary object
// pointing at the list, the list with its count of the model, the model and the source.
void PartState::Close() {
    if (!Alive()) return;
    Kill();
    SetLiveObject(m_LiveName, nullptr);
    m_Primary.reset();
    m_List.reset();
    m_Model = gml_GMHandle();
    m_Source.reset();
}

unsigned PartState::AddFeature(ftr_Feature* feature, const std::string& given, const std::string& stem) {
    // Takes ownership at once, so the feature is freed if the part is closed or the name is
    // already taken.
    std::unique_ptr<ftr_Feature> held(feature);
    ftr_FeatureList& list = List();
    const auto taken = [&list](const std::string& n) {
        for (unsigned id : list.GetIds())
            if (list.Get(id)->GetName() == n) return true;
        return false;
    };
    std::string name = given;
    if (name.empty()) {
        // Takes the first free number from 1: with stem-1 and stem-3 present, the new feature
        // becomes stem-2.
        for (int n = 1; name.empty() || taken(name); ++n) name = stem + "-" + std::to_string(n);
    } else if (taken(name)) {
        throw py::value_error("the part already has a feature named '" + name + "'");
    }
    held->SetName(name);
    // From here the list owns the feature, so undoing the addition means deleting it by id.
    const unsigned id = list.Insert(held.release())->GetID();
    // Made just before regenerating, so that it sees only the errors reported from here on.
    ReportGuard guard;
    ftr_RegenerationResult r;
    try {
        r = list.Regenerate();
    } catch (...) {
        // An interrupt or a failure of the library: the part is left as it was before.
        list.Delete(id);
        // Regenerates without the feature, so that its partial results do not stay behind, before
        // the original exception goes on.
        list.Regenerate();
        throw;
    }
    // Only the new feature's own failure refuses it; other features listed as failed do not stop
    // the addition here.
    for (unsigned failed : r.failed)
        if (failed == id) {
            // Copied out before the feature is deleted, as the error below still needs it.
            const std::string message = list.Get(id)->GetRegenerationMessage();
            list.Delete(id);
            list.Regenerate();
            RaiseError("the feature '" + name + "' could not be built" + (message.empty() ? std::string() : ": " + message));
        }
    if (!guard.Errors().empty()) {
        // Reported as an error while it regenerated: refused as a failure is.
        list.Delete(id);
        list.Regenerate();
        // Raises the reported errors as one, after the part has been restored.
        guard.Check();
    }
    return id;
}

// Failed features stay in the list here, unlike in AddFeature, and their messages are joined into
// one error, such as 'a: reason; b: reason'.
void PartState::Regenerate() {
    ftr_FeatureList& list = List();
    ReportGuard guard;
    const ftr_RegenerationResult r = list.Regenerate();
    std::string failed;
    for (unsigned id : r.failed)
        failed += (failed.empty() ? "" : "; ") + list.Get(id)->GetName() + ": " + list.Get(id)->GetRegenerationMessage();
    // Failures named by feature come before the merely reported errors, which the guard then drops
    // as it goes out of scope.
    if (!failed.empty()) RaiseError("features failed to regenerate: " + failed);
    guard.Check();
}

ftr_Feature& Feature::Get() const {
    part->Check();
    // Looked up by id at every use instead of keeping a pointer, so a deleted feature raises an
    // error and is never read after it is gone.
    ftr_Feature* f = part->List().Get(id);
    if (!f) RaiseDeleted("the feature was deleted from " + part->Path());
    return *f;
}

namespace {

py::object Geometry(const Part& part, brp_HitRecord::brp_CType kind) {
    PartState& s = part.Open();
    // Turns errors the library only reports while making the sequence into a Python exception.
    ReportGuard guard;
    omu_InterfaceObj* seq = brp_MakeGeomSeq(omu_Shortcut(), s.ScriptOwner(), kPartInstance, kind, false);
    guard.Check();
    return Wrap(seq, part.state);
}

Part ReadStep(const std::string& path, const std::string& name) {
    // The static's initializer runs once, at the first call, and switches the STEP messages off;
    // the value itself serves no purpose.
    static const bool quiet = (SetStepMessages(false), true);
    (void)quiet;
    std::string error;
    const cax_BODY body = ReadStepPart(path, error);
    // A missing body is how the reader signals failure; the reason is in error.
    if (!body.body) RaiseError(error);
    ModelFacts facts;
    gml_GMHandle model;
    try {
        model = BuildPartModel(body, facts);
    } catch (const JobError& e) {
        // Adds the file's path, which the job's own message need not contain.
        RaiseError("the part of " + path + " cannot be used: " + e.what());
    }
    return Part{std::make_shared<PartState>(name, std::move(model))};
}

}  // namespace

CAE_PY_BINDINGS(part, 2) {
    py::class_<Feature>(m, "Feature", "A feature of a part: a seed, a mesh control, a set, a surface or a datum.")
        .def_property_readonly("name", [](const Feature& f) { return f.Get().GetName(); })
        .def_property_readonly("id", [](const Feature& f) {
            // Called for its check alone: the id is stored in the handle and would otherwise still
            // be returned after the feature was deleted.
            f.Get();
            return f.id;
        })
        .def("__repr__", [](const Feature& f) {
            // Alive is tested first because List raises on a closed part, and a repr should not.
            if (!f.part->Alive() || !f.part->List().Get(f.id)) return std::string("<cae.Feature, deleted>");
            return "<cae.Feature '" + f.Get().GetName() + "' of " + f.part->Path() + ">";
        });

    py::class_<Part>(m, "Part", "A part: its geometry, mesh controls, sets, surfaces and datums.")
        .def_property_readonly("name", [](const Part& p) { return p.Open().Name(); })
        .def_property_readonly("path", [](const Part& p) { return p.Open().Path(); },
                               "The part's script path, which its objects' paths start with.")
        .def_property_readonly("vertices", [](const Part& p) { return Geometry(p, brp_HitRecord::VERTEX); })
        .def_property_readonly("edges", [](const Part& p) { return Geometry(p, brp_HitRecord::EDGE); })
        .def_property_readonly("faces", [](const Part& p) { return Geometry(p, brp_HitRecord::FACE); })
        .def_property_readonly("cells", [](const Part& p) { return Geometry(p, brp_HitRecord::CELL); })
        .def_property_readonly("summary",
                               [](const Part& p) {
                                   atr_String text;
                                   cow_List<int> counts;
                                   // Info fills both arguments; only the text is used.
                                   p.Open().Model().Info(text, counts);
                                   return std::string(text.CStr());
                               },
                               "The geometric model's one-line summary.")
        .def_property_readonly(
            "features",
            [](const Part& p) {
                py::list out;
                // The result is a snapshot: features added later do not appear in it, and deleted
                // ones raise when used.
                for (unsigned id : p.Open().List().GetIds()) out.append(Feature{p.state, id});
                return out;
            },
            "The part's features (seeds, controls, sets, surfaces, datums) in the order they were made.")
        .def_property_readonly("closed", [](const Part& p) { return !p.state->Alive(); })
        .def("close", [](const Part& p) { p.state->Close(); },
             "Lets the part's model go; its objects raise cae.DeletedError from then on.")
        .def("__enter__", [](const Part& p) { return p; })
        .def("__exit__", [](const Part& p, const py::args&) { p.state->Close(); })
        .def("__repr__", [](const Part& p) {
            // Goes through the state directly, since Open is for parts still in use and a closed
            // one must print too.
            return p.state->Alive() ? "<cae.Part " + p.state->Path() + ">" : std::string("<cae.Part, closed>");
        });

    // Each call reads the file again and makes an independent part, even for the same path and
    // name.
    m.def("read_step", &ReadStep, py::arg("path"), py::arg("name") = "Part-1",
          "Reads a part from a STEP file as the main job does: its solid (or closed shell) becomes the "
          "part's geometric model.");
}

}  // namespace cae_py
