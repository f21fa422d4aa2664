#include "gui/settings_form.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/settings.h"
#include "cd/cdr.h"
#include "metadata/accuraterip_lookup.h"
#include "naming/companion_lists.h"
#include "platform/thread_nice.h"

namespace vx {

namespace {

constexpr int kMaxFontPixels = 13;
constexpr int kScreenDpi = 96; // the pixel heights of the stored font are at 96 dpi

const TextCode* const kReplacementCodes[9] = {
    &codes::ReplaceSlash,   &codes::ReplaceAsterisk, &codes::ReplaceLess,
    &codes::ReplaceGreater, &codes::ReplaceColon,    &codes::ReplaceQuestion,
    &codes::ReplaceQuote,   &codes::ReplaceBar,      &codes::ReplaceSpace};
// The eight reserved characters in two rows of four, in the table's slot order.
const char* const kReservedLabels[8] = {"/", "*", "<", ">", ":", "?", "\"", "|"};

QCheckBox* Check(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLineEdit* Edit(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QSpinBox* Spin(const char* name, int low, int high, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return spin;
}

int PointsOfPixels(int pixels) {
    return int(std::lround(pixels * 72.0 / kScreenDpi));
}

} // namespace

TSettingsForm::TSettingsForm(TSettings& settings, CDR* reader, int page, bool focusEmail,
                             const ListLook& look, QWidget* parent)
    : QDialog(parent), settings_(settings), look_(look) {
    setWindowTitle(QStringLiteral("Settings"));
    if (reader) {
        hasReader_ = true;
        readerName_ = reader->Name();
        uint32_t bytes = 0;
        if (reader->GetMaxTransfer(bytes) == 0)
            sectorsLimit_ = SectorsPerReadLimit(bytes);
    }
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("settingsTabs"));
    pages_->addTab(buildGeneralPage(), QStringLiteral("General"));
    pages_->addTab(buildFreedbPage(), QStringLiteral("freedb"));
    QWidget* readerPage = buildReaderPage();
    pages_->addTab(readerPage, QStringLiteral("CD-reader"));
    pages_->setTabVisible(CdReader, hasReader_);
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

    load();
    if (page == LastShown)
        page = settings_.Read(codes::SettingsPage);
    if (page < 0 || page >= pages_->count() || !pages_->isTabVisible(page))
        page = General;
    pages_->setCurrentIndex(page);
    loading_ = false;
    apply_->setEnabled(false);
    if (focusEmail) {
        email_->setFocus();
        email_->selectAll();
    }
}

TSettingsForm::~TSettingsForm() = default;

QWidget* TSettingsForm::buildGeneralPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("UITab"));
    auto* grid = new QGridLayout(page);
    higherPriority_ = Check("HigherPriority", "Run Vexcord at higher priority", page);
    higherPriority_->setToolTip(QStringLiteral(
        "Raising the priority needs the right to do so (CAP_SYS_NICE); without it the "
        "program keeps its normal priority."));
    playSound_ =
        Check("PlaySoundAtTheEnd", "Play a sound when conversion process is completed", page);
    whatSound_ = Edit("WhatSound", 250, page);
    browseForWave_ = new QPushButton(QStringLiteral("&Browse"), page);
    browseForWave_->setObjectName(QStringLiteral("BrowseForWave"));
    ejectDisc_ = Check("EjectDisc", "Eject disc when extraction process is completed", page);
    cdText_ = Check("CDText", "Automatically read CD-TEXT information", page);
    accurateRip_ = Check("AccurateRip", "Check rips against the AccurateRip database", page);
    ripLog_ = Check("RipLog", "Write a rip log beside the ripped files", page);
    int row = 0;
    grid->addWidget(higherPriority_, row++, 0, 1, 3);
    grid->addWidget(playSound_, row++, 0, 1, 3);
    grid->addWidget(whatSound_, row, 0, 1, 2);
    grid->addWidget(browseForWave_, row++, 2);
    grid->addWidget(ejectDisc_, row++, 0, 1, 3);
    grid->addWidget(cdText_, row++, 0, 1, 3);
    grid->addWidget(accurateRip_, row++, 0, 1, 3);
    grid->addWidget(ripLog_, row++, 0, 1, 3);

