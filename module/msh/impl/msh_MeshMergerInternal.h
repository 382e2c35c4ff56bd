#pragma once
// Helpers shared by the source files of msh_MeshMerger that include it (not for use outside the
// module).

class msh_DiscreteEntityArray;

namespace msh_merger {

constexpr const char* kSource = "msh/impl/msh_MeshMerger";

unsigned EntityCount(const msh_DiscreteEntityArray* array);

unsigned* CopyUnsigned(const unsigned* from, unsigned count);

signed char* CopyCodes(const signed char* from, unsigned count);

}  // namespace msh_merger
