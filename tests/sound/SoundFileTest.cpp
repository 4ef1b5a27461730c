#include "sound/SoundFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sounds of a build tree stand beside the program; those of an installed tree in
// share/kepiro/ beside its bin/. The program's own folder wins, and a sound found nowhere is
// looked for (and reported missing) in the program's own folder.
TEST(SoundFile, OwnFolderFirstThenTheSharedFolderBesideIt) {
    const struct {
        const char* what;
        bool inOwnFolder, inShared;
        const char* expected; // relative to the tree
    } cases[] = {
        {"build tree", true, false, "bin/OneOK.wav"},
        {"installed tree", false, true, "share/kepiro/OneOK.wav"},
        {"both: the program's folder wins", true, true, "bin/OneOK.wav"},
        {"neither: reported in the program's folder", false, false, "bin/OneOK.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tree;
        QDir root(tree.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("share/kepiro")));
        for (auto [wanted, path] :
             {std::pair{c.inOwnFolder, "bin/OneOK.wav"}, std::pair{c.inShared, "share/kepiro/OneOK.wav"}}) {
            if (!wanted)
                continue;
            QFile file(root.filePath(QString::fromLatin1(path)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(
            SoundFile(root.filePath(QStringLiteral("bin")) + QLatin1Char('/'), QStringLiteral("OneOK.wav")),
            root.filePath(QString::fromLatin1(c.expected)));
    }
}

// A folder of that name is not a sound: the lookup goes on to the shared folder.
TEST(SoundFile, AFolderNamedLikeTheSoundIsPassedOver) {
    QTemporaryDir tree;
    QDir root(tree.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin/AllOK.wav")) && root.mkpath(QStringLiteral("share/kepiro")));
    QFile file(root.filePath(QStringLiteral("share/kepiro/AllOK.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(SoundFile(root.filePath(QStringLiteral("bin/")), QStringLiteral("AllOK.wav")),
              root.filePath(QStringLiteral("share/kepiro/AllOK.wav")));
}

} // namespace
