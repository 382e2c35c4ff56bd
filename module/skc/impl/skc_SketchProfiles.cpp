// skc_Sketch: the requests features make through gml_BaseSketch for profiles, paths, sections,
// centre lines and twist centres. The sketch builds no profile wires yet: every request answers
// as for a sketch without a profile (false or null, with NoProfile or NoCenterLine where a
// failure is reported), never as a success.
#include "skc/impl/skc_Sketch.h"

namespace {
template <class F>
void Report(F* failure, gml_BaseSketch::Failure value) {
    if (failure) *failure = value;
}
}  // namespace

bool skc_Sketch::CheckSection(atr_String&, bool) { return false; }
bool skc_Sketch::PointAtProfileStart(gsl_Point&) { return false; }
gml_ToolGeometry* skc_Sketch::WireFromSketch1(int, bool) { return nullptr; }
gml_GeometricModel* skc_Sketch::WireFromSketch(int, bool) { return nullptr; }
gml_ToolGeometry* skc_Sketch::ShellFromSketch() { return nullptr; }
bool skc_Sketch::MakeProfile(int) { return false; }

bool skc_Sketch::MakeSection(Failure* failure) {
    Report(failure, NoProfile);
    return false;
}

bool skc_Sketch::MakePath(Failure* failure) {
    Report(failure, NoProfile);
    return false;
}

bool skc_Sketch::MakeSweepPath(Failure* failure) {
    Report(failure, NoProfile);
    return false;
}

int skc_Sketch::MakePaths(MakePathsOptions) { return 0; }

bool skc_Sketch::IsUniqueCenterLine(Failure* failure) const {
    Report(failure, NoCenterLine);
    return false;
}

bool skc_Sketch::MakeCenterLine(gsl_Point&, gsl_Point&, bool&, Failure* failure, bool) {
    Report(failure, NoCenterLine);
    return false;
}

bool skc_Sketch::TestValidCenterLine(const gsl_Point&, const gsl_Point&, bool&, Failure* failure) const {
    Report(failure, NoCenterLine);
    return false;
}

bool skc_Sketch::MakeTwistCenter(gsl_Point&, Failure* failure) {
    Report(failure, NoTwistCenter);
    return false;
}

bool skc_Sketch::IsUniqueTwistCenter(Failure* failure) const {
    Report(failure, NoTwistCenter);
    return false;
}

bool skc_Sketch::PointOffLine(const gsl_StLine&, gsl_Point&) { return false; }

void skc_Sketch::DeleteUnusedReferences(int) {}
