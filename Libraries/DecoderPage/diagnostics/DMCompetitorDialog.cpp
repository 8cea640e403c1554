/*
 * Registers the dialog's control layout and moves a competitor's texts between those controls and
 * the data store. Setup takes a snapshot before an opening; OnInitDialog then empties the reused
 * controls, rebuilds the custom inputs and fills them from that snapshot. OnOK looks the run up
 * afresh by its id and writes the controls' texts into a change copy. The snapshot serves for
 * showing alone, while the id leads back to the stored competitor. Filling and storing both walk
 * m_inputs by index, so the two loops must stay alike.
 */
#include "Libraries/DecoderPage/diagnostics/DMCompetitorDialog.h"

#include <QGroupBox>
#include <QLineEdit>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/diagnostics/PlaceControl.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLStatic.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseField.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr int kRegistration = 10572;
constexpr int kNumber = 10573;
constexpr int kNumberLabel = 10577;
constexpr int kFirstName = 10602;
constexpr int kLastName = 10576;
constexpr int kClass = 10600;
constexpr int kPoints = 10575;
constexpr int kHidden = 10507;
constexpr int kTransponders = 10574;
constexpr int kTitle = 11033;
constexpr int kPicture = 11034;
// Shared by several captions, so it cannot be used to find one of them.
constexpr int kNoId = 0xFFFF;
constexpr unsigned kCompetitorFields = 3;
constexpr unsigned kPicturePng = 10646;

// The limit goes to QLineEdit::setMaxLength and so counts UTF-16 units, not the UTF-8 bytes that
// are stored: 30 letters é fit and become 60 bytes.
struct SEditRow {
    int id;
    int labelId;
    const char* label;
    int limit;
};
// The order here is the order on screen. The number's caption needs an id of its own because
// BuildCustomFields reads its geometry.
constexpr SEditRow kEdits[] = {
    {kRegistration, kNoId, "lgHeader_CarBike_RegNumber:", 20},
    {kNumber, kNumberLabel, "lgLabel_Number:", 5},
    {kFirstName, 10604, "lgLabel_First_Name:", 30},
    {kLastName, 10578, "lgLabel_Last_Name:", 30},
    {kClass, 10579, "lgLabel_Class:", 30},
    {kPoints, 10580, "lgLabel_Points:", 6},
};

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle(QString::fromStdString(DiagnosticsText("lgTitle_Competitor_Details")));
    d.setFixedSize(DialogUnits(d, 0, 0, 307, 383).size());
    PlaceControl<CZTLStatic>(d, kPicture, 7, 7, 24, 24);
    PlaceControl<CZTLStatic>(d, kTitle, 38, 12, 200, 12, DiagnosticsText("lgLabel_Competitor_Details"));
    int y = 42;
    // Six rows, 16 apart from 42, put the edits at 42, 58, 74, 90, 106 and 122 and leave y at 138
    // for the hidden box; a further row moves that box down by 16.
    for (const SEditRow& row : kEdits) {
        PlaceControl<CUTF8Static>(d, row.labelId, 7, y + 2, 90, 10, DiagnosticsText(row.label));
        // OnInitDialog fetches the control of each row as a QLineEdit, so either kind placed here
        // has to be one.
        if (row.id == kPoints)
            PlaceControl<CZTLNumericEdit>(d, row.id, 100, y, 120, 12);
        else
            PlaceControl<CUTF8Edit>(d, row.id, 100, y, 120, 12);
        y += 16;
    }
    PlaceControl<CUTF8Static>(d, kNoId, 7, y + 2, 90, 10, DiagnosticsText("lgHeader_Hidden:"));
    auto* hidden = PlaceControl<CUTF8ComboBox>(d, kHidden, 100, y, 120, 12);
    // No must stay item 0 and Yes item 1: OnOK tests the index, although OnInitDialog finds the
    // items by text.
    hidden->addItem(QString::fromStdString(DiagnosticsText("lgCombo_No")));
    hidden->addItem(QString::fromStdString(DiagnosticsText("lgCombo_Yes")));
    auto* group = PlaceControl<QGroupBox>(d, kNoId, 228, 38, 72, 130);
    group->setTitle(QString::fromStdString(DiagnosticsText("lgLabel_Transponders:")));
    PlaceControl<CUTF8ListBox>(d, kTransponders, 234, 50, 60, 112);
    PlaceControl<QPushButton>(d, IDOK, 190, 362, 52, 14, DiagnosticsText("lgButton_OK"))->setDefault(true);
    PlaceControl<QPushButton>(d, IDCANCEL, 248, 362, 52, 14, DiagnosticsText("lgButton_Cancel"));
    // With the dialog as context object the connection ends when the dialog is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(d.GetDlgItem<QPushButton>(IDOK), &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    QObject::connect(d.GetDlgItem<QPushButton>(IDCANCEL), &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

