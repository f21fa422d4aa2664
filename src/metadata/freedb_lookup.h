#pragma once
// The freedb query worker: query the server for a disc, read the record of every match.
// Runs on the freedb worker thread; what the window shows goes through the observer.

#include <QString>
#include <atomic>
#include <vector>

#include "metadata/freedb_protocol.h"
#include "metadata/proxy_settings.h"

namespace vx {

class TSettings;

// The server, proxy and identity settings a freedb worker works with.
struct FreedbServerSettings {
    QString server;
    ProxySettings proxy;
    QString email;

    static FreedbServerSettings FromSettings(const TSettings& settings);
};

// One match whose record was read.
struct FreedbMatch {
    FreedbEntry entry;
    QString reply;   // the whole read reply
    FreedbDisc disc; // the disc it was read for

    // "title [category]", as the match list shows it.
    QString ListText() const;
};

class FreedbQueryObserver {
public:
    virtual ~FreedbQueryObserver() = default;
    virtual void QueryStarted() {}
    // first: the match to apply at once; later ones are only offered.
    virtual void MatchRead(const FreedbMatch& match, bool first) = 0;
    virtual void QueryFinished(bool anyMatch) { (void)anyMatch; }
};

inline constexpr char kRetrievingStatus[] = "Retrieving disc data from the freedb server...";
inline constexpr char kNoFreedbData[] = "no freedb data available";

// The match list's first item while a query runs, one tick every 200 ms: "%c Retrieving
// freedb data %c" with the spinner character - \ | / in turn.
QString FreedbProgressText(unsigned tick);

struct FreedbQueryResult {
    std::vector<FreedbMatch> matches;
    int queryCode = -1; // the CDDB code of the query reply, -1 when none came
    QString error;      // why nothing came back, for front ends that show it
};

// Queries and reads in reply order. A set cancel flag makes every further request return
// at once with nothing.
FreedbQueryResult RunFreedbQuery(const FreedbDisc& disc, const FreedbServerSettings& settings,
                                 const std::atomic<bool>& cancel,
                                 FreedbQueryObserver* observer = nullptr);

} // namespace vx
