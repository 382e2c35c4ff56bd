// Lines and planes from a command's arguments: the scene utilities' readers, with the path the
// procedures that keep no path need not provide.
#include "gcu/impl/gcu_References.h"
#include "psl/impl/psl_Utils.h"

// Hands each request to the scene utilities' reader for a line or a plane and returns the reader's
// pointer untouched, a null one included. The overloads that take a path let the reader write into
// the caller's string; the others lend it a local one.
gsl_StLine* psl_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool side) {
    return gcu_CreateGslLine(primary, args, keyword, sideKeyword, path, side);
}

gsl_StLine* psl_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, bool side) {
    // The reader takes the path by reference, so a string must exist for the call; whatever lands
    // in it is gone on return.
    cow_String scratch;
    return gcu_CreateGslLine(primary, args, keyword, sideKeyword, scratch, side);
}

gsl_Plane* psl_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool side, bool planarOnly) {
    return gcu_CreateGslPlane(primary, args, keyword, sideKeyword, path, side, planarOnly);
}

gsl_Plane* psl_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, bool side, bool planarOnly) {
    cow_String scratch;
    return gcu_CreateGslPlane(primary, args, keyword, sideKeyword, scratch, side, planarOnly);
}
