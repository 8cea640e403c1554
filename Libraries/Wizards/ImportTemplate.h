#pragma once
// Import templates: which field of a competitor file feeds which competitor column, kept under a
// name as a small text file in the server's "Templates" folder, read, written and deleted through
// the file service. Qt-free. GUI thread only (the file-service client's thread).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/kernel/WFComm.h"

namespace ravelo {

class CRMComm;

class CImportTemplate {
public:
    CImportTemplate() = default;
    CImportTemplate(std::string name, std::string path) : m_name(std::move(name)), m_path(std::move(path)) {}
    virtual ~CImportTemplate() = default;

    std::string GetName() const { return m_name; }
    std::string GetPath() const { return m_path; }
    // -1 for a column the template does not assign.
    int GetColumn(const std::string& name) const;
    // A negative index removes the column.
    void SetColumn(const std::string& name, int index);
    const std::map<std::string, int>& GetColumns() const { return m_columns; }

    // The name line, then "column;index" lines; a line without ';' is a column at 0.
    void Load(const std::string& path, const std::string& text);
    // UTF-8, CR LF line ends: the name, then the columns in byte order of their names.
    std::string Serialize() const;

private:
    std::string m_name;
    std::string m_path;
    std::map<std::string, int> m_columns;
};

class CImportTemplateList : public CFileObserver {
public:
    static constexpr uint32_t kFolderKind = 1;
    static constexpr const char* kFolder = "Templates\\";

    CImportTemplateList(CWFComm* fileComm, CRMComm* comm);
    ~CImportTemplateList() override;
    CImportTemplateList(const CImportTemplateList&) = delete;
    CImportTemplateList& operator=(const CImportTemplateList&) = delete;

    // Lists the folder; each plain file directly in it is fetched and filed as it arrives.
    void RequestTemplates();
    CImportTemplate* First();
    CImportTemplate* Next();
    int GetCount() const { return static_cast<int>(m_templates.size()); }
    // A new template filed under its path (nothing written yet); null for a name that is empty,
    // holds a folder separator or is "." or "..": names become file names.
    CImportTemplate* AddTemplate(const std::string& name);
    // False when the file service was not there to take it.
    bool SaveTemplate(const CImportTemplate& item);
    void DeleteTemplate(CImportTemplate* item);
    // Requests sent whose answer has not come yet.
    int GetPendingCount() const { return static_cast<int>(m_requested.size()); }

    void OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries) override;
    void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) override;
    void OnFileStored(uint32_t requestId, bool ok, const std::string& text) override;
    void OnFileDeleted(uint32_t requestId, bool ok, const std::string& text) override;

private:
    void Sent(int requestId, const std::string& path);

    CWFComm* m_pFileComm;  // not owned
    CRMComm* m_pComm;      // not owned; for the page that owns the list
    std::string m_folder = kFolder;
    std::map<std::string, std::unique_ptr<CImportTemplate>> m_templates;  // by path
    std::map<std::string, std::unique_ptr<CImportTemplate>>::iterator m_cursor;
    std::map<uint32_t, std::string> m_requested;  // path by request id
};

}  // namespace ravelo
