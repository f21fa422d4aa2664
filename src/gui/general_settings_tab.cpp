/*
 * Edits the general options, the list look, and the file-name character replacements. Most options
 * go straight between widgets and the settings store in Load and Apply. The list look is a working
 * copy, look_, taken from the constructor. The font and colour pickers and the two list check
 * boxes change look_ and emit lookChanged at once so lists can update before Apply. Apply then
 * stores it with WriteListLook. The injected picker functions replace the Qt dialogs when they are
 * set.
 */
#include "gui/general_settings_tab.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/settings.h"
#include "app/ui/list_look_view.h"
#include "platform/thread_nice.h"

namespace vx {
namespace {

// The highest pixel height stored for a chosen list font.
constexpr int kMaxFontPixels = 13;
constexpr int kScreenDpi = 96; // the pixel heights of the stored font are at 96 dpi

// Slot order matches kReservedLabels and illegal_, with the space replacement in slot 8.
const TextCode* const kReplacementCodes[9] = {
    &codes::ReplaceSlash,   &codes::ReplaceAsterisk, &codes::ReplaceLess,
    &codes::ReplaceGreater, &codes::ReplaceColon,    &codes::ReplaceQuestion,
    &codes::ReplaceQuote,   &codes::ReplaceBar,      &codes::ReplaceSpace};
// The eight reserved characters in two rows of four, in the table's slot order.
const char* const kReservedLabels[8] = {"/", "*", "<", ">", ":", "?", "\"", "|"};

// Example: 13 px → 13*72/96 = 9.75 → 10 pt.
int PointsOfPixels(int pixels) {
    return int(std::lround(pixels * 72.0 / kScreenDpi));
}

} // namespace

// look_ is a copy; changes reach the caller only through lookChanged and Apply.
GeneralSettingsTab::GeneralSettingsTab(const ListLook& current, const FontPicker& fontPicker,
                                       const ColourPicker& colourPicker, QWidget* parent)
    : SettingsTab(parent), look_(current), pickFont_(fontPicker), pickColour_(colourPicker) {
    setObjectName(QStringLiteral("UITab"));
    auto* page = this;
    auto* grid = new QGridLayout(this);
    higherPriority_ = check("HigherPriority", "Run Vexcord at higher priority", page);
    higherPriority_->setToolTip(QStringLiteral(
        "Raising the priority needs the right to do so (CAP_SYS_NICE); without it the "
        "program keeps its normal priority."));
    playSound_ =
        check("PlaySoundAtTheEnd", "Play a sound when conversion process is completed", page);
    whatSound_ = edit("WhatSound", 250, page);
    browseForWave_ = new QPushButton(QStringLiteral("&Browse"), page);
    browseForWave_->setObjectName(QStringLiteral("BrowseForWave"));
    ejectDisc_ = check("EjectDisc", "Eject disc when extraction process is completed", page);
    cdText_ = check("CDText", "Automatically read CD-TEXT information", page);
    accurateRip_ = check("AccurateRip", "Check rips against the AccurateRip database", page);
    ripLog_ = check("RipLog", "Write a rip log beside the ripped files", page);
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
    fontEdit_ = edit("FontEdit", 64, look);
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
    gridLines_ = check("gridLinesCheck", "Display gridlines", look);
    checkBoxes_ = check("checkBoxesCheck", "Use checkboxes", look);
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
    // Slots 0–3 fill grid row 1 and slots 4–7 fill row 2, each as a label/edit column pair. Slot 5
    // ("?") lands in row 2, columns 2 and 3.
    for (int slot = 0; slot < 8; ++slot) {
        auto* label = new QLabel(QString::fromLatin1(kReservedLabels[slot]), reserved);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The edits are named illegal1 to illegal8; the space edit is illegal9.
        const QByteArray name = "illegal" + QByteArray::number(slot + 1);
        illegal_[slot] = edit(name.constData(), 5, reserved);
        illegal_[slot]->setAccessibleName(QStringLiteral("Replacement for %1").arg(label->text()));
        label->setBuddy(illegal_[slot]);
        reservedGrid->addWidget(label, 1 + slot / 4, (slot % 4) * 2);
        reservedGrid->addWidget(illegal_[slot], 1 + slot / 4, (slot % 4) * 2 + 1);
    }
    convertSpace_ = check("ConvertSpace", "Convert space characters to", reserved);
    illegal_[8] = edit("illegal9", 5, reserved);
    illegal_[8]->setAccessibleName(QStringLiteral("Replacement for a space"));
    lowercase_ = check("Lowercase", "Convert filename to lower case", reserved);
    // Row 3 sits below both character rows, with the space replacement edit after the check box.
    reservedGrid->addWidget(convertSpace_, 3, 0, 1, 4);
    reservedGrid->addWidget(illegal_[8], 3, 5);
    reservedGrid->addWidget(lowercase_, 4, 0, 1, 8);
    grid->addWidget(reserved, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    connect(this, &SettingsTab::modified, this, &GeneralSettingsTab::updateEnabling);
    connect(browseForWave_, &QPushButton::clicked, this, &GeneralSettingsTab::browseForWave);
    connect(selectFont, &QPushButton::clicked, this, &GeneralSettingsTab::chooseFont);
    connect(pickColour, &QPushButton::clicked, this, &GeneralSettingsTab::chooseColour);
    // The boxes say they were modified themselves (check()).
    connect(gridLines_, &QCheckBox::toggled, this, [this](bool on) {
        look_.gridLines = on;
        emit lookChanged(look_);
    });
    connect(checkBoxes_, &QCheckBox::toggled, this, [this](bool on) {
        look_.checkBoxes = on;
        emit lookChanged(look_);
    });
}

void GeneralSettingsTab::Load(const TSettings& s) {
    higherPriority_->setChecked(s.Read(codes::HighPriority));
    playSound_->setChecked(s.Read(codes::PlaySound));
    whatSound_->setText(s.Read(codes::SoundFile));
    ejectDisc_->setChecked(s.Read(codes::EjectWhenDone));
    cdText_->setChecked(s.Read(codes::AutoCdText));
    accurateRip_->setChecked(s.Read(codes::AccurateRipVerify));
    ripLog_->setChecked(s.Read(codes::WriteRipLog));
    // These two boxes come from the constructor's look, not from the store.
    gridLines_->setChecked(look_.gridLines);
    checkBoxes_->setChecked(look_.checkBoxes);
    showFont();
    // Nine slots: the eight reserved characters and the space.
    for (int slot = 0; slot < 9; ++slot)
        illegal_[slot]->setText(s.Read(*kReplacementCodes[slot]));
    convertSpace_->setChecked(s.Read(codes::ConvertSpaces));
    lowercase_->setChecked(s.Read(codes::LowerCaseNames));
    // The dependent fields are enabled to match the loaded check boxes.
    updateEnabling();
}

void GeneralSettingsTab::Apply(TSettings& s) {
    // File naming reads these from the store, so the next name uses them.
    for (int slot = 0; slot < 9; ++slot)
        s.Write(*kReplacementCodes[slot], illegal_[slot]->text());
    s.Write(codes::ConvertSpaces, convertSpace_->isChecked());
    s.Write(codes::AutoCdText, cdText_->isChecked());
    s.Write(codes::AccurateRipVerify, accurateRip_->isChecked());
    s.Write(codes::WriteRipLog, ripLog_->isChecked());
    s.Write(codes::LowerCaseNames, lowercase_->isChecked());
    // The priority call is made only when the choice differs from the stored one. The setting is
    // written whether or not raising succeeded.
    if (higherPriority_->isChecked() != s.Read(codes::HighPriority))
        SetProgramHighPriority(higherPriority_->isChecked());
    s.Write(codes::HighPriority, higherPriority_->isChecked());
    s.Write(codes::PlaySound, playSound_->isChecked());
    s.Write(codes::SoundFile, whatSound_->text());
    s.Write(codes::EjectWhenDone, ejectDisc_->isChecked());
    // Stores the working look, including font and colour changes made since Load.
    WriteListLook(s, look_);
}

void GeneralSettingsTab::updateEnabling() {
    // The space replacement and the sound file fields are usable only while their check boxes are
    // on.
    illegal_[8]->setEnabled(convertSpace_->isChecked());
    whatSound_->setEnabled(playSound_->isChecked());
    browseForWave_->setEnabled(playSound_->isChecked());
}

// Both font and colour changes end here, so lists preview the look and the dialog sees a change.
void GeneralSettingsTab::changeLook() {
    emit lookChanged(look_);
    emit modified();
}

void GeneralSettingsTab::showFont() {
    const QFont current = ListLookFont(look_, QWidget::font());
    // With no stored font, the widget font's point size is shown; pointSize is -1 for a
    // pixel-sized font, hence the minimum of 1.
    const int points =
        look_.font ? PointsOfPixels(look_.font->pixelHeight) : std::max(current.pointSize(), 1);
    fontEdit_->setText(QStringLiteral("%1 %2").arg(current.family()).arg(points));
    QPalette palette = colourSwatch_->palette();
    // With no stored colour, the swatch shows the palette's Base colour.
    const auto rgb = ListColourRgb(look_.background);
    palette.setColor(QPalette::Window,
                     rgb ? QColor::fromRgb(*rgb) : QWidget::palette().color(QPalette::Base));
    colourSwatch_->setPalette(palette);
}

void GeneralSettingsTab::chooseFont() {
    const QFont current = ListLookFont(look_, QWidget::font());
    std::optional<QFont> chosen;
    if (pickFont_) {
        // An empty optional from the picker means cancel, like a rejected dialog.
        chosen = pickFont_(current);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, this);
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;
    // pixelSize is -1 for a font set in points. Example: 9 pt gives lround(9*96/72) = 12 px.
    int pixels = chosen->pixelSize();
    if (pixels <= 0)
        pixels = int(std::lround(chosen->pointSizeF() * kScreenDpi / 72.0));
    ListFontSpec spec;
    // Only the first 31 characters of the family are kept.
    spec.family = chosen->family().left(31);
    // Example: a 20 px choice is stored as 13 px; a 0 px result becomes 1.
    spec.pixelHeight = std::clamp(pixels, 1, kMaxFontPixels);
    spec.bold = chosen->bold();
    spec.italic = chosen->italic();
    look_.font = spec;
    showFont();
    changeLook();
}

void GeneralSettingsTab::chooseColour() {
    const auto rgb = ListColourRgb(look_.background);
    const QColor current = rgb ? QColor::fromRgb(*rgb) : QWidget::palette().color(QPalette::Base);
    std::optional<QColor> chosen;
    if (pickColour_) {
        chosen = pickColour_(current);
    } else {
        const QColor c = QColorDialog::getColor(current, this);
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    // The mask drops the alpha byte, leaving only the red, green and blue channels.
    look_.background = ColourRefOfRgb(chosen->rgb() & 0xFFFFFF);
    // Despite its name, showFont also repaints the colour swatch.
    showFont();
    changeLook();
}

void GeneralSettingsTab::browseForWave() {
    // The dialog starts in the current sound file's folder.
    const QString start = QFileInfo(whatSound_->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open a Wave file"),
                                                      start, QStringLiteral("Wave sound (*.wav)"));
    // A cancelled dialog, or a path that is not a regular file, leaves the field unchanged.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    whatSound_->setText(file);
    emit modified();
}

} // namespace vx
