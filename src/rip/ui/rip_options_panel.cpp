/*
 * Two-tab options panel for a rip: output format, folder and names on one tab; copy mode, filters,
 * range and an external command on the other. The encoder, subformat and format tab are held by a
 * RipperFormatSelection; everything else is loaded from and saved to RipOptions in the settings.
 * Restore must run after construction to fill the encoder list and bring back both. Every control
 * change funnels into updateOptionEnabling, which derives enabled states from the format selection
 * and the DSP rules and emits enablingChanged. Shown reads every control over the saved options;
 * ForRip also drops options whose controls are switched off.
 */
#include "rip/ui/rip_options_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "app/settings.h"
#include "encode/dsp_option_rules.h"
#include "encode/format_selection.h"
#include "encode/system_codecs.h"
#include "encode/ui/system_codec_chooser.h"
#include "naming/companion_lists.h"
#include "rip/msf_field.h"
#include "rip/rip_options.h"

namespace vx {
namespace {

// Check box with an object name from a Latin-1 string, so it can be found by name.
QCheckBox* checkBox(const QString& text, QWidget* parent, const char* name) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Each tab scrolls, so the window may be smaller than the tallest tab.
QScrollArea* scrolled(QWidget* tab) {
    // The area has no parent; addTab reparents it. With the width fitted and the horizontal bar
    // off, a tab only scrolls vertically.
    auto* area = new QScrollArea;
    area->setWidget(tab);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

} // namespace

RipOptionsPanel::RipOptionsPanel(TSettings& settings, EncoderHost& encoders,
                                 SystemCodecs* systemCodecs, QWidget* parent)
    : QTabWidget(parent), settings_(settings), encoders_(encoders), systemCodecs_(systemCodecs),
      format_(std::make_unique<RipperFormatSelection>(encoders, systemCodecs)) {
    setObjectName(QStringLiteral("optionsPanel"));
    addTab(scrolled(buildOutputTab()), QStringLiteral("Output"));
    addTab(scrolled(buildAdvancedTab()), QStringLiteral("Advanced"));
}

RipOptionsPanel::~RipOptionsPanel() = default;

void RipOptionsPanel::Restore() {
    const QStringList encoders = EncoderNames(encoders_);
    {
        // Filling the list would otherwise fire encoderChanged for index 0 before the saved choice
        // is known.
        const QSignalBlocker block(driver_);
        driver_->addItems(encoders);
    }
    format_->Restore(settings_);
    {
        // The saved encoder and tab are set with both handlers blocked, so neither feeds the
        // selection back into format_ midway.
        const QSignalBlocker b1(driver_), b2(formatTabs_);
        driver_->setCurrentIndex(format_->Encoder());
        formatTabs_->setCurrentIndex(static_cast<int>(format_->Tab()));
    }
    // Read before encoderChanged, which refills the subformat list at index 0.
    const int sub = format_->Subformat();
    encoderChanged(format_->Encoder());
    // When sub is not 0 this fires subformatChanged, which passes it to format_. For 0 the index
    // does not change and no signal fires.
    subformat_->setCurrentIndex(sub);
    acmTag_->setText(format_->AcmTagLabel());
    acmFormat_->setText(format_->AcmFormatLabel());
    // Show ends with updateOptionEnabling, so the enabled states match the restored format and
    // options.
    Show(LoadRipOptions(settings_));
}

void RipOptionsPanel::Save() const {
    format_->Save(settings_);
    SaveRipOptions(settings_, Shown());
}

bool RipOptionsPanel::ExtractAllowed() const {
    return format_->ExtractEnabled();
}

QString RipOptionsPanel::FileTemplate() const {
    return fileTemplate_->currentText();
}

void RipOptionsPanel::SetFileTemplate(const QString& text) {
    // Changing the text fires fileTemplateChanged, as a user edit would.
    fileTemplate_->setCurrentText(text);
}

// Only the list items; an edited current text that is not an item is not included.
QStringList RipOptionsPanel::FileTemplates() const {
    QStringList templates;
    for (int i = 0; i < fileTemplate_->count(); ++i)
        templates << fileTemplate_->itemText(i);
    return templates;
}

void RipOptionsPanel::ShowFirstName(const QString& text) {
    preview_->setText(text);
}

QWidget* RipOptionsPanel::buildOutputTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* formatBox = new QGroupBox(QStringLiteral("Output Format"), tab);
    auto* fl = new QVBoxLayout(formatBox);
    formatTabs_ = new QTabWidget(formatBox);
    formatTabs_->setObjectName(QStringLiteral("FormatSelection"));
    auto* internal = new QWidget;
    auto* il = new QFormLayout(internal);
    driver_ = new QComboBox(internal);
    driver_->setObjectName(QStringLiteral("Driver"));
    subformat_ = new QComboBox(internal);
    subformat_->setObjectName(QStringLiteral("Subformat"));
    configure_ = new QPushButton(QStringLiteral("Configure"), internal);
    configure_->setObjectName(QStringLiteral("Configure"));
    il->addRow(QStringLiteral("Encoder:"), driver_);
    il->addRow(QStringLiteral("Format:"), subformat_);
    il->addRow(QString(), configure_);
    auto* acm = new QWidget;
    auto* al = new QFormLayout(acm);
    acmTag_ = new QLabel(acm);
    acmTag_->setObjectName(QStringLiteral("FormatTagName"));
    acmFormat_ = new QLabel(acm);
    acmFormat_->setObjectName(QStringLiteral("FormatName"));
    al->addRow(QStringLiteral("Format:"), acmTag_);
    al->addRow(QString(), acmFormat_);
    acmConfigure_ = new QPushButton(QStringLiteral("Select format..."), acm);
    acmConfigure_->setObjectName(QStringLiteral("ACMConfigure"));
    acmConfigure_->setToolTip(QStringLiteral("Select format"));
    al->addRow(QString(), acmConfigure_);
    connect(acmConfigure_, &QPushButton::clicked, this, &RipOptionsPanel::ChooseSystemFormat);
    formatTabs_->addTab(internal, QStringLiteral("Integrated formats"));
    // Tab order must match FormatTab, since formatTabChanged casts the index and Restore casts
    // Tab() back.
    formatTabs_->addTab(acm, QStringLiteral("Windows formats"));
    fl->addWidget(formatTabs_);
    id3v1_ = checkBox(QStringLiteral("Enable ID3 V1"), formatBox, "EnableID3V1");
    id3v2_ = checkBox(QStringLiteral("Enable ID3 V2"), formatBox, "EnableID3V2");
    m3u_ = checkBox(QStringLiteral("Create M3U Playlist"), formatBox, "EnableM3U");
    auto* tags = new QHBoxLayout;
    tags->addWidget(id3v1_);
    tags->addWidget(id3v2_);
    fl->addLayout(tags);
    fl->addWidget(m3u_);
    layout->addWidget(formatBox);

