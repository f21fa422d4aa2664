#pragma once
// Output names of a conversion run. A name is free when it is not the source itself, no
// file has it and no running file of the run has claimed it; " (2)", " (3)" … are tried
// after the plain name.

#include <QString>
#include <mutex>
#include <set>

namespace vx {

class OutputNameClaims {
public:
    // The free name for base + extension, claimed until Release; *chosenBase receives the
    // base it was made from (base or base + " (n)").
    QString Claim(const QString& base, const QString& extension, const QString& sourcePath,
                  QString* chosenBase);
    void Release(const QString& name);

private:
    std::mutex mutex_;
    std::set<QString> claimed_;
};

// Renames from to to unless a file of that name exists. False when nothing was moved.
bool MoveWithoutReplacing(const QString& from, const QString& to);

} // namespace vx
