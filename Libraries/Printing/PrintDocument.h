#pragma once
// The bytes of one print template (".pmt") on their way between the print engine and the
// server's data folder: a document asks the file module for a file (folder kind 1), keeps the
// bytes that arrive and hands itself to its callback, or sends the bytes of a template to be
// stored. Each load or save uses a new document; the console never opens template files itself.
//
// Threads: the window thread, on which the file client hands over its answers.

#include <string>
#include <vector>

#include "Libraries/Printing/PrintDatablock.h"
#include "framework/kernel/WFComm.h"

namespace ravelo {

class CPrintDocument;
class CRMComm;

class CPrintDocumentCallback {
public:
    virtual ~CPrintDocumentCallback() = default;
    // The document has arrived; the callback owns it from here.
    virtual void OnDocumentLoaded(CPrintDocument* document) {}
    // The file module refused the document's own request; the callback may delete the document
    // once this call has returned.
    virtual void OnDocumentFailed(CPrintDocument* document) {}
};

class CPrintDocument : public CFileObserver {
public:
    static constexpr uint32_t kDataFolder = 1;

    CPrintDocument() = default;
    // Forgets its outstanding request.
    ~CPrintDocument() override;
    CPrintDocument(const CPrintDocument&) = delete;
    CPrintDocument& operator=(const CPrintDocument&) = delete;

    void Init(CWFComm* fileClient, CRMComm* rmComm, CPrintDocumentCallback* callback);
    // Asks for the file; the request id is -1 when no file module is connected.
    void Load(const std::string& name);
    // Sends the buffer's bytes to be stored under the name (overwriting); no answer is awaited.
    void Save(const std::string& name);

    // The name as the file module is asked for it: without separators in front.
    static std::string ServedName(const std::string& name);

    void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    CPrintDatablock& GetBuffer() { return m_buffer; }
    int GetRequestId() const { return m_requestId; }
    CRMComm* GetRMComm() const { return m_rmComm; }

private:
    CWFComm* m_fileClient = nullptr;
    CRMComm* m_rmComm = nullptr;
    CPrintDocumentCallback* m_callback = nullptr;
    std::string m_name;
    int m_requestId = 0;
    CPrintDatablock m_buffer;
};

}  // namespace ravelo
