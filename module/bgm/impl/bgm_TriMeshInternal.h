#pragma once
// Helpers shared by the source files of bgm_TriMesh (not for use outside the module).

namespace bgm_trimesh {

// The mesh's assertion: the message and "Unexpected Mesh Error." at a non-zero debug level, then
// the meshing failure with an empty reason.
[[noreturn]] void MeshError(int line, const char* message = nullptr);

// The message at a non-zero debug level.
void Warn(const char* message);

// The user interrupt, polled.
void PollInterrupt(int line);

}  // namespace bgm_trimesh
