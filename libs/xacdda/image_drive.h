#pragma once
// A disc image (BIN/CUE, cdrdao TOC, NRG) answering as a drive would.

#include <memory>
#include <string>

#include "cdio_disc.h"
#include "drive.h"

namespace xacdda {

class ImageDrive : public Drive {
public:
    explicit ImageDrive(std::string path);

    int TestUnitReady() override;
    int ReadToc(CDDA_TOC& toc) override;
    int ReadFullToc(CDDA_FULLTOC& toc) override;
    int ReadCdText(CDDA_CDTEXT& text) override;
    int ReadCapacity(uint32_t& leadOut) override;
    int Seek(uint32_t lba) override;
    int ReadCurrentPos(CDDA_CURRENTPOS& pos) override;
    int Start(bool) override { return Open(); }
    int SetSpeed(int index) override;
    int PrepareCdda() override { return Open(); }
    int ReadCdda(uint32_t start, uint32_t count, uint8_t* buffer) override;
    int Eject() override { return CDDA_OK; }
    int Load() override { return CDDA_OK; }
    int Lock(bool) override { return CDDA_OK; }
    int ReadDiscCodes(CDDA_DISC_CODES& codes) override;

    const std::string& Path() const { return path_; }
    // Why the image could not be opened (empty while it is fine).
    const std::string& Problem() const { return problem_; }
    const DiscLayout& Layout() const { return layout_; }

protected:
    // Opens the image on first use. CDDA_ERR_NO_DISC when it cannot be read.
    int Open();

private:
    std::string path_;
    std::string problem_;
    std::unique_ptr<CdIo_t, CdioCloser> cdio_;
    DiscLayout layout_;
    uint32_t position_ = 0;
};

} // namespace xacdda
