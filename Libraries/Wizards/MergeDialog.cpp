#include "Libraries/Wizards/MergeDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeWidget>

#include <vector>

#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 16141;
constexpr uint32_t kRunBit = 0x40000000;
constexpr uint32_t kMergeBit = 0x20000000;

// The four ready-made merge types in combo order: type, method, whether the highest comes first
// (-1: the definition's own direction).
struct SEasyType {
    const char* key;
    int32_t type;
    int32_t method;
    int32_t descending;
};
constexpr SEasyType kEasyTypes[] = {
    {"lgCombo_MergeBestLaptime", CMergeDefinition::kTypeBestLap, CMergeDefinition::kMethodMin, -1},
    {"lgCombo_MergeLap", CMergeDefinition::kTypeLaps, CMergeDefinition::kMethodSum, -1},
    {"lgCombo_MergeMostPoints", CMergeDefinition::kTypePoints, CMergeDefinition::kMethodSum, 1},
    {"lgCombo_MergeLessPoints", CMergeDefinition::kTypePoints, CMergeDefinition::kMethodSum, -1},
};

void BuildEasy(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name"));
    row->addWidget(DialogControl<QLineEdit>(d, CMergeEasyPage::kNameId), 1);
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Merge_Type"));
    row->addWidget(DialogControl<QComboBox>(d, CMergeEasyPage::kTypeId), 1);
    column->addLayout(row);
    auto* tree = DialogControl<QTreeWidget>(d, CMergeEasyPage::kTreeId);
    tree->setHeaderHidden(true);
    column->addWidget(tree, 1);
}

const bool kRegistered = (RegisterDialogTemplate(CMergeEasyPage::kTemplateId, BuildEasy), true);

uint32_t ItemId(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toUInt(); }

}  // namespace

// --- The quick page ---------------------------------------------------------------------------

CMergeEasyPage::CMergeEasyPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_definition(definition)
{
    (void)kRegistered;
}

bool CMergeEasyPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* types = GetDlgItem<QComboBox>(kTypeId);
    for (const SEasyType& type : kEasyTypes) {
        QString text = QString::fromStdString(TranslateKey(type.key));
        text.replace("\r\n", " ");
        types->addItem(text);
    }
    types->setCurrentIndex(m_definition.m_type - 1);
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->setText(QString::fromStdString(m_definition.m_name));
    name->selectAll();
    auto* tree = GetDlgItem<QTreeWidget>(kTreeId);
    QObject::connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });
    FillTree();
    return true;
}

// The topmost event above the definition's event and every event below it, each with its runs
// and merges: the events on the first level, their runs and merges on the second.
void CMergeEasyPage::FillTree()
{
    auto* tree = GetDlgItem<QTreeWidget>(kTreeId);
    tree->clear();
    if (m_pRMComm == nullptr)
        return;
    uint32_t top = m_definition.m_eventId;
    for (CBaseEvent* e = m_pRMComm->GetEvent(top); e != nullptr && e->m_parentId != CBaseEvent::kNone;
         e = m_pRMComm->GetEvent(e->m_parentId))
        top = e->m_parentId;
    std::vector<CBaseEvent*> all;
    for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent())
        if (!e->IsDeleted())
            all.push_back(e);
    std::vector<uint32_t> events{top};
    for (size_t i = 0; i < events.size(); ++i)
        for (CBaseEvent* e : all)
            if (e->m_parentId == events[i] && e->m_id != events[i])
                events.push_back(e->m_id);
    QTreeWidgetItem* selected = nullptr;
    for (uint32_t id : events) {
        CBaseEvent* event = m_pRMComm->GetEvent(id);
        if (event == nullptr || event->IsDeleted())
            continue;
        auto* item = new QTreeWidgetItem(tree, {QString::fromStdString(event->GetName())});
        item->setData(0, Qt::UserRole, id);
        item->setCheckState(0, Qt::Unchecked);
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        for (CBaseRun* run = m_pRMComm->GetFirstRun(); run != nullptr; run = m_pRMComm->GetNextRun())
            if (run->m_eventId == id && !run->IsDeleted()) {
                auto* child = new QTreeWidgetItem(item, {QString::fromStdString(run->GetName())});
                child->setData(0, Qt::UserRole, run->m_id);
                child->setCheckState(0, Qt::Unchecked);
                child->setFlags(child->flags() & ~Qt::ItemIsUserCheckable);
            }
        for (CBaseMerge* merge = m_pRMComm->GetFirstMerge(); merge != nullptr; merge = m_pRMComm->GetNextMerge())
            if (merge->m_eventId == id && !merge->IsDeleted()) {
                auto* child = new QTreeWidgetItem(item, {QString::fromStdString(merge->GetName())});
                child->setData(0, Qt::UserRole, merge->m_id);
                child->setCheckState(0, Qt::Unchecked);
                child->setFlags(child->flags() & ~Qt::ItemIsUserCheckable);
            }
        item->setExpanded(true);
        if (id == m_definition.m_eventId)
            selected = item;
    }
    if (selected != nullptr)
        tree->setCurrentItem(selected);
}

