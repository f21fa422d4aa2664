/*
 * Factories for the tabs' controls. Each one names the control and forwards its change signal as
 * modified, which the dialog uses to enable Apply.
 */
#include "gui/settings_tab.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace vx {

QCheckBox* SettingsTab::check(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    // toggled also fires when Load calls setChecked, which is why the dialog connects modified
    // only after loading.
    connect(box, &QCheckBox::toggled, this, &SettingsTab::modified);
    return box;
}

QLineEdit* SettingsTab::edit(const char* name, int maxLength, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setMaxLength(maxLength);
    // textEdited fires only for the user's typing and not for setText, so loading a value never
    // counts as a change.
    connect(line, &QLineEdit::textEdited, this, &SettingsTab::modified);
    return line;
}

QSpinBox* SettingsTab::spin(const char* name, int low, int high, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    // A typed value outside low..high is moved to the nearer bound instead of being rejected.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(box, &QSpinBox::valueChanged, this, &SettingsTab::modified);
    return box;
}

} // namespace vx