    auto* outBox = new QGroupBox(QStringLiteral("Output Folder and File Names"), tab);
    auto* ol = new QGridLayout(outBox);
    outputFolder_ = new QLineEdit(outBox);
    outputFolder_->setObjectName(QStringLiteral("OutputFolder"));
    outputFolder_->setMaxLength(128);
    browse_ = new QPushButton(QStringLiteral("Browse..."), outBox);
    browse_->setObjectName(QStringLiteral("Browse"));
    fileTemplate_ = new QComboBox(outBox);
    fileTemplate_->setObjectName(QStringLiteral("OutputFilename"));
    fileTemplate_->setEditable(true);
    // The history list fills the choices; Show later sets the current text from the saved options.
    fileTemplate_->addItems(ReadCompanionList(kFileNameHistory));
    fileTemplate_->setToolTip(
        QStringLiteral("Variables: <artist>, <album>, <title>, <year>, <number> and <genre>"));
    preview_ = new QLabel(outBox);
    preview_->setObjectName(QStringLiteral("FileNamePreview"));
    preview_->setTextFormat(Qt::PlainText);
    preview_->setWordWrap(true);
    auto* help = new QLabel(
        QStringLiteral("Use symbols <artist>, <album>, <number>, <title>, <year>, and <genre> "
                       "to create an unique filename for each track. You can also use "
                       "backslash (\\) to create folders."),
        outBox);
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    ol->addWidget(new QLabel(QStringLiteral("Output folder:"), outBox), 0, 0, 1, 2);
    ol->addWidget(outputFolder_, 1, 0);
    ol->addWidget(browse_, 1, 1);
    ol->addWidget(new QLabel(QStringLiteral("File name:"), outBox), 2, 0, 1, 2);
    ol->addWidget(fileTemplate_, 3, 0);
    previewButton_ = new QPushButton(QStringLiteral("Preview..."), outBox);
    previewButton_->setObjectName(QStringLiteral("previewButton"));
    previewButton_->setToolTip(QStringLiteral("Output filename preview"));
    ol->addWidget(previewButton_, 3, 1);
    // The panel only signals; whoever owns it opens the preview.
    connect(previewButton_, &QPushButton::clicked, this, &RipOptionsPanel::previewWanted);
    ol->addWidget(help, 4, 0, 1, 2);
    ol->addWidget(preview_, 5, 0, 1, 2);
    layout->addWidget(outBox);
    layout->addStretch();

    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Output folder"), outputFolder_->text());
        // An empty result means the picker was cancelled, so the folder is kept.
        if (!folder.isEmpty())
            outputFolder_->setText(folder);
    });
    connect(driver_, &QComboBox::currentIndexChanged, this, &RipOptionsPanel::encoderChanged);
    connect(subformat_, &QComboBox::currentIndexChanged, this, &RipOptionsPanel::subformatChanged);
    connect(formatTabs_, &QTabWidget::currentChanged, this, &RipOptionsPanel::formatTabChanged);
    connect(configure_, &QPushButton::clicked, this, [this] {
        // Saved before Configure, because encoderChanged refills the list at index 0 and the index
        // is put back afterwards.
        const int subformat = subformat_->currentIndex();
        if (!format_->Configure(encoders_)) {
            // The plug-in cannot be loaded again: nothing can be encoded any more.
            QMessageBox::critical(this, QStringLiteral("Vexcord 6"),
                                  QString::fromLatin1(kFatalReinitText));
            // Asks the event loop to end with code 1; the handler returns at once without touching
            // the selection.
            QCoreApplication::exit(1);
            return;
        }
        encoderChanged(driver_->currentIndex());
        subformat_->setCurrentIndex(subformat); // kept across the plug-in's own settings
    });
    connect(fileTemplate_, &QComboBox::currentTextChanged, this,
            &RipOptionsPanel::fileTemplateChanged);
    return tab;
}

