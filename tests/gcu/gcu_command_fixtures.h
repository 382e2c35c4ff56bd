#pragma once
// Parts for the command writer's suites: models as the evaluated geometry of instances of one
// feature list (placed by a transform), their display geometry in one display representation,
// and a writer whose root temporary and instance names the test chooses.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_Matrix.h"
#include "gcu/impl/gcu_GeomCommandObj.h"
#include "fixtures/script_literals.h"

class gml_GeometricModel;
class brp_HitRecord;

namespace gcu_command {

// The block [0, 10]^3 and the unit square sheet in z = 0 (whose face is two-sided).
std::unique_ptr<gml_GeometricModel> Block();
std::unique_ptr<gml_GeometricModel> Sheet();

struct Assembly {
    // Adds the model as the instance's evaluated geometry and display geometry.
    gml_GeometricModel* Add(unsigned instance, std::unique_ptr<gml_GeometricModel> model,
                            const gsl_Matrix& transform = gsl_Matrix::Identity());
    const ftr_EvaluatedRep& Rep() const { return list.ConstEvaluatedRep(); }

    ftr_FeatureList list;
    gdy_DisplayRep display;
};

// A new record of the model's face (or edge, vertex) of the 1-based index on the instance.
std::unique_ptr<brp_HitRecord> FaceHit(const gml_GeometricModel& model, unsigned instance, int index);
std::unique_ptr<brp_HitRecord> EdgeHit(const gml_GeometricModel& model, unsigned instance, int index);

class Writer : public gcu_GeomCommandObj {
public:
    explicit Writer(int form = kPartForm);
    int Type() const override { return m_Form; }
    cow_String GetPartInstName(unsigned instance) const override;
    std::map<unsigned, std::string> names;

private:
    int m_Form;
};

// The texts of a tuple's items.
std::vector<std::string> Items(const omu_PrimTuple& tuple);
// Every quoted literal in the text, read back (the text from each opening quote on).
using script_literals::Literals;

}  // namespace gcu_command
