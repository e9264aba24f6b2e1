// The real libLumeno.so bound by name from the program folder through the
// shared library's wrappers, loaded for each call and freed after it.
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "GlobalUNumbers.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QStringPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace LumenoBindingTest {

// The host asks for a .dll name, and the lookup maps it to the lib-prefixed .so beside the test
// program. The steps depend on their order: load, call, look up again by name, then free.
TEST(LumenoBinding, TheProgramFolderHoldsTheRealLibrary)
{
  EXPECT_EQ(LibraryFilePath(QStringLiteral("Lumeno.dll")),
            QCoreApplication::applicationDirPath() + QStringLiteral("/libLumeno.so"));
  void* handle = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  // An assertion that stops the test, because proc is called below and a failed lookup would leave
  // it null.
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Lumeno.dll"), "SetHaveConnection", handle, proc, loadedHere, false));
  // True means this lookup did the loading, so the handle is the test's to free. It also shows
  // that nothing before this point left the library loaded.
  EXPECT_TRUE(loadedHere);
  // The function has to run before the handle is freed, since proc points into the library's code.
  reinterpret_cast<void (*)()>(proc)();
  // What the host calls when it announces a connection, found in the loaded library.
  EXPECT_EQ(FindLoadedDllFunction(QStringLiteral("Lumeno"), "SetHaveConnection"), proc);
  // Releases the load made above. The check that follows holds only when no other handle keeps the
  // library in memory.
  FreeDllHandle(handle);
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Lumeno.dll")));
}