QWidget* RipOptionsPanel::buildAdvancedTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* modeBox = new QGroupBox(QStringLiteral("Copy mode"), tab);
    auto* ml = new QVBoxLayout(modeBox);
    copyMode_ = new QComboBox(modeBox);
    copyMode_->setObjectName(QStringLiteral("Copymode"));
    // Item order must match CopyMode, since Show and Shown cast between the index and the enum.
    copyMode_->addItems({QStringLiteral("on-the-fly"),
                         QStringLiteral("on-the-fly single file output"),
                         QStringLiteral("track-at-once")});
    ml->addWidget(copyMode_);
    auto* norm = new QHBoxLayout;
    normalize_ = checkBox(QStringLiteral("Normalize to"), modeBox, "Normalize");
    normPercent_ = new QSpinBox(modeBox);
    normPercent_->setObjectName(QStringLiteral("NormPercent"));
    normPercent_->setRange(1, 100);
    normPercent_->setSuffix(QStringLiteral(" %"));
    norm->addWidget(normalize_);
    norm->addWidget(normPercent_);
    norm->addStretch();
    ml->addLayout(norm);
    layout->addWidget(modeBox);

    auto* dspBox = new QGroupBox(QStringLiteral("Filters"), tab);
    auto* dl = new QGridLayout(dspBox);
    fadeIn_ = checkBox(QStringLiteral("Fade In"), dspBox, "FadeIn");
    fadeInValue_ = new QLineEdit(dspBox);
    fadeInValue_->setObjectName(QStringLiteral("FadeInValue"));
    fadeOut_ = checkBox(QStringLiteral("Fade Out"), dspBox, "FadeOut");
    fadeOutValue_ = new QLineEdit(dspBox);
    fadeOutValue_->setObjectName(QStringLiteral("FadeOutValue"));
    for (QLineEdit* e : {fadeInValue_, fadeOutValue_}) {
        e->setMaximumWidth(60);
        e->setToolTip(QStringLiteral("Seconds and tenths, 0.1 to 60.0"));
        // Each fade field is rewritten from its own parse when editing ends, so what stays in the
        // field is what Shown reads back as tenths.
        connect(e, &QLineEdit::editingFinished, e,
                [e] { e->setText(FormatFadeTenths(FadeTenthsFromText(e->text()))); });
    }
    stripSilence_ =
        checkBox(QStringLiteral("Delete leading and trailing silence"), dspBox, "StripSilence");
    keepLeading_ = checkBox(QStringLiteral("Set leading silence to"), dspBox, "KeepLeading");
    keepTrailing_ = checkBox(QStringLiteral("Set trailing silence to"), dspBox, "KeepTrailing");
    const auto silenceSpin = [dspBox](const char* name) {
        // Seconds, "%0.1f", held in tenths.
        auto* spin = new QDoubleSpinBox(dspBox);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setDecimals(1);
        spin->setSingleStep(0.1);
        // The limits are kept in tenths, so they are divided by 10 for a spin box that shows
        // seconds.
        spin->setRange(kMinSilenceTenths / 10.0, kMaxSilenceTenths / 10.0);
        spin->setSuffix(QStringLiteral(" s"));
        return spin;
    };
    leadingSilence_ = silenceSpin("LeadingSilence");
    trailingSilence_ = silenceSpin("TrailingSilence");
    channel_ = checkBox(QStringLiteral("Copy only the"), dspBox, "Channel");
    whichChannel_ = new QComboBox(dspBox);
    whichChannel_->setObjectName(QStringLiteral("WhichChannel"));
    whichChannel_->addItems({QStringLiteral("left channel"), QStringLiteral("right channel")});
    dl->addWidget(fadeIn_, 0, 0);
    dl->addWidget(fadeInValue_, 0, 1);
    dl->addWidget(fadeOut_, 1, 0);
    dl->addWidget(fadeOutValue_, 1, 1);
    dl->addWidget(stripSilence_, 2, 0, 1, 2);
    dl->addWidget(keepLeading_, 3, 0);
    dl->addWidget(leadingSilence_, 3, 1);
    dl->addWidget(keepTrailing_, 4, 0);
    dl->addWidget(trailingSilence_, 4, 1);
    dl->addWidget(channel_, 5, 0);
    dl->addWidget(whichChannel_, 5, 1);
    layout->addWidget(dspBox);
    // Filter checks change which value fields and keep boxes are enabled.
    for (QCheckBox* box : {fadeIn_, fadeOut_, stripSilence_, keepLeading_, keepTrailing_, channel_})
        connect(box, &QCheckBox::toggled, this, &RipOptionsPanel::updateOptionEnabling);

    auto* rangeBox = new QGroupBox(tab);
    auto* rl = new QGridLayout(rangeBox);
    setRange_ =
        checkBox(QStringLiteral("Set track start and length"), rangeBox, "setTrackRangeCheck");
    rangeStart_ = new QLineEdit(rangeBox);
    rangeStart_->setObjectName(QStringLiteral("Start"));
    // Eight characters fit an "mm:ss.ff" time.
    rangeStart_->setMaxLength(8);
    rangeLength_ = new QLineEdit(rangeBox);
    rangeLength_->setObjectName(QStringLiteral("Length"));
    rangeLength_->setMaxLength(8);
    rl->addWidget(setRange_, 0, 0, 1, 2);
    rl->addWidget(new QLabel(QStringLiteral("Start:"), rangeBox), 1, 0);
    rl->addWidget(rangeStart_, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("Length:"), rangeBox), 2, 0);
    rl->addWidget(rangeLength_, 2, 1);
    layout->addWidget(rangeBox);

    auto* commandBox = new QGroupBox(tab);
    auto* cl = new QVBoxLayout(commandBox);
    runCommand_ = checkBox(QStringLiteral("Run external command for each track:"), commandBox,
                           "runCommandCheck");
    commands_ = new QComboBox(commandBox);
    commands_->setObjectName(QStringLiteral("Commands"));
    commands_->setEditable(true);
    commands_->addItems(ReadCompanionList(kCommandHistory));
    waitCommand_ =
        checkBox(QStringLiteral("Wait command to complete"), commandBox, "waitCommandCheck");
    deleteOutput_ = checkBox(QStringLiteral("Delete output file"), commandBox, "deleteOutputCheck");
    cl->addWidget(runCommand_);
    cl->addWidget(commands_);
    cl->addWidget(waitCommand_);
    cl->addWidget(deleteOutput_);
    auto* commandHelp = new QLabel(
        QStringLiteral("<filename1>=Filename, <filename2>=Filename without .ext"), commandBox);
    commandHelp->setTextFormat(Qt::PlainText);
    commandHelp->setWordWrap(true);
    cl->addWidget(commandHelp);
    layout->addWidget(commandBox);
    layout->addStretch();

    connect(copyMode_, &QComboBox::currentIndexChanged, this,
            &RipOptionsPanel::updateOptionEnabling);
    connect(normalize_, &QCheckBox::toggled, this, &RipOptionsPanel::updateOptionEnabling);
    connect(setRange_, &QCheckBox::toggled, this, &RipOptionsPanel::updateOptionEnabling);
    connect(runCommand_, &QCheckBox::toggled, this, &RipOptionsPanel::updateOptionEnabling);
    // The edit itself is the context, so the rewrite is dropped along with the field.
    const auto normaliseField = [](QLineEdit* edit) {
        connect(edit, &QLineEdit::editingFinished, edit,
                [edit] { edit->setText(NormalizeMsfFieldText(edit->text())); });
    };
    normaliseField(rangeStart_);
    normaliseField(rangeLength_);
    return tab;
}

