/*
 * Keeps one handler and one journal for the whole process, and picks between them on each delivery
 * by testing whether the handler is empty.
 */
#include "app/cmdC/cmdK_CommandDeliveryRole.h"

namespace {

// Built on first call, so static initializers elsewhere can already use it.
cmdK_CommandDeliveryRole::Handler& TheHandler() {
    static cmdK_CommandDeliveryRole::Handler handler;
    return handler;
}

std::vector<std::string>& TheJournal() {
    static std::vector<std::string> journal;
    return journal;
}

}  // namespace

void cmdK_CommandDeliveryRole::ProcessCommand(const std::string& text) {
    if (TheHandler())
        TheHandler()(text);
    else
        TheJournal().push_back(text);
}

void cmdK_CommandDeliveryRole::SetHandler(Handler handler) { TheHandler() = std::move(handler); }

const std::vector<std::string>& cmdK_CommandDeliveryRole::Journal() { return TheJournal(); }

void cmdK_CommandDeliveryRole::ClearJournal() { TheJournal().clear(); }
