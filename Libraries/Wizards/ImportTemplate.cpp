/*
 * Keeps column assignments as small texts and mirrors them through an asynchronous file service. A
 * list request is answered in OnFileList, which asks for the files one by one; OnFile parses each
 * answer and files the template under its path. Every request the service takes is noted in
 * m_requested and struck off by its answer. Adding, loading or deleting a template ends the walk
 * of First and Next, which then has to start again with First.
 */
#include "Libraries/Wizards/ImportTemplate.h"

#include <cstring>

#include "framework/kernel/TextConversion.h"

namespace ravelo {

int CImportTemplate::GetColumn(const std::string& name) const
{
    auto found = m_columns.find(name);
    return found != m_columns.end() ? found->second : -1;
}

void CImportTemplate::SetColumn(const std::string& name, int index)
{
    if (index < 0)
        m_columns.erase(name);
    else
        m_columns[name] = index;
}

void CImportTemplate::Load(const std::string& path, const std::string& text)
{
    m_path = path;
    std::string rest = text;
    bool end = false;
    m_name = SplitFirstToken(rest, "\r", end);
    while (!rest.empty()) {
        // The split is at CR, so the LF of a CR LF line end still stands in front of the next line
        // and goes first.
        rest.erase(0, 1);
        const std::string line = SplitFirstToken(rest, "\r", end);
        if (line.empty())
            continue;
        const size_t semicolon = line.find(';');
        if (semicolon == std::string::npos)
            m_columns[line] = 0;
        else
            m_columns[line.substr(0, semicolon)] = ParseWholeNumber(line.substr(semicolon + 1));
    }
}

std::string CImportTemplate::Serialize() const
{
    std::string text = m_name + "\r\n";
    for (const auto& [name, index] : m_columns)
        text += name + ";" + std::to_string(index) + "\r\n";
    return text;
}

// m_cursor starts from m_templates.end(), which needs m_templates declared before it in the class.
CImportTemplateList::CImportTemplateList(CWFComm* fileComm, CRMComm* comm)
    : m_pFileComm(fileComm), m_pComm(comm), m_cursor(m_templates.end())
{
}

CImportTemplateList::~CImportTemplateList()
{
    if (m_pFileComm != nullptr)
        m_pFileComm->RemoveObserver(this);
}

void CImportTemplateList::Sent(int requestId, const std::string& path)
{
    // A negative id means no request is under way, so nothing is left waiting for an answer.
    if (requestId >= 0)
        m_requested[static_cast<uint32_t>(requestId)] = path;
}

void CImportTemplateList::RequestTemplates()
{
    if (m_pFileComm != nullptr)
        Sent(m_pFileComm->RequestFileList(kFolderKind, m_folder, this), m_folder);
}

void CImportTemplateList::OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries)
{
    m_requested.erase(requestId);
    for (const SFileEntry& entry : entries) {
        if (entry.depth != 0 || entry.isFolder != 0)
            continue;
        // m_folder already ends in a backslash, so the path holds two; AddTemplate joins its paths
        // the same way, which keeps the keys of listed and added templates alike.
        const std::string path = (m_folder + "\\" + entry.name).substr(0, 2047);
        Sent(m_pFileComm->RequestFile(kFolderKind, path, this), path);
    }
}

void CImportTemplateList::OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string&)
{
    auto requested = m_requested.find(requestId);
    if (requested == m_requested.end())
        return;
    const std::string path = requested->second;
    m_requested.erase(requested);
    // The request is struck off before this test, so a failed read no longer counts as pending.
    if (!ok)
        return;
    // Taken as a C text: a zero byte ends it.
    std::string text(content.begin(), content.end());
    text = text.substr(0, std::strlen(text.c_str())) + "\r";
    auto item = std::make_unique<CImportTemplate>();
    item->Load(path, text);
    // A template already under this path is destroyed here, and pointers to it from First, Next or
    // AddTemplate end with it.
    m_templates[path] = std::move(item);
    m_cursor = m_templates.end();
}

void CImportTemplateList::OnFileStored(uint32_t requestId, bool, const std::string&) { m_requested.erase(requestId); }
void CImportTemplateList::OnFileDeleted(uint32_t requestId, bool, const std::string&) { m_requested.erase(requestId); }

CImportTemplate* CImportTemplateList::First()
{
    m_cursor = m_templates.begin();
    return m_cursor != m_templates.end() ? m_cursor->second.get() : nullptr;
}

CImportTemplate* CImportTemplateList::Next()
{
    if (m_cursor == m_templates.end())
        return nullptr;
    ++m_cursor;
    return m_cursor != m_templates.end() ? m_cursor->second.get() : nullptr;
}

CImportTemplate* CImportTemplateList::AddTemplate(const std::string& name)
{
    if (name.find_first_of("\\/") != std::string::npos || name == "." || name == "..")
        return nullptr;
    char buffer[512] = {};
    std::strncpy(buffer, name.c_str(), sizeof(buffer) - 1);
    MakeValidFileName(buffer, sizeof(buffer));
    std::string file = buffer;
    TrimRight(file);
    // MakeValidFileName turns a blank first character into '_'.
    if (file.find_first_not_of(" _") == std::string::npos)
        return nullptr;
    const std::string path = FormatText("%s\\%s.template", m_folder.c_str(), file.c_str()).substr(0, 511);
    // The template keeps the name as given; only the path uses the cleaned form. Names that clean
    // to the same path share one entry, and the later one replaces the earlier.
    auto item = std::make_unique<CImportTemplate>(name, path);
    CImportTemplate* made = item.get();
    m_templates[path] = std::move(item);
    m_cursor = m_templates.end();
    return made;
}

bool CImportTemplateList::SaveTemplate(const CImportTemplate& item)
{
    if (m_pFileComm == nullptr)
        return false;
    const std::string text = item.Serialize();
    const int id =
        m_pFileComm->SendFile(kFolderKind, item.GetPath(), this, 0, 1, std::vector<char>(text.begin(), text.end()));
    Sent(id, item.GetPath());
    // True means only that the request went out; the outcome comes later in OnFileStored.
    return id >= 0;
}

void CImportTemplateList::DeleteTemplate(CImportTemplate* item)
{
    if (item == nullptr)
        return;
    // The path is copied because the erase below destroys item, which the caller must not use
    // afterwards.
    const std::string path = item->GetPath();
    if (m_pFileComm != nullptr)
        Sent(m_pFileComm->DeleteFile(kFolderKind, path, this), path);
    m_templates.erase(path);
    m_cursor = m_templates.end();
}

}  // namespace ravelo
