/*
 * Tests how wrapper calls are bound to procedures in libraries loaded at run time. A wrapper turns
 * a module name into a file path, finds the procedure, calls it, and returns a fixed missing value
 * with a message when either one is absent. The test libraries record their calls as text, which
 * shows the arguments that arrived. Much of the rest concerns lifetime: when a library is freed
 * after a lookup, when it stays loaded, and who holds the last reference.
 */
#include "TestLibBinding.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QPixmap>

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class Binding : public TestLibBinding {};

TEST_F(Binding, MissingLibraryGivesMessageEachCallAndMissingValue)
{
  EXPECT_FALSE(ExpQorStoreShowAllElementDownload());
  // The second failure is reported again although the module is the same, so the message ends up
  // with two equal lines.
  EXPECT_EQ(ExpQorStoreGetItemClassName(QStringLiteral("x")), QString());
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"QorStore.dll\"!\r\n"
                                                   "Не е открит модулът \"QorStore.dll\"!"));
}

TEST_F(Binding, MissingProcedureFreesLibraryLoadedForTheCall)
{
  // Must hold at the start, or the last check could not tell that the failed lookup freed what it
  // had loaded itself.
  ASSERT_FALSE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
  EXPECT_FALSE(ExpEditOtp(5));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открита процедурата \"EditOtp\" в модул \"Tovrel.dll\"!"));
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
}

TEST_F(Binding, MissingProcedureKeepsLibraryAlreadyLoaded)
{
  hold(QStringLiteral("Tovrel.dll"));
  EXPECT_TRUE(ExpViewOtp(3));
  ASSERT_TRUE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
  void* handle = nullptr;
  void* proc = nullptr;
  // Starts true so that the false expected below proves the lookup wrote to it.
  bool loadedHere = true;
  // The final false asks for a quiet lookup: the failure shows only in the result and the message
  // stays empty.
  EXPECT_FALSE(FindDllFunction(QStringLiteral("Tovrel.dll"), "EditOtp", handle, proc, loadedHere, false));
  EXPECT_FALSE(loadedHere);
  EXPECT_EQ(proc, nullptr);
  EXPECT_TRUE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_EQ(calls(QStringLiteral("Tovrel.dll")), QStringList{QStringLiteral("ViewOtp 3")});
}

TEST_F(Binding, FullFormReportsLoadingAndHandle)
{
  void* handle = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  // The name works without its extension; the next lookup uses the full name and gets the same
  // library.
  EXPECT_TRUE(FindDllFunction(QStringLiteral("Tovrel"), "GetStaj", handle, proc, loadedHere, true));
  EXPECT_NE(handle, nullptr);
  EXPECT_NE(proc, nullptr);
  EXPECT_TRUE(loadedHere);
  void* second = nullptr;
  // A second lookup takes its own reference but reports that it did not do the loading, so each
  // successful call in this form needs its own FreeDllHandle.
  EXPECT_TRUE(FindDllFunction(QStringLiteral("Tovrel.dll"), "GetStaj", second, proc, loadedHere, true));
  EXPECT_FALSE(loadedHere);
  // Each handle is given back; the last one frees the library.
  FreeDllHandle(second);
  EXPECT_TRUE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
  FreeDllHandle(handle);
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
}

TEST_F(Binding, ArgumentsResultsAndVarArgumentsCrossTheBoundary)
{
  hold(QStringLiteral("Tovrel.dll"));
  QStringList list;
  EXPECT_DOUBLE_EQ(ExpGetStaj(5, QDate(2024, 3, 5), 2, &list), 12.5);
  EXPECT_EQ(list, QStringList{QStringLiteral("staj")});
  int id = 4;
  QString text = QStringLiteral("т");
  // Both arguments are read and written: the record further down shows the incoming 4 and "т",
  // while the variables now hold the library's answers.
  EXPECT_TRUE(ExpOneChoiceDogs(id, text));
  EXPECT_EQ(id, 77);
  EXPECT_EQ(text, QStringLiteral("Договор 77"));
  QString printed;
  EXPECT_TRUE(ExpPrintPrilojenie15(QStringLiteral("п15"), printed));
  EXPECT_EQ(printed, QStringLiteral("отпечатано"));
  EXPECT_EQ(calls(QStringLiteral("Tovrel.dll")),
            (QStringList{QStringLiteral("GetStaj 5 2024-03-05 2"), QStringLiteral("OneChoiceDogs 4 т"),
                         QStringLiteral("PrintPrilojenie15 п15")}));
}

