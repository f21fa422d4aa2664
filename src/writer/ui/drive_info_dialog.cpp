/*
 * Fills a property list from the recorder's capabilities page and type name in the constructor, on
 * the calling thread. It then sizes the list and the dialog to fit the rows.
 */
#include "writer/ui/drive_info_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cd/c_device.h"
#include "writer/device_recording.h"
#include "writer/disc_information.h"
#include "writer/ui/info_list.h"

namespace vx {

TDriveInfoForm::TDriveInfoForm(CDevice& recorder, const QString& recorderText, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Drive Information - ") + recorderText);
    QTreeWidget* list =
        MakeInfoList(this, QStringLiteral("propertyList"),
                     {{QStringLiteral("Property"), 250}, {QStringLiteral("Value"), 110}});
    FillInfoList(list, DriveInformationRows(CapabilitiesPageOf(recorder),
                                            QString::fromLatin1(recorder.GetTypeName())));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    // The rows must be in before these two calls, as both measure them; the height is capped at
    // three quarters of the screen.
    FitFirstColumn(list);
    list->setMinimumHeight(InfoListHeight(list));
    // Room for the values and the scroll bar a small screen brings.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the first column, widened to its longest property, plus room for the value
    // column.
    resize(list->columnWidth(0) + 170, sizeHint().height());
}

} // namespace vx
