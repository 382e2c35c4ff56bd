#pragma once
// Helpers shared by the source files of gml_FaceGI (not for use outside the module).

namespace gml_face {

// With debug flag 814 above 0, the failure of a flat-interface call of the operation.
void ApiFailed(int status, const char* operation);

}  // namespace gml_face
