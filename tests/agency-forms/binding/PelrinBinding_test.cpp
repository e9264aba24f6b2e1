// Pelrin of the program folder as the shared library's table binds it: the
// table's procedure for Pelrin takes a wide text under another name than
// Pelrin's one export, so the wrapper names the missing procedure, prints
// nothing and leaves no library loaded.
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(PelrinBinding, TheTablesProcedureIsNamedMissingInTheBuiltLibrary)
{
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  void* procedure = nullptr;
  void* handle = nullptr;
  bool loadedHere = false;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Pelrin.dll"), "PrintStandartPelrin", handle, procedure, loadedHere, false))
      << "the built library is in the program folder";
  FreeDllHandle(handle);
  ExpPrintStandartPelrinVelmira(QStringLiteral("file.txt"));
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Не е открита процедурата \"PrintStandartPelrinVelmira\" в модул \"Pelrin.dll\"!"));
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Pelrin.dll")));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QuietProcessing = false;
}