    auto* look = new QGroupBox(QStringLiteral("Lists"), page);
    auto* lookGrid = new QGridLayout(look);
    fontEdit_ = Edit("FontEdit", 64, look);
    fontEdit_->setReadOnly(true);
    auto* selectFont = new QPushButton(QStringLiteral("Select font"), look);
    selectFont->setObjectName(QStringLiteral("fontButton"));
    colourSwatch_ = new QLabel(look);
    colourSwatch_->setObjectName(QStringLiteral("colourSwatch"));
    colourSwatch_->setFrameShape(QFrame::Panel);
    colourSwatch_->setFrameShadow(QFrame::Sunken);
    colourSwatch_->setAutoFillBackground(true);
    colourSwatch_->setMinimumHeight(22);
    colourSwatch_->setAccessibleName(QStringLiteral("List background colour"));
    auto* pickColour = new QPushButton(QStringLiteral("Pick a color"), look);
    pickColour->setObjectName(QStringLiteral("colourButton"));
    gridLines_ = Check("gridLinesCheck", "Display gridlines", look);
    checkBoxes_ = Check("checkBoxesCheck", "Use checkboxes", look);
    lookGrid->addWidget(fontEdit_, 0, 0);
    lookGrid->addWidget(selectFont, 0, 1);
    lookGrid->addWidget(colourSwatch_, 1, 0);
    lookGrid->addWidget(pickColour, 1, 1);
    lookGrid->addWidget(gridLines_, 2, 0);
    lookGrid->addWidget(checkBoxes_, 3, 0);
    grid->addWidget(look, row++, 0, 1, 3);