void RipOptionsPanel::encoderChanged(int item) {
    // A negative index comes from an empty or cleared combo and is ignored.
    if (item < 0)
        return;
    format_->SelectEncoder(item);
    {
        const QSignalBlocker block(subformat_);
        subformat_->clear();
        // Blocked so the refill does not report its temporary items to subformatChanged.
        subformat_->addItems(SubformatNames(encoders_, uint32_t(item)));
        subformat_->setCurrentIndex(0);
    }
    updateOptionEnabling();
}

void RipOptionsPanel::subformatChanged(int item) {
    if (item < 0)
        return;
    format_->SelectSubformat(item);
    updateOptionEnabling();
}

void RipOptionsPanel::formatTabChanged(int tab) {
    // Relies on the tab order matching FormatTab.
    format_->SelectTab(static_cast<FormatTab>(tab));
    updateOptionEnabling();
}

// Recomputes every enabled state from scratch, so the order of the changes that called it does not
// matter.
void RipOptionsPanel::updateOptionEnabling() {
    configure_->setEnabled(format_->ConfigureEnabled());
    const bool outputs = format_->OutputControlsEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{outputFolder_, browse_, fileTemplate_,
                                                      runCommand_, waitCommand_, deleteOutput_})
        w->setEnabled(outputs);
    // The command list needs both usable outputs and its own check box.
    commands_->setEnabled(outputs && runCommand_->isChecked());
    const TagOptions tags = format_->Tagging();
    // An empty caption from the format falls back to the default text.
    id3v1_->setText(tags.v1Caption.isEmpty() ? QStringLiteral("Enable ID3 V1") : tags.v1Caption);
    id3v1_->setEnabled(tags.enabled);
    id3v2_->setVisible(tags.v2Visible);
    id3v2_->setEnabled(tags.enabled);
    DspChecks checks;
    checks.normalize = normalize_->isChecked();
    // Whether normalizing is offered depends only on the copy mode index.
    checks.normalizeEnabled = NormalizeAllowed(copyMode_->currentIndex());
    checks.fadeIn = fadeIn_->isChecked();
    checks.fadeOut = fadeOut_->isChecked();
    checks.stripSilence = stripSilence_->isChecked();
    checks.keepLeading = keepLeading_->isChecked();
    checks.keepTrailing = keepTrailing_->isChecked();
    checks.channel = channel_->isChecked();
    const DspEnables en = DspControlEnables(checks);
    normalize_->setEnabled(checks.normalizeEnabled);
    normPercent_->setEnabled(en.normPercent);
    fadeInValue_->setEnabled(en.fadeInValue);
    fadeOutValue_->setEnabled(en.fadeOutValue);
    keepLeading_->setEnabled(en.keepBoxes);
    keepTrailing_->setEnabled(en.keepBoxes);
    leadingSilence_->setEnabled(en.leadingValue);
    trailingSilence_->setEnabled(en.trailingValue);
    whichChannel_->setEnabled(en.whichChannel);
    rangeStart_->setEnabled(setRange_->isChecked());
    rangeLength_->setEnabled(setRange_->isChecked());
    // Lets listeners re-read states such as ExtractAllowed after any change.
    emit enablingChanged();
}

