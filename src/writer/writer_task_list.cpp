/*
 * Holds the writer page's recording tasks as owned pointers in disc order and moves selected rows
 * among them. Every method that takes rows first passes them through sortedUnique, so callers may
 * give rows unsorted, repeated or out of range. The move methods then either swap neighbours or
 * rebuild the vector, and return the rows' new indices for reselection. UsedBlocks feeds
 * PanelTimeText and FreeBlocks, while CommonAlbum and CommonArtist compare one reader field across
 * all tasks.
 */
#include "writer/writer_task_list.h"

#include <algorithm>

namespace vx {
namespace {

// For example rows {3, -1, 1, 3, 9} with count 5 become {1, 3}; the move methods rely on this
// ascending order to choose which way they walk.
std::vector<int> sortedUnique(std::vector<int> rows, int count) {
    std::erase_if(rows, [count](int r) { return r < 0 || r >= count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

std::vector<RecordingTask*> WriterTaskList::Tasks() const {
    std::vector<RecordingTask*> out;
    for (const auto& t : tasks_)
        out.push_back(t.get());
    return out;
}

bool WriterTaskList::Add(RecordingTask task) {
    if (Full())
        return false;
    tasks_.push_back(std::make_unique<RecordingTask>(std::move(task)));
    return true;
}

void WriterTaskList::Remove(std::vector<int> rows) {
    rows = sortedUnique(std::move(rows), Count());
    // Erasing from the highest row down means an erase never shifts a row still waiting to be
    // erased.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        tasks_.erase(tasks_.begin() + *it);
}

std::vector<int> WriterTaskList::MoveUp(std::vector<int> rows) {
    rows = sortedUnique(std::move(rows), Count());
    if (rows.empty() || rows.front() == 0)
        return rows;
    // Walking upward makes adjacent rows move as a block: for rows {1, 2} of A B C D, 1 swaps with
    // 0 and then 2 with 1, giving B C A D.
    for (int& r : rows) {
        std::swap(tasks_[size_t(r)], tasks_[size_t(r - 1)]);
        --r;
    }
    return rows;
}

std::vector<int> WriterTaskList::MoveDown(std::vector<int> rows) {
    rows = sortedUnique(std::move(rows), Count());
    if (rows.empty() || rows.back() == Count() - 1)
        return rows;
    // Walking downward for the same reason: for rows {2, 3} of five, 3 swaps with 4 first and then
    // 2 with 3, so the rows end at {3, 4}.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        std::swap(tasks_[size_t(*it)], tasks_[size_t(*it + 1)]);
        ++*it;
    }
    return rows;
}

std::vector<int> WriterTaskList::MoveToTop(std::vector<int> rows) {
    return moveToEnd(std::move(rows), true);
}

std::vector<int> WriterTaskList::MoveToBottom(std::vector<int> rows) {
    return moveToEnd(std::move(rows), false);
}

std::vector<int> WriterTaskList::moveToEnd(std::vector<int> rows, bool top) {
    rows = sortedUnique(std::move(rows), Count());
    std::vector<std::unique_ptr<RecordingTask>> moved, rest;
    // A stable split: binary_search needs the sorted rows, and both halves keep their order. Until
    // tasks_ is replaced below, it holds moved-from nulls. With five rows, rows {1, 3} and top
    // false, rest holds 0, 2, 4 and placed becomes {3, 4}.
    for (int i = 0; i < Count(); ++i)
        (std::binary_search(rows.begin(), rows.end(), i) ? moved : rest)
            .push_back(std::move(tasks_[size_t(i)]));
    const size_t first = top ? 0 : rest.size();
    std::vector<int> placed;
    for (size_t i = 0; i < moved.size(); ++i)
        placed.push_back(int(first + i));
    auto& front = top ? moved : rest;
    auto& back = top ? rest : moved;
    tasks_ = std::move(front);
    for (auto& t : back)
        tasks_.push_back(std::move(t));
    return placed;
}

int WriterTaskList::MoveOnto(int from, int target) {
    const int count = Count();
    if (from < 0 || from >= count || target < 0 || target >= count || from == target)
        return -1;
    // Inserted before the target, or after it when the target is the last row.
    int insertAt = target == count - 1 ? count : target;
    auto task = std::move(tasks_[size_t(from)]);
    tasks_.erase(tasks_.begin() + from);
    // Erasing from shifts every later row down one. Dragging row 0 onto target 2 of four inserts
    // at 1, just before the former target.
    if (from < insertAt)
        --insertAt;
    tasks_.insert(tasks_.begin() + insertAt, std::move(task));
    return insertAt;
}

uint32_t WriterTaskList::UsedBlocks() const {
    uint32_t used = 0;
    for (const auto& t : tasks_)
        used += t->blocks;
    return used;
}

namespace {

QString common(const std::vector<std::unique_ptr<RecordingTask>>& tasks,
               QString CDWCWaveReader::*field) {
    if (tasks.empty())
        return {};
    // Compares through the member pointer on each task's reader, and the result keeps the first
    // task's case: "Live" and "LIVE" give "Live".
    const QString first = (*tasks.front()->reader).*field;
    for (const auto& t : tasks)
        if (((*t->reader).*field).compare(first, Qt::CaseInsensitive) != 0)
            return {};
    return first;
}

} // namespace

QString WriterTaskList::CommonAlbum() const {
    return common(tasks_, &CDWCWaveReader::album);
}

QString WriterTaskList::CommonArtist() const {
    return common(tasks_, &CDWCWaveReader::artist);
}

QString PanelTimeText(const char* label, uint32_t blocks) {
    // A second is 75 blocks and a minute is 4500, so 4576 blocks gives 01:01:01.
    return QString::asprintf("%s: %02u:%02u:%02u", label, blocks / 4500, (blocks % 4500) / 75,
                             blocks % 75);
}

uint32_t FreeBlocks(uint32_t capacity, uint32_t used) {
    const uint32_t left = capacity - used; // wraps when overfull
    // With capacity 1000 and used 1001, left wraps to 4294967295, which is not below the limit, so
    // 0 is returned.
    return left < kOverfullFreeLimit ? left : 0;
}

} // namespace vx