    auto* reserved = new QGroupBox(QStringLiteral("Illegal character replacement"), page);
    // The wrapped text sits above the grid: a box layout gives it the height it needs.
    auto* reservedBox = new QVBoxLayout(reserved);
    auto* reservedGrid = new QGridLayout;
    auto* text = new QLabel(QStringLiteral("Characters /:*?\"<>| are reserved by O/S and can't be "
                                           "used in filenames. Redefine reserved characters to "
                                           "legal character strings."),
                            reserved);
    text->setWordWrap(true);
    reservedBox->addWidget(text);
    reservedBox->addLayout(reservedGrid);
    for (int slot = 0; slot < 8; ++slot) {
        auto* label = new QLabel(QString::fromLatin1(kReservedLabels[slot]), reserved);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QByteArray name = "illegal" + QByteArray::number(slot + 1);
        illegal_[slot] = Edit(name.constData(), 5, reserved);
        illegal_[slot]->setAccessibleName(QStringLiteral("Replacement for %1").arg(label->text()));
        label->setBuddy(illegal_[slot]);
        reservedGrid->addWidget(label, 1 + slot / 4, (slot % 4) * 2);
        reservedGrid->addWidget(illegal_[slot], 1 + slot / 4, (slot % 4) * 2 + 1);
    }
    convertSpace_ = Check("ConvertSpace", "Convert space characters to", reserved);
    illegal_[8] = Edit("illegal9", 5, reserved);
    illegal_[8]->setAccessibleName(QStringLiteral("Replacement for a space"));
    lowercase_ = Check("Lowercase", "Convert filename to lower case", reserved);
    reservedGrid->addWidget(convertSpace_, 3, 0, 1, 4);
    reservedGrid->addWidget(illegal_[8], 3, 5);
    reservedGrid->addWidget(lowercase_, 4, 0, 1, 8);
    grid->addWidget(reserved, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    for (QCheckBox* box : {higherPriority_, playSound_, ejectDisc_, cdText_, accurateRip_, ripLog_,
                           convertSpace_, lowercase_})
        connect(box, &QCheckBox::toggled, this, &TSettingsForm::markModified);
    connect(whatSound_, &QLineEdit::textEdited, this, &TSettingsForm::markModified);
    for (QLineEdit* edit : illegal_)
        connect(edit, &QLineEdit::textEdited, this, &TSettingsForm::markModified);
    connect(browseForWave_, &QPushButton::clicked, this, &TSettingsForm::browseForWave);
    connect(selectFont, &QPushButton::clicked, this, &TSettingsForm::chooseFont);
    connect(pickColour, &QPushButton::clicked, this, &TSettingsForm::chooseColour);
    connect(gridLines_, &QCheckBox::toggled, this, [this](bool on) {
        look_.gridLines = on;
        if (!loading_ && lookChanged)
            lookChanged(look_);
        markModified();
    });
    connect(checkBoxes_, &QCheckBox::toggled, this, [this](bool on) {
        look_.checkBoxes = on;
        if (!loading_ && lookChanged)
            lookChanged(look_);
        markModified();
    });
    return page;
}

QWidget* TSettingsForm::buildFreedbPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("CDDBTab"));
    auto* grid = new QGridLayout(page);
    useFreedb_ = Check("UseFreedb", "Use automatic freedb query", page);
    server_ = new QComboBox(page);
    server_->setObjectName(QStringLiteral("Server"));
    server_->setEditable(true);
    auto* serverLabel = new QLabel(QStringLiteral("Server"), page);
    serverLabel->setBuddy(server_);
    proxy_ = Check("Proxy", "Use proxy server", page);
    proxyServer_ = Edit("ProxyServer", 255, page);
    proxyServer_->setAccessibleName(QStringLiteral("Proxy server (host:port)"));
    proxyServer_->setPlaceholderText(QStringLiteral("host:port"));
    proxyUser_ = Edit("ProxyUsername", 255, page);
    proxyPassword_ = Edit("ProxyPassword", 255, page);
    proxyPassword_->setEchoMode(QLineEdit::Password);
    proxyPassword_->setToolTip(
        QStringLiteral("Kept for this session only: the password is never written to disk."));
    emailLabel_ = new QLabel(QStringLiteral("E-Mail address"), page);
    emailLabel_->setObjectName(QStringLiteral("LabelEMail"));
    emailLabel_->setWordWrap(true);
    email_ = Edit("EMail", 255, page);
    emailLabel_->setBuddy(email_);
    int row = 0;
    grid->addWidget(useFreedb_, row++, 0, 1, 2);
    grid->addWidget(serverLabel, row, 0);
    grid->addWidget(server_, row++, 1);
    grid->addWidget(proxy_, row, 0);
    grid->addWidget(proxyServer_, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Proxy username"), page), row, 0);
    grid->addWidget(proxyUser_, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Proxy password"), page), row, 0);
    grid->addWidget(proxyPassword_, row++, 1);
    grid->addWidget(emailLabel_, row, 0);
    grid->addWidget(email_, row++, 1);
    accurateRipServer_ = Edit("AccurateRipServer", 260, page);
    accurateRipServer_->setPlaceholderText(QStringLiteral("host[:port]"));
    auto* arLabel = new QLabel(QStringLiteral("AccurateRip server"), page);
    arLabel->setBuddy(accurateRipServer_);
    grid->addWidget(arLabel, row, 0);
    grid->addWidget(accurateRipServer_, row++, 1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    for (QCheckBox* box : {useFreedb_, proxy_})
        connect(box, &QCheckBox::toggled, this, &TSettingsForm::markModified);
    for (QLineEdit* edit : {proxyServer_, proxyUser_, proxyPassword_, email_, accurateRipServer_})
        connect(edit, &QLineEdit::textEdited, this, &TSettingsForm::markModified);
    connect(server_, &QComboBox::editTextChanged, this, &TSettingsForm::markModified);
    return page;
}

QWidget* TSettingsForm::buildReaderPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("DeviceTab"));
    auto* outer = new QVBoxLayout(page);
    auto* group = new QGroupBox(readerName_, page);
    auto* grid = new QGridLayout(group);
    sectors_ = Spin("Sectors", 1, sectorsLimit_, group);
    readMode_ = new QComboBox(group);
    readMode_->setObjectName(QStringLiteral("ReadMode"));
    for (const char* name : kReadModeNames)
        readMode_->addItem(QString::fromLatin1(name));
    trackOffset_ = Check("TrackOffset", "Track offset start", group);
    startOffset_ = Spin("StartOffset", -150, 150, group);
    endOffset_ = Spin("EndOffset", -150, 150, group);
    swap_ = Check("Swap", "Swap left and right channel", group);
    disableOverflow_ = Check("DisableOverflow", "Disable 'Buffer Overflow' - checking", group);
    reverse_ = Check("Reverse", "Swap byte order", group);
    auto* setDefault = new QPushButton(QStringLiteral("Set default"), group);
    setDefault->setObjectName(QStringLiteral("DefaultSectors"));
    int row = 0;
    auto* sectorsLabel = new QLabel(QStringLiteral("Sectors per read"), group);
    sectorsLabel->setBuddy(sectors_);
    grid->addWidget(sectorsLabel, row, 0);
    grid->addWidget(sectors_, row, 1);
    grid->addWidget(setDefault, row++, 2);
    auto* modeLabel = new QLabel(QStringLiteral("Read mode"), group);
    modeLabel->setBuddy(readMode_);
    grid->addWidget(modeLabel, row, 0);
    grid->addWidget(readMode_, row++, 1, 1, 2);
    grid->addWidget(trackOffset_, row, 0);
    grid->addWidget(startOffset_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("[sectors]"), group), row++, 2);
    auto* endLabel = new QLabel(QStringLiteral("Track offset end"), group);
    endLabel->setBuddy(endOffset_);
    grid->addWidget(endLabel, row, 0);
    grid->addWidget(endOffset_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("[sectors]"), group), row++, 2);
    grid->addWidget(swap_, row++, 0, 1, 3);
    grid->addWidget(disableOverflow_, row++, 0, 1, 3);
    grid->addWidget(reverse_, row++, 0, 1, 3);
    readOffset_ = Spin("ReadOffset", -kMaxReadOffset, kMaxReadOffset, group);
    auto* offsetLabel = new QLabel(QStringLiteral("Read offset"), group);
    offsetLabel->setBuddy(readOffset_);
    grid->addWidget(offsetLabel, row, 0);
    grid->addWidget(readOffset_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("[samples]"), group), row++, 2);
    outer->addWidget(group);
    outer->addStretch(1);
    for (QCheckBox* box : {trackOffset_, swap_, disableOverflow_, reverse_})
        connect(box, &QCheckBox::toggled, this, &TSettingsForm::markModified);
    for (QSpinBox* spin : {sectors_, startOffset_, endOffset_, readOffset_})
        connect(spin, &QSpinBox::valueChanged, this, &TSettingsForm::markModified);
    connect(readMode_, &QComboBox::currentIndexChanged, this, &TSettingsForm::markModified);
    connect(setDefault, &QPushButton::clicked, this, &TSettingsForm::setDefaultReading);
    return page;
}

