#include "cddb_test_server.h"

#include <QFile>

#include "metadata/http_url.h"

namespace vx::test {

namespace {

// Only '+' becomes a space; %xx escapes are left as they are, so commands must not depend on them.
std::string decodePlus(std::string text) {
    for (char& c : text)
        if (c == '+')
            c = ' ';
    return text;
}

// The path and query of a target, also of a proxy's full URL.
std::string pathOf(const std::string& target) {
    if (target.rfind("http://", 0) == 0) {
        const size_t slash = target.find('/', 7);
        return slash == std::string::npos ? "/" : target.substr(slash);
    }
    return target;
}

ServerResponse cddbReply(const std::string& text) {
    return HttpResponse(200, "OK", text, {"Content-Type: text/plain; charset=UTF-8"});
}

} // namespace

std::string CddbFixture(const std::string& name) {
    // The fixture folder comes from the VX_CDDB_FIXTURES macro; an unreadable file throws instead
    // of returning an empty record, so a missing fixture fails the test loudly.
    QFile f(QStringLiteral(VX_CDDB_FIXTURES "/") + QString::fromStdString(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name);
    return f.readAll().toStdString();
}

// Every request the HTTP server receives is answered by answer() on this object.
CddbTestServer::CddbTestServer() : http_([this](const ReceivedRequest& r) { return answer(r); }) {}

void CddbTestServer::AddRecord(const std::string& category, const std::string& discId,
                               const std::string& title, const std::string& xmcd) {
    records_.push_back({category, discId, title, xmcd});
}

// Returns the raw value of the first pair whose name matches, or an empty string when there is no
// query or no such pair. For example, "cmd=cddb+query+x&proto=6" with name "cmd" gives
// "cddb+query+x", with its plus signs still in place.
std::string CddbTestServer::Argument(const ReceivedRequest& request, const std::string& name) {
    const std::string path = pathOf(request.Target());
    const size_t q = path.find('?');
    if (q == std::string::npos)
        return {};
    const std::string query = path.substr(q + 1);
    size_t pos = 0;
    // The loop uses <= and steps past each '&', so the last pair (or an empty query) is still
    // examined before pos runs past the end.
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(pos, end - pos);
        if (pair.rfind(name + "=", 0) == 0)
            return pair.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

std::string CddbTestServer::Command(const ReceivedRequest& request) {
    return decodePlus(Argument(request, "cmd"));
}

ServerResponse CddbTestServer::answer(const ReceivedRequest& request) {
    // An override that returns nothing lets normal handling go on for that request.
    if (override_)
        if (std::optional<ServerResponse> r = override_(request))
            return *r;
    // The credential check runs before routing, so with credentials set, even a 404 path first
    // needs the right Proxy-Authorization.
    if (!proxyCredentials_.empty() &&
        request.Header("Proxy-Authorization") != "Basic " + Base64Encode(proxyCredentials_))
        return HttpResponse(407, "Proxy Authentication Required", "");

    const std::string path = pathOf(request.Target());
    if (path.rfind("/~cddb/submit.cgi", 0) == 0) {
        if (request.Method() != "POST")
            return HttpResponse(405, "Method Not Allowed", "");
        return cddbReply("200 OK, submission has been sent.\r\n");
    }
    if (path.rfind("/~cddb/cddb.cgi", 0) != 0)
        return HttpResponse(404, "Not Found", "");

    const std::string command = Command(request);
    // sscanf splits the command into at most four words; a longer word is cut at its field width
    // and any missing word stays empty, so a bare "cddb" falls through to the syntax error.
    char verb[16] = {}, what[16] = {}, a[64] = {}, b[64] = {};
    std::sscanf(command.c_str(), "%15s %15s %63s %63s", verb, what, a, b);
    if (std::string(verb) != "cddb")
        return cddbReply("500 Command syntax error.\r\n");
    if (std::string(what) == "query") {
        // Query matches on disc id alone: no match gives 202, one gives 200 with that record, and
        // several give a 211 list ended by a line holding only ".".
        std::vector<const Record*> found;
        for (const Record& r : records_)
            if (r.discId == a)
                found.push_back(&r);
        if (found.empty())
            return cddbReply("202 No match for disc ID " + std::string(a) + ".\r\n");
        if (found.size() == 1)
            return cddbReply("200 " + found[0]->category + " " + found[0]->discId + " " +
                             found[0]->title + "\r\n");
        std::string text = "211 Found inexact matches, list follows (until terminating `.')\r\n";
        for (const Record* r : found)
            text += r->category + " " + r->discId + " " + r->title + "\r\n";
        return cddbReply(text + ".\r\n");
    }
    if (std::string(what) == "read") {
        // Read needs both category and disc id to match; the xmcd text is sent as stored, followed
        // by the terminating ".".
        for (const Record& r : records_)
            if (r.category == a && r.discId == b)
                return cddbReply("210 " + r.category + " " + r.discId +
                                 " CD database entry follows (until terminating `.')\r\n" + r.xmcd +
                                 ".\r\n");
        return cddbReply("401 " + std::string(a) + " " + b + " No such CD entry in database.\r\n");
    }
    return cddbReply("500 Command syntax error.\r\n");
}

} // namespace vx::test
