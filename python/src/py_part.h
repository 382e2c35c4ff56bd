#pragma once
// The part object of the module: a part read from a STEP file, its geometric model as the
// evaluated geometry of the part instance of its own feature list (where its seeds, controls,
// sets, surfaces and datums are kept), filed under a name in the session's database so that its
// geometry scripting objects find it.
#include <memory>
#include <string>

#include "app/bas/bas_Shortcut.h"
#include "gml/impl/gml_GMAdo.h"
#include "py_frame.h"

class ftr_Feature;
class ftr_FeatureList;
class ftr_PrimaryObject;
class gml_GeometricModel;

namespace cae_py {

// The part instance of a part's own feature list.
constexpr unsigned kPartInstance = 1000;

class PartState : public Owner {
public:
    // Takes the model, and the list of its features when given (read back: its features stand on
    // the model as its part instance); files the part in the session's database. `source` is a
    // model database the list's stored objects may still be read from, kept open with the part.
    PartState(const std::string& name, gml_GMHandle model, std::unique_ptr<ftr_FeatureList> list = nullptr,
              std::shared_ptr<bas_Mdb> source = nullptr);
    ~PartState() override;

    const std::string& Name() const { return m_Name; }
    // The part's script path (mdb.models['Model-1'].parts['<name>']).
    const std::string& Path() const { return m_Path; }
    const bas_Shortcut<ftr_PrimaryObject>& ScriptOwner() const { return m_Owner; }
    // Raise cae.DeletedError when the part was closed.
    gml_GeometricModel& Model();
    ftr_FeatureList& List();
    // Lets the model and the list go and takes the part out of the session's database; every
    // object of the part raises from then on.
    void Close();

    // Takes the feature (made on the part's list) into the list under the name and regenerates
    // the list; the feature's id. A feature that fails to regenerate is taken out again and
    // cae.Error raised with its message; an empty name gives the first free "<stem>-N", and a
    // name another feature of the list has raises ValueError before anything changes.
    unsigned AddFeature(ftr_Feature* feature, const std::string& name, const std::string& stem);
    // Regenerates the list; cae.Error naming the features that failed.
    void Regenerate();

private:
    std::string m_Name;
    std::string m_Path;
    std::string m_LiveName;
    gml_GMHandle m_Model;
    std::shared_ptr<bas_Mdb> m_Source;
    std::unique_ptr<ftr_FeatureList> m_List;
    std::shared_ptr<ftr_PrimaryObject> m_Primary;
    bas_Shortcut<ftr_PrimaryObject> m_Owner;
};

// The Python object of a feature of a part's list (a seed, a control, a set, a datum).
struct Feature {
    std::shared_ptr<PartState> part;
    unsigned id = 0;
    ftr_Feature& Get() const;
};

// The Python object of a part. A source binding more of the part adds its methods to the class
// the frame registered, from a registration of a later rank:
//
//     py::class_<Part> part = py::reinterpret_borrow<py::class_<Part>>(m.attr("Part"));
//     part.def("mesh", ...);
struct Part {
    std::shared_ptr<PartState> state;
    PartState& Open() const {
        state->Check();
        return *state;
    }
};

}  // namespace cae_py
