// The profile, section, path, wire and shell side of the shared sketch interface. The sketch
// makes no profiles yet: every request answers that there is none (NoProfile), which is what a
// sketch without profiles gives, and builds nothing.
#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "ske/impl/ske_Sketch.h"

namespace {

bool ReportNoProfile(gml_BaseSketch::Failure* failure) {
    if (failure) *failure = gml_BaseSketch::NoProfile;
    return false;
}

}  // namespace

bool ske_Sketch::CheckSection(atr_String&, bool) { return false; }
bool ske_Sketch::PointAtProfileStart(gsl_Point&) { return false; }
bool ske_Sketch::TangentAtProfileStart(gsl_Point&, gsl_Vector&) const { return false; }
gml_ToolGeometry* ske_Sketch::WireFromSketch1(int, bool) { return nullptr; }
gml_GeometricModel* ske_Sketch::WireFromSketch(int, bool) { return nullptr; }
gml_ToolGeometry* ske_Sketch::ShellFromSketch() { return nullptr; }
bool ske_Sketch::MakeProfile(int) { return false; }
bool ske_Sketch::MakeSection(Failure* failure) { return ReportNoProfile(failure); }
bool ske_Sketch::MakePath(Failure* failure) { return ReportNoProfile(failure); }
bool ske_Sketch::MakeSweepPath(Failure* failure) { return ReportNoProfile(failure); }
int ske_Sketch::MakePaths(MakePathsOptions) { return 0; }
bool ske_Sketch::IsUniqueCenterLine(Failure* failure) const {
    if (failure) *failure = NoCenterLine;
    return false;
}
bool ske_Sketch::MakeCenterLine(gsl_Point&, gsl_Point&, bool&, Failure* failure, bool) {
    if (failure) *failure = NoCenterLine;
    return false;
}
bool ske_Sketch::TestValidCenterLine(const gsl_Point&, const gsl_Point&, bool&, Failure* failure) const {
    if (failure) *failure = NoCenterLine;
    return false;
}
bool ske_Sketch::MakeTwistCenter(gsl_Point&, Failure* failure) {
    if (failure) *failure = NoTwistCenter;
    return false;
}
bool ske_Sketch::IsUniqueTwistCenter(Failure* failure) const {
    if (failure) *failure = NoTwistCenter;
    return false;
}
bool ske_Sketch::PointOffLine(const gsl_StLine&, gsl_Point&) { return false; }
