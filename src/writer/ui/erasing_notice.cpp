/*
 * A busy notice with a title but no close button; reject is refused until Finish has run.
 */
#include "writer/ui/erasing_notice.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vx {

TErasing::TErasing(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Erasing CD-RW..."));
    auto* layout = new QVBoxLayout(this);
    auto* erasing = new QLabel(QStringLiteral("Erasing disc..."), this);
    QFont bold = erasing->font();
    bold.setBold(true);
    erasing->setFont(bold);
    layout->addWidget(erasing);
    // The drive tells nothing of how far it is: the bar only shows that it works.
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("Busy"));
    // A 0..0 range makes the bar an endless busy indicator.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    layout->addWidget(busy);
    layout->addWidget(new QLabel(QStringLiteral("Please wait..."), this));
    setMinimumWidth(300);
}

void TErasing::Finish() {
    // The flag is set first, so a reject arriving after the notice has ended is let through.
    finished_ = true;
    done(1);
}

void TErasing::reject() {
    if (finished_)
        QDialog::reject();
}

} // namespace vx
