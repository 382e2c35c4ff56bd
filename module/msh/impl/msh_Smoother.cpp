#include "msh/impl/msh_Smoother.h"

#include "app/cmdC/cmdC_WIP.h"
#include "msh/impl/msh_NodeData.h"

namespace {

constexpr const char* kSource = "msh/impl/msh_Smoother";

}  // namespace

msh_Smoother::msh_Smoother(unsigned maxPasses, msh_SmoothingMethod method)
    : m_MaxPasses(maxPasses), m_Method(method) {}

msh_Smoother::~msh_Smoother() { m_Connectivity.Release(); }

void msh_Smoother::SetRestrictedFaces(const gml_FaceList* allMoves, const gml_FaceList* freeOnly) {
    m_AllMovesFaces = allMoves;
    m_FreeOnlyFaces = freeOnly;
    m_RestrictFaces = allMoves || freeOnly;
}

void msh_Smoother::PollInterrupt() { cmdC_WIP::Get().CheckInterrupt(kSource, __LINE__); }
