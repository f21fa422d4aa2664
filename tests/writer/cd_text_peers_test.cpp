// The packs read back by libcdio, and compared with the packs libburn makes of the same
// texts.
#include <gtest/gtest.h>

#include <cdio/cdtext.h>
#include <libburn/libburn.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cd_text_check.h"
#include "writer/cd_text_packs.h"

namespace vx {
namespace {

// libburn's header declares everything in namespace burn when compiled as C++.
using namespace burn;

struct Disc {
    QString title;
    QString artist;
    std::vector<CdTextTrack> tracks;
};

std::vector<CdTextPack> build(const Disc& disc) {
    std::vector<CdTextPack> packs;
    QString error;
    EXPECT_TRUE(BuildCdTextPacks(disc.title, disc.artist, disc.tracks, packs, &error))
        << error.toStdString();
    return packs;
}

// What a drive answers to READ TOC/PMA/ATIP format 5: the data length (pack bytes + 2,
// big-endian), two reserved bytes, then the packs.
std::vector<uint8_t> readTocCdTextReply(const std::vector<CdTextPack>& packs) {
    const size_t length = packs.size() * 18 + 2;
    std::vector<uint8_t> reply = {static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length & 0xFF), 0, 0};
    for (const CdTextPack& p : packs) {
        reply.insert(reply.end(), p.begin(), p.end());
    }
    return reply;
}

struct CdTextDeleter {
    void operator()(cdtext_t* p) const { cdtext_destroy(p); }
};

std::optional<std::string> field(cdtext_t* text, cdtext_field_t key, int track) {
    const char* value = cdtext_get_const(text, key, static_cast<track_t>(track));
    if (!value) {
        return std::nullopt;
    }
    return std::string(value);
}

// The disc's texts as libcdio reads them from the reply (it takes the packs after the
// header, as a drive's reply hands them over), in UTF-8.
void expectLibcdioReads(const Disc& disc, const std::vector<CdTextPack>& packs) {
    std::vector<uint8_t> reply = readTocCdTextReply(packs);
    std::unique_ptr<cdtext_t, CdTextDeleter> text(cdtext_init());
    ASSERT_TRUE(text);
    ASSERT_EQ(cdtext_data_init(text.get(), reply.data() + 4, reply.size() - 4), 0);
    EXPECT_EQ(cdtext_get_language(text.get()), CDTEXT_LANGUAGE_ENGLISH);
    EXPECT_EQ(cdtext_get_first_track(text.get()), 1);
    EXPECT_EQ(cdtext_get_last_track(text.get()), disc.tracks.size());
    auto expected = [](const QString& s) {
        return std::optional<std::string>(
            QString::fromLatin1(CdTextBytes(s)).toUtf8().toStdString());
    };
    EXPECT_EQ(field(text.get(), CDTEXT_FIELD_TITLE, 0), expected(disc.title));
    EXPECT_EQ(field(text.get(), CDTEXT_FIELD_PERFORMER, 0), expected(disc.artist));
    for (size_t i = 0; i < disc.tracks.size(); ++i) {
        const int track = static_cast<int>(i) + 1;
        EXPECT_EQ(field(text.get(), CDTEXT_FIELD_TITLE, track), expected(disc.tracks[i].title))
            << "track " << track;
        EXPECT_EQ(field(text.get(), CDTEXT_FIELD_PERFORMER, track), expected(disc.tracks[i].artist))
            << "track " << track;
    }
}

// 99 tracks with 15-character titles and 13-character performers, all different from the
// track before: 134 title packs and, with an album artist of 41 characters, 119 performer
// packs.
Disc fullBlock(int albumArtistChars) {
    Disc full{QString(15, 'T'), QString(albumArtistChars, 'B'), {}};
    for (int i = 0; i < 99; ++i) {
        full.tracks.push_back(
            {QString(15, QChar('a' + i % 26)), QString("%1").arg(i, 13, 10, QChar('b'))});
    }
    return full;
}

const std::vector<Disc>& discs() {
    static const std::vector<Disc> list = [] {
        std::vector<Disc> d;
        d.push_back({"Café Müller", "Pina", {{"Één", "Ørjan"}, {"Straße", "Zoë"}}});
        d.push_back({"AB", "X", {{"C", "Y"}}});
        Disc longTexts{QString(159, 'T'), QString(40, 'a'), {}};
        for (int i = 1; i <= 9; ++i) {
            longTexts.tracks.push_back(
                {QString("Track %1 ").arg(i) + QString(10 * i, QChar('a' + i)),
                 QString("Player %1").arg(i)});
        }
        d.push_back(longTexts);
        d.push_back(fullBlock(18)); // 255 packs, the most libburn puts in a block
        return d;
    }();
    return list;
}

TEST(CdTextPeers, LibcdioReadsTheTexts) {
    for (const Disc& disc : discs()) {
        SCOPED_TRACE(disc.title.toStdString());
        expectLibcdioReads(disc, build(disc));
    }
    EXPECT_EQ(build(discs().back()).size(), 255u);
    // The most a block can hold: its last sequence number is FFh.
    const Disc full = fullBlock(41);
    const auto packs = build(full);
    EXPECT_EQ(packs.size(), 256u);
    expectLibcdioReads(full, packs);
}

struct SessionDeleter {
    void operator()(burn_session* s) const { burn_session_free(s); }
};
struct TrackDeleter {
    void operator()(burn_track* t) const { burn_track_free(t); }
};

// libburn's packs for the same texts: block 0, its defaults of ISO 8859-1 and English.
std::vector<CdTextPack> libburnPacks(const Disc& disc) {
    std::vector<CdTextPack> result;
    std::unique_ptr<burn_session, SessionDeleter> session(burn_session_create());
    if (!session) {
        ADD_FAILURE() << "burn_session_create";
        return result;
    }
    auto set = [](auto setter, auto* owner, int type, const QString& text) {
        QByteArray payload = CdTextBytes(text);
        payload.append('\0');
        return setter(owner, 0, type, nullptr, reinterpret_cast<unsigned char*>(payload.data()),
                      static_cast<int>(payload.size()), 0) > 0;
    };
    EXPECT_TRUE(set(burn_session_set_cdtext, session.get(), kCdTextTitle, disc.title));
    EXPECT_TRUE(set(burn_session_set_cdtext, session.get(), kCdTextPerformer, disc.artist));
    for (const CdTextTrack& t : disc.tracks) {
        std::unique_ptr<burn_track, TrackDeleter> track(burn_track_create());
        EXPECT_TRUE(set(burn_track_set_cdtext, track.get(), kCdTextTitle, t.title));
        EXPECT_TRUE(set(burn_track_set_cdtext, track.get(), kCdTextPerformer, t.artist));
        EXPECT_GT(burn_session_add_track(session.get(), track.get(), BURN_POS_END), 0);
    }
    unsigned char* packs = nullptr;
    int count = 0;
    if (burn_cdtext_from_session(session.get(), &packs, &count, 0) <= 0 || !packs) {
        ADD_FAILURE() << "burn_cdtext_from_session refused the texts";
        return result;
    }
    for (int i = 0; i < count; ++i) {
        CdTextPack p;
        std::copy_n(packs + i * 18, 18, p.begin());
        result.push_back(p);
    }
    std::free(packs);
    return result;
}

class LibburnEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_GT(burn_initialize(), 0); }
    void TearDown() override { burn_finish(); }
};
const auto* const kLibburn = ::testing::AddGlobalTestEnvironment(new LibburnEnvironment);

