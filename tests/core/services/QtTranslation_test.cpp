/*
 * Checks that creating one of the library's message dialogs is enough to turn Qt's own widget
 * texts into Bulgarian, and that loading the translation again adds no second translator to the
 * application.
 */
#include "GlobalUMessages.h"
#include "GlobalURegionalSettings.h"

#include <QCoreApplication>
#include <QApplication>
#include <QMessageBox>
#include <QTranslator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool cyrillic(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))); }

} // namespace

TEST(QtTranslation, DialogOfTheLibraryBringsQtsBulgarianTexts)
{
  // The library's own dialog loads Qt's translation, as when it runs alone.
  std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(QStringLiteral("?"), mtConfirmation, mbYes | mbNo, 0));
  for (const auto& [context, text] : {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "File &name:"},
                                      std::pair{"QPlatformTheme", "Cancel"}, std::pair{"QPlatformTheme", "Save"}}) {
    SCOPED_TRACE(text);
    // translate() hands back the source text when no installed translator knows it, so an
    // unchanged string means the lookup failed.
    const QString translated = QCoreApplication::translate(context, text);
    EXPECT_NE(translated, QString::fromLatin1(text));
    EXPECT_TRUE(cyrillic(translated)) << translated.toStdString();
  }
  // Called again (the program's start-up) it keeps the one translation.
  EXPECT_TRUE(LoadQtBulgarianTranslation());
  EXPECT_TRUE(LoadQtBulgarianTranslation());
  // Counts the translators parented to the application object, so the installed one has to be its
  // child.
  EXPECT_EQ(QApplication::instance()->findChildren<QTranslator*>().size(), 1);
}