// The template is registered as a side effect of this static's initialiser. Initialisation order
// between source files is not fixed, so a dialog object at namespace scope elsewhere could be
// constructed too early.
const bool kRegistered = [] {
    RegisterDialogTemplate(CDMCompetitorDialog::kTemplateId, BuildTemplate);
    return true;
}();

QString Utf8(const std::string& text) { return QString::fromStdString(text); }
std::string Text(const QWidget* control) { return GetControlText(control).toStdString(); }

}  // namespace

// The event bit is tested first, so an id with both bits counts as an event. dynamic_cast passes a
// null on and yields null for another type, which covers an unknown id as well.
CBaseCompetitorContainer* OwnerCompetitorsOf(CRMComm* comm, uint32_t owner)
{
    if (comm == nullptr)
        return nullptr;
    CData* data = comm->GetData();
    if ((owner & CBaseEvent::kEventIdBit) != 0) {
        auto* event = dynamic_cast<Cevent*>(data->GetEvent(owner));
        return event != nullptr ? event->GetCompetitors() : nullptr;
    }
    if ((owner & CBaseRun::kRunIdBit) != 0) {
        auto* run = dynamic_cast<CRun*>(data->GetRun(owner));
        return run != nullptr ? run->GetCompetitors() : nullptr;
    }
    return nullptr;
}

CDMCompetitorDialog::CDMCompetitorDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    InitialiseEveryOpen();
}

CDMCompetitorDialog::~CDMCompetitorDialog() = default;

// Call it before the dialog opens. Both optionals are set on each call, so a new competitor does
// not inherit the id or the fields of the one edited before.
void CDMCompetitorDialog::Setup(uint32_t owner, const CBaseCompetitor* competitor)
{
    m_owner = owner;
    m_competitorId = competitor != nullptr ? std::optional<uint32_t>(competitor->m_id) : std::nullopt;
    m_shown = competitor != nullptr ? std::optional<CBaseCompetitor>(*competitor) : std::nullopt;
}

// Clearing comes before the null check so that inputs of an earlier opening go away in any case.
// The vectors own the widgets although the dialog is their Qt parent: a deleted child leaves its
// parent, and members are destroyed before the base class deletes its remaining children.
void CDMCompetitorDialog::BuildCustomFields()
{
    m_labels.clear();
    m_inputs.clear();
    if (m_comm == nullptr)
        return;
    // Positions are pixels taken from the laid-out number row: the third input built sits 200 + 2
    // * 28 = 256 pixels below the number edit.
    QRect label = GetDlgItem(kNumberLabel)->geometry().translated(0, kCustomFieldOffset);
    QRect edit = GetDlgItem(kNumber)->geometry().translated(0, kCustomFieldOffset);
    CData* data = m_comm->GetData();
    const int count = data->GetFieldCount(kCompetitorFields);
    QWidget* previous = GetDlgItem(kHidden);
    for (int i = 0; i < count; ++i) {
        const CBaseField* field = data->GetField(kCompetitorFields, static_cast<unsigned>(i));
        if (field == nullptr)
            continue;
        auto* caption = new CUTF8Static(this);
        caption->setObjectName(QString::number(kNoId));
        caption->setText(Utf8(field->m_firstText + ":"));
        caption->setGeometry(label);
        QWidget* input = nullptr;
        // A limit of 0 would refuse every character; it means no limit of its own.
        const int limit = field->m_firstByte != 0 ? field->m_firstByte : 32767;
        // The second byte picks the input: 0 a plain edit, 1 a box with the field's fixed choices,
        // any other value a box without items to type into. The length limit applies just where
        // text is typed.
        if (field->m_secondByte == 0) {
            auto* e = new CUTF8Edit(this);
            e->setMaxLength(limit);
            input = e;
        } else {
            auto* box = new CUTF8ComboBox(this);
            if (field->m_secondByte == 1) {
                for (const std::string& choice : field->m_texts)
                    box->addItem(Utf8(choice));
            } else {
                box->setEditable(true);
                box->lineEdit()->setMaxLength(limit);
            }
            input = box;
        }
        // Ids count down from 850, so field 2 gets 848.
        input->setObjectName(QString::number(kFirstCustomInputId - i));
        input->setGeometry(edit);
        caption->setFont(font());
        input->setFont(font());
        // Qt leaves a child hidden when it is added to a parent that is already visible, hence the
        // explicit show.
        caption->show();
        input->show();
        setTabOrder(previous, input);
        previous = input;
        m_labels.emplace_back(caption);
        m_inputs.emplace_back(input);
        label.translate(0, kCustomFieldPitch);
        edit.translate(0, kCustomFieldPitch);
    }
}