TEST_F(Binding, ShortFormsFillTheLongForm)
{
  hold(QStringLiteral("Zelmora.dll"));
  EXPECT_TRUE(ExpHaveRight(1, 2, 3, 4, 5));
  // The short form's five numbers spread over eight: the first two stay in front, three zeros are
  // put in, and 3 4 5 close the list.
  EXPECT_EQ(calls(QStringLiteral("Zelmora.dll")), QStringList{QStringLiteral("HaveRight 1 2 0 0 0 3 4 5")});
}

TEST_F(Binding, GuardedWrapperShowsCaptionAndReturnsZero)
{
  EXPECT_EQ(ExpGetWorkDaysCount(QDate(2024, 3, 1), QDate(2024, 3, 31)), 21);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  // A reversed period makes the library fail. The wrapper returns 0 and joins its own caption with
  // the library's text, so this 0 is not a count of days.
  EXPECT_EQ(ExpGetWorkDaysCount(QDate(2024, 3, 31), QDate(2024, 3, 1)), 0);
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Възникнала е грешка при изчисляване на брой работни дни! обратен период"));
}

TEST_F(Binding, GuardedProcedureWithoutResultIsTrueWhenItReturns)
{
  // The last variable starts at 1, so the 0 expected below shows that it was overwritten.
  double a = 0, b = 0, c = 0, d = 1;
  // The procedure has no result of its own; true means only that it was found and returned
  // normally.
  EXPECT_TRUE(ExpGetMRZandMinMaxOsigDoh(QDate(2024, 1, 1), a, b, c, d));
  EXPECT_DOUBLE_EQ(a, 933);
  EXPECT_DOUBLE_EQ(c, 3750);
  EXPECT_DOUBLE_EQ(d, 0);
}

TEST_F(Binding, StrongControlIsTrueWhenModuleIsMissing)
{
  // Here the missing value is true, unlike the false of other wrappers, so an absent module does
  // not block the caller.
  EXPECT_TRUE(ExpDAStrongControlForNextDocs());
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"QorAssets.dll\"!"));
}

TEST_F(Binding, PelrinLacksTheVelmiraProcedure)
{
  // This wrapper returns nothing, so the message is the only sign that the procedure is missing.
  ExpPrintStandartPelrinVelmira(QStringLiteral("file.txt"));
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Не е открита процедурата \"PrintStandartPelrinVelmira\" в модул \"Pelrin.dll\"!"));
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Pelrin.dll")));
}

TEST_F(Binding, AddInIconByPacket)
{
  QList<QPixmap> images;
  // An unlikely start value, which shows that a refused call leaves the index untouched.
  int index = -5;
  // An id of 0 is turned down without the add-in's library being loaded.
  EXPECT_FALSE(ExpAddInPrepareIcon(QStringLiteral("AddIns\\AddIn012"), 0, &images, index));
  EXPECT_EQ(index, -5);
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("AddIns\\AddIn012_7.dll")));
  // The packet number becomes part of the library name. With 8 there is no matching add-in, and
  // this wrapper fails without a message.
  PacketID = 8;
  EXPECT_FALSE(ExpAddInPrepareIcon(QStringLiteral("AddIns\\AddIn012"), 12, &images, index));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  hold(QStringLiteral("AddIns\\AddIn012_7.dll"));
  // Now the name resolves to AddIn012_7. The icon is appended to the empty list, so its index is 0
  // and the list holds one picture.
  PacketID = 7;
  EXPECT_TRUE(ExpAddInPrepareIcon(QStringLiteral("AddIns\\AddIn012"), 12, &images, index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(images.size(), 1);
  // The library was held under a name with a backslash and an extension; the slash form without
  // the extension reaches the same record.
  EXPECT_EQ(calls(QStringLiteral("AddIns/AddIn012_7")), QStringList{QStringLiteral("PrepareIcon 12")});
}

TEST_F(Binding, SilentWrapperAndFiscalDevice)
{
  hold(QStringLiteral("QorFPrint.dll"));
  // False without a message: this wrapper keeps a failed call silent.
  EXPECT_FALSE(ExpRegisterPrintBlankErr(QStringLiteral("a"), QStringLiteral("b")));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  IFiscalDevicePtr device = CreateFiscalDeviceObject(1, 2, "COM1", "b", "c", QStringLiteral("d"),
                                                     QStringLiteral("е"), true);
  EXPECT_NE(device, nullptr);
  EXPECT_EQ(calls(QStringLiteral("QorFPrint.dll")), QStringList{QStringLiteral("CreateFiscalDeviceObject 1 COM1 е")});
  SetLibraryFolder(QStringLiteral("/nonexistent-folder"));
  EXPECT_EQ(ExpCreateFiscalDeviceObject(1, 2, "a", "b", "c", {}, {}, false), nullptr);
}

TEST_F(Binding, TextResultsAndVarText)
{
  EXPECT_EQ(ExpPrepareBlankAddParams(QStringLiteral("Бланка"), QStringLiteral("<x/>"), true),
            QStringLiteral("<BlankAddParams BlankName=\"Бланка\"/>"));
  // The text is changed in place: the bracketed 100 becomes the word for one hundred and the rest
  // stays.
  QString text = QStringLiteral("Сума: [100]");
  EXPECT_TRUE(ExpCheckForInWords(text));
  EXPECT_EQ(text, QStringLiteral("Сума: сто"));
}

// Runs the same test once for each of the names listed further down.
class RefusedNames : public Binding, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedNames, AreReportedAsMissingAndNeverLoaded)
{
  const QString name = QString::fromUtf8(GetParam());
  // An empty path marks a refused name; the lookup then reports it with the same message as a
  // module that is absent.
  EXPECT_TRUE(LibraryFilePath(name).isEmpty());
  void* proc = nullptr;
  EXPECT_FALSE(FindDllFunction(name, "GetStaj", proc));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"") + name + QStringLiteral("\"!"));
  // Some of the names point at the real Tovrel file, so this shows that it was not loaded by way
  // of them.
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
}

