#pragma once
// A transport for tests of the device layer: it records every command block and answers
// each opcode with a scripted reply or sense, one after the other.

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/scsi_transport.h"

namespace vx::test {

struct ScriptedAnswer {
    int status = kScsiGood;
    std::vector<uint8_t> data; // for commands that read
    SenseCode sense;
};

class ScriptedTransport final : public ScsiTransport {
public:
    struct Sent {
        std::vector<uint8_t> cdb;
        std::vector<uint8_t> data; // for commands that write
    };

    // Answers queued for an opcode are used in turn; the last one stays until another is
    // queued. An opcode with none is answered good without data.
    void Queue(uint8_t opcode, ScriptedAnswer answer) {
        Script& s = answers_[opcode];
        if (s.usedLast)
            s.queue.clear();
        s.usedLast = false;
        s.queue.push_back(answer);
    }
    void Reply(uint8_t opcode, std::vector<uint8_t> data) { Queue(opcode, {kScsiGood, data, {}}); }
    void Sense(uint8_t opcode, SenseCode sense) { Queue(opcode, {kScsiCheckCondition, {}, sense}); }

    std::vector<Sent> sent;
    int Count(uint8_t opcode) const {
        int n = 0;
        for (const Sent& s : sent)
            n += s.cdb[0] == opcode;
        return n;
    }

    ScsiResult Execute(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                       uint8_t* buffer, size_t length, unsigned) override {
        ScsiResult r;
        r.error = CheckScsiRequest(cdb, cdbLength, direction, buffer, length);
        if (!r.error.empty())
            return r;
        Sent s{std::vector<uint8_t>(cdb, cdb + cdbLength), {}};
        if (direction == ScsiDirection::Out)
            s.data.assign(buffer, buffer + length);
        sent.push_back(s);
        ScriptedAnswer a;
        auto it = answers_.find(cdb[0]);
        if (it != answers_.end() && !it->second.queue.empty()) {
            Script& script = it->second;
            a = script.queue.front();
            if (script.queue.size() > 1)
                script.queue.pop_front();
            else
                script.usedLast = true;
        }
        r.status = a.status;
        if (a.status == kScsiCheckCondition)
            r.sense = MakeSense(a.sense);
        if (a.status == kScsiGood && direction == ScsiDirection::In) {
            r.transferred = std::min(a.data.size(), length);
            std::memcpy(buffer, a.data.data(), r.transferred);
        }
        if (a.status == kScsiFailed)
            r.error = "scripted failure";
        return r;
    }
    const std::string& Name() const override { return name_; }
    bool IsVirtual() const override { return true; } // no settle waits in tests

private:
    std::string name_ = "scripted";
    struct Script {
        std::deque<ScriptedAnswer> queue;
        bool usedLast = false;
    };
    std::map<uint8_t, Script> answers_;
};

// A MODE SENSE(10) reply holding one page.
inline std::vector<uint8_t> ModeSenseReply(std::vector<uint8_t> page) {
    std::vector<uint8_t> reply(8, 0);
    reply.insert(reply.end(), page.begin(), page.end());
    reply[1] = uint8_t(reply.size() - 2);
    return reply;
}

} // namespace vx::test
