/*
 * Prepares and sends a freedb submission. IsEmailConfigured and HasEmptyOrDefaultData are the
 * checks, BuildSubmission turns the list's rows into the xmcd fields, SubmitHeaders writes the
 * header block, and RunFreedbSubmit posts it and judges the reply. IsCompilation decides, from the
 * artist column alone, both the Various Artists record and which name may not be empty.
 */
#include "metadata/freedb_submit.h"

#include "metadata/freedb_identity.h"
#include "metadata/freedb_lookup.h"
#include "metadata/freedb_protocol.h"

namespace vx {

namespace {
constexpr uint32_t kReceiveSize = 8192;
const QString kVariousArtists = QStringLiteral("Various Artists");

// Header values come from settings and the disc: a line break in one would add headers.
QString oneLine(QString text) {
    // Each CR or LF becomes a space, so a CR LF pair becomes two spaces.
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}
} // namespace

bool IsEmailConfigured(const QString& email) {
    const QString e = email.trimmed();
    // The built-in hello address counts as not set.
    return !e.isEmpty() && e != QLatin1String(freedb::kBuiltInHelloAddress);
}

bool IsCompilation(const SubmitDiscInput& disc) {
    // No rows means not a compilation, since front() is reached only inside the loop.
    for (const auto& row : disc.rows)
        if (row.artist != disc.rows.front().artist)
            return true;
    return false;
}

bool IsDefaultTitle(const QString& title, uint32_t trackNumber) {
    // For track 3, an empty title, "Track 3" and "TRACK 3" are default, but "Track 4" is not.
    return title.isEmpty() ||
           title.compare(QStringLiteral("Track %1").arg(trackNumber), Qt::CaseInsensitive) == 0;
}

bool HasEmptyOrDefaultData(const SubmitDiscInput& disc) {
    // The number checked is firstTrack plus the row's position, not its trackIndex; with
    // firstTrack 1, the third row must not read "Track 3".
    for (size_t position = 0; position < disc.rows.size(); ++position)
        if (IsDefaultTitle(disc.rows[position].title,
                           disc.firstTrack + static_cast<uint32_t>(position)))
            return true;
    const bool compilation = IsCompilation(disc);
    // A compilation's artist becomes "Various Artists", so it needs an album; a plain disc needs
    // an artist, which also stands in for an empty album.
    return compilation ? disc.album.isEmpty() : disc.artist.isEmpty();
}

XmcdSubmission BuildSubmission(const SubmitDiscInput& disc) {
    XmcdSubmission out;
    const bool compilation = IsCompilation(disc);
    out.trackStarts = disc.trackStarts;
    out.leadOut = disc.leadOut;
    out.artist = compilation ? kVariousArtists : disc.artist;
    out.album = disc.album.isEmpty() ? disc.artist : disc.album;
    out.year = disc.year;
    out.genre = disc.genre;
    out.discExtended = disc.discExtended;
    // titles and extended are sized by the track starts; rows whose trackIndex falls past them are
    // dropped, and tracks without a row stay empty.
    out.titles.resize(disc.trackStarts.size());
    out.extended.resize(disc.trackStarts.size());
    for (const auto& row : disc.rows) {
        if (row.trackIndex >= out.titles.size())
            continue;
        out.titles[row.trackIndex] =
            compilation ? row.artist + QStringLiteral(" / ") + row.title : row.title;
        out.extended[row.trackIndex] = row.extended;
    }
    return out;
}

QString SubmissionCategory(const QString& genre) {
    const QString category = CategoryFromDisplayName(genre);
    return IsFreedbCategory(category) ? category : QString();
}

QString SubmitHeaders(const QString& category, uint32_t discId, const QString& email,
                      qsizetype bodyBytes) {
    QString h;
    h += QStringLiteral("Category: %1\r\n").arg(oneLine(category));
    // The id is written as eight zero-padded hex digits, so 0x1a2b gives "00001a2b".
    h += QStringLiteral("Discid: %1\r\n").arg(discId, 8, 16, QLatin1Char('0'));
    h += QStringLiteral("User-Email: %1\r\n").arg(oneLine(email));
    h += QStringLiteral("Submit-Mode: submit\r\n");
    h += QStringLiteral("Charset: %1\r\n").arg(QLatin1String(freedb::kCharset));
    h += QStringLiteral("X-Cddbd-Note: %1 - %2\r\n")
             .arg(QLatin1String(freedb::kClientName), QLatin1String(freedb::kMakerWebAddress));
    h += QStringLiteral("Content-Length: %1\r\n").arg(bodyBytes);
    return h;
}

HttpReply PostSubmission(const FreedbServerSettings& settings, const QString& headers,
                         const QString& body, const std::atomic<bool>& cancel) {
    JNL_HTTPPost request(kReceiveSize, settings.proxy.Text());
    request.SetExtraHeaders(headers.toUtf8().toStdString());
    request.SetBody(body.toUtf8().toStdString());
    const QString url = FreedbScriptUrl(settings.server, freedb::kSubmitScript);
    return CollectReply(request, url.toStdString(), cancel);
}

SubmitVerdict JudgeSubmitReply(const HttpReply& reply) {
    SubmitVerdict verdict;
    verdict.serverLine = QString::fromUtf8(reply.text).section(QLatin1Char('\n'), 0, 0).trimmed();
    // A reply code of 0 counts as success, like any 2xx.
    const bool httpOk = reply.replyCode == 0 || (reply.replyCode >= 200 && reply.replyCode < 300);
    if (!httpOk) {
        // A 404 whose first line is "Not Found" shows as "HTTP 404: Not Found".
        verdict.serverLine =
            QStringLiteral("HTTP %1%2")
                .arg(reply.replyCode)
                .arg(verdict.serverLine.isEmpty() ? QString()
                                                  : QStringLiteral(": ") + verdict.serverLine);
        return verdict;
    }
    const QString& line = verdict.serverLine;
    // "200 OK, submission has been sent." and a bare "200" are accepted; "2001" and "500 Error"
    // are not.
    verdict.accepted = line.size() >= 3 && line[0] == QLatin1Char('2') && line[1].isDigit() &&
                       line[2].isDigit() && (line.size() == 3 || line[3] == QLatin1Char(' '));
    return verdict;
}

bool RunFreedbSubmit(const FreedbServerSettings& settings, const QString& headers,
                     const QString& body, const std::atomic<bool>& cancel,
                     const std::function<void(const QString& status)>& status) {
    if (status)
        status(QString::fromLatin1(kSubmittingStatus));
    const HttpReply reply = PostSubmission(settings, headers, body, cancel);
    // The status is cleared whether or not the post succeeded, before the verdict.
    if (status)
        status(QString());
    return JudgeSubmitReply(reply).accepted;
}

} // namespace vx
