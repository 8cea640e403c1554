/*
 * Lets the user change competitors' speed levels while the simulation window stays usable. The
 * position in the number list is the index into the core's competitors, and Selected() turns it
 * into a competitor or null for the other methods. The speed edit is emptied on focus, so
 * ReadSpeed treats empty text as no entry and puts the selected level back. Changes go straight to
 * the core, with nothing to confirm or undo on closing.
 */
#include "Libraries/DecoderPage/simulator/SpeedsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/simulator/OptionsHeader.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    AddOptionsHeader(d, *layout, "lgobsTitle_Competitor_Speeds_Dialog", 15054);
    QGridLayout* grid = AddOptionsGroup(d, *layout, "lgobsLabel_Speed_Settings");
    grid->addWidget(new QLabel(QString::fromStdString(SimulatorText("lgLabel_Number")), &d), 0, 0);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, SpeedsDialog::kNumber, nullptr), 0, 1);
    grid->addWidget(new QLabel(QString::fromStdString(SimulatorText("lgLabel_Speed")), &d), 1, 0);
    auto* speed = DialogControl<CUTF8Edit>(d, SpeedsDialog::kSpeed, nullptr);
    // Three characters still allow up to 999, which is why ReadSpeed has its own upper limit.
    speed->setMaxLength(3);
    grid->addWidget(speed, 1, 1);
    const struct {
        int id;
        const char* key;
    } buttons[] = {{SpeedsDialog::kSetSpeed, "lgobsButton_Set_Speed"},
                   {SpeedsDialog::kSetSpeedForAll, "lgobsButton_Set_Speed_For_All"},
                   {SpeedsDialog::kTeleport, "lgobsButton_Teleport_To_Pits"}};
    int row = 2;
    for (const auto& b : buttons)
        grid->addWidget(DialogControl<CUTF8Button>(d, b.id, SimulatorText(b.key).c_str()), row++, 0, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, SpeedsDialog::kRandomChanges,
                                             SimulatorText("lgobsButton_Allow_Random_Speed_Changes").c_str()),
                    row, 0, 1, 2);
    layout->addLayout(DialogOkCancel(d, false));
    // The IDOK button serves as Close, since OnOK does nothing but close the dialog.
    d.GetDlgItem<QPushButton>(IDOK)->setText(QString::fromStdString(SimulatorText("lgButton_Close")));
}

const bool kRegistered = [] {
    RegisterDialogTemplate(SpeedsDialog::kTemplateId, BuildTemplate);
    return true;
}();

}  // namespace

SpeedsDialog::SpeedsDialog(CTSCore& core, QWidget* page, std::function<void()> closed)
    : CZTLDialog(kTemplateId, page), m_core(core), m_page(page), m_closed(std::move(closed))
{
    (void)kRegistered;
}

// The QPointer turns null once the page is being destroyed, so a dialog deleted along with its
// page does not call back into it.
SpeedsDialog::~SpeedsDialog()
{
    if (m_page != nullptr && m_closed)
        m_closed();
}

bool SpeedsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* numbers = GetDlgItem<QComboBox>(kNumber);
    // Numbers start at 1 and list positions at 0: the entry "3" stands at position 2 and selects
    // m_competitors[2].
    for (size_t i = 1; i <= m_core.m_competitors.size(); ++i)
        numbers->addItem(QString::number(i));
    // Starts with no competitor chosen. This and the check box state are set before the signals
    // are connected, so filling the dialog triggers none of the handlers.
    numbers->setCurrentIndex(-1);
    auto* random = GetDlgItem<QCheckBox>(kRandomChanges);
    random->setChecked(m_core.m_randomSpeedChanges != 0);
    connect(numbers, &QComboBox::currentIndexChanged, this, [this] { ShowSelectedSpeed(); });
    GetDlgItem<QLineEdit>(kSpeed)->installEventFilter(this);
    connect(random, &QCheckBox::toggled, this, [this](bool on) { m_core.m_randomSpeedChanges = on ? 1 : 0; });
    connect(GetDlgItem<QPushButton>(kSetSpeed), &QPushButton::clicked, this, [this] { SetSpeed(); });
    connect(GetDlgItem<QPushButton>(kSetSpeedForAll), &QPushButton::clicked, this, [this] { SetSpeedForAll(); });
    connect(GetDlgItem<QPushButton>(kTeleport), &QPushButton::clicked, this, [this] { Teleport(); });
    return true;
}

CTSCompetitor* SpeedsDialog::Selected() const
{
    const int i = GetDlgItem<QComboBox>(kNumber)->currentIndex();
    // The list is filled once, on opening, while the dialog is modeless; the check covers a field
    // that has become smaller since, as well as no selection.
    if (i < 0 || static_cast<size_t>(i) >= m_core.m_competitors.size())
        return nullptr;
    return static_cast<CTSCompetitor*>(m_core.m_competitors[static_cast<size_t>(i)].get());
}

void SpeedsDialog::ShowSelectedSpeed()
{
    const CTSCompetitor* c = Selected();
    GetDlgItem<QLineEdit>(kSpeed)->setText(c != nullptr ? QString::number(c->m_speedLevel) : QString());
}

std::optional<int> SpeedsDialog::ReadSpeed()
{
    auto* edit = GetDlgItem<QLineEdit>(kSpeed);
    // Happens when the user enters the edit, which empties it, and presses a button without
    // typing: the old level returns and no speed is set.
    if (edit->text().isEmpty()) {
        ShowSelectedSpeed();
        return std::nullopt;
    }
    int value = ReadEditNumber(edit->text());
    // An entry of 150 becomes 100, and the edit shows the value really used.
    if (value > kMaxSpeed) {
        value = kMaxSpeed;
        edit->setText(QString::number(value));
    }
    return value;
}

void SpeedsDialog::SetSpeed()
{
    CTSCompetitor* c = Selected();
    if (c == nullptr)
        return;
    if (const std::optional<int> speed = ReadSpeed())
        c->SetSpeedLevel(*speed);
}

void SpeedsDialog::SetSpeedForAll()
{
    // Read once before the loop, so one value goes to the whole field. No selection is needed,
    // just a number in the edit.
    const std::optional<int> speed = ReadSpeed();
    if (!speed)
        return;
    for (const auto& c : m_core.m_competitors)
        static_cast<CTSCompetitor&>(*c).SetSpeedLevel(*speed);
}

void SpeedsDialog::Teleport()
{
    if (CTSCompetitor* c = Selected())
        c->TeleportToPits();
}

bool SpeedsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == GetDlgItem<QLineEdit>(kSpeed))
        GetDlgItem<QLineEdit>(kSpeed)->clear();
    // The event is passed on, so the edit still gets its focus as usual.
    return CZTLDialog::eventFilter(watched, event);
}

void SpeedsDialog::Close()
{
    // Close can run inside a click handler of the dialog's own button, so deletion waits for the
    // event loop. Hiding makes the window vanish at once; m_closed is called later, from the
    // destructor.
    hide();
    deleteLater();
}

}  // namespace ravelo
