// What the QtCore layers include most, parsed once per library.
#include "std_pch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
