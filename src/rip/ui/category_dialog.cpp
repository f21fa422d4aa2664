/*
 * Builds a list of FreedbCategories to pick from. A click or Enter on an item stores its text and
 * accepts, so Category() stays empty unless the dialog was accepted through the list.
 */
#include "rip/ui/category_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "metadata/freedb_submit.h"
#include "metadata/xmcd.h"

namespace vx {

TCDDBSelectCategory::TCDDBSelectCategory(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kSelectCategoryCaption));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromLatin1(kSelectCategoryText), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Category"));
    list_->setAccessibleName(QStringLiteral("Category"));
    list_->addItems(FreedbCategories());
    layout->addWidget(list_);
    // One handler serves both signals, so mouse and keyboard choose the same way, and accept()
    // follows only once category_ is set.
    const auto choose = [this](QListWidgetItem* item) {
        category_ = item->text();
        accept();
    };
    connect(list_, &QListWidget::itemClicked, this, choose);
    connect(list_, &QListWidget::itemActivated, this, choose); // the keyboard's Enter
    resize(340, 330);
}

} // namespace vx
