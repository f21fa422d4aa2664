#pragma once
// The ripper page's option tabs: the output format, folder and names, the copy mode, the
// filters, the track range and the external command, and what they enable. Bound to
// RipOptions both ways: Show what the settings keep, Shown what the controls say (stored
// through SaveRipOptions), ForRip what a rip takes of it.

#include <QTabWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vx {

class EncoderHost;
class RipperFormatSelection;
class SystemCodecs;
class TSettings;
struct RipOptions;

class RipOptionsPanel : public QTabWidget {
    Q_OBJECT
public:
    RipOptionsPanel(TSettings& settings, EncoderHost& encoders, SystemCodecs* systemCodecs,
                    QWidget* parent = nullptr);
    ~RipOptionsPanel() override;

    // The format and the options as the settings keep them, and back.
    void Restore();
    void Save() const;

    void Show(const RipOptions& options);
    RipOptions Shown() const;
    // Shown, less what a control the panel has switched off says.
    RipOptions ForRip() const;

    // Whether the chosen format can be ripped to at all.
    bool ExtractAllowed() const;
    QString FileTemplate() const;
    void SetFileTemplate(const QString& text);
    QStringList FileTemplates() const; // the template history
    // The name the first track will get ("e.g. …"), under the template.
    void ShowFirstName(const QString& text);
    // "Windows formats": the system codecs' format chooser.
    void ChooseSystemFormat();

signals:
    // What the controls enable has changed; ExtractAllowed may have with it.
    void enablingChanged();
    void fileTemplateChanged();
    // The name preview (the button beside the template).
    void previewWanted();

private:
    QWidget* buildOutputTab();
    QWidget* buildAdvancedTab();
    void encoderChanged(int item);
    void subformatChanged(int item);
    void formatTabChanged(int tab);
    void updateOptionEnabling();

    TSettings& settings_;
    EncoderHost& encoders_;
    SystemCodecs* systemCodecs_;
    std::unique_ptr<RipperFormatSelection> format_;

    QTabWidget* formatTabs_;
    QComboBox* driver_;
    QComboBox* subformat_;
    QPushButton* configure_;
    QLabel* acmTag_;
    QLabel* acmFormat_;
    QCheckBox* id3v1_;
    QCheckBox* id3v2_;
    QCheckBox* m3u_;
    QLineEdit* outputFolder_;
    QPushButton* browse_;
    QComboBox* fileTemplate_;
    QLabel* preview_;
    QPushButton* previewButton_;
    QPushButton* acmConfigure_;
    QComboBox* copyMode_;
    QCheckBox* normalize_;
    QSpinBox* normPercent_;
    QCheckBox* fadeIn_;
    QLineEdit* fadeInValue_;
    QCheckBox* fadeOut_;
    QLineEdit* fadeOutValue_;
    QCheckBox* stripSilence_;
    QCheckBox* keepLeading_;
    QDoubleSpinBox* leadingSilence_;
    QCheckBox* keepTrailing_;
    QDoubleSpinBox* trailingSilence_;
    QCheckBox* channel_;
    QComboBox* whichChannel_;
    QCheckBox* setRange_;
    QLineEdit* rangeStart_;
    QLineEdit* rangeLength_;
    QCheckBox* runCommand_;
    QComboBox* commands_;
    QCheckBox* waitCommand_;
    QCheckBox* deleteOutput_;
};

} // namespace vx
