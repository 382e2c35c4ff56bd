/*
 * Passes drafting on to one owned display object, which starts without a sketch and is freed when
 * it is replaced or the editor goes.
 */
#include "skc/impl/skc_SketchEditor.h"

#include "skc/impl/skc_PDO.h"

skc_SketchEditor::skc_SketchEditor()
    : gdy_NonPageGeomEditor(kTypeName), m_PDO(new skc_PDO(nullptr, skc_PDO::kSketchEditor)) {}

skc_SketchEditor::~skc_SketchEditor() { delete m_PDO; }

void skc_SketchEditor::SetPDO(skc_PDO* pdo) {
    if (pdo == m_PDO) return;  // keeping what it holds must not delete it
    delete m_PDO;
    m_PDO = pdo;
}

void skc_SketchEditor::Draft(gdr_Renderer& renderer, int /*page*/) {
    if (m_PDO) m_PDO->Draft(renderer);
}