TEST(LumenoBinding, RunParametersThroughTheWrappers)
{
  // With no inner content and the flag off, the element closes itself and carries the name alone.
  // The text ends with a line break.
  EXPECT_EQ(ExpPrepareBlankAddParams(QStringLiteral("Служебна бележка"), QString(), false),
            QStringLiteral("<BlankAddParams BlankName=\"Служебна бележка\"/>\r\n"));
  // No name, no content and no flag give an empty text, not an empty element.
  EXPECT_EQ(ExpPrepareBlankAddParams(QString(), QString(), false), QString());
  // Built without a name, so that the next call has to insert one into an existing element. The
  // expected text has BlankName ahead of DisablePrintAndSave and leaves the inner content as it
  // was.
  QString params = ExpPrepareBlankAddParams(QString(), QStringLiteral("<FieldCategories/>"), true);
  ExpAddBlankNameToExistingBlankAddParams(params, QStringLiteral("Бланка"));
  EXPECT_EQ(params, QStringLiteral("<BlankAddParams BlankName=\"Бланка\" DisablePrintAndSave=\"True\">"
                                   "<FieldCategories/></BlankAddParams>\r\n"));

  // A malformed text: the error box (scripted away), an empty result.
  ScriptedAnswers::push(mrOk);
  EXPECT_EQ(ExpPrepareBlankAddParams(QStringLiteral("Б"), QStringLiteral("<a>"), false), QString());
  // The error box takes the queued mrOk, so an empty queue proves that the box was shown.
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

TEST(LumenoBinding, CheckForInWordsReplacesTheCalls)
{
  // The last argument picks the language: 0 goes to InWords, 1 to InWordsEN. In the first call 2
  // is handed on as the gender and the 0 after it as false; the English call has no gender to
  // pass.
  QString text = QStringLiteral("Сума: InWords(12,'лв.','ст.',2,0,0) / InWords(12,'BGN','st.',0,0,1)");
  EXPECT_TRUE(ExpCheckForInWords(text));
  // The expected text is put together with the same two functions, so this checks the finding and
  // replacing of the calls and not the wording of the amounts.
  EXPECT_EQ(text, QStringLiteral("Сума: ") + InWords(QStringLiteral("12"), QStringLiteral("лв."),
                                                       QStringLiteral("ст."), 2, false) +
                      QStringLiteral(" / ") +
                      InWordsEN(QStringLiteral("12"), QStringLiteral("BGN"), QStringLiteral("st."), false));
  QString plain = QStringLiteral("Няма извикване");
  // False reports that nothing was replaced, and the text comes back as it was.
  EXPECT_FALSE(ExpCheckForInWords(plain));
  EXPECT_EQ(plain, QStringLiteral("Няма извикване"));
}

TEST(LumenoBinding, ShowPrintInWordsFillsFromTheCallAndBuildsItOnAdd)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // #lsp stands for a space inside a quoted argument. The window shows 'лева#lspи' as "лева и",
  // and "ст ст" typed there returns as 'ст#lspст'.
  QString call = QStringLiteral("InWords(F.S.F,'лева#lspи','ст.',2,1,0)");
  QString seenIntegerText;
  int seenGender = -1;
  // Registered before the call, because the wrapper does not return until its window is closed.
  // The captured locals are still alive when the handler runs.
  ModalDriver::onNextModal([&](QWidget* w) {
    seenIntegerText = w->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
    seenGender = w->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex();
    w->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("ст ст"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnAdd")), Qt::LeftButton);
  });
  EXPECT_TRUE(ExpShowPrintInWords(nullptr, nullptr, call));
  EXPECT_EQ(seenIntegerText, QStringLiteral("лева и"));
  // The fourth argument of the call, 2, is the index of the chosen item.
  EXPECT_EQ(seenGender, 2);
  EXPECT_EQ(call, QStringLiteral("InWords(F.S.F,'лева#lspи','ст#lspст',2,1,0)"));

  // A field is edited before Cancel, so the comparison below shows that the edit is dropped rather
  // than that there was none.
  ModalDriver::onNextModal([](QWidget* w) {
    w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("P.X.P"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  });
  const QString before = call;
  EXPECT_FALSE(ExpShowPrintInWords(nullptr, nullptr, call));
  EXPECT_EQ(call, before);
}

TEST(LumenoBinding, ThePrintRunThroughTheWrappers)
{
  MemDataSet master;
  master.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  master.open();
  // The loop ends on the second row, yet the expected text begins with the first one: the print
  // goes through the rows from the start and writes one line for each.
  for (const char* town : {"Русе", "Варна"}) {
    master.append();
    master.field(0)->setAsString(QString::fromUtf8(town));
    master.post();
  }
  const QString description = QStringLiteral("<Print ActionType=\"6\"><TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" "
                                             "EndX=\"100\">Град F.Town.F</TextBox></Print>");
  EXPECT_EQ(ExpGetPrintText(&master, nullptr, description, {}, QString()),
            QStringLiteral("Град Русе\r\nГрад Варна\r\n"));

  // A description that is not XML: the error box (scripted away), false.
  // (The answered texts of earlier cases may point into a library that was freed since.)
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(ExpStartPrint(&master, nullptr, QStringLiteral("<Print"), {}, QString()));
  // value(0) yields an empty text when no box was answered, so a missing box fails the comparison
  // instead of reading past the end of the list.
  EXPECT_EQ(ScriptedAnswers::answered().value(0), QStringLiteral("Възникнала е грешка при визуализация на бланка!"));
  ScriptedAnswers::clear();
}

TEST(LumenoBinding, AnElementThatCannotBeReadIsNamedAndNothingIsShown)
{
  // With this set, the error goes into QuietProcessingMessage instead of a box, so no answer is
  // queued. Both are globals and are put back at the end.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  MemDataSet master;
  master.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  master.open();
  master.append();
  master.post();
  // The description is well-formed XML, but its element lacks the TableName attribute. The message
  // has to name both the attribute and the element.
  EXPECT_FALSE(ExpStartPrint(&master, nullptr, QStringLiteral("<Print><TransposeRow ObjectTypeIdx=\"14\"/></Print>"), {},
                             QString()));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Възникнала е грешка при визуализация на бланка!")))
      << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("\"TableName\" в \"TransposeRow\"")))
      << QuietProcessingMessage.toStdString();
  // The print must fail before it shows a window, so no top-level widget may be visible
  // afterwards.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

TEST(LumenoBinding, TabulatedTextThroughGetPrintText)
{
  MemDataSet master;
  master.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  master.addField(QStringLiteral("Count"), FieldType::Integer);
  master.open();
  for (const auto& [town, count] : {std::pair{"Русе", 7}, std::pair{"Варна", 15}}) {
    master.append();
    master.field(0)->setAsString(QString::fromUtf8(town));
    master.field(1)->setAsInteger(count);
    master.post();
  }
  // In the text, PosEditor is a column counted from 1 and WidthEditor a width in characters. Count
  // is right-aligned from column 9 over 4 characters and so ends in column 12: "Русе", seven
  // spaces and "7" make 12, as do "Варна", five spaces and "15". The NewLine element adds the
  // blank line after each row.
  const QString description = QString::fromUtf8(
      "<Print ActionType=\"6\"><Tabs ObjectTypeIdx=\"2\">"
      "<Tab Pos=\"10\" Width=\"40\" PosEditor=\"1\" WidthEditor=\"6\" Align=\"Left\"><values>F.Town.F</values></Tab>"
      "<Tab Pos=\"60\" Width=\"20\" PosEditor=\"9\" WidthEditor=\"4\" Align=\"Right\"><values>F.Count.F</values></Tab>"
      "</Tabs><NewLine ObjectTypeIdx=\"4\"/></Print>");
  EXPECT_EQ(ExpGetPrintText(&master, nullptr, description, {}, QString()),
            QString::fromUtf8("Русе       7\r\n\r\nВарна     15\r\n\r\n"));
}

} // namespace LumenoBindingTest
