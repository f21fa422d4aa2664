#pragma once
// TPreview, "Output filename preview": the names the template gives the selected tracks,
// rebuilt as the template is edited; the edited template goes back to the page.

#include <QDialog>
#include <functional>
#include <vector>

#include "cd/records.h"
#include "naming/reserved_characters.h"

class QComboBox;
class QListWidget;

namespace vx {

class TPreview : public QDialog {
    Q_OBJECT
public:
    TPreview(std::vector<CSongInfo> songs, NamingOptions naming, const QStringList& templates,
             const QString& fileTemplate, QWidget* parent = nullptr);
    QComboBox* Template() const { return template_; }
    QListWidget* Names() const { return names_; }
    // Called with every edit of the template.
    std::function<void(const QString&)> templateEdited;

private:
    void rebuild();

    std::vector<CSongInfo> songs_;
    NamingOptions naming_;
    QComboBox* template_;
    QListWidget* names_;
};

} // namespace vx
