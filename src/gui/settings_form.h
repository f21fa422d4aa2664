#pragma once
// TSettingsForm, "Settings": the general options, the freedb connection and the current
// reader's reading options, one tab class each (general_settings_tab.h,
// freedb_settings_tab.h, reader_settings_tab.h). Values are stored on Apply or OK; the
// lists' look is shown at once through lookChanged (and stays for the session even when
// the dialog is cancelled).

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

#include "app/list_font.h"

class QPushButton;
class QTabWidget;

namespace vx {

class CDR;
class FreedbSettingsTab;
class GeneralSettingsTab;
class ReaderSettingsTab;
class SettingsTab;
class TSettings;

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    enum Page { LastShown = -1, General = 0, Freedb = 1, CdReader = 2 };

    // reader: the reader chosen on the ripper page, or null when there is none (the
    // "CD-reader" tab is hidden then). look: how the lists look now.
    TSettingsForm(TSettings& settings, CDR* reader, int page, bool focusEmail, const ListLook& look,
                  QWidget* parent = nullptr);
    ~TSettingsForm() override;

    // The freedb submission asks for the address with its own text.
    void SetEmailLabel(const QString& text);
    // Stores every value; "OK" runs it before closing.
    void Apply();

    // The lists take a new font, colour, grid lines or check boxes at once.
    std::function<void(const ListLook&)> lookChanged;
    // Tests stand in for the font and colour pickers.
    std::function<std::optional<QFont>(const QFont& current)> pickFont;
    std::function<std::optional<QColor>(const QColor& current)> pickColour;

    QPushButton* ApplyButton() const { return apply_; }
    QTabWidget* Pages() const { return pages_; }
    int SectorsLimit() const { return sectorsLimit_; }

    void done(int result) override;

private:
    TSettings& settings_;
    int sectorsLimit_ = 255;

    QTabWidget* pages_;
    QPushButton* apply_;
    GeneralSettingsTab* general_;
    FreedbSettingsTab* freedb_;
    ReaderSettingsTab* reader_ = nullptr; // only with a reader
};

} // namespace vx