void TSettingsForm::load() {
    loading_ = true;
    const TSettings& s = settings_;
    higherPriority_->setChecked(s.Read(codes::HighPriority));
    playSound_->setChecked(s.Read(codes::PlaySound));
    whatSound_->setText(s.Read(codes::SoundFile));
    ejectDisc_->setChecked(s.Read(codes::EjectWhenDone));
    cdText_->setChecked(s.Read(codes::AutoCdText));
    accurateRip_->setChecked(s.Read(codes::AccurateRipVerify));
    ripLog_->setChecked(s.Read(codes::WriteRipLog));
    accurateRipServer_->setText(s.Read(codes::AccurateRipServer));
    gridLines_->setChecked(look_.gridLines);
    checkBoxes_->setChecked(look_.checkBoxes);
    showFont();
    for (int slot = 0; slot < 9; ++slot)
        illegal_[slot]->setText(s.Read(*kReplacementCodes[slot]));
    convertSpace_->setChecked(s.Read(codes::ConvertSpaces));
    lowercase_->setChecked(s.Read(codes::LowerCaseNames));

    useFreedb_->setChecked(s.Read(codes::AutoFreedb));
    QStringList servers = ReadCompanionList(kFreedbServerList);
    if (servers.isEmpty())
        servers << QString::fromLatin1(codes::FreedbServer.fallback);
    server_->addItems(servers);
    server_->setCurrentIndex(0);
    server_->setEditText(s.Read(codes::FreedbServer));
    proxy_->setChecked(s.Read(codes::UseProxy));
    proxyServer_->setText(s.Read(codes::ProxyServer));
    proxyUser_->setText(s.Read(codes::ProxyUser));
    proxyPassword_->setText(s.Read(codes::ProxyPassword));
    email_->setText(s.Read(codes::Email));

    if (hasReader_) {
        sectors_->setValue(s.Read(readerName_, codes::SectorsPerRead));
        readMode_->setCurrentIndex(s.Read(readerName_, codes::ReadModeCode));
        trackOffset_->setChecked(s.Read(readerName_, codes::ApplyOffsets));
        startOffset_->setValue(s.Read(readerName_, codes::TrackOffsetStart));
        endOffset_->setValue(s.Read(readerName_, codes::TrackOffsetEnd));
        swap_->setChecked(s.Read(readerName_, codes::SwapChannels));
        disableOverflow_->setChecked(s.Read(readerName_, codes::NoOverflowCheck));
        reverse_->setChecked(s.Read(readerName_, codes::SwapByteOrder));
        readOffset_->setValue(s.Read(readerName_, codes::ReadOffset));
    }
    updateEnabling();
}