// The texts of libburn's packs as libcdio reads them: title, then performer, of the album
// and each track.
std::vector<std::optional<std::string>> libcdioTexts(const std::vector<CdTextPack>& packs,
                                                     int tracks) {
    std::vector<uint8_t> reply = readTocCdTextReply(packs);
    std::unique_ptr<cdtext_t, CdTextDeleter> text(cdtext_init());
    std::vector<std::optional<std::string>> texts;
    if (!text || cdtext_data_init(text.get(), reply.data() + 4, reply.size() - 4) != 0) {
        ADD_FAILURE() << "libcdio refused the packs";
        return texts;
    }
    for (int t = 0; t <= tracks; ++t) {
        texts.push_back(field(text.get(), CDTEXT_FIELD_TITLE, t));
        texts.push_back(field(text.get(), CDTEXT_FIELD_PERFORMER, t));
    }
    return texts;
}

TEST(CdTextPeers, PackForPackAsLibburnBuildsThem) {
    for (const Disc& disc : discs()) {
        SCOPED_TRACE(disc.title.toStdString());
        const auto ours = build(disc);
        const auto theirs = libburnPacks(disc);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i], theirs[i]) << "pack " << i;
        }
        test::ExpectPackCrcs(theirs);
    }
}

// libburn writes a TAB for a track's text that equals the track before's; we spell every
// text out. Both read back the same, ours just takes more packs.
TEST(CdTextPeers, RepeatedTextsSpelledOutWhereLibburnWritesATab) {
    Disc compilation{"Hits", "Various", {}};
    for (int i = 1; i <= 20; ++i) {
        compilation.tracks.push_back({QString("Song %1").arg(i), "The Same Band"});
    }
    const auto ours = build(compilation);
    const auto theirs = libburnPacks(compilation);
    EXPECT_LT(theirs.size(), ours.size());
    QByteArray theirPerformers;
    for (const CdTextPack& p : theirs) {
        if (p[0] == kCdTextPerformer) {
            theirPerformers.append(reinterpret_cast<const char*>(p.data()) + 4, 12);
        }
    }
    const char tabbed[] = "Various\0The Same Band\0\t\0\t\0";
    EXPECT_TRUE(theirPerformers.startsWith(QByteArray(tabbed, sizeof tabbed - 1)));
    const auto expected = libcdioTexts(ours, 20);
    ASSERT_EQ(expected.size(), 42u);
    EXPECT_EQ(expected[41], "The Same Band");
    EXPECT_EQ(libcdioTexts(theirs, 20), expected);
}

} // namespace
} // namespace vx
