// The writer's task list without widgets: the moves of selected rows, drags, removal, the
// used and free times and the album texts the tasks agree on.

#include <gtest/gtest.h>

#include "writer/writer_task_list.h"

namespace vx {
namespace {

// A list of tasks named "a", "b", ... with the given block counts (no files behind them).
WriterTaskList listOf(const std::vector<uint32_t>& blocks) {
    // Paths come from the index ("a" for 0, "b" for 1), so a list of five reads "abcde" and its
    // block total is the sum of the counts, 15 for {1, 2, 3, 4, 5}.
    WriterTaskList list;
    for (size_t i = 0; i < blocks.size(); ++i) {
        RecordingTask t;
        t.path = QString(QChar('a' + int(i)));
        t.blocks = blocks[i];
        list.Add(std::move(t));
    }
    return list;
}

// Joins the one-letter paths in row order, so a whole order compares as one string such as
// "badce".
QString order(const WriterTaskList& list) {
    QString s;
    for (int i = 0; i < list.Count(); ++i)
        s += list.Task(i).path;
    return s;
}

// Each case calls a move through a member pointer on a fresh "abcde" list and checks the rows
// returned, the new order, and that the total stays 15. For example, MoveUp on rows 1 and 3 swaps
// b and d with the rows above, giving "badce" and rows {0, 2}. Rows -1 and 9 are dropped, so only
// c moves up.
TEST(WriterTaskList, MovesOfSelectedRows) {
    using Move = std::vector<int> (WriterTaskList::*)(std::vector<int>);
    struct Case {
        const char* name;
        Move move;
        std::vector<int> selected;
        const char* order;
        std::vector<int> after;
    } cases[] = {
        {"up", &WriterTaskList::MoveUp, {1, 3}, "badce", {0, 2}},
        {"up with row 0 moves nothing", &WriterTaskList::MoveUp, {0, 2}, "abcde", {0, 2}},
        {"down", &WriterTaskList::MoveDown, {1, 2}, "adbce", {2, 3}},
        {"down with the last row moves nothing",
         &WriterTaskList::MoveDown,
         {1, 4},
         "abcde",
         {1, 4}},
        {"to top keeps the order", &WriterTaskList::MoveToTop, {4, 2}, "ceabd", {0, 1}},
        {"to bottom keeps the order", &WriterTaskList::MoveToBottom, {0, 2}, "bdeac", {3, 4}},
        {"to bottom with the last row", &WriterTaskList::MoveToBottom, {3, 4}, "abcde", {3, 4}},
        {"rows out of range are left out", &WriterTaskList::MoveUp, {-1, 2, 9}, "acbde", {1}},
    };
    for (const Case& c : cases) {
        WriterTaskList list = listOf({1, 2, 3, 4, 5});
        EXPECT_EQ((list.*c.move)(c.selected), c.after) << c.name;
        EXPECT_EQ(order(list), QString::fromLatin1(c.order)) << c.name;
        EXPECT_EQ(list.UsedBlocks(), 15u) << c.name;
    }
}

// The expected orders show that a drag onto row 2 lands before it ("bacd"), while a drag onto the
// last row lands after it ("bcda"). A drag onto itself, or from row 5 of 4, returns -1 and leaves
// the order.
TEST(WriterTaskList, DragsLandBeforeTheTargetOrAfterTheLastRow) {
    struct Case {
        int from, target;
        const char* order;
        int at;
    } cases[] = {{0, 2, "bacd", 1}, {3, 0, "dabc", 0},  {0, 3, "bcda", 3},
                 {2, 3, "abdc", 3}, {1, 1, "abcd", -1}, {5, 0, "abcd", -1}};
    for (const Case& c : cases) {
        WriterTaskList list = listOf({1, 1, 1, 1});
        EXPECT_EQ(list.MoveOnto(c.from, c.target), c.at) << c.from << "->" << c.target;
        EXPECT_EQ(order(list), QString::fromLatin1(c.order)) << c.from << "->" << c.target;
    }
}

// The duplicate 1 and the out-of-range 7 are ignored, so only b and d go, leaving 10 + 30 = 40
// blocks. At 99 tasks the list is full, and Add returns false without adding.
TEST(WriterTaskList, RemovalAndTheNinetyNinthTask) {
    WriterTaskList list = listOf({10, 20, 30, 40});
    list.Remove({3, 1, 1, 7});
    EXPECT_EQ(order(list), QStringLiteral("ac"));
    EXPECT_EQ(list.UsedBlocks(), 40u);
    WriterTaskList full = listOf(std::vector<uint32_t>(99, 1));
    EXPECT_TRUE(full.Full());
    EXPECT_FALSE(full.Add(RecordingTask{}));
    EXPECT_EQ(full.Count(), 99);
}

// Times are minutes:seconds:frames at 75 frames a second, so 79 * 4500 + 59 * 75 + 74 reads
// 79:59:74. Free blocks are capacity minus used, clamped to 0 when used exceeds capacity.
TEST(WriterTaskList, PanelTimesAndAnOverfullDisc) {
    EXPECT_EQ(PanelTimeText("Used", 0), QStringLiteral("Used: 00:00:00"));
    EXPECT_EQ(PanelTimeText("Size", 79 * 4500 + 59 * 75 + 74), QStringLiteral("Size: 79:59:74"));
    EXPECT_EQ(FreeBlocks(333000, 1000), 332000u);
    EXPECT_EQ(FreeBlocks(1000, 1000), 0u);
    EXPECT_EQ(FreeBlocks(1000, 1001), 0u); // overfull shows 00:00:00
    EXPECT_EQ(FreeBlocks(0, 0), 0u);
}

} // namespace
} // namespace vx
