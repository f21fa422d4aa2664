#pragma once
// The writer page's tasks without their widgets: the files in disc order, the used time,
// the moves of selected rows, and the album texts the tasks agree on.

#include <QString>
#include <memory>
#include <vector>

#include "writer/recording_task.h"

namespace vx {

inline constexpr int kMaxWriterTasks = 99;
// Free times at or above this many blocks mean the tasks overfill the disc.
inline constexpr uint32_t kOverfullFreeLimit = 500001;

class WriterTaskList {
public:
    int Count() const { return int(tasks_.size()); }
    bool Full() const { return Count() >= kMaxWriterTasks; }
    RecordingTask& Task(int row) { return *tasks_.at(size_t(row)); }
    const RecordingTask& Task(int row) const { return *tasks_.at(size_t(row)); }
    std::vector<RecordingTask*> Tasks() const;

    // False (and nothing added) once the list holds 99 tasks.
    bool Add(RecordingTask task);
    // Rows in any order; rows out of range are skipped.
    void Remove(std::vector<int> rows);
    void Clear() { tasks_.clear(); }

    // Each move takes the selected rows and returns where they are afterwards; a move that
    // cannot be made (the first row selected for up, the last for down) moves nothing.
    std::vector<int> MoveUp(std::vector<int> rows);
    std::vector<int> MoveDown(std::vector<int> rows);
    std::vector<int> MoveToTop(std::vector<int> rows);
    std::vector<int> MoveToBottom(std::vector<int> rows);
    // A dragged row dropped on target: before it, or after it when it is the last row.
    // Returns the dragged row's new place (-1 when nothing moved).
    int MoveOnto(int from, int target);

    uint32_t UsedBlocks() const;
    // The text every task has (without regard to case), else empty.
    QString CommonAlbum() const;
    QString CommonArtist() const;

private:
    // The rows, in their order, to the top or the bottom; their new places.
    std::vector<int> moveToEnd(std::vector<int> rows, bool top);
    std::vector<std::unique_ptr<RecordingTask>> tasks_;
};

// "Used: 12:34:56"-style panel texts: minutes, seconds and frames of a block count.
QString PanelTimeText(const char* label, uint32_t blocks);
// What is left of capacity; an overfull disc has none.
uint32_t FreeBlocks(uint32_t capacity, uint32_t used);

} // namespace vx
