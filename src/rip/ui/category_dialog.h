#pragma once
// "Select category": the freedb categories to choose from when the genre is none of them.
// A click on one chooses it; closing the dialog otherwise cancels.

#include <QDialog>

class QListWidget;

namespace vx {

class TCDDBSelectCategory : public QDialog {
    Q_OBJECT
public:
    explicit TCDDBSelectCategory(QWidget* parent = nullptr);
    QString Category() const { return category_; }
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
    QString category_;
};

} // namespace vx
