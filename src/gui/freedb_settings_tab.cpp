/*
 * Builds the freedb tab's widgets and keeps them in step with the settings store. Load fills the
 * server combo from the companion list file, then shows the stored server as its edit text. Apply
 * validates the AccurateRip server, writes the fields to the store, and saves the combo's items
 * back to the list file. Every modification re-runs updateEnabling, so the proxy address field
 * follows its check box.
 */
#include "gui/freedb_settings_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "app/settings.h"
#include "metadata/accuraterip_lookup.h"
#include "naming/companion_lists.h"

namespace vx {

FreedbSettingsTab::FreedbSettingsTab(QWidget* parent) : SettingsTab(parent) {
    setObjectName(QStringLiteral("CDDBTab"));
    auto* page = this;
    auto* grid = new QGridLayout(this);
    useFreedb_ = check("UseFreedb", "Use automatic freedb query", page);
    server_ = new QComboBox(page);
    server_->setObjectName(QStringLiteral("Server"));
    server_->setEditable(true);
    auto* serverLabel = new QLabel(QStringLiteral("Server"), page);
    serverLabel->setBuddy(server_);
    proxy_ = check("Proxy", "Use proxy server", page);
    proxyServer_ = edit("ProxyServer", 255, page);
    proxyServer_->setAccessibleName(QStringLiteral("Proxy server (host:port)"));
    proxyServer_->setPlaceholderText(QStringLiteral("host:port"));
    proxyUser_ = edit("ProxyUsername", 255, page);
    proxyPassword_ = edit("ProxyPassword", 255, page);
    proxyPassword_->setEchoMode(QLineEdit::Password);
    proxyPassword_->setToolTip(
        QStringLiteral("Kept for this session only: the password is never written to disk."));
    emailLabel_ = new QLabel(QStringLiteral("E-Mail address"), page);
    emailLabel_->setObjectName(QStringLiteral("LabelEMail"));
    emailLabel_->setWordWrap(true);
    email_ = edit("EMail", 255, page);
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
    accurateRipServer_ = edit("AccurateRipServer", 260, page);
    accurateRipServer_->setPlaceholderText(QStringLiteral("host[:port]"));
    auto* arLabel = new QLabel(QStringLiteral("AccurateRip server"), page);
    arLabel->setBuddy(accurateRipServer_);
    grid->addWidget(arLabel, row, 0);
    grid->addWidget(accurateRipServer_, row++, 1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    // An edit in the server combo's text also counts as a change to the tab.
    connect(server_, &QComboBox::editTextChanged, this, &SettingsTab::modified);
    // The proxy box toggling is one such modification, so the address field's enabled state
    // follows the box.
    connect(this, &SettingsTab::modified, this, &FreedbSettingsTab::updateEnabling);
}

void FreedbSettingsTab::Load(const TSettings& s) {
    useFreedb_->setChecked(s.Read(codes::AutoFreedb));
    // An empty or missing list file still offers one entry: the server setting's fallback value.
    QStringList servers = ReadCompanionList(kFreedbServerList);
    if (servers.isEmpty())
        servers << QString::fromLatin1(codes::FreedbServer.fallback);
    server_->addItems(servers);
    server_->setCurrentIndex(0);
    // Set after the items, so the stored server is shown even when it is not in the list.
    server_->setEditText(s.Read(codes::FreedbServer));
    proxy_->setChecked(s.Read(codes::UseProxy));
    proxyServer_->setText(s.Read(codes::ProxyServer));
    proxyUser_->setText(s.Read(codes::ProxyUser));
    proxyPassword_->setText(s.Read(codes::ProxyPassword));
    email_->setText(s.Read(codes::Email));
    accurateRipServer_->setText(s.Read(codes::AccurateRipServer));
    updateEnabling();
}

void FreedbSettingsTab::Apply(TSettings& s) {
    {
        // A server the lookup could not use is not taken.
        ArServerAddress address;
        // Only an address ParseArServer accepts is stored, trimmed. Otherwise the field reverts to
        // the stored value, so the user sees what stays in effect.
        if (ParseArServer(accurateRipServer_->text(), address, nullptr))
            s.Write(codes::AccurateRipServer, accurateRipServer_->text().trimmed());
        else
            accurateRipServer_->setText(s.Read(codes::AccurateRipServer));
    }
    // A proxy without an address is switched off before UseProxy is saved.
    if (proxyServer_->text().isEmpty())
        proxy_->setChecked(false);
    // For an editable combo, currentText is the edit text, so a typed server is saved even when it
    // is not a list item.
    s.Write(codes::FreedbServer, server_->currentText());
    s.Write(codes::UseProxy, proxy_->isChecked());
    s.Write(codes::ProxyServer, proxyServer_->text());
    s.Write(codes::ProxyUser, proxyUser_->text());
    s.Write(codes::ProxyPassword, proxyPassword_->text());
    s.Write(codes::Email, email_->text());
    s.Write(codes::AutoFreedb, useFreedb_->isChecked());

    // The list file gets the combo's items, not its edit text.
    QStringList servers;
    for (int i = 0; i < server_->count(); ++i)
        servers << server_->itemText(i);
    QString error;
    // The settings above are already written; only the list is lost, and a warning names the
    // error.
    if (!WriteCompanionList(kFreedbServerList, servers, &error))
        QMessageBox::warning(
            this, QStringLiteral("Settings"),
            QStringLiteral("The freedb server list could not be saved: %1").arg(error));
}

void FreedbSettingsTab::SetEmailLabel(const QString& text) {
    emailLabel_->setText(text);
}

void FreedbSettingsTab::FocusEmail() {
    email_->setFocus();
    email_->selectAll();
}

// Only the address field follows the check box; the user and password fields stay enabled.
void FreedbSettingsTab::updateEnabling() {
    proxyServer_->setEnabled(proxy_->isChecked());
}

} // namespace vx
