#pragma once
// Output names of a conversion run. A name is free when it is not the source itself, no
// file has it and no running file of the run has claimed it; " (2)", " (3)" … are tried
// after the plain name. A claim is made on the disk too, as a hidden marker beside the name
// (".NAME.claim"), created where none is and held locked while the run lives, so another
// run aiming at the same name takes another one, and a run that died claims nothing.

#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <sys/types.h>

namespace vx {

class OutputNameClaims {
public:
    OutputNameClaims() = default;
    ~OutputNameClaims();
    OutputNameClaims(const OutputNameClaims&) = delete;
    OutputNameClaims& operator=(const OutputNameClaims&) = delete;

    // The free name for base + extension, claimed until Release; *chosenBase receives the
    // base it was made from (base or base + " (n)"). companions: further suffixes of files
    // the encoder writes beside it (".L.wav"), which must be free and are claimed with it.
    // Empty when no name can be claimed (a folder that refuses files).
    QString Claim(const QString& base, const QString& extension, const QString& sourcePath,
                  QString* chosenBase, const QStringList& companions = {});
    // Ends the claim: its markers go.
    void Release(const QString& name);

private:
    struct Placeholder {
        QString path; // the marker
        int fd = -1;  // holds its lock
    };
    bool takeOnDisk(const QStringList& names, std::vector<Placeholder>& made);

    std::mutex mutex_;
    std::map<QString, std::vector<Placeholder>> claimed_; // by the main name
};

// Renames from to to unless a file of that name exists. False when nothing was moved.
bool MoveWithoutReplacing(const QString& from, const QString& to);

} // namespace vx