std::string refusedName(const ::testing::TestParamInfo<const char*>& info)
{
  // Matched to the values by position, so a new value needs a name at the same place. Spaces,
  // slashes and dots may not appear in a test name, which rules out using the values themselves.
  static const char* names[] = {"ParentFolder", "AbsolutePath", "OtherExtension", "SubFolder", "Blank", "Empty"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedNames,
                         ::testing::Values("../testlibs/Tovrel.dll", HARVANE_TESTLIB_DIR "/libTovrel.so",
                                           "Tovrel.so", "sub/Tovrel", "Tov rel", ""),
                         refusedName);

TEST(LibraryNames, MapToSharedObjectsInTheLibraryFolder)
{
  SetLibraryFolder(QStringLiteral("/opt/h"));
  EXPECT_EQ(LibraryFilePath(QStringLiteral("Lumeno.dll")), QStringLiteral("/opt/h/libLumeno.so"));
  EXPECT_EQ(LibraryFilePath(QStringLiteral("Lumeno")), QStringLiteral("/opt/h/libLumeno.so"));
  // The backslash becomes a folder separator and the "lib" prefix goes on the file name only, not
  // on the AddIns folder.
  EXPECT_EQ(LibraryFilePath(QStringLiteral("AddIns\\AddIn007_12.dll")), QStringLiteral("/opt/h/AddIns/libAddIn007_12.so"));
  // An empty folder restores the default, the application's own directory. This test has no
  // fixture, so it must undo its change itself.
  SetLibraryFolder(QString());
  EXPECT_EQ(LibraryFolder(), QCoreApplication::applicationDirPath());
}

TEST_F(Binding, ApplicationGetsTheIconAsFifthArgument)
{
  hold(QStringLiteral("Quillon.dll"));
  QString xml = QStringLiteral("<old/>");
  // Four arguments go in, but the record below shows five: the wrapper adds the icon itself. The
  // old text is recorded on the way in and replaced on the way out.
  EXPECT_EQ(ExpShowApplication(QStringLiteral("h"), QStringLiteral("b"), QStringLiteral("AppNo=9"), xml), 1);
  EXPECT_EQ(xml, QStringLiteral("<App AppNo=\"9\"/>"));
  EXPECT_EQ(calls(QStringLiteral("Quillon.dll")), QStringList{QStringLiteral("h|b|AppNo=9|<old/>|icon")});
  EXPECT_EQ(ExpSendApplications(QStringLiteral("Kind=Show"), nullptr), 0);
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Не е открита процедурата \"SendApplications\" в модул \"Quillon.dll\"!"));
}

TEST_F(Binding, NomenclatureScreenByLibraryAndProcedureName)
{
  hold(QStringLiteral("Tovrel.dll"));
  // Library and procedure are chosen by name at run time. The message for a missing procedure
  // repeats the library name as the caller wrote it, here without an extension.
  EXPECT_TRUE(ExpShowNom(QStringLiteral("Tovrel"), QStringLiteral("ViewPrilojenie15"), QStringLiteral("п")));
  EXPECT_EQ(calls(QStringLiteral("Tovrel")), QStringList{QStringLiteral("ViewPrilojenie15 п")});
  EXPECT_FALSE(ExpShowNom(QStringLiteral("Tovrel"), QStringLiteral("ShowNothing"), QStringLiteral("п")));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открита процедурата \"ShowNothing\" в модул \"Tovrel\"!"));
}

// ---- a library a call loaded stays loaded until the process ends ---------------

