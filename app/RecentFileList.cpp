/*
 * Holds the recent files in memory. ReadList fills the list from the profile's "Recent File List"
 * section, read as File1, File2 and so on, and WriteList saves it back; Add and Remove change it
 * in between.
 */
#include "app/RecentFileList.h"

#include "platform/core/Profile.h"

namespace {

const QString kSection = QStringLiteral("Recent File List");

QString EntryName(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

void RecentFileList::ReadList() {
    m_files.clear();
    auto profile = OpenProfile();
    profile->beginGroup(kSection);
    for (int i = 0; i < kSize; ++i) {
        const QString path = profile->value(EntryName(i)).toString();
        // Empty entries and repeated paths are skipped, so each path appears only once.
        if (!path.isEmpty() && !m_files.contains(path))
            m_files << path;
    }
}

void RecentFileList::WriteList() const {
    auto profile = OpenProfile();
    // Clearing the section first drops stale entries: a list that shrank from four files to two
    // would otherwise keep File3 and File4.
    profile->remove(kSection);
    profile->beginGroup(kSection);
    for (int i = 0; i < m_files.size(); ++i)
        profile->setValue(EntryName(i), m_files[i]);
}

void RecentFileList::Add(const QString& path) {
    if (path.isEmpty())
        return;
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > kSize)
        m_files.removeLast();
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}
