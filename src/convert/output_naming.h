#pragma once
// Output names of a conversion run. A name is free when it is not the source itself, no
// file has it and no running file of the run has claimed it; " (2)", " (3)" … are tried
// after the plain name. A claim is made on the disk too, as an empty file created only
// where no file is, so another run or program aiming at the same name takes another one;
// the encoder's finished file then replaces that empty file, and nothing else.

#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <sys/types.h>

namespace vx {

class OutputNameClaims {
public:
    // The free name for base + extension, claimed until Release; *chosenBase receives the
    // base it was made from (base or base + " (n)"). companions: further suffixes of files
    // the encoder writes beside it (".L.wav"), which must be free and are claimed with it.
    // Empty when no name can be claimed (a folder that refuses files).
    QString Claim(const QString& base, const QString& extension, const QString& sourcePath,
                  QString* chosenBase, const QStringList& companions = {});
    // Ends the claim: the empty files it made on the disk go, unless a finished file has
    // replaced them.
    void Release(const QString& name);

private:
    struct Placeholder {
        QString path;
        dev_t device = 0;
        ino_t inode = 0;
    };
    bool takeOnDisk(const QStringList& names, std::vector<Placeholder>& made);

    std::mutex mutex_;
    std::map<QString, std::vector<Placeholder>> claimed_; // by the main name
};

// Renames from to to unless a file of that name exists. False when nothing was moved.
bool MoveWithoutReplacing(const QString& from, const QString& to);

} // namespace vx
