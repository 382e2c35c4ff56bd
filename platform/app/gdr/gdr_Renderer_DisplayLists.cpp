// The renderer's display lists: a copy of the items drawn between BeginDL and EndDL, kept in one
// process-wide table by list number (the library runs on its caller's thread, so no lock).
#include <map>

#include "app/atr/atr_String.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/nex/nex_TextException.h"

namespace {

// A self-contained copy of a recorded range, usable after the renderer that made it has cleared
// its recording.
struct StoredList {
    int version = 0;
    std::vector<gdr_Batch> batches;
    std::vector<gdr_Marker> markers;
    std::vector<gdr_Text> texts;
    std::vector<std::pair<int, int>> order;  // indices relative to the list's own vectors
};

// Built on first use and shared by all renderers, so a list recorded by one can be called by
// another.
std::map<int, StoredList>& Lists() {
    static std::map<int, StoredList> lists;
    return lists;
}

int& NextId() {
    static int next = 0;
    return next;
}

[[noreturn]] void Misuse(const char* text) {
    nex_TextException(atr_String(text)).Throw("app/gdr/gdr_Renderer_DisplayLists", __LINE__);
}

}  // namespace

void gdr_Renderer::BeginDL(gdr_DLId& dl, int version) {
    if (m_InList) Misuse("gdr_Renderer: a display list begun inside another");
    if (m_Open) Misuse("gdr_Renderer: a display list begun inside a primitive batch");
    // Numbers start at 1, leaving 0 to mean no list. An id that already has a number keeps it, so
    // recording again replaces its old contents at EndDL.
    if (dl.id == 0) dl.id = ++NextId();
    dl.version = version;
    // Only the current sizes are noted; EndDL takes whatever lies beyond them. The table is
    // untouched until then, so IsDLCurrent still judges by the earlier recording.
    m_List = {dl.id, version, m_Batches.size(), m_Markers.size(), m_Texts.size(), m_Order.size()};
    m_InList = true;
}

void gdr_Renderer::EndDL() {
    if (!m_InList) Misuse("gdr_Renderer: no display list to end");
    if (m_Open) Misuse("gdr_Renderer: a display list ended inside a primitive batch");
    m_InList = false;
    StoredList stored;
    stored.version = m_List.version;
    stored.batches.assign(m_Batches.begin() + static_cast<long>(m_List.batches), m_Batches.end());
    stored.markers.assign(m_Markers.begin() + static_cast<long>(m_List.markers), m_Markers.end());
    stored.texts.assign(m_Texts.begin() + static_cast<long>(m_List.texts), m_Texts.end());
    for (std::size_t i = m_List.order; i < m_Order.size(); ++i) {
        auto [kind, index] = m_Order[i];
        const std::size_t base = kind == kBatchItem ? m_List.batches : kind == kMarkerItem ? m_List.markers : m_List.texts;
        // Makes the index relative: if 5 batches existed at BeginDL, recorded batch 7 becomes 2 in
        // the list.
        stored.order.emplace_back(kind, index - static_cast<int>(base));
    }
    Lists()[m_List.id] = std::move(stored);
}

bool gdr_Renderer::IsDLCurrent(const gdr_DLId& dl, int version) const {
    const auto it = Lists().find(dl.id);
    return dl.id != 0 && it != Lists().end() && it->second.version == version;
}

bool gdr_Renderer::CallDL(const gdr_DLId& dl, int version) {
    // A missing or outdated list answers false before the open batch check, so nothing has been
    // recorded and the caller can draw afresh.
    if (!IsDLCurrent(dl, version)) return false;
    if (m_Open) Misuse("gdr_Renderer: a display list called inside a primitive batch");
    const StoredList& list = Lists().at(dl.id);
    // Sizes before anything is appended; they are the bases for the replayed indices. Stored
    // positions went through the transform when recorded and are not transformed again.
    const int batches = static_cast<int>(m_Batches.size()), markers = static_cast<int>(m_Markers.size()),
              texts = static_cast<int>(m_Texts.size());
    m_Batches.reserve(m_Batches.size() + list.batches.size());
    for (const gdr_Batch& b : list.batches) {
        if (m_SpareBatches.empty()) {
            m_Batches.push_back(b);
            continue;
        }
        // Copied into a spare batch: its vectors keep their storage where it is large enough.
        gdr_Batch& spare = m_SpareBatches.back();
        spare = b;
        // The filled spare is moved out first, then its emptied shell is popped.
        m_Batches.push_back(std::move(spare));
        m_SpareBatches.pop_back();
    }
    m_Markers.insert(m_Markers.end(), list.markers.begin(), list.markers.end());
    m_Texts.insert(m_Texts.end(), list.texts.begin(), list.texts.end());
    for (auto [kind, index] : list.order)
        m_Order.emplace_back(kind, index + (kind == kBatchItem ? batches : kind == kMarkerItem ? markers : texts));
    return true;
}

void gdr_Renderer::DeleteUnknownDL(gdr_DLId& dl) {
    // Items already replayed are copies and remain in their recordings. Clearing the id makes a
    // later BeginDL assign a new number.
    if (dl.id != 0) Lists().erase(dl.id);
    dl = gdr_DLId{};
}

int gdr_Renderer::NumDisplayLists() { return static_cast<int>(Lists().size()); }
