#pragma once
// One tab of the settings dialog: it shows the stored values (Load), writes what it shows
// back (Apply) and says when the user changed something.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace vx {

class TSettings;

class SettingsTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void Load(const TSettings& settings) = 0;
    virtual void Apply(TSettings& settings) = 0;

signals:
    void modified();

protected:
    // The controls every tab is made of, named for the tests and the status hints.
    QCheckBox* check(const char* name, const char* caption, QWidget* parent);
    QLineEdit* edit(const char* name, int maxLength, QWidget* parent);
    QSpinBox* spin(const char* name, int low, int high, QWidget* parent);
};

} // namespace vx
