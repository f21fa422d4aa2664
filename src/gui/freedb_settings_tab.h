#pragma once
// The settings dialog's "freedb" tab: the automatic query, the server (the list kept in the
// user's companion file), the proxy, the e-mail address, and the AccurateRip server.

#include "gui/settings_tab.h"

class QComboBox;
class QLabel;

namespace vx {

class FreedbSettingsTab : public SettingsTab {
    Q_OBJECT
public:
    explicit FreedbSettingsTab(QWidget* parent = nullptr);

    void Load(const TSettings& settings) override;
    void Apply(TSettings& settings) override;

    // The freedb submission asks for the address with its own text.
    void SetEmailLabel(const QString& text);
    void FocusEmail();

private:
    void updateEnabling();

    QCheckBox* useFreedb_;
    QComboBox* server_;
    QCheckBox* proxy_;
    QLineEdit* proxyServer_;
    QLineEdit* proxyUser_;
    QLineEdit* proxyPassword_;
    QLabel* emailLabel_;
    QLineEdit* email_;
    QLineEdit* accurateRipServer_;
};

} // namespace vx
