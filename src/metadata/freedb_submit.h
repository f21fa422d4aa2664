#pragma once
// Submitting a disc to the CDDB service: the checks, the record and headers, the POST.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "metadata/http_reply.h"
#include "metadata/xmcd.h"

namespace vx {

struct FreedbServerSettings;

inline constexpr char kSubmitCaption[] = "freedb submission";
inline constexpr char kSubmitEmptyDataMessage[] =
    "You can't send empty/default data to the freedb,\r\nPlease fill in the artist, album and "
    "track titles before submitting data.";
inline constexpr char kSubmitNeedsEmail[] =
    "You must enter your e-mail address if you want to Submit!";
inline constexpr char kSubmittingStatus[] = "Submitting disc data to the freedb server...";
inline constexpr char kSubmitCompleted[] =
    "freedb submission completed.\r\n\r\nThank you for keeping the freedb database up-to-date.";
inline constexpr char kSelectCategoryCaption[] = "Select category";
inline constexpr char kSelectCategoryText[] =
    "You must select one of the predefined freedb categories in order to submit data to a "
    "freedb server, please select one of the following:";

// The disc as the track list holds it, rows in list order.
struct SubmitDiscInput {
    struct Row {
        uint32_t trackIndex = 0; // 0-based index on the disc
        QString title;           // the row caption
        QString artist;          // the artist column
        QString extended;        // extended track data
    };
    uint32_t firstTrack = 1;
    std::vector<uint32_t> trackStarts; // by track index
    uint32_t leadOut = 0;
    QString artist;
    QString album;
    QString year;
    QString genre; // the genre text
    QString discExtended;
    std::vector<Row> rows;
};

// Whether the user has set an address of their own.
bool IsEmailConfigured(const QString& email);

// The artist column differs between two rows.
bool IsCompilation(const SubmitDiscInput& disc);

// Empty, or "Track N" (without regard to case) for the disc track number of its position.
bool IsDefaultTitle(const QString& title, uint32_t trackNumber);

// A default row title, no artist on a plain disc, or no album on a compilation.
bool HasEmptyOrDefaultData(const SubmitDiscInput& disc);

// The record's fields: "Various Artists" and "artist / title" rows for a compilation, the
// artist as album when the album is empty.
XmcdSubmission BuildSubmission(const SubmitDiscInput& disc);

// The freedb category of the genre text, or empty when the user must choose one.
QString SubmissionCategory(const QString& genre);

// The header lines, each ended by CR LF.
QString SubmitHeaders(const QString& category, uint32_t discId, const QString& email,
                      qsizetype bodyBytes);

// POSTs the record to the server's submit script and collects the answer.
HttpReply PostSubmission(const FreedbServerSettings& settings, const QString& headers,
                         const QString& body, const std::atomic<bool>& cancel);

// What the server said to a submission: accepted only for an HTTP success whose first line
// is a 2xx CDDB reply ("200 OK, submission has been sent."). serverLine is that first line
// (with the HTTP status when that failed), for the user to see.
struct SubmitVerdict {
    bool accepted = false;
    QString serverLine;
};
SubmitVerdict JudgeSubmitReply(const HttpReply& reply);

// The submission worker: the status text, the POST, the status cleared. True when the
// server accepted the record (JudgeSubmitReply); the window then shows kSubmitCompleted.
bool RunFreedbSubmit(const FreedbServerSettings& settings, const QString& headers,
                     const QString& body, const std::atomic<bool>& cancel,
                     const std::function<void(const QString& status)>& status = {});

} // namespace vx
