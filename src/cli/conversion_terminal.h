#pragma once
// Shows a conversion run on a terminal: a bar per running file and a total, redrawn on a
// TTY; one line per finished file otherwise; one JSON object per event for scripts.

#include <QString>
#include <cstdio>
#include <map>

#include "convert/conversion_observer.h"

namespace vx::cli {

class ConversionTerminal : public ConversionObserver {
public:
    enum class Style { Text, Json, Quiet };

    ConversionTerminal(Style style, FILE* out, int fileCount);

    void NamesChanged(int fileIndex, const QString& input, const QString& output,
                      bool deleteAndRename) override;
    void FileStarted(int fileIndex) override;
    void FileFailed(int fileIndex, const QString& error) override;
    void FileDone(int fileIndex, const QString& output) override;
    void SourceKept(int fileIndex, const QString& source, const QString& why) override;
    void Progress(const JobProgress& progress) override;
    void Finished(const JobEnd& end) override;

private:
    struct Running {
        QString input;
        QString output;
        double percent = 0;
    };

    // line: "%1" the input, "%2" the value.
    void fileEnded(int fileIndex, const char* event, const char* key, const QString& value,
                   const QString& line);
    void printLine(const QString& text);
    void clearBars();
    void drawBars();

    Style style_;
    FILE* out_;
    bool tty_;
    int fileCount_;
    int finished_ = 0;
    double total_ = 0; // the run's percent
    std::map<int, Running> running_;
    int barsShown_ = 0; // lines of bars now on the screen
};

} // namespace vx::cli