void TSettingsForm::updateEnabling() {
    startOffset_->setEnabled(trackOffset_->isChecked());
    endOffset_->setEnabled(trackOffset_->isChecked());
    illegal_[8]->setEnabled(convertSpace_->isChecked());
    whatSound_->setEnabled(playSound_->isChecked());
    browseForWave_->setEnabled(playSound_->isChecked());
    proxyServer_->setEnabled(proxy_->isChecked());
}

void TSettingsForm::markModified() {
    updateEnabling();
    if (!loading_)
        apply_->setEnabled(true);
}

void TSettingsForm::SetEmailLabel(const QString& text) {
    emailLabel_->setText(text);
}

void TSettingsForm::setDefaultReading() {
    sectors_->setValue(std::min(10, sectorsLimit_));
    readMode_->setCurrentIndex(0);
    trackOffset_->setChecked(false);
    startOffset_->setValue(0);
    endOffset_->setValue(0);
    swap_->setChecked(false);
    disableOverflow_->setChecked(true);
    reverse_->setChecked(false);
    markModified();
}

void TSettingsForm::showFont() {
    const QFont current = look_.font ? QFont(look_.font->family) : QWidget::font();
    const int points =
        look_.font ? PointsOfPixels(look_.font->pixelHeight) : std::max(current.pointSize(), 1);
    fontEdit_->setText(QStringLiteral("%1 %2").arg(current.family()).arg(points));
    QPalette palette = colourSwatch_->palette();
    const auto rgb = ListColourRgb(look_.background);
    palette.setColor(QPalette::Window,
                     rgb ? QColor::fromRgb(*rgb) : QWidget::palette().color(QPalette::Base));
    colourSwatch_->setPalette(palette);
}

void TSettingsForm::chooseFont() {
    QFont current = QWidget::font();
    if (look_.font) {
        current = QFont(look_.font->family);
        current.setPixelSize(look_.font->pixelHeight);
        current.setBold(look_.font->bold);
        current.setItalic(look_.font->italic);
    }
    std::optional<QFont> chosen;
    if (pickFont) {
        chosen = pickFont(current);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, this);
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;
    int pixels = chosen->pixelSize();
    if (pixels <= 0)
        pixels = int(std::lround(chosen->pointSizeF() * kScreenDpi / 72.0));
    ListFontSpec spec;
    spec.family = chosen->family().left(31);
    spec.pixelHeight = std::clamp(pixels, 1, kMaxFontPixels);
    spec.bold = chosen->bold();
    spec.italic = chosen->italic();
    look_.font = spec;
    showFont();
    if (lookChanged)
        lookChanged(look_);
    markModified();
}

