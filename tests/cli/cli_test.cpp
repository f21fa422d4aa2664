/*
 * Starts vexcord-cli as a separate process for each case through cli(), which hands back the exit
 * code with stdout and stderr, and checks what each command prints and how it exits. Exit code 0
 * means success, 2 means bad use (no command, an unknown command, a rejected option or value), and
 * -1 marks a process that did not exit normally. A set and the get that checks it run in separate
 * processes, so each value has to go through the settings store to be read back. Settings made in
 * one test stay in the store for the tests after it.
 */
#include <QProcess>
#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

CliRun cli(const QStringList& args) {
    QProcess p;
    p.start(vx::test::ProgramFolderPath() + "vexcord-cli", args);
    EXPECT_TRUE(p.waitForFinished(30000));
    // A crash is turned into -1 so that it can never pass as exit code 0 or 2.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(Cli, VersionUsageAndUnknownCommands) {
    CliRun v = cli({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_TRUE(v.out.startsWith("vexcord-cli 6.")) << v.out.toStdString();
    // With no arguments the usage text goes to stderr with exit code 2, unlike --help, which
    // prints it to stdout with exit code 0.
    CliRun none = cli({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("Usage"));
    CliRun bad = cli({"frobnicate"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("unknown command 'frobnicate'"));
    for (const char* command : {"settings", "name"}) {
        CliRun help = cli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_TRUE(help.out.contains("Usage")) << command;
    }
}

TEST(Cli, SettingsRoundTripThroughTheStore) {
    // Each set runs in its own process and is read back by another, so these pairs only pass if
    // the value went through the store.
    EXPECT_EQ(cli({"settings", "set", "b26", "12"}).exitCode, 0);
    EXPECT_EQ(cli({"settings", "get", "b26"}).out, "12\n");
    // The value is kept under "Drive One" only: "Drive Two" has none of its own and reads 12, not
    // 20.
    EXPECT_EQ(cli({"settings", "set", "b0a", "20", "--drive", "Drive One"}).exitCode, 0);
    EXPECT_EQ(cli({"settings", "get", "b0a", "--drive", "Drive One"}).out, "20\n");
    EXPECT_EQ(cli({"settings", "get", "b0a", "--drive", "Drive Two"}).out, "12\n");
    EXPECT_EQ(cli({"settings", "set", "c09", "false"}).exitCode, 0);
    EXPECT_EQ(cli({"settings", "get", "c09"}).out, "false\n");
    EXPECT_EQ(cli({"settings", "set", "c1e", "1,2,3,4"}).exitCode, 0);
    EXPECT_EQ(cli({"settings", "get", "c1e"}).out, "1,2,3,4\n");
    const CliRun list = cli({"settings", "list"});
    EXPECT_EQ(list.exitCode, 0);
    // list prints one option per line as code, type and value, separated by tabs; the doubled
    // backslash is only C++ escaping of a single one.
    EXPECT_TRUE(list.out.contains("b13\ttext\t<artist> - <album>\\<number>. <title>"));
    // The options' names work wherever their codes do, in any case.
    EXPECT_EQ(cli({"settings", "set", "gridlines", "false"}).exitCode, 0);
    EXPECT_EQ(cli({"settings", "get", "c16"}).out, "false\n");
    EXPECT_EQ(cli({"settings", "get", "GridLines"}).out, "false\n");
    // sectorsperread reads the 20 stored for b0a on "Drive One", so that name stands for b0a and
    // keeps its per-drive rule.
    EXPECT_EQ(cli({"settings", "get", "sectorsperread", "--drive", "Drive One"}).out, "20\n");
    EXPECT_TRUE(list.out.contains("\tgrid lines in the lists\tGridLines\n"));
    EXPECT_TRUE(list.out.contains("path\ttext\t" + vx::test::ProgramFolderPath()));
}

TEST(Cli, SettingsRejectBadUse) {
    struct Bad {
        QStringList args;
        const char* message;
    };
    // Each bad use with the text its stderr must hold; all of them must exit with 2. For example
    // 21 for b26 is above its range of 1 to 20.
    const Bad cases[] = {
        {{"settings", "set", "b26", "21"}, "not a number from 1 to 20"},
        {{"settings", "set", "b26", "x"}, "not a number"},
        {{"settings", "set", "c09", "maybe"}, "not a boolean"},
        {{"settings", "get", "b0a"}, "stored per drive"},
        {{"settings", "get", "b13", "--drive", "D"}, "not a per-drive option"},
        {{"settings", "get", "zz9"}, "unknown value code or name"},
        {{"settings", "set", "ba5", "secret"}, "never stored"},
        {{"settings", "frob"}, "expected"},
        {{"settings", "--bogus"}, "Unknown option"},
    };
    for (const Bad& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

TEST(Cli, NameShowsWhatTheTemplateGives) {
    // Tags are matched in any case. The field values lose "/", ":" and "?" (AC/DC becomes ACDC,
    // "Live: 1991" becomes "Live 1991"), and number 1 is shown as 01.
    CliRun r = cli({"name", "--template", "<Artist> - <ALBUM>\\<Number>. <title>", "--artist",
                    "AC/DC", "--album", "Live: 1991", "--title", "Why?", "--number", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "ACDC - Live 1991\\01. Why\n");
    // Track number 0 is refused as bad use.
    EXPECT_EQ(cli({"name", "--number", "0"}).exitCode, 2);
    // With b31 set to true and b30 set to "_", the space in "a b" comes out as "_". Both settings
    // stay in the store for later runs.
    EXPECT_EQ(cli({"settings", "set", "b31", "true"}).exitCode, 0);
    EXPECT_EQ(cli({"settings", "set", "b30", "_"}).exitCode, 0);
    EXPECT_EQ(cli({"name", "--template", "<title>", "--title", "a b"}).out, "a_b\n");
}

// name shows the path rip writes: control characters dropped, each part cut to 240 bytes
// of UTF-8.
TEST(Cli, NameGivesThePathRipWrites) {
    struct Case {
        QString artist;
        QString title;
        QString expected;
    };
    // U+00E9 takes two bytes in UTF-8, so 200 of them make 400 bytes and the 240-byte cap keeps
    // 120.
    const QString e200 = QString(200, QChar(0xe9)); // 400 bytes of UTF-8
    // BEL is dropped whole. From the escape sequence only the ESC byte goes, so "[2Jx" stays. 400
    // bytes of é are cut to 120 characters, and 300 "a" are cut to 240.
    const Case cases[] = {
        {"a\x07"
         "b",
         "t\x1b[2Jx", "ab\\t[2Jx"},
        {"x", e200, "x\\" + QString(120, QChar(0xe9))},
        {QString(300, 'a'), "t", QString(240, 'a') + "\\t"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(
            {"name", "--template", "<artist>\\<title>", "--artist", c.artist, "--title", c.title});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Only the first 20 characters of the artist go into the failure message, because a case
        // holds 300.
        EXPECT_EQ(r.out, c.expected + "\n") << c.artist.left(20).toStdString();
    }
}

// Each value is checked when it is set, against what reads it later.
TEST(Cli, SettingsCheckValuesWhenTheyAreSet) {
    struct Good {
        QStringList args;
        const char* shown;
    };
    // Values that must be accepted and read back unchanged, such as a negative per-drive number, a
    // time with hundredths, or a fade length with one decimal.
    const Good good[] = {
        {{"b10", "-5", "--drive", "D"}, "-5"},
        {{"c1e", "-1,-2,3,4"}, "-1,-2,3,4"},
        {{"b6f", "01:30.74"}, "01:30.74"},
        {{"b70", "00:10.00"}, "00:10.00"},
        {{"b73", "2.5"}, "2.5"},
        {{"b75", "60.0"}, "60.0"},
        {{"b77", "0.1"}, "0.1"},
        {{"b79", "12"}, "12"},
        {{"b1a", "0"}, "0"},
        {{"b1b", "0"}, "0"},
    };
    for (const Good& g : good) {
        const CliRun set = cli(QStringList{"settings", "set"} + g.args);
        EXPECT_EQ(set.exitCode, 0) << g.args.join(' ').toStdString() << set.err.toStdString();
        // The get gets the code plus whatever follows the value (the --drive pair for b10). mid(2)
        // skips the code and the value.
        QStringList get{"settings", "get", g.args[0]};
        get += g.args.mid(2);
        EXPECT_EQ(cli(get).out, QString(g.shown) + "\n") << g.args.join(' ').toStdString();
    }

    struct Bad {
        const char* code;
        const char* value;
        const char* message;
    };
    // Values that must be refused, with the message expected for each: out of range, a second
    // field of 60, hundredths of 75, a sign, a zero time, a fade length outside its range, and an
    // encoder or format index that is not listed.
    const Bad bad[] = {
        {"b18", "-5", "not a number from 1 to 100"}, {"b6f", "abc", "not a time as mm:ss.ff"},
        {"b6f", "00:60.00", "not a time"},           {"b6f", "00:10.75", "not a time"},
        {"b6f", "-00:10.00", "not a time"},          {"b70", "00:00.00", "cannot be 00:00.00"},
        {"b73", "0", "not a fade length"},           {"b73", "60.1", "not a fade length"},
        {"b75", "2.55", "not a fade length"},        {"b79", "two", "not a fade length"},
        {"b1a", "999", "not one of the encoders"},   {"b1c", "999", "not one of the encoders"},
        {"b1b", "999", "not one of the formats"},
    };
    for (const Bad& b : bad) {
        // The value is read before and after each rejected set, so a refusal that still stored the
        // value also fails the test.
        const QString before = cli({"settings", "get", b.code}).out;
        const CliRun r = cli({"settings", "set", b.code, b.value});
        EXPECT_EQ(r.exitCode, 2) << b.code << " " << b.value;
        EXPECT_TRUE(r.err.contains(b.message))
            << b.code << " " << b.value << ": " << r.err.toStdString();
        EXPECT_EQ(cli({"settings", "get", b.code}).out, before) << b.code;
    }
}

TEST(Cli, EachCommandsHelpNamesTheCommand) {
    // Every command's help has to begin with a usage line that holds that command's own name.
    for (const char* command :
         {"db", "drives", "encoders", "lookup", "name", "rip", "settings", "submit", "toc"}) {
        const CliRun help = cli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_TRUE(help.out.startsWith(
            QStringLiteral("Usage: vexcord-cli %1 [options]").arg(QLatin1String(command))))
            << help.out.left(80).toStdString();
    }
}

// Help read under a UTF-8 locale is clean UTF-8 text: no Latin-1 reading of UTF-8 bytes.
TEST(Cli, HelpIsCleanUnderAUtf8Locale) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL forces a UTF-8 locale on the child whatever the test machine uses.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(vx::test::ProgramFolderPath() + "vexcord-cli", {"rip", "--help"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_TRUE(out.contains("--start")) << out.toStdString();
    // The output is decoded as UTF-8 here, so any character from U+0080 to U+00FF counts as UTF-8
    // bytes read as Latin-1 and fails the test.
    for (const QChar c : out)
        EXPECT_FALSE(c.unicode() >= 0x80 && c.unicode() <= 0xff)
            << "U+" << std::hex << int(c.unicode()) << " in the rip help";
}

} // namespace
