#pragma once
// Command delivery: the library hands command text (a captured pick, a display-group undo) to
// the host, which journals and runs it. The host installs its handler; until it does (and after
// it removes it), the text is only appended to the delivery journal, which the host or a test
// may read. The library never runs command text itself.
#include <functional>
#include <string>
#include <vector>

class cmdK_CommandDeliveryRole {
public:
    using Handler = std::function<void(const std::string& text)>;

    static void ProcessCommand(const std::string& text);
    // Installs the host's handler; an empty one restores the journal.
    static void SetHandler(Handler handler);
    static const std::vector<std::string>& Journal();
    static void ClearJournal();
};
