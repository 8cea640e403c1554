#pragma once
// Publishes championships on the Veloridge online results service: the operator signs in with
// the service account, ticks the championships and they go one after the other, each as one form
// with its standings (HTML and XML) and its file. A reply must name the championship just sent;
// after the last one the published page opens in the browser when asked, and only when its address
// is on the service's own host. The account's password is kept as the user's secret, never in
// clear. The dialog changes no championship data.
//
// Threads: the window thread only; the connection's answers arrive on it.

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/QueltoConnStatus.h"
#include "console/controls/ZTLDialog.h"

class QTreeWidgetItem;

namespace ravelo {

class CQueltoConnection;
class CRMComm;

namespace Championship {
class CChampionship;
class CChampionshipList;
}  // namespace Championship

class CUploadChampionshipDialog : public CZTLDialog, public CQueltoConnStatus {
public:
    static constexpr unsigned kTemplateId = 10111;
    static constexpr int kTitle = 10015;
    static constexpr int kSubtitle = 10013;
    static constexpr int kPicture = 10019;
    static constexpr int kUserName = 10017;
    static constexpr int kPassword = 10022;
    static constexpr int kStatus = 10018;
    static constexpr int kList = 10037;
    static constexpr int kViewAfter = 10021;
    static constexpr const char* kDefaultPath = "servlet/championshipUpload";

    explicit CUploadChampionshipDialog(QWidget* parent = nullptr);
    ~CUploadChampionshipDialog() override;

    // Keeps current's id only: the championships are looked up in the list whenever one is sent.
    void SetContext(CRMComm* comm, Championship::CChampionshipList* list, const Championship::CChampionship* current,
                    bool showTies);

    bool OnInitDialog() override;
    void OnOK() override;

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}

    // The published page's address when it lies on the service (scheme, host and port of
    // serverName); empty otherwise.
    static std::string PageAddress(const std::string& serverName, const std::string& url);
    // The form of one championship, its standings calculated.
    static void FillForm(CHttpForm& form, Championship::CChampionship& championship, bool showTies);
    const std::string& GetUploadPath() const { return m_uploadPath; }
    bool IsStopped() const { return m_stopped; }

private:
    // The first of the queue still in the list; those deleted meanwhile are dropped. False when
    // none is left.
    bool SendFirst();
    void SetRowStatus(int32_t championship, const char* key);
    void SetStatusText(const std::string& text);

    CRMComm* m_pComm = nullptr;
    Championship::CChampionshipList* m_pList = nullptr;
    int32_t m_currentId = -1;
    bool m_showTies = false;
    std::unique_ptr<CQueltoConnection> m_connection;
    CHttpForm m_form;
    std::deque<int32_t> m_queue;  // championship ids
    std::map<int32_t, QTreeWidgetItem*> m_rows;
    std::string m_sentId;
    std::string m_uploadPath;
    bool m_login = false;
    bool m_stopped = false;
};

}  // namespace ravelo
