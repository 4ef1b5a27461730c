#include "platform/DialogUnits.h"
#include "platform/FontConfigLoad.h"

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

// The font loader's thread ends however the start goes: with the application reported, without it
// (the program ended before it had one), and when told twice.
TEST(FontConfigLoad, EndsWithOrWithoutTheApplication) {
    { FontConfigLoad never; }
    {
        FontConfigLoad load;
        load.ApplicationReady();
        load.ApplicationReady();
        load.Wait();
        load.Wait();
    }
    {
        FontConfigLoad load;
        load.Wait();
        load.ApplicationReady();
    }
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}
