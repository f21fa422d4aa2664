#pragma once
// The writer page's Tools menu: the disc and drive information and the erase dialogs for
// the page's recorder, with the disc watch kept off the recorder while they use it.

namespace vx {

class WriterPage;

void ShowDiscInformation(WriterPage& page);
void ShowDriveInformation(WriterPage& page);
void EraseRecorderDisc(WriterPage& page);

} // namespace vx
