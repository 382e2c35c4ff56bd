#pragma once
// The picture of a surface mesh: neighbouring faces in different colours, the ten elements of
// lowest shape factor outlined in red, a title and legend lines; with a failed face, that face's
// display facets filled in red. Throws JobError when the file cannot be written.
#include <string>
#include <vector>

#include "pmj/impl/pmj_PartJob.h"

void DrawSurface(const SurfaceMesh& surface, const std::string& path, const std::vector<std::string>& legend,
                 const FaceFailure* failed);
