#pragma once
// The settings dialog's "General" tab: priority, the completion sound, eject, CD-Text,
// AccurateRip and the rip log, the lists' look (shown at once through lookChanged), and
// the replacements of the reserved characters in file names.

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

#include "app/list_font.h"
#include "gui/settings_tab.h"

class QLabel;
class QPushButton;

namespace vx {

class GeneralSettingsTab : public SettingsTab {
    Q_OBJECT
public:
    using FontPicker = std::function<std::optional<QFont>(const QFont& current)>;
    using ColourPicker = std::function<std::optional<QColor>(const QColor& current)>;

    // look: how the lists look now. The pickers stand in for the font and colour dialogs
    // when they are set (tests); they are read when used.
    GeneralSettingsTab(const ListLook& look, const FontPicker& pickFont,
                       const ColourPicker& pickColour, QWidget* parent = nullptr);

    void Load(const TSettings& settings) override;
    void Apply(TSettings& settings) override;

signals:
    void lookChanged(const vx::ListLook& look);

private:
    void updateEnabling();
    void showFont();
    void chooseFont();
    void chooseColour();
    void browseForWave();
    void changeLook();

    ListLook look_;
    const FontPicker& pickFont_;
    const ColourPicker& pickColour_;

    QCheckBox* higherPriority_;
    QCheckBox* playSound_;
    QLineEdit* whatSound_;
    QPushButton* browseForWave_;
    QCheckBox* ejectDisc_;
    QCheckBox* cdText_;
    QCheckBox* accurateRip_;
    QCheckBox* ripLog_;
    QLineEdit* fontEdit_;
    QLabel* colourSwatch_;
    QCheckBox* gridLines_;
    QCheckBox* checkBoxes_;
    QLineEdit* illegal_[9];
    QCheckBox* convertSpace_;
    QCheckBox* lowercase_;
};

} // namespace vx
