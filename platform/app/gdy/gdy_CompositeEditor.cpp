#include "app/gdy/gdy_CompositeEditor.h"

gdy_PDO::~gdy_PDO() = default;

gdy_CompositeEditor::~gdy_CompositeEditor() = default;

void gdy_CompositeEditor::LoadPage(int page) { SetPDO(page, CreatePDO(page)); }

void gdy_CompositeEditor::SetPDO(int page, gdy_PDO* pdo) {
    if (pdo)
        m_Pages[page].reset(pdo);
    else
        m_Pages.erase(page);
}

gdy_PDO* gdy_CompositeEditor::GetPDO(int page) const {
    const auto it = m_Pages.find(page);
    return it == m_Pages.end() ? nullptr : it->second.get();
}

void gdy_CompositeEditor::SetPreviewPDO(int page, gdy_PDO* pdo) {
    if (pdo)
        m_Previews[page].reset(pdo);
    else
        m_Previews.erase(page);
}

gdy_PDO* gdy_CompositeEditor::GetPreviewPDO(int page) const {
    const auto it = m_Previews.find(page);
    return it == m_Previews.end() ? nullptr : it->second.get();
}

void gdy_CompositeEditor::GetPageNums(std::vector<int>& pages) const {
    pages.clear();
    for (const auto& [page, pdo] : m_Pages) pages.push_back(page);
}
