#pragma once
// TSettingsForm, "Settings": the general options, the freedb connection and the current
// reader's reading options. Values are stored on Apply or OK; the lists' look is shown at
// once through lookChanged (and stays for the session even when the dialog is cancelled).

#include <QDialog>
#include <functional>

#include "app/list_font.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vx {

class CDR;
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
    QWidget* buildGeneralPage();
    QWidget* buildFreedbPage();
    QWidget* buildReaderPage();
    void load();
    void markModified();
    void setDefaultReading();
    void chooseFont();
    void chooseColour();
    void showFont();
    void browseForWave();
    void updateEnabling();

    TSettings& settings_;
    QString readerName_;
    bool hasReader_ = false;
    int sectorsLimit_ = 255;
    ListLook look_;
    bool loading_ = false;

    QTabWidget* pages_;
    QPushButton* apply_;
    // General
    QCheckBox* higherPriority_;
    QCheckBox* playSound_;
    QLineEdit* whatSound_;
    QPushButton* browseForWave_;
    QCheckBox* ejectDisc_;
    QCheckBox* cdText_;
    QCheckBox* accurateRip_;
    QCheckBox* ripLog_;
    QLineEdit* accurateRipServer_;
    QSpinBox* readOffset_;
    QLineEdit* fontEdit_;
    QLabel* colourSwatch_;
    QCheckBox* gridLines_;
    QCheckBox* checkBoxes_;
    QLineEdit* illegal_[9];
    QCheckBox* convertSpace_;
    QCheckBox* lowercase_;
    // freedb
    QCheckBox* useFreedb_;
    QComboBox* server_;
    QCheckBox* proxy_;
    QLineEdit* proxyServer_;
    QLineEdit* proxyUser_;
    QLineEdit* proxyPassword_;
    QLabel* emailLabel_;
    QLineEdit* email_;
    // CD-reader
    QSpinBox* sectors_;
    QComboBox* readMode_;
    QCheckBox* trackOffset_;
    QSpinBox* startOffset_;
    QSpinBox* endOffset_;
    QCheckBox* swap_;
    QCheckBox* disableOverflow_;
    QCheckBox* reverse_;
};

} // namespace vx
