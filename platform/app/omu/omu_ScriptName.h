#pragma once
// Names that go into script text unquoted (methods, members, keywords, temporaries) must be
// identifiers; everything else goes in as a quoted literal (omu_PrimString::Quote).
#include <string_view>

// Whether the text is a script identifier: a letter or '_', then letters, digits or '_' (ASCII).
bool omu_IsIdentifier(std::string_view text);
// Raises omu_ValueErrorException ("<what>: not a name: '<text>'") unless the text is an
// identifier.
void omu_CheckIdentifier(std::string_view text, const char* what);
