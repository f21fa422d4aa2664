/*
 * Builds the settings dialog from the general and freedb tabs, plus the reader tab when a reader
 * is given, and loads each tab from the stored settings. Apply or OK stores every tab's values. A
 * tab's modified signal enables the Apply button, and Apply disables it again once the values are
 * written and synced. The page that opens is either the one asked for or the one stored last time,
 * and done stores the current page on every close. The general tab's look changes are passed
 * straight on through lookChanged.
 */
#include "gui/settings_form.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/settings.h"
#include "cd/cdr.h"
#include "gui/freedb_settings_tab.h"
#include "gui/general_settings_tab.h"
#include "gui/reader_settings_tab.h"

namespace vx {

TSettingsForm::TSettingsForm(TSettings& settings, CDR* reader, int page, bool focusEmail,
                             const ListLook& look, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("settingsTabs"));
    general_ = new GeneralSettingsTab(look, pickFont, pickColour, pages_);
    freedb_ = new FreedbSettingsTab(pages_);
    pages_->addTab(general_, QStringLiteral("General"));
    pages_->addTab(freedb_, QStringLiteral("freedb"));
    if (reader) {
        uint32_t bytes = 0;
        // The limit comes from the reader only when GetMaxTransfer reports success with a zero
        // return; otherwise the default of 255 sectors stays and goes to the tab.
        if (reader->GetMaxTransfer(bytes) == 0)
            sectorsLimit_ = SectorsPerReadLimit(bytes);
        reader_ = new ReaderSettingsTab(reader->Name(), sectorsLimit_, pages_);
        pages_->addTab(reader_, QStringLiteral("CD-reader"));
    } else {
        // The tab keeps its place, hidden, so the pages keep their numbers.
        pages_->addTab(new QWidget(pages_), QStringLiteral("CD-reader"));
        // The placeholder is the third tab added, so index CdReader (2) is this hidden tab.
        pages_->setTabVisible(CdReader, false);
    }
    layout->addWidget(pages_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("Cancel"));
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    apply_->setObjectName(QStringLiteral("Apply"));
    connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &TSettingsForm::Apply);
    layout->addWidget(buttons);

    // Loaded before they are listened to: loading modifies nothing.
    for (SettingsTab* tab : std::initializer_list<SettingsTab*>{general_, freedb_, reader_}) {
        // reader_ stays null when there is no reader, so that slot is skipped.
        if (!tab)
            continue;
        tab->Load(settings_);
        connect(tab, &SettingsTab::modified, this, [this] { apply_->setEnabled(true); });
    }
    connect(general_, &GeneralSettingsTab::lookChanged, this, [this](const ListLook& changed) {
        if (lookChanged)
            lookChanged(changed);
    });
    // LastShown (-1) stands for the page stored by done the last time the dialog closed.
    if (page == LastShown)
        page = settings_.Read(codes::SettingsPage);
    // A stored page that is out of range or hidden falls back to General; for example, a stored 2
    // with no reader opens page 0.
    if (page < 0 || page >= pages_->count() || !pages_->isTabVisible(page))
        page = General;
    pages_->setCurrentIndex(page);
    // Apply starts disabled because nothing differs from the stored values until a tab reports a
    // change.
    apply_->setEnabled(false);
    if (focusEmail)
        freedb_->FocusEmail();
}

TSettingsForm::~TSettingsForm() = default;

void TSettingsForm::SetEmailLabel(const QString& text) {
    freedb_->SetEmailLabel(text);
}

// Writes each tab that exists, then Sync stores the values. Apply stays disabled until the next
// modified signal.
void TSettingsForm::Apply() {
    for (SettingsTab* tab : std::initializer_list<SettingsTab*>{reader_, general_, freedb_})
        if (tab)
            tab->Apply(settings_);
    settings_.Sync();
    apply_->setEnabled(false);
}

// OK, Cancel and closing the window all end here through accept or reject, so the page is
// remembered whichever way the dialog closes.
void TSettingsForm::done(int result) {
    settings_.Write(codes::SettingsPage, pages_->currentIndex());
    QDialog::done(result);
}

} // namespace vx