void RipOptionsPanel::Show(const RipOptions& o) {
    id3v1_->setChecked(o.id3v1);
    id3v2_->setChecked(o.id3v2);
    m3u_->setChecked(o.playlist);
    outputFolder_->setText(o.outputFolder);
    fileTemplate_->setCurrentText(o.fileTemplate);
    fileTemplate_->lineEdit()->setCursorPosition(0); // the start of a long template shows
    // Setting checks and the mode fires updateOptionEnabling along the way; the final call covers
    // the case where nothing changed.
    copyMode_->setCurrentIndex(static_cast<int>(o.copyMode));
    normalize_->setChecked(o.normalize);
    // The spin box clamps to 1..100, whatever was saved.
    normPercent_->setValue(static_cast<int>(o.normalizePercent));
    fadeIn_->setChecked(o.fadeIn);
    fadeInValue_->setText(FormatFadeTenths(static_cast<int>(o.fadeInLength)));
    fadeOut_->setChecked(o.fadeOut);
    fadeOutValue_->setText(FormatFadeTenths(static_cast<int>(o.fadeOutLength)));
    stripSilence_->setChecked(o.stripSilence);
    keepLeading_->setChecked(o.keepLeading);
    keepTrailing_->setChecked(o.keepTrailing);
    // Stored values are in tenths, passed through StartupSilenceTenths and divided by 10 for
    // seconds. For example, 25 tenths becomes 2.5 s if StartupSilenceTenths returns it unchanged.
    leadingSilence_->setValue(StartupSilenceTenths(static_cast<int>(o.leadingSilence)) / 10.0);
    trailingSilence_->setValue(StartupSilenceTenths(static_cast<int>(o.trailingSilence)) / 10.0);
    channel_->setChecked(o.copyOnlyChannel);
    whichChannel_->setCurrentIndex(static_cast<int>(o.channelIndex));
    setRange_->setChecked(o.setTrackRange);
    rangeStart_->setText(o.trackStart);
    rangeLength_->setText(o.trackLength);
    runCommand_->setChecked(o.runCommand);
    commands_->setCurrentText(o.command);
    waitCommand_->setChecked(o.waitForCommand);
    deleteOutput_->setChecked(o.deleteOutput);
    updateOptionEnabling();
}

