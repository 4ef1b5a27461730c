#include "platform/widgets/DialogUnits.h"
#include "platform/widgets/FontDatabaseLoad.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

// The dialog font asks for one family, the first installed, and comes out as the list of families
// did: same face, same dialog units at every size the program uses.
TEST(DialogFont, IsTheFirstInstalledFamilyAndMeasuresAsTheListDid) {
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
        << "the tests need fonts-ipafont-gothic";
    for (int points : {9, 12, 18, 10}) {
        SCOPED_TRACE(points);
        const QFont font = DialogFont(points);
        EXPECT_EQ(font.families(), QStringList{QStringLiteral("IPAPGothic")});
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
        QFont listed;
        listed.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
        listed.setPointSize(points);
        const DialogUnits units(font), listedUnits(listed);
        EXPECT_EQ(units.Rect(0, 0, 308, 231), listedUnits.Rect(0, 0, 308, 231));
    }
}

// The loader's thread ends with the loader, and the database it built is the one the program then
// uses.
TEST(FontDatabaseLoad, EndsWithTheLoaderAndLeavesTheDatabaseBuilt) {
    { FontDatabaseLoad load; }
    { FontDatabaseLoad again; }
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAPGothic")));
}