// Bound twice, a library the first call loaded is found loaded by the second:
// one image for both (what it recorded is kept), and what the calls left
// behind (texts of its own, the object names of the windows it left open)
// are still its own afterwards. Run in a child process, which ends with the
// libraries it loaded.
TEST_F(Binding, ALibraryTheCallLoadedStaysLoadedUntilTheProcessEnds)
{
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 60, [] {
    const QString tovrel = QStringLiteral("Tovrel.dll");
    // The child's memory is not shared with this process, so each observation is added to a list
    // and sent back as one joined text.
    QStringList seen{LibraryIsLoaded(tovrel) ? QStringLiteral("loaded before") : QStringLiteral("not loaded")};
    int id = 4;
    QString text;
    ExpOneChoiceDogs(id, text);
    ExpShowHRHron();
    seen << (LibraryIsLoaded(tovrel) ? QStringLiteral("loaded") : QStringLiteral("freed"));
    ExpShowHRHron();
    seen << (LibraryIsLoaded(tovrel) ? QStringLiteral("loaded") : QStringLiteral("freed"));
    seen << text;
    // Windows left open are found among the application's children by the property that names
    // their maker; two calls must leave two of them.
    for (const QObject* window : QCoreApplication::instance()->children()) {
      if (window->property("madeBy").toString() == QLatin1String("Tovrel"))
        seen << window->objectName();
    }
    seen << calls(tovrel);
    // Expected to be empty, which is why the compared text ends with a separator.
    seen << QuietProcessingMessage;
    return seen.join(QLatin1Char('|')).toUtf8();
  });
  ASSERT_TRUE(run.finished) << "the child ended abnormally";
  EXPECT_EQ(QString::fromUtf8(run.output),
            QStringLiteral("not loaded|loaded|loaded|Договор 77|Кадрова история|Кадрова история|OneChoiceDogs 4 |"
                           "ShowHRHron|ShowHRHron|"));
}

TEST_F(Binding, LibraryLoadedBeforeStaysAndIsNotHeldMore)
{
  hold(QStringLiteral("Tovrel.dll"));
  // If a wrapper kept a reference on each call, these hundred would leave the library loaded after
  // the fixture lets go.
  for (int i = 0; i < 100; ++i)
    ExpViewOtp(i);
  void* proc = nullptr;
  // The form without a handle gives the caller nothing to free, so on a loaded library it must not
  // add a reference either.
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(FindDllFunction(QStringLiteral("Tovrel.dll"), "ViewOtp", proc));
  EXPECT_TRUE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
  EXPECT_EQ(calls(QStringLiteral("Tovrel.dll")).size(), 100);
  // Neither the wrappers nor the short form on a loaded library kept a
  // reference: the fixture's own one is the last.
  releaseHeld();
  EXPECT_FALSE(LibraryIsLoaded(QStringLiteral("Tovrel.dll")));
}

// ---- the wrappers added to the table's ones ------------------------------------

TEST_F(Binding, SecurityAndDocumentFormInterface)
{
  hold(QStringLiteral("Zelmora.dll"));
  hold(QStringLiteral("Pemrak.dll"));
  EXPECT_TRUE(ExpShowSecurity(nullptr));
  EXPECT_EQ(calls(QStringLiteral("Zelmora.dll")), QStringList{QStringLiteral("ShowSecurity nil")});
  QObject form;
  form.setObjectName(QStringLiteral("DocForm7"));
  IDocFormInterfacePtr doc = ExpGetDocFormInterface(&form);
  EXPECT_NE(doc, nullptr);
  // A null form is still passed on: the library records "nil" and answers with no interface.
  EXPECT_EQ(ExpGetDocFormInterface(nullptr), nullptr);
  EXPECT_EQ(calls(QStringLiteral("Pemrak.dll")),
            (QStringList{QStringLiteral("GetDocFormInterface DocForm7"), QStringLiteral("GetDocFormInterface nil")}));
  // Both modules are still held, yet they count as missing from here on, because their names now
  // resolve to paths in a folder that does not exist.
  SetLibraryFolder(QStringLiteral("/nonexistent-folder"));
  EXPECT_EQ(ExpGetDocFormInterface(&form), nullptr);
  EXPECT_FALSE(ExpShowSecurity(nullptr));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"Pemrak.dll\"!\r\n"
                                                   "Не е открит модулът \"Zelmora.dll\"!"));
}

TEST_F(Binding, FiscalDeviceOutlivesTheCallThatMadeIt)
{
  // The module is not held: the device object it made must stay usable.
  IFiscalDevicePtr device = ExpCreateFiscalDeviceObject(1, 2, "a", "b", "c", {}, {}, false);
  ASSERT_NE(device, nullptr);
  // Releasing the device runs code that lives in the module, so the module must still be loaded at
  // this point.
  device.reset();
}