RipOptions RipOptionsPanel::Shown() const {
    // What the page has no control for keeps its saved value.
    RipOptions o = LoadRipOptions(settings_);
    o.outputFolder = outputFolder_->text();
    o.fileTemplate = fileTemplate_->currentText();
    o.copyMode = static_cast<CopyMode>(copyMode_->currentIndex());
    o.normalize = normalize_->isChecked();
    o.normalizePercent = uint32_t(normPercent_->value());
    o.fadeIn = fadeIn_->isChecked();
    o.fadeOut = fadeOut_->isChecked();
    o.fadeInLength = uint32_t(FadeTenthsFromText(fadeInValue_->text()));
    o.fadeOutLength = uint32_t(FadeTenthsFromText(fadeOutValue_->text()));
    o.stripSilence = stripSilence_->isChecked();
    o.keepLeading = keepLeading_->isChecked();
    o.keepTrailing = keepTrailing_->isChecked();
    // Rounds rather than truncates, so a product that lands just below a whole tenth is not read
    // one tenth short.
    o.leadingSilence = uint32_t(std::lround(leadingSilence_->value() * 10));
    o.trailingSilence = uint32_t(std::lround(trailingSilence_->value() * 10));
    o.copyOnlyChannel = channel_->isChecked();
    o.channelIndex = uint32_t(whichChannel_->currentIndex());
    o.setTrackRange = setRange_->isChecked();
    o.trackStart = rangeStart_->text();
    o.trackLength = rangeLength_->text();
    o.runCommand = runCommand_->isChecked();
    o.command = commands_->currentText();
    o.waitForCommand = waitCommand_->isChecked();
    o.deleteOutput = deleteOutput_->isChecked();
    o.id3v1 = id3v1_->isChecked();
    o.id3v2 = id3v2_->isChecked();
    o.playlist = m3u_->isChecked();
    // The System tab means a Windows format; the encoder fields are still filled from the
    // selection.
    o.windowsFormat = format_->Tab() == FormatTab::System;
    const EncoderSelection sel = format_->Selection();
    o.encoderIndex = sel.plugin;
    o.subformatIndex = uint32_t(sel.subformat);
    o.encoderName = driver_->currentText();
    o.subformatName = subformat_->currentText();
    bool exists = false;
    o.fileFormatName = QString::fromUtf8(format_->CurrentFileFormat(&exists).extension);
    // A sound-card encoder only counts with an integrated format.
    o.soundCard = !o.windowsFormat && IsSoundCardEncoder(encoders_, sel.plugin);
    return o;
}

