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

// The part as built, checked further than its writing checks it.
struct Soundness {
    std::string error;          // empty when the part was built
    bool valid = false;         // the engine's shape check passes
    bool selfCrossing = false;  // the engine's analysis finds a face crossing another or itself
    // On its spline faces, over a grid of their parameters: neighbours whose normals point apart
    // (the surface turns inside out between them), and the largest ratio of the fastest to the
    // slowest parameter speed along one parameter.
    int turned = 0;
    double speedRatio = 1.0;
};
// crossings: run the self-intersection analysis (minutes and more on a surface that turns
// inside out).
Soundness Check(const std::string& name, bool crossings = true);

}  // namespace hard_parts
