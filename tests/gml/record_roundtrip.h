#pragma once
// Writes records through a write session and gives a visitor over one of them as read back from
// its stored bytes (no database file).
#include <functional>
#include <memory>
#include <string>

#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cls/cls_WriteVisitor.h"

class tst_StoredRecords {
public:
    // Runs write(root visitor); the records written become readable through Visitor.
    explicit tst_StoredRecords(const std::function<void(const cls_WriteVisitor&)>& write) {
        cls_WriteSession session;
        {
            cls_WriteVisitor v = session.RootVisitor("root");
            write(v);
        }
        auto source = std::make_shared<cls_MemoryRecordSource>();
        for (const cls_Record* r : session.Records()) {
            const std::string bytes = r->Encode();
            source->Put(std::make_shared<const cls_Record>(
                cls_Record::Decode(r->uid, r->typeId, r->version, bytes.data(), bytes.size())));
        }
        m_Reader = std::make_shared<cls_ReadSession>(source);
    }
    cls_ReadVisitor Visitor(const cls_Uid& uid) const { return cls_ReadVisitor(m_Reader, m_Reader->Stored(uid.Value())); }

private:
    std::shared_ptr<cls_ReadSession> m_Reader;
};
