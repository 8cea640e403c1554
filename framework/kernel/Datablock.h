#pragma once

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// A byte buffer with the owner's kind number for what it holds; loaded from
// and saved to an open file with CTTBuffer::LoadFromFile / SaveToFile.
//
// Threads: a value, used by one thread at a time.
class CDatablock : public CTTBuffer {
public:
    explicit CDatablock(int kind) : CTTBuffer(1024), m_kind(kind) {}

    int GetKind() const { return m_kind; }

private:
    int m_kind;
};

}  // namespace ravelo
