// The faces meshed ahead (api_facet_premesh): the engine's meshes of single-face runs made on
// several threads at once, taken by the faceting of each face alone when it comes. Private to
// facet/: it pulls in Open CASCADE headers through facet_run.h.
#pragma once

#include <memory>

#include "kernel/facet/facet_run.h"

namespace facet_detail {

// The run meshed ahead for the face, taken out of the store: null when none was, or when the
// face's settings have changed since (that run is dropped then).
std::unique_ptr<facet_run> take_premeshed(FACE* f);

}  // namespace facet_detail
