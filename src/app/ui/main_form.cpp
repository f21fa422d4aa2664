/*
 * Builds the main window as three tabbed pages, opens on the page stored in the settings, and
 * stores the current page again when the window closes.
 */
#include "app/ui/main_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTabWidget>

#include "app/settings.h"

namespace vx {

TMainform::TMainform(TSettings& settings, QWidget* parent)
    : QMainWindow(parent), settings_(settings), pages_(new QTabWidget(this)) {
    setWindowTitle(QStringLiteral("Vexcord 6"));
    resize(kWidth, kHeight);
    for (const char* caption :
         {"Audio CD Ripper", "Audio File Format Converter", "Audio CD Creator"}) {
        auto* page = new QWidget(pages_);
        page->setObjectName(QString::fromLatin1(caption));
        pages_->addTab(page, QString::fromLatin1(caption));
    }
    pages_->setCurrentIndex(settings_.Read(codes::StartPage));
    setCentralWidget(pages_);
}

void TMainform::closeEvent(QCloseEvent* event) {
    settings_.Write(codes::StartPage, pages_->currentIndex());
    // Syncing here writes the page index to storage before the window and the event loop end.
    settings_.Sync();
    event->accept();
}

} // namespace vx
