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

class ftr_FeatureList;
class ftr_PrimaryObject;
class gml_GeometricModel;

namespace cae_py {

// The part instance of a part's own feature list.
constexpr unsigned kPartInstance = 1000;

class PartState : public Owner {
public:
    // Takes the model; files the part in the session's database.
    PartState(const std::string& name, gml_GMHandle model);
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

private:
    std::string m_Name;
    std::string m_Path;
    std::string m_LiveName;
    gml_GMHandle m_Model;
    std::unique_ptr<ftr_FeatureList> m_List;
    std::shared_ptr<ftr_PrimaryObject> m_Primary;
    bas_Shortcut<ftr_PrimaryObject> m_Owner;
};

// The Python object of a part.
struct Part {
    std::shared_ptr<PartState> state;
    PartState& Open() const {
        state->Check();
        return *state;
    }
};

}  // namespace cae_py