void CMergeEasyPage::OnItemClicked(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    const Qt::CheckState state = item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if ((ItemId(child) & kRunBit) != 0)
            child->setCheckState(0, state);
        else if ((ItemId(child) & kMergeBit) != 0)
            child->setCheckState(0, Qt::Unchecked);
    }
}

void CMergeEasyPage::Activate(bool active)
{
    if (!active)
        return;
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->setFocus();
    name->selectAll();
}

bool CMergeEasyPage::CanGoNext()
{
    if (GetDlgItem<QLineEdit>(kNameId)->text().isEmpty() || GetDlgItem<QComboBox>(kTypeId)->currentIndex() < 0)
        return false;
    auto* tree = GetDlgItem<QTreeWidget>(kTreeId);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c) {
            const QTreeWidgetItem* child = tree->topLevelItem(i)->child(c);
            if (child->checkState(0) == Qt::Checked && (ItemId(child) & (kRunBit | kMergeBit)) != 0)
                return true;
        }
    return false;
}

bool CMergeEasyPage::Validate()
{
    if (!CanGoNext())
        return false;
    m_definition.SetName(GetDlgItem<QLineEdit>(kNameId)->text().toStdString());
    m_definition.SetDuplicate(5);
    const SEasyType& type = kEasyTypes[GetDlgItem<QComboBox>(kTypeId)->currentIndex()];
    m_definition.SetType(type.type);
    m_definition.SetMethod(type.method);
    if (type.descending >= 0)
        m_definition.SetDescending(type.descending);
    auto* tree = GetDlgItem<QTreeWidget>(kTreeId);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c) {
            const QTreeWidgetItem* child = tree->topLevelItem(i)->child(c);
            if (child->checkState(0) == Qt::Checked && (ItemId(child) & (kRunBit | kMergeBit)) != 0)
                m_definition.AddItem(ItemId(child));
        }
    m_definition.Commit(1, 0);
    return true;
}

std::string CMergeEasyPage::GetTitle() { return TranslateKey("lgLabel_Select_Merge_Type"); }
std::string CMergeEasyPage::GetSubtitle() { return TranslateKey("lgLabel_Select_Merge_Type_Special"); }

// --- The wizard -----------------------------------------------------------------------------------

CMergeDialog::CMergeDialog(QWidget* parent) : CZTLWizardDialog(parent) {}

void CMergeDialog::CreatePages()
{
    m_definition.SetComm(m_pRMComm);
    m_definition.Load(m_mergeId, m_eventId);
    SetWindowTextUTF8(TranslateKey("lgTitle_Merge_Wizard").c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    if (m_quickMode != 0) {
        auto* page = new CMergeEasyPage(m_pRMComm, m_definition, this);
        page->Create();
        AddPage(page);
    }
}

void RegisterWizardDialogs()
{
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    // The quick form; the full form's pages are not in the console yet, so its requests open
    // nothing.
    RegisterDialogFactory(EDialogKind::kMerge, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        if (request.mode == 0) {
            result.shown = false;
            return result;
        }
        CMergeDialog wizard;
        wizard.SetComm(library.GetRMComm());
        wizard.SetMergeId(request.id);
        wizard.SetEventId(static_cast<uint32_t>(request.value));
        wizard.SetQuickMode(1);
        result.code = wizard.DoModal();
        result.again = result.code == IDOK && wizard.GetDefinition().m_startNew != 0;
        return result;
    });
}

}  // namespace ravelo
