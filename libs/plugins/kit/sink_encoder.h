#pragma once
// An encoder that streams its output through a FileSink into a SafeFile: created under a
// temporary name, renamed into place when finished, removed when abandoned.

#include <string>

#include "file_sink.h"
#include "platform/safe_file.h"
#include "plugin_kit.h"

namespace vx::plugin {

class SinkEncoder : public Encoder {
public:
    void Abandon() override {
        sink_.Close();
        file_.Discard();
    }

    std::string OutputName() const override { return file_.FinalPath(); }

protected:
    // Creates the temporary file and opens the sink on it; nothing stays behind on failure.
    bool openOutput(const std::string& path) {
        if (file_.Create(path) && sink_.Open(file_.TempPath()))
            return true;
        file_.Discard();
        return false;
    }

    // Closes the sink and puts the file under its final name.
    int commitOutput() { return sink_.Close() && file_.Commit() ? ACD_OK : ACD_WRITE_ERROR; }

    SafeFile file_;
    FileSink sink_;
};

} // namespace vx::plugin
