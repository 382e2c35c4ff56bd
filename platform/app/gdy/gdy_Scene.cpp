#include "app/gdy/gdy_Scene.h"

namespace {
gdy_Scene* g_Current = nullptr;
}

gdy_Scene::~gdy_Scene() {
    if (g_Current == this) g_Current = nullptr;
}

gdy_Scene* gdy_Scene::GetCurrentScene() { return g_Current; }

void gdy_Scene::SetCurrentScene(gdy_Scene* scene) { g_Current = scene; }
