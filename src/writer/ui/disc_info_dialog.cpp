/*
 * Shows the disc's properties and its full table of contents, asking the drive on a
 * DialogDriveCall thread. The property rows show with empty values and both buttons stay disabled
 * until fill runs on the dialog's thread with the answer. Erase ends the dialog with kEraseWanted
 * so the caller can open the erase dialog.
 */
#include "writer/ui/disc_info_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cd/c_device.h"
#include "writer/device_recording.h"
#include "writer/ui/info_list.h"

namespace vx {

TCDInfoForm::TCDInfoForm(CDevice& recorder, const QString& recorderText, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("CD Information - ") + recorderText);
    properties_ = MakeInfoList(this, QStringLiteral("propertyList"),
                               {{QStringLiteral("Property"), 220}, {QStringLiteral("Value"), 110}});
    tracks_ = MakeInfoList(this, QStringLiteral("trackList"),
                           {{QStringLiteral("Session"), 60},
                            {QStringLiteral("Track"), 50},
                            {QStringLiteral("Mode"), 50},
                            {QStringLiteral("Address"), 68},
                            {QStringLiteral("Length"), 68}});
    // The rows are there from the start; their values come with the drive's answer.
    FillInfoList(properties_, DiscInformationRows({}));

    reading_ = new QLabel(QStringLiteral("Reading the disc information..."), this);
    reading_->setObjectName(QStringLiteral("Reading"));
    erase_ = new QPushButton(QStringLiteral("&Erase..."), this);
    erase_->setObjectName(QStringLiteral("eraseButton"));
    erase_->setEnabled(false);
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setEnabled(false);
    close_->setDefault(true);
    // kEraseWanted (2) differs from Accepted and Rejected, so the caller can tell Erase apart from
    // the other results.
    connect(erase_, &QPushButton::clicked, this, [this] { done(kEraseWanted); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* lists = new QHBoxLayout;
    lists->addWidget(properties_, 3);
    lists->addWidget(tracks_, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reading_);
    buttons->addStretch(1);
    buttons->addWidget(erase_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(820, 440);

    // The work lambda gets only the device, not the dialog, so the worker thread touches no
    // widget; the done lambda runs queued on the dialog's thread.
    CDevice* device = &recorder;
    const bool started = call_.Start<Replies>(
        this,
        [device] {
            Replies r;
            r.disc = QueryDiscInformation(*device);
            r.fullToc = QueryFullToc(*device);
            return r;
        },
        [this](Replies r) { fill(r); });
    if (!started) // the rows stay empty, as for a drive that does not answer
        fill(Replies{});
}

TCDInfoForm::~TCDInfoForm() = default;

void TCDInfoForm::fill(const Replies& r) {
    FillInfoList(properties_, DiscInformationRows(r.disc));
    FitFirstColumn(properties_);
    // Track rows are cleared first, so fill replaces them rather than appending.
    tracks_->clear();
    for (const TocTrackRow& t : FullTocTrackRows(r.fullToc))
        new QTreeWidgetItem(tracks_, QStringList{t.session, t.track, t.mode, t.address, t.length});
    // Erase is enabled only from the drive's answer, so kEraseWanted can only come after the disc
    // was read.
    erase_->setEnabled(DiscIsErasable(r.disc));
    close_->setEnabled(true);
    reading_->hide();
    // read_ is set before discRead goes out, so a handler already sees IsRead true and Escape
    // works.
    read_ = true;
    emit discRead();
}

// Not while the drive is being asked: the thread works for this dialog.
void TCDInfoForm::reject() {
    // Close stays disabled meanwhile too, so nothing ends the dialog before fill has run.
    if (read_)
        QDialog::reject();
}

} // namespace vx
