/*
 * Gives the abstract size field's virtual destructor its single definition.
 */
#include "bgm/impl/bgm_BackgroundMesh.h"

bgm_BackgroundMesh::~bgm_BackgroundMesh() = default;
