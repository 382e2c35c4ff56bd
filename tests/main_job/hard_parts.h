#pragma once
// A battery of hard parts built with Open CASCADE and written as STEP files, of the kinds real
// mechanical samples and component models bring: helical threads, revolved spline bodies with
// poles, housings of cones through their apex, sphere caps, torus elbows and variable fillets,
// spline faces of poor parameterisation, faces of many short edges, assemblies of touching and
// separate solids, and thin walls.

#include <filesystem>
#include <string>
#include <vector>

namespace hard_parts {

struct Written {
    std::string name;   // the file's stem
    std::string error;  // empty when the file was written
};

// The names of the parts, in the order they are written.
std::vector<std::string> Names();

// Writes the part `name` as `folder/name.step`; the error says why it could not be built.
Written Write(const std::string& name, const std::filesystem::path& folder);

}  // namespace hard_parts
