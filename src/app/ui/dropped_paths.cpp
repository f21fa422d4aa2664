#include "app/ui/dropped_paths.h"

#include <QMimeData>
#include <QUrl>

namespace vx {
namespace {

// A drop cannot bring more than this many paths at once.
constexpr int kMaxDroppedUrls = 100000;

} // namespace

QStringList LocalPathsOf(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls) {
        if (paths.size() >= kMaxDroppedUrls)
            break;
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace vx
