/*
 * Runs the exported print procedure on real files and records which modal window it opens. A
 * readable file must reach the preview, while a missing file or a folder must end in a message box
 * that closes with the system's error text.
 */
#include "ModalDriver.h"
#include "PelrinExports.h"
#include "QorPagePreview.h"
#include "SystemErrorText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <cerrno>

namespace {

struct Shown {
  QString window;
  QString message;
  // Stays -1 unless a preview opened, which tells a fault from a preview without pages.
  int pages = -1;
};

Shown print(const QByteArray& fileName)
{
  Shown shown;
  // Set before the export is called, because the call does not return until its modal window is
  // closed.
  ModalDriver::onNextModal([&](QWidget* w) {
    shown.window = QString::fromLatin1(w->metaObject()->className());
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      shown.message = box->text();
      box->accept();
    } else if (auto* preview = qobject_cast<TQorPagePreview*>(w)) {
      shown.pages = preview->pageCount();
      preview->reject();
    } else {
      w->close();
    }
  });
  PrintStandartPelrin(fileName.constData());
  return shown;
}

} // namespace

TEST(PelrinExport, TheFileInWindows1251GoesToThePreviewAndFaultsToAMessage)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = TestSupport::newTempFolder();
  const QString good = QDir(folder).filePath(QStringLiteral("orders.txt"));
  {
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray defs;
    for (int i = 0; i < 18; ++i)
      defs += "f" + QByteArray::number(i) + "(" + QByteArray::number(1 + i * 5) + ",5);";
    // One order per page and two record lines, the second of them empty. The empty line still
    // counts as a record, hence the two pages expected below.
    file.write("1;0;0;100;100;1;1;\r\n" + defs + "\r\n\xc0\xe1\r\n\r\n");
  }
  const Shown ok = print(good.toLocal8Bit());
  EXPECT_EQ(ok.window, QStringLiteral("TQorPagePreview"));
  EXPECT_EQ(ok.pages, 2);

  const QString missing = QDir(folder).filePath(QStringLiteral("none.txt"));
  const Shown fault = print(missing.toLocal8Bit());
  EXPECT_EQ(fault.window, QStringLiteral("QMessageBox"));
  EXPECT_TRUE(fault.message.contains(missing)) << fault.message.toStdString();
  // The cause in Bulgarian: a missing file and a folder in its place.
  EXPECT_TRUE(fault.message.endsWith(SystemErrorText(ENOENT))) << fault.message.toStdString();
  const Shown folderFault = print(folder.toLocal8Bit());
  EXPECT_TRUE(folderFault.message.endsWith(SystemErrorText(EISDIR))) << folderFault.message.toStdString();
}
