#include "Libraries/Online/upload/UploadProtocol.h"

#include <algorithm>
#include <cstdlib>

#include "Libraries/Online/OnlineSettings.h"
#include "Libraries/Online/PackageWriter.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/Online/UploadPackage.h"
#include "console/controls/Profile.h"

namespace ravelo {

namespace {

int IntValue(const CQueltoConnection& connection, const std::string& key)
{
    return std::atoi(connection.GetValue("Upload", key).c_str());
}

void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

}  // namespace

bool BuildWithInstallationCipher(CUploadPackage& package)
{
    SPackageCipher cipher;
    const SOnlineSettings settings = ReadOnlineSettings();
    return ParsePackageCipher(settings.m_packageKey, settings.m_packageAlphabet, cipher) && package.Build(cipher);
}

std::string_view PackageText(const CUploadPackage& package)
{
    std::string_view text = package.GetWriter().Written();
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    return text;
}

SUploadPaths ReadUploadPaths()
{
    SUploadPaths paths;
    paths.m_upload = AppProfile().GetProfileString(CQueltoConnection::kProfileSection, "ServletUploadURL",
                                                   "servlet/v2/upload?UploadID=");
    paths.m_progress = AppProfile().GetProfileString(CQueltoConnection::kProfileSection, "UploadProgressURL",
                                                     "upload/uploadProgress2.jsp");
    return paths;
}

SProgressReply ReadProgressReply(const CQueltoConnection& connection)
{
    SProgressReply reply;
    reply.m_progress = IntValue(connection, "Progress");
    reply.m_refresh = IntValue(connection, "Refresh");
    reply.m_status = connection.GetValue("Upload", "Status");
    reply.m_eventUrl = connection.GetValue("Upload", "EventURL");
    reply.m_finished = IntValue(connection, "Finished");
    return reply;
}

std::vector<std::pair<std::string, std::string>> ReadUploadErrors(const CQueltoConnection& connection)
{
    std::vector<std::pair<std::string, std::string>> errors;
    // A count from outside sizes nothing: each pair is read as it is there.
    const int count = IntValue(connection, "ErrorCount");
    for (int i = 0; i < count && i < 1000; ++i)
        errors.emplace_back(connection.GetValue("Upload", "Error_" + std::to_string(i)),
                            connection.GetValue("Upload", "Hint_" + std::to_string(i)));
    return errors;
}

int NextPollMs(const SProgressReply& reply) { return std::max(reply.m_refresh, kMinPollMs); }

std::string OfflineUploadForm(std::string_view packageText, const std::string& uploadId)
{
    const SOnlineSettings settings = ReadOnlineSettings();
    const std::string domain = settings.m_serviceHost;
    const std::string base = "https://" + settings.m_serviceHost + "/";
    std::string form;
    form.reserve(packageText.size() + 1024);
    form += "<HTML>\r\n<HEAD>\r\n<TITLE>Upload Results to ";
    AppendEscaped(form, domain);
    form += "</TITLE>\r\n</HEAD>\r\n<BODY scroll=no style='background-color:rgb(225,225,225); border: 0px;' onload=";
    form += "\"document.forms.item('uploadForm').submit();\"><BR><IFRAME frameborder=0 src='";
    form += base;
    form += "upload/uploadProgress.jsp' width=100% height=200></IFRAME>";
    form += "<FORM name=uploadForm action='";
    form += base;
    form += "servlet/upload' method=POST>\r\n<INPUT type=submit style='visibility: hidden' value='Start upload'>";
    form += "<TEXTAREA name=UploadID style='visibility: hidden;'>" + uploadId.substr(0, 400) + "</TEXTAREA>";
    form += "<TEXTAREA name=uploadData style='visibility: hidden;'>";
    AppendEscaped(form, packageText);
    form += "</TEXTAREA>\r\n</FORM>\r\n</BODY>\r\n</HTML>";
    return form;
}

}  // namespace ravelo
