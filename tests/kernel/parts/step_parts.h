// What the tests over the shared parts share: where the parts are, a part read as the engine's
// STEP reader gives it, the engine's volume of its solids, and a test name for a part's file.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

namespace step_parts {

// CAE_PARTS_DIR names the folder of parts (CI sets it to the shared parts beside the clone);
// without it the parts kept in examples/parts are read.
std::string parts_dir();
// The shape of a STEP file (a failed read is a test failure and gives a null shape).
TopoDS_Shape read_step(const std::string& path);
// The engine's volume of the shape's solids, one after the other.
double solids_volume(const TopoDS_Shape& s);
// The file's name without folders and extension, with what a test name cannot hold as '_'.
std::string test_name(const std::string& file);

// Whether this build runs under the address sanitizer (CI's second pass, on as few as two cores).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The parts a table runs: all of them, or under the sanitizers the few that stand for each kind
// of fault the table once caught (each of those must be in all).
std::vector<const char*> for_this_build(std::initializer_list<const char*> all, std::initializer_list<const char*> sanitized);

}  // namespace step_parts