RipOptions RipOptionsPanel::ForRip() const {
    // Shown keeps the checks as ticked; here a check also needs its control to be enabled.
    RipOptions o = Shown();
    // What the rip takes: an option whose control the page has switched off does not apply.
    o.normalize = o.normalize && normalize_->isEnabled();
    o.keepLeading = o.keepLeading && keepLeading_->isEnabled();
    o.keepTrailing = o.keepTrailing && keepTrailing_->isEnabled();
    o.runCommand = o.runCommand && runCommand_->isEnabled();
    o.id3v1 = o.id3v1 && id3v1_->isEnabled();
    // A hidden ID3 V2 box counts as off, even when checked.
    o.id3v2 = o.id3v2 && id3v2_->isEnabled() && id3v2_->isVisible();
    return o;
}

void RipOptionsPanel::ChooseSystemFormat() {
    // Without system codecs the button does nothing.
    if (!systemCodecs_)
        return;
    // Enumerating the codec formats can take a while, so a wait cursor shows until it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<SystemCodecFormat> formats = EnumerateSystemCodecFormats();
    QApplication::restoreOverrideCursor();
    // The chooser starts from the current labels and is modal to the window.
    SystemCodecChooser chooser(std::move(formats), format_->AcmTagLabel(),
                               format_->AcmFormatLabel(), window());
    if (chooser.exec() != QDialog::Accepted)
        return;
    const std::optional<SystemCodecFormat> chosen = chooser.Chosen();
    // Cancelling, choosing nothing, or a failed ChooseAcmFormat leaves the labels and states
    // untouched.
    if (!chosen || !systemCodecs_->ChooseAcmFormat(settings_, *chosen))
        return;
    // The labels are read again from format_ after the choice is stored.
    acmTag_->setText(format_->AcmTagLabel());
    acmFormat_->setText(format_->AcmFormatLabel());
    updateOptionEnabling();
}

} // namespace vx
