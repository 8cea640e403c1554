#include "Libraries/Printing/PrintDocument.h"

#include "platform/MessageBox.h"

namespace ravelo {

CPrintDocument::~CPrintDocument()
{
    if (m_fileClient != nullptr)
        m_fileClient->RemoveObserver(this);
}

void CPrintDocument::Init(CWFComm* fileClient, CRMComm* rmComm, CPrintDocumentCallback* callback)
{
    m_fileClient = fileClient;
    m_rmComm = rmComm;
    m_callback = callback;
}

std::string CPrintDocument::ServedName(const std::string& name)
{
    // Linked names are kept as "\Print\A4\Header.pmt": the separator in front stands for the
    // data folder itself, which the file module takes names relative to (it refuses absolute
    // ones).
    size_t start = 0;
    while (start < name.size() && (name[start] == '\\' || name[start] == '/'))
        ++start;
    return name.substr(start);
}

void CPrintDocument::Load(const std::string& name)
{
    m_name = name;
    m_requestId = m_fileClient != nullptr ? m_fileClient->RequestFile(kDataFolder, ServedName(name), this) : -1;
}

void CPrintDocument::Save(const std::string& name)
{
    if (m_fileClient == nullptr)
        return;
    const uint8_t* data = m_buffer.GetData();
    const std::vector<char> bytes(data, data + m_buffer.GetLength());
    try {
        m_fileClient->SendFile(kDataFolder, ServedName(name), this, 0, 1, bytes);
    } catch (...) {
    }
    // Nothing of a store comes back to the document: the caller releases it right away.
    m_fileClient->RemoveObserver(this);
    m_fileClient = nullptr;
}

void CPrintDocument::OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text)
{
    if (!ok) {
        // Told before the box: its loop may end the document, which is not touched after it.
        if (static_cast<int>(requestId) == m_requestId && m_callback != nullptr)
            m_callback->OnDocumentFailed(this);
        platform::ShowMessageBox(nullptr, text, "", MB_OK);
        return;
    }
    m_buffer.Truncate();
    if (!content.empty())
        m_buffer.WriteRaw(content.data(), static_cast<uint32_t>(content.size()));
    m_buffer.Rewind();
    if (static_cast<int>(requestId) == m_requestId && m_callback != nullptr)
        m_callback->OnDocumentLoaded(this);
}

}  // namespace ravelo
