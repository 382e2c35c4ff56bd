#pragma once
// The application's work-in-progress service, reached as omi_Singleton<cmdC_WIP>::Instance()
// (or cmdC_WIP::Get()). See wip_WIPBase for the operations.

#include "app/cmdC/wip_WIPBase.h"
#include "app/omi/omi_Singleton.h"

class cmdC_WIP : public omi_Singleton<cmdC_WIP>, public wip_WIPBase {
public:
    cmdC_WIP() = default;
    static cmdC_WIP& Get() { return omi_Singleton<cmdC_WIP>::Instance(); }
};
