#pragma once
// TTrackPropertiesForm: a track's title, start, length and extended data, with play and
// stop for the range the fields give.

#include <QDialog>
#include <functional>

#include "rip/track_properties.h"

class QLineEdit;
class QPlainTextEdit;

namespace vx {

class TTrackPropertiesForm : public QDialog {
    Q_OBJECT
public:
    TTrackPropertiesForm(const QString& caption, const TrackProperties& properties,
                         QWidget* parent = nullptr);
    ~TTrackPropertiesForm() override;

    TrackProperties Properties() const;
    // Play the range (start LBA, sectors) through the CD player, and stop it.
    std::function<void(uint32_t start, uint32_t length)> play;
    std::function<void()> stop;

    QLineEdit* StartField() const { return start_; }
    QLineEdit* LengthField() const { return length_; }

private:
    QLineEdit* title_;
    QLineEdit* start_;
    QLineEdit* length_;
    QPlainTextEdit* extended_;
};

} // namespace vx