void TSettingsForm::chooseColour() {
    const auto rgb = ListColourRgb(look_.background);
    const QColor current = rgb ? QColor::fromRgb(*rgb) : QWidget::palette().color(QPalette::Base);
    std::optional<QColor> chosen;
    if (pickColour) {
        chosen = pickColour(current);
    } else {
        const QColor c = QColorDialog::getColor(current, this);
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    look_.background = ColourRefOfRgb(chosen->rgb() & 0xFFFFFF);
    showFont();
    if (lookChanged)
        lookChanged(look_);
    markModified();
}

void TSettingsForm::browseForWave() {
    const QString start = QFileInfo(whatSound_->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open a Wave file"),
                                                      start, QStringLiteral("Wave sound (*.wav)"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    whatSound_->setText(file);
    markModified();
}

void TSettingsForm::Apply() {
    TSettings& s = settings_;
    if (hasReader_) {
        sectors_->interpretText(); // a typed value beyond the range falls back to the limit
        startOffset_->interpretText();
        endOffset_->interpretText();
        s.Write(readerName_, codes::SectorsPerRead, sectors_->value());
        s.Write(readerName_, codes::ReadModeCode, readMode_->currentIndex());
        s.Write(readerName_, codes::SwapChannels, swap_->isChecked());
        s.Write(readerName_, codes::SwapByteOrder, reverse_->isChecked());
        readOffset_->interpretText();
        s.Write(readerName_, codes::ReadOffset, readOffset_->value());
        s.Write(readerName_, codes::NoOverflowCheck, disableOverflow_->isChecked());
        s.Write(readerName_, codes::ApplyOffsets, trackOffset_->isChecked());
        s.Write(readerName_, codes::TrackOffsetStart, startOffset_->value());
        s.Write(readerName_, codes::TrackOffsetEnd, endOffset_->value());
    }
    // File naming reads these from the store, so the next name uses them.
    for (int slot = 0; slot < 9; ++slot)
        s.Write(*kReplacementCodes[slot], illegal_[slot]->text());
    s.Write(codes::ConvertSpaces, convertSpace_->isChecked());
    s.Write(codes::AutoCdText, cdText_->isChecked());
    s.Write(codes::AccurateRipVerify, accurateRip_->isChecked());
    s.Write(codes::WriteRipLog, ripLog_->isChecked());
    {
        // A server the lookup could not use is not taken.
        ArServerAddress address;
        if (ParseArServer(accurateRipServer_->text(), address, nullptr))
            s.Write(codes::AccurateRipServer, accurateRipServer_->text().trimmed());
        else
            accurateRipServer_->setText(s.Read(codes::AccurateRipServer));
    }
    s.Write(codes::LowerCaseNames, lowercase_->isChecked());

    if (proxyServer_->text().isEmpty())
        proxy_->setChecked(false);
    s.Write(codes::FreedbServer, server_->currentText());
    s.Write(codes::UseProxy, proxy_->isChecked());
    s.Write(codes::ProxyServer, proxyServer_->text());
    s.Write(codes::ProxyUser, proxyUser_->text());
    s.Write(codes::ProxyPassword, proxyPassword_->text());
    s.Write(codes::Email, email_->text());
    s.Write(codes::AutoFreedb, useFreedb_->isChecked());

    if (higherPriority_->isChecked() != s.Read(codes::HighPriority))
        SetProgramHighPriority(higherPriority_->isChecked());
    s.Write(codes::HighPriority, higherPriority_->isChecked());
    s.Write(codes::PlaySound, playSound_->isChecked());
    s.Write(codes::SoundFile, whatSound_->text());
    s.Write(codes::EjectWhenDone, ejectDisc_->isChecked());

    QStringList servers;
    for (int i = 0; i < server_->count(); ++i)
        servers << server_->itemText(i);
    QString error;
    if (!WriteCompanionList(kFreedbServerList, servers, &error))
        QMessageBox::warning(
            this, QStringLiteral("Settings"),
            QStringLiteral("The freedb server list could not be saved: %1").arg(error));

    WriteListLook(s, look_);
    s.Sync();
    apply_->setEnabled(false);
}

void TSettingsForm::done(int result) {
    settings_.Write(codes::SettingsPage, pages_->currentIndex());
    QDialog::done(result);
}

} // namespace vx
