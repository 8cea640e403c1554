#pragma once
// The client's mirror of the decoder manager's decoders, in id order and in
// the order they arrived, with the change set that Commit sends (message 66
// per changed decoder).
//
// Thread: the thread of the module that owns the client; no locks.

#include <cstdint>

#include "framework/data/ModifyVector.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/views/DMDecoder.h"

namespace ravelo {

class CDMComm;
class CMessage;

class CDMDecoderList {
public:
    explicit CDMDecoderList(CDMComm* comm);
    // Deletes every decoder and change copy; tells nobody.
    ~CDMDecoderList();
    CDMDecoderList(const CDMDecoderList&) = delete;
    CDMDecoderList& operator=(const CDMDecoderList&) = delete;

    // Messages 64, 65, 66 and 71 of the decoder manager.
    void OnDecoderMessage(CMessage& message);
    // Message 81's report: the decoder it names, when held, keeps a copy.
    void OnStatus(const CDMStatus& status);
    // Deletes every decoder and empties the arrival order; the change set stays.
    void Clear();

    // A copy of the held decoder on the change set; null, and nothing added,
    // when the decoder is not held.
    CModifyDecoder* ModifyDecoder(uint32_t id);
    // One 66 per changed decoder with its settings form, in order; then the
    // change set is emptied.
    void Commit();

    CDMDecoder* GetDecoder(uint32_t id) const { return m_decoders.Lookup(id); }
    // In id order, with the list's own cursor.
    CDMDecoder* GetFirst() { return m_decoders.GetFirst(); }
    CDMDecoder* GetNext() { return m_decoders.GetNext(); }
    // In arrival order; null past the end.
    CDMDecoder* GetAt(int index);
    int GetCount() const { return m_decoders.GetCount(); }
    CModifyVector<CDMDecoder, CModifyDecoder>& GetChanges() { return m_changes; }

private:
    // The decoder of the id, made and added to both orders when absent.
    CDMDecoder* Obtain(uint32_t id, bool& made);
    // Takes a decoder made for a message out again when the message was cut short.
    void Discard(CDMDecoder* decoder);

    void OnDecoderList(CMessage& message);
    void OnDecoderAdded(CMessage& message);
    void OnDecoderModified(CMessage& message);
    void OnDecoderSync(CMessage& message);

    CDMComm* m_comm;
    CObjectMap<uint32_t, CDMDecoder> m_decoders;  // owning
    CObjectVector<CDMDecoder> m_arrival;          // the same decoders, not owning
    CModifyVector<CDMDecoder, CModifyDecoder> m_changes;
};

}  // namespace ravelo
