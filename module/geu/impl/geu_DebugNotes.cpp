/*
 * Writes the descriptors' debug notes. geu_PointNote tests the flag, builds the prefix and the
 * coordinate text and hands both to geu_Note, which does not test the flag itself, so its callers
 * must.
 */
#include "geu/impl/geu_DebugNotes.h"

#include "app/cow/cow_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"

bool geu_DebugOn() { return typ_DebugFlags::GetDebugFlags(813) >= 2; }

void geu_Note(const char* file, int line, const char* prefix, const std::string& text) {
    pnt_PrettyPrint::StartDebug(file, line);
    pnt_debugPrint << prefix << text << '\n';
    pnt_PrettyPrint::EndDebug();
}

std::string geu_PointText(const gsl_Point& p) {
    // The first operand is made a std::string so that each + joins text rather than adding
    // pointers.
    return std::string(cow_String::FromDouble(p.X()).c_str()) + " " + cow_String::FromDouble(p.Y()).c_str() + " " +
           cow_String::FromDouble(p.Z()).c_str();
}

void geu_PointNote(const char* className, int line, const gsl_Point& p) {
    if (!geu_DebugOn()) return;
    const std::string cls(className);
    geu_Note(("module/geu/impl/" + cls).c_str(), line, ("Error: " + cls + ": Cannot find entity at point: ").c_str(),
             geu_PointText(p));
}
