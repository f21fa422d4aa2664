/*
 * Serves a disc image through the Drive calls and opens it lazily. Every disc call first runs
 * Open, which checks the file, opens it with libcdio and reads its layout, and keeps the handle
 * only when all three succeed. A failure records its reason in problem_ and returns no disc; since
 * no handle is kept, the next call tries again. position_ stands in for the head: Seek and
 * ReadCdda set it and ReadCurrentPos reports it.
 */
#include "image_drive.h"

#include <sys/stat.h>

#include <cstdio>

namespace xacdda {

ImageDrive::ImageDrive(std::string path) : path_(std::move(path)) {}

int ImageDrive::Open() {
    // Once opened, the image is not opened again, even if its file changes.
    if (cdio_)
        return CDDA_OK;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem_ = "the image file does not exist";
        return CDDA_ERR_NO_DISC;
    }
    std::unique_ptr<CdIo_t, CdioCloser> cdio(cdio_open(path_.c_str(), DRIVER_UNKNOWN));
    if (!cdio) {
        problem_ = "not a disc image libcdio can read (or its data file is missing)";
        return CDDA_ERR_NO_DISC;
    }
    std::string why;
    if (!ReadLayout(cdio.get(), layout_, &why)) {
        problem_ = why;
        return CDDA_ERR_NO_DISC;
    }
    problem_.clear();
    // The handle is kept only after the layout is read, so a damaged image is closed by the
    // unique_ptr.
    cdio_ = std::move(cdio);
    return CDDA_OK;
}

int ImageDrive::TestUnitReady() {
    return Open();
}

int ImageDrive::ReadToc(CDDA_TOC& toc) {
    if (int rc = Open())
        return rc;
    layout_.FillToc(toc);
    return CDDA_OK;
}

int ImageDrive::ReadFullToc(CDDA_FULLTOC& toc) {
    if (int rc = Open())
        return rc;
    layout_.FillFullToc(toc);
    return CDDA_OK;
}

int ImageDrive::ReadCdText(CDDA_CDTEXT& text) {
    if (int rc = Open())
        return rc;
    return ReadCdioCdText(cdio_.get(), layout_, text) ? CDDA_OK : CDDA_ERR_FAILED;
}

int ImageDrive::ReadDiscCodes(CDDA_DISC_CODES& codes) {
    if (int rc = Open())
        return rc;
    ReadCdioDiscCodes(cdio_.get(), layout_, codes);
    return CDDA_OK;
}

int ImageDrive::ReadCapacity(uint32_t& leadOut) {
    if (int rc = Open())
        return rc;
    leadOut = layout_.leadOut;
    return CDDA_OK;
}

int ImageDrive::Seek(uint32_t lba) {
    if (int rc = Open())
        return rc;
    if (lba >= layout_.leadOut)
        return CDDA_ERR_BAD_ARGUMENT;
    position_ = lba;
    return CDDA_OK;
}

int ImageDrive::ReadCurrentPos(CDDA_CURRENTPOS& pos) {
    if (int rc = Open())
        return rc;
    return layout_.PositionAt(position_, pos) ? CDDA_OK : CDDA_ERR_FAILED;
}

int ImageDrive::SetSpeed(int index) {
    // Needs no open image, because it only checks the index against the labels from SetIdentity.
    // With only "Max", index 0 is the only one accepted.
    if (index < 0 || uint32_t(index) >= Record()->speedCount)
        return CDDA_ERR_BAD_ARGUMENT;
    speedIndex = index;
    return CDDA_OK;
}

int ImageDrive::ReadCdda(uint32_t start, uint32_t count, uint8_t* buffer) {
    if (int rc = Open())
        return rc;
    const int rc = ReadAudioChecked(cdio_.get(), layout_, start, count, buffer);
    if (rc == CDDA_OK && count > 0)
        position_ = start + count - 1;
    return rc;
}

} // namespace xacdda