bool CDMCompetitorDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (g_pUITheme != nullptr)
        GetDlgItem(kTitle)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<CZTLStatic>(kPicture)->SetPng(kPicturePng);
    // setText obeys the limit too: a stored number 123456 appears as 12345.
    for (const SEditRow& row : kEdits) {
        auto* e = GetDlgItem<QLineEdit>(row.id);
        e->setMaxLength(row.limit);
        e->clear();
    }
    // Must run before the fill loop below, which finds its widgets in m_inputs.
    BuildCustomFields();
    QWidget* order[] = {GetDlgItem(kRegistration), GetDlgItem(kNumber), GetDlgItem(kFirstName), GetDlgItem(kLastName),
                        GetDlgItem(kClass),        GetDlgItem(kPoints), GetDlgItem(kHidden)};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    auto* hidden = GetDlgItem<QComboBox>(kHidden);
    // The resets up to here also serve a new competitor, for which the function returns early with
    // empty edits, No and an empty transponder list.
    hidden->setCurrentIndex(hidden->findText(Utf8(DiagnosticsText("lgCombo_No"))));
    auto* transponders = GetDlgItem<QListWidget>(kTransponders);
    transponders->clear();
    if (!m_shown)
        return true;
    const CBaseCompetitor& c = *m_shown;
    GetDlgItem<QLineEdit>(kRegistration)->setText(Utf8(c.GetRegistration()));
    GetDlgItem<QLineEdit>(kNumber)->setText(Utf8(c.GetNumber()));
    GetDlgItem<QLineEdit>(kFirstName)->setText(Utf8(c.GetFirstName()));
    GetDlgItem<QLineEdit>(kLastName)->setText(Utf8(c.GetLastName()));
    GetDlgItem<QLineEdit>(kClass)->setText(Utf8(c.GetClass()));
    // Without a registration the box shows No, whatever the flag says.
    const bool shownHidden = !c.GetRegistration().empty() && c.IsHidden();
    hidden->setCurrentIndex(hidden->findText(Utf8(DiagnosticsText(shownHidden ? "lgCombo_Yes" : "lgCombo_No"))));
    for (size_t i = 0; i < m_inputs.size(); ++i) {
        const QString text = Utf8(c.GetAdditionalField(static_cast<int>(i)));
        if (auto* e = qobject_cast<QLineEdit*>(m_inputs[i].get())) {
            e->setText(text);
        } else if (auto* box = qobject_cast<QComboBox*>(m_inputs[i].get())) {
            // A text that matches no choice makes findText return -1; raising it to 0 shows the
            // first choice instead of a blank box.
            if (box->isEditable())
                box->setEditText(text);
            else
                box->setCurrentIndex(std::max(0, box->findText(text)));
        }
    }
    // For display only; OnOK does not read this list back.
    for (const uint32_t number : c.m_transponders)
        transponders->addItem(QString::number(static_cast<long>(number)));
    return true;
}

void CDMCompetitorDialog::OnOK()
{
    // Stays null for an event owner or a run that is gone. A non-null copy further down therefore
    // also proves that m_comm is set.
    CRun* run = nullptr;
    if (m_comm != nullptr && (m_owner & CBaseRun::kRunIdBit) != 0)
        run = dynamic_cast<CRun*>(m_comm->GetData()->GetRun(m_owner));
    CModifyCompetitor* copy = nullptr;
    if (run != nullptr)
        copy = m_competitorId ? run->ModifyCompetitor(*m_competitorId) : run->NewCompetitor();
    if (copy != nullptr) {
        copy->m_registration = Text(GetDlgItem(kRegistration));
        copy->m_number = Text(GetDlgItem(kNumber));
        copy->m_firstName = Text(GetDlgItem(kFirstName));
        copy->m_lastName = Text(GetDlgItem(kLastName));
        copy->m_class = Text(GetDlgItem(kClass));
        // Changes the one bit and keeps the other flags. The complement is computed as int, so the
        // cast brings it back to the flag's width.
        if (GetDlgItem<QComboBox>(kHidden)->currentIndex() == 1)
            copy->m_flags |= CBaseCompetitor::kFlagHidden;
        else
            copy->m_flags &= static_cast<uint8_t>(~CBaseCompetitor::kFlagHidden);
        for (size_t i = 0; i < m_inputs.size(); ++i) {
            const QWidget* input = m_inputs[i].get();
            // currentText serves both kinds of box, the fixed choices and the typed text.
            const auto* box = qobject_cast<const QComboBox*>(input);
            copy->SetAdditional(static_cast<int>(i), box != nullptr ? box->currentText().toStdString() : Text(input));
        }
        // Comes after the last field is written, so one commit carries the whole change.
        m_comm->GetData()->Commit(0, 0);
    }
    // IDOK is returned even if nothing was stored, so a caller cannot take it as proof of a
    // change.
    EndDialog(IDOK);
}

}  // namespace ravelo
